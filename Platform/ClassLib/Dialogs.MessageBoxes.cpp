// Message boxes: the application's box over Qt, its buttons and answers.
#include "Platform/ClassLib/Dialogs.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

std::vector<int> MessageBoxAnswers(unsigned Flags) {
  switch (Flags & 0xF) {
  case MB_OKCANCEL:
    return {Utils::IDOK, IDCANCEL};
  case MB_ABORTRETRYIGNORE:
    return {IDABORT, IDRETRY, IDIGNORE};
  case MB_YESNOCANCEL:
    return {Utils::IDYES, Utils::IDNO, IDCANCEL};
  case Utils::MB_YESNO:
    return {Utils::IDYES, Utils::IDNO};
  case MB_RETRYCANCEL:
    return {IDRETRY, IDCANCEL};
  default:
    return {Utils::IDOK};
  }
}

int DefaultMessageBoxAnswer(unsigned Flags) {
  const std::vector<int> Answers = MessageBoxAnswers(Flags);
  const std::size_t Index = (Flags & 0xF00) >> 8;
  return Index < Answers.size() ? Answers[Index] : Answers.front();
}

int EscapeMessageBoxAnswer(unsigned Flags) {
  const std::vector<int> Answers = MessageBoxAnswers(Flags);
  if (std::find(Answers.begin(), Answers.end(), IDCANCEL) != Answers.end())
    return IDCANCEL;
  return Answers.size() == 1 ? Answers.front() : 0;
}

namespace {

QMessageBox::StandardButton ButtonFor(int Answer) {
  switch (Answer) {
  case IDCANCEL:
    return QMessageBox::Cancel;
  case IDABORT:
    return QMessageBox::Abort;
  case IDRETRY:
    return QMessageBox::Retry;
  case IDIGNORE:
    return QMessageBox::Ignore;
  case Utils::IDYES:
    return QMessageBox::Yes;
  case Utils::IDNO:
    return QMessageBox::No;
  default:
    return QMessageBox::Ok;
  }
}

int AnswerFor(QMessageBox::StandardButton Button) {
  switch (Button) {
  case QMessageBox::Cancel:
    return IDCANCEL;
  case QMessageBox::Abort:
    return IDABORT;
  case QMessageBox::Retry:
    return IDRETRY;
  case QMessageBox::Ignore:
    return IDIGNORE;
  case QMessageBox::Yes:
    return Utils::IDYES;
  case QMessageBox::No:
    return Utils::IDNO;
  default:
    return Utils::IDOK;
  }
}

} // namespace

void CentreOnFrameOf(QWidget* Window, const QWidget* Owner) {
  const QWindow* OwnerWindow = Owner->windowHandle();
  if (OwnerWindow == nullptr || !Owner->isVisible())
    return;
  // Until the manager has drawn Window's frame, the owner's (drawn by the
  // same manager) stands in for it.
  QMargins Frame = KnownFrameMargins(Window->windowHandle());
  if (Frame.isNull())
    Frame = KnownFrameMargins(OwnerWindow);
  const QRect Around = Owner->frameGeometry();
  const QSize Outer = Window->size().grownBy(Frame);
  const QPoint FrameAt(Around.x() + (Around.width() - Outer.width()) / 2,
                       Around.y() + (Around.height() - Outer.height()) / 2);
  Window->setGeometry(QRect(FrameAt + QPoint(Frame.left(), Frame.top()), Window->size()));
}

namespace {

// A box that, like the system's, cannot be dismissed with Esc or its close
// button when it has no Cancel (Yes/No, Abort/Retry/Ignore).
class TMessageBoxWidget : public TPlacedDialog<QMessageBox> {
public:
  TMessageBoxWidget(int EscapeAnswer, QWidget* Parent)
      : TPlacedDialog(Parent), MEscapeAnswer(EscapeAnswer) {}
  int EscapeAnswer() const { return MEscapeAnswer; }

protected:
  // Qt places a box by a guess at the frame that the window manager will
  // draw (a title bar of 40 pixels where it knows none); placed here with
  // its size known, and again with its real frame, the box stands centred
  // on its owner, frame and all.
  void Place() override {
    if (const QWidget* Owner = parentWidget())
      CentreOnFrameOf(this, Owner->window());
    TPlacedDialog::Place();
  }
  void keyPressEvent(QKeyEvent* Event) override {
    if (MEscapeAnswer == 0 && Event->matches(QKeySequence::Cancel))
      return;
    QMessageBox::keyPressEvent(Event);
  }
  void closeEvent(QCloseEvent* Event) override {
    if (MEscapeAnswer == 0) {
      Event->ignore();
      return;
    }
    QMessageBox::closeEvent(Event);
  }

private:
  int MEscapeAnswer;
};

QString PlainLines(const std::string& Text) {
  QString Result = ToQString(Text);
  Result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return Result;
}

} // namespace

std::unique_ptr<QMessageBox> CreateMessageBox(const Utils::TMessageBoxRequest& Request,
                                              QWidget* Parent) {
  const int Escape = EscapeMessageBoxAnswer(Request.Flags);
  auto Box = std::make_unique<TMessageBoxWidget>(Escape, Parent);
  Box->setWindowTitle(ToQString(Request.Caption));
  Box->setTextFormat(Qt::PlainText);
  Box->setText(PlainLines(Request.Text));
  switch (Request.Icon) {
  case Utils::TMessageBoxIcon::Error:
    Box->setIcon(QMessageBox::Critical);
    break;
  case Utils::TMessageBoxIcon::Warning:
    Box->setIcon(QMessageBox::Warning);
    break;
  case Utils::TMessageBoxIcon::Information:
    Box->setIcon(QMessageBox::Information);
    break;
  case Utils::TMessageBoxIcon::Question:
    Box->setIcon(QMessageBox::Question);
    break;
  default:
    Box->setIcon(QMessageBox::NoIcon);
    break;
  }
  for (int Answer : MessageBoxAnswers(Request.Flags))
    Box->addButton(ButtonFor(Answer));
  Box->setDefaultButton(ButtonFor(DefaultMessageBoxAnswer(Request.Flags)));
  if (Escape != 0)
    Box->setEscapeButton(ButtonFor(Escape));
  Box->setWindowModality(Qt::ApplicationModal);
  return Box;
}

int MessageBoxAnswer(const QMessageBox& Box) {
  const auto* Widget = dynamic_cast<const TMessageBoxWidget*>(&Box);
  QAbstractButton* Clicked = Box.clickedButton();
  if (Clicked == nullptr)
    return Widget != nullptr ? Widget->EscapeAnswer() : IDCANCEL;
  return AnswerFor(Box.standardButton(Clicked));
}

TCustomForm* MessageBoxOwner() {
  if (Screen == nullptr)
    return nullptr;
  // The modal form on top: the one form that takes input while it is up.
  for (int I = Screen->GetFormCount() - 1; I >= 0; --I) {
    TCustomForm* Form = Screen->GetForm(I);
    if (Form->GetVisible() && Form->GetFormState().Contains(fsModal) && Form->IsEnabledForInput())
      return Form;
  }
  // Else the program's window: a window shown beside it while a command
  // runs (the progress form) owns nothing.
  if (Application != nullptr && Application->GetMainForm() != nullptr &&
      Application->GetMainForm()->GetVisible())
    return Application->GetMainForm();
  TCustomForm* Active = Screen->GetActiveForm();
  return Active != nullptr && Active->GetVisible() ? Active : nullptr;
}

int TQtMessageBoxes::MessageBox(const Utils::TMessageBoxRequest& Request) {
  const TNestedLoop Loop;
  TCustomForm* Owner = MessageBoxOwner();
  QWidget* Parent = Owner != nullptr ? WidgetOf(Owner) : nullptr;
  const std::unique_ptr<QMessageBox> Box = CreateMessageBox(Request, Parent);
  Box->exec();
  return MessageBoxAnswer(*Box);
}

} // namespace ClassLib
