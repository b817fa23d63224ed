#pragma once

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
  TWinControl* GetFocusControl() const { return MFocusControl; }
  void SetFocusControl(TWinControl* Value) { MFocusControl = Value; }

  // The text as the label shows it.
  std::string GetDisplayText() const;
  // Brings the size to the text's (when AutoSize).
  void AdjustBounds();

protected:
  ~TCustomLabel() override = default;
  void Loaded() override;
  void TextChanged() override;
  void FontChanged() override;
  void ColorChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void ApplyToWidget();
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

// Base of push buttons, check boxes and radio buttons.
class TButtonControl : public TWinControl {
public:
  // The checked state; a push button is never checked and ignores it.
  virtual bool GetChecked() const { return false; }
  virtual void SetChecked(bool Value) {}

protected:
  TButtonControl(TComponent* AOwner, QWidget* Widget);
  ~TButtonControl() override = default;
};

// A push button. The default button is pressed by Enter while no other
// button has the focus, the cancel button by Esc; a button's ModalResult
// becomes its form's when it is clicked.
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
  // Enter belongs to the form (its default button), never to the widget.
  bool WidgetHandlesKey(WORD Key, TShiftState Shift) const override { return Key != VK_RETURN; }

protected:
  ~TButton() override = default;
  void TextChanged() override;

private:
  bool MDefault = false;
  bool MCancel = false;
  TModalResult MModalResult = mrNone;
};

} // namespace ClassLib
