// The edit actions on a real X server (Xvfb): the message loop makes its idle
// pass only after what can change an action's state, and each action still
// follows a key typed at the server (xdotool), the clipboard taken or given
// up by another program, and the keyboard moved to another field; the
// pastes insert nothing from a clipboard that offers nothing, and hold while
// another program fights over the clipboard. Skipped where Xvfb or xdotool
// is not installed.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <utility>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/StdActns.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/ClipboardFight.h"
#include "tests/support/ClipboardOwner.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RealDisplay.h"

using namespace ClassLib;
using TestSupport::TOwned;

namespace {

// A field, a read-only field, a multi-line field and the four edit actions.
class TEditForm : public TForm {
public:
  explicit TEditForm(TComponent* AOwner) : TForm(AOwner) {
    ReadResource([this] {
      SetName("EditForm");
      SetBounds(40, 40, 300, 120);
      CreateActions(this, ActionTable());
      Field = Create<TEdit>(this, "Field", this);
      Field->SetBounds(8, 8, 200, 21);
      Locked = Create<TEdit>(this, "Locked", this);
      Locked->SetBounds(8, 40, 200, 21);
      Locked->SetText("fixed");
      Locked->SetReadOnly(true);
      Notes = Create<TRichEdit>(this, "Notes", this);
      Notes->SetBounds(8, 70, 200, 40);
    });
  }
  TAction* CutAction = nullptr;
  TAction* CopyAction = nullptr;
  TAction* PasteAction = nullptr;
  TAction* SelectAllAction = nullptr;
  TEdit* Field = nullptr;
  TEdit* Locked = nullptr;
  TRichEdit* Notes = nullptr;

  static std::span<const TActionRow<TEditForm>> ActionTable();
};

const TActionRow<TEditForm> Rows[] = {
    {.Field = &TEditForm::CutAction, .Name = "CutAction", .Make = &MakeAction<TEditCut>},
    {.Field = &TEditForm::CopyAction, .Name = "CopyAction", .Make = &MakeAction<TEditCopy>},
    {.Field = &TEditForm::PasteAction, .Name = "PasteAction", .Make = &MakeAction<TEditPaste>},
    {.Field = &TEditForm::SelectAllAction,
     .Name = "SelectAllAction",
     .Make = &MakeAction<TEditSelectAll>},
};

std::span<const TActionRow<TEditForm>> TEditForm::ActionTable() {
  return Rows;
}

class ActionsOnARealDisplay : public TestSupport::TRealDisplayTest<TestSupport::TGuiTest> {
protected:
  void SetUp() override {
    TRealDisplayTest::SetUp();
    if (IsSkipped())
      return;
    Form.reset(new TEditForm(nullptr));
    Form->Show();
    Form->Field->SetFocus();
    ASSERT_TRUE(BecomesActive(WidgetOf(Form.get()))) << "the window did not become the active one";
  }
  void TearDown() override {
    Form.reset();
    if (App)
      TGuiTest::TearDown();
  }

  // Runs the application's own loop, which waits for events and makes its
  // idle pass before it waits, until State holds or ten seconds have passed.
  // The loop is woken to look meanwhile by a timer, which is no news to the
  // actions.
  bool Settles(const std::function<bool()>& State) {
    QTimer Look;
    Look.start(20);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!State()) {
      if (std::chrono::steady_clock::now() > Deadline)
        return false;
      App->HandleMessage();
    }
    return true;
  }
  bool Enabled(TAction* Action) const { return Action->GetEnabled(); }

  TOwned<TEditForm> Form;
};

TEST_F(ActionsOnARealDisplay, TheEditActionsFollowKeysTheClipboardAndTheFocus) {
  TestSupport::TClipboardOwner Other(MServer.GetDisplay());
  ASSERT_TRUE(Other.IsConnected());
  TEditForm& F = *Form;
  EXPECT_TRUE(Settles([&] { return !Enabled(F.SelectAllAction) && !Enabled(F.PasteAction); }))
      << "an empty field and an empty clipboard";

  // Keys typed at the server.
  Type({"a", "b"});
  EXPECT_TRUE(Settles([&] { return Enabled(F.SelectAllAction); })) << "a typed key";
  EXPECT_FALSE(Enabled(F.CopyAction));
  Type({"shift+Home"});
  EXPECT_TRUE(Settles([&] { return Enabled(F.CopyAction) && Enabled(F.CutAction); }))
      << "a selection made by keys";

  // Another program takes the clipboard with a text, and gives it up.
  Other.Take("from another program");
  EXPECT_TRUE(Settles([&] { return Enabled(F.PasteAction); })) << "a text to paste came";
  Other.GiveUp();
  EXPECT_TRUE(Settles([&] { return !Enabled(F.PasteAction); })) << "the text to paste went";
  Other.Take("again");
  EXPECT_TRUE(Settles([&] { return Enabled(F.PasteAction); }));

  // The keyboard moves to the read-only field by the program, not by a key.
  F.Locked->SetFocus();
  EXPECT_TRUE(Settles([&] {
    return F.Locked->Focused() && !Enabled(F.PasteAction) && !Enabled(F.CutAction) &&
           Enabled(F.SelectAllAction);
  })) << "the keyboard moved to a read-only field";
}

// A clipboard that offers nothing, whoever asks: nobody holds it, another
// program holds it and refuses every request (as a program does whose data
// went), or comes to refuse while the paste is still enabled, over a
// selection: the program that holds it refuses from a moment on without a
// word, or another one takes the clipboard, refusing, before this program
// has heard of it. Every way to paste here, the keys typed at the server, the
// keys the program sends, and the edit action, inserts nothing into either
// field, keeps the selection, and the program goes on. Qt's own paste of a
// multi-line field read the first of an empty list of offered formats, and
// ended the program; Qt's paste of an empty text replaces the selection by it.
TEST_F(ActionsOnARealDisplay, PastesFromAClipboardThatOffersNothingInsertNothing) {
  TestSupport::TClipboardOwner Other(MServer.GetDisplay());
  ASSERT_TRUE(Other.IsConnected());
  TEditForm& F = *Form;
  // Each way to paste; of the edit action, whether it ran (it does nothing
  // while it is disabled).
  const std::pair<const char*, std::function<std::optional<bool>()>> Ways[] = {
      {"Ctrl+V typed",
       [&] {
         Type({"ctrl+v"});
         return std::nullopt;
       }},
      {"Shift+Insert typed",
       [&] {
         Type({"shift+Insert"});
         return std::nullopt;
       }},
      {"Ctrl+V sent",
       [&] {
         Testing::PressKey(&F, 'V', {ssCtrl});
         return std::nullopt;
       }},
      {"the paste action", [&] { return std::optional(F.PasteAction->Execute()); }},
  };
  // The other program's changes of the clipboard, each of which the program
  // hears of once (an event of the server's), and the idle pass at the last
  // one: the test waits, where the program must have heard and looked again
  // at what the clipboard offers, for an idle pass after it.
  int Made = 0;
  int Heard = 0;
  long PassHeard = 0;
  const Testing::TLoopActivity Loop;
  QObject Listener;
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &Listener, [&] {
    ++Heard;
    PassHeard = Loop.GetIdlePasses();
  });
  const auto Take = [&](const char* Text, bool Refusing) {
    Other.Take(Text, Refusing);
    ++Made;
  };
  const auto GiveUp = [&] {
    Other.GiveUp();
    ++Made;
  };
  const auto HeardWithPaste = [&](bool PasteEnabled) {
    return Settles([&] {
      return Heard >= Made && Loop.GetIdlePasses() > PassHeard &&
             Enabled(F.PasteAction) == PasteEnabled;
    });
  };
  // A text offered, of which the program has heard and asked: the paste,
  // disabled before, is enabled by it.
  const auto Offered = [&] {
    GiveUp();
    EXPECT_TRUE(HeardWithPaste(false));
    Take("offered", false);
    EXPECT_TRUE(HeardWithPaste(true)) << "the text offered";
  };
  // Each clipboard that offers nothing, made so, and whether the paste is
  // enabled then.
  struct TClipboard {
    const char* Name;
    std::function<void()> Make;
    bool PasteEnabled;
  };
  const TClipboard Clipboards[] = {
      {"nobody's",
       [&] {
         GiveUp();
         EXPECT_TRUE(HeardWithPaste(false));
       },
       false},
      {"held and refused",
       [&] {
         Take("never handed out", true);
         EXPECT_TRUE(HeardWithPaste(false));
       },
       false},
      {"refused by its holder since it offered a text",
       [&] {
         Offered();
         Other.Refuse();
       },
       true},
      {"taken by another program that refuses, not heard of yet",
       [&] {
         Offered();
         Take("never handed out", true);
       },
       true},
  };
  for (const TClipboard& Clipboard : Clipboards)
    for (TCustomEdit* Field :
         {static_cast<TCustomEdit*>(F.Notes), static_cast<TCustomEdit*>(F.Field)})
      for (const auto& [Name, Paste] : Ways) {
        SCOPED_TRACE(std::string(Clipboard.Name) + ", " + Field->GetName() + ", " + Name);
        Field->SetFocus();
        Field->SetText("kept");
        Field->SelectAll();
        ASSERT_TRUE(Settles([&] { return Field->Focused() && Heard >= Made; }));
        Clipboard.Make();
        ASSERT_EQ(Enabled(F.PasteAction), Clipboard.PasteEnabled);
        const std::optional<bool> Ran = Paste();
        // Keys typed at the server arrive through the message loop.
        const auto Later = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < Later)
          App->ProcessMessages();
        if (Ran) {
          EXPECT_EQ(*Ran, Clipboard.PasteEnabled) << "whether the paste action ran";
        }
        EXPECT_EQ(Field->GetText(), "kept");
        EXPECT_EQ(Field->GetSelText(), "kept") << "the selection went";
      }
}

// Another program fights over the clipboard, as a second editor whose user
// cuts, copies and pastes at speed does: it takes the clipboard again and
// again, and refuses what was asked of it before it took it. Every paste
// here, by the edit actions and by the fields' own keys, inserts a whole
// text, this program's own or the other's, or nothing.
TEST_F(ActionsOnARealDisplay, PastesHoldWhileAnotherProgramFightsOverTheClipboard) {
  TEditForm& F = *Form;
  TestSupport::TClipboardFight Other(MServer.GetDisplay(),
                                     static_cast<std::uint32_t>(WidgetOf(&F)->winId()));
  ASSERT_TRUE(Other.IsFighting());
  const std::regex Pasted("(round text|from the other program)*");
  bool OthersText = false;
  // Twenty rounds, and on until the other program's text came.
  for (int Round = 0; Round < 20 || (!OthersText && Round < 300); ++Round)
    for (TCustomEdit* Field :
         {static_cast<TCustomEdit*>(F.Field), static_cast<TCustomEdit*>(F.Notes)}) {
      Field->SetFocus();
      Field->SetText("round text");
      Field->SelectAll();
      // Cut, paste at once, and paste again a moment later, by the actions
      // or by the keys.
      const std::function<void(TAction*, WORD)> Do = [&](TAction* Action, WORD Key) {
        if (Round % 2 == 0)
          Action->Execute();
        else
          Testing::PressKey(&F, Key, {ssCtrl});
      };
      Do(F.CutAction, 'X');
      Do(F.PasteAction, 'V');
      const auto Later = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
      while (std::chrono::steady_clock::now() < Later)
        App->ProcessMessages();
      Do(F.PasteAction, 'V');
      App->ProcessMessages();
      const std::string Text = Field->GetText();
      EXPECT_TRUE(std::regex_match(Text, Pasted)) << Field->GetName() << ": " << Text;
      OthersText = OthersText || Text.find("from the other program") != std::string::npos;
    }
  EXPECT_TRUE(OthersText) << "nothing of the other program's was ever pasted";
}

} // namespace
