// The main window under a window manager (openbox) on the screens users
// have, 1280 x 800 (where the designed window is narrowed to the work area)
// and 1280 x 1024: what it lays out stays inside its client area, and the
// project tree shows its names whole, scrolling sideways inside itself.
// Skipped where Xvfb, xdotool or openbox is missing.
#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ImgList.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/WindowManager.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;

// The tree fixture whose window is made once the manager frames windows.
class TManagedTreeTest : public TProjectTreeTest {
protected:
  void SetUp() override {
    TWorldTest::SetUp();
    ASSERT_TRUE(Manager->WaitUntilManaging()) << Manager->GetReason();
    MakeWindow();
  }
  std::unique_ptr<TestSupport::TWindowManager> Manager;
};

class MainWindowUnderAWindowManager : public TestSupport::TRealDisplayTest<TManagedTreeTest>,
                                      public ::testing::WithParamInterface<const char*> {
protected:
  MainWindowUnderAWindowManager() : TRealDisplayTest(GetParam()) {}
  void SetUp() override {
    if (MServer.GetDisplay().empty())
      GTEST_SKIP() << MServer.GetReason();
    Manager = std::make_unique<TestSupport::TWindowManager>(MServer.GetDisplay(), "openbox");
    if (!Manager->IsRunning())
      GTEST_SKIP() << Manager->GetReason();
    TRealDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    Shown = WidgetOf(Window);
    ASSERT_TRUE(BecomesActive(Shown)) << "the window did not become the active one";
    // Framed and kept in the work area.
    ASSERT_TRUE(WaitFor([&] {
      return Shown->windowHandle()->frameMargins().top() > 0 &&
             WorkArea().contains(Shown->frameGeometry());
    })) << "the window is not framed inside the work area";
  }

  QRect WorkArea() const { return Shown->screen()->availableGeometry(); }

  // Calls Visit for every shown control of the window, the window's own
  // controls first; what a scrolling box holds is its own business.
  void ForEachShownControl(const std::function<void(TControl*)>& Visit) {
    const std::function<void(TWinControl*)> Walk = [&](TWinControl* Parent) {
      for (int Index = 0; Index < Parent->GetControlCount(); ++Index) {
        TControl* Control = Parent->GetControl(Index);
        if (!Control->GetShowing())
          continue;
        Visit(Control);
        auto* Inner = dynamic_cast<TWinControl*>(Control);
        if (Inner != nullptr && dynamic_cast<TScrollBox*>(Control) == nullptr)
          Walk(Inner);
      }
    };
    Walk(Window);
  }

  QWidget* Shown = nullptr;
};

// Every shown control lies inside the client area once the window is framed
// and fitted to the screen, and the tree's horizontal scroll bar, when a
// name needs it, inside the tree.
TEST_P(MainWindowUnderAWindowManager, EverythingLiesInsideTheClientArea) {
  const std::string Path = WriteTreeProject(Files + "/Tree.ctrprj");
  {
    Translation::TTranslationProject Project{FileUtils::TFileName(Path)};
    Project.SetLabel("Demo, a project whose label is far wider than the tree beside the pages");
    Project.Close();
  }
  Open(Path);
  Tree()->FullExpand();
  App->ProcessMessages();
  const QRect Client = Shown->rect();
  ASSERT_LE(Shown->frameGeometry().height(), WorkArea().height());
  int Checked = 0;
  ForEachShownControl([&](TControl* Control) {
    const QWidget* Widget = WidgetOf(Control);
    if (Widget == nullptr)
      return;
    const QRect Area(Widget->mapTo(Shown, QPoint(0, 0)), Widget->size());
    EXPECT_TRUE(Client.contains(Area))
        << Control->GetName() << " at " << Area.x() << ", " << Area.y() << ", " << Area.width()
        << " x " << Area.height() << " is not inside the client area of " << Client.width() << " x "
        << Client.height();
    ++Checked;
  });
  EXPECT_GT(Checked, 10) << "the window shows hardly any controls";

  auto* View = static_cast<QTreeWidget*>(WidgetOf(Tree()));
  QScrollBar* Sideways = View->horizontalScrollBar();
  ASSERT_TRUE(WaitFor([&] { return Sideways->isVisible(); }))
      << "the long label gives the tree no horizontal scroll bar";
  const QRect Bar(Sideways->mapTo(View, QPoint(0, 0)), Sideways->size());
  EXPECT_TRUE(View->rect().contains(Bar)) << "the scroll bar lies outside the tree";
}

// Each row shows its picture and its whole name, at the widest row too.
TEST_P(MainWindowUnderAWindowManager, TheTreeShowsEveryNameWhole) {
  OpenTreeProject();
  App->ProcessMessages();
  auto* View = static_cast<QTreeWidget*>(WidgetOf(Tree()));
  const int Picture = Tree()->GetImages()->GetWidth();
  int Rows = 0;
  for (QTreeWidgetItem* Item = View->topLevelItem(0); Item != nullptr;
       Item = View->itemBelow(Item)) {
    const QString Name = Item->text(0);
    EXPECT_GE(View->visualItemRect(Item).width(),
              Picture + View->fontMetrics().horizontalAdvance(Name))
        << Name.toStdString() << " is cut short";
    ++Rows;
  }
  EXPECT_GE(Rows, 5) << "the opened project shows too few rows";
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowUnderAWindowManager,
                         ::testing::Values("1280x800x24", "1280x1024x24"));

// At a scale factor of 2 a screen of 1920 x 1080 pixels is 960 x 540 for
// the program, less than the window's design: each page that does not fit
// scrolls, no control of it is drawn over another, and each can be
// scrolled into sight inside the window.
class MainWindowAtScaleTwo : public MainWindowUnderAWindowManager {
protected:
  TestSupport::TEnvironmentVariable MScale{"QT_SCALE_FACTOR", "2"};

  // The shown controls on Parent, not those inside a scrolling box (its
  // own business: the picture and the paint box over it).
  static std::vector<TControl*> ShownChildren(TWinControl* Parent) {
    std::vector<TControl*> Children;
    for (int Index = 0; Index < Parent->GetControlCount(); ++Index)
      if (Parent->GetControl(Index)->GetShowing())
        Children.push_back(Parent->GetControl(Index));
    return Children;
  }
  static void CollectControls(TWinControl* Parent, std::vector<TControl*>& All) {
    for (TControl* Control : ShownChildren(Parent)) {
      All.push_back(Control);
      auto* Inner = dynamic_cast<TWinControl*>(Control);
      if (Inner != nullptr && dynamic_cast<TScrollBox*>(Control) == nullptr)
        CollectControls(Inner, All);
    }
  }
};

TEST_P(MainWindowAtScaleTwo, EachPageScrollsWithNothingDrawnOverAnything) {
  ASSERT_LT(WorkArea().height(), 600) << "the screen is not scaled";
  OpenTreeProject();
  const struct {
    const char* Name;
    std::vector<int> Path;
  } Pages[] = {{"project", {}},
               {"group", {0}},
               {"form", {0, 0}},
               {"images", {0, 0, 0}},
               {"text list", {0, 0, 1, 0}},
               {"text", {1, 0, 1}},
               {"message list", {2, 0}},
               {"message", {2, 0, 0}},
               {"component", {0, 0, 3, 0}}};
  const QRect Client = Shown->rect();
  for (const auto& Page : Pages) {
    SCOPED_TRACE(Page.Name);
    Select(At(Page.Path));
    App->ProcessMessages();
    TTabSheet* Sheet = Window->EditPages->GetActivePage();
    ASSERT_NE(Sheet, Window->EmptyTab);
    auto* Area = static_cast<QScrollArea*>(WidgetOf(Sheet));
    QWidget* Room = Area->widget();
    const QRect View(Area->viewport()->mapTo(Shown, QPoint(0, 0)), Area->viewport()->size());
    EXPECT_TRUE(Client.contains(View)) << "the page reaches out of the window";
    std::vector<TControl*> All;
    CollectControls(Sheet, All);
    ASSERT_GT(All.size(), 2u);
    // Side by side, never one over another.
    std::vector<TWinControl*> Parents = {Sheet};
    for (TControl* Control : All)
      if (auto* Inner = dynamic_cast<TWinControl*>(Control);
          Inner != nullptr && dynamic_cast<TScrollBox*>(Control) == nullptr)
        Parents.push_back(Inner);
    for (TWinControl* Parent : Parents) {
      const std::vector<TControl*> Children = ShownChildren(Parent);
      for (std::size_t I = 0; I < Children.size(); ++I) {
        const QRect First = WidgetOf(Children[I])->geometry();
        EXPECT_FALSE(First.isEmpty()) << Children[I]->GetName() << " has no room";
        for (std::size_t J = I + 1; J < Children.size(); ++J)
          EXPECT_FALSE(First.intersects(WidgetOf(Children[J])->geometry()))
              << Children[I]->GetName() << " and " << Children[J]->GetName() << " overlap";
      }
    }
    // Each is brought into sight, as far as the page's view holds it, by
    // scrolling to its top left corner.
    for (TControl* Control : All) {
      QWidget* Widget = WidgetOf(Control);
      const QRect Place(Widget->mapTo(Room, QPoint(0, 0)), Widget->size());
      for (QScrollBar* Bar : {Area->horizontalScrollBar(), Area->verticalScrollBar()})
        Bar->setValue(std::clamp(Bar == Area->horizontalScrollBar() ? Place.left() : Place.top(),
                                 Bar->minimum(), Bar->maximum()));
      App->ProcessMessages();
      const QRect Seen =
          QRect(Widget->mapTo(Shown, QPoint(0, 0)), Widget->size()).intersected(View);
      EXPECT_EQ(Seen.width(), std::min(Widget->width(), View.width()))
          << Control->GetName() << " cannot be scrolled into sight sideways";
      EXPECT_EQ(Seen.height(), std::min(Widget->height(), View.height()))
          << Control->GetName() << " cannot be scrolled into sight";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ScaledScreens, MainWindowAtScaleTwo, ::testing::Values("1920x1080x24"));

} // namespace
} // namespace MainWindowTests
