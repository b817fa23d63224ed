// One session of the editor as its user has it: the built program, started
// as scripts/run.sh starts it (with "/NS", no splash), on a private X server
// (Xvfb) with a window manager (openbox), and driven by keys alone
// (xdotool). A new project gets two
// forms and a text list imported, a language, typed captions and texts; a
// translator's file goes out and comes back translated; the project is saved
// under a name, the program ended, started again and the project reopened by
// Ctrl+L, its values read back from the fields over the clipboard; then the
// language database and a translator's file are exported. The files are
// finally read with the model's own readers: they hold what was typed.
// A second test sends the program SIGSEGV and reads the error in the built
// reporter's window. Skipped where Xvfb, xdotool or openbox is missing.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/System/Process.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LanguageDatabase.h"
#include "tests/support/ProgramWorld.h"
#include "tests/support/Programs.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WaitForFile.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TestSupport::TEnvironmentVariable;

const std::string Title = "Glossdesk v1.04";

// What is typed in the session, and what the translator writes.
const std::string ProjectID = "PocketNotes";
const std::string ProjectLabel = "Pocket Notes";
const std::string NoteCaption = "My Pocket Notes";
const std::string SaveCaption = "Save the note";
const std::string SaveHint = "Keeps the note on disk";
const std::string NotFoundText = "No note holds that text.";
const std::string NoteCaptionDE = "Meine Notizen";
const std::string SaveCaptionDE = "Notiz speichern";
const std::string SaveHintDE = "Schreibt die Notiz auf die Platte";
const std::string NotFoundTextDE = "Keine Notiz enthält diesen Text.";

// The component of Form with identifier ID; the text of the project's first
// text list with identifier ID.
Translation::TComponentPointer ComponentOf(Translation::TFormPointer Form, const std::string& ID) {
  const int Index = Form->GetComponentIndex(ID);
  EXPECT_GE(Index, 0) << ID;
  return Form->GetComponent(Index < 0 ? 0 : Index);
}
Translation::TTextPointer TextOf(Translation::TTranslationProject& Project, const std::string& ID) {
  Translation::TTextListPointer List = Project.GetTextList(0);
  for (int Index = 0; Index < List->Count(); ++Index)
    if (List->Get(Index)->GetID() == ID)
      return List->Get(Index);
  ADD_FAILURE() << "no text " << ID;
  return List->Get(0);
}

// What the translator does in the returned file: German for what was typed,
// each edit raising the item's German version as the editor does.
void Translate(const std::string& Path) {
  Translation::TTranslationProject File{FileUtils::TFileName(Path)};
  const std::string DE = File.GetSecondLanguage();
  ASSERT_EQ(DE, "DE");
  Translation::TFormPointer Note = File.GetForm("NoteForm");
  Note->SetCaption(DE, NoteCaptionDE);
  Note->SetVersion(DE, Note->GetVersion(DE) + 1);
  Translation::TComponentPointer Save = ComponentOf(Note, "SaveButton");
  Save->SetCaption(DE, SaveCaptionDE);
  Save->SetHint(DE, SaveHintDE);
  Save->SetVersion(DE, Save->GetVersion(DE) + 1);
  Translation::TTextPointer NotFound = TextOf(File, "NotFound$Explanation");
  NotFound->SetText(DE, NotFoundTextDE);
  NotFound->SetVersion(DE, NotFound->GetVersion(DE) + 1);
  File.Close();
}

// The typed values in the source language and their translations in
// German, in a project or a translator's file; the rest as imported.
void ExpectTypedAndTranslated(Translation::TTranslationProject& Project) {
  EXPECT_EQ(Project.GetID(), ProjectID);
  EXPECT_EQ(Project.GetDefaultLanguage(), "EN");
  ASSERT_EQ(Project.FormCount(), 2);
  EXPECT_EQ(Project.GetForm(0)->GetID(), "FindForm");
  Translation::TFormPointer Note = Project.GetForm(1);
  EXPECT_EQ(Note->GetID(), "NoteForm");
  EXPECT_EQ(Note->GetCaption(""), NoteCaption);
  EXPECT_EQ(Note->GetCaption("DE"), NoteCaptionDE);
  Translation::TComponentPointer Save = ComponentOf(Note, "SaveButton");
  EXPECT_EQ(Save->GetCaption("").Get(), SaveCaption);
  EXPECT_EQ(Save->GetHint("").Get(), SaveHint);
  EXPECT_EQ(Save->GetCaption("DE").Get(), SaveCaptionDE);
  EXPECT_EQ(Save->GetHint("DE").Get(), SaveHintDE);
  // Untouched: as the form file has it, without a translation.
  EXPECT_EQ(ComponentOf(Note, "CloseButton")->GetCaption("").Get(), "&Close");
  EXPECT_EQ(ComponentOf(Note, "CloseButton")->GetCaption("DE").Get(), "");
  EXPECT_EQ(Project.GetForm(0)->GetCaption(""), "Find in notes");
  ASSERT_EQ(Project.TextListCount(), 1);
  EXPECT_EQ(TextOf(Project, "NotFound$Explanation")->GetText("").Get(), NotFoundText);
  EXPECT_EQ(TextOf(Project, "NotFound$Explanation")->GetText("DE").Get(), NotFoundTextDE);
  EXPECT_EQ(TextOf(Project, "NotFound$Label")->GetText("").Get(), "Nothing found");
}

class EditorSession : public TestSupport::TProgramOnADisplayTest {
protected:
  EditorSession() : TProgramOnADisplayTest("EditorSessionRealDisplayTests") {}

  void SetUp() override {
    TProgramOnADisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    fs::create_directories(Scratch / "data");
    fs::create_directories(Scratch / "work");
    for (const char* File : {"NoteForm.dfm", "FindForm.dfm", "Messages.xml"})
      fs::copy_file(fs::path(EXAMPLE_SOURCES) / File, fs::path(Scratch / "work") / File);
  }

  // ---- The program and its windows -----------------------------------------

  void Start(const std::vector<std::string>& Files = {}) {
    std::vector<std::string> Arguments = {"/NS"};
    Arguments.insert(Arguments.end(), Files.begin(), Files.end());
    Pid = Platform::StartProcess(GLOSSDESK_PROGRAM, Arguments);
    ASSERT_GT(Pid, 0);
  }

  // Waits until the program has ended; its exit code.
  int WaitForExit() {
    int Code = Platform::StillActiveExitCode;
    const auto End = std::chrono::steady_clock::now() + Limit;
    while ((Code = Platform::PeekProcessExitCode(Pid)) == Platform::StillActiveExitCode &&
           std::chrono::steady_clock::now() < End)
      std::this_thread::sleep_for(50ms);
    Pid = -1;
    return Code;
  }

  // Ends the program by File > Exit (the menu's last item) and waits for its
  // exit code.
  void Exit() {
    OpenFileMenu();
    Keys({"Up", "Return"});
    ASSERT_EQ(WaitForExit(), 0) << "the program did not end normally after File > Exit";
  }

  // The number of the program's windows that show.
  int ShownWindows() {
    const std::string Ids = Ask("search --onlyvisible --pid " + std::to_string(Pid));
    int Count = Ids.empty() ? 0 : 1;
    for (char C : Ids)
      Count += C == '\n' ? 1 : 0;
    return Count;
  }

  // Alt+F, and waits until the File menu shows: one window of the program's
  // more than before, so that the next keys go to the menu.
  void OpenFileMenu() {
    const int Before = ShownWindows();
    Keys({"alt+f"});
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (ShownWindows() <= Before) {
      ASSERT_LT(std::chrono::steady_clock::now(), End) << "Alt+F opened no menu";
      std::this_thread::sleep_for(50ms);
    }
  }

  void Repeat(const std::string& Name, int Count) { Keys(std::vector<std::string>(Count, Name)); }

  // Text typed key by key.
  void Text(const std::string& Typed) {
    ASSERT_EQ(TestSupport::RunProgram(Xdotool, {"type", "--delay", "40", "--", Typed}), 0);
  }

  // A file dialog that holds the keyboard takes the whole name at once.
  void ChooseFile(const std::string& Path) {
    Keys({"ctrl+a"});
    Text(Path);
    Keys({"Return"});
  }

  // Selects all of the focused field and copies it (Ctrl+A, Ctrl+C: the
  // Edit menu's actions); what the clipboard then holds, once Done holds for
  // it or the time is up.
  std::string Copy(const std::function<bool(const std::string&)>& Done) {
    Keys({"ctrl+a", "ctrl+c"});
    const auto End = std::chrono::steady_clock::now() + Limit;
    std::string Held;
    while (std::chrono::steady_clock::now() < End) {
      QCoreApplication::processEvents();
      Held = QGuiApplication::clipboard()->text().toStdString();
      if (Done(Held))
        break;
      std::this_thread::sleep_for(100ms);
    }
    return Held;
  }

  // Whether the focused field shows Expected, copied by keys.
  bool Shows(const std::string& Expected) {
    const std::string Held = Copy([&](const std::string& Text) { return Text == Expected; });
    if (Held == Expected)
      return true;
    ADD_FAILURE() << "the field shows \"" << Held << "\", not \"" << Expected << "\"";
    return false;
  }

  // ---- The steps of a session -----------------------------------------------
  // Each takes the keyboard where the one before left it.

  const std::string Work = Scratch / "work";
  const std::string Main = Title + " - [New Project]";
  const std::string Saved = Title + " - [PocketNotes]";
  const std::string Project = Work + "/PocketNotes.ctrprj";
  const std::string Database = Work + "/PocketNotes.cldb";
  const std::string Outgoing = Work + "/Outgoing.ctrf";
  const std::string Returned = Work + "/Again.ctrf";

  // The program started, its main window holding the keyboard.
  void StartEditor() {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(WaitForFocus(Title), "");
  }

  // Ctrl+N in English; the project's identifier and label typed, German
  // added.
  void MakeNewProject() {
    Keys({"ctrl+n"});
    ASSERT_NE(WaitForFocus("Select Default Language"), "");
    Keys({"Return"}); // English, offered first
    ASSERT_NE(WaitForFocus(Main), "");
    // The tree holds the keyboard on the project node; Tab goes to the
    // project's identifier, then its label.
    Keys({"Tab"});
    Text(ProjectID);
    Keys({"Tab"});
    Text(ProjectLabel);
    // Ctrl+I on the project node adds a language; the dialog's list finds it
    // by its name.
    Keys({"ctrl+i"});
    ASSERT_NE(WaitForFocus("Add Language"), "");
    Text("German");
    Keys({"Return"});
    ASSERT_NE(WaitForFocus(Main), "");
  }

  // Both forms from their files at once, on the "Forms" node; named in the
  // order of the folder's list, which the dialog may give them in instead.
  // Then the text list on the "Text Lists" node, below the two forms.
  void ImportFormsAndTextList() {
    Keys({"shift+Tab", "shift+Tab", "Down"});
    Keys({"shift+ctrl+f"});
    ASSERT_NE(WaitForFocus("Select forms to import"), "");
    ChooseFile(Work + "/");
    Text("\"FindForm.dfm\" \"NoteForm.dfm\"");
    Keys({"Return"});
    ASSERT_NE(WaitForFocus(Main), "");
    Repeat("Down", 3);
    Keys({"shift+ctrl+l"});
    ASSERT_NE(WaitForFocus("Import Text List"), "");
    ChooseFile(Work + "/Messages.xml");
    ASSERT_NE(WaitForFocus(Main), "");
  }

  // The caption of NoteForm (the third field of its page), the caption and
  // the hint of its SaveButton (fields 5 and 8) and the text
  // NotFound$Explanation (field 4), the last of the list.
  void TypeValues() {
    Repeat("Up", 2);
    Repeat("Tab", 3);
    Keys({"ctrl+a"});
    Text(NoteCaption);
    Repeat("shift+Tab", 3);
    Keys({"Right"});
    Repeat("Down", 4); // Images, Text Lists, Message Lists, Components
    Keys({"Right"});
    Repeat("Down", 4); // TitleLabel, TitleEdit, PinnedCheck, SaveButton
    Repeat("Tab", 5);
    Keys({"ctrl+a"});
    Text(SaveCaption);
    Repeat("Tab", 3);
    Keys({"ctrl+a"});
    Text(SaveHint);
    Repeat("shift+Tab", 8);
    Repeat("Down", 10);
    Repeat("Tab", 4);
    Keys({"ctrl+a"});
    Text(NotFoundText);
  }

  // Ctrl+E: a translator's file for German, the only language, at File; the
  // keyboard back at the window Window.
  void ExportTranslatorsFile(const std::string& File, const std::string& Window) {
    Keys({"ctrl+e"});
    const std::string Languages = WaitForFocus("Export Translator's File");
    ASSERT_NE(Languages, "");
    Keys({"Return"}); // German, the only one
    ASSERT_NE(WaitForFocus("Export Translator's File", Languages), "");
    ChooseFile(File);
    ASSERT_NE(WaitForFocus(Window), "");
    ASSERT_TRUE(TestSupport::WaitForFile(File, Limit));
    // The keyboard may come back before the export ends: the file is
    // complete once the editor lets go of it.
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (Translation::TTranslationProject::IsTranslationProjectOpen(FileUtils::TFileName(File)) &&
           std::chrono::steady_clock::now() < End)
      std::this_thread::sleep_for(10ms);
  }

  // A translator's file for German goes out, comes back translated and is
  // taken in.
  void ExchangeTranslatorsFile() {
    ASSERT_NO_FATAL_FAILURE(ExportTranslatorsFile(Outgoing, Main));
    ASSERT_NO_FATAL_FAILURE(Translate(Outgoing));
    Keys({"shift+ctrl+i"});
    const std::string Import = WaitForFocus("Import Translator's File");
    ASSERT_NE(Import, "");
    ChooseFile(Outgoing);
    ASSERT_NE(WaitForFocus("Import Translator's File", Import),
              ""); // "The file was successfully imported."
    Keys({"Return"});
    ASSERT_NE(WaitForFocus(Main), "");
  }

  // File > Save As: New, Open, Save, Save As (Reopen is empty and skipped).
  void SaveAs() {
    ASSERT_NO_FATAL_FAILURE(OpenFileMenu());
    Repeat("Down", 3);
    Keys({"Return"});
    ASSERT_NE(WaitForFocus("Save Translation Project"), "");
    ChooseFile(Work + "/PocketNotes"); // the extension is the dialog's
    ASSERT_NE(WaitForFocus(Saved), "");
    ASSERT_TRUE(fs::exists(Project));
  }

  // Ctrl+L reopens the project, whose fields show what was typed.
  void ReopenAndReadBack() {
    Keys({"ctrl+l"});
    ASSERT_NE(WaitForFocus(Saved), "");
    Keys({"Tab"});
    EXPECT_TRUE(Shows(ProjectID));
    Keys({"Tab"});
    EXPECT_TRUE(Shows(ProjectLabel));
    Repeat("shift+Tab", 2);
    Repeat("Down", 3); // Forms, FindForm, NoteForm
    Repeat("Tab", 3);
    EXPECT_TRUE(Shows(NoteCaption));
    Repeat("shift+Tab", 3);
    Keys({"Right"});
    Repeat("Down", 4);
    Keys({"Right"});
    Repeat("Down", 4);
    Repeat("Tab", 5);
    EXPECT_TRUE(Shows(SaveCaption));
    Repeat("Tab", 3);
    EXPECT_TRUE(Shows(SaveHint));
    Repeat("shift+Tab", 8);
    Repeat("Down", 3); // CloseButton, Text Lists, Messages
    Keys({"Right"});
    Repeat("Down", 7); // Images and six texts
    Repeat("Tab", 4);
    EXPECT_TRUE(Shows(NotFoundText));
  }

  // The language database, under the name the dialog proposes in the folder
  // typed before it.
  void ExportLanguageDB() {
    Keys({"ctrl+alt+e"});
    ASSERT_NE(WaitForFocus("Export Language DB"), "");
    ChooseFile(Database);
    ASSERT_NE(WaitForFocus(Saved), "");
    ASSERT_TRUE(TestSupport::WaitForFile(Database, Limit));
  }
};

// The saved project and the translator's file of the reopened one hold what
// was typed and translated.
void ExpectProjectAndTranslatorsFile(const std::string& Project, const std::string& Returned) {
  {
    Translation::TTranslationProject Read{FileUtils::TFileName(Project)};
    EXPECT_EQ(Read.GetType(), Translation::TTranslationProject::TRANSLATION_PROJECT);
    EXPECT_EQ(Read.GetLabel().Get(), ProjectLabel);
    ASSERT_EQ(Read.LanguageCount(), 1);
    EXPECT_EQ(Read.GetLanguage(0), "DE");
    EXPECT_TRUE(Read.IsLanguageSelected(0));
    ExpectTypedAndTranslated(Read);
  }
  Translation::TTranslationProject Read{FileUtils::TFileName(Returned)};
  EXPECT_EQ(Read.GetType(), Translation::TTranslationProject::TRANSLATORS_FILE);
  EXPECT_EQ(Read.GetSecondLanguage(), "DE");
  ExpectTypedAndTranslated(Read);
}

// The database: the source under English, then German, each with the typed
// values under their keys.
void ExpectLanguageDB(const std::string& Database) {
  const std::vector<TestSupport::TLanguageTable> Tables =
      TestSupport::ReadLanguageDatabase(TestSupport::ReadWholeFile(Database));
  ASSERT_EQ(Tables.size(), 2u);
  std::map<std::string, std::map<std::string, std::string>> Strings;
  for (const TestSupport::TLanguageTable& Table : Tables)
    for (const auto& [Key, Value] : Table.Strings)
      Strings[Table.Code][Key] = Value;
  EXPECT_EQ(Tables[0].Code, "EN");
  EXPECT_EQ(Tables[1].Code, "DE");
  const std::map<std::string, std::pair<std::string, std::string>> Expected = {
      {"#NoteForm", {NoteCaption, NoteCaptionDE}},
      {"#NoteForm:SaveButton$C", {SaveCaption, SaveCaptionDE}},
      {"#NoteForm:SaveButton$H", {SaveHint, SaveHintDE}},
      {"NotFound$Explanation", {NotFoundText, NotFoundTextDE}},
      // Not translated: German has the source text.
      {"#NoteForm:CloseButton$C", {"&Close", "&Close"}},
  };
  for (const auto& [Key, Values] : Expected) {
    EXPECT_EQ(Strings["EN"][Key], Values.first) << Key;
    EXPECT_EQ(Strings["DE"][Key], Values.second) << Key;
  }
}

TEST_F(EditorSession, NewImportTypeTranslateSaveReopenAndExportByKeys) {
  // First run: a new project, saved under a name.
  ASSERT_NO_FATAL_FAILURE(StartEditor());
  ASSERT_NO_FATAL_FAILURE(MakeNewProject());
  ASSERT_NO_FATAL_FAILURE(ImportFormsAndTextList());
  ASSERT_NO_FATAL_FAILURE(TypeValues());
  ASSERT_NO_FATAL_FAILURE(ExchangeTranslatorsFile());
  ASSERT_NO_FATAL_FAILURE(SaveAs());
  ASSERT_NO_FATAL_FAILURE(Exit());
  // Second run: the project reopened, then both exports.
  ASSERT_NO_FATAL_FAILURE(StartEditor());
  ASSERT_NO_FATAL_FAILURE(ReopenAndReadBack());
  ASSERT_NO_FATAL_FAILURE(ExportLanguageDB());
  ASSERT_NO_FATAL_FAILURE(ExportTranslatorsFile(Returned, Saved));
  ASSERT_NO_FATAL_FAILURE(Exit());
  // The files, read with the model's own readers.
  ExpectProjectAndTranslatorsFile(Project, Returned);
  ExpectLanguageDB(Database);
}

// The work copies in the temporary folder (the scratch folder).
std::vector<fs::path> WorkCopies(const std::string& Folder) {
  std::vector<fs::path> Copies;
  for (const auto& Entry : fs::directory_iterator(Folder))
    if (Entry.path().extension() == ".~TRPRJ")
      Copies.push_back(Entry.path());
  return Copies;
}

// A crash: the program showing the sample project is sent SIGSEGV from
// outside, and the built reporter beside it shows the error.
TEST_F(EditorSession, SegvFromOutsideEndsWithCode3AndTheReporterShowsTheSignal) {
  // The sanitized build leaves fatal signals to the sanitizers unless told.
  TEnvironmentVariable SignalReport{"GLOSSDESK_SIGNAL_REPORT_UNDER_SANITIZERS", "1"};
  const std::string Project = Scratch / "work/Notepad.ctrprj";
  fs::copy_file(EXAMPLE_PROJECT, Project);
  Start({Project});
  ASSERT_NE(WaitForFocus(Title + " - [Notepad]"), "");
  ASSERT_EQ(WorkCopies(Scratch.Path()).size(), 1u);
  // Unsaved work: the project's identifier changed in its field (the tree
  // holds the keyboard on the project node; Tab goes to the identifier).
  Keys({"Tab"});
  Text("Unsaved");
  ASSERT_TRUE(Shows("Unsaved"));

  ASSERT_EQ(kill(Pid, SIGSEGV), 0);
  EXPECT_EQ(WaitForExit(), 3);
  // Nothing was saved: the work copy stays, as after a kill, and the
  // project file is as it was.
  EXPECT_EQ(WorkCopies(Scratch.Path()).size(), 1u);
  EXPECT_TRUE(TestSupport::ReadWholeFile(Project) == TestSupport::ReadWholeFile(EXAMPLE_PROJECT))
      << "the project file was written";

  // The reporter's error text, reached from its Report button by Shift+Tab.
  ASSERT_NE(WaitForFocus(Title + " - Internal program error"), "");
  Keys({"shift+Tab"});
  const std::string Start = "Error: The signal SIGSEGV was sent to the program by process " +
                            std::to_string(getpid()) +
                            "\nException name: SIGSEGV\nInstruction address: ";
  // The report's file comes first, the error after a blank line.
  const auto ShowsTheSignal = [&](const std::string& Text) {
    return Text.starts_with("Report file: ") && Text.find("\n" + Start) != std::string::npos;
  };
  const std::string Shown = Copy(ShowsTheSignal);
  EXPECT_TRUE(ShowsTheSignal(Shown)) << Shown;
  Keys({"Escape"});
}

} // namespace
