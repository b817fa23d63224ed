#pragma once

// The tool bar of ComCtrls.h (include that header).

#include <memory>
#include <span>
#include <type_traits>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/Controls.h"

namespace ClassLib {

class TCustomImageList;
class TChangeLink;
class TToolBar;

enum TToolButtonStyle { tbsButton, tbsSeparator };

// A button of a tool bar, showing the picture ImageIndex of the bar's image
// list. Bound to an action it takes the action's picture, enabled state,
// short hint and visibility, and runs the action when clicked; a disabled
// button runs nothing. A separator is a bar between groups. A screen reader
// hears a button by its action's caption (else its hint), a separator as a
// separator.
class TToolButton : public TGraphicControl {
public:
  explicit TToolButton(TComponent* AOwner);
  TToolButtonStyle GetStyle() const { return MStyle; }
  void SetStyle(TToolButtonStyle Value);
  int GetImageIndex() const { return MImageIndex; }
  void SetImageIndex(int Value);
  TBasicAction* GetAction() const { return MLink->GetAction(); }
  void SetAction(TBasicAction* Value) { MLink->SetAction(Value); }
  void SetParent(TWinControl* AParent) override;
  void Click() override;

protected:
  ~TToolButton() override;
  std::string GetDefaultAccessibleName() const override;

private:
  friend class TToolBar;
  void ActionChanged();
  void ShowPicture();
  TToolButtonStyle MStyle = tbsButton;
  int MImageIndex = -1;
  std::unique_ptr<TActionLink> MLink;
};

// A row of tool buttons, left to right in the order they were put on it.
class TToolBar : public TWinControl {
public:
  explicit TToolBar(TComponent* AOwner);
  TCustomImageList* GetImages() const;
  void SetImages(TCustomImageList* Value);
  int GetButtonWidth() const { return MButtonWidth; }
  void SetButtonWidth(int Value);
  int GetButtonHeight() const { return MButtonHeight; }
  void SetButtonHeight(int Value);
  // Lines along the top and bottom edges.
  bool GetEdgeLines() const { return MEdgeLines; }
  void SetEdgeLines(bool Value);
  // Places the buttons again.
  void ArrangeButtons();

protected:
  ~TToolBar() override;
  void PaintWidget(QPainter& Painter) override;

private:
  friend class TToolButton;
  void ImagesChanged();
  // Holds the image list, and lets go of it when the list goes.
  std::unique_ptr<TChangeLink> MImageLink;
  int MButtonWidth = 23;
  int MButtonHeight = 22;
  bool MEdgeLines = false;
};

// Puts on Bar one button per entry, owned by Form, left to right in the
// entries' order: the button of the entry's action, or a separator; as
// AddActionItems of Menus.h does for a menu.
template <class TFormClass>
void AddActionButtons(TFormClass* Form, TToolBar* Bar,
                      std::type_identity_t<std::span<const TActionEntry<TFormClass>>> Entries) {
  for (const TActionEntry<TFormClass>& Entry : Entries) {
    auto* Button = new TToolButton(Form);
    if (Entry.Name != nullptr && *Entry.Name != '\0')
      Button->SetName(Entry.Name);
    if (Entry.Action != nullptr)
      Button->SetAction(Form->*Entry.Action);
    else
      Button->SetStyle(tbsSeparator);
    Button->SetParent(Bar);
  }
}

} // namespace ClassLib
