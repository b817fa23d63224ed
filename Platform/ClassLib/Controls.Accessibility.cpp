// What a screen reader hears of the controls: the names and descriptions that
// the controls hand on to their widgets, and the accessible interfaces of the
// widgets whose Qt interface tells less than the control knows (a form's role
// and modal state, a combo box's name, a picture, a tool bar and its
// separators).
#include "Platform/ClassLib/Controls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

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

// --- The interfaces of the layer's widgets ------------------------------------------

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
// picture itself; any other is a pane.
class TScrollBoxAccessible : public QAccessibleWidget {
public:
  explicit TScrollBoxAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::Client) {}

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
};

// A combo box is named by its label, as every field is, not by the item it
// shows (Qt's names it by that item on this desktop): the item is its value.
// Its children are the drop-down list and, where the user types, the field.
class TComboBoxAccessible : public QAccessibleWidget {
public:
  explicit TComboBoxAccessible(QWidget* Widget)
      : QAccessibleWidget(Widget, QAccessible::ComboBox) {}

  QString text(QAccessible::Text Kind) const override {
    if (Kind == QAccessible::Value && isValid())
      return Box()->isEditable() ? Box()->lineEdit()->text() : Box()->currentText();
    return QAccessibleWidget::text(Kind);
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

private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// The interface of a widget of the layer where Qt's own tells less than its
// control knows; null leaves the widget to Qt.
QAccessibleInterface* LayerInterface(const QString& ClassName, QObject* Object) {
  Q_UNUSED(ClassName);
  if (Object == nullptr || !Object->isWidgetType())
    return nullptr;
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
  if (dynamic_cast<TToolBar*>(Control) != nullptr)
    return new QAccessibleWidget(Widget, QAccessible::ToolBar);
  if (auto* Button = dynamic_cast<TToolButton*>(Control);
      Button != nullptr && Button->GetStyle() == tbsSeparator)
    return new QAccessibleWidget(Widget, QAccessible::Separator);
  return nullptr;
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

std::string CommandName(const TBasicAction* Action, const std::string& Hint) {
  if (const auto* Command = dynamic_cast<const TCustomAction*>(Action))
    if (std::string Name = PlainName(Command->GetCaption()); !Name.empty())
      return Name;
  return PlainName(WithoutKey(GetShortHint(Hint)));
}

bool CaptionNames(const std::string& Caption) {
  const QString Text = StripAccelerators(Caption);
  return std::any_of(Text.begin(), Text.end(), [](QChar C) { return C.isLetterOrNumber(); });
}

// --- TControl ---------------------------------------------------------------------

void TControl::SetAccessibleName(const std::string& Value) {
  MAccessibleName = Value;
  AccessibilityChanged();
}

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
  // The field of a combo box that takes typing has the keyboard with the
  // box: a screen reader that hears the field hears the box's name.
  if (const auto* Box = qobject_cast<const QComboBox*>(MWidget))
    if (QLineEdit* Field = Box->lineEdit(); Field != nullptr && Field->accessibleName() != NameText)
      Field->setAccessibleName(NameText);
  const QString Description = ToQString(GetLongHint(MHint));
  if (MWidget->accessibleDescription() != Description)
    MWidget->setAccessibleDescription(Description);
}

} // namespace ClassLib
