#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include <functional>
#include <string>

#include "Platform/ClassLib/Registry.h"
#include "Platform/System/Registry.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/ScratchFolder.h"

using namespace ClassLib;

namespace {

class RegistryObject : public ::testing::Test {
protected:
  void SetUp() override { Platform::Testing::SetRegistryFolder(Folder.Path()); }
  void TearDown() override { Platform::Testing::SetRegistryFolder(""); }

  TestSupport::TScratchFolder Folder;
};

} // namespace

TEST_F(RegistryObject, ValuesOfEachTypeRoundTripThroughANewObject) {
  {
    TRegistry Registry;
    EXPECT_FALSE(Registry.HasCurrentKey());
    ASSERT_TRUE(Registry.OpenKey("Software\\Firm\\App\\", true));
    EXPECT_EQ(Registry.GetCurrentPath(), "Software\\Firm\\App");
    Registry.WriteInteger("Width", -12);
    Registry.WriteBool("Maximized", true);
    Registry.WriteString("Page", "EditPages");
    Registry.WriteString("Empty", "");
  }
  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey("Software\\Firm\\App", false));
  EXPECT_EQ(Registry.ReadInteger("Width"), -12);
  EXPECT_TRUE(Registry.ReadBool("Maximized"));
  EXPECT_EQ(Registry.ReadInteger("Maximized"), 1);
  EXPECT_EQ(Registry.ReadString("Page"), "EditPages");
  EXPECT_TRUE(Registry.ValueExists("Empty"));
  EXPECT_EQ(Registry.GetDataType("Width"), rdInteger);
  EXPECT_EQ(Registry.GetDataType("Page"), rdString);
  EXPECT_EQ(Registry.GetDataType("Missing"), rdUnknown);
}

TEST_F(RegistryObject, RelativeKeysOpenBelowTheCurrentOneUntilItIsClosed) {
  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey("Software\\Firm\\", true));
  ASSERT_TRUE(Registry.OpenKey("Form at 800x600", true));
  EXPECT_EQ(Registry.GetCurrentPath(), "Software\\Firm\\Form at 800x600");
  EXPECT_TRUE(Registry.KeyExists("\\Software\\Firm"));
  ASSERT_TRUE(Registry.OpenKey("\\Software", false));
  EXPECT_EQ(Registry.GetCurrentPath(), "Software");
  Registry.CloseKey();
  EXPECT_FALSE(Registry.HasCurrentKey());
  EXPECT_TRUE(Registry.KeyExists("Software\\Firm\\Form at 800x600"));
  // A missing key opens only when it may be made; the current key stays.
  ASSERT_TRUE(Registry.OpenKey("Software", false));
  EXPECT_FALSE(Registry.OpenKey("Missing", false));
  EXPECT_EQ(Registry.GetCurrentPath(), "Software");
  EXPECT_TRUE(Registry.DeleteKey("Firm"));
  EXPECT_FALSE(Registry.KeyExists("Firm"));
}

TEST_F(RegistryObject, ReadsThatCannotBeMetRaise) {
  TRegistry Registry;
  EXPECT_THROW(Registry.WriteInteger("NoKey", 1), ERegistryException);
  ASSERT_TRUE(Registry.OpenKey("K", true));
  Registry.WriteString("Text", "abc");
  Registry.WriteInteger("Number", 7);
  const struct {
    const char* What;
    std::function<void()> Read;
    const char* Message;
  } Cases[] = {
      {"integer read as string", [&] { Registry.ReadString("Number"); },
       "Invalid data type for 'Number'"},
      {"string read as integer", [&] { Registry.ReadInteger("Text"); },
       "Invalid data type for 'Text'"},
      {"missing integer", [&] { Registry.ReadInteger("Missing"); },
       "Failed to get data for 'Missing'"},
      {"missing Boolean", [&] { Registry.ReadBool("Missing"); },
       "Failed to get data for 'Missing'"},
  };
  for (const auto& Case : Cases) {
    try {
      Case.Read();
      ADD_FAILURE() << Case.What << ": no exception";
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.GetMessage(), Case.Message) << Case.What;
      EXPECT_EQ(E.GetSystemError(), 0) << Case.What; // the caller's fault, not the system's
    }
  }
  EXPECT_EQ(Registry.ReadString("Missing"), ""); // a missing string reads as empty
  EXPECT_TRUE(Registry.DeleteValue("Text"));
  EXPECT_FALSE(Registry.ValueExists("Text"));
}

TEST_F(RegistryObject, ARegistryThatCannotBeReadOpensNothingAndTakesNoWrite) {
  ASSERT_EQ(mkdir((Folder / "Registry.txt").c_str(), 0700), 0);
  TRegistry Registry;
  EXPECT_FALSE(Registry.OpenKey("Software", true));
  EXPECT_FALSE(Registry.HasCurrentKey());
  EXPECT_FALSE(Registry.KeyExists("Software"));
  EXPECT_EQ(Registry.GetLastError(), EISDIR);
  // No key is open because the open failed: the write says why.
  try {
    Registry.WriteString("Page", "x");
    ADD_FAILURE() << "no exception";
  } catch (const ERegistryException& E) {
    EXPECT_EQ(E.GetMessage(), "No key is open for 'Page'");
    EXPECT_EQ(E.GetSystemError(), EISDIR);
  }
}

TEST_F(RegistryObject, AChangeThatTheSystemRefusesFailsWithItsReasonAndChangesNothing) {
  {
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey("K", true));
    Registry.WriteString("Text", "abc");
  }
  const std::string Before = TestSupport::ReadWholeFile(Folder / "Registry.txt");
  // The one system error of each change, and its message where it raises.
  const struct {
    const char* What;
    std::function<void(TRegistry&)> Change;
    const char* Message;
  } Cases[] = {
      {"string", [](TRegistry& R) { R.WriteString("Text", "new"); },
       "Failed to set data for 'Text'"},
      {"integer", [](TRegistry& R) { R.WriteInteger("Number", 1); },
       "Failed to set data for 'Number'"},
      {"Boolean", [](TRegistry& R) { R.WriteBool("Flag", true); }, "Failed to set data for 'Flag'"},
      {"value deleted", [](TRegistry& R) { EXPECT_FALSE(R.DeleteValue("Text")); }, nullptr},
      {"key deleted", [](TRegistry& R) { EXPECT_FALSE(R.DeleteKey("\\K")); }, nullptr},
      {"key made", [](TRegistry& R) { EXPECT_FALSE(R.OpenKey("New", true)); }, nullptr},
      {"write after a failed open",
       [](TRegistry& R) {
         R.CloseKey();
         EXPECT_FALSE(R.OpenKey("New", true));
         R.WriteString("Text", "new");
       },
       "No key is open for 'Text'"},
  };
  TRegistry Registry;
  {
    const TestSupport::TReadOnlyFolder ReadOnly(Folder.Path());
    for (const auto& Case : Cases) {
      SCOPED_TRACE(Case.What);
      ASSERT_TRUE(Registry.OpenKey("\\K", false)); // reading still works
      try {
        Case.Change(Registry);
        EXPECT_EQ(Case.Message, nullptr) << "no exception";
      } catch (const ERegistryException& E) {
        ASSERT_NE(Case.Message, nullptr) << E.GetMessage();
        EXPECT_EQ(E.GetMessage(), Case.Message);
        EXPECT_EQ(E.GetSystemError(), EACCES);
      }
      EXPECT_EQ(Registry.GetLastError(), EACCES);
      EXPECT_EQ(TestSupport::ReadWholeFile(Folder / "Registry.txt"), Before);
    }
  }
  // The next change that goes through clears the error.
  ASSERT_TRUE(Registry.OpenKey("\\K", false));
  Registry.WriteString("Text", "new");
  EXPECT_EQ(Registry.GetLastError(), 0);
}

TEST_F(RegistryObject, EveryOpenSeesWhatAnotherObjectWroteMeanwhile) {
  TRegistry First;
  TRegistry Second;
  ASSERT_TRUE(First.OpenKey("K", true));
  ASSERT_TRUE(Second.OpenKey("K", false));
  First.WriteInteger("A", 1);
  EXPECT_FALSE(Second.ValueExists("A")); // as read at its open
  Second.WriteInteger("B", 2);           // keeps A
  ASSERT_TRUE(First.OpenKey("\\K", false));
  EXPECT_EQ(First.ReadInteger("A"), 1);
  EXPECT_EQ(First.ReadInteger("B"), 2);
}
