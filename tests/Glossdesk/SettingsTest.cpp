#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Controls/RegistryKey.h"
#include "Glossdesk/Include/Cpp/Settings.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/System/Registry.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/GuiTest.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/ScratchFolder.h"

using namespace ClassLib;
using Glossdesk::TSettings;

namespace {

const char SettingsKey[] = "Software\\Calmora\\Glossdesk\\Settings";

class Settings : public ::testing::Test {
protected:
  void SetUp() override {
    Platform::Testing::SetRegistryFolder(Folder.Path());
    Key.reset(new TRegistryKey(nullptr));
    Key->SetKey("Software\\Calmora\\Glossdesk\\");
  }
  void TearDown() override {
    Key.reset();
    Platform::Testing::SetRegistryFolder("");
  }

  TestSupport::TScratchFolder Folder;
  TestSupport::TOwned<TRegistryKey> Key;
};

// One of the two switches, by its getter, its setter and its value's name.
struct TSwitch {
  const char* Value;
  std::function<bool(const TSettings&)> Get;
  std::function<void(TSettings&, bool)> Set;
};

const std::vector<TSwitch> Switches = {
    {"UppercaseIDs", &TSettings::GetUppercaseIDs, &TSettings::SetUppercaseIDs},
    {"ViewIDs", &TSettings::GetViewIDs, &TSettings::SetViewIDs},
};

// Reading makes nothing: a look at the switches leaves the settings as they
// were.
TEST_F(Settings, WithoutTheKeyBothAreTrueAndNoKeyIsMade) {
  TSettings Object(Key.get());
  EXPECT_TRUE(Object.GetUppercaseIDs());
  EXPECT_TRUE(Object.GetViewIDs());
  TRegistry Registry;
  EXPECT_FALSE(Registry.OpenKey(SettingsKey, false));
}

TEST_F(Settings, EachSwitchIsStoredAsANumberOnItsOwn) {
  TSettings Object(Key.get());
  for (const TSwitch& Switch : Switches) {
    SCOPED_TRACE(Switch.Value);
    for (const bool Value : {false, true, false}) {
      Switch.Set(Object, Value);
      EXPECT_EQ(Switch.Get(Object), Value);
      TRegistry Registry;
      ASSERT_TRUE(Registry.OpenKey(SettingsKey, false));
      EXPECT_EQ(Registry.GetDataType(Switch.Value), rdInteger);
      EXPECT_EQ(Registry.ReadInteger(Switch.Value), Value ? 1 : 0);
    }
  }
  // Each setter wrote its own value only: both stand at false now.
  EXPECT_FALSE(Object.GetUppercaseIDs());
  EXPECT_FALSE(Object.GetViewIDs());
}

// Values stored by hand or by another program: any number but 0 is true, a
// value of another type counts as missing.
TEST_F(Settings, StoredValuesReadAsTheirMeaning) {
  struct TCase {
    std::function<void(TRegistry&, const char*)> Store;
    bool Read;
  };
  const std::vector<TCase> Cases = {
      {[](TRegistry& R, const char* N) { R.WriteInteger(N, 2); }, true},
      {[](TRegistry& R, const char* N) { R.WriteInteger(N, -1); }, true},
      {[](TRegistry& R, const char* N) { R.WriteInteger(N, 0); }, false},
      {[](TRegistry& R, const char* N) { R.WriteString(N, "0"); }, true},
      {[](TRegistry& R, const char* N) { R.WriteString(N, ""); }, true},
  };
  TSettings Object(Key.get());
  for (const TSwitch& Switch : Switches)
    for (std::size_t I = 0; I < Cases.size(); ++I) {
      SCOPED_TRACE(std::string(Switch.Value) + " case " + std::to_string(I));
      {
        TRegistry Registry;
        ASSERT_TRUE(Registry.OpenKey(SettingsKey, true));
        Cases[I].Store(Registry, Switch.Value);
      }
      EXPECT_EQ(Switch.Get(Object), Cases[I].Read);
    }
}

// A switch that cannot be stored raises the system's reason for the window
// to tell; the getters never raise: they read what is stored, or true where
// nothing can be read.
TEST_F(Settings, ASwitchThatCannotBeStoredRaisesItsReasonAndReadingGoesOn) {
  TSettings Object(Key.get());
  for (const TSwitch& Switch : Switches)
    Switch.Set(Object, false);
  {
    const TestSupport::TReadOnlyFolder ReadOnly(Folder.Path());
    for (const TSwitch& Switch : Switches) {
      SCOPED_TRACE(Switch.Value);
      try {
        Switch.Set(Object, true);
        ADD_FAILURE() << "no exception";
      } catch (const ERegistryException& E) {
        EXPECT_EQ(E.GetSystemError(), EACCES);
      }
      EXPECT_FALSE(Switch.Get(Object));
    }
  }
  std::filesystem::remove(Folder / "Registry.txt");
  ASSERT_EQ(mkdir((Folder / "Registry.txt").c_str(), 0700), 0);
  for (const TSwitch& Switch : Switches) {
    SCOPED_TRACE(std::string(Switch.Value) + " of a registry that cannot be read");
    EXPECT_TRUE(Switch.Get(Object));
    try {
      Switch.Set(Object, false);
      ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.GetSystemError(), EISDIR);
    }
  }
}

TEST_F(Settings, TheKeysPathFollowsTheRegistryKeyComponent) {
  Key->SetKey("Software\\Other\\");
  TSettings Object(Key.get());
  Object.SetViewIDs(false);
  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey("Software\\Other\\Settings", false));
  EXPECT_EQ(Registry.ReadInteger("ViewIDs"), 0);
  EXPECT_FALSE(Registry.KeyExists(SettingsKey));
}

// Nothing is kept in memory: what another running instance stores is read
// at the next get.
TEST_F(Settings, TwoInstancesShareTheStore) {
  TSettings Mine(Key.get());
  Mine.SetUppercaseIDs(true);
  TestSupport::TOtherProcess Other([] {
    TestSupport::TOwned<TRegistryKey> TheirKey(new TRegistryKey(nullptr));
    TheirKey->SetKey("Software\\Calmora\\Glossdesk\\");
    TSettings Theirs(TheirKey.get());
    if (!Theirs.GetUppercaseIDs())
      return false;
    Theirs.SetUppercaseIDs(false);
    Theirs.SetViewIDs(false);
    return true;
  });
  ASSERT_TRUE(Other.BodySucceeded());
  EXPECT_FALSE(Mine.GetUppercaseIDs());
  EXPECT_FALSE(Mine.GetViewIDs());
}

TEST_F(Settings, ANullKeyIsABrokenPrecondition) {
  try {
    TSettings Object(nullptr);
    ADD_FAILURE() << "made settings without a key";
  } catch (const TestSupport::EFatalCall& Fatal) {
    EXPECT_EQ(Fatal.Call().Hook, "_assert");
    EXPECT_EQ(Fatal.Call().Condition, "RegistryKey!=NULL");
    EXPECT_EQ(Fatal.Call().File, "Glossdesk/Include/Cpp/Settings");
  }
}

} // namespace
