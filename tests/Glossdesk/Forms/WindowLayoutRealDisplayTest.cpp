// The main window under a window manager (openbox) on the screens users
// have, 1280 x 800 (where the designed window is narrowed to the work area)
// and 1280 x 1024: what it lays out stays inside its client area, and the
// project tree shows its names whole, scrolling sideways inside itself.
// Skipped where Xvfb, xdotool or openbox is missing.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ImgList.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XWindows.h"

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

// The window shown under openbox on Screen, framed inside the work area.
class TManagedWindowTest : public TestSupport::TRealDisplayTest<TManagedTreeTest> {
protected:
  explicit TManagedWindowTest(const char* Screen) : TRealDisplayTest(Screen) {}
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
      return Shown->windowHandle()->frameMargins().top() > 0 && WorkArea().contains(Framed());
    })) << "the window is not framed inside the work area";
  }

  QRect WorkArea() const { return Shown->screen()->availableGeometry(); }
  // The window with its frame, as the window system has them.
  QRect Framed() const {
    return Shown->geometry().marginsAdded(Shown->windowHandle()->frameMargins());
  }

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

class MainWindowUnderAWindowManager : public TManagedWindowTest,
                                      public ::testing::WithParamInterface<const char*> {
protected:
  MainWindowUnderAWindowManager() : TManagedWindowTest(GetParam()) {}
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
  // Turns the mouse wheel once over Bar, where the user sees it, towards
  // its end (Forward) or its start; false when the bar does not move.
  bool Wheel(QScrollBar* Bar, bool Forward) {
    const QPoint At = Bar->mapToGlobal(Bar->rect().center()) * Bar->devicePixelRatio();
    const int Before = Bar->value();
    if (TestSupport::RunProgram(MXdotool, {"mousemove", std::to_string(At.x()),
                                           std::to_string(At.y()), "click", Forward ? "5" : "4"}) !=
        0)
      return false;
    return WaitFor([&] { return Bar->value() != Before; });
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
    // A bar shows where the page is larger than its view that way, and only
    // there.
    QScrollBar* Upright = Area->verticalScrollBar();
    QScrollBar* Sideways = Area->horizontalScrollBar();
    EXPECT_EQ(Upright->isVisible(), Room->height() > Area->viewport()->height())
        << "the upright bar is " << (Upright->isVisible() ? "shown" : "hidden") << " for a page of "
        << Room->height() << " in a view of " << Area->viewport()->height();
    EXPECT_EQ(Sideways->isVisible(), Room->width() > Area->viewport()->width())
        << "the sideways bar is " << (Sideways->isVisible() ? "shown" : "hidden")
        << " for a page of " << Room->width() << " in a view of " << Area->viewport()->width();
    // Each control comes into sight, as far as the view holds it, at some
    // turn of the mouse wheel over the shown bars, from their starts to
    // their ends.
    std::set<TControl*> Seen;
    const auto Look = [&] {
      for (TControl* Control : All) {
        QWidget* Widget = WidgetOf(Control);
        const QRect Sight =
            QRect(Widget->mapTo(Shown, QPoint(0, 0)), Widget->size()).intersected(View);
        if (Sight.width() == std::min(Widget->width(), View.width()) &&
            Sight.height() == std::min(Widget->height(), View.height()))
          Seen.insert(Control);
      }
    };
    for (QScrollBar* Bar : {Sideways, Upright})
      while (Bar->value() > Bar->minimum() && Wheel(Bar, false)) {
      }
    do {
      Look();
      while (Upright->value() < Upright->maximum() && Wheel(Upright, true))
        Look();
      while (Upright->value() > Upright->minimum() && Wheel(Upright, false)) {
      }
    } while (Sideways->value() < Sideways->maximum() && Wheel(Sideways, true));
    for (TControl* Control : All)
      EXPECT_TRUE(Seen.count(Control) == 1)
          << Control->GetName() << " cannot be scrolled into sight with the wheel";
  }
}

INSTANTIATE_TEST_SUITE_P(ScaledScreens, MainWindowAtScaleTwo, ::testing::Values("1920x1080x24"));

// The window started on a screen of Screen pixels at the scale factor
// Scale, with no placement stored.
struct TScaledScreen {
  const char* Screen;
  const char* Scale;
};

class MainWindowScaled : public TManagedWindowTest,
                         public ::testing::WithParamInterface<TScaledScreen> {
protected:
  MainWindowScaled() : TManagedWindowTest(GetParam().Screen) {}
  TestSupport::TEnvironmentVariable MScale{"QT_SCALE_FACTOR", GetParam().Scale};
};

// Started with no placement stored, the window stands wholly in the work
// area and can be made smaller there: its smallest size, frame and all,
// fits.
TEST_P(MainWindowScaled, TheWindowStartsWhollyOnTheScreenAndCanBeMadeSmallerThere) {
  const QRect Frame = Framed();
  EXPECT_TRUE(WorkArea().contains(Frame));
  const QMargins Margins = Shown->windowHandle()->frameMargins();
  EXPECT_LE(Shown->minimumWidth() + Margins.left() + Margins.right(), WorkArea().width());
  EXPECT_LE(Shown->minimumHeight() + Margins.top() + Margins.bottom(), WorkArea().height());
  // In the server's pixels too, which the program's are rounded from: at
  // 1.5 the frame ended a pixel below the screen.
  if (!TestSupport::HasXWindowTools())
    GTEST_SKIP() << "no program that reads windows (xprop, xwininfo) is installed";
  int Width = 0, Height = 0;
  ASSERT_EQ(std::sscanf(GetParam().Screen, "%dx%d", &Width, &Height), 2);
  const QRect Server = TestSupport::ServerFrame(static_cast<unsigned long>(Shown->winId()));
  EXPECT_TRUE(QRect(0, 0, Width, Height).contains(Server))
      << Server.x() << ", " << Server.y() << ", " << Server.width() << " x " << Server.height()
      << " is not on the screen of " << Width << " x " << Height;
}

// However small the page's view, the component's screenshot keeps room to
// find a control on it; the page scrolls instead.
TEST_P(MainWindowScaled, TheScreenshotKeepsAUsableHeightAndThePageScrolls) {
  OpenTreeProject();
  Select(At({0, 0, 3, 0}));
  App->ProcessMessages();
  ASSERT_EQ(Window->EditPages->GetActivePage(), Window->ComponentTab);
  EXPECT_GE(Window->ComponentImageSB->GetHeight(), 100);
  auto* Area = static_cast<QScrollArea*>(WidgetOf(Window->ComponentTab));
  const QWidget* Box = WidgetOf(Window->ComponentImageSB);
  const QRect Place(Box->mapTo(Area->widget(), QPoint(0, 0)), Box->size());
  EXPECT_LE(Place.bottom(), Area->widget()->height()) << "the box reaches out of the page";
  if (Area->widget()->height() > Area->viewport()->height()) {
    EXPECT_TRUE(Area->verticalScrollBar()->isVisible()) << "the page does not scroll";
  }
}

// A list reached by Tab comes into sight whole, not only its current row,
// with the buttons beside it and the note below it; the list shows from its
// left edge where the view is narrower.
TEST_P(MainWindowScaled, AListTakingTheFocusComesIntoSightWhole) {
  OpenTreeProject();
  Select(Root());
  App->ProcessMessages();
  ASSERT_EQ(Window->EditPages->GetActivePage(), Window->ProjectTab);
  ASSERT_GT(Window->LanguagesLB->GetItems()->GetCount(), 0);
  Window->LanguagesLB->SetItemIndex(0);
  Window->TestFileEdit->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->TestFileEdit->Focused(); }));
  Type({"Tab"});
  ASSERT_TRUE(WaitFor([&] { return Window->LanguagesLB->Focused(); }));
  App->ProcessMessages();
  auto* Area = static_cast<QScrollArea*>(WidgetOf(Window->ProjectTab));
  const QRect View(Area->viewport()->mapTo(Shown, QPoint(0, 0)), Area->viewport()->size());
  for (TControl* Control : std::initializer_list<TControl*>{
           Window->LanguagesLB, Window->SpeedButton1, Window->SpeedButton2,
           Window->SelectChildrenBtn, Window->DeselectChildrenBtn, Window->Label4}) {
    // Down the page, where it was out of sight; sideways the view may be
    // narrower than the page.
    const QWidget* Widget = WidgetOf(Control);
    const QRect Place(Widget->mapTo(Shown, QPoint(0, 0)), Widget->size());
    EXPECT_TRUE(Place.top() >= View.top() && Place.bottom() <= View.bottom())
        << Control->GetName() << " is out of sight, " << Place.top() << " to " << Place.bottom()
        << " in a view from " << View.top() << " to " << View.bottom();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, MainWindowScaled,
    ::testing::Values(TScaledScreen{"1280x800x24", "1"}, TScaledScreen{"1280x800x24", "1.5"},
                      TScaledScreen{"1280x800x24", "2"}, TScaledScreen{"1920x1080x24", "1.5"}),
    [](const ::testing::TestParamInfo<TScaledScreen>& Info) {
      std::string Name = std::string(Info.param.Screen) + "_at_" + Info.param.Scale;
      std::replace(Name.begin(), Name.end(), '.', '_');
      return Name;
    });

// The pages on a screen of 1280 x 800 pixels: at scale 1 in the window's
// smallest size, and at scale 2, where the window is smaller still.
class MainWindowPages : public MainWindowScaled {
protected:
  void SetUp() override {
    MainWindowScaled::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    if (std::string(GetParam().Scale) == "1") {
      Window->SetBounds(Window->GetLeft(), Window->GetTop(),
                        Window->GetConstraints()->GetMinWidth(),
                        Window->GetConstraints()->GetMinHeight());
      ASSERT_TRUE(WaitFor([&] {
        return Shown->frameGeometry().width() == Window->GetConstraints()->GetMinWidth();
      })) << "the window did not take its smallest size";
    }
    OpenTreeProject();
    App->ProcessMessages();
  }
  // The view of Sheet, in the window's pixels.
  QRect ViewOf(TTabSheet* Sheet) const {
    const auto* Area = static_cast<QScrollArea*>(WidgetOf(Sheet));
    return QRect(Area->viewport()->mapTo(Shown, QPoint(0, 0)), Area->viewport()->size());
  }
  QRect PlaceOf(const TControl* Control) const {
    const QWidget* Widget = WidgetOf(Control);
    return QRect(Widget->mapTo(Shown, QPoint(0, 0)), Widget->size());
  }
};

// Reached by Tab, the screenshot box comes into sight with the help lines
// below it, the whole of each (on the mouse and on the keys), none cut at
// the view's right edge: no key scrolls the page, and the arrows move the
// box's cross.
TEST_P(MainWindowPages, TheScreenshotBoxComesWithItsHelp) {
  Select(At({0, 0, 3, 0}));
  App->ProcessMessages();
  ASSERT_EQ(Window->EditPages->GetActivePage(), Window->ComponentTab);
  Window->ComponentImageCB->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->ComponentImageCB->Focused(); }));
  Type({"Tab"});
  ASSERT_TRUE(WaitFor([&] { return Window->ComponentImageSB->Focused(); }));
  App->ProcessMessages();
  const QRect View = ViewOf(Window->ComponentTab);
  for (TLabel* Help : {Window->ComponentImageHelp1Label, Window->ComponentImageHelp2Label,
                       Window->ComponentImage3HelpLabel, Window->ComponentImageKeysLabel}) {
    SCOPED_TRACE(Help->GetName());
    const QRect Place = PlaceOf(Help);
    EXPECT_TRUE(View.contains(Place))
        << "the help at " << Place.x() << ", " << Place.y() << " to " << Place.right() << ", "
        << Place.bottom() << " is out of the view from " << View.x() << ", " << View.y() << " to "
        << View.right() << ", " << View.bottom();
    // Its lines fit it: none is cut.
    EXPECT_LE(Help->TextHeightAt(Help->GetWidth()), Help->GetHeight());
    const auto* Shown = qobject_cast<const QLabel*>(WidgetOf(Help));
    ASSERT_NE(Shown, nullptr);
    EXPECT_LE(Shown->minimumSizeHint().width(), Place.width());
  }
  // Laid out in the page's whole room: the help ends at its bottom, and the
  // box above it keeps the rest.
  TLabel* Last = Window->ComponentImageKeysLabel;
  EXPECT_EQ(Last->GetTop() + Last->GetHeight(),
            static_cast<QScrollArea*>(WidgetOf(Window->ComponentTab))->widget()->height());
  EXPECT_TRUE(View.intersects(PlaceOf(Window->ComponentImageSB)))
      << "the box itself is out of sight";
}

// No page's controls lie under its upright scroll bar: a page scrolls
// sideways only where it is narrower than its least width.
TEST_P(MainWindowPages, NoControlLiesUnderTheScrollBar) {
  for (const std::vector<int>& Path : {std::vector<int>{0, 0, 3, 0}, std::vector<int>{1, 0, 1},
                                       std::vector<int>{}, std::vector<int>{0, 0}}) {
    Select(Path.empty() ? Root() : At(Path));
    App->ProcessMessages();
    TTabSheet* Sheet = Window->EditPages->GetActivePage();
    SCOPED_TRACE(Sheet->GetName());
    auto* Area = static_cast<QScrollArea*>(WidgetOf(Sheet));
    const QRect View = ViewOf(Sheet);
    const bool Sideways = Sheet->GetWidth() < Sheet->GetMinContentSize().X;
    EXPECT_EQ(Area->horizontalScrollBar()->isVisible(), Sideways);
    if (Sideways)
      continue;
    for (int Index = 0; Index < Sheet->GetControlCount(); ++Index) {
      TControl* Control = Sheet->GetControl(Index);
      if (!Control->GetShowing() || dynamic_cast<TLabel*>(Control) != nullptr)
        continue;
      EXPECT_LE(PlaceOf(Control).right(), View.right())
          << Control->GetName() << " reaches under the bar";
    }
  }
}

// At scale 2, where the pages scroll upright.
class MainWindowPagesAtScaleTwo : public MainWindowPages {};

// Another item's page shows from its top, whatever the page was scrolled to
// for the last item; the same item's, filled again, stays.
TEST_P(MainWindowPagesAtScaleTwo, AnotherItemsPageShowsFromItsTop) {
  Select(Root());
  App->ProcessMessages();
  Window->TestFileEdit->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->TestFileEdit->Focused(); }));
  Type({"Tab"});
  ASSERT_TRUE(WaitFor([&] { return Window->LanguagesLB->Focused(); }));
  App->ProcessMessages();
  const TPoint Scrolled = Window->ProjectTab->GetScrollPosition();
  ASSERT_GT(Scrolled.Y, 0) << "the languages list is in sight unscrolled";
  // The page filled again for its own item keeps its place.
  Window->UpdatePages();
  EXPECT_EQ(Window->ProjectTab->GetScrollPosition(), Scrolled);
  Window->ProjectView->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->ProjectView->Focused(); }));
  Type({"Down", "Up"});
  ASSERT_TRUE(WaitFor([&] { return Tree()->GetSelected() == Root(); }));
  App->ProcessMessages();
  EXPECT_EQ(Window->ProjectTab->GetScrollPosition(), (TPoint{0, 0}));
  EXPECT_TRUE(ViewOf(Window->ProjectTab).contains(PlaceOf(Window->ProjectIDEdit)))
      << "the identifier is out of sight";
  // From text to text too.
  Select(At({1, 0, 1}));
  App->ProcessMessages();
  Window->TextImageCB->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->TextImageCB->Focused(); }));
  Window->ProjectView->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return Window->ProjectView->Focused(); }));
  ASSERT_GT(Window->TextTab->GetScrollPosition().Y, 0);
  Select(At({1, 0, 2}));
  App->ProcessMessages();
  ASSERT_EQ(Window->EditPages->GetActivePage(), Window->TextTab);
  EXPECT_EQ(Window->TextTab->GetScrollPosition(), (TPoint{0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Scales, MainWindowPages,
                         ::testing::Values(TScaledScreen{"1280x800x24", "1"},
                                           TScaledScreen{"1280x800x24", "2"}),
                         [](const ::testing::TestParamInfo<TScaledScreen>& Info) {
                           return std::string("1280x800x24_at_") + Info.param.Scale;
                         });
INSTANTIATE_TEST_SUITE_P(Scales, MainWindowPagesAtScaleTwo,
                         ::testing::Values(TScaledScreen{"1280x800x24", "2"}),
                         [](const ::testing::TestParamInfo<TScaledScreen>&) {
                           return std::string("1280x800x24_at_2");
                         });

} // namespace
} // namespace MainWindowTests
