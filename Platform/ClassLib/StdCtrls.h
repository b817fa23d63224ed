#pragma once

#include <memory>
#include <string>

#include "Platform/ClassLib/Controls.h"

namespace ClassLib {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// A text on its parent. With AutoSize it takes the size of its text.
class TCustomLabel : public TGraphicControl {
public:
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment GetAlignment() const { return MAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout GetLayout() const { return MLayout; }
  void SetLayout(TTextLayout Value);
  bool GetAutoSize() const { return MAutoSize; }
  void SetAutoSize(bool Value);
  bool GetWordWrap() const { return MWordWrap; }
  void SetWordWrap(bool Value);
  bool GetTransparent() const { return MTransparent; }
  void SetTransparent(bool Value);
  // "&" marks an accelerator and is not shown; "&&" shows one "&".
  bool GetShowAccelChar() const { return MShowAccelChar; }
  void SetShowAccelChar(bool Value);
  // The control that the label's accelerator gives the focus to; the label
  // names it for a screen reader, which hears it labelled by the label.
  TWinControl* GetFocusControl() const { return MFocusControl; }
  void SetFocusControl(TWinControl* Value);

  // The text as the label shows it.
  std::string GetDisplayText() const;
  // Brings the size to the text's (when AutoSize); a word-wrapped label
  // keeps its width as the limit of its lines and takes their width.
  void AdjustBounds();
  // The height the label's text takes with its lines wrapped at Width.
  int TextHeightAt(int Width) const;

  bool DialogChar(char16_t Char) override;

protected:
  ~TCustomLabel() override = default;
  void BeforeDestruction() override;
  void Paint() override;
  void Loaded() override;
  void TextChanged() override;
  void FontChanged() override;
  void ColorChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void ApplyToWidget();
  // The label no longer names its focus control.
  void ReleaseFocusControl();
  TAlignment MAlignment = taLeftJustify;
  TTextLayout MLayout = tlTop;
  bool MAutoSize = true;
  bool MWordWrap = false;
  bool MTransparent = false;
  bool MShowAccelChar = true;
  TWinControl* MFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}

protected:
  ~TLabel() override = default;
};

// Base of push buttons, check boxes and radio buttons. Their captions show
// the accelerator ("&Report"); the form's accelerator handling presses them.
class TButtonControl : public TWinControl {
public:
  // The checked state of check boxes and radio buttons; a push button is
  // never checked.
  virtual bool GetChecked() const { return false; }
  virtual void SetChecked(bool Value) {}

protected:
  TButtonControl(TComponent* AOwner, QWidget* Widget);
  ~TButtonControl() override = default;
  void TextChanged() override;
};

// A push button. The default button is pressed by Enter while no other
// button has the focus, the cancel button by Esc; a button's ModalResult
// becomes its form's when it is clicked. A button that has the focus shows
// the default frame while it has it.
class TButton : public TButtonControl {
public:
  explicit TButton(TComponent* AOwner);

  bool GetDefault() const { return MDefault; }
  void SetDefault(bool Value);
  bool GetCancel() const { return MCancel; }
  void SetCancel(bool Value) { MCancel = Value; }
  TModalResult GetModalResult() const { return MModalResult; }
  void SetModalResult(TModalResult Value) { MModalResult = Value; }
  // True when Enter presses this button now: it has the focus, or it is the
  // default button and no other button has the focus.
  bool IsActive() const;

  void Click() override;
  bool DialogKey(WORD Key, TShiftState Shift) override;
  bool DialogChar(char16_t Char) override;
  void FocusChanged(TWinControl* Focused) override;
  // Enter belongs to the form (its default button), never to the widget.
  bool WidgetHandlesKey(WORD Key, TShiftState Shift) const override { return Key != VK_RETURN; }

protected:
  ~TButton() override = default;

private:
  void ShowActive();
  bool MDefault = false;
  bool MCancel = false;
  TModalResult MModalResult = mrNone;
};

// A check box. Checking or unchecking it, by the user or in code, raises
// OnClick.
class TCustomCheckBox : public TButtonControl {
public:
  explicit TCustomCheckBox(TComponent* AOwner);

  bool GetChecked() const override { return MChecked; }
  void SetChecked(bool Value) override;
  // Its accelerator focuses and toggles it.
  bool DialogChar(char16_t Char) override;

protected:
  ~TCustomCheckBox() override = default;
  // The user's click or space bar: the other state.
  virtual void Toggle();

private:
  bool MChecked = false;
};

class TCheckBox : public TCustomCheckBox {
public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}

protected:
  ~TCheckBox() override = default;
};

// A radio button. The radio buttons of one parent form a group: checking
// one, by the user or in code, unchecks the others and raises its OnClick;
// only the checked one is a tab stop, and the arrow keys move through the
// group, checking the button they reach.
class TRadioButton : public TButtonControl {
public:
  explicit TRadioButton(TComponent* AOwner);

  bool GetChecked() const override { return MChecked; }
  void SetChecked(bool Value) override;
  // Its accelerator focuses it, which checks it.
  bool DialogChar(char16_t Char) override;

protected:
  ~TRadioButton() override = default;
  // A radio button that takes the focus other than by a click (the keyboard,
  // code) is checked.
  void DoEnter() override;

private:
  bool MChecked = false;
};

// Base of single-line edits and multi-line fields: read-only state, the
// selection, the clipboard, and OnChange, which every change of the text
// raises, typed or set in code. A field entered other than by a click
// selects all its text (AutoSelect) when it is a single-line edit.
class TCustomEdit : public TWinControl {
public:
  bool GetReadOnly() const { return MReadOnly; }
  void SetReadOnly(bool Value);
  bool GetAutoSelect() const { return MAutoSelect; }
  void SetAutoSelect(bool Value) { MAutoSelect = Value; }
  void Clear() { SetText(""); }

  // Positions count characters; a line end counts as one.
  virtual int GetSelStart() const = 0;
  virtual void SetSelStart(int Value) = 0;
  virtual int GetSelLength() const = 0;
  virtual void SetSelLength(int Value) = 0;
  virtual std::string GetSelText() const = 0;
  // Replaces the selection with Value.
  virtual void SetSelText(const std::string& Value) = 0;
  virtual void SelectAll() = 0;
  virtual void CopyToClipboard() = 0;
  // Cut, paste and clearing change nothing in a read-only field.
  virtual void CutToClipboard() = 0;
  virtual void PasteFromClipboard() = 0;
  virtual void ClearSelection() = 0;

  TNotifyEvent OnChange;

protected:
  TCustomEdit(TComponent* AOwner, QWidget* Widget);
  ~TCustomEdit() override = default;
  // Raises OnChange.
  virtual void Change();
  // Pushes the read-only state into the widget.
  virtual void ReadOnlyChanged() {}

private:
  bool MReadOnly = false;
  bool MAutoSelect = true;
};

// A single-line edit. MaxLength (0: none) limits what the user types, and
// what the user pastes or drops is cut at its first line break; a text set in
// code is kept whole.
class TEdit : public TCustomEdit {
public:
  explicit TEdit(TComponent* AOwner);

  std::string GetText() const override;
  void SetText(const std::string& Value) override;
  int GetMaxLength() const { return MMaxLength; }
  void SetMaxLength(int Value);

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

  unsigned GetDialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

protected:
  ~TEdit() override = default;
  void DoEnter() override;
  void ReadOnlyChanged() override;
  void ColorChanged() override;

private:
  int MMaxLength = 0;
};

// A list of strings of which the user picks one. Setting ItemIndex in code
// raises nothing; the user's choice (click, arrow keys, typing) raises
// OnClick.
class TCustomListBox : public TWinControl {
public:
  explicit TCustomListBox(TComponent* AOwner);

  TStrings* GetItems() const { return MItems.get(); }
  // The chosen item; -1 for none.
  int GetItemIndex() const;
  void SetItemIndex(int Value);

  unsigned GetDialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

protected:
  // Items of a check-list box carry a check box.
  TCustomListBox(TComponent* AOwner, bool Checkable);
  ~TCustomListBox() override = default;
  void ColorChanged() override;

private:
  std::unique_ptr<TStrings> MItems;
};

class TListBox : public TCustomListBox {
public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

protected:
  ~TListBox() override = default;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

// A field with a drop-down list: csDropDown lets the user type a text or pick
// one, csDropDownList only pick. The user's pick (from the list, by the
// arrow keys or by typing in a list) raises OnClick, then OnChange; typing
// in the field raises OnChange, and so does setting Text in code. Setting
// ItemIndex in code raises nothing.
class TCustomComboBox : public TWinControl {
public:
  explicit TCustomComboBox(TComponent* AOwner);

  TComboBoxStyle GetStyle() const { return MStyle; }
  void SetStyle(TComboBoxStyle Value);
  TStrings* GetItems() const { return MItems.get(); }
  int GetItemIndex() const;
  void SetItemIndex(int Value);
  // The field's text; in a drop-down list, the chosen item's (setting it
  // chooses the item of that text).
  std::string GetText() const override;
  void SetText(const std::string& Value) override;

  unsigned GetDialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

  TNotifyEvent OnChange;

protected:
  ~TCustomComboBox() override = default;
  // Raises OnChange.
  virtual void Change();
  // Entered other than by a click, the field's text is selected, so that
  // typing replaces it.
  void DoEnter() override;
  void ColorChanged() override;

private:
  friend class TComboBoxStrings;
  void UserPicked();
  void UserTyped();
  void ConfigureEditField();
  // Notes what the box shows now, so that a pick of the same item changes
  // nothing.
  void Remember();
  TComboBoxStyle MStyle = csDropDown;
  std::unique_ptr<TStrings> MItems;
  int MShownIndex = -1;
  std::string MShownText;
};

class TComboBox : public TCustomComboBox {
public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}

protected:
  ~TComboBox() override = default;
};

} // namespace ClassLib
