// The project tree on a real X server (Xvfb), driven by keys alone that the
// server delivers (xdotool): walking the tree switches the pages, the search
// dialog finds nodes and Ctrl+PgDn and Ctrl+PgUp step through the hits.
// Skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include "Glossdesk/Forms/SearchGUI.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Glossdesk/Forms/MainWindowOnScreen.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/RealDisplay.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;

class TreeOnARealDisplay : public TMainWindowOnScreen<TProjectTreeTest> {
protected:
  void SetUp() override {
    TMainWindowOnScreen::SetUp();
    if (!Ready())
      return;
    App->CreateForm(Glossdesk::SearchForm);
    OpenWithTheTreeFocused();
  }
  void TearDown() override {
    Glossdesk::SearchForm = nullptr;
    TMainWindowOnScreen::TearDown();
  }
  TTreeNode* Selected() const { return Tree()->GetSelected(); }
};

TEST_F(TreeOnARealDisplay, WalkingTheTreeSwitchesThePages) {
  ASSERT_EQ(Window->EditPages->GetActivePage(), Window->ProjectTab);
  Type({"Down"});
  ASSERT_TRUE(WaitFor([&] { return Selected() == At({0}); })) << "Down did not reach \"Forms\"";
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->GroupTab);
  EXPECT_TRUE(Window->ButtonPages->GetVisible());
  // PgDn goes to the next node in the whole tree order, into a collapsed form.
  Type({"Next", "Next"});
  ASSERT_TRUE(WaitFor([&] {
    return Selected() == At({0, 0, 0});
  })) << "PgDn did not walk into the form";
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->ImageListTab);
  Type({"Prior"});
  ASSERT_TRUE(WaitFor([&] { return Selected() == At({0, 0}); }));
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->FormTab);
  EXPECT_EQ(Window->TitleLabel->GetCaption(), "Form");
  // Shift+Ctrl+E opens every branch; the selection stays.
  Type({"shift+ctrl+e"});
  ASSERT_TRUE(WaitFor([&] { return At({1, 0})->GetExpanded(); }));
  EXPECT_EQ(Selected(), At({0, 0}));
}

TEST_F(TreeOnARealDisplay, SearchAndStepThroughTheHits) {
  Modals->Expect("SearchForm", [this](TCustomForm& Shown) {
    ASSERT_TRUE(BecomesActive(WidgetOf(&Shown)));
    Type({"e", "r", "r", "Return"});
    EXPECT_TRUE(WaitFor([&] { return Shown.GetModalResult() != mrNone; }));
  });
  Boxes->Expect("Search Result", "2 fields were found.", Utils::IDOK);
  Type({"ctrl+f"});
  ASSERT_TRUE(
      WaitFor([&] { return Modals->GetPendingCount() == 0 && Boxes->GetPendingCount() == 0; }));
  ASSERT_TRUE(WaitFor([&] {
    return Selected() == At({1, 0, 1});
  })) << "the first hit is not selected";
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->TextTab);
  Type({"ctrl+Next"});
  ASSERT_TRUE(WaitFor([&] {
    return Selected() == At({1, 0, 2});
  })) << "Ctrl+PgDn did not reach the next hit";
  EXPECT_EQ(Window->TextIDEdit->GetText(), "ErrNet");
  Type({"ctrl+Prior"});
  EXPECT_TRUE(WaitFor([&] { return Selected() == At({1, 0, 1}); })) << "Ctrl+PgUp did not go back";
  Type({"ctrl+alt+c"});
  EXPECT_TRUE(WaitFor([&] { return Window->GetSearchResults().empty(); }))
      << "Ctrl+Alt+C kept the hits";
}

} // namespace
} // namespace MainWindowTests
