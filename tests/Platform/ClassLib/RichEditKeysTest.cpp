/*
 * Tests how a rich edit handles Enter and typed keys, the standard clipboard messages, its line
 * and position arithmetic, and its format rect. TRecordingRichEdit appends each key-down, WM_CHAR
 * message and change to a log it shares with the fixture. RichEditKeys shows a form holding that
 * edit with the focus on it, and Start resets the text, caret and log so that each case compares
 * only what its own key press produced. Keys go to the form through Testing::PressKey, so the
 * form's default and cancel buttons can take them before the edit does.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include <string>
#include <vector>

#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/Messages.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

namespace {

// A rich edit that records what reaches it: keys, characters, changes.
class TRecordingRichEdit : public TRichEdit {
public:
  // Log is held by reference and must outlive the edit; the fixture passes its own Log member.
  TRecordingRichEdit(TComponent* AOwner, std::vector<std::string>& Log)
      : TRichEdit(AOwner), MLog(Log) {
    OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
      MLog.push_back("KeyDown " + std::to_string(Key));
    };
    // The whole text is logged, so an entry such as "Change ab\r\ncd" shows the text after the
    // change.
    OnChange = [this](TObject*) { MLog.push_back("Change " + GetText()); };
  }

protected:
  // WM_CHAR is logged before the base class sees it, so the character shows even when the edit
  // then drops it, as a read-only field does.
  void WndMessage(TMessage& Message) override {
    if (Message.Msg == WM_CHAR)
      MLog.push_back("Char " + std::to_string(Message.WParam));
    TRichEdit::WndMessage(Message);
  }

private:
  std::vector<std::string>& MLog;
};

class RichEditKeys : public TestSupport::TFormTest {
protected:
  // The edit is parented and the form shown before SetFocus, so key presses sent to the form reach
  // the edit.
  void SetUp() override {
    TFormTest::SetUp();
    Edit = new TRecordingRichEdit(Form.get(), Log);
    Edit->SetParent(Form.get());
    Form->Show();
    Edit->SetFocus();
  }
  // The text with the caret at Position.
  void Start(const std::string& Text, int Position) {
    Edit->SetText(Text);
    Edit->SetSelStart(Position);
    // Clearing after SetText keeps the change made by setting the text out of the case's log.
    Log.clear();
  }
  // Used to read the margins of the underlying document.
  QTextEdit* Widget() const { return static_cast<QTextEdit*>(WidgetOf(Edit)); }

  std::vector<std::string> Log;
  TRecordingRichEdit* Edit = nullptr;
};

} // namespace

TEST_F(RichEditKeys, EnterKeysReachTheTextAsTheirCharacter) {
  // Enter and Shift+Enter send character 13, and Ctrl and Ctrl+Shift send 10; each must still give
  // the same paragraph break.
  const struct {
    TShiftState Shift;
    unsigned Char;
  } Cases[] = {{{}, 13}, {{ssShift}, 13}, {{ssCtrl}, 10}, {{ssCtrl, ssShift}, 10}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Char);
    Start("abcd", 2);
    Testing::PressKey(Form.get(), VK_RETURN, Case.Shift);
    // A paragraph break, never a soft line break of the widget.
    EXPECT_EQ(Log, (std::vector<std::string>{"KeyDown 13", "Char " + std::to_string(Case.Char),
                                             "Change ab\r\ncd"}));
    EXPECT_EQ(Edit->GetLineCount(), 2);
    // The caret ends at 3 on "ab\r\ncd": two characters, then the line end counted once.
    EXPECT_EQ(Edit->GetSelStart(), 3);
  }
}

TEST_F(RichEditKeys, AKeyDownHandlerThatTakesEnterStopsItsCharacter) {
  // Zeroing Key takes Enter before any character is made, so neither a Char nor a Change entry
  // follows.
  Edit->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
    Log.push_back("KeyDown " + std::to_string(Key));
    Key = 0;
  };
  Start("abcd", 2);
  Testing::PressKey(Form.get(), VK_RETURN);
  EXPECT_EQ(Log, std::vector<std::string>{"KeyDown 13"});
  EXPECT_EQ(Edit->GetText(), "abcd");
}

TEST_F(RichEditKeys, AKeyPressHandlerThatTakesTheCharacterStopsTheLineBreak) {
  // Zeroing the character here means no WM_CHAR reaches WndMessage, so the log ends at the key
  // press and the text is kept.
  Edit->OnKeyPress = [this](TObject*, char16_t& Key) {
    Log.push_back("KeyPress " + std::to_string(static_cast<int>(Key)));
    Key = 0;
  };
  Start("abcd", 2);
  Testing::PressKey(Form.get(), VK_RETURN);
  EXPECT_EQ(Log, (std::vector<std::string>{"KeyDown 13", "KeyPress 13"}));
  EXPECT_EQ(Edit->GetText(), "abcd");
}

TEST_F(RichEditKeys, AReadOnlyFieldTakesNoLineBreak) {
  Edit->SetReadOnly(true);
  Start("abcd", 2);
  Testing::PressKey(Form.get(), VK_RETURN);
  // The character still arrives, but no Change follows it.
  EXPECT_EQ(Log, (std::vector<std::string>{"KeyDown 13", "Char 13"}));
  EXPECT_EQ(Edit->GetText(), "abcd");
}

// A read-only field has no line to break: the form's default button takes
// Enter, from a framed box and a frameless one alike; Esc stays the cancel
// button's. A field that can be written keeps Enter.
TEST_F(RichEditKeys, AReadOnlyFieldLeavesEnterToTheDefaultButton) {
  auto* Default = new TButton(Form.get());
  Default->SetParent(Form.get());
  Default->SetDefault(true);
  auto* Cancel = new TButton(Form.get());
  Cancel->SetParent(Form.get());
  Cancel->SetCancel(true);
  std::vector<std::string> Clicks;
  Default->OnClick = [&Clicks](TObject*) { Clicks.push_back("Default"); };
  Cancel->OnClick = [&Clicks](TObject*) { Clicks.push_back("Cancel"); };
  const struct {
    bool ReadOnly;
    TBorderStyle Border;
    WORD Key;
    std::vector<std::string> Clicked;
    std::string Text;
  } Cases[] = {
      {true, bsSingle, VK_RETURN, {"Default"}, "abcd"},
      {true, bsNone, VK_RETURN, {"Default"}, "abcd"},
      {true, bsSingle, VK_ESCAPE, {"Cancel"}, "abcd"},
      {false, bsSingle, VK_RETURN, {}, "ab\r\ncd"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.ReadOnly) + " " + std::to_string(Case.Border) + " " +
                 std::to_string(Case.Key));
    Edit->SetReadOnly(Case.ReadOnly);
    Edit->SetBorderStyle(Case.Border);
    // Focus is set again in each round, and the last check shows that neither Enter nor Esc moves
    // it away from the edit.
    Edit->SetFocus();
    Start("abcd", 2);
    Clicks.clear();
    Testing::PressKey(Form.get(), Case.Key);
    EXPECT_EQ(Clicks, Case.Clicked);
    EXPECT_EQ(Edit->GetText(), Case.Text);
    EXPECT_EQ(Form->GetActiveControl(), Edit);
  }
}

TEST_F(RichEditKeys, WithoutWantReturnsEnterBelongsToTheFormAndCtrlEnterBreaksTheLine) {
  // Without WantReturns, plain Enter reaches OnKeyDown but makes no character, while Ctrl+Enter
  // still sends 10 and breaks the line.
  Edit->SetWantReturns(false);
  Start("abcd", 2);
  Testing::PressKey(Form.get(), VK_RETURN);
  EXPECT_EQ(Log, std::vector<std::string>{"KeyDown 13"});
  EXPECT_EQ(Edit->GetText(), "abcd");
  Log.clear();
  Testing::PressKey(Form.get(), VK_RETURN, {ssCtrl});
  EXPECT_EQ(Log, (std::vector<std::string>{"KeyDown 13", "Char 10", "Change ab\r\ncd"}));
  // The form's default button takes Enter first.
  auto* Button = new TButton(Form.get());
  Button->SetParent(Form.get());
  Button->SetDefault(true);
  int Clicks = 0;
  Button->OnClick = [&Clicks](TObject*) { ++Clicks; };
  Log.clear();
  Testing::PressKey(Form.get(), VK_RETURN);
  EXPECT_EQ(Clicks, 1);
  // Once a default button exists, it takes Enter before the edit logs even a key-down.
  EXPECT_TRUE(Log.empty());
}

TEST_F(RichEditKeys, ATypedCharacterIsOneChange) {
  Start("ab", 1);
  // The virtual key of X is 88. The log has one Change and no Char entry for it.
  Testing::PressKey(Form.get(), 'X', {ssShift});
  EXPECT_EQ(Log, (std::vector<std::string>{"KeyDown 88", "Change aXb"}));
}

TEST_F(RichEditKeys, TheStandardEditMessages) {
  // Emptying the clipboard first makes CanPaste start out false.
  QGuiApplication::clipboard()->clear();
  Start("one two", 0);
  EXPECT_FALSE(Edit->CanPaste());
  // Selects "one " (4 characters from 0), which is copied and then cut.
  Edit->SetSelLength(4);
  Edit->Perform(WM_COPY);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "one ");
  EXPECT_TRUE(Edit->CanPaste());
  Edit->Perform(WM_CUT);
  EXPECT_EQ(Edit->GetText(), "two");
  // Position 3 is the end of "two", so the paste appends "one ".
  Edit->SetSelStart(3);
  Edit->Perform(WM_PASTE);
  EXPECT_EQ(Edit->GetText(), "twoone ");
  Edit->SelectAll();
  Edit->SetSelStart(0);
  // Selects "two" in "twoone ", which WM_CLEAR removes.
  Edit->SetSelLength(3);
  Edit->Perform(WM_CLEAR);
  EXPECT_EQ(Edit->GetText(), "one ");

  // Read-only: only copying works.
  Edit->SetReadOnly(true);
  Edit->SelectAll();
  QGuiApplication::clipboard()->setText("pasted");
  // Cut, paste and clear leave the text alone. Copy still replaces "pasted" with the selection.
  for (unsigned Msg : {WM_CUT, WM_PASTE, WM_CLEAR})
    Edit->Perform(Msg);
  EXPECT_EQ(Edit->GetText(), "one ");
  Edit->Perform(WM_COPY);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "one ");
}

TEST_F(RichEditKeys, PastingTakesPlainTextWithItsLineBreaks) {
  // The pasted CRLF stays one line break between the brackets, and the paste is a single Change.
  Start("[]", 1);
  QGuiApplication::clipboard()->setText("a\r\nb");
  Edit->PasteFromClipboard();
  EXPECT_EQ(Edit->GetText(), "[a\r\nb]");
  EXPECT_EQ(Log, std::vector<std::string>{"Change [a\r\nb]"});
}

TEST_F(RichEditKeys, LinesAndPositions) {
  // alpha takes 0-4 with its line end at 5, beta starts at 6 with its end at 10, the empty line is
  // at 11, and gamma starts at 12. The length is 5+2+4+2+2+5 = 20.
  Start("alpha\r\nbeta\r\n\r\ngamma", 0);
  // Positions count a line end once; the text's length counts it twice.
  EXPECT_EQ(Edit->GetTextLen(), 20);
  const struct {
    int Char;
    int Line;
  } Cases[] = {{0, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 2}, {12, 3}, {17, 3}, {100, 3}};
  for (const auto& Case : Cases)
    EXPECT_EQ(Edit->LineFromChar(Case.Char), Case.Line) << Case.Char;
  EXPECT_EQ(Edit->LineIndex(0), 0);
  EXPECT_EQ(Edit->LineIndex(1), 6);
  EXPECT_EQ(Edit->LineIndex(3), 12);
  // A line past the last one gives -1, while a position past the end (100) gives the last line.
  EXPECT_EQ(Edit->LineIndex(4), -1);
  Edit->SetSelStart(8);
  // -1 stands for the caret's line: the caret at 8 lies in beta, which starts at 6.
  EXPECT_EQ(Edit->LineFromChar(-1), 1);
  EXPECT_EQ(Edit->LineIndex(-1), 6);
}

TEST_F(RichEditKeys, TheFormatRectIsTheTextsMarginAndOutlivesNewText) {
  Edit->SetBounds(0, 0, 200, 100);
  // On a 200 x 100 edit, Rect(5, 5, 200, 100) gives margins of left 5, top 5, right 200-200 = 0
  // and bottom 100-100 = 0.
  Edit->SetFormatRect(Rect(5, 5, 200, 100));
  // Reads the root frame's margins in the order left, top, right, bottom.
  const auto Margins = [this] {
    const QTextFrameFormat Format = Widget()->document()->rootFrame()->frameFormat();
    return std::vector<double>{Format.leftMargin(), Format.topMargin(), Format.rightMargin(),
                               Format.bottomMargin()};
  };
  EXPECT_EQ(Margins(), (std::vector<double>{5, 5, 0, 0}));
  Log.clear();
  Edit->SetText("new text");
  EXPECT_EQ(Margins(), (std::vector<double>{5, 5, 0, 0}));
  // Setting the margins is no change of the text.
  Edit->SetFormatRect(Rect(3, 4, 190, 90));
  // Rect(3, 4, 190, 90) leaves right 200-190 = 10 and bottom 100-90 = 10.
  EXPECT_EQ(Margins(), (std::vector<double>{3, 4, 10, 10}));
  EXPECT_EQ(Log, std::vector<std::string>{"Change new text"});
}
