// Combo boxes: a field with a drop-down list of strings.
#include "Platform/ClassLib/StdCtrls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QVariant>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

QComboBox* Combo(const TCustomComboBox* Control) {
  return static_cast<QComboBox*>(WidgetOf(Control));
}

// An empty item is heard by a name of its own, of which a reader says
// something; its text, which the box shows and gives, stays empty.
void NameForReader(QComboBox* Box, int Index) {
  Box->setItemData(Index,
                   Box->itemText(Index).isEmpty() ? QVariant(QStringLiteral("(none)")) : QVariant(),
                   Qt::AccessibleTextRole);
}

// A list to choose from (no typing) shows that it has the keyboard from the
// start, as the class library's does: its choice in the highlight colours,
// within the focus frame, whether or not the keys have been used yet. A
// field to type in shows its caret instead.
class TComboBoxWidget : public TWidgetAdapter<QComboBox> {
public:
  // Whether the open list closed in the event being handled: a choice made
  // in it (Enter, a click) is heard as the box gets the keyboard back.
  bool ListJustClosed() const { return MListClosed; }
  void hidePopup() override {
    const bool Open = view()->isVisible();
    TWidgetAdapter<QComboBox>::hidePopup();
    if (!Open)
      return;
    MListClosed = true;
    QTimer::singleShot(0, this, [this] { MListClosed = false; });
  }

protected:
  void paintEvent(QPaintEvent* Event) override {
    if (isEditable() || !hasFocus()) {
      TWidgetAdapter<QComboBox>::paintEvent(Event);
      return;
    }
    QStylePainter Painter(this);
    QStyleOptionComboBox Option;
    initStyleOption(&Option);
    Option.state |= QStyle::State_KeyboardFocusChange;
    Painter.drawComplexControl(QStyle::CC_ComboBox, Option);
    const QRect Field =
        style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, this);
    Painter.fillRect(Field, Option.palette.brush(QPalette::Highlight));
    for (const QPalette::ColorRole Role :
         {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
      Option.palette.setColor(Role, Option.palette.color(QPalette::HighlightedText));
    Painter.setPen(Option.palette.color(QPalette::HighlightedText));
    Painter.drawControl(QStyle::CE_ComboBoxLabel, Option);
  }
  // Letters typed at a closed list to choose from choose the next item
  // that starts with them, as Qt's box does; Qt's search makes the item the
  // current one of the closed list on the way, which tells a screen reader
  // that the list has the keyboard, and Orca then drops the box's news of
  // its choice until the keyboard leaves the box.
  void keyPressEvent(QKeyEvent* Event) override {
    const QString Typed = Event->text();
    const bool Letter =
        !Typed.isEmpty() && Typed.at(0).isPrint() && Event->key() != Qt::Key_Space &&
        (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    if (!Letter || isEditable() || view()->isVisible()) {
      TWidgetAdapter<QComboBox>::keyPressEvent(Event);
      return;
    }
    Event->accept();
    const int Row = MLetters.Choose(Typed, count(), currentIndex(),
                                    [this](int Index) { return FromQString(itemText(Index)); });
    if (Row < 0 || Row == currentIndex())
      return;
    setCurrentIndex(Row);
    Q_EMIT activated(Row);
    Q_EMIT textActivated(itemText(Row));
  }
  void focusInEvent(QFocusEvent* Event) override {
    TWidgetAdapter<QComboBox>::focusInEvent(Event);
    update();
  }
  void focusOutEvent(QFocusEvent* Event) override {
    TWidgetAdapter<QComboBox>::focusOutEvent(Event);
    update();
  }

private:
  TLetterSearch MLetters;
  bool MListClosed = false;
};

} // namespace

// The items of a combo box, held by its widget.
class TComboBoxStrings : public TStrings {
public:
  explicit TComboBoxStrings(TCustomComboBox* Owner) : MOwner(Owner) {}

  int GetCount() const override {
    const QComboBox* Widget = Combo(MOwner);
    return Widget != nullptr ? Widget->count() : 0;
  }
  std::string Get(int Index) const override {
    CheckIndex(Index);
    return FromQString(Combo(MOwner)->itemText(Index));
  }
  void Put(int Index, const std::string& S) override {
    CheckIndex(Index);
    Change([&] {
      Combo(MOwner)->setItemText(Index, ToQString(S));
      NameForReader(Combo(MOwner), Index);
    });
  }
  void Insert(int Index, const std::string& S) override {
    CheckIndex(Index, true);
    // A new item is not chosen by being added (Qt chooses the first item of
    // an empty box).
    Change(
        [&] {
          Combo(MOwner)->insertItem(Index, ToQString(S));
          NameForReader(Combo(MOwner), Index);
        },
        Combo(MOwner)->currentIndex() < 0);
  }
  void Delete(int Index) override {
    CheckIndex(Index);
    // Deleting the chosen item leaves none chosen (Qt would choose a
    // neighbour); the field keeps its text.
    Change([&] { Combo(MOwner)->removeItem(Index); }, Combo(MOwner)->currentIndex() == Index);
  }
  void Clear() override {
    if (Combo(MOwner) != nullptr)
      Change([&] { Combo(MOwner)->clear(); });
  }

protected:
  void SetUpdateState(bool Updating) override {
    if (QComboBox* Widget = Combo(MOwner))
      Widget->setUpdatesEnabled(!Updating);
  }

private:
  template <class F> void Change(F Action, bool NoneChosenAfter = false) {
    QComboBox* Widget = Combo(MOwner);
    TWidgetChange Guard(MOwner);
    const QString Text = Widget->currentText();
    Action();
    if (NoneChosenAfter && Widget->currentIndex() >= 0) {
      Widget->setCurrentIndex(-1);
      if (Widget->isEditable())
        Widget->setEditText(Text);
    }
    MOwner->Remember();
    // The chosen item's text or its name for the reader may have changed.
    RetellHeardText(Widget);
  }
  TCustomComboBox* MOwner;
};

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner, new TComboBoxWidget) {
  MControlStyle = {csSetCaption, csDoubleClicks};
  MItems = std::make_unique<TComboBoxStrings>(this);
  QComboBox* Widget = Combo(this);
  Widget->setFocusPolicy(Qt::StrongFocus);
  Widget->setInsertPolicy(QComboBox::NoInsert);
  // Every choice of the user: from the list, by the arrow keys, by typing in
  // a list, by the mouse wheel.
  QObject::connect(Widget, &QComboBox::activated, Widget, [this] {
    if (!ChangingWidget())
      RunAsEvent(this, [this] { UserPicked(); });
  });
  // A screen reader finds the chosen item selected in the list also while
  // the list is closed: Qt selects it only as the list opens. Selected, not
  // made the list's current item, which would tell the reader that the
  // closed list has the keyboard. And it hears the new choice once: one
  // made in the open list as the box gets the keyboard back, with its value.
  QObject::connect(Widget, &QComboBox::currentIndexChanged, Widget, [Widget](int Index) {
    QItemSelectionModel* Selection = Widget->view()->selectionModel();
    if (Index < 0)
      Selection->clearSelection();
    else
      Selection->select(
          Widget->model()->index(Index, Widget->modelColumn(), Widget->rootModelIndex()),
          QItemSelectionModel::ClearAndSelect);
    RetellHeardText(Widget, !static_cast<TComboBoxWidget*>(Widget)->ListJustClosed());
  });
  SetTabStop(true);
  ConfigureEditField();
  SetColor(clWindow);
  ColorChanged();
  SetBounds(0, 0, 145, 21);
}

void TCustomComboBox::ConfigureEditField() {
  QComboBox* Widget = Combo(this);
  if (Widget == nullptr)
    return;
  TWidgetChange Guard(this);
  Widget->setEditable(MStyle == csDropDown);
  if (QLineEdit* Edit = Widget->lineEdit()) {
    // The field holds what the user types, completed by nothing. An
    // interface that Qt made while it made the field is dropped: the
    // layer's tells its text to a reader whole.
    Edit->setCompleter(nullptr);
    ForgetAccessibleInterface(Edit);
    QObject::connect(Edit, &QLineEdit::textEdited, Widget, [this] {
      if (!ChangingWidget())
        RunAsEvent(this, [this] { UserTyped(); });
    });
  }
  Remember();
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (Value == MStyle)
    return;
  MStyle = Value;
  ConfigureEditField();
}

void TCustomComboBox::Remember() {
  if (const QComboBox* Widget = Combo(this)) {
    MShownIndex = Widget->currentIndex();
    MShownText = FromQString(Widget->currentText());
  }
}

void TCustomComboBox::UserPicked() {
  const int OldIndex = MShownIndex;
  const std::string OldText = MShownText;
  Remember();
  // A field that keeps its text has not changed: Qt chooses the item that
  // matches the text by itself when the field loses the focus.
  if (MShownText == OldText && (MShownIndex == OldIndex || MStyle == csDropDown))
    return;
  Click();
  Change();
}

void TCustomComboBox::UserTyped() {
  Remember();
  Change();
}

void TCustomComboBox::DoEnter() {
  if (QComboBox* Widget = Combo(this); Widget != nullptr && !IsEnteringByMouse())
    if (QLineEdit* Edit = Widget->lineEdit())
      Edit->selectAll();
  TWinControl::DoEnter();
}

void TCustomComboBox::Change() {
  RaiseEvent(this, OnChange, this);
}

int TCustomComboBox::GetItemIndex() const {
  const QComboBox* Widget = Combo(this);
  return Widget != nullptr ? Widget->currentIndex() : -1;
}

void TCustomComboBox::SetItemIndex(int Value) {
  QComboBox* Widget = Combo(this);
  if (Widget == nullptr)
    return;
  TWidgetChange Guard(this);
  Widget->setCurrentIndex(Value >= 0 && Value < Widget->count() ? Value : -1);
  Remember();
}

std::string TCustomComboBox::GetText() const {
  const QComboBox* Widget = Combo(this);
  return Widget != nullptr ? FromQString(Widget->currentText()) : std::string();
}

void TCustomComboBox::SetText(const std::string& Value) {
  QComboBox* Widget = Combo(this);
  if (Widget == nullptr)
    return;
  if (MStyle == csDropDownList) {
    // A list shows only its items: the text chooses one.
    SetItemIndex(MItems->IndexOf(Value));
    return;
  }
  const QString Text = ToQString(Value);
  if (Text == Widget->currentText())
    return;
  // Text set in code raises no change event: only the user's changes do.
  TWidgetChange Guard(this);
  Widget->setEditText(Text);
  Remember();
}

void TCustomComboBox::ColorChanged() {
  QComboBox* Widget = Combo(this);
  if (Widget == nullptr)
    return;
  SetPaletteColor(Widget, QPalette::Base, ToQColor(GetColor()));
  TWinControl::ColorChanged();
  Widget->setAutoFillBackground(false);
}

} // namespace ClassLib
