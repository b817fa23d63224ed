// How often each command of the main window replaces the settings file: at
// most once, with all that it stores, however much that is (a full reopen
// list moved along by one file, the folder of a file dialog, the window's
// placement). The editor has run before, so its keys are there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Glossdesk/Forms/SearchGUI.h"
#include "Glossdesk/Forms/SelectDefaultLangGUI.h"
#include "Glossdesk/Start.h"
#include "Include/Cpp/Menues/ReopenList.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/System/Registry.h"
#include "tests/Glossdesk/Forms/MainWindowFixture.h"

namespace {

using namespace MainWindowTests;
using TNames = std::vector<std::string>;

class SettingsStores : public TMainWindowTest {
protected:
  void SetUp() override {
    // A first run made the editor's keys; then ten projects were opened, the
    // first of them last.
    TMainWindowTest::SetUp();
    Window->Free();
    Window = nullptr;
    Glossdesk::MainForm = nullptr;
    for (int Number = 9; Number >= 0; --Number)
      Listed.insert(Listed.begin(),
                    WriteProject(Files + "/P" + std::to_string(Number) + ".ctrprj"));
    TReopenList List(Key(), "H");
    for (auto Name = Listed.rbegin(); Name != Listed.rend(); ++Name)
      List.Add(*Name);
  }

  static std::string Key() {
    return Glossdesk::GlobalsModule->RegistryKey->GetKey() + "File History";
  }
  static TNames StoredList() {
    const TReopenList Stored(Key(), "H");
    TNames Names;
    for (int Index = 0; Index < Stored.Count(); ++Index)
      Names.push_back(Stored.Item(Index));
    return Names;
  }
  TNames MenuList() const {
    TNames Names;
    for (int Index = 0; Index < Window->ReopenMItem->GetCount(); ++Index) {
      const std::string Caption = Window->ReopenMItem->GetItem(Index)->GetCaption();
      Names.push_back(Caption.substr(Caption.find(' ') + 1));
    }
    return Names;
  }
  // Listed with Name first, the oldest dropped.
  TNames ListedAfter(const std::string& Name) const {
    TNames Names = Listed;
    Names.insert(Names.begin(), Name);
    Names.pop_back();
    return Names;
  }

  TNames Listed; // the reopen list, newest first
  std::string Elsewhere = MakeFolder(Scratch / "elsewhere");
  std::string New = WriteProject(Elsewhere + "/New.ctrprj");
};

// A command, and the reopen list it leaves (none: the list as it was).
class StoringCommand;
struct TCommand {
  const char* Name;
  std::function<void(StoringCommand&)> Before;
  std::function<void(StoringCommand&)> Run;
  std::function<TNames(StoringCommand&)> List;
};

class StoringCommand : public SettingsStores, public ::testing::WithParamInterface<TCommand> {
public:
  using SettingsStores::Dialogs;
  using SettingsStores::Elsewhere;
  using SettingsStores::Files;
  using SettingsStores::Listed;
  using SettingsStores::ListedAfter;
  using SettingsStores::MakeWindow;
  using SettingsStores::Modals;
  using SettingsStores::New;
  using SettingsStores::Window;
  using TGuiTest::Boxes;
};

TEST_P(StoringCommand, ReplacesTheSettingsFileOnceWithAllThatItStores) {
  const TCommand& Command = GetParam();
  if (Command.Before)
    Command.Before(*this);
  const long Replaced = Platform::Testing::RegistryReplacementCount();
  Command.Run(*this);
  EXPECT_EQ(Platform::Testing::RegistryReplacementCount() - Replaced, 1);
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
  const TNames List = Command.List ? Command.List(*this) : Listed;
  EXPECT_EQ(StoredList(), List);
  if (Window != nullptr) {
    EXPECT_EQ(MenuList(), List);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StoringCommand,
    ::testing::Values(
        // The steps: the editor started on a project that is not in
        // its full reopen list.
        TCommand{"StartOnAProjectNotInTheList",
                 [](StoringCommand& T) {
                   const char* const Arguments[] = {"Glossdesk", T.New.c_str()};
                   Glossdesk::SetCommandLine(2, Arguments);
                 },
                 [](StoringCommand& T) {
                   T.MakeWindow();
                   ASSERT_NE(T.Window->GetProject(), nullptr);
                 },
                 [](StoringCommand& T) { return T.ListedAfter(T.New); }},
        // The folder of the dialog and the reopen list.
        TCommand{"OpenThroughTheDialogFromAnotherFolder", [](StoringCommand& T) { T.MakeWindow(); },
                 [](StoringCommand& T) {
                   T.Dialogs().Expect("Select file to open", {T.New});
                   T.Window->OpenAction->Execute();
                   ClassLib::TRegistry Registry;
                   ASSERT_TRUE(Registry.OpenKey(
                       Glossdesk::GlobalsModule->RegistryKey->GetKey() + "Last Dir", false));
                   EXPECT_EQ(Registry.ReadString("Open/Save Project"), T.Elsewhere);
                 },
                 [](StoringCommand& T) { return T.ListedAfter(T.New); }},
        TCommand{"ReopenTheOldestEntry", [](StoringCommand& T) { T.MakeWindow(); },
                 [](StoringCommand& T) { T.Window->ReopenMItem->GetItem(9)->Click(); },
                 [](StoringCommand& T) {
                   TNames Names = T.Listed;
                   Names.insert(Names.begin(), Names.back());
                   Names.pop_back();
                   return Names;
                 }},
        TCommand{"ReopenAGoneEntry",
                 [](StoringCommand& T) {
                   T.MakeWindow();
                   fs::remove(T.Listed[4]);
                   T.Boxes->Expect("Open Translation Project", Utils::IDOK);
                 },
                 [](StoringCommand& T) { T.Window->ReopenMItem->GetItem(4)->Click(); },
                 [](StoringCommand& T) {
                   TNames Names = T.Listed;
                   Names.erase(Names.begin() + 4);
                   return Names;
                 }},
        TCommand{"SaveAsInAnotherFolder",
                 [](StoringCommand& T) {
                   T.MakeWindow();
                   T.Modals->Expect("SelectDefaultLangForm", [](ClassLib::TCustomForm& Form) {
                     auto& Dialog = static_cast<Glossdesk::TSelectDefaultLangForm&>(Form);
                     Dialog.LangCB->SetItemIndex(Dialog.LangCB->GetItems()->IndexOf("English"));
                     Dialog.OKBtn->Click();
                   });
                   T.Window->NewAction->Execute();
                 },
                 [](StoringCommand& T) {
                   T.Dialogs().Expect("Save Translation Project", {T.Elsewhere + "/Saved.ctrprj"});
                   T.Window->SaveAsAction->Execute();
                   EXPECT_FALSE(T.Window->IsUnsaved());
                 },
                 [](StoringCommand& T) { return T.ListedAfter(T.Elsewhere + "/Saved.ctrprj"); }},
        TCommand{"ViewLabels",
                 [](StoringCommand& T) {
                   T.MakeWindow();
                   // The first in the list: opening it stores nothing.
                   ASSERT_TRUE(T.Window->OpenProject(T.Listed.front()));
                   ClassLib::Testing::RunIdle();
                 },
                 [](StoringCommand& T) { T.Window->ViewLabelsAction->Execute(); },
                 {}},
        // Its placement, its splitter, its pages and its check boxes.
        TCommand{"CloseTheWindow",
                 [](StoringCommand& T) {
                   T.MakeWindow();
                   T.Window->SetBounds(30, 40, 900, 700);
                 },
                 [](StoringCommand& T) {
                   T.Window->Free();
                   T.Window = nullptr;
                   Glossdesk::MainForm = nullptr;
                 },
                 {}}),
    [](const ::testing::TestParamInfo<TCommand>& Info) { return std::string(Info.param.Name); });

// The very first start, on an empty registry, stores every default (the
// window's placement, its pages, the reopen list's key) before the window
// shows: once, as a command does.
using FirstStart = TWorldTest;

TEST_F(FirstStart, ReplacesTheSettingsFileOnceOnAnEmptyRegistry) {
  Glossdesk::GlobalsModule->Free();
  Glossdesk::GlobalsModule = nullptr;
  Platform::Testing::SetRegistryFolder(MakeFolder(Scratch / "empty registry"));
  const char* const Arguments[] = {"Glossdesk", "/NS"};
  Glossdesk::SetCommandLine(2, Arguments);
  const long Replaced = Platform::Testing::RegistryReplacementCount();
  std::unique_ptr<ClassLib::TForm, ClassLib::TComponentFree> Splash;
  Glossdesk::CreateEditorForms(*App, Splash);
  EXPECT_EQ(Platform::Testing::RegistryReplacementCount() - Replaced, 1);
  EXPECT_EQ(Splash, nullptr);
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
  ClassLib::TRegistry Registry;
  EXPECT_TRUE(Registry.OpenKey(Glossdesk::GlobalsModule->RegistryKey->GetKey(), false));
  Glossdesk::MainForm->Free();
  Glossdesk::MainForm = nullptr;
  Glossdesk::SearchForm = nullptr;
}

} // namespace
