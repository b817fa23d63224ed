// The main window's commands on a registry that takes no write (a folder
// without write permission, a full disk): each command does its work, the
// settings in memory still serve it, and the user hears of the failure once.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Glossdesk/Forms/SettingsNotice.h"
#include "Include/Cpp/Menues/ReopenList.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Registry.h"
#include "tests/Glossdesk/Forms/MainWindowFixture.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/SmallDisk.h"

namespace {

using namespace MainWindowTests;
using namespace ClassLib;

const char Caption[] = "Glossdesk";
const char NoPermission[] = "Your settings could not be saved: Permission denied";

class SettingsNotSaved : public TMainWindowTest {
protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    Glossdesk::Testing::ForgetSettingsNotice();
    // A was opened before B: B is first in the reopen list, A second.
    ASSERT_TRUE(Window->OpenProject(A));
    ASSERT_TRUE(Window->OpenProject(B));
    Window->CloseProject();
  }
  void TearDown() override {
    ReadOnly.reset();
    TMainWindowTest::TearDown();
    Glossdesk::Testing::ForgetSettingsNotice();
  }

  // From here on, every write of the registry fails with "Permission
  // denied"; reading goes on.
  void RefuseWrites() { ReadOnly.emplace(Scratch / "registry"); }
  // The reopen list as the menu shows it.
  std::vector<std::string> ReopenMenu() const {
    std::vector<std::string> Captions;
    for (int Index = 0; Index < Window->ReopenMItem->GetCount(); ++Index)
      Captions.push_back(Window->ReopenMItem->GetItem(Index)->GetCaption());
    return Captions;
  }
  std::vector<std::string> StoredReopenList() const {
    TReopenList Stored(Glossdesk::GlobalsModule->RegistryKey->GetKey() + "File History", "H");
    std::vector<std::string> Names;
    for (int Index = 0; Index < Stored.Count(); ++Index)
      Names.push_back(Stored.Item(Index));
    return Names;
  }

  std::string A = WriteProject(Files + "/A.ctrprj");
  std::string B = WriteProject(Files + "/B.ctrprj");
  std::optional<TestSupport::TReadOnlyFolder> ReadOnly;
};

// A command that stores a setting, and what it did besides; the caption of a
// box of its own that comes before the settings' one, if any.
class SettingsCommand;
struct TCommand {
  const char* Name;
  std::function<void(SettingsCommand&)> Run;
  std::function<void(SettingsCommand&)> Check;
  const char* FirstBox = nullptr;
};

// Reaches the fixture's members from the table.
class SettingsCommand : public SettingsNotSaved, public ::testing::WithParamInterface<TCommand> {
public:
  using SettingsNotSaved::A;
  using SettingsNotSaved::B;
  using SettingsNotSaved::Dialogs;
  using SettingsNotSaved::Files;
  using SettingsNotSaved::NewProject;
  using SettingsNotSaved::Project;
  using SettingsNotSaved::ReopenMenu;
  using SettingsNotSaved::Window;
  using TGuiTest::Boxes;
};

TEST_P(SettingsCommand, GoesOnAndTellsTheSystemsReasonOnce) {
  const TCommand& Command = GetParam();
  const std::vector<std::string> Stored = StoredReopenList();
  RefuseWrites();
  if (Command.FirstBox != nullptr)
    Boxes->Expect(Command.FirstBox, Utils::IDOK);
  Boxes->Expect(Caption, NoPermission, Utils::IDOK);
  Command.Run(*this);
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
  if (Window != nullptr)
    Command.Check(*this);
  EXPECT_EQ(StoredReopenList(), Stored);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SettingsCommand,
    ::testing::Values(
        // Opening a project that is not first in the reopen list.
        TCommand{"OpenANameSecondInTheReopenList",
                 [](SettingsCommand& T) { EXPECT_TRUE(T.Window->OpenProject(T.A)); },
                 [](SettingsCommand& T) {
                   ASSERT_NE(T.Project(), nullptr);
                   EXPECT_EQ(T.Project()->GetFileName().GetFileName(), T.A);
                   EXPECT_EQ(T.Window->GetCaption(), "Glossdesk v1.04 - [A]");
                   EXPECT_EQ(T.ReopenMenu(), (std::vector<std::string>{"&0 " + T.A, "&1 " + T.B}));
                 }},
        // The folder of File > Open, then the reopen list: one box for both.
        TCommand{"OpenThroughTheDialog",
                 [](SettingsCommand& T) {
                   T.Dialogs().Expect("Select file to open", {T.A});
                   T.Window->OpenAction->Execute();
                 },
                 [](SettingsCommand& T) {
                   ASSERT_NE(T.Project(), nullptr);
                   EXPECT_EQ(T.Project()->GetFileName().GetFileName(), T.A);
                 }},
        TCommand{"SaveAs",
                 [](SettingsCommand& T) {
                   T.NewProject();
                   T.Dialogs().Expect("Save Translation Project", {T.Files + "/New.ctrprj"});
                   EXPECT_TRUE(T.Window->SaveProjectAs());
                 },
                 [](SettingsCommand& T) {
                   EXPECT_TRUE(fs::exists(T.Files + "/New.ctrprj"));
                   EXPECT_FALSE(T.Window->IsUnsaved());
                   EXPECT_TRUE(T.Window->HasFileLock());
                   EXPECT_EQ(T.Window->GetCaption(), "Glossdesk v1.04 - [New]");
                   EXPECT_EQ(T.ReopenMenu().front(), "&0 " + T.Files + "/New.ctrprj");
                 }},
        TCommand{"ReopenAGoneFile",
                 [](SettingsCommand& T) {
                   fs::remove(T.A);
                   T.Window->ReopenMItem->GetItem(1)->Click();
                 },
                 [](SettingsCommand& T) {
                   EXPECT_EQ(T.ReopenMenu(), std::vector<std::string>{"&0 " + T.B});
                 },
                 "Open Translation Project"},
        TCommand{"ViewLabels",
                 [](SettingsCommand& T) {
                   // B is first in the list already: opening it stores nothing.
                   ASSERT_TRUE(T.Window->OpenProject(T.B));
                   Testing::RunIdle();
                   T.Window->ViewLabelsAction->Execute();
                 },
                 [](SettingsCommand& T) {
                   EXPECT_TRUE(T.Window->ViewLabelsAction->GetChecked());
                   EXPECT_FALSE(T.Window->ViewIdentifiersAction->GetChecked());
                 }},
        TCommand{"UpperCaseIdentifiers",
                 [](SettingsCommand& T) { T.Window->UseUpperCaseUnderscoreIDsMItem->Click(); },
                 [](SettingsCommand& T) {
                   EXPECT_FALSE(T.Window->UseUpperCaseUnderscoreIDsMItem->GetChecked());
                 }},
        // The placement is stored as the window goes.
        TCommand{"CloseTheWindow",
                 [](SettingsCommand& T) {
                   T.Window->SetBounds(30, 40, 900, 700);
                   T.Window->Free();
                   T.Window = nullptr;
                   Glossdesk::MainForm = nullptr;
                 },
                 {}}),
    [](const ::testing::TestParamInfo<TCommand>& Info) { return std::string(Info.param.Name); });

// Told once a run: after the first box, the other commands that store
// settings go on without another, the window's close among them.
TEST_F(SettingsNotSaved, IsToldOnceARun) {
  RefuseWrites();
  Boxes->Expect(Caption, NoPermission, Utils::IDOK);
  ASSERT_TRUE(Window->OpenProject(A));
  Testing::RunIdle();
  Window->ViewLabelsAction->Execute();
  EXPECT_TRUE(Window->ViewLabelsAction->GetChecked());
  Window->UseUpperCaseUnderscoreIDsMItem->Click();
  ASSERT_TRUE(Window->OpenProject(B));
  Window->SetBounds(30, 40, 900, 700);
  Window->Free();
  Window = nullptr;
  Glossdesk::MainForm = nullptr;
  EXPECT_EQ(Boxes->GetShown().size(), 1u);
}

// A real full file system: the editor has run and closed once, and the disk
// of its settings is full.
TEST_F(SettingsNotSaved, AFullDiskIsToldWithItsReasonAndTheProjectOpens) {
  const std::string Mount = MakeFolder(Scratch / "small");
  TestSupport::TSmallDisk Disk(Mount, 256 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  Window->Free();
  Platform::Testing::SetRegistryFolder(Mount);
  MakeWindow();
  ASSERT_TRUE(Window->OpenProject(A));
  ASSERT_TRUE(Window->OpenProject(B));
  Window->Free();
  TestSupport::FillDiskUp(Mount);
  MakeWindow();
  Boxes->Expect(Caption, "Your settings could not be saved: No space left on device", Utils::IDOK);
  ASSERT_TRUE(Window->OpenProject(A));
  EXPECT_EQ(Project()->GetFileName().GetFileName(), A);
  EXPECT_EQ(ReopenMenu(), (std::vector<std::string>{"&0 " + A, "&1 " + B}));
  Window->SetBounds(30, 40, 900, 700);
  Window->Free();
  Window = nullptr;
  Glossdesk::MainForm = nullptr;
  EXPECT_EQ(Boxes->GetShown().size(), 1u);
}

} // namespace
