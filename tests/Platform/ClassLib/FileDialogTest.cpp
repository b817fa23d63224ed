/*
 * Tests the file dialogs, the busy-display recorders and the timers against the fakes that
 * TGuiTest holds. Files answers each file dialog with the names typed into it, and Boxes answers
 * each message box, both scripted in order by chained Expect calls. Each Execute is then checked
 * for the full name it gives, the current folder it leaves and what was shown. Only
 * TheRealDialogLeavesThePixmapCacheAsItsLimitWas drops Files, so that the real dialog comes up and
 * is cancelled through a hook.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QPixmapCache>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/System/FileIdentity.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScratchFolder.h"

using namespace ClassLib;
using TestSupport::TOwned;
namespace Testing = ClassLib::Testing;

namespace {

// File dialogs as the main window sets them up, over a scratch folder that
// holds a.ctrprj and data.xml; the current folder is put back afterwards.
class FileDialogs : public TestSupport::TGuiTest {
protected:
  // a.ctrprj is the file that most cases choose, data.xml is a file outside the filter, and sub
  // lets a name be typed into a folder below, as in the "sub/deep" case.
  void SetUp() override {
    TGuiTest::SetUp();
    // This is taken before any Execute, because a choice moves the current folder into the chosen
    // file's folder, and TearDown puts it back from here.
    Saved = std::filesystem::current_path();
    TestSupport::WriteWholeFile(Folder / "a.ctrprj", "x");
    TestSupport::WriteWholeFile(Folder / "data.xml", "x");
    std::filesystem::create_directory(Folder / "sub");
    // Open refuses a missing file and one it may not write, through ofFileMustExist and
    // ofNoReadOnlyReturn, as the tests below show.
    Open.reset(new TOpenDialog(nullptr));
    Open->SetTitle("Select file to open");
    Open->SetDefaultExt("*.ctrprj");
    Open->SetFilter("Calmora Translation Project (*.ctrprj)|*.ctrprj");
    Open->SetInitialDir(Folder.Path());
    Open->SetOptions(
        {ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofNoReadOnlyReturn, ofEnableSizing});
    // Save asks before it overwrites, and it has two filters, so FilterIndex 2 is "Any file
    // (*.*)".
    Save.reset(new TSaveDialog(nullptr));
    Save->SetTitle("Save Translation Project");
    Save->SetDefaultExt("*.ctrprj");
    Save->SetFilter("Calmora Translation Project (*.ctrprj)|*.ctrprj|Any file (*.*)|*.*");
    Save->SetInitialDir(Folder.Path());
    Save->SetOptions(
        {ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofNoReadOnlyReturn, ofEnableSizing});
  }
  void TearDown() override {
    // The folder is put back first, as a test may leave the process standing in the scratch
    // folder.
    std::filesystem::current_path(Saved);
    Open.reset();
    Save.reset();
    TGuiTest::TearDown();
  }
  TestSupport::TScratchFolder Folder;
  std::filesystem::path Saved;
  TOwned<TOpenDialog> Open;
  TOwned<TSaveDialog> Save;
};

TEST_F(FileDialogs, AChoiceGivesTheFullNameAndLeavesTheCurrentFolderThere) {
  Files->Expect("Select file to open", {"a"});
  ASSERT_TRUE(Open->Execute());
  EXPECT_EQ(Open->GetFileName(), Folder / "a.ctrprj") << "the default extension is added";
  EXPECT_EQ(Open->GetFiles(), std::vector<std::string>{Folder / "a.ctrprj"});
  // With ofNoChangeDir unset, the current folder follows the chosen file;
  // KeepingTheCurrentFolderIsAnOption checks the other way.
  EXPECT_EQ(std::filesystem::current_path().string(), Folder.Path());
  const TFileDialogRequest& Shown = Files->GetShown().at(0);
  EXPECT_FALSE(Shown.Save);
  EXPECT_EQ(Shown.InitialDir, Folder.Path());
  EXPECT_EQ(Shown.Filter, "Calmora Translation Project (*.ctrprj)|*.ctrprj");
}

TEST_F(FileDialogs, TheDefaultExtensionFollowsTheSelectedFilter) {
  struct TCase {
    const char* Typed;
    int FilterIndex;
    const char* Chosen;
  };
  // For example, "new.txt" under filter 1 keeps its own extension, while "new" under the "*.*"
  // filter still gets .ctrprj from DefaultExt.
  const TCase Cases[] = {
      {"new", 1, "new.ctrprj"},
      {"new.txt", 1, "new.txt"}, // has an extension already
      {"new", 2, "new.ctrprj"},  // "*.*" names no extension: DefaultExt
      {"sub/deep", 1, "sub/deep.ctrprj"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    // FilterIndex counts from 1, following the order of the pairs in the filter string.
    Save->SetFilterIndex(Case.FilterIndex);
    Files->Expect("Save Translation Project", {Case.Typed});
    ASSERT_TRUE(Save->Execute());
    EXPECT_EQ(Save->GetFileName(), Folder / Case.Chosen);
  }
}

TEST_F(FileDialogs, AMissingFileOrFolderIsRefusedAndTheDialogStaysOpen) {
  // "missing" is refused with a box and the dialog comes again; "nowhere/a.ctrprj" is refused
  // because its folder does not exist; only then is a.ctrprj taken, so the dialog is shown 3
  // times.
  Files->Expect("Select file to open", {"missing"})
      .Expect("Select file to open", {"nowhere/a.ctrprj"})
      .Expect("Select file to open", {"a.ctrprj"});
  // The first box names the full path with the default extension added ("missing" becomes
  // missing.ctrprj); the second is matched by its title alone.
  Boxes
      ->Expect("Select file to open",
               Folder / "missing.ctrprj" + "\nFile not found.\nCheck the file name and try again.",
               Utils::IDOK)
      .Expect("Select file to open");
  ASSERT_TRUE(Open->Execute());
  EXPECT_EQ(Open->GetFileName(), Folder / "a.ctrprj");
  EXPECT_EQ(Files->GetShown().size(), 3u);
}

TEST_F(FileDialogs, OverwritingAsksAndNoKeepsTheDialogOpen) {
  // The first "a" is answered No, so the dialog comes again; the second "a" is answered Yes and
  // taken; the third dialog, on the second Execute, is cancelled.
  Files->Expect("Save Translation Project", {"a"})
      .Expect("Save Translation Project", {"a"})
      .ExpectCancel("Save Translation Project");
  Boxes
      ->Expect("Save Translation Project",
               Folder / "a.ctrprj" + " already exists.\nDo you want to replace it?", Utils::IDNO)
      .Expect("Save Translation Project", Utils::IDYES);
  ASSERT_TRUE(Save->Execute());
  EXPECT_EQ(Save->GetFileName(), Folder / "a.ctrprj");
  EXPECT_FALSE(Save->Execute()) << "Cancel";
  EXPECT_EQ(Save->GetFileName(), Folder / "a.ctrprj") << "a cancelled dialog keeps its name";
}

// The dialog tells whether it found a file at the name chosen, and which:
// the one the user agreed to replace, as it was at the question (at a
// symbolic link, the file that it leads to, which a save replaces), or a name
// that was free when the user chose it, a file that appears there afterwards
// notwithstanding.
TEST_F(FileDialogs, TheDialogTellsWhetherTheChosenNameHeldAFile) {
  // link.ctrprj leads to a.ctrprj, which exists, and nowhere.ctrprj leads to a file that does not.
  std::filesystem::create_symlink("a.ctrprj", Folder / "link.ctrprj");
  std::filesystem::create_symlink("missing.ctrprj", Folder / "nowhere.ctrprj");
  struct TCase {
    const char* Typed;
    // The file that the user agrees to replace, none for a free name.
    const char* Agreed;
  };
  const TCase Cases[] = {
      {"a", "a.ctrprj"},
      {"new", nullptr},
      {"link", "a.ctrprj"},
      {"nowhere", nullptr}, // a link that leads to no file: the name is free
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    const std::string Chosen = Folder / (std::string(Case.Typed) + ".ctrprj");
    Files->Expect("Save Translation Project", {Case.Typed});
    // A box is expected only where the name held a file, and GetPendingCount being 0 shows that
    // each expected box was shown.
    if (Case.Agreed != nullptr)
      Boxes->Expect("Save Translation Project",
                    Chosen + " already exists.\nDo you want to replace it?", Utils::IDYES);
    ASSERT_TRUE(Save->Execute());
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
    EXPECT_EQ(Save->GetFileName(), Chosen);
    // A file that appears at a free name afterwards is none the user chose.
    if (Case.Agreed == nullptr)
      TestSupport::WriteWholeFile(Folder / "new.ctrprj", "another program's");
    EXPECT_EQ(Save->GetChosenFileExisted(), Case.Agreed != nullptr);
    if (Case.Agreed == nullptr) {
      EXPECT_FALSE(Save->GetChosenFileIdentity());
      continue;
    }
    Platform::TFileIdentity Agreed;
    // For "link" this is the identity of a.ctrprj, the file that the link leads to, and not of the
    // link itself.
    ASSERT_TRUE(Platform::GetFileIdentity(Folder / Case.Agreed, Agreed));
    EXPECT_EQ(Save->GetChosenFileIdentity(), Agreed);
  }
}

TEST_F(FileDialogs, SeveralFilesAreChosenInTheDialogsOrder) {
  TestSupport::WriteWholeFile(Folder / "b.jpg", "x");
  TestSupport::WriteWholeFile(Folder / "c.jpg", "x");
  Open->SetTitle("Select image file");
  Open->SetFilter("JPEG Image (*jpg)|*.jpg");
  Open->SetDefaultExt("*.jpg");
  Open->SetOptions(Open->GetOptions() + TOpenOptions{ofAllowMultiSelect});
  // "b" gets .jpg from the default extension, and the order stays as typed: c.jpg, then b.jpg.
  Files->Expect("Select image file", {"c.jpg", "b"});
  ASSERT_TRUE(Open->Execute());
  EXPECT_EQ(Open->GetFiles(), (std::vector<std::string>{Folder / "c.jpg", Folder / "b.jpg"}));
  EXPECT_EQ(Open->GetFileName(), Folder / "c.jpg");
  // Without multi-select only the first counts.
  Open->SetOptions(Open->GetOptions() - TOpenOptions{ofAllowMultiSelect});
  // Two names are typed, but without ofAllowMultiSelect GetFiles holds only b.jpg.
  Files->Expect("Select image file", {"b.jpg", "c.jpg"});
  ASSERT_TRUE(Open->Execute());
  EXPECT_EQ(Open->GetFiles(), std::vector<std::string>{Folder / "b.jpg"});
}

// A file that this process may not write is refused where the dialog asks
// for one it may (the file opened is saved to), and taken where it does not.
TEST_F(FileDialogs, AFileThatMayNotBeWrittenIsRefusedOnlyWhereAsked) {
  // The file is left readable by everyone and writable by no one.
  std::filesystem::permissions(Folder / "a.ctrprj", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
  TestSupport::TWithoutFilePermissionPrivileges AsAUser;
  // The first Execute shows the read-only box and then cancels, so it returns false.
  Files->Expect("Select file to open", {"a"}).ExpectCancel("Select file to open");
  Boxes->Expect("Select file to open",
                Folder / "a.ctrprj" +
                    "\nThis file is set to read-only.\nTry again with a different file name.",
                Utils::IDOK);
  EXPECT_FALSE(Open->Execute());
  // Without ofNoReadOnlyReturn the same file is taken with no box.
  Open->SetOptions(Open->GetOptions() - TOpenOptions{ofNoReadOnlyReturn});
  Files->Expect("Select file to open", {"a"});
  ASSERT_TRUE(Open->Execute());
  EXPECT_EQ(Open->GetFileName(), Folder / "a.ctrprj");
}

TEST_F(FileDialogs, KeepingTheCurrentFolderIsAnOption) {
  Open->SetOptions(Open->GetOptions() + TOpenOptions{ofNoChangeDir});
  Files->Expect("Select file to open", {"a.ctrprj"});
  ASSERT_TRUE(Open->Execute());
  EXPECT_EQ(std::filesystem::current_path(), Saved);
}

// The real dialog keeps nothing in the pixmap cache while it is up, and the
// cache takes pictures again, up to its own limit, once it has closed.
TEST_F(FileDialogs, TheRealDialogLeavesThePixmapCacheAsItsLimitWas) {
  // With Files gone, Execute brings up the real dialog, which CancelNextSystemDialog cancels,
  // setting *Cancelled.
  Files.reset();
  const int Limit = QPixmapCache::cacheLimit();
  // The limit is raised past its first value, so the check after the dialog tells the raised limit
  // apart from the one that was there before.
  QPixmapCache::setCacheLimit(Limit + 1024);
  QPixmap Picture(64, 64);
  Picture.fill(Qt::red);
  ASSERT_TRUE(QPixmapCache::insert("before the dialog", Picture));
  const std::shared_ptr<const bool> Cancelled = Testing::CancelNextSystemDialog();
  EXPECT_FALSE(Open->Execute());
  EXPECT_TRUE(*Cancelled);
  EXPECT_EQ(QPixmapCache::cacheLimit(), Limit + 1024);
  QPixmap Found;
  EXPECT_FALSE(QPixmapCache::find("before the dialog", &Found)) << "what it kept before goes";
  EXPECT_TRUE(QPixmapCache::insert("after the dialog", Picture));
  EXPECT_TRUE(QPixmapCache::find("after the dialog", &Found));
  // The cache is emptied and its first limit put back for the tests that follow.
  QPixmapCache::clear();
  QPixmapCache::setCacheLimit(Limit);
}

TEST_F(FileDialogs, AnUnexpectedDialogFailsTheTestAndIsCancelled) {
  // With CollectFailures set, the unexpected dialog's failure goes into Failures and does not fail
  // this test.
  CollectFailures = true;
  EXPECT_FALSE(Open->Execute());
  ASSERT_EQ(Failures.size(), 1u);
  EXPECT_EQ(Failures[0], "Unexpected file dialog: \"Select file to open\"");
}

using Recorders = TestSupport::TGuiTest;

TEST_F(Recorders, TheBusyDisplayIsRecordedInOrder) {
  TOwned<TForm> Progress(new TForm(nullptr));
  Progress->SetName("ProgressForm");
  Testing::TCursorRecorder Cursors;
  Testing::TProgressRecorder Shows("ProgressForm");
  // Putting back Remembered is recorded as crDefault, so the expected list holds only where the
  // cursor was crDefault at the start.
  const TCursor Remembered = Screen->GetCursor();
  Screen->SetCursor(crHourGlass);
  Progress->Show();
  Progress->Hide();
  Screen->SetCursor(Remembered);
  // Each change of Screen's cursor and each show or hide of the form named ProgressForm is
  // recorded in the order it happened.
  EXPECT_EQ(Cursors.GetCursors(), (std::vector<TCursor>{crHourGlass, crDefault}));
  EXPECT_EQ(Shows.GetShows(), (std::vector<bool>{true, false}));
}

using Timers = TestSupport::TGuiTest;

TEST_F(Timers, TickWhileEnabledOnceTheLoopRuns) {
  TOwned<TForm> Owner(new TForm(nullptr));
  auto* Timer = new TTimer(Owner.get());
  EXPECT_TRUE(Timer->GetEnabled());
  EXPECT_EQ(Timer->GetInterval(), 1000u);
  // At 5 ms, three ticks come well within the 2000 ms guard.
  Timer->SetInterval(5);
  int Ticks = 0;
  Timer->OnTimer = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Timer);
    // The third tick disables the timer, so processing messages afterwards must add no tick.
    if (++Ticks == 3)
      Timer->SetEnabled(false);
  };
  EXPECT_EQ(Ticks, 0) << "nothing before the loop runs";
  QTimer Guard;
  Guard.setSingleShot(true);
  Guard.start(2000);
  // The guard ends the wait after 2 s, so a timer that never ticks fails the test and does not
  // hang it.
  while (Ticks < 3 && Guard.isActive())
    App->HandleMessage();
  EXPECT_EQ(Ticks, 3);
  for (int I = 0; I < 5; ++I)
    App->ProcessMessages();
  EXPECT_EQ(Ticks, 3) << "disabled";
}

TEST_F(Timers, AnExceptionInTheHandlerGoesToTheApplication) {
  TOwned<TForm> Owner(new TForm(nullptr));
  auto* Timer = new TTimer(Owner.get());
  Timer->SetInterval(1);
  Timer->OnTimer = [&](TObject*) {
    // The timer is disabled before the throw, so one exception reaches OnException and no further
    // ticks follow every 1 ms.
    Timer->SetEnabled(false);
    throw EInvalidOperation("tick failed");
  };
  std::string Seen;
  // OnException receives the exception that escaped OnTimer, and its message is kept to be
  // compared.
  App->OnException = [&](TObject*, Exception& E) { Seen = E.GetMessage(); };
  QTimer Guard;
  Guard.setSingleShot(true);
  Guard.start(2000);
  while (Seen.empty() && Guard.isActive())
    App->HandleMessage();
  EXPECT_EQ(Seen, "tick failed");
}

} // namespace
