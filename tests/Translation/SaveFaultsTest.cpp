// A failure at every file call of an editing session (edits, a save, the copy
// to the user's file): no exception leaves the edits or Copy, the user's file
// is the old project or the new one and never one marked INVALID, the reason
// is told (the disk-space text only for a full disk; that the file was
// replaced where only the folder could not be written through after it), and
// once the disk is well again the next Copy saves everything from memory.
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/System/Files.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Translation::TSaveFailure;
using Translation::TTranslationProject;

Translation::TImageData Image(std::size_t Size, unsigned Seed) {
  const std::string Bytes = TestSupport::Pattern(Size, Seed);
  Translation::TImageData Data(new FileUtils::TDataBuffer(static_cast<std::int32_t>(Size)));
  for (std::size_t Byte = 0; Byte < Size; ++Byte)
    Data->Write_uint8(static_cast<std::int32_t>(Byte), static_cast<unsigned char>(Bytes[Byte]));
  return Data;
}

// The saved project: two forms, one with an image, and a text list.
void MakeUsersFile(const std::string& Work, const std::string& User) {
  TTranslationProject Project(Work, "en");
  Project.AddForm("Main");
  Project.AddForm("About");
  Project.GetForm(0)->AddComponent(Translation::TComponent("Button", "TButton"));
  EXPECT_TRUE(Project.GetForm(0)->GetImageList()->Add(Image(5000, 3), "shot"));
  Translation::TText Text("Greeting");
  Text.SetText("en", TUnicode("old"));
  Project.AddTextList()->Add(Text);
  Project.AddTextList()->Add();
  Project.Close();
  ASSERT_TRUE(Project.Copy(User));
}

// The edits of the session, each of a kind that reaches the file differently.
void Edit(TTranslationProject& Project) {
  Project.SetID("edited");
  Project.GetTextList(0)->Get(0)->SetText("en", TUnicode(std::string(20000, 'n')));
  Project.GetForm(0)->GetComponent(0)->SetCaption("en", TUnicode("new caption"));
  Project.EraseTextList(1);
  Project.AddForm("Later");
}

// "old", "new", or what else the file holds.
std::string Content(const std::string& Path, const std::string& Scratch) {
  if (TTranslationProject::GetFileState(Path) == Translation::INVALID)
    return "marked INVALID";
  std::filesystem::copy_file(Path, Scratch, std::filesystem::copy_options::overwrite_existing);
  try {
    TTranslationProject Project(Scratch);
    if (!TTranslationProject::VerifyCheckSum(Path))
      return "bad checksum";
    const std::string Text = Project.GetTextList(0)->Get(0)->GetText("en").Get();
    const bool Image = Project.GetForm(0)->GetImageList()->GetImageData(0)->GetSize() == 5000;
    if (Text == "old" && Project.FormCount() == 2 && Project.TextListCount() == 2 && Image)
      return "old";
    if (Text == std::string(20000, 'n') && Project.GetID() == "edited" &&
        Project.FormCount() == 3 && Project.TextListCount() == 1 && Image &&
        Project.GetForm(0)->GetComponent(0)->GetCaption("en").Get() == "new caption")
      return "new";
    return "mixed";
  } catch (const std::exception& Error) {
    return std::string("refused: ") + Error.what();
  }
}

struct TFault {
  const char* Name;
  int Error;
  bool Once; // else the disk stays broken until the session gives up
  TSaveFailure::TKind Kind;
};

class SaveFaultsTest : public ::testing::Test {
protected:
  ~SaveFaultsTest() override { Platform::Testing::ClearFileFailures(); }

  // The session with the call Index (counted from the first edit) failing;
  // -1 fails none. The number of calls the session made.
  long Session(const TFault& Fault, long Index) {
    TestSupport::TScratchFolder Folder;
    const std::string Work = Folder / "work.ctrprj";
    const std::string User = Folder / "user.ctrprj";
    MakeUsersFile(Work, User);
    auto Project = std::make_unique<TTranslationProject>(Work);
    Project->SetFileName(User);
    const long First = Platform::Testing::FileCallCount();
    if (Index >= 0)
      Platform::Testing::InjectFailureAtCall(First + Index, Fault.Error, Fault.Once);
    TSaveFailure Failure;
    bool Copied = false;
    try {
      Edit(*Project);
      const Translation::TSaveResult Saved = Project->Copy(User);
      Copied = static_cast<bool>(Saved);
      if (!Copied)
        Failure = Saved.Reason();
    } catch (const std::exception& Error) {
      ADD_FAILURE() << "call " << Index << ": " << Error.what();
    }
    const long Calls = Platform::Testing::FileCallCount() - First;
    Platform::Testing::ClearFileFailures();
    const std::string Scratch = Folder / "scratch.ctrprj";
    const std::string Now = Content(User, Scratch);
    if (!Copied) {
      EXPECT_FALSE(Failure.Reason.empty());
      // Replaced, but the folder was not written through after the rename:
      // the failure says that the file is the new one, whatever the reason.
      if (Now == "new") {
        EXPECT_EQ(Failure.Kind, TSaveFailure::NOT_CONFIRMED) << "call " << Index;
        EXPECT_NE(Failure.Reason.find("was replaced"), std::string::npos)
            << "call " << Index << ": " << Failure.Reason;
      } else {
        EXPECT_EQ(Now, "old") << "call " << Index;
        EXPECT_EQ(Failure.Kind, Fault.Kind) << "call " << Index << ": " << Failure.Reason;
      }
    } else {
      EXPECT_EQ(Now, "new") << "call " << Index;
    }
    // The disk is well again: the next save writes everything.
    const Translation::TSaveResult Again = Project->Copy(User);
    EXPECT_TRUE(Again) << "call " << Index << ": " << TestSupport::FailureOf(Again).Reason;
    Project->ClearModified();
    EXPECT_EQ(Content(User, Scratch), "new") << "call " << Index;
    const std::string Fresh = Project->GetWorkingFileName().GetFileName();
    Project->Close();
    Project.reset();
    EXPECT_EQ(TTranslationProject::GetFileState(Fresh), Translation::SAVED) << "call " << Index;
    EXPECT_EQ(Content(Fresh, Scratch), "new") << "call " << Index;
    // Nothing else stays behind: the user's file, the work file, the scratch.
    int Files = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path()))
      (void)Entry, ++Files;
    EXPECT_EQ(Files, 3) << "call " << Index;
    return Calls;
  }
};

TEST_F(SaveFaultsTest, AFailureAtEveryFileCallOfASessionLosesNothing) {
  const TFault Faults[] = {
      {"one I/O error", EIO, true, TSaveFailure::FILE_ERROR},
      {"a full disk", ENOSPC, false, TSaveFailure::DISK_FULL},
      {"a read-only file system", EROFS, false, TSaveFailure::FILE_ERROR},
  };
  for (const TFault& Fault : Faults) {
    SCOPED_TRACE(Fault.Name);
    const long Calls = Session(Fault, -1);
    ASSERT_GT(Calls, 20);
    for (long Index = 0; Index < Calls && !HasFailure(); ++Index)
      Session(Fault, Index);
  }
}

// A failed write of the state byte (its sync) keeps the count and the header
// consistent: no later copy is marked INVALID, and nothing ends the program.
TEST_F(SaveFaultsTest, AFailedStateWriteNeverReachesTheUsersFile) {
  for (int Skip = 0; Skip < 6; ++Skip) {
    SCOPED_TRACE(Skip);
    TestSupport::TScratchFolder Folder;
    const std::string Work = Folder / "work.ctrprj";
    const std::string User = Folder / "user.ctrprj";
    MakeUsersFile(Work, User);
    TTranslationProject Project(Work);
    Project.GetTextList(0)->Get(0)->SetText("en", TUnicode(std::string(20000, 'n')));
    Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Sync, EIO, Skip);
    const bool First = static_cast<bool>(Project.Copy(User));
    Platform::Testing::ClearFileFailures();
    EXPECT_NE(TTranslationProject::GetFileState(User), Translation::INVALID);
    const Translation::TSaveResult Again = Project.Copy(User);
    EXPECT_TRUE(Again || First) << TestSupport::FailureOf(Again).Reason;
    Project.ClearModified();
    EXPECT_FALSE(Project.IsModified());
    EXPECT_EQ(TTranslationProject::GetFileState(User), Translation::MODIFIED);
    EXPECT_TRUE(TTranslationProject::VerifyCheckSum(User));
  }
}

// Where a failed commit was moving image bytes, which the work file alone
// holds, no fresh file can be written: the save says that the session's
// changes cannot be saved, and the user's file stays as it was.
TEST_F(SaveFaultsTest, ImagesLostInAFailedCommitAreToldAsUnsavable) {
  TestSupport::TScratchFolder Folder;
  const std::string Work = Folder / "work.ctrprj";
  const std::string User = Folder / "user.ctrprj";
  {
    TTranslationProject Project(Work, "en");
    Project.AddForm("Main");
    EXPECT_TRUE(Project.GetForm(0)->GetImageList()->Add(Image(5000, 1), "first"));
    EXPECT_TRUE(Project.GetForm(0)->GetImageList()->Add(Image(7000, 2), "second"));
    Project.Close();
    ASSERT_TRUE(Project.Copy(User));
  }
  const std::string Saved = TestSupport::ReadWholeFile(User);
  TTranslationProject Project(Work);
  // The first image goes, the second moves toward the start at the commit.
  Project.GetForm(0)->GetImageList()->Erase(0);
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Read, EIO, 0);
  EXPECT_FALSE(Project.Copy(User));
  Platform::Testing::ClearFileFailures();
  const TSaveFailure Failure = TestSupport::FailureOf(Project.Copy(User));
  EXPECT_EQ(Failure.Kind, TSaveFailure::CANNOT_SAVE);
  EXPECT_NE(Failure.Reason.find("cannot be saved"), std::string::npos);
  EXPECT_EQ(TestSupport::ReadWholeFile(User), Saved);
  EXPECT_THROW(Project.Close(), Translation::EOutOfDiskSpace);
}

// Every work copy is private, whoever made it.
TEST_F(SaveFaultsTest, FreshWorkFilesArePrivate) {
  TestSupport::TScratchFolder Folder;
  const std::string Work = Folder / "work.ctrprj";
  const std::string User = Folder / "user.ctrprj";
  MakeUsersFile(Work, User);
  TTranslationProject Project(Work);
  std::filesystem::remove(Work);
  Project.GetTextList(0)->Get(0)->SetText("en", TUnicode("x"));
  ASSERT_TRUE(Project.Copy(User));
  struct stat Status {};
  ASSERT_EQ(stat(Work.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0600u);
}

} // namespace
