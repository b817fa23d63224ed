// The item commands on a real X server (Xvfb), by keys alone that the server
// delivers (xdotool): Ctrl+I adds, Shift+Ctrl+T inserts a text, Ctrl+Up
// moves and Ctrl+Del deletes after the real question box, which is answered
// by keys too.
// Skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>
#include <vector>

#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Glossdesk/Forms/MainWindowOnScreen.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/RealDisplay.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;

class ItemsOnARealDisplay : public TMainWindowOnScreen<TProjectTreeTest> {
protected:
  // The real message box, answered by the keys of the fixture's Answer once
  // it holds the server's keyboard focus.
  class TBoxesAnsweredByKeys : public Utils::AMessageBoxHandler {
  public:
    explicit TBoxesAnsweredByKeys(ItemsOnARealDisplay& Test) : MTest(Test) {}
    int MessageBox(const Utils::TMessageBoxRequest& Request) override {
      Shown.push_back(Request);
      QTimer::singleShot(0, [this] { MTest.AnswerShownBox(); });
      return MReal.MessageBox(Request);
    }
    std::vector<Utils::TMessageBoxRequest> Shown;

  private:
    ItemsOnARealDisplay& MTest;
    TQtMessageBoxes MReal;
  };

  void SetUp() override {
    TMainWindowOnScreen::SetUp();
    if (!Ready())
      return;
    OpenWithTheTreeFocused();
    MScript = Utils::SetMessageBoxHandler(&Boxes);
  }
  void TearDown() override {
    if (MScript != nullptr)
      Utils::SetMessageBoxHandler(MScript);
    TMainWindowOnScreen::TearDown();
  }

  void AnswerShownBox() {
    QWidget* Box = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }));
    ASSERT_TRUE(BecomesActive(Box)) << "the question did not get the keyboard";
    Type(Answer);
  }

  // Selects Node with the tree holding the keyboard.
  void SelectInTree(ClassLib::TTreeNode* Node) {
    Select(Node);
    Window->ProjectView->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return Window->ProjectView->Focused(); }));
  }

  TBoxesAnsweredByKeys Boxes{*this};
  std::vector<std::string> Answer;

private:
  Utils::AMessageBoxHandler* MScript = nullptr;
};

TEST_F(ItemsOnARealDisplay, AComponentIsAddedMovedAndDeletedByKeys) {
  Translation::TFormPointer Main = Project()->GetForm(0);
  SelectInTree(At({0, 0, 3}));
  Type({"ctrl+i"});
  ASSERT_TRUE(WaitFor([&] { return Main->ComponentCount() == 4; })) << "Ctrl+I added no component";
  ASSERT_TRUE(WaitFor([&] { return Window->ComponentIDEdit->Focused(); }))
      << "the identifier has no keyboard";
  EXPECT_EQ(Window->ComponentIDEdit->GetSelLength(), 6) << "Label1 is selected";
  // Typing replaces the proposed identifier.
  Type({"N", "e", "w"});
  ASSERT_TRUE(WaitFor([&] { return Main->GetComponent(3)->GetID() == "New"; }));
  // Ctrl+Up from the field moves the component, and it stays selected.
  Type({"ctrl+Up"});
  ASSERT_TRUE(WaitFor([&] { return Main->GetComponent(2)->GetID() == "New"; }))
      << "Ctrl+Up moved nothing";
  EXPECT_EQ(Tree()->GetSelected(), At({0, 0, 3, 2}));
  EXPECT_EQ(Tree()->GetSelected()->GetText(), "New:TLabel");
  // Ctrl+Del in the field asks with No as the default: Enter keeps it.
  Answer = {"Return"};
  Type({"ctrl+Delete"});
  ASSERT_TRUE(WaitFor([&] { return Boxes.Shown.size() == 1; })) << "Ctrl+Del asked nothing";
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
  EXPECT_EQ(Boxes.Shown[0].Text, "Are you sure you want to delete the component 'New:TLabel'?");
  EXPECT_EQ(Main->ComponentCount(), 4);
  // From the tree Yes is the default: Enter deletes, the next one is selected.
  SelectInTree(At({0, 0, 3, 2}));
  Type({"ctrl+Delete"});
  ASSERT_TRUE(WaitFor([&] { return Main->ComponentCount() == 3; })) << "Enter did not delete";
  EXPECT_EQ(Main->GetComponent(2)->GetID(), "NameLabel");
  EXPECT_EQ(Tree()->GetSelected(), At({0, 0, 3, 2}));
  EXPECT_EQ(Window->ComponentIDEdit->GetText(), "NameLabel");
}

TEST_F(ItemsOnARealDisplay, TextsAreAddedInsertedMovedAndDeletedByKeys) {
  Translation::TTextListPointer Errors = Project()->GetTextList(0);
  auto IDs = [&] {
    std::vector<std::string> Result;
    for (int Index = 0; Index < Errors->Count(); ++Index)
      Result.push_back(Errors->Get(Index)->GetID());
    return Result;
  };
  SelectInTree(At({1, 0, 1}));
  Type({"ctrl+i"});
  ASSERT_TRUE(WaitFor([&] { return Errors->Count() == 3; })) << "Ctrl+I added no text";
  ASSERT_TRUE(WaitFor([&] { return Window->TextIDEdit->Focused(); }));
  EXPECT_EQ(IDs(), (std::vector<std::string>{"ErrDisk", "ErrNet", "Text1"}));
  // From the new text's field: a text before it.
  Type({"shift+ctrl+t"});
  ASSERT_TRUE(WaitFor([&] { return Errors->Count() == 4; })) << "Shift+Ctrl+T inserted no text";
  EXPECT_EQ(IDs(), (std::vector<std::string>{"ErrDisk", "ErrNet", "Text2", "Text1"}));
  EXPECT_EQ(Tree()->GetSelected(), At({1, 0, 3}));
  ASSERT_TRUE(WaitFor([&] { return Window->TextIDEdit->Focused(); }));
  EXPECT_EQ(Window->TextIDEdit->GetSelLength(), 5);
  Type({"ctrl+Up"});
  ASSERT_TRUE(WaitFor([&] { return IDs()[1] == "Text2"; })) << "Ctrl+Up moved nothing";
  EXPECT_EQ(Tree()->GetSelected(), At({1, 0, 2}));
  // From the tree, the question's Yes by its letter.
  SelectInTree(At({1, 0, 2}));
  Answer = {"y"};
  Type({"ctrl+Delete"});
  ASSERT_TRUE(WaitFor([&] { return Errors->Count() == 3; })) << "Y did not delete";
  EXPECT_EQ(Boxes.Shown.back().Text, "Are you sure you want to delete the text 'Text2'?");
  EXPECT_EQ(IDs(), (std::vector<std::string>{"ErrDisk", "ErrNet", "Text1"}));
  EXPECT_EQ(Tree()->GetSelected()->GetText(), "ErrNet");
}

} // namespace
} // namespace MainWindowTests
