// How often each command of the main window replaces the settings file: at
// most once, with all that it stores, however much that is (a full reopen
// list moved along by one file, the folder of a file dialog, the window's
// placement); a command that shows a dialog once before the dialog, with
// what it stored so far, and once more at most. The editor has run before,
// so its keys are there. And two editors on one settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Glossdesk/Forms/SearchGUI.h"
#include "Glossdesk/Forms/SelectDefaultLangGUI.h"
#include "Glossdesk/Start.h"
#include "Include/Cpp/Menues/ReopenList.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/ClassLib/ShellAPI.h"
#include "Platform/System/Registry.h"
#include "tests/Glossdesk/Forms/MainWindowFixture.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

using namespace MainWindowTests;
using TNames = std::vector<std::string>;

class SettingsStores : public TMainWindowTest {
protected:
  void SetUp() override {
    // A first run made the editor's keys; then ten projects were opened
    // through the file dialog, the first of them last.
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
    // Their file dialog kept its folder.
    ClassLib::TRegistry Registry;
    Registry.OpenKeyForWriting(Glossdesk::GlobalsModule->RegistryKey->GetKey() + "Last Dir");
    Registry.WriteString("Open/Save Project", Files);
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

  // The reopen list as the settings file holds it, whatever this process
  // has yet to write.
  static TNames ListedInTheFile() {
    bool Damaged = false;
    const Platform::TRegistryData Data = Platform::TRegistryData::Parse(
        TestSupport::ReadWholeFile(Platform::GetUserRegistryPath()), Damaged);
    TNames Names;
    for (int Index = 0; Index < 10; ++Index)
      if (const auto* Value = Data.FindValue(Key(), "H" + std::to_string(Index)))
        Names.push_back(Value->Text);
    return Names;
  }
  // The default-language dialog of File > New answered with English, after
  // noting how often the settings file was replaced until it came up and
  // which reopen list the file held then.
  void AnswerTheLanguageDialog() {
    Modals->Expect("SelectDefaultLangForm", [this](ClassLib::TCustomForm& Form) {
      AtDialog = Platform::Testing::RegistryReplacementCount();
      ListedAtDialog = ListedInTheFile();
      auto& Dialog = static_cast<Glossdesk::TSelectDefaultLangForm&>(Form);
      Dialog.LangCB->SetItemIndex(Dialog.LangCB->GetItems()->IndexOf("English"));
      Dialog.OKBtn->Click();
    });
  }
  // An unsaved new project with a change: File > New answers "Save changes?"
  // with Yes and Save As with Saved.
  void UnsavedProjectToBeSavedAs() {
    MakeWindow();
    NewProject();
    Modify();
    Boxes->Expect("Save changes?", Utils::IDYES);
    Dialogs().Expect("Save Translation Project", {Saved});
  }

  TNames Listed; // the reopen list, newest first
  std::string Elsewhere = MakeFolder(Scratch / "elsewhere");
  std::string New = WriteProject(Elsewhere + "/New.ctrprj");
  std::string Saved = Elsewhere + "/Saved.ctrprj";
  long AtDialog = -1; // the replacements counted while a dialog came up
  TNames ListedAtDialog;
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
  using SettingsStores::AnswerTheLanguageDialog;
  using SettingsStores::Dialogs;
  using SettingsStores::Elsewhere;
  using SettingsStores::Files;
  using SettingsStores::Listed;
  using SettingsStores::ListedAfter;
  using SettingsStores::MakeWindow;
  using SettingsStores::Modals;
  using SettingsStores::New;
  using SettingsStores::Saved;
  using SettingsStores::UnsavedProjectToBeSavedAs;
  using SettingsStores::Window;
  using TGuiTest::Boxes;
};

TEST_P(StoringCommand, ReplacesTheSettingsFileOnceWithAllThatItStores) {
  const TCommand& Command = GetParam();
  if (Command.Before)
    Command.Before(*this);
  const long Replaced = Platform::Testing::RegistryReplacementCount();
  Command.Run(*this);
  const long Now = Platform::Testing::RegistryReplacementCount();
  RecordProperty("replacements", static_cast<int>(Now - Replaced));
  if (AtDialog >= 0)
    RecordProperty("replacements_before_the_dialog", static_cast<int>(AtDialog - Replaced));
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
  const TNames List = Command.List ? Command.List(*this) : Listed;
  // A dialog within the command: what the command stored before it is in
  // the file while it is up, in one replacement, and the rest is one more
  // at most.
  if (AtDialog >= 0) {
    EXPECT_EQ(AtDialog - Replaced, 1);
    EXPECT_LE(Now - AtDialog, 1);
    EXPECT_EQ(ListedAtDialog, List);
  } else {
    EXPECT_EQ(Now - Replaced, 1);
  }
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
        // A project dropped on the window, as the one open over an unsaved
        // project: the save's folder and entry and the dropped file's entry.
        TCommand{"DropOntoAnUnsavedProject",
                 [](StoringCommand& T) { T.UnsavedProjectToBeSavedAs(); },
                 [](StoringCommand& T) {
                   ClassLib::Testing::DropFiles(T.Window, {T.New});
                   EXPECT_EQ(T.Window->GetProject()->GetFileName().GetFileName(), T.New);
                 },
                 [](StoringCommand& T) {
                   TNames Names = T.ListedAfter(T.Saved);
                   Names.insert(Names.begin(), T.New);
                   Names.pop_back();
                   return Names;
                 }},
        // Code that the layer runs as an event (a widget's signal, a timer)
        // storing twice: a switch of the view and a project's entry.
        TCommand{"TwoStoresRunAsAnEvent",
                 [](StoringCommand& T) {
                   T.MakeWindow();
                   ASSERT_TRUE(T.Window->OpenProject(T.Listed.front()));
                   ClassLib::Testing::RunIdle();
                 },
                 [](StoringCommand& T) {
                   ClassLib::RunAsEvent(T.Window, [&T] {
                     T.Window->ViewLabelsAction->Execute();
                     ASSERT_TRUE(T.Window->OpenProject(T.New));
                   });
                 },
                 [](StoringCommand& T) { return T.ListedAfter(T.New); }},
        // File > New over an unsaved project saved as another file: the save
        // stores before the default-language dialog comes up.
        TCommand{"NewOverAnUnsavedProjectSavedAs",
                 [](StoringCommand& T) {
                   T.UnsavedProjectToBeSavedAs();
                   T.AnswerTheLanguageDialog();
                 },
                 [](StoringCommand& T) {
                   T.Window->NewAction->Execute();
                   EXPECT_TRUE(T.Window->IsUnsaved());
                 },
                 [](StoringCommand& T) { return T.ListedAfter(T.Saved); }},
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

// Whether a byte came through Fd within a minute: a process that hangs
// fails the test instead of holding it up. The stall watch's signal breaks
// the wait, which goes on.
bool HeardFrom(int Fd, char& Byte) {
  pollfd Waiting{Fd, POLLIN, 0};
  int Ready;
  while ((Ready = poll(&Waiting, 1, 60 * 1000)) == -1 && errno == EINTR) {
  }
  return Ready == 1 && read(Fd, &Byte, 1) == 1;
}

// The steps of two editors on one settings file: A saves a new project under
// a name of its own, and while A's default-language dialog is up, editor B
// lists another project first. Both stay listed.
TEST_F(SettingsStores, AnEntryThatAnotherEditorStoresWhileADialogIsUpStays) {
  const std::string Other = WriteProject(Files + "/Other.ctrprj");
  UnsavedProjectToBeSavedAs();
  Modals->Expect("SelectDefaultLangForm", [&](ClassLib::TCustomForm& Form) {
    TestSupport::TOtherProcess EditorB([&] {
      TReopenList List(Key(), "H");
      List.Add(Other);
      return true;
    });
    EXPECT_TRUE(EditorB.BodySucceeded());
    static_cast<Glossdesk::TSelectDefaultLangForm&>(Form).OKBtn->Click();
  });
  Window->NewAction->Execute();
  TNames Expected = ListedAfter(Saved);
  Expected.insert(Expected.begin(), Other);
  Expected.pop_back();
  EXPECT_EQ(StoredList(), Expected);
}

// The editor ends by a signal while a dialog is up after a Save As (in a
// process of its own): what the Save As stored is in the settings file.
TEST_F(SettingsStores, AnEditorKilledWhileADialogIsUpKeepsWhatItStoredBefore) {
  int Ready[2];
  ASSERT_EQ(pipe(Ready), 0);
  const pid_t Editor = fork();
  ASSERT_NE(Editor, -1);
  if (Editor == 0) {
    close(Ready[0]);
    UnsavedProjectToBeSavedAs();
    Modals->Expect("SelectDefaultLangForm", [&](ClassLib::TCustomForm&) {
      (void)!write(Ready[1], "y", 1);
      for (;;)
        pause();
    });
    Window->NewAction->Execute();
    _exit(1);
  }
  close(Ready[1]);
  char Byte = 0;
  const bool Up = HeardFrom(Ready[0], Byte);
  close(Ready[0]);
  kill(Editor, SIGKILL);
  int Status = 0;
  ASSERT_EQ(waitpid(Editor, &Status, 0), Editor);
  ASSERT_TRUE(Up) << "the dialog did not come up";
  EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
  EXPECT_EQ(StoredList(), ListedAfter(Saved));
  ClassLib::TRegistry Registry;
  ASSERT_TRUE(
      Registry.OpenKey(Glossdesk::GlobalsModule->RegistryKey->GetKey() + "Last Dir", false));
  EXPECT_EQ(Registry.ReadString("Open/Save Project"), Elsewhere);
}

// An editor in a process of its own, forked from the test's with its
// application and world: it takes each step it is told, one at a time, and
// says whether the step went through.
class TEditorProcess {
public:
  explicit TEditorProcess(std::function<bool(char Step)> Take) {
    int Steps[2], Answers[2];
    if (pipe(Steps) != 0 || pipe(Answers) != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    MChild = fork();
    if (MChild == 0) {
      close(Steps[1]);
      close(Answers[0]);
      // An instance hears the others on a channel of its own.
      ClassLib::StopMessageChannel();
      ClassLib::StartMessageChannel();
      char Step = 0;
      while (read(Steps[0], &Step, 1) == 1 && Step != 'q') {
        const char Answer = Take(Step) ? 'y' : 'n';
        (void)!write(Answers[1], &Answer, 1);
      }
      _exit(0);
    }
    close(Steps[0]);
    close(Answers[1]);
    MSteps = Steps[1];
    MAnswers = Answers[0];
  }
  ~TEditorProcess() {
    if (MChild <= 0)
      return;
    (void)!write(MSteps, "q", 1);
    close(MSteps);
    close(MAnswers);
    if (MHung)
      kill(MChild, SIGKILL);
    int Status = 0;
    waitpid(MChild, &Status, 0);
  }
  TEditorProcess(const TEditorProcess&) = delete;
  TEditorProcess& operator=(const TEditorProcess&) = delete;

  void Tell(char Step) { (void)!write(MSteps, &Step, 1); }
  // Whether the step told last went through.
  bool Done() {
    char Answer = 0;
    MHung = MHung || !HeardFrom(MAnswers, Answer);
    return !MHung && Answer == 'y';
  }

private:
  bool MHung = false;
  pid_t MChild = -1;
  int MSteps = -1;
  int MAnswers = -1;
};

// Two editors: each step told to both at once.
void TellBoth(TEditorProcess& A, TEditorProcess& B, char Step) {
  A.Tell(Step);
  B.Tell(Step);
  const bool DoneA = A.Done();
  const bool DoneB = B.Done();
  ASSERT_TRUE(DoneA && DoneB) << "step " << Step;
}

// The values H0 to H9 as stored, "-" for a missing one.
TNames StoredValues() {
  ClassLib::TRegistry Registry;
  TNames Values(10, "-");
  if (Registry.OpenKey(Glossdesk::GlobalsModule->RegistryKey->GetKey() + "File History", false))
    for (int Index = 0; Index < 10; ++Index)
      if (Registry.ValueExists("H" + std::to_string(Index)))
        Values[Index] = Registry.ReadString("H" + std::to_string(Index));
  return Values;
}

// Two editors on one settings file open a project each, File > Open with
// Return in both at the same moment, round after round: the file lists both,
// without a gap and without a name twice.
TEST_F(SettingsStores, TwoEditorsThatOpenAtOnceKeepBothEntries) {
  constexpr int Rounds = 50;
  constexpr int ProjectsEach = 12; // more than the list holds
  for (const char* Editor : {"A", "B"})
    for (int Number = 0; Number < ProjectsEach; ++Number)
      WriteProject(Files + "/" + Editor + std::to_string(Number) + ".ctrprj");
  const auto Project = [this](const std::string& Editor, int Round) {
    return Files + "/" + Editor + std::to_string(Round % ProjectsEach) + ".ctrprj";
  };
  const auto Editor = [this, Project](const std::string& Name) {
    return [this, Project, Name, Round = 0](char Step) mutable {
      if (Step == 'w') {
        // Each its own temporary folder: the work copies' names are not
        // what this test is about.
        const std::string Own = MakeFolder(Temp + "/" + Name);
        setenv("TMP", Own.c_str(), 1);
        MakeWindow();
        return true;
      }
      const std::string File = Project(Name, Round++);
      Dialogs().Expect("Select file to open", {File});
      Window->OpenAction->Execute();
      ClassLib::Application->ProcessMessages();
      return Window->GetProject() != nullptr &&
             Window->GetProject()->GetFileName().GetFileName() == File;
    };
  };
  TEditorProcess A(Editor("A"));
  TEditorProcess B(Editor("B"));
  TellBoth(A, B, 'w');
  for (int Round = 0; Round < Rounds; ++Round) {
    SCOPED_TRACE("round " + std::to_string(Round));
    TellBoth(A, B, 'o');
    const TNames Values = StoredValues();
    const auto End = std::find(Values.begin(), Values.end(), "-");
    EXPECT_TRUE(std::all_of(End, Values.end(), [](const std::string& V) { return V == "-"; }))
        << "a gap";
    EXPECT_EQ(std::set<std::string>(Values.begin(), End).size(),
              static_cast<std::size_t>(End - Values.begin()))
        << "a name twice";
    EXPECT_NE(std::find(Values.begin(), End, Project("A", Round)), End);
    EXPECT_NE(std::find(Values.begin(), End, Project("B", Round)), End);
  }
}

// The main window's place as stored: left, top, width, height.
using TPlace = std::vector<int>;
std::string PlaceKey() {
  return Glossdesk::GlobalsModule->RegistryKey->GetKey() + "MainForm\\MainForm at " +
         std::to_string(ClassLib::Screen->GetWidth()) + "x" +
         std::to_string(ClassLib::Screen->GetHeight());
}
TPlace StoredPlace() {
  ClassLib::TRegistry Registry;
  TPlace Place;
  if (Registry.OpenKey(PlaceKey(), false))
    for (const char* Name : {"Left", "Top", "Width", "Height"})
      Place.push_back(Registry.ValueExists(Name) ? Registry.ReadInteger(Name) : -1);
  return Place;
}

// Two editors on one settings file close at the same moment, one after
// moving its window to the left, the other after making it shorter: the
// place stored is one window's, whole.
TEST_F(SettingsStores, TwoEditorsThatCloseAtOnceStoreOneWindowsWholePlace) {
  constexpr int Rounds = 50;
  // Room for the main window's least size.
  ClassLib::Testing::SetScreenSize(1280, 1024);
  ClassLib::Testing::SetWorkArea(ClassLib::Rect(0, 0, 1280, 1024));
  {
    ClassLib::TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(PlaceKey(), true));
    Registry.WriteInteger("Left", 100);
    Registry.WriteInteger("Top", 80);
    Registry.WriteInteger("Width", 700);
    Registry.WriteInteger("Height", 800);
    Registry.WriteBool("Maximized", false);
  }
  // A moves its window 7 pixels to one side or back, B shortens it by 5 or
  // lengthens it back.
  const auto Moved = [](TPlace Place) {
    Place[0] = Place[0] == 100 ? 107 : 100;
    return Place;
  };
  const auto Shortened = [](TPlace Place) {
    Place[3] = Place[3] == 800 ? 795 : 800;
    return Place;
  };
  const auto Editor = [this](std::function<TPlace(TPlace)> Change) {
    return [this, Change](char Step) {
      if (Step == 'w') {
        MakeWindow();
        const TPlace Place =
            Change({Window->GetLeft(), Window->GetTop(), Window->GetWidth(), Window->GetHeight()});
        Window->SetBounds(Place[0], Place[1], Place[2], Place[3]);
        return true;
      }
      Window->Free();
      Window = nullptr;
      Glossdesk::MainForm = nullptr;
      return true;
    };
  };
  TEditorProcess A(Editor(Moved));
  TEditorProcess B(Editor(Shortened));
  for (int Round = 0; Round < Rounds; ++Round) {
    SCOPED_TRACE("round " + std::to_string(Round));
    const TPlace Before = StoredPlace();
    TellBoth(A, B, 'w');
    TellBoth(A, B, 'c');
    const TPlace After = StoredPlace();
    EXPECT_TRUE(After == Moved(Before) || After == Shortened(Before))
        << "stored " << ::testing::PrintToString(After) << " after "
        << ::testing::PrintToString(Before);
  }
}

} // namespace
