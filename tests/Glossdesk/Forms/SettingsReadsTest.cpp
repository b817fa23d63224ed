// What the editor reads of its settings changes nothing of them: the reopen
// list's load, a view switch, a dialog's remembered folder and a window's
// place, each on a settings file that holds none of their keys, within a
// command's changes and outside any. A read that made its missing key would
// write the file anew: a damaged one rewritten and kept aside, and told, by
// a mere look.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Controls/Componentsavers.h"
#include "Controls/FormStateSaver.h"
#include "Controls/RegistryKey.h"
#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/ProjectFiles.h"
#include "Glossdesk/Include/Cpp/Settings.h"
#include "Include/Cpp/Menues/ReopenList.h"
#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/System/Registry.h"
#include "tests/Glossdesk/Forms/MainWindowFixture.h"
#include "tests/support/GuiTest.h"

namespace {

using namespace ClassLib;
using TestSupport::TOwned;

// The editor's settings notices tell what a read would have written: no box
// may come.
class SettingsReads : public MainWindowTests::TWorldTest {
protected:
  void SetUp() override {
    TWorldTest::SetUp();
    TFormStateSaver::RegisterComponentSaver(&SaverClass<TFormSaver>);
  }
  void TearDown() override {
    TFormStateSaver::UnRegisterComponentSavers();
    TWorldTest::TearDown();
  }
};

TEST_F(SettingsReads, ReadingTheSettingsChangesNothingOfThem) {
  const struct {
    const char* What;
    std::function<void(TRegistryKey* Key)> Read;
  } Reads[] = {
      {"the reopen list's load",
       [](TRegistryKey* Key) { TReopenList List(Key->GetKey() + "File History", "H"); }},
      {"a view switch",
       [](TRegistryKey* Key) {
         const Glossdesk::TSettings Settings(Key);
         EXPECT_TRUE(Settings.GetViewIDs()) << "the default";
       }},
      {"a dialog's folder",
       [](TRegistryKey*) {
         TOwned<TOpenDialog> Dialog(new TOpenDialog(nullptr));
         Glossdesk::LoadInitialDirDialog(Dialog.get(), "Open/Save Project");
       }},
      {"a window's place",
       [](TRegistryKey* Key) {
         TOwned<TestSupport::TResourceForm> Form(new TestSupport::TResourceForm(nullptr));
         TFormStateSaver* Saver = nullptr;
         Form->ReadResource([&] {
           Form->SetName("PlacedForm");
           Saver = new TFormStateSaver(Form.get());
           Saver->SetName("FormStateSaver");
           Saver->SetKey(Key);
         });
         // Loaded with the form; what it would store as the form goes is no
         // read.
         Saver->SetEnabled(false);
       }},
  };
  const std::string Folder = Scratch / "registry";
  const std::string File = Folder + "/Registry.txt";
  const std::string Damaged = "CALMORA-REGISTRY 1\n[Software\\Other]\nV=int:oops\n";
  for (const auto& Read : Reads)
    for (const bool InACommand : {false, true}) {
      SCOPED_TRACE(std::string(Read.What) + (InACommand ? ", in a command" : ""));
      std::filesystem::remove_all(Folder);
      std::filesystem::create_directories(Folder);
      TestSupport::WriteWholeFile(File, Damaged);
      const long Replaced = Platform::Testing::RegistryReplacementCount();
      if (InACommand) {
        TRegistryBatch Command;
        Read.Read(Glossdesk::GlobalsModule->RegistryKey);
        Command.Commit();
      } else {
        Read.Read(Glossdesk::GlobalsModule->RegistryKey);
      }
      EXPECT_EQ(Platform::Testing::RegistryReplacementCount(), Replaced);
      EXPECT_EQ(TestSupport::ReadWholeFile(File), Damaged);
      EXPECT_FALSE(std::filesystem::exists(Folder + "/Registry.damaged-1.txt"));
      EXPECT_TRUE(Boxes->GetShown().empty());
    }
}

} // namespace
