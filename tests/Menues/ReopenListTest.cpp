#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Include/Cpp/Menues/ReopenList.h"
#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/System/Files.h"
#include "Platform/System/Registry.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/GuiTest.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/ScratchFolder.h"

using namespace ClassLib;

namespace {

const char HistoryKey[] = "Software\\Calmora\\Glossdesk\\File History";

using TNames = std::vector<std::string>;

TNames Entries(const TReopenList& List) {
  TNames Result;
  for (int I = 0; I < List.Count(); ++I)
    Result.push_back(List.Item(I));
  return Result;
}

// The values H0 to H11 as stored: a string as itself, a number with "#"
// before it, a missing value as "-".
TNames Stored() {
  TNames Result;
  TRegistry Registry;
  const bool Open = Registry.OpenKey(HistoryKey, false);
  for (int I = 0; I < 12; ++I) {
    const std::string Name = "H" + std::to_string(I);
    if (!Open || !Registry.ValueExists(Name))
      Result.push_back("-");
    else if (Registry.GetDataType(Name) == rdString)
      Result.push_back(Registry.ReadString(Name));
    else
      Result.push_back("#" + std::to_string(Registry.ReadInteger(Name)));
  }
  return Result;
}

// Stored() of a list of names: the names first, then "-" up to H11.
TNames StoredAs(TNames Names) {
  Names.resize(12, "-");
  return Names;
}

void Store(const TNames& Values) {
  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey(HistoryKey, true));
  for (std::size_t I = 0; I < Values.size(); ++I) {
    const std::string Name = "H" + std::to_string(I);
    if (Values[I] == "-")
      continue;
    if (Values[I][0] == '#')
      Registry.WriteInteger(Name, std::stoi(Values[I].substr(1)));
    else
      Registry.WriteString(Name, Values[I]);
  }
}

class ReopenList : public ::testing::Test {
protected:
  void SetUp() override { Platform::Testing::SetRegistryFolder(Folder.Path()); }
  void TearDown() override { Platform::Testing::SetRegistryFolder(""); }

  // A list over the program's key that counts its change signals.
  std::unique_ptr<TReopenList> Open() {
    auto List = std::make_unique<TReopenList>(HistoryKey, "H");
    List->OnChange = [this](TReopenList* Sender) {
      ++Signals;
      LastSender = Sender;
    };
    return List;
  }

  TestSupport::TScratchFolder Folder;
  int Signals = 0;
  TReopenList* LastSender = nullptr;
};

// Loading reads: no settings file is made for it.
TEST_F(ReopenList, ANewListIsEmptyAndWritesNothing) {
  auto List = Open();
  EXPECT_EQ(List->Count(), 0);
  EXPECT_EQ(Signals, 0);
  TRegistry Registry;
  EXPECT_FALSE(Registry.KeyExists(HistoryKey));
  EXPECT_FALSE(std::filesystem::exists(Folder / "Registry.txt"));
}

struct TAddCase {
  const char* Name;
  TNames Before;
  std::string Added;
  TNames After;
};

class ReopenListAdd : public ReopenList, public ::testing::WithParamInterface<TAddCase> {};

TEST_P(ReopenListAdd, PutsTheFileFirstSavesAndSignals) {
  const TAddCase& Case = GetParam();
  Store(Case.Before);
  auto List = Open();
  ASSERT_EQ(Entries(*List), Case.Before);
  List->Add(Case.Added);
  EXPECT_EQ(Entries(*List), Case.After);
  EXPECT_EQ(Stored(), StoredAs(Case.After));
  EXPECT_EQ(Signals, 1);
  EXPECT_EQ(LastSender, List.get());
}

const TNames Ten = {"/p/0", "/p/1", "/p/2", "/p/3", "/p/4", "/p/5", "/p/6", "/p/7", "/p/8", "/p/9"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReopenListAdd,
    ::testing::Values(
        TAddCase{"ToAnEmptyList", {}, "/p/a.ctrprj", {"/p/a.ctrprj"}},
        TAddCase{"TheFirstAgain", {"/a", "/b", "/c"}, "/a", {"/a", "/b", "/c"}},
        TAddCase{"TheThird", {"/a", "/b", "/c", "/d"}, "/c", {"/c", "/a", "/b", "/d"}},
        TAddCase{
            "AnEleventh",
            Ten,
            "/p/new",
            {"/p/new", "/p/0", "/p/1", "/p/2", "/p/3", "/p/4", "/p/5", "/p/6", "/p/7", "/p/8"}},
        TAddCase{"TheLastOfTen",
                 Ten,
                 "/p/9",
                 {"/p/9", "/p/0", "/p/1", "/p/2", "/p/3", "/p/4", "/p/5", "/p/6", "/p/7", "/p/8"}},
        TAddCase{
            "OneThatDiffersInCase", {"/p/A.ctrprj"}, "/p/a.ctrprj", {"/p/a.ctrprj", "/p/A.ctrprj"}},
        TAddCase{"OneWithAnAmpersand", {"/a"}, "/p/R&D.ctrprj", {"/p/R&D.ctrprj", "/a"}}),
    [](const ::testing::TestParamInfo<TAddCase>& Info) { return std::string(Info.param.Name); });

struct TLoadCase {
  const char* Name;
  TNames Stored;
  TNames Loaded;
};

class ReopenListLoad : public ReopenList, public ::testing::WithParamInterface<TLoadCase> {};

TEST_P(ReopenListLoad, ReadsTheValuesInTheirOrderPassingOverGaps) {
  Store(GetParam().Stored);
  auto List = Open();
  EXPECT_EQ(Entries(*List), GetParam().Loaded);
  // Loading writes nothing and signals nothing.
  EXPECT_EQ(Stored(), StoredAs(GetParam().Stored));
  EXPECT_EQ(Signals, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReopenListLoad,
    ::testing::Values(TLoadCase{"InOrder", {"/a", "/b", "/c"}, {"/a", "/b", "/c"}},
                      TLoadCase{"PassesOverAGap", {"/a", "/b", "-", "/d"}, {"/a", "/b", "/d"}},
                      TLoadCase{"WithoutH0", {"-", "/b"}, {"/b"}},
                      TLoadCase{
                          "ATwiceStoredNameKeepsItsLaterPlace", {"/a", "/b", "/a"}, {"/b", "/a"}},
                      TLoadCase{"PassesOverANumber", {"/a", "#7", "/c"}, {"/a", "/c"}},
                      TLoadCase{"ReadsNoMoreThanTen",
                                {"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10"},
                                {"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"}}),
    [](const ::testing::TestParamInfo<TLoadCase>& Info) { return std::string(Info.param.Name); });

TEST_F(ReopenList, RemovingShortensTheStoredListSoTheEntryNeverComesBack) {
  Store({"/a", "/b", "/c"});
  auto List = Open();
  List->Remove(2);
  EXPECT_EQ(Entries(*List), (TNames{"/a", "/b"}));
  EXPECT_EQ(Stored(), StoredAs({"/a", "/b"}));
  EXPECT_EQ(Signals, 1);
  EXPECT_EQ(Entries(*Open()), (TNames{"/a", "/b"}));
}

TEST_F(ReopenList, SavingClearsValuesUpToNineButNoFurther) {
  Store({"/a", "/b", "-", "#3", "-", "-", "-", "-", "-", "/j", "-", "/l"});
  auto List = Open();
  List->Remove("/b");
  EXPECT_EQ(Stored(), StoredAs({"/a", "/j", "-", "-", "-", "-", "-", "-", "-", "-", "-", "/l"}));
}

// One damaged entry of the settings file (a NUL byte in the third) drops
// that entry alone: the readable ones after it are listed, and stay when the
// list is next stored, the damaged file kept beside.
TEST_F(ReopenList, ADamagedEntryIsLeftOutAndTheEntriesAfterItStay) {
  std::string Text = "CALMORA-REGISTRY 1\n\n[Software\\Calmora\\Glossdesk\\File History]\n";
  TNames Readable;
  for (int I = 0; I < 10; ++I) {
    const std::string Name = "/p/" + std::to_string(I);
    Text += "H" + std::to_string(I) + "=str:" + (I == 2 ? std::string("/p/\0two", 7) : Name) + "\n";
    if (I != 2)
      Readable.push_back(Name);
  }
  TestSupport::WriteWholeFile(Folder / "Registry.txt", Text);
  auto List = Open();
  EXPECT_EQ(Entries(*List), Readable);
  List->Add("/new");
  TNames After = Readable;
  After.insert(After.begin(), "/new");
  EXPECT_EQ(Entries(*List), After);
  EXPECT_EQ(Stored(), StoredAs(After));
  EXPECT_EQ(Entries(*Open()), After);
  EXPECT_EQ(TestSupport::ReadWholeFile(Folder / "Registry.damaged-1.txt"), Text);
}

TEST_F(ReopenList, RemoveByNameTakesEveryEqualEntryAndAlwaysSavesAndSignals) {
  auto List = Open();
  List->Add("/b");
  List->Add("/a");
  Signals = 0;
  List->Remove("/missing");
  EXPECT_EQ(Entries(*List), (TNames{"/a", "/b"}));
  EXPECT_EQ(Signals, 1);
  List->Remove("/A");
  EXPECT_EQ(Entries(*List), (TNames{"/a", "/b"}));
  List->Remove("/a");
  EXPECT_EQ(Entries(*List), (TNames{"/b"}));
  EXPECT_EQ(Stored(), StoredAs({"/b"}));
  EXPECT_EQ(Signals, 3);
}

// The list is a convenience: a change that cannot be stored still holds in
// memory and is signalled, and then the store's failure is raised with the
// system's reason, for the window to tell.
TEST_F(ReopenList, AChangeThatCannotBeStoredHoldsIsSignalledAndThenRaisesItsReason) {
  Store({"/a", "/b", "/c"});
  const struct {
    const char* What;
    std::function<void(TReopenList&)> Change;
    TNames After;
  } Cases[] = {
      {"a new file added", [](TReopenList& List) { List.Add("/new"); }, {"/new", "/a", "/b", "/c"}},
      {"the third added again", [](TReopenList& List) { List.Add("/c"); }, {"/c", "/a", "/b"}},
      {"the first removed", [](TReopenList& List) { List.Remove(0); }, {"/b", "/c"}},
      // H0 and H1 stay as they are: taking out H2 is the one change.
      {"the last removed", [](TReopenList& List) { List.Remove("/c"); }, {"/a", "/b"}},
  };
  const TestSupport::TReadOnlyFolder ReadOnly(Folder.Path());
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    auto List = Open();
    try {
      Case.Change(*List);
      ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.GetSystemError(), EACCES);
      EXPECT_EQ(Signals, 1); // before the failure is raised
    }
    EXPECT_EQ(Entries(*List), Case.After);
    EXPECT_EQ(Signals, 1);
    EXPECT_EQ(Stored(), StoredAs({"/a", "/b", "/c"}));
    Signals = 0;
  }
}

// A change of the list is stored whole or not at all, in one replacement of
// the settings file, wherever the store fails: never a list half moved, one
// file in it twice and another gone.
TEST_F(ReopenList, AChangeIsStoredWholeOrNotAtAll) {
  const TNames Full = {"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"};
  TNames Added = Full;
  Added.insert(Added.begin(), "/new");
  Added.pop_back();
  // The store's renames: the first that fails is numbered Failing.
  for (int Failing = 0; Failing < 11; ++Failing) {
    SCOPED_TRACE("failing rename " + std::to_string(Failing));
    Store(Full);
    auto List = Open();
    const long Replaced = Platform::Testing::RegistryReplacementCount();
    Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Rename, EIO, Failing);
    try {
      List->Add("/new");
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.GetSystemError(), EIO);
    }
    Platform::Testing::ClearFileFailures();
    const long Replacements = Platform::Testing::RegistryReplacementCount() - Replaced;
    EXPECT_LE(Replacements, 1);
    EXPECT_EQ(Stored(), StoredAs(Replacements == 0 ? Full : Added));
  }
}

TEST_F(ReopenList, AnIndexOutsideTheListIsABrokenPrecondition) {
  auto List = Open();
  List->Add("/a");
  for (const auto& [Index, Condition] :
       std::vector<std::pair<int, std::string>>{{-1, "Index>=0"}, {1, "Index<Count()"}}) {
    try {
      List->Item(Index);
      ADD_FAILURE() << "Item(" << Index << ") returned";
    } catch (const TestSupport::EFatalCall& Fatal) {
      EXPECT_EQ(Fatal.Call().Hook, "_assert");
      EXPECT_EQ(Fatal.Call().Condition, Condition);
      EXPECT_EQ(Fatal.Call().File, "Include/Cpp/Menues/ReopenList");
    }
    EXPECT_FATAL(List->Remove(Index));
  }
  EXPECT_EQ(Entries(*List), (TNames{"/a"}));
}

// Two running instances share the store: what one saves, the other reads
// when it reloads (the window message tells it to); until then it keeps its
// own copy, and the last writer wins.
TEST_F(ReopenList, TwoInstancesShareTheStore) {
  auto Mine = Open();
  Mine->Add("/mine");
  TestSupport::TOtherProcess Other([] {
    TReopenList Theirs(HistoryKey, "H");
    if (Theirs.Count() != 1 || Theirs.Item(0) != "/mine")
      return false;
    Theirs.Add("/theirs");
    return true;
  });
  ASSERT_TRUE(Other.BodySucceeded());
  EXPECT_EQ(Entries(*Mine), (TNames{"/mine"}));
  Mine->Load();
  EXPECT_EQ(Entries(*Mine), (TNames{"/theirs", "/mine"}));
  Mine->Remove("/theirs");
  EXPECT_EQ(Entries(*Open()), (TNames{"/mine"}));
}

// Another instance adds "/x" while this one's batch is open (as an event's
// is) with a change of this one's; then this one reloads (as the other's
// broadcast tells it to) and ends its batch. The list keeps both changes, in
// the order in which they reached the file, each name once and no gap.
struct TMergeCase {
  const char* Name;
  std::function<void(TReopenList&)> Change;
  TNames After;
};

class ReopenListMerge : public ReopenList, public ::testing::WithParamInterface<TMergeCase> {};

TEST_P(ReopenListMerge, KeepsAnotherInstancesChangeMadeWhileABatchWasOpen) {
  Store({"/a", "/b", "/c"});
  auto Mine = Open();
  TRegistryBatch Batch;
  GetParam().Change(*Mine);
  TestSupport::TOtherProcess Other([] {
    TReopenList Theirs(HistoryKey, "H");
    Theirs.Add("/x");
    return true;
  });
  ASSERT_TRUE(Other.BodySucceeded());
  Mine->Load();
  EXPECT_EQ(Entries(*Mine), GetParam().After);
  Batch.Commit();
  EXPECT_EQ(Stored(), StoredAs(GetParam().After));
  EXPECT_EQ(Entries(*Open()), GetParam().After);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReopenListMerge,
    ::testing::Values(
        TMergeCase{"ReopenB", [](TReopenList& List) { List.Add("/b"); }, {"/b", "/x", "/a", "/c"}},
        TMergeCase{"RemoveB", [](TReopenList& List) { List.Remove("/b"); }, {"/x", "/a", "/c"}},
        TMergeCase{
            "AddY", [](TReopenList& List) { List.Add("/y"); }, {"/y", "/x", "/a", "/b", "/c"}}),
    [](const ::testing::TestParamInfo<TMergeCase>& Info) { return std::string(Info.param.Name); });

class ReopenMenu : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    TGuiTest::SetUp();
    Platform::Testing::SetRegistryFolder(Folder.Path());
    Owner.reset(new TComponent(nullptr));
    Menu = new TMainMenu(Owner.get());
    File = new TMenuItem(Owner.get());
    File->SetCaption("&File");
    Menu->GetItems()->Add(File);
    Reopen = new TMenuItem(Owner.get());
    Reopen->SetCaption("Reopen");
    File->Add(Reopen);
  }
  void TearDown() override {
    Owner.reset();
    Platform::Testing::SetRegistryFolder("");
    TGuiTest::TearDown();
  }

  TestSupport::TScratchFolder Folder;
  TestSupport::TOwned<TComponent> Owner;
  TMainMenu* Menu = nullptr;
  TMenuItem* File = nullptr;
  TMenuItem* Reopen = nullptr;
};

TEST_F(ReopenMenu, AnEmptyListBuildsNoItemsAndDisablesTheParent) {
  TReopenList List(HistoryKey, "H");
  auto* Stale = new TMenuItem(Owner.get());
  Reopen->Add(Stale);
  List.BuildMenu([](TObject*) {}, Reopen, "Ctrl+L");
  EXPECT_EQ(Reopen->GetCount(), 0);
  EXPECT_FALSE(Reopen->GetEnabled());
}

TEST_F(ReopenMenu, EachEntryIsANumberedItemAndTheFirstHasTheShortcut) {
  Store({"/p/new.ctrprj", "/p/R&D.ctrprj", "/p/old.ctrprj"});
  TReopenList List(HistoryKey, "H");
  std::vector<std::intptr_t> Clicked;
  const TNotifyEvent Click = [&](TObject* Sender) {
    Clicked.push_back(static_cast<TComponent*>(Sender)->GetTag());
  };
  List.BuildMenu(Click, Reopen, "Ctrl+L");
  // Built twice, the menu holds the items once.
  List.BuildMenu(Click, Reopen, "Ctrl+L");
  ASSERT_EQ(Reopen->GetCount(), 3);
  EXPECT_TRUE(Reopen->GetEnabled());
  const TNames Captions = {"&0 /p/new.ctrprj", "&1 /p/R&&D.ctrprj", "&2 /p/old.ctrprj"};
  for (int I = 0; I < 3; ++I) {
    TMenuItem* Item = Reopen->GetItem(I);
    EXPECT_EQ(Item->GetCaption(), Captions[static_cast<std::size_t>(I)]);
    EXPECT_EQ(Item->GetTag(), I);
    EXPECT_EQ(Item->GetOwner(), Reopen);
    EXPECT_EQ(Item->GetShortCut(), I == 0 ? TextToShortCut("Ctrl+L") : 0);
  }
  EXPECT_NE(TextToShortCut("Ctrl+L"), 0);
  Reopen->GetItem(2)->Click();
  EXPECT_TRUE(Menu->IsShortCut('L', {ssCtrl}));
  EXPECT_EQ(Clicked, (std::vector<std::intptr_t>{2, 0}));
}

} // namespace
