// What a screen reader hears of the controls: the names and descriptions that
// the controls hand on to their widgets, and the accessible interfaces of the
// widgets whose Qt interface tells less than the control knows (a form's role
// and modal state, a combo box's name and chosen item, the label of a list or
// a tree, a picture, a named group, a tool bar and its separators), and the
// news of a value that moves.
#include "Platform/ClassLib/Controls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>
#include <utility>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

// A caption or hint as a name: without accelerator marks and without the
// dots that promise a dialog ("Open...", "Select Link\u2026").
std::string PlainName(const std::string& Text) {
  QString Name = StripAccelerators(Text).trimmed();
  while (Name.endsWith(QLatin1Char('.')) || Name.endsWith(QChar(0x2026)))
    Name.chop(1);
  return FromQString(Name.trimmed());
}

// A hint without the key that a button's hint ends with ("Select Link...
// (Alt+Down)"): only a key that the layer writes so is cut.
std::string WithoutKey(const std::string& Hint) {
  const std::size_t Open = Hint.rfind(" (");
  if (Open == std::string::npos || Hint.empty() || Hint.back() != ')')
    return Hint;
  const std::string Key = Hint.substr(Open + 2, Hint.size() - Open - 3);
  return TextToShortCut(Key) != 0 ? Hint.substr(0, Open) : Hint;
}

// --- The text that a reader hears as a control's value ------------------------------

// The text of a control that a reader hears as its value as it moves by the
// keys (a drop-down list's choice, the place of a picture's cross), read
// only. A change is told as the new text put in at the start, then the old
// one taken from behind it; while the control shows the text chosen as a
// whole, it is selected. Orca 43 over Qt 6.4's bridge speaks a text so put
// into the object that has the keyboard, where it hears no other news of
// such a value: it reads a combo box's choice through an interface that the
// bridge does not offer and ignores the box's name change, and the
// bridge's description change carries the object, not the text.
class THeardText : public QAccessibleTextInterface {
public:
  // Tells a reader of the text that replaced the one last told, as news of
  // Object's interface; without Told, only takes it as told.
  void Retell(QObject* Object, bool Told = true) {
    const QString Now = Heard();
    if (Now == MTold)
      return;
    const QString Before = std::exchange(MTold, Now);
    if (!Told || !TellsChanges())
      return;
    Tell(Object, Now, Before);
  }

protected:
  // Tells the change of the text from Before to Now, as news of Object's
  // interface: the new text put in at the start, the old one taken from
  // behind it.
  virtual void Tell(QObject* Object, const QString& Now, const QString& Before) {
    if (!Now.isEmpty()) {
      QAccessibleTextInsertEvent Inserted(Object, 0, Now);
      QAccessible::updateAccessibility(&Inserted);
    }
    if (!Before.isEmpty()) {
      QAccessibleTextRemoveEvent Removed(Object, static_cast<int>(Now.size()), Before);
      QAccessible::updateAccessibility(&Removed);
    }
  }

public:
  QString text(int Start, int End) const override { return Heard().mid(Start, End - Start); }
  int characterCount() const override { return static_cast<int>(Heard().size()); }
  int selectionCount() const override { return IsChosen() && !Heard().isEmpty() ? 1 : 0; }
  void selection(int Index, int* Start, int* End) const override {
    const bool Whole = Index == 0 && selectionCount() == 1;
    *Start = 0;
    *End = Whole ? characterCount() : 0;
  }
  void addSelection(int Start, int End) override {
    Q_UNUSED(Start);
    Q_UNUSED(End);
  }
  void removeSelection(int Index) override { Q_UNUSED(Index); }
  void setSelection(int Index, int Start, int End) override {
    Q_UNUSED(Index);
    Q_UNUSED(Start);
    Q_UNUSED(End);
  }
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int Position) override { Q_UNUSED(Position); }
  QRect characterRect(int Offset) const override {
    Q_UNUSED(Offset);
    return {};
  }
  int offsetAtPoint(const QPoint& Point) const override {
    Q_UNUSED(Point);
    return -1;
  }
  void scrollToSubstring(int Start, int End) override {
    Q_UNUSED(Start);
    Q_UNUSED(End);
  }
  QString attributes(int Offset, int* Start, int* End) const override {
    Q_UNUSED(Offset);
    *Start = 0;
    *End = characterCount();
    return {};
  }

protected:
  // The text now; the derived interface's constructor takes it as the one
  // told (Remember), the reader having heard nothing else of it.
  virtual QString Heard() const = 0;
  // Whether the control shows the text chosen as a whole now.
  virtual bool IsChosen() const = 0;
  // Whether a change is news of this object's (not where a part of it
  // tells its own).
  virtual bool TellsChanges() const { return true; }
  void Remember() { MTold = Heard(); }

private:
  QString MTold;
};

// --- The interfaces of the layer's widgets ------------------------------------------

void SendDescription(QAccessibleInterface* Told, const QString& Description);

TControl* LiveControl(const QAccessibleWidget& Interface) {
  return Interface.isValid() ? ControlOf(Interface.object()) : nullptr;
}

// A form is a window, a frame to the desktop's readers; a dialog when its
// border is a dialog's or it is shown modally, and modal while it is.
class TFormAccessible : public QAccessibleWidget {
public:
  explicit TFormAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::Window) {}

  QAccessible::Role role() const override {
    const auto* Form = dynamic_cast<TCustomForm*>(LiveControl(*this));
    if (Form == nullptr)
      return QAccessible::Window;
    return Form->GetBorderStyle() == bsDialog || Form->GetFormState().Contains(fsModal)
               ? QAccessible::Dialog
               : QAccessible::Window;
  }
  QAccessible::State state() const override {
    QAccessible::State State = QAccessibleWidget::state();
    if (const auto* Form = dynamic_cast<TCustomForm*>(LiveControl(*this)))
      State.modal = Form->GetFormState().Contains(fsModal);
    return State;
  }
};

// A scroll box whose contents are pictures (images and paint boxes) is a
// picture itself, whose parts are not heard apart; any other is a pane. The
// picture's text is its description, what it shows where its cross stands,
// which the keys move: each move is told as the new description, carrying
// its text. The text is never selected: a reader that takes a selected text
// replaced for the selection deleted says so (Orca, after Ctrl+Enter).
class TScrollBoxAccessible : public QAccessibleWidget, public THeardText {
public:
  explicit TScrollBoxAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::Client) {
    Remember();
  }

  QAccessible::Role role() const override {
    const auto* Box = dynamic_cast<TScrollBox*>(LiveControl(*this));
    if (Box == nullptr || Box->GetControlCount() == 0)
      return QAccessible::Client;
    for (int Index = 0; Index < Box->GetControlCount(); ++Index) {
      const TControl* Child = Box->GetControl(Index);
      if (dynamic_cast<const TImage*>(Child) == nullptr &&
          dynamic_cast<const TPaintBox*>(Child) == nullptr)
        return QAccessible::Client;
    }
    return QAccessible::Graphic;
  }
  int childCount() const override {
    return role() == QAccessible::Graphic ? 0 : QAccessibleWidget::childCount();
  }
  QAccessibleInterface* child(int Index) const override {
    return role() == QAccessible::Graphic ? nullptr : QAccessibleWidget::child(Index);
  }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    return role() == QAccessible::Graphic ? -1 : QAccessibleWidget::indexOfChild(Child);
  }
  QAccessibleInterface* childAt(int X, int Y) const override {
    return role() == QAccessible::Graphic ? nullptr : QAccessibleWidget::childAt(X, Y);
  }
  void* interface_cast(QAccessible::InterfaceType Type) override {
    if (Type == QAccessible::TextInterface)
      return role() == QAccessible::Graphic ? static_cast<QAccessibleTextInterface*>(this)
                                            : nullptr;
    return QAccessibleWidget::interface_cast(Type);
  }

protected:
  QString Heard() const override {
    return role() == QAccessible::Graphic ? widget()->accessibleDescription() : QString();
  }
  bool IsChosen() const override { return false; }
  void Tell(QObject* Object, const QString& Now, const QString& Before) override {
    Q_UNUSED(Object);
    Q_UNUSED(Before);
    if (isValid() && widget()->hasFocus())
      SendDescription(this, Now);
  }
};

// A panel is a pane; given a name, it is the named group of what it holds
// (choices that belong together).
class TPanelAccessible : public QAccessibleWidget {
public:
  explicit TPanelAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::Client) {}

  QAccessible::Role role() const override {
    return isValid() && !widget()->accessibleName().isEmpty() ? QAccessible::Grouping
                                                              : QAccessible::Client;
  }
};

// The labels (Qt's label widgets of the layer's labels) whose focus control
// Widget is: those of its window.
QList<QPair<QAccessibleInterface*, QAccessible::Relation>> LabelsOf(QWidget* Widget) {
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> Labels;
  for (QLabel* Label : Widget->window()->findChildren<QLabel*>())
    if (Label->buddy() == Widget)
      if (QAccessibleInterface* Told = QAccessible::queryAccessibleInterface(Label))
        Labels.append({Told, QAccessible::Label});
  return Labels;
}

// Qt's own interface of a widget, answered through the layer's, which
// tells more or other on top of it. Qt's interface is made for the widget
// while the layer's factory steps aside (InnerOf); both stand in Qt's cache,
// the widget answered by this one, which frees Qt's with itself.
class TWrappedAccessible : public QAccessibleInterface {
public:
  explicit TWrappedAccessible(QAccessibleInterface* Inner)
      : MInner(Inner), MInnerID(QAccessible::uniqueId(Inner)) {}
  ~TWrappedAccessible() override { QAccessible::deleteAccessibleInterface(MInnerID); }
  TWrappedAccessible(const TWrappedAccessible&) = delete;
  TWrappedAccessible& operator=(const TWrappedAccessible&) = delete;

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
  relations(QAccessible::Relation Match) const override {
    return MInner->relations(Match);
  }
  bool isValid() const override { return MInner->isValid(); }
  QObject* object() const override { return MInner->object(); }
  QWindow* window() const override { return MInner->window(); }
  QAccessibleInterface* focusChild() const override { return MInner->focusChild(); }
  QAccessibleInterface* childAt(int X, int Y) const override { return MInner->childAt(X, Y); }
  QAccessibleInterface* parent() const override { return MInner->parent(); }
  QAccessibleInterface* child(int Index) const override { return MInner->child(Index); }
  int childCount() const override { return MInner->childCount(); }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    return MInner->indexOfChild(Child);
  }
  QString text(QAccessible::Text Kind) const override { return MInner->text(Kind); }
  void setText(QAccessible::Text Kind, const QString& Text) override {
    MInner->setText(Kind, Text);
  }
  QRect rect() const override { return MInner->rect(); }
  QAccessible::Role role() const override { return MInner->role(); }
  QAccessible::State state() const override { return MInner->state(); }
  QColor foregroundColor() const override { return MInner->foregroundColor(); }
  QColor backgroundColor() const override { return MInner->backgroundColor(); }
  void* interface_cast(QAccessible::InterfaceType Type) override {
    return MInner->interface_cast(Type);
  }

protected:
  QAccessibleInterface* Inner() const { return MInner; }

private:
  QAccessibleInterface* MInner;
  QAccessible::Id MInnerID;
};

// A list or a tree, with the labels that name it, which Qt's item views do
// not tell (their labels tell them).
class TItemViewAccessible : public TWrappedAccessible {
public:
  using TWrappedAccessible::TWrappedAccessible;

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
  relations(QAccessible::Relation Match) const override {
    auto Related = Inner()->relations(Match);
    if ((Match & QAccessible::Label) != 0 && Inner()->isValid())
      if (auto* Widget = qobject_cast<QWidget*>(Inner()->object()))
        Related += LabelsOf(Widget);
    return Related;
  }
};

// A one-line field (an edit, the field of a combo box to type in) whose
// text is one run without attributes: Qt's tells every run empty, of which
// a reader that joins the runs (Orca) makes the text without its last
// letter.
class TFieldAccessible : public TWrappedAccessible, public QAccessibleTextInterface {
public:
  TFieldAccessible(QAccessibleInterface* Inner, QAccessibleTextInterface* Text)
      : TWrappedAccessible(Inner), MText(Text) {}

  void* interface_cast(QAccessible::InterfaceType Type) override {
    if (Type == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface*>(this);
    return TWrappedAccessible::interface_cast(Type);
  }

  QString attributes(int Offset, int* Start, int* End) const override {
    const QString Attributes = MText->attributes(Offset, Start, End);
    if (*End <= *Start) {
      *Start = 0;
      *End = MText->characterCount();
    }
    return Attributes;
  }

  QString text(QAccessible::Text Kind) const override { return TWrappedAccessible::text(Kind); }
  QString text(int Start, int End) const override { return MText->text(Start, End); }
  int characterCount() const override { return MText->characterCount(); }
  int selectionCount() const override { return MText->selectionCount(); }
  void selection(int Index, int* Start, int* End) const override {
    MText->selection(Index, Start, End);
  }
  void addSelection(int Start, int End) override { MText->addSelection(Start, End); }
  void removeSelection(int Index) override { MText->removeSelection(Index); }
  void setSelection(int Index, int Start, int End) override {
    MText->setSelection(Index, Start, End);
  }
  int cursorPosition() const override { return MText->cursorPosition(); }
  void setCursorPosition(int Position) override { MText->setCursorPosition(Position); }
  QRect characterRect(int Offset) const override { return MText->characterRect(Offset); }
  int offsetAtPoint(const QPoint& Point) const override { return MText->offsetAtPoint(Point); }
  void scrollToSubstring(int Start, int End) override { MText->scrollToSubstring(Start, End); }
  QString textBeforeOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* Start,
                           int* End) const override {
    return MText->textBeforeOffset(Offset, Boundary, Start, End);
  }
  QString textAfterOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* Start,
                          int* End) const override {
    return MText->textAfterOffset(Offset, Boundary, Start, End);
  }
  QString textAtOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* Start,
                       int* End) const override {
    return MText->textAtOffset(Offset, Boundary, Start, End);
  }

private:
  QAccessibleTextInterface* MText;
};

// The object whose interface Qt's own factory makes, the layer's stepping
// aside.
QObject* LeftToQt = nullptr;

// Qt's own interface of Object, kept in Qt's cache until the layer's frees
// it.
QAccessibleInterface* InnerOf(QObject* Object) {
  QObject* const Outer = LeftToQt;
  LeftToQt = Object;
  QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Object);
  LeftToQt = Outer;
  return Interface;
}

// A combo box is named by its label, as every field is, not by the item it
// shows (Qt's names it by that item on this desktop): the item is its value
// and its text, which the reader reads, and the selected item of its list;
// an empty item is told by its name for the reader. A list to choose from
// shows its item chosen as a whole while it has the keyboard and its list
// is closed (StdCtrls.ComboBoxes.cpp), so the text is selected then, and a
// move of the choice is told as the text anew.
// Its children are the drop-down list and, where the user types, the field.
class TComboBoxAccessible : public QAccessibleWidget, public THeardText {
public:
  explicit TComboBoxAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::ComboBox) {
    Remember();
  }

  using THeardText::text;

  QString text(QAccessible::Text Kind) const override {
    if (Kind == QAccessible::Value && isValid())
      return Heard();
    return QAccessibleWidget::text(Kind);
  }
  void* interface_cast(QAccessible::InterfaceType Type) override {
    if (Type == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(Type);
  }
  QAccessible::State state() const override {
    QAccessible::State State = QAccessibleWidget::state();
    if (!isValid())
      return State;
    State.expandable = true;
    State.expanded = Box()->view()->isVisible();
    State.editable = Box()->isEditable();
    return State;
  }
  int childCount() const override { return isValid() && Box()->isEditable() ? 2 : 1; }
  QAccessibleInterface* child(int Index) const override {
    if (!isValid())
      return nullptr;
    if (Index == 0)
      return QAccessible::queryAccessibleInterface(Box()->view());
    if (Index == 1 && Box()->isEditable())
      return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    if (!isValid() || Child == nullptr)
      return -1;
    if (Child->object() == Box()->view())
      return 0;
    if (Box()->isEditable() && Child->object() == Box()->lineEdit())
      return 1;
    return -1;
  }
  // The field of a box that takes typing is where the keyboard is.
  QAccessibleInterface* focusChild() const override {
    return isValid() && Box()->isEditable() ? child(1) : nullptr;
  }
  QAccessibleInterface* childAt(int X, int Y) const override {
    if (!isValid() || !Box()->isEditable())
      return nullptr;
    const QLineEdit* Field = Box()->lineEdit();
    return QRect(Field->mapToGlobal(QPoint(0, 0)), Field->size()).contains(X, Y) ? child(1)
                                                                                 : nullptr;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& Action) override {
    if (!isValid())
      return;
    if (Action == showMenuAction() || Action == pressAction()) {
      if (Box()->view()->isVisible())
        Box()->hidePopup();
      else
        Box()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(Action);
  }

protected:
  // The text: what the box shows, read only (the field that the user types
  // in is a child of its own); an empty item chosen is told by its name for
  // the reader.
  QString Heard() const override {
    if (!isValid())
      return {};
    const QString Text = Box()->currentText();
    return Text.isEmpty() && Box()->currentIndex() >= 0
               ? Box()->currentData(Qt::AccessibleTextRole).toString()
               : Text;
  }
  bool IsChosen() const override {
    return isValid() && !Box()->isEditable() && Box()->hasFocus() && !Box()->view()->isVisible();
  }
  // The field of a box that takes typing tells its own text.
  bool TellsChanges() const override { return isValid() && !Box()->isEditable(); }

private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// The interface of a widget of the layer where Qt's own tells less than its
// control knows; null leaves the widget to Qt.
QAccessibleInterface* LayerInterface(const QString& ClassName, QObject* Object) {
  Q_UNUSED(ClassName);
  if (Object == nullptr || Object == LeftToQt || !Object->isWidgetType())
    return nullptr;
  // Every one-line field: an edit's, a combo box's to type in.
  if (qobject_cast<QLineEdit*>(Object) != nullptr) {
    QAccessibleInterface* Own = InnerOf(Object);
    QAccessibleTextInterface* Text = Own != nullptr ? Own->textInterface() : nullptr;
    return Text != nullptr ? new TFieldAccessible(Own, Text) : nullptr;
  }
  TControl* Control = ControlOf(Object);
  auto* Widget = static_cast<QWidget*>(Object);
  if (Control == nullptr)
    return nullptr;
  if (dynamic_cast<TCustomForm*>(Control) != nullptr && Widget->isWindow())
    return new TFormAccessible(Widget);
  if (dynamic_cast<TScrollBox*>(Control) != nullptr)
    return new TScrollBoxAccessible(Widget);
  if (dynamic_cast<TCustomComboBox*>(Control) != nullptr)
    return new TComboBoxAccessible(Widget);
  if (dynamic_cast<TCustomListBox*>(Control) != nullptr ||
      dynamic_cast<TCustomTreeView*>(Control) != nullptr) {
    QAccessibleInterface* Own = InnerOf(Object);
    return Own != nullptr ? new TItemViewAccessible(Own) : nullptr;
  }
  if (dynamic_cast<TImage*>(Control) != nullptr)
    return new QAccessibleWidget(Widget, QAccessible::Graphic);
  if (dynamic_cast<TCustomPanel*>(Control) != nullptr)
    return new TPanelAccessible(Widget);
  if (dynamic_cast<TToolBar*>(Control) != nullptr)
    return new QAccessibleWidget(Widget, QAccessible::ToolBar);
  if (auto* Button = dynamic_cast<TToolButton*>(Control);
      Button != nullptr && Button->GetStyle() == tbsSeparator)
    return new QAccessibleWidget(Widget, QAccessible::Separator);
  return nullptr;
}

// Sends the event Member ("StateChanged", "PropertyChange") of Told, with
// Detail, Value and Data, to the desktop's readers as Qt's bridge sends its
// news: a signal of the program's object on the accessibility bus, sent on
// the bridge's own connection (which Qt names "a11y"), so that it comes from
// the program. Nothing without the bridge's connection.
void SendObjectEvent(QAccessibleInterface* Told, const QString& Member, const QString& Detail,
                     int Value, const QVariant& Data) {
  QDBusConnection Bus(QStringLiteral("a11y"));
  if (!Bus.isConnected())
    return;
  QDBusMessage Signal = QDBusMessage::createSignal(
      QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(Told)),
      QStringLiteral("org.a11y.atspi.Event.Object"), Member);
  QDBusArgument Application;
  Application.beginStructure();
  Application << Bus.baseService()
              << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"));
  Application.endStructure();
  Signal << Detail << Value << 0 << QVariant::fromValue(QDBusVariant(Data))
         << QVariant::fromValue(Application);
  Bus.send(Signal);
}

// Tells the desktop's readers that the row Cell was expanded or collapsed.
// Qt 6.4's bridge forwards no change of the expanded state; one that does
// tells it once more, which Orca does not repeat.
void SendExpandedState(QAccessibleInterface* Cell, bool Expanded) {
  SendObjectEvent(Cell, QStringLiteral("StateChanged"), QStringLiteral("expanded"),
                  Expanded ? 1 : 0, QVariant(0));
}

// Tells the desktop's readers Told's new description with its text, which
// Orca speaks of the object that has the keyboard; Qt 6.4's bridge sends
// the object in its place, which Orca cannot speak.
void SendDescription(QAccessibleInterface* Told, const QString& Description) {
  SendObjectEvent(Told, QStringLiteral("PropertyChange"), QStringLiteral("accessible-description"),
                  0, QVariant(Description));
}

} // namespace

void InstallAccessibleInterfaces() {
  // Tried before Qt's own, which a new Qt application installs again.
  QAccessible::removeFactory(&LayerInterface);
  QAccessible::installFactory(&LayerInterface);
}

void ForgetAccessibleInterface(QWidget* Widget) {
  if (Widget == nullptr)
    return;
  if (QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Widget))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Interface));
}

void RetellHeardText(QWidget* Widget, bool Tell) {
  // Without a reader no interface is made for the news.
  if (Widget == nullptr || !QAccessible::isActive())
    return;
  if (auto* Heard = dynamic_cast<THeardText*>(QAccessible::queryAccessibleInterface(Widget)))
    Heard->Retell(Widget, Tell);
}

namespace {

// The interface of Row of Tree, shown, where Tree has the keyboard and a
// reader is on; else null.
QAccessibleInterface* ToldRow(QTreeView* Tree, const QModelIndex& Row) {
  if (Tree == nullptr || !Row.isValid() || !Tree->hasFocus() || !QAccessible::isActive())
    return nullptr;
  QAccessibleInterface* Told = QAccessible::queryAccessibleInterface(Tree);
  QAccessibleTableInterface* Table = Told != nullptr ? Told->tableInterface() : nullptr;
  if (Table == nullptr)
    return nullptr;
  int Shown = 0;
  for (QModelIndex Above = Tree->indexAbove(Row); Above.isValid(); Above = Tree->indexAbove(Above))
    ++Shown;
  return Table->cellAt(Shown, Row.column());
}

} // namespace

void TellExpandedState(QTreeView* Tree, const QModelIndex& Row) {
  QAccessibleInterface* Cell = ToldRow(Tree, Row);
  if (Cell == nullptr)
    return;
  QAccessible::State Changed;
  Changed.expanded = true;
  QAccessibleStateChangeEvent Event(Cell, Changed);
  QAccessible::updateAccessibility(&Event);
  SendExpandedState(Cell, Tree->isExpanded(Row));
}

void TellCurrentRow(QTreeView* Tree) {
  if (Tree == nullptr)
    return;
  if (QAccessibleInterface* Cell = ToldRow(Tree, Tree->currentIndex())) {
    QAccessibleEvent Event(Cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&Event);
  }
}

std::string CommandName(const TBasicAction* Action, const std::string& Hint) {
  if (const auto* Command = dynamic_cast<const TCustomAction*>(Action))
    if (std::string Name = PlainName(Command->GetCaption()); !Name.empty())
      return Name;
  return PlainName(WithoutKey(GetShortHint(Hint)));
}

bool IsNamingCaption(const std::string& Caption) {
  const QString Text = StripAccelerators(Caption);
  return std::any_of(Text.begin(), Text.end(), [](QChar C) { return C.isLetterOrNumber(); });
}

// --- TControl ---------------------------------------------------------------------

void TControl::SetAccessibleName(const std::string& Value) {
  MAccessibleName = Value;
  AccessibilityChanged();
}

void TControl::SetAccessibleDescription(const std::string& Value) {
  MAccessibleDescription = Value;
  AccessibilityChanged();
}

// The field of a combo box that takes typing is named nothing of its own: a
// screen reader hears it within the box, by the box's name. A picture's
// description is its text too, told anew as it changes.
void TControl::AccessibilityChanged() {
  if (MWidget == nullptr || IsDestroying())
    return;
  std::string Name = MAccessibleName;
  if (Name.empty() && MNamingLabel != nullptr)
    Name = MNamingLabel->GetDisplayText();
  if (Name.empty())
    Name = GetDefaultAccessibleName();
  const QString NameText = ToQString(Name);
  if (MWidget->accessibleName() != NameText)
    MWidget->setAccessibleName(NameText);
  const QString Description =
      ToQString(!MAccessibleDescription.empty() ? MAccessibleDescription : GetLongHint(MHint));
  if (MWidget->accessibleDescription() != Description) {
    MWidget->setAccessibleDescription(Description);
    RetellHeardText(MWidget);
  }
}

} // namespace ClassLib
