// Two editors (two processes) on one project: one work file is held by one
// editor alone, the other is told so and changes nothing; copies of two
// editors into one user's file replace it whole, so every reader finds one
// complete project; a user's file replaced while it is being worked on is
// not touched by the work.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Translation::TTranslationProject;

// A project whose one text says Who.
void MakeProject(const std::string& Path, const std::string& Who) {
  TTranslationProject Project(Path, "en");
  Translation::TText Text("Who");
  Text.SetText("en", TUnicode(Who));
  Project.AddTextList()->Add(Text);
  Project.Close();
}

std::string Who(const std::string& Path) {
  TTranslationProject Project(Path);
  return Project.GetTextList(0)->Get(0)->GetText("en").Get();
}

TEST(TwoEditorsTest, AWorkFileHeldByOneEditorIsRefusedToTheOther) {
  TestSupport::TScratchFolder Folder;
  const std::string Work = Folder / "work.ctrprj";
  MakeProject(Work, "first");
  TestSupport::TOtherProcess Holder([&] {
    try {
      static TTranslationProject* Held = new TTranslationProject(Work);
      Held->GetTextList(0)->Get(0)->SetText("en", TUnicode("held"));
      return true;
    } catch (...) {
      return false;
    }
  });
  ASSERT_TRUE(Holder.BodySucceeded());
  const std::string Held = TestSupport::ReadWholeFile(Work);
  // The second editor asks first and is told; the checks of the file answer
  // or give the file error of a file in use, and change nothing.
  EXPECT_TRUE(TTranslationProject::IsTranslationProjectOpen(Work));
  for (int Check = 0; Check < 4; ++Check) {
    try {
      if (Check == 0)
        TTranslationProject::IsTranslationProject(Work);
      else if (Check == 1)
        TTranslationProject::VerifyCheckSum(Work);
      else if (Check == 2)
        TTranslationProject::IsTranslatorsFile(Work);
      else
        TTranslationProject::GetFileState(Work);
    } catch (const FileUtils::EFileError&) {
    }
  }
  EXPECT_EQ(TestSupport::ReadWholeFile(Work), Held);
  Holder.Release();
  EXPECT_FALSE(TTranslationProject::IsTranslationProjectOpen(Work));
  EXPECT_EQ(Who(Work), "first");
}

TEST(TwoEditorsTest, CopiesOfTwoEditorsReplaceTheUsersFileWhole) {
  TestSupport::TScratchFolder Folder;
  const std::string User = Folder / "user.ctrprj";
  MakeProject(Folder / "a.ctrprj", std::string(200000, 'a'));
  MakeProject(Folder / "b.ctrprj", std::string(200000, 'b'));
  MakeProject(User, std::string(200000, 'a'));
  constexpr int Rounds = 40;
  const pid_t Child = fork();
  if (Child == 0) {
    int Failures = 0;
    {
      TTranslationProject A(Folder / "a.ctrprj");
      for (int Round = 0; Round < Rounds; ++Round)
        Failures += A.Copy(User) ? 0 : 1;
    }
    _exit(Failures == 0 ? 0 : 1);
  }
  ASSERT_GT(Child, 0);
  int Seen = 0;
  {
    TTranslationProject B(Folder / "b.ctrprj");
    for (int Round = 0; Round < Rounds; ++Round) {
      ASSERT_TRUE(B.Copy(User));
      // A reader between the copies finds one whole project or the other.
      // It may meet the other editor's copy holding the file for a moment,
      // which it is told as a file in use (by the file, or by the open's
      // precondition when the copy took the name between the two reads): it
      // tries again.
      bool Whole = false;
      std::string Text;
      for (int Try = 0; Try < 200; ++Try) {
        try {
          Whole = TTranslationProject::VerifyCheckSum(User);
          Text = Who(User);
          break;
        } catch (const FileUtils::EFileError&) {
          usleep(5000);
        } catch (const TestSupport::EFatalCall& Fatal) {
          ASSERT_EQ(Fatal.Call().Condition, "!IsTranslationProjectOpen(FileName)") << Fatal.what();
          usleep(5000);
        }
      }
      ASSERT_TRUE(Whole) << Round;
      ASSERT_TRUE(Text == std::string(200000, 'a') || Text == std::string(200000, 'b')) << Round;
      ++Seen;
    }
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  EXPECT_EQ(Seen, Rounds);
  EXPECT_TRUE(TTranslationProject::VerifyCheckSum(User));
  // No temporary file of either editor is left beside it.
  int Files = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path()))
    (void)Entry, ++Files;
  EXPECT_EQ(Files, 3);
}

// The user's file is replaced by another program while the editor works on
// its own work copy: the work neither reads nor writes the new file until
// the user saves over it.
TEST(TwoEditorsTest, AUsersFileReplacedDuringTheWorkIsLeftAlone) {
  TestSupport::TScratchFolder Folder;
  const std::string User = Folder / "user.ctrprj";
  const std::string Work = Folder / "work.ctrprj";
  MakeProject(User, "user");
  std::filesystem::copy_file(User, Work);
  TTranslationProject Project(Work);
  Project.SetFileName(User);
  MakeProject(Folder / "other.ctrprj", "other");
  std::filesystem::rename(Folder / "other.ctrprj", User);
  Project.GetTextList(0)->Get(0)->SetText("en", TUnicode("edited"));
  Project.Close();
  EXPECT_EQ(Who(User), "other");
  ASSERT_TRUE(Project.Copy(User));
  EXPECT_EQ(Who(User), "edited");
}

// A work file removed or replaced under the editor (by a cleaner of
// temporary files, say) takes no more writes; the edits go on in memory, and
// the next save writes a fresh work file from memory and saves the user's
// file from there. A file put in the work file's place is never touched.
TEST(TwoEditorsTest, AWorkFileLostUnderTheEditorIsWrittenAfreshOnTheNextSave) {
  for (const bool Replaced : {false, true}) {
    SCOPED_TRACE(Replaced ? "replaced" : "removed");
    TestSupport::TScratchFolder Folder;
    const std::string User = Folder / "user.ctrprj";
    const std::string Work = Folder / "work.ctrprj";
    MakeProject(User, "user");
    std::filesystem::copy_file(User, Work);
    auto Owned = std::make_unique<TTranslationProject>(Work);
    TTranslationProject& Project = *Owned;
    Project.SetFileName(User);
    std::string Replacing;
    if (Replaced) {
      MakeProject(Folder / "other.ctrprj", "other");
      std::filesystem::rename(Folder / "other.ctrprj", Work);
      Replacing = TestSupport::ReadWholeFile(Work);
    } else {
      std::filesystem::remove(Work);
    }
    for (int Edit = 0; Edit < 3; ++Edit)
      Project.GetTextList(0)->Get(0)->SetText("en", TUnicode("edited " + std::to_string(Edit)));
    const Translation::TSaveResult Saved = Project.Copy(User);
    ASSERT_TRUE(Saved) << TestSupport::FailureOf(Saved).Reason;
    Project.ClearModified();
    EXPECT_EQ(Who(User), "edited 2");
    const std::string Fresh = Project.GetWorkingFileName().GetFileName();
    EXPECT_EQ(Fresh == Work, !Replaced);
    if (Replaced) {
      EXPECT_EQ(TestSupport::ReadWholeFile(Work), Replacing);
    }
    // The work goes on in the fresh file.
    Project.GetTextList(0)->Get(0)->SetText("en", TUnicode("later"));
    ASSERT_TRUE(Project.Copy(User));
    EXPECT_EQ(Who(User), "later");
    Project.Close();
    Owned.reset();
    EXPECT_EQ(TTranslationProject::GetFileState(Fresh), Translation::MODIFIED);
    EXPECT_EQ(Who(Fresh), "later");
  }
}

} // namespace
