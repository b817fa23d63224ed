#pragma once

#include <memory>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/Graphics.h"

namespace ClassLib {

// A button that never takes the focus, with a glyph and an optional
// caption. Bound to an action it runs the action when clicked and follows
// its enabled state, hint and visibility, its hint ending with the action's
// shortcut in parentheses while it has one ("Add (Ctrl+I)"); a disabled
// button runs nothing, whether clicked or told to click in code. Its caption
// names it for a screen reader; a caption without a letter or digit (" ",
// "...") leaves that to its action's caption, else to its hint.
class TSpeedButton : public TGraphicControl {
public:
  explicit TSpeedButton(TComponent* AOwner);

  TBitmap* GetGlyph() { return MGlyph.get(); }
  void SetGlyph(const TBitmap* Value);
  bool GetFlat() const { return MFlat; }
  void SetFlat(bool Value);
  TBasicAction* GetAction() const { return MLink->GetAction(); }
  void SetAction(TBasicAction* Value) { MLink->SetAction(Value); }

  void Click() override;

protected:
  ~TSpeedButton() override;
  void TextChanged() override;
  std::string GetDefaultAccessibleName() const override;

private:
  void ActionChanged();
  void ShowGlyph();
  std::unique_ptr<TBitmap> MGlyph;
  std::unique_ptr<TActionLink> MLink;
  bool MFlat = false;
};

} // namespace ClassLib
