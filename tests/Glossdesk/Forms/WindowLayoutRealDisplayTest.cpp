// The main window under a window manager (openbox) on the screens users
// have, 1280 x 800 (where the designed window is narrowed to the work area)
// and 1280 x 1024: what it lays out stays inside its client area, and the
// project tree shows its names whole, scrolling sideways inside itself.
// Skipped where Xvfb, xdotool or openbox is missing.
#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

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

} // namespace
} // namespace MainWindowTests
