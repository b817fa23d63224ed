/*
 * Tests how message-box flags map to buttons, and how boxes are shown with Qt. Pure functions turn
 * the flags into the answer of each button, the default answer and the Esc answer.
 * CreateMessageBox turns a request into a QMessageBox. A second test installs the real Qt handler
 * through SetMessageBoxHandler and clicks or rejects the modal box from a zero-delay timer.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/System/Registry.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScratchFolder.h"

using namespace ClassLib;

namespace {

TEST(MessageBoxFlags, GiveTheButtonsDefaultAndEscapeAnswers) {
  using Utils::IDNO;
  using Utils::IDOK;
  using Utils::IDYES;
  struct TCase {
    unsigned Flags;
    std::vector<int> Answers;
    int Default;
    int Escape;
  };
  // An Esc answer of 0 means the buttons include no cancel. Yes/No and Abort/Retry/Ignore are such
  // sets, so Esc gives no answer. MB_DEFBUTTON3 on a two-button box falls back to the first
  // button.
  const TCase Cases[] = {
      {Utils::MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
      {MB_OKCANCEL | Utils::MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0},
      {MB_YESNOCANCEL | Utils::MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDNO, IDCANCEL},
      {Utils::MB_YESNO, {IDYES, IDNO}, IDYES, 0},
      {Utils::MB_YESNO | Utils::MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0},
      {Utils::MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, 0}, // no third button
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(MessageBoxAnswers(Case.Flags), Case.Answers) << Case.Flags;
    EXPECT_EQ(DefaultMessageBoxAnswer(Case.Flags), Case.Default) << Case.Flags;
    EXPECT_EQ(EscapeMessageBoxAnswer(Case.Flags), Case.Escape) << Case.Flags;
  }
}

using QtMessageBoxes = TestSupport::TGuiTest;

TEST_F(QtMessageBoxes, TheBoxHasIconCaptionTextButtonsAndDefault) {
  const Utils::TMessageBoxRequest Request =
      Utils::MakeMessageBoxRequest("Line one\r\nLine two", "Corrupt file",
                                   Utils::MB_YESNO | Utils::MB_ICONQUESTION | Utils::MB_DEFBUTTON2);
  // The request's "\r\n" comes out as "\n". The text format is plain, so "<b>x</b>" would be shown
  // literally. A box whose only button is OK uses that button for Esc as well.
  const auto Box = CreateMessageBox(Request, nullptr);
  EXPECT_EQ(Box->windowTitle(), "Corrupt file");
  EXPECT_EQ(Box->text(), "Line one\nLine two");
  EXPECT_EQ(Box->icon(), QMessageBox::Question);
  EXPECT_EQ(Box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(static_cast<QAbstractButton*>(Box->defaultButton()), Box->button(QMessageBox::No));
  EXPECT_EQ(Box->textFormat(), Qt::PlainText);
  const auto Error = CreateMessageBox(
      Utils::MakeMessageBoxRequest("<b>x</b>", "Error", Utils::MB_OK | Utils::MB_ICONERROR),
      nullptr);
  EXPECT_EQ(Error->icon(), QMessageBox::Critical);
  EXPECT_EQ(Error->escapeButton(), Error->button(QMessageBox::Ok));
}

// The real box answers with the button pressed. Shown by a command, it is a
// nested loop that waits on the user: what the command stored before it is
// in the settings file while it is up.
TEST_F(QtMessageBoxes, TheRealBoxReturnsTheButtonPressed) {
  // The settings are redirected to a scratch folder for this test. The scripted handler is put
  // back, and the folder cleared, at the end.
  const TestSupport::TScratchFolder Registry;
  Platform::Testing::SetRegistryFolder(Registry.Path());
  // The scripted handler steps aside for the real one.
  TQtMessageBoxes Real;
  Utils::AMessageBoxHandler* Script = Utils::SetMessageBoxHandler(&Real);
  struct TCase {
    unsigned Flags;
    QMessageBox::StandardButton Press; // NoButton: Esc
    int Expected;
    // Shown by a command that stored a value just before.
    bool FromACommand = false;
  };
  const TCase Cases[] = {
      {Utils::MB_YESNO | Utils::MB_DEFBUTTON2, QMessageBox::Yes, Utils::IDYES},
      {MB_YESNOCANCEL, QMessageBox::NoButton, IDCANCEL},
      {Utils::MB_OK | Utils::MB_ICONWARNING, QMessageBox::NoButton, Utils::IDOK},
      {MB_OKCANCEL, QMessageBox::Ok, Utils::IDOK, true},
  };
  int Stored = 0;
  for (const TCase& Case : Cases) {
    QString Title;
    std::string FileAtBox;
    // A zero-delay timer runs inside the box's own modal loop, so it can find the box as the
    // active modal widget. Before answering, it copies the settings file, which shows what had
    // reached the disk while the box was up.
    QTimer::singleShot(0, [&] {
      auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(Box, nullptr);
      Title = Box->windowTitle();
      FileAtBox = TestSupport::ReadWholeFile(Registry / "Registry.txt");
      if (Case.Press == QMessageBox::NoButton)
        Box->reject(); // as Esc does
      else
        Box->button(Case.Press)->click();
    });
    const auto Show = [&] { return Utils::ApplicationMessageBox("Text", "Caption", Case.Flags); };
    if (Case.FromACommand) {
      int Answer = 0;
      TestSupport::TOwned<TAction> Command(new TAction(nullptr));
      Command->OnExecute = [&](TObject*) {
        TRegistry Settings;
        Settings.OpenKeyForWriting("\\K");
        // Stored is incremented before each write, so every command case looks for a number that
        // no earlier case could have written.
        Settings.WriteInteger("Stored", ++Stored);
        Answer = Show();
      };
      Command->Execute();
      EXPECT_EQ(Answer, Case.Expected);
      EXPECT_NE(FileAtBox.find("Stored=int:" + std::to_string(Stored)), std::string::npos)
          << FileAtBox;
    } else
      EXPECT_EQ(Show(), Case.Expected);
    EXPECT_EQ(Title, "Caption");
  }
  // The scripted handler is restored first, and then the registry folder, which undoes the setup
  // in reverse order.
  Utils::SetMessageBoxHandler(Script);
  Platform::Testing::SetRegistryFolder("");
}

} // namespace
