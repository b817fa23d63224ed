// A real full disk (a small file system of its own) under the work file and
// the user's file: creating, saving, copying and adding images each fail
// with their report, and afterwards the user's file holds the old project or
// the new one, and the work file opens with the old or the new content or is
// refused as invalid; never anything in between, never a crash.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SmallDisk.h"

namespace {

using Translation::TTranslationProject;

constexpr std::size_t DISK_SIZE = 512 * 1024;

// "old", "new", or what the file is as a project.
std::string Content(const std::string& Path) {
  try {
    TTranslationProject Project(Path);
    const std::string Text = Project.GetTextList(0)->Get(0)->GetText("en").Get();
    const int Images = Project.GetForm(0)->GetImageList()->Count();
    if (Text == "old" && Images == 0)
      return "old";
    if (Text == std::string(60000, 'n') && Images == 1 &&
        Project.GetForm(0)->GetImageList()->GetImageData(0)->GetSize() == 30000)
      return "new";
    return "mixed: " + std::to_string(Text.size()) + " bytes of text, " + std::to_string(Images) +
           " images";
  } catch (const Translation::EInvalidFile&) {
    return "refused";
  } catch (const std::exception& Error) {
    return std::string("failed: ") + Error.what();
  }
}

TEST(FullDiskTest, CreatingOnAFullDiskLeavesNoFile) {
  TestSupport::TScratchFolder Folder;
  std::filesystem::create_directory(Folder / "disk");
  TestSupport::TSmallDisk Disk(Folder / "disk", 64 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  for (const std::int64_t Left : {0, 100, 300, 600, 1000, 2000}) {
    TestSupport::FillDisk(Folder / "disk", Left);
    const std::string Path = Folder / "disk/new.ctrprj";
    try {
      TTranslationProject Project(Path, "en");
      Project.Close();
    } catch (const Translation::EOutOfDiskSpace&) {
      EXPECT_FALSE(std::filesystem::exists(Path)) << Left;
    } catch (const std::exception& Error) {
      // Another report of the full disk is as good, so long as nothing stays.
      EXPECT_FALSE(std::filesystem::exists(Path)) << Left << ": " << Error.what();
    }
    std::filesystem::remove(Path);
    std::filesystem::remove(Folder / "disk/filler");
  }
}

// The user's file and the work file on one small disk, filled to many levels
// before the user's session: an edit, a save, an image, a copy for the user.
void SessionsOnAFullDisk(const std::string& Disk, const std::string& Elsewhere,
                         std::int64_t MostLeft = 200 * 1024) {
  const std::string User = Disk + "/user.ctrprj";
  const std::string Work = Disk + "/work.ctrprj";
  std::string Saved;
  {
    const std::string Made = Elsewhere + "/made.ctrprj";
    TTranslationProject Project(Made, "en");
    Project.AddForm("Main");
    Translation::TText Text("Greeting");
    Text.SetText("en", TUnicode("old"));
    Project.AddTextList()->Add(Text);
    Project.Close();
    ASSERT_TRUE(Project.Copy(Elsewhere + "/user.ctrprj"));
    Saved = TestSupport::ReadWholeFile(Elsewhere + "/user.ctrprj");
  }
  const std::string Image = TestSupport::Pattern(30000, 7);
  int Levels = 0;
  int Succeeded = 0;
  int Recovered = 0;
  for (std::int64_t Left = 0; Left < MostLeft; Left += 1536 + Left / 8) {
    ++Levels;
    TestSupport::WriteWholeFile(User, Saved);
    TestSupport::WriteWholeFile(Work, Saved);
    TestSupport::FillDisk(Disk, Left);
    bool Copied = false;
    bool Edited = false;
    std::unique_ptr<TTranslationProject> Project;
    try {
      Project = std::make_unique<TTranslationProject>(Work);
      Project->GetTextList(0)->Get(0)->SetText("en", TUnicode(std::string(60000, 'n')));
      Translation::TImageData Data(
          new FileUtils::TDataBuffer(static_cast<std::int32_t>(Image.size())));
      for (std::size_t Byte = 0; Byte < Image.size(); ++Byte)
        Data->Write_uint8(static_cast<std::int32_t>(Byte), static_cast<unsigned char>(Image[Byte]));
      Edited = static_cast<bool>(Project->GetForm(0)->GetImageList()->Add(Data, "shot"));
      if (Edited)
        Copied = static_cast<bool>(Project->Copy(User));
    } catch (const Translation::EOutOfDiskSpace&) {
    } catch (const TestSupport::EFatalCall& Fatal) {
      ADD_FAILURE() << "left " << Left << ": " << Fatal.what();
    }
    std::filesystem::remove(Disk + "/filler");
    // With room again, the next save writes everything from memory; only
    // where a failed commit was moving the image's bytes is that impossible,
    // and then the save says so.
    if (Project != nullptr && Edited && !Copied) {
      const Translation::TSaveResult Again = Project->Copy(User);
      Copied = static_cast<bool>(Again);
      if (Copied)
        ++Recovered;
      else
        EXPECT_EQ(Again.Reason().Kind, Translation::TSaveFailure::CANNOT_SAVE)
            << "left " << Left << ": " << Again.Reason().Reason;
    }
    try {
      // A session whose edits did not all go in ends without closing.
      if (Project != nullptr && Edited)
        Project->Close();
      Project.reset();
    } catch (const Translation::EOutOfDiskSpace&) {
    } catch (const TestSupport::EFatalCall& Fatal) {
      ADD_FAILURE() << "left " << Left << ": " << Fatal.what();
    }
    Project.reset();
    const std::string UserContent = Content(User);
    const std::string WorkContent = Content(Work);
    EXPECT_EQ(UserContent, Copied ? "new" : "old") << "left " << Left;
    EXPECT_TRUE(WorkContent == "old" || WorkContent == "new" || WorkContent == "refused")
        << "left " << Left << ": " << WorkContent;
    Succeeded += Copied ? 1 : 0;
    // Nothing but the two files stays on the disk.
    int Files = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Disk))
      Files += Entry.path().filename() == "lost+found" ? 0 : 1;
    EXPECT_EQ(Files, 2) << "left " << Left;
  }
  // The levels reach from nothing free to room for the whole session.
  EXPECT_GT(Succeeded, 0);
  EXPECT_LT(Succeeded, Levels);
  // Some sessions failed to save and saved once there was room.
  EXPECT_GT(Recovered, 0);
}

TEST(FullDiskTest, EverySessionOnAFullMemoryDiskLeavesOldOrNewFiles) {
  TestSupport::TScratchFolder Folder;
  std::filesystem::create_directory(Folder / "disk");
  TestSupport::TSmallDisk Disk(Folder / "disk", DISK_SIZE);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  SessionsOnAFullDisk(Folder / "disk", Folder.Path());
}

// Disk-backed file systems keep what they allocated for a refused growth
// differently from a memory one; btrfs, which writes every change to a new
// place, also runs out of room for its own records.
class FullDiskImage : public ::testing::TestWithParam<const char*> {};

TEST_P(FullDiskImage, EverySessionLeavesOldOrNewFilesAndSavesOnceThereIsRoom) {
  TestSupport::TScratchFolder Folder;
  std::filesystem::create_directory(Folder / "disk");
  const std::string Type = GetParam();
  // The smallest btrfs that mounts is 16 MiB.
  TestSupport::TImageDisk Disk(Folder / "disk", Folder / "disk.img",
                               (Type == "btrfs" ? 16 : 2) * 1024 * 1024, Type);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  std::filesystem::remove_all(Folder / "disk/lost+found");
  // btrfs keeps room for its own records and reports free space coarsely.
  SessionsOnAFullDisk(Folder / "disk", Folder.Path(), Type == "btrfs" ? 4 << 20 : 200 * 1024);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FullDiskImage, ::testing::Values("ext4", "btrfs"),
                         [](const auto& Info) { return std::string(Info.param); });

} // namespace
