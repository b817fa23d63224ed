// The main window by keys alone on a real X server (Xvfb), with keys that
// the server delivers (xdotool): every page walked Tab by Tab with the focus
// showing at every stop, the link dialogs opened from their fields, and the
// keyboard kept where it shows when PgDn leaves a page. Skipped where Xvfb or
// xdotool is not installed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Glossdesk/Forms/SelectComponentLinkGUI.h"
#include "Glossdesk/Forms/SelectMessageLinkGUI.h"
#include "Glossdesk/Forms/SelectTextLinkGUI.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Glossdesk/Forms/MainWindowOnScreen.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/RealDisplay.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;
using Glossdesk::TMainForm;

class KeysOnARealDisplay : public TMainWindowOnScreen<TProjectTreeTest> {
protected:
  // A screen that the whole window fits on, so that every field shows.
  KeysOnARealDisplay() : TMainWindowOnScreen("1280x1024x24") {}

  void SetUp() override {
    TMainWindowOnScreen::SetUp();
    if (!Ready())
      return;
    OpenWithTheTreeFocused();
  }

  // Selects Node, and puts the keyboard into Field of its page.
  void SelectAndFocus(TTreeNode* Node, TWinControl* Field) {
    Select(Node);
    Field->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return Field->Focused(); }));
  }

  Translation::TMessagePointer Message(int Index) {
    return Project()->GetMessageList(0)->Get(Index);
  }
};

// Tab goes from the tree through every field of the page and back to the
// tree, and each field shows on the screen that it has the keyboard.
TEST_F(KeysOnARealDisplay, EveryPageShowsTheKeyboardAtEveryStopOfTheTabOrder) {
  struct TPage {
    const char* Name;
    std::vector<int> Path;
    std::function<std::vector<TWinControl*>(TMainForm&)> Stops;
  };
  const TPage Pages[] = {
      {"project",
       {},
       [](TMainForm& W) {
         return std::vector<TWinControl*>{W.ProjectIDEdit, W.ProjectLabelEdit, W.ProjectCommentEdit,
                                          W.VersionEdit,   W.BackVersionEdit,  W.AutoIncVersionChk,
                                          W.TestFileEdit,  W.LanguagesLB};
       }},
      {"form",
       {0, 0},
       [](TMainForm& W) {
         return std::vector<TWinControl*>{W.FormIDEdit,      W.FormLabelEdit, W.FormCaptionEdit,
                                          W.FormCommentEdit, W.FormImageCB,   W.FormImageSB};
       }},
      {"images",
       {0, 0, 0},
       [](TMainForm& W) {
         return std::vector<TWinControl*>{W.ImageListLB, W.ImageLabelEdit};
       }},
      {"text list",
       {0, 0, 1, 0},
       [](TMainForm& W) {
         return std::vector<TWinControl*>{W.TextListLabelEdit, W.TextListCommentEdit};
       }},
      {"text",
       {1, 0, 1},
       [](TMainForm& W) {
         return std::vector<TWinControl*>{W.TextIDEdit,   W.TextLabelEdit,    W.TextEnabledChk,
                                          W.TextTextEdit, W.TextMultiLineChk, W.TextCommentEdit,
                                          W.TextImageCB,  W.TextImageSB,      W.TextLinkEdit};
       }},
      {"message list",
       {2, 0},
       [](TMainForm& W) {
         return std::vector<TWinControl*>{W.MessageListCommentEdit, W.MessageListLabelEdit};
       }},
      {"message",
       {2, 0, 0},
       [](TMainForm& W) {
         return std::vector<TWinControl*>{W.MessageIDEdit,        W.MessageLabelEdit,
                                          W.MessageTitleEdit,     W.MessageMessageEdit,
                                          W.MessageCommentEdit,   W.MessageNoteEdit,
                                          W.MessageTitleLinkEdit, W.MessageMessageLinkEdit};
       }},
      {"component",
       {0, 0, 3, 0},
       [](TMainForm& W) {
         return std::vector<TWinControl*>{W.ComponentIDEdit,
                                          W.ComponentLabelEdit,
                                          W.ComponentTypeCB,
                                          W.ComponentEnabledChk,
                                          W.ComponentCaptionEdit,
                                          W.ComponentShowCaptionChk,
                                          W.ComponentMultiLineCaptionChk,
                                          W.ComponentHintEdit,
                                          W.ComponentShowHintChk,
                                          W.ComponentCommentEdit,
                                          W.ComponentImageCB,
                                          W.ComponentImageSB,
                                          W.ComponentLinkEdit,
                                          W.HintUsesCaptionChk};
       }},
  };
  for (const TPage& Page : Pages) {
    SCOPED_TRACE(Page.Name);
    TTreeNode* Node = Root();
    for (int Index : Page.Path)
      Node = Node->GetItem(Index);
    SelectAndFocus(Node, Window->ProjectView);
    std::vector<TWinControl*> Stops = Page.Stops(*Window);
    Stops.push_back(Window->ProjectView);
    ExpectTabWalks(Stops);
  }
}

// In a link field Alt+Down or F4 opens the field's dialog, as they open a
// combo box's list; there arrows choose the target and Enter links it.
TEST_F(KeysOnARealDisplay, EachLinkFieldOpensItsDialogByKeys) {
  // The quit message's title shall be chosen anew.
  Message(1)->SetTitleLink(-1);
  struct TCase {
    const char* Name;
    std::vector<int> Path;
    TEdit* TMainForm::*Field;
    TSpeedButton* TMainForm::*Button;
    const char* Dialog;
    const char* Key;
    std::vector<std::string> Choose;
    std::function<bool()> Linked;
    const char* Shown;
  };
  const TCase Cases[] = {
      {"component",
       {0, 0, 3, 2},
       &TMainForm::ComponentLinkEdit,
       &TMainForm::SelectComponentLinkBtn,
       "SelectComponentLinkForm",
       "alt+Down",
       {"Down", "Right", "Down"},
       [this] {
         Translation::TFormPointer Form = Project()->GetForm(0);
         return Form->GetComponent(2)->GetLink() == Form->GetComponent(0)->GetIDRef();
       },
       "OKButton"},
      {"text",
       {0, 0, 1, 0, 1},
       &TMainForm::TextLinkEdit,
       &TMainForm::SelectTextLinkBtn,
       "SelectTextLinkForm",
       "F4",
       {"Down"},
       [this] {
         Translation::TTextListPointer Errors = Project()->GetTextList(0);
         return Project()->GetForm(0)->GetTextList(0)->Get(0)->GetLink() ==
                Errors->Get(0)->GetIDRef();
       },
       "ErrDisk"},
      {"message title",
       {2, 0, 1},
       &TMainForm::MessageTitleLinkEdit,
       &TMainForm::SelectMessageTitleLinkBtn,
       "SelectMessageLinkForm",
       "F4",
       {"Down"},
       [this] { return Message(1)->GetTitleLink() == Message(0)->GetIDRef(); },
       "MsgSave"},
      {"message text",
       {2, 0, 1},
       &TMainForm::MessageMessageLinkEdit,
       &TMainForm::SelectMessageMessageLinkBtn,
       "SelectMessageLinkForm",
       "alt+Down",
       {"Down"},
       [this] { return Message(1)->GetMessageLink() == Message(0)->GetIDRef(); },
       "MsgSave"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ((Window->*Case.Button)->GetHint(), "Select Link... (Alt+Down)");
    TTreeNode* Node = Root();
    for (int Index : Case.Path)
      Node = Node->GetItem(Index);
    TEdit* Field = Window->*Case.Field;
    SelectAndFocus(Node, Field);
    Modals->Expect(Case.Dialog, [&](TCustomForm& Dialog) {
      ASSERT_TRUE(BecomesActive(WidgetOf(&Dialog))) << "the dialog did not get the keyboard";
      Type(Case.Choose);
      // The idle pass, which the modal loop makes while it waits, enables OK
      // for the chosen target.
      const auto* OK = dynamic_cast<TButton*>(Dialog.FindComponent("OKBtn"));
      ASSERT_NE(OK, nullptr);
      ASSERT_TRUE(WaitFor([&] {
        ClassLib::Testing::RunIdle();
        return OK->GetEnabled();
      })) << "the keys chose no target";
      Type({"Return"});
      EXPECT_TRUE(WaitFor([&] { return Dialog.GetModalResult() != mrNone; }))
          << "Enter did not end the dialog";
    });
    Type({Case.Key});
    ASSERT_TRUE(WaitFor([&] { return Modals->GetPendingCount() == 0; }))
        << Case.Key << " opened no dialog";
    EXPECT_TRUE(WaitFor([&] { return Case.Linked(); })) << "no link was stored";
    EXPECT_TRUE(WaitFor([&] { return Field->GetText() == Case.Shown; }));
  }
}

// PgDn from a field onto a page without one (a group's): the tree takes the
// keyboard, where the arrows go on at once.
TEST_F(KeysOnARealDisplay, PgDnOntoAGroupPageGivesTheKeyboardToTheTree) {
  // The last text of the project's list; the next node is the group of the
  // message lists.
  SelectAndFocus(At({1, 0, 2}), Window->TextIDEdit);
  Type({"Next"});
  ASSERT_TRUE(WaitFor([&] { return Tree()->GetSelected() == At({2}); })) << "PgDn did not go on";
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->GroupTab);
  EXPECT_TRUE(WaitFor([&] { return Window->ProjectView->Focused(); }))
      << "the tree did not take the keyboard";
  Type({"Down"});
  EXPECT_TRUE(WaitFor([&] {
    return Tree()->GetSelected() == At({2, 0});
  })) << "the arrows do nothing";
}

} // namespace
} // namespace MainWindowTests
