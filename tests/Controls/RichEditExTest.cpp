/*
 * Tests the extended rich edit over its QTextEdit widget. It covers auto-indent on Enter, the
 * separate events for the Enter combinations, a field freed from inside those events, silent text
 * set from code, selection positions and line and column, the registered-message command protocol,
 * read-only behaviour and the text margins. The fixture makes a focused edit whose handlers append
 * event names to `Events`. `Start` sets the text and caret and then clears `Events`, so a test
 * compares only what its keypress caused. `Ask` and `Do` send registered messages by name.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include <string>
#include <vector>

#include "Controls/RichEditEx.h"
#include "Platform/ClassLib/Messages.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"
#include "tests/support/WatchedComponent.h"

using namespace ClassLib;

namespace {

class RichEditEx : public TestSupport::TFormTest {
protected:
  void SetUp() override {
    TFormTest::SetUp();
    Edit = new TRichEditEx(Form.get());
    Edit->SetBounds(10, 10, 300, 200);
    Edit->SetParent(Form.get());
    Edit->OnChange = [this](TObject* Sender) {
      EXPECT_EQ(Sender, Edit);
      Events.push_back("Change");
    };
    Edit->OnEnterKey = [this](TObject*) { Events.push_back("EnterKey"); };
    Edit->OnCtrlEnter = [this](TObject*) { Events.push_back("CtrlEnter"); };
    Edit->OnShiftCtrlEnter = [this](TObject*) { Events.push_back("ShiftCtrlEnter"); };
    Edit->OnKeyDown = [this](TObject*, WORD&, TShiftState) { Events.push_back("KeyDown"); };
    Form->Show();
    // The edit needs focus because keys are pressed on the form and must reach it.
    Edit->SetFocus();
  }
  void Start(const std::string& Text, int Caret) {
    Edit->SetText(Text);
    Edit->SetSelStart(Caret);
    Events.clear();
  }
  // Whether the command is possible, as the protocol answers.
  bool Ask(const char* Name) {
    bool Answer = false;
    // WParam carries the address of Answer, which the edit sets to true when the command is
    // possible. If the message goes unanswered, Answer stays false.
    Edit->Perform(RegisterWindowMessage(Name), reinterpret_cast<std::uintptr_t>(&Answer));
    return Answer;
  }
  void Do(const char* Name) { Edit->Perform(RegisterWindowMessage(Name)); }

  TRichEditEx* Edit = nullptr;
  std::vector<std::string> Events;
};

} // namespace

TEST_F(RichEditEx, EnterIndentsTheNewLineLikeTheOneBefore) {
  const struct {
    const char* Text;
    int Caret;
    const char* After;
    int Caret2;
  } Cases[] = {
      {"    abcd", 6, "    ab\r\n    cd", 11},
      {"\t\tx", 3, "\t\tx\r\n  ", 6},
      {"abc", 3, "abc\r\n", 4},
      {"  one\r\ntwo", 9, "  one\r\ntwo\r\n", 10},
      {"", 0, "\r\n", 1},
  };
  // Positions count a line end once. Splitting "    abcd" at 6 puts the caret at 6 + 1 + 4 = 11,
  // after the copied indent. After "\t\tx" the two tabs come back as two spaces, so the caret is
  // at 3 + 1 + 2 = 6. An unindented line such as "two" adds only the line break.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    Start(Case.Text, Case.Caret);
    Testing::PressKey(Form.get(), VK_RETURN);
    EXPECT_EQ(Edit->GetText(), Case.After);
    EXPECT_EQ(Edit->GetSelStart(), Case.Caret2);
  }
}

TEST_F(RichEditEx, TheEnterKeysRaiseTheirOwnEventsBeforeOnKeyDown) {
  const struct {
    TShiftState Shift;
    std::vector<std::string> Events;
    const char* After;
  } Cases[] = {
      {{}, {"EnterKey", "KeyDown", "Change", "Change"}, "  ab\r\n  cd"},
      {{ssShift}, {"EnterKey", "KeyDown", "Change", "Change"}, "  ab\r\n  cd"},
      {{ssCtrl}, {"CtrlEnter", "KeyDown"}, "  abcd"},
      {{ssCtrl, ssShift}, {"ShiftCtrlEnter", "KeyDown"}, "  abcd"},
  };
  // Plain and Shift Enter raise EnterKey and then KeyDown, and insert the break with the two-space
  // indent, which gives two Change events. The Ctrl combinations raise only their own event and
  // KeyDown and leave the text alone.
  for (const auto& Case : Cases) {
    Start("  abcd", 4);
    Testing::PressKey(Form.get(), VK_RETURN, Case.Shift);
    EXPECT_EQ(Events, Case.Events);
    EXPECT_EQ(Edit->GetText(), Case.After);
  }
}

// A handler of an Enter key may free the field (a page that closes on
// Enter): the key then goes no further, to OnKeyDown, the text or the
// change events, and the field goes once the event is over.
TEST_F(RichEditEx, AFieldFreedByItsEnterKeysHandlerTakesTheKeyNoFurther) {
  for (const TShiftState Shift :
       {TShiftState{}, TShiftState{ssCtrl}, TShiftState{ssCtrl, ssShift}}) {
    bool Deleted = false;
    // A fresh field is used for each combination, and the watcher sets Deleted once the field is
    // destroyed.
    auto* Field = new TestSupport::TWatched<TRichEditEx>(Form.get(), Deleted);
    Field->SetParent(Form.get());
    Field->SetText("ab");
    Field->SetFocus();
    std::vector<std::string> After;
    const auto Free = [&](TObject*) { Field->Free(); };
    Field->OnEnterKey = Free;
    Field->OnCtrlEnter = Free;
    Field->OnShiftCtrlEnter = Free;
    Field->OnKeyDown = [&](TObject*, WORD&, TShiftState) { After.push_back("KeyDown"); };
    Field->OnKeyPress = [&](TObject*, char16_t&) { After.push_back("KeyPress"); };
    Field->OnChange = [&](TObject*) { After.push_back("Change"); };
    // The widget is taken before the key is pressed so the text can be read straight from it
    // afterwards.
    QTextEdit* Widget = static_cast<QTextEdit*>(WidgetOf(Field));
    Testing::PressKey(Form.get(), VK_RETURN, Shift);
    EXPECT_EQ(After, std::vector<std::string>{});
    EXPECT_EQ(Widget->toPlainText(), "ab") << "no line break";
    // Processing pending messages lets the deferred free run, and only then is Deleted checked.
    App->ProcessMessages();
    EXPECT_TRUE(Deleted);
  }
}

TEST_F(RichEditEx, TextFromCodeIsSilentAndEachTypedCharacterIsOneChange) {
  // Text set from code raises no OnChange, so Events stays empty.
  Edit->SetText("filled by code");
  EXPECT_EQ(Edit->GetText(), "filled by code");
  EXPECT_TRUE(Events.empty());
  Edit->SetSelStart(6);
  // A typed key gives KeyDown and then exactly one Change, and without Shift a lower-case x goes
  // in at position 6.
  Testing::PressKey(Form.get(), 'X');
  EXPECT_EQ(Events, (std::vector<std::string>{"KeyDown", "Change"}));
  EXPECT_EQ(Edit->GetText(), "filledx by code");
}

TEST_F(RichEditEx, TheSelectionNeverRunsPastTheText) {
  for (const char* Text : {"single line", "two\r\nlines"}) {
    Start(Text, 0);
    Testing::PressKey(Form.get(), 'A', {ssCtrl});
    EXPECT_EQ(Edit->GetSelStart(), 0);
    // Positions count a line end once.
    EXPECT_EQ(Edit->GetSelLength(), Edit->GetLineCount() == 1 ? 11 : 9) << Text;
    EXPECT_LE(Edit->GetSelLength(), Edit->GetTextLen());
  }
}

TEST_F(RichEditEx, TheCaretsLineAndColumn) {
  Start("first\r\nsecond line\r\nthird", 0);
  const struct {
    int Start, Line, Column;
  } Cases[] = {{0, 0, 0},  {3, 0, 3},   {5, 0, 5},  {6, 1, 0},
               {13, 1, 7}, {17, 1, 11}, {18, 2, 0}, {23, 2, 5}};
  for (const auto& Case : Cases) {
    Edit->SetSelStart(Case.Start);
    EXPECT_EQ(Edit->GetSelLine(), Case.Line) << Case.Start;
    EXPECT_EQ(Edit->GetSelCol(), Case.Column) << Case.Start;
  }
}

TEST_F(RichEditEx, TheProtocolOfRegisteredMessages) {
  // The clipboard is emptied so that pasting first answers false.
  QGuiApplication::clipboard()->clear();
  Start("some text", 0);
  EXPECT_TRUE(Ask("RM_CAN_SELECTALL"));
  EXPECT_FALSE(Ask("RM_CAN_CUT"));
  EXPECT_FALSE(Ask("RM_CAN_COPY"));
  EXPECT_FALSE(Ask("RM_CAN_DELETE"));
  EXPECT_FALSE(Ask("RM_CAN_PASTE"));
  Do("PM_DO_SELECTALL");
  EXPECT_EQ(Edit->GetSelLength(), 9);
  EXPECT_TRUE(Ask("RM_CAN_CUT"));
  EXPECT_TRUE(Ask("RM_CAN_COPY"));
  EXPECT_TRUE(Ask("RM_CAN_DELETE"));
  Edit->SetSelLength(4);
  // The first four characters, "some", are cut, and pasting at 5 puts them after " text".
  Do("PM_DO_CUT");
  EXPECT_EQ(Edit->GetText(), " text");
  EXPECT_TRUE(Ask("RM_CAN_PASTE"));
  Edit->SetSelStart(5);
  Do("PM_DO_PASTE");
  EXPECT_EQ(Edit->GetText(), " textsome");
  Edit->SetSelStart(0);
  Edit->SetSelLength(1);
  Do("PM_DO_DELETE");
  EXPECT_EQ(Edit->GetText(), "textsome");
  Edit->SetSelLength(4);
  Do("PM_DO_COPY");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "text");
}

// On a read-only field the commands that change text answer false, and sending them changes
// nothing. Copy and select all still work.
TEST_F(RichEditEx, AReadOnlyFieldOnlySelectsAndCopies) {
  Start("some text", 0);
  Edit->SetReadOnly(true);
  QGuiApplication::clipboard()->setText("clip");
  Edit->SelectAll();
  EXPECT_FALSE(Ask("RM_CAN_CUT"));
  EXPECT_FALSE(Ask("RM_CAN_PASTE"));
  EXPECT_FALSE(Ask("RM_CAN_DELETE"));
  EXPECT_TRUE(Ask("RM_CAN_COPY"));
  EXPECT_TRUE(Ask("RM_CAN_SELECTALL"));
  Do("PM_DO_CUT");
  Do("PM_DO_DELETE");
  Do("PM_DO_PASTE");
  EXPECT_EQ(Edit->GetText(), "some text");
  Do("PM_DO_COPY");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "some text");
  // Enter inserts nothing either.
  Testing::PressKey(Form.get(), VK_RETURN);
  EXPECT_EQ(Edit->GetText(), "some text");
}

TEST_F(RichEditEx, TheTextStandsFivePixelsInAtTheLeftAndTheTopAtAnySize) {
  // The root frame carries margins of 5 on the left and top and 0 on the right and bottom. They
  // must survive both a resize and new text.
  const auto Margins = [this] {
    const QTextFrameFormat Format =
        static_cast<QTextEdit*>(WidgetOf(Edit))->document()->rootFrame()->frameFormat();
    return std::vector<double>{Format.leftMargin(), Format.topMargin(), Format.rightMargin(),
                               Format.bottomMargin()};
  };
  EXPECT_EQ(Margins(), (std::vector<double>{5, 5, 0, 0}));
  Edit->SetBounds(0, 0, 120, 60);
  Edit->SetText("text");
  EXPECT_EQ(Margins(), (std::vector<double>{5, 5, 0, 0}));
  EXPECT_EQ(Edit->GetScrollBars(), ssBoth);
}
