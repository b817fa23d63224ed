#pragma once

#include <string>

#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/StdCtrls.h"

namespace ClassLib {

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text field. Text goes out with CR LF line ends and may come
// in with CR LF, CR or LF; positions count a line end as one character.
// Setting a different text from code raises OnChange, as typing does.
// Only plain text is held.
class TCustomRichEdit : public TCustomEdit {
public:
  explicit TCustomRichEdit(TComponent* AOwner);

  std::string GetText() const override;
  void SetText(const std::string& Value) override;

  bool GetPlainText() const { return MPlainText; }
  void SetPlainText(bool Value) { MPlainText = Value; }
  TScrollStyle GetScrollBars() const { return MScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool GetWordWrap() const { return MWordWrap; }
  void SetWordWrap(bool Value);
  TBorderStyle GetBorderStyle() const { return MBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Enter stays in the field instead of pressing the form's default button;
  // Esc still reaches the cancel button.
  bool GetWantReturns() const { return MWantReturns; }
  void SetWantReturns(bool Value) { MWantReturns = Value; }
  bool GetWantTabs() const { return MWantTabs; }
  void SetWantTabs(bool Value);
  bool GetHideSelection() const { return MHideSelection; }
  void SetHideSelection(bool Value) { MHideSelection = Value; }

  // Number of lines (0 for an empty field) and one line without its end.
  int GetLineCount() const;
  std::string GetLine(int Index) const;

  int GetSelStart() const override;
  void SetSelStart(int Value) override;
  int GetSelLength() const override;
  void SetSelLength(int Value) override;
  std::string GetSelText() const override;
  void SetSelText(const std::string& Value) override;
  void SelectAll() override;
  void CopyToClipboard() override;
  void CutToClipboard() override;
  void PasteFromClipboard() override;
  void ClearSelection() override;

  unsigned GetDialogCode() const override;

protected:
  ~TCustomRichEdit() override = default;
  void ReadOnlyChanged() override { Configure(); }
  void FontChanged() override;
  void ColorChanged() override;

private:
  void Configure();
  bool MPlainText = false;
  TScrollStyle MScrollBars = ssNone;
  bool MWordWrap = true;
  TBorderStyle MBorderStyle = bsSingle;
  bool MWantReturns = true;
  bool MWantTabs = false;
  bool MHideSelection = true;
  // Set while the layer itself changes the widget: its change signals are
  // not the user's.
  int MInternal = 0;
};

class TRichEdit : public TCustomRichEdit {
public:
  explicit TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}

protected:
  ~TRichEdit() override = default;
};

// Text conversions at the control's boundary.
std::string ToCrLf(const std::string& Text);
std::string ToLf(const std::string& Text);

} // namespace ClassLib

#include "Platform/ClassLib/ComCtrls.TreeView.h"
#include "Platform/ClassLib/ComCtrls.ToolBar.h"
#include "Platform/ClassLib/ComCtrls.Animate.h"
