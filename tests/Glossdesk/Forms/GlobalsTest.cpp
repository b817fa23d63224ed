/*
 * Checks two things. The globals module, made through the application, holds the program's
 * registry key as a named component and is owned by the application, and the main form stays
 * unset. The start-up flag starts set and stays clear once cleared, even when cleared twice.
 */
#include <gtest/gtest.h>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/StartUpFlag.h"
#include "tests/support/GuiTest.h"

namespace {

using Globals = TestSupport::TGuiTest;

TEST_F(Globals, TheModuleHoldsTheProgramsKeyAndGoesWithTheApplication) {
  Glossdesk::TGlobalsModule* Module = nullptr;
  App->CreateForm(Module);
  ASSERT_NE(Module->RegistryKey, nullptr);
  EXPECT_EQ(Module->RegistryKey->GetKey(), "Software\\Calmora\\Glossdesk\\");
  EXPECT_EQ(Module->FindComponent("RegistryKey"), Module->RegistryKey);
  EXPECT_EQ(Module->GetOwner(), App.get());
  EXPECT_EQ(App->GetMainForm(), nullptr);
}

TEST(StartUpFlag, IsSetUntilClearedAndStaysClear) {
  // The flag as the program finds it when it is loaded.
  EXPECT_TRUE(Glossdesk::IsStartingUp());
  Glossdesk::ClearStartingUp();
  EXPECT_FALSE(Glossdesk::IsStartingUp());
  Glossdesk::ClearStartingUp();
  EXPECT_FALSE(Glossdesk::IsStartingUp());
  // The flag is set again so that later tests in the same process find it as it was at load, which
  // the first expectation above relies on.
  Glossdesk::Testing::SetStartingUp(true);
}

} // namespace
