/*
 * Tests the per-user registry kept as one text file: where the file lives, how keys and typed
 * values are opened, written, read and deleted, and what happens under concurrent writers, damaged
 * or oversized files, links and failing file calls. Most tests use the Registry fixture, whose
 * scratch folder holds Registry.txt, the Registry.lock file that changes take, and any
 * Registry.damaged-N.txt copies. An instance reads the file as its last OpenKey found it, while
 * each change rereads the file, applies itself and rewrites it. Testing hooks inject file
 * failures, shorten the lock wait and report the damaged copies kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/System/Files.h"
#include "Platform/System/Registry.h"
#include "tests/Platform/System/RegistryFolder.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/ScratchFolder.h"

using Platform::TUserRegistry;
using TestSupport::ReadWholeFile;
using TestSupport::WriteWholeFile;

namespace {

using RegistryTests::SettingsKey;
using Registry = RegistryTests::TRegistryTest;

} // namespace

// A trailing slash on XDG_CONFIG_HOME is dropped, and an unset, empty or relative value falls back
// to HOME/.config. For example, {"relative/cfg", "/h"} gives "/h/.config/Calmora/Registry.txt". A
// test folder, once set, overrides both variables.
TEST(RegistryPlace, FollowsTheXdgRulesUnlessATestFolderIsSet) {
  const struct {
    const char* ConfigHome; // null: unset
    const char* Home;
    const char* Path;
  } Cases[] = {
      {"/x/cfg", "/h", "/x/cfg/Calmora/Registry.txt"},
      {"/x/cfg/", "/h", "/x/cfg/Calmora/Registry.txt"},
      {nullptr, "/h", "/h/.config/Calmora/Registry.txt"},
      {"", "/h/", "/h/.config/Calmora/Registry.txt"},
      {"relative/cfg", "/h", "/h/.config/Calmora/Registry.txt"},
  };
  for (const auto& Case : Cases) {
    const TestSupport::TEnvironmentVariable ConfigHome("XDG_CONFIG_HOME", Case.ConfigHome);
    const TestSupport::TEnvironmentVariable Home("HOME", Case.Home);
    EXPECT_EQ(Platform::GetUserRegistryPath(), Case.Path)
        << (Case.ConfigHome ? Case.ConfigHome : "(unset)");
    Platform::Testing::SetRegistryFolder("/test/root");
    EXPECT_EQ(Platform::GetUserRegistryPath(), "/test/root/Registry.txt");
    // An empty folder turns the override off, so the next case sees the XDG lookup again.
    Platform::Testing::SetRegistryFolder("");
  }
}

TEST(RegistryPlace, AFirstChangeMakesThePrivateCalmoraFolder) {
  TestSupport::TScratchFolder Config;
  // The "new" subfolder does not exist yet, so the test can see whether the whole folder chain
  // gets created.
  const TestSupport::TEnvironmentVariable ConfigHome("XDG_CONFIG_HOME", Config / "new");
  TUserRegistry Registry;
  EXPECT_FALSE(Registry.OpenKey(SettingsKey, false));
  // Opening without create is only a read, so neither the file nor its folders may appear.
  EXPECT_FALSE(std::filesystem::exists(Config / "new")) << "a read creates nothing";

  ASSERT_TRUE(Registry.OpenKey(SettingsKey, true));
  ASSERT_TRUE(Registry.WriteInteger("ViewIDs", 0));
  struct stat Status {};
  ASSERT_EQ(stat((Config / "new/Calmora").c_str(), &Status), 0);
  // Only the permission bits are compared; the registry's own folder must be open to its owner
  // alone.
  EXPECT_EQ(Status.st_mode & 0777, 0700u);
  // Values are stored as text lines of the form Name=type:value.
  EXPECT_NE(ReadWholeFile(Config / "new/Calmora/Registry.txt").find("ViewIDs=int:0"),
            std::string::npos);
}

TEST_F(Registry, OpenCreatesAMissingKeyOnlyWhenAsked) {
  TUserRegistry First;
  EXPECT_FALSE(First.OpenKey(SettingsKey, false));
  // A missing key is reported through errno as ENOENT, and the failed open creates no file.
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(std::filesystem::exists(File()));

  ASSERT_TRUE(First.OpenKey(SettingsKey, true));
  EXPECT_EQ(First.CurrentPath(), SettingsKey);
  EXPECT_FALSE(First.ValueExists("UppercaseIDs"));

  // A later run finds the key, without values, and its parents.
  TUserRegistry Later;
  // The key was saved with no values, and a fresh instance still finds it and each parent key
  // above it.
  EXPECT_TRUE(Later.KeyExists(SettingsKey));
  EXPECT_TRUE(Later.KeyExists("Software\\Calmora"));
  EXPECT_TRUE(Later.OpenKey(SettingsKey, false));
  EXPECT_FALSE(Later.ValueExists("UppercaseIDs"));
}

TEST_F(Registry, KeysOpenBelowTheCurrentKeyUnlessTheyStartWithABackslash) {
  TUserRegistry Registry;
  // The trailing backslash is dropped, so the relative open below joins with a single separator.
  ASSERT_TRUE(Registry.OpenKey("Software\\Calmora\\Glossdesk\\", true));
  ASSERT_TRUE(Registry.OpenKey("MainForm", true));
  EXPECT_EQ(Registry.CurrentPath(), "Software\\Calmora\\Glossdesk\\MainForm");
  EXPECT_FALSE(Registry.KeyExists("MainForm at 1280x1024"));
  // Key names may hold spaces and other characters; this one opens as a child of MainForm.
  ASSERT_TRUE(Registry.OpenKey("MainForm at 1280x1024", true));
  EXPECT_EQ(Registry.CurrentPath(),
            "Software\\Calmora\\Glossdesk\\MainForm\\MainForm at 1280x1024");
  ASSERT_TRUE(Registry.WriteInteger("Left", -8));

  // A failed open leaves the current key where it was.
  EXPECT_FALSE(Registry.OpenKey("\\Software\\Elsewhere", false));
  EXPECT_EQ(Registry.ReadInteger("Left"), -8);

  // Key names match without regard to case.
  ASSERT_TRUE(Registry.OpenKey("\\software\\CALMORA\\glossdesk", false));
  EXPECT_TRUE(Registry.KeyExists("MainForm\\MainForm at 1280x1024"));
  Registry.CloseKey();
  // After CloseKey the current key is the root, so relative paths below name full paths.
  EXPECT_EQ(Registry.CurrentPath(), "");
  EXPECT_TRUE(Registry.KeyExists("Software\\Calmora\\Glossdesk\\MainForm"));
}

TEST_F(Registry, ValuesOutliveTheInstanceThatWroteThem) {
  {
    TUserRegistry Writer;
    ASSERT_TRUE(Writer.OpenKey("Software\\Calmora\\Glossdesk\\File History", true));
    ASSERT_TRUE(Writer.WriteString("H0", "/home/u/Projects/a b.ctrprj"));
    ASSERT_TRUE(Writer.WriteString("H1", ""));
    ASSERT_TRUE(Writer.WriteInteger("Count", 2));
    // INT32_MIN checks that the lowest int survives conversion to text and back.
    ASSERT_TRUE(Writer.WriteInteger("Low", INT32_MIN));
  }
  TUserRegistry Reader;
  ASSERT_TRUE(Reader.OpenKey("Software\\Calmora\\Glossdesk\\File History", false));
  EXPECT_EQ(Reader.ReadString("H0"), "/home/u/Projects/a b.ctrprj");
  // Value names also match without regard to case, and an empty string reads back as "" rather
  // than as missing.
  EXPECT_EQ(Reader.ReadString("h1"), "");
  EXPECT_EQ(Reader.ReadInteger("COUNT"), 2);
  EXPECT_EQ(Reader.ReadInteger("Low"), INT32_MIN);
  EXPECT_FALSE(Reader.ValueExists("H2"));
  // ReadString returns an optional, so a missing value (nullopt) differs from the empty string
  // read above.
  EXPECT_EQ(Reader.ReadString("H2"), std::nullopt);
}

// Settings kept in another folder behind a link stay there: the file the
// link names gets every change, with its permissions, and the link stays.
TEST_F(Registry, ASettingsFileThatIsALinkStaysALinkAndTheFileItNamesGetsTheChanges) {
  TestSupport::TScratchFolder Dotfiles;
  const std::string Real = Dotfiles / "calmora-registry.txt";
  // Registry.txt becomes a link to a file that does not exist yet, so the first write must create
  // that file through the link instead of replacing the link.
  ASSERT_EQ(symlink(Real.c_str(), File().c_str()), 0);
  for (const char* Value : {"H0", "H1"}) {
    SCOPED_TRACE(Value);
    TUserRegistry Writer;
    ASSERT_TRUE(Writer.OpenKey("Software\\Calmora\\Glossdesk\\File History", true));
    ASSERT_TRUE(Writer.WriteString(Value, std::string("/p/") + Value + ".ctrprj"));
    EXPECT_TRUE(std::filesystem::is_symlink(File()));
    // The mode is changed after each write, so the second write must keep 0640, which is checked
    // below.
    ASSERT_EQ(chmod(Real.c_str(), 0640), 0);
  }
  EXPECT_NE(ReadWholeFile(Real).find("/p/H0.ctrprj"), std::string::npos);
  EXPECT_NE(ReadWholeFile(Real).find("/p/H1.ctrprj"), std::string::npos);
  struct stat Status {};
  ASSERT_EQ(stat(Real.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0640u);
  // The link's target folder holds only the real file: no new file or copy is left there.
  EXPECT_EQ(TestSupport::NamesIn(Dotfiles.Path()),
            std::vector<std::string>{"calmora-registry.txt"});
  TUserRegistry Reader;
  ASSERT_TRUE(Reader.OpenKey("Software\\Calmora\\Glossdesk\\File History", false));
  EXPECT_EQ(Reader.ReadString("H0"), "/p/H0.ctrprj");

  // Damaged behind the link, its bytes are kept beside the link, not the
  // new file's.
  WriteWholeFile(Real, "garbage\n");
  // The damaged bytes are kept in the registry folder beside the link, and the link itself
  // survives the rewrite.
  ASSERT_TRUE(Reader.WriteString("H2", "/p/H2.ctrprj"));
  EXPECT_EQ(ReadWholeFile(Folder / "Registry.damaged-1.txt"), "garbage\n");
  EXPECT_TRUE(std::filesystem::is_symlink(File()));
  EXPECT_NE(ReadWholeFile(Real).find("/p/H2.ctrprj"), std::string::npos);
}

TEST_F(Registry, AValueOfTheOtherTypeReadsAsMissing) {
  TUserRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey("Software\\Calmora\\Glossdesk\\MainForm", true));
  ASSERT_TRUE(Registry.WriteString("Left", "12"));
  ASSERT_TRUE(Registry.WriteInteger("EditPages", 3));

  EXPECT_TRUE(Registry.ValueExists("Left"));
  // No conversion happens between types: the string "12" does not read as an integer.
  EXPECT_EQ(Registry.ReadInteger("Left"), std::nullopt);
  EXPECT_EQ(Registry.ReadString("Left"), "12");
  EXPECT_EQ(Registry.ReadString("EditPages"), std::nullopt);

  // Writing the other type replaces the value.
  ASSERT_TRUE(Registry.WriteInteger("Left", 12));
  // A fresh instance shows that the replacement reached the file, not just the writer's view.
  TUserRegistry Later;
  ASSERT_TRUE(Later.OpenKey("Software\\Calmora\\Glossdesk\\MainForm", false));
  EXPECT_EQ(Later.ReadInteger("Left"), 12);
  EXPECT_EQ(Later.ReadString("Left"), std::nullopt);
}

TEST_F(Registry, EveryOpenReadsTheFileAgainAndEveryChangeKeepsOthersValues) {
  TUserRegistry First, Second;
  ASSERT_TRUE(First.OpenKey(SettingsKey, true));
  ASSERT_TRUE(Second.OpenKey(SettingsKey, false));
  // Second writes after First's open, so First's view does not contain ViewIDs.
  ASSERT_TRUE(Second.WriteInteger("ViewIDs", 0));

  // First still reads what its open found...
  EXPECT_FALSE(First.ValueExists("ViewIDs"));
  // ...but its own change is made to the file as it is now.
  ASSERT_TRUE(First.WriteInteger("UppercaseIDs", 1));
  // First's own write started from the current file, which held Second's value, and that refreshed
  // First's view as well.
  EXPECT_EQ(First.ReadInteger("ViewIDs"), 0);

  // Reopening rereads the file, so Second now sees First's change.
  ASSERT_TRUE(Second.OpenKey("\\" + std::string(SettingsKey), false));
  EXPECT_EQ(Second.ReadInteger("UppercaseIDs"), 1);
  EXPECT_EQ(Second.ReadInteger("ViewIDs"), 0);
}

TEST_F(Registry, DeletingValuesAndKeys) {
  TUserRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey("Software\\Calmora\\Glossdesk\\Last Dir", true));
  ASSERT_TRUE(Registry.WriteString("OpenDialog", "/home/u/"));
  ASSERT_TRUE(Registry.WriteString("SaveDialog", "/home/u/out/"));

  // Value names match without regard to case when deleting.
  EXPECT_TRUE(Registry.DeleteValue("opendialog"));
  EXPECT_FALSE(Registry.ValueExists("OpenDialog"));
  EXPECT_FALSE(Registry.DeleteValue("OpenDialog"));
  // Deleting a value that is already gone fails with ENOENT.
  EXPECT_EQ(errno, ENOENT);

  TUserRegistry Other;
  // An empty path names the root, which cannot be deleted.
  EXPECT_FALSE(Other.DeleteKey(""));
  EXPECT_FALSE(Other.DeleteKey("Software\\Nothing"));
  // Deleting a key removes its subkeys but leaves its parent.
  ASSERT_TRUE(Other.DeleteKey("Software\\Calmora\\Glossdesk"));
  EXPECT_FALSE(Other.KeyExists("Software\\Calmora\\Glossdesk\\Last Dir"));
  EXPECT_TRUE(Other.KeyExists("Software\\Calmora"));

  // The instance that still stands at the removed key makes it again when it writes.
  ASSERT_TRUE(Registry.WriteString("OpenDialog", "/tmp/"));
  EXPECT_TRUE(Other.KeyExists("Software\\Calmora\\Glossdesk\\Last Dir"));
  ASSERT_TRUE(Other.OpenKey("Software\\Calmora\\Glossdesk\\Last Dir", false));
  EXPECT_EQ(Other.ReadString("OpenDialog"), "/tmp/");
  // SaveDialog was still in Registry's old view, but its write started from the file, where the
  // key was gone, so only the new value returns.
  EXPECT_FALSE(Other.ValueExists("SaveDialog"));
}

// Four processes each write 60 values, each through a new instance, into a key of their own and
// into a shared key. The lock serializes the changes, so all 240 shared values must survive.
TEST_F(Registry, InstancesWritingAtOnceLoseNothing) {
  constexpr int Processes = 4;
  constexpr int ValuesEach = 60;
  int Start[2];
  ASSERT_EQ(pipe(Start), 0);
  std::vector<pid_t> Children;
  for (int Process = 0; Process < Processes; ++Process) {
    const pid_t Child = fork();
    ASSERT_NE(Child, -1);
    if (Child == 0) {
      // The child closes its copy of the write end; otherwise the read below would never see
      // end-of-file when the parent closes its copy.
      close(Start[1]);
      char Byte;
      (void)!read(Start[0], &Byte, 1); // all begin together
      bool Ok = true;
      for (int Number = 0; Number < ValuesEach; ++Number) {
        // Every instance opens its own key and a key they all share.
        TUserRegistry Registry;
        const std::string Name = "P" + std::to_string(Process) + "-" + std::to_string(Number);
        Ok = Ok &&
             Registry.OpenKey("Software\\Calmora\\Glossdesk\\P" + std::to_string(Process), true);
        Ok = Ok && Registry.WriteInteger(Name, Number);
        Ok = Ok && Registry.OpenKey("\\Software\\Calmora\\Glossdesk\\Shared", true);
        Ok = Ok && Registry.WriteString(Name, Name);
      }
      // _exit reports through the exit status and skips atexit handlers and the parent's copied
      // stdio buffers.
      _exit(Ok ? 0 : 1);
    }
    Children.push_back(Child);
  }
  close(Start[0]);
  close(Start[1]); // releases every child at once
  for (pid_t Child : Children) {
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  }

  TUserRegistry Registry;
  for (int Process = 0; Process < Processes; ++Process) {
    ASSERT_TRUE(
        Registry.OpenKey("\\Software\\Calmora\\Glossdesk\\P" + std::to_string(Process), false));
    for (int Number = 0; Number < ValuesEach; ++Number)
      EXPECT_EQ(Registry.ReadInteger("P" + std::to_string(Process) + "-" + std::to_string(Number)),
                Number);
  }
  ASSERT_TRUE(Registry.OpenKey("\\Software\\Calmora\\Glossdesk\\Shared", false));
  for (int Process = 0; Process < Processes; ++Process)
    for (int Number = 0; Number < ValuesEach; ++Number) {
      // A char plus a std::string gives a string, so for Process 2 and Number 7 this builds
      // "P2-7", the same name as the child's.
      const std::string Name = 'P' + std::to_string(Process) + '-' + std::to_string(Number);
      EXPECT_EQ(Registry.ReadString(Name), Name);
    }
  // None of the 240 changes left a new file behind.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Registry.lock", "Registry.txt"}));
}

// A write killed between its new file's making and its rename leaves that
// file beside the registry: the next write removes it, as every replacement
// removes what a killed one left.
TEST_F(Registry, AKilledWritesNewFileGoesAtTheNextWrite) {
  TUserRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey("Software\\Calmora\\Glossdesk", true));
  ASSERT_TRUE(Registry.WriteString("First", "1"));
  // Stands in for a leftover of a killed write, named as a dot, the file name, a number and a
  // tilde.
  TestSupport::WriteWholeFile(Folder / ".Registry.txt.2094781~", ReadWholeFile(File()));
  ASSERT_TRUE(Registry.WriteString("Second", "2"));
  // The next write removed that leftover together with its own new file.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Registry.lock", "Registry.txt"}));
  TUserRegistry Reader;
  ASSERT_TRUE(Reader.OpenKey("Software\\Calmora\\Glossdesk", false));
  EXPECT_EQ(Reader.ReadString("Second"), "2");
}

TEST_F(Registry, ADamagedFileKeepsItsOtherValuesAndIsKeptBesideBeforeItIsRewritten) {
  // Two lines are unreadable: an int value that is no number and a line of junk. The lines around
  // them still parse.
  const std::string Damaged = "CALMORA-REGISTRY 1\n"
                              "[Software\\Calmora\\Glossdesk\\Settings]\n"
                              "ViewIDs=int:0\n"
                              "UppercaseIDs=int:oops\n"
                              "\x01\x02 junk\n"
                              "[Software\\Calmora\\Glossdesk\\File History]\n"
                              "H0=str:/home/u/a.ctrprj\n";
  WriteWholeFile(File(), Damaged);

  TUserRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey(SettingsKey, false));
  EXPECT_EQ(Registry.ReadInteger("ViewIDs"), 0);
  // The unreadable value is dropped, while the rest of the key still reads.
  EXPECT_FALSE(Registry.ValueExists("UppercaseIDs"));
  EXPECT_EQ(ReadWholeFile(File()), Damaged) << "reading changes nothing";
  EXPECT_TRUE(Platform::TakeKeptDamagedRegistryFiles().empty()) << "nor keeps a copy";

  // The first change keeps the damaged bytes as copy 1 before rewriting the file from what could
  // be read.
  ASSERT_TRUE(Registry.WriteInteger("UppercaseIDs", 1));
  EXPECT_EQ(ReadWholeFile(Folder / "Registry.damaged-1.txt"), Damaged);
  EXPECT_EQ(Platform::TakeKeptDamagedRegistryFiles(),
            std::vector<std::string>{Folder / "Registry.damaged-1.txt"});
  // Taking the list empties it, so each copy is reported once.
  EXPECT_TRUE(Platform::TakeKeptDamagedRegistryFiles().empty()) << "each copy is told once";
  TUserRegistry Later;
  ASSERT_TRUE(Later.OpenKey("Software\\Calmora\\Glossdesk\\File History", false));
  EXPECT_EQ(Later.ReadString("H0"), "/home/u/a.ctrprj");
  ASSERT_TRUE(Later.OpenKey("\\" + std::string(SettingsKey), false));
  EXPECT_EQ(Later.ReadInteger("ViewIDs"), 0);
  EXPECT_EQ(Later.ReadInteger("UppercaseIDs"), 1);

  // The rewritten file is sound: the next change keeps no further copy.
  ASSERT_TRUE(Later.WriteInteger("ViewIDs", 1));
  // The rewritten file reads as sound, so this change made no second copy.
  EXPECT_EQ(FolderEntries(),
            (std::vector<std::string>{"Registry.damaged-1.txt", "Registry.lock", "Registry.txt"}));
  // A second damage does not take the place of the first copy.
  WriteWholeFile(File(), "garbage\n");
  ASSERT_TRUE(Later.WriteInteger("ViewIDs", 0));
  EXPECT_EQ(ReadWholeFile(Folder / "Registry.damaged-1.txt"), Damaged);
  // The new copy takes number 2, and copy 1 is left untouched.
  EXPECT_EQ(ReadWholeFile(Folder / "Registry.damaged-2.txt"), "garbage\n");
  EXPECT_EQ(Platform::TakeKeptDamagedRegistryFiles(),
            std::vector<std::string>{Folder / "Registry.damaged-2.txt"});
}

// A damaged file is kept once, whatever stops the changes that would write
// it anew and whatever copies stand beside it: a change that fails takes its
// copy back, the change that writes the file keeps one (or takes again one
// that holds this very file, as an earlier version left them) and tells it
// once, and copies never stop a change.
TEST_F(Registry, ADamagedFileIsKeptOnceAndKeptCopiesNeverStopAChange) {
  using Platform::Testing::TFileService;
  const std::string Damaged = "CALMORA-REGISTRY 1\n[Other]\nV=int:oops\n";
  // Names the copy with the given number, such as Registry.damaged-3.txt.
  const auto Copy = [this](int Number) {
    return Folder / ("Registry.damaged-" + std::to_string(Number) + ".txt");
  };
  // Adds a second name for the damaged file itself under a copy's name, the same file rather than
  // a copy of its bytes.
  const auto Link = [this, &Copy](int Number) {
    ASSERT_EQ(link(File().c_str(), Copy(Number).c_str()), 0);
  };
  // Each case traces its numbers as follows. With 1000 other copies, the new copy is 1001. With a
  // hand copy at 7, the new copy is 8, above the highest number and not in the free 1. With links
  // 1 to 3, the failing changes add no copy, and the final change reports one of those three.
  const struct {
    const char* What;
    // What stands beside the damaged file before.
    std::function<void()> Before;
    // What fails for the first three changes, if anything.
    std::optional<TFileService> Failing;
    int Error;
    // How many copies stand there in the end, and the number of the one
    // told (0: any of them).
    std::size_t Copies;
    int Told;
  } Cases[] = {
      {"the new file cannot be written (a full disk)", [] {}, TFileService::Write, ENOSPC, 1, 1},
      {"the new file cannot be synced", [] {}, TFileService::Sync, EIO, 1, 1},
      {"the new file cannot be renamed", [] {}, TFileService::Rename, EIO, 1, 1},
      {"a thousand copies of other files",
       [&] {
         for (int Number = 1; Number <= 1000; ++Number)
           WriteWholeFile(Copy(Number), "another\n");
       },
       std::nullopt, 0, 1001, 1001},
      {"a copy made by hand, numbered apart", [&] { WriteWholeFile(Copy(7), "mine\n"); },
       std::nullopt, 0, 2, 8},
      {"second names of the file that an earlier version kept",
       [&] {
         Link(1);
         Link(2);
         Link(3);
       },
       TFileService::Write, ENOSPC, 3, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    std::filesystem::remove_all(Folder.Path());
    // Each case starts from an empty folder holding only the damaged file.
    std::filesystem::create_directories(Folder.Path());
    WriteWholeFile(File(), Damaged);
    Case.Before();
    // A snapshot of the folder before any change, used to check that failed changes add nothing
    // beyond the lock.
    const std::vector<std::string> Beside = FolderEntries();
    TUserRegistry Registry;
    if (Case.Failing) {
      // The failure stays in place for all three attempts, until it is cleared below.
      Platform::Testing::InjectFileFailure(*Case.Failing, Case.Error);
      for (int Attempt = 0; Attempt < 3; ++Attempt) {
        errno = 0;
        // Opening with create must write the file, so it meets the injected failure.
        EXPECT_FALSE(Registry.OpenKey("K", true));
        EXPECT_EQ(errno, Case.Error);
      }
      Platform::Testing::ClearFileFailures();
      std::vector<std::string> Expected = Beside;
      // The failed attempts still create the lock file, so it is expected beside the earlier
      // entries.
      Expected.push_back("Registry.lock");
      std::sort(Expected.begin(), Expected.end());
      EXPECT_EQ(FolderEntries(), Expected) << "no copy of a change that failed";
      EXPECT_TRUE(Platform::TakeKeptDamagedRegistryFiles().empty());
    }
    EXPECT_TRUE(Registry.OpenKey("K", true) && Registry.WriteInteger("V", 1));
    const std::vector<std::string> Told = Platform::TakeKeptDamagedRegistryFiles();
    EXPECT_EQ(Told.size(), 1u) << "told once";
    if (!Told.empty()) {
      EXPECT_EQ(ReadWholeFile(Told.front()), Damaged);
      if (Case.Told != 0) {
        EXPECT_EQ(Told.front(), Copy(Case.Told));
      }
    }
    // The count is the copies plus the lock file and Registry.txt.
    EXPECT_EQ(FolderEntries().size(), Case.Copies + 2) << "the copies, the lock and the file";
    TUserRegistry Reader;
    EXPECT_TRUE(Reader.OpenKey("K", false));
    EXPECT_EQ(Reader.ReadInteger("V"), 1);
  }
}

TEST_F(Registry, AFileFarTooLargeIsNotReadAndIsKeptBeside) {
  constexpr off_t Size = 17 * 1024 * 1024;
  {
    const int Fd = open(File().c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_NE(Fd, -1);
    // ftruncate extends the new file to Size without writing data; it reads back as zero bytes.
    ASSERT_EQ(ftruncate(Fd, Size), 0);
    close(Fd);
  }
  TUserRegistry Registry;
  // The oversized file is not read, so key K is not found in it.
  EXPECT_FALSE(Registry.OpenKey("K", false));
  // A change starts from an empty registry and keeps the whole oversized file as copy 1.
  ASSERT_TRUE(Registry.OpenKey("K", true));
  ASSERT_TRUE(Registry.WriteInteger("V", 1));
  EXPECT_EQ(std::filesystem::file_size(Folder / "Registry.damaged-1.txt"),
            static_cast<std::uintmax_t>(Size));
  EXPECT_LT(std::filesystem::file_size(File()), 100u);
}

TEST_F(Registry, AChangeThatWouldMakeTheFileTooLargeToReadIsRefusedAndLosesNothing) {
  TUserRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey(SettingsKey, true));
  ASSERT_TRUE(Registry.WriteInteger("ViewIDs", 1));
  const std::string Before = ReadWholeFile(File());

  errno = 0;
  // A value of the full limit alone would make the text exceed the limit, so the change is refused
  // with EFBIG and the file keeps its old bytes.
  EXPECT_FALSE(Registry.WriteString("Huge", std::string(Platform::REGISTRY_TEXT_LIMIT, 'x')));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(ReadWholeFile(File()), Before);
  EXPECT_FALSE(Registry.ValueExists("Huge"));

  // What the file can hold is written and reads back whole, with the rest.
  const std::string Large(Platform::REGISTRY_TEXT_LIMIT - 4096, 'y');
  ASSERT_TRUE(Registry.WriteString("Large", Large));
  TUserRegistry Later;
  ASSERT_TRUE(Later.OpenKey(SettingsKey, false));
  EXPECT_EQ(Later.ReadInteger("ViewIDs"), 1);
  EXPECT_EQ(Later.ReadString("Large"), Large);
  // This change rereads the large file; a copy would appear if it were taken as damaged.
  ASSERT_TRUE(Later.WriteInteger("UppercaseIDs", 0));
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Registry.lock", "Registry.txt"}))
      << "no copy of a damaged file was needed";
}

TEST_F(Registry, SomethingThatIsNotAFileIsNeverReadNorWrittenOver) {
  const struct {
    const char* What;
    // Returns 0 on success, as mkdir and mkfifo do.
    int (*Make)(const char*);
  } Cases[] = {
      {"folder", [](const char* Path) { return mkdir(Path, 0700); }},
      {"pipe", [](const char* Path) { return mkfifo(Path, 0600); }},
  };
  for (const auto& Case : Cases) {
    // Removes the previous case's folder or pipe.
    std::filesystem::remove_all(File());
    ASSERT_EQ(Case.Make(File().c_str()), 0) << Case.What;
    TUserRegistry Registry;
    EXPECT_FALSE(Registry.OpenKey("K", false)) << Case.What;
    EXPECT_FALSE(Registry.OpenKey("K", true)) << Case.What;
    // Even the root key is not found while something other than a file stands at the path.
    EXPECT_FALSE(Registry.KeyExists("")) << Case.What;
    EXPECT_FALSE(Registry.WriteInteger("V", 1)) << Case.What;
    // The write did not replace the folder or pipe with a regular file.
    EXPECT_FALSE(std::filesystem::is_regular_file(File())) << Case.What;
    EXPECT_FALSE(std::filesystem::exists(Folder / "Registry.damaged-1.txt")) << Case.What;
  }
}

TEST_F(Registry, AFailedChangeLeavesTheFileAndTheViewAsTheyWere) {
  TUserRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey(SettingsKey, true));
  ASSERT_TRUE(Registry.WriteInteger("ViewIDs", 1));
  const std::string Before = ReadWholeFile(File());

  const struct {
    Platform::Testing::TFileService Service;
    int Error;
  } Cases[] = {
      {Platform::Testing::TFileService::Write, ENOSPC},
      {Platform::Testing::TFileService::Sync, EIO},
      {Platform::Testing::TFileService::Rename, EIO},
  };
  for (const auto& Case : Cases) {
    Platform::Testing::InjectFileFailure(Case.Service, Case.Error);
    errno = 0;
    // Each of the write, sync and rename failures of the new file fails the change with the
    // injected errno.
    EXPECT_FALSE(Registry.WriteInteger("UppercaseIDs", 0));
    EXPECT_EQ(errno, Case.Error);
    Platform::Testing::ClearFileFailures();
    EXPECT_EQ(ReadWholeFile(File()), Before);
    // The failed value is missing from the instance's view too, not only from the file.
    EXPECT_FALSE(Registry.ValueExists("UppercaseIDs"));
    // No new file is left beside the registry.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Registry.lock", "Registry.txt"}));
  }
}

TEST_F(Registry, AChangeWaitsForAnotherInstancesChange) {
  TUserRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey(SettingsKey, true));
  // The lock file already exists from the create-open above. Opening it again gives a separate
  // open file description, so its flock blocks the registry's own lock even inside this process.
  const int Held = open((Folder / "Registry.lock").c_str(), O_RDWR);
  ASSERT_NE(Held, -1);
  ASSERT_EQ(flock(Held, LOCK_EX), 0);

  // Held too long: the change gives up and nothing is written.
  Platform::Testing::SetRegistryLockWait(50);
  EXPECT_FALSE(Registry.WriteInteger("ViewIDs", 0));
  // When the wait runs out, the change fails with EWOULDBLOCK.
  EXPECT_EQ(errno, EWOULDBLOCK);
  // Reading needs no lock.
  EXPECT_TRUE(Registry.OpenKey("\\" + std::string(SettingsKey), false));
  // The refused change did not reach the file.
  EXPECT_FALSE(Registry.ValueExists("ViewIDs"));

  // Released meanwhile: the change waits and goes through.
  Platform::Testing::SetRegistryLockWait(10000);
  const auto Begin = std::chrono::steady_clock::now();
  std::thread Release([Held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Closing the descriptor releases the flock.
    close(Held);
  });
  EXPECT_TRUE(Registry.WriteInteger("ViewIDs", 0));
  Release.join();
  // The write returned no sooner than the release, showing that it waited for the lock instead of
  // failing.
  EXPECT_GE(std::chrono::steady_clock::now() - Begin, std::chrono::milliseconds(150));
  EXPECT_EQ(Registry.ReadInteger("ViewIDs"), 0);
}
