// What a screen reader is told of controls made while a reader is on: the
// process's windows go to a private accessibility bus (AT-SPI) on a private
// X server (Xvfb), which makes Qt build a widget's interface as soon as the
// widget is made. Skipped where Xvfb, xdotool,
// dbus-daemon or the accessibility bus's launcher (at-spi2-core) is missing.
#include <gtest/gtest.h>

#include <QAccessible>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ClassLib/CheckLst.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/AccessibleControls.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/ScratchFolder.h"

using namespace ClassLib;
using TestSupport::TEnvironmentVariable;
using TestSupport::TOwned;

namespace {

class AccessibilityWithAReaderOn : public TestSupport::TRealDisplayTest<TestSupport::TGuiTest> {
protected:
  // Qt's bridge to the bus starts at the first question whether a reader
  // is on, which comes after the bus is named.
  void SetUp() override {
    TRealDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    Bus = std::make_unique<TestSupport::TAccessibilityBus>(Scratch.Path());
    if (!Bus->IsInstalled())
      GTEST_SKIP() << Bus->GetReason();
    ASSERT_TRUE(Bus->IsRunning()) << Bus->GetReason();
    SessionBus = std::make_unique<TEnvironmentVariable>("DBUS_SESSION_BUS_ADDRESS",
                                                        Bus->GetSessionAddress());
    ASSERT_TRUE(WaitFor([] { return QAccessible::isActive(); }))
        << "Qt's accessibility did not turn on";
  }
  void TearDown() override {
    Dialog.reset();
    if (App)
      TGuiTest::TearDown();
    SessionBus.reset();
    Bus.reset();
  }

  TestSupport::TScratchFolder Scratch;
  TEnvironmentVariable Accessible{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"};
  TEnvironmentVariable NoBusAddress{"AT_SPI_BUS_ADDRESS", nullptr};
  std::unique_ptr<TestSupport::TAccessibilityBus> Bus;
  std::unique_ptr<TEnvironmentVariable> SessionBus;
  TOwned<TForm> Dialog;
};

// Every kind of control that the layer tells more of than Qt does, made
// with the reader on, as a dialog made while a reader is on makes them (Qt
// makes some of their interfaces inside the widgets' constructors): each is
// heard as its kind, each list and tree named by its label and labelled by
// it, from both ends.
TEST_F(AccessibilityWithAReaderOn, EveryControlMadeWithTheReaderOnIsHeardAsItsKind) {
  Dialog.reset(new TForm(nullptr));
  Dialog->SetBorderStyle(bsDialog);
  Dialog->SetBounds(40, 40, 700, 700);
  struct TKind {
    const char* Name;
    std::function<TWinControl*()> Make;
    QAccessible::Role Role;
    bool Labelled; // named by a label of its own, and labelled by it
  };
  const TKind Kinds[] = {
      {"list",
       [&] {
         auto* List = new TListBox(Dialog.get());
         List->GetItems()->Add("German");
         return List;
       },
       QAccessible::List, true},
      {"check list",
       [&] {
         auto* List = new TCheckListBox(Dialog.get());
         List->GetItems()->Add("French");
         return List;
       },
       QAccessible::List, true},
      {"tree",
       [&] {
         auto* Tree = new TTreeView(Dialog.get());
         Tree->SetSelected(Tree->GetItems()->Add(nullptr, "Project"));
         return Tree;
       },
       QAccessible::Tree, true},
      {"drop-down list",
       [&] {
         auto* Box = new TComboBox(Dialog.get());
         Box->SetStyle(csDropDownList);
         Box->GetItems()->Add("English");
         Box->SetItemIndex(0);
         return Box;
       },
       QAccessible::ComboBox, true},
      {"scroll box of pictures",
       [&] {
         auto* Box = new TScrollBox(Dialog.get());
         Box->SetParent(Dialog.get());
         (new TImage(Dialog.get()))->SetParent(Box);
         return Box;
       },
       QAccessible::Graphic, false},
      {"named panel",
       [&] {
         auto* Panel = new TPanel(Dialog.get());
         Panel->SetAccessibleName("Search in");
         return Panel;
       },
       QAccessible::Grouping, false},
      {"tool bar", [&] { return new TToolBar(Dialog.get()); }, QAccessible::ToolBar, false},
  };
  std::vector<std::pair<TLabel*, TWinControl*>> Made;
  int Top = 8;
  for (const TKind& Kind : Kinds) {
    TWinControl* Control = Kind.Make();
    Control->SetParent(Dialog.get());
    Control->SetBounds(8, Top + 20, 300, 60);
    TLabel* Label = nullptr;
    if (Kind.Labelled) {
      Label = new TLabel(Dialog.get());
      Label->SetParent(Dialog.get());
      Label->SetBounds(8, Top, 300, 16);
      Label->SetCaption(std::string("&Select ") + Kind.Name + ":");
      Label->SetFocusControl(Control);
    }
    Made.emplace_back(Label, Control);
    Top += 90;
  }
  Dialog->Show();
  App->ProcessMessages();
  EXPECT_EQ(TestSupport::Told(Dialog.get())->role(), QAccessible::Dialog);
  for (std::size_t Index = 0; Index < Made.size(); ++Index) {
    SCOPED_TRACE(Kinds[Index].Name);
    const auto [Label, Control] = Made[Index];
    EXPECT_EQ(TestSupport::Told(Control)->role(), Kinds[Index].Role);
    if (Label == nullptr)
      continue;
    EXPECT_EQ(TestSupport::ToldName(Control), std::string("Select ") + Kinds[Index].Name + ":");
    EXPECT_TRUE(TestSupport::ToldRelated(Control, QAccessible::Label, Label));
    EXPECT_TRUE(TestSupport::ToldRelated(Label, QAccessible::Labelled, Control));
  }
}

} // namespace
