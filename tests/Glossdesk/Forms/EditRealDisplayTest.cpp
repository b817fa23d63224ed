// Editing on a real X server (Xvfb), by keys alone that the server delivers
// (xdotool): a label made when Tab reaches an empty label field and replaced
// by what is typed next, typed text stored with its version, the languages
// ticked, added and deleted by their keys, and a negative version refused
// with a message. Skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include "Glossdesk/Forms/AddLangGUI.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Glossdesk/Forms/MainWindowOnScreen.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/RealDisplay.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;

class EditingOnARealDisplay : public TMainWindowOnScreen<TProjectTreeTest> {
protected:
  void SetUp() override {
    TMainWindowOnScreen::SetUp();
    if (!Ready())
      return;
    OpenWithTheTreeFocused();
  }
  Translation::TTextPointer ErrDisk() { return Project()->GetTextList(0)->Get(0); }
};

TEST_F(EditingOnARealDisplay, TabIntoAnEmptyLabelMakesOneAndTypingReplacesIt) {
  ErrDisk()->SetLabel("");
  Select(At({1, 0, 1}));
  Window->TextIDEdit->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->TextIDEdit->Focused(); }));
  Type({"Tab"});
  ASSERT_TRUE(WaitFor([&] { return Window->TextLabelEdit->Focused(); }))
      << "Tab did not reach the label";
  EXPECT_EQ(ErrDisk()->GetLabel().Get(), "ErrDisk");
  EXPECT_EQ(Window->TextLabelEdit->GetSelLength(), 7) << "the made label is selected";
  Type({"D", "i", "s", "k"});
  ASSERT_TRUE(WaitFor([&] { return ErrDisk()->GetLabel().Get() == "Disk"; }))
      << "typing did not replace it";
  EXPECT_EQ(Window->TextLabelEdit->GetText(), "Disk");
  // Tab on to the text: each key one change, one version.
  const int Version = ErrDisk()->GetVersion("");
  Type({"Tab", "Tab", "ctrl+End", "exclam", "exclam"});
  ASSERT_TRUE(WaitFor([&] { return ErrDisk()->GetText("").Get() == "The disk is full!!"; }));
  EXPECT_EQ(ErrDisk()->GetVersion(""), Version + 2);
}

TEST_F(EditingOnARealDisplay, LanguagesAreTickedAddedAndDeletedByKeys) {
  Window->LanguagesLB->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->LanguagesLB->Focused(); }));
  Type({"space"});
  ASSERT_TRUE(WaitFor([&] { return !Project()->IsLanguageSelected(0); }))
      << "Space did not untick German";
  Type({"shift+ctrl+a"});
  ASSERT_TRUE(WaitFor([&] { return Project()->IsLanguageSelected(0); }))
      << "Shift+Ctrl+A did not tick all";
  EXPECT_TRUE(Window->LanguagesLB->GetChecked(0));
  Modals->Expect("AddLangForm", [this](TCustomForm& Shown) {
    ASSERT_TRUE(BecomesActive(WidgetOf(&Shown)));
    auto& Dialog = static_cast<Glossdesk::TAddLangForm&>(Shown);
    Dialog.LangCB->SetItemIndex(Dialog.LangCB->GetItems()->IndexOf("French"));
    Type({"Return"});
    EXPECT_TRUE(WaitFor([&] { return Shown.GetModalResult() != mrNone; }));
  });
  Type({"ctrl+i"});
  ASSERT_TRUE(WaitFor([&] { return Project()->LanguageCount() == 2; }))
      << "Ctrl+I added no language";
  EXPECT_EQ(Project()->GetLanguage(1), "FR");
  EXPECT_EQ(Window->LanguagesLB->GetItemIndex(), 1);
  Boxes->Expect("Delete Language", Utils::IDYES);
  Type({"ctrl+Delete"});
  ASSERT_TRUE(WaitFor([&] { return Project()->LanguageCount() == 1; }))
      << "Ctrl+Del deleted nothing";
  EXPECT_EQ(Project()->GetLanguage(0), "de");
  Type({"shift+ctrl+d"});
  EXPECT_TRUE(WaitFor([&] { return !Project()->IsLanguageSelected(0); }))
      << "Shift+Ctrl+D did not untick";
}

TEST_F(EditingOnARealDisplay, ANegativeVersionIsRefusedWithAMessage) {
  Window->VersionEdit->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->VersionEdit->Focused(); }));
  const int Version = Project()->GetVersion();
  Boxes->Expect("Version", "The version cannot be negative.", Utils::IDOK);
  Type({"ctrl+a", "minus", "3"});
  ASSERT_TRUE(WaitFor([&] { return Boxes->GetPendingCount() == 0; })) << "no message";
  EXPECT_EQ(Window->VersionEdit->GetFont()->GetColor(), clRed);
  EXPECT_EQ(Project()->GetVersion(), Version);
  Type({"BackSpace", "BackSpace", "4", "2"});
  ASSERT_TRUE(WaitFor([&] { return Project()->GetVersion() == 42; }));
  EXPECT_EQ(Window->VersionEdit->GetFont()->GetColor(), clWindowText);
}

} // namespace
} // namespace MainWindowTests
