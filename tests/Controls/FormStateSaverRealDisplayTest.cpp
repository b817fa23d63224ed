// The form-state saver on a real X server (Xvfb) under a window manager that
// puts a frame around each window (twm, openbox): the stored Width and
// Height are the outer window's, and they come back exactly at every start,
// restored or un-maximised. Skipped where Xvfb, xdotool or the window
// manager is not installed.
#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include <string>

#include "Controls/FormStateSaver.h"
#include "Controls/RegistryKey.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "Platform/System/Registry.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/ScratchFolder.h"

using namespace ClassLib;
using TestSupport::TOwned;

namespace {

const char FormSubKey[] = "Software\\Calmora\\Glossdesk\\MainForm\\MainForm at 800x600";

class FormStateUnderAWindowManager : public TestSupport::TRealDisplayTest<TestSupport::TGuiTest>,
                                     public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    SetUpUnderAWindowManager(GetParam());
    if (IsSkipped() || HasFatalFailure())
      return;
    Platform::Testing::SetRegistryFolder(Folder.Path());
    Key.reset(new TRegistryKey(nullptr));
    Key->SetKey("Software\\Calmora\\Glossdesk\\");
  }
  void TearDown() override {
    Key.reset();
    if (App) {
      Platform::Testing::SetRegistryFolder("");
      TGuiTest::TearDown();
    }
  }

  // A sizeable form designed with a client area of 640 x 480, its state
  // kept by a saver.
  TOwned<TestSupport::TResourceForm> Open() {
    TOwned<TestSupport::TResourceForm> Form(new TestSupport::TResourceForm(nullptr));
    Form->ReadResource([&] {
      Form->SetName("MainForm");
      Form->SetClientWidth(640);
      Form->SetClientHeight(480);
      auto* Saver = new TFormStateSaver(Form.get());
      Saver->SetName("FormStateSaver");
      Saver->SetKey(Key.get());
    });
    return Form;
  }
  // Waits until the manager has framed the shown form and its outer size is
  // Width x Height; false with the size it has when it does not come.
  ::testing::AssertionResult Framed(TForm& Form, int Width, int Height) {
    QWidget* Widget = WidgetOf(&Form);
    const bool Done = WaitFor([&] {
      return Widget->windowHandle() != nullptr && Widget->windowHandle()->isExposed() &&
             Widget->windowHandle()->frameMargins().top() > 0 &&
             Widget->frameGeometry().size() == QSize(Width, Height);
    });
    if (Done)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the window is " << Widget->frameGeometry().width() << " x "
           << Widget->frameGeometry().height() << " with its frame";
  }
  static void Write(const std::string& Name, int Number) {
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(FormSubKey, true));
    Registry.WriteInteger(Name, Number);
  }
  static int Read(const std::string& Name) {
    TRegistry Registry;
    return Registry.OpenKey(FormSubKey, false) && Registry.ValueExists(Name)
               ? Registry.ReadInteger(Name)
               : -1;
  }

  TestSupport::TScratchFolder Folder;
  TOwned<TRegistryKey> Key;
};

TEST_P(FormStateUnderAWindowManager, TheStoredSizeComesBackAtEveryStart) {
  Write("Left", 40);
  Write("Top", 30);
  Write("Width", 600);
  Write("Height", 450);
  Write("Maximized", 0);
  for (int Start = 1; Start <= 3; ++Start) {
    SCOPED_TRACE("start " + std::to_string(Start));
    {
      auto Form = Open();
      Form->Show();
      EXPECT_TRUE(Framed(*Form, 600, 450));
      App->ProcessMessages();
      EXPECT_EQ(Form->GetWidth(), 600);
      EXPECT_EQ(Form->GetHeight(), 450);
    }
    EXPECT_EQ(Read("Width"), 600);
    EXPECT_EQ(Read("Height"), 450);
  }
}

TEST_P(FormStateUnderAWindowManager, AMaximisedFormComesBackToTheStoredSize) {
  Write("Left", 40);
  Write("Top", 30);
  Write("Width", 600);
  Write("Height", 450);
  Write("Maximized", 1);
  for (int Start = 1; Start <= 2; ++Start) {
    SCOPED_TRACE("start " + std::to_string(Start));
    {
      auto Form = Open();
      Form->Show();
      ASSERT_EQ(Form->GetWindowState(), wsMaximized);
      ASSERT_TRUE(WaitFor([&] { return WidgetOf(Form.get())->windowHandle()->isExposed(); }));
      Form->SetWindowState(wsNormal);
      EXPECT_TRUE(Framed(*Form, 600, 450));
      App->ProcessMessages();
      EXPECT_EQ(Form->GetWidth(), 600);
      EXPECT_EQ(Form->GetHeight(), 450);
      // Maximised again, so that the next start is a maximised one too.
      Form->SetWindowState(wsMaximized);
      App->ProcessMessages();
    }
    EXPECT_EQ(Read("Maximized"), 1);
    EXPECT_EQ(Read("Width"), 600);
    EXPECT_EQ(Read("Height"), 450);
  }
}

INSTANTIATE_TEST_SUITE_P(Managers, FormStateUnderAWindowManager,
                         ::testing::Values("twm", "openbox"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                           return std::string(Info.param);
                         });

} // namespace
