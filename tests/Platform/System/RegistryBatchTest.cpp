// The registry's batches: changes of this process written together.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Platform/System/Files.h"
#include "Platform/System/Registry.h"
#include "tests/Platform/System/RegistryFolder.h"
#include "tests/support/InPlaceWrite.h"

using Platform::TUserRegistry;
using TestSupport::ReadWholeFile;

namespace {

using RegistryTests::SettingsKey;
using Registry = RegistryTests::TRegistryTest;

// The same from the root, whatever key is current.
const char RootSettingsKey[] = "\\Software\\Calmora\\Glossdesk\\Settings";

} // namespace

// A batch's changes, made through several registries, reach the file in one
// replacement at the outermost batch's end; until then the file is as it was
// and this process's reads see them.
TEST_F(Registry, ABatchReplacesTheFileOnceAtItsEndAndItsOwnReadsSeeItsChanges) {
  TUserRegistry Setup;
  ASSERT_TRUE(Setup.OpenKey(SettingsKey, true));
  ASSERT_TRUE(Setup.WriteInteger("ViewIDs", 1));
  ASSERT_TRUE(Setup.WriteInteger("Gone", 1));
  ASSERT_TRUE(Setup.OpenKey("\\Software\\Calmora\\Old", true));
  const std::string Before = ReadWholeFile(File());
  const long Replaced = Platform::Testing::RegistryReplacementCount();
  {
    Platform::TUserRegistryBatch Outer;
    TUserRegistry First;
    ASSERT_TRUE(First.OpenKey("Software\\Calmora\\Glossdesk\\File History", true));
    ASSERT_TRUE(First.WriteString("H0", "/a.ctrprj"));
    {
      Platform::TUserRegistryBatch Inner;
      TUserRegistry Second;
      ASSERT_TRUE(Second.OpenKey(SettingsKey, false));
      ASSERT_TRUE(Second.WriteInteger("ViewIDs", 0));
      ASSERT_TRUE(Second.DeleteValue("Gone"));
      EXPECT_FALSE(Second.DeleteValue("Gone")) << "gone already, in the batch";
      ASSERT_TRUE(Second.DeleteKey("\\Software\\Calmora\\Old"));
      ASSERT_TRUE(Second.OpenKey("\\Software\\Calmora\\Glossdesk\\File History", false));
      EXPECT_EQ(Second.ReadString("H0"), "/a.ctrprj") << "the other registry's change";
      EXPECT_TRUE(Inner.End());
    }
    EXPECT_EQ(ReadWholeFile(File()), Before) << "the inner end writes nothing";
    TUserRegistry Reader;
    ASSERT_TRUE(Reader.OpenKey(SettingsKey, false));
    EXPECT_EQ(Reader.ReadInteger("ViewIDs"), 0);
    EXPECT_FALSE(Reader.ValueExists("Gone"));
    EXPECT_FALSE(Reader.KeyExists("\\Software\\Calmora\\Old"));
    EXPECT_TRUE(Outer.End());
  }
  EXPECT_EQ(Platform::Testing::RegistryReplacementCount() - Replaced, 1);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Registry.lock", "Registry.txt"}));
  const std::string After = ReadWholeFile(File());
  EXPECT_NE(After.find("H0=str:/a.ctrprj"), std::string::npos);
  EXPECT_NE(After.find("ViewIDs=int:0"), std::string::npos);
  EXPECT_EQ(After.find("Gone="), std::string::npos);
  EXPECT_EQ(After.find("[Software\\Calmora\\Old]"), std::string::npos);

  // A batch that changes nothing writes nothing.
  {
    Platform::TUserRegistryBatch Batch;
    TUserRegistry Same;
    ASSERT_TRUE(Same.OpenKey(SettingsKey, false));
    ASSERT_TRUE(Same.WriteInteger("ViewIDs", 0));
    EXPECT_TRUE(Batch.End());
  }
  EXPECT_EQ(Platform::Testing::RegistryReplacementCount() - Replaced, 1);
}

// Within a batch the registry is read from its file once: the keys that
// each component's settings open look up what the batch holds, and still see
// its changes.
TEST_F(Registry, ABatchReadsTheFileOnce) {
  TUserRegistry Setup;
  ASSERT_TRUE(Setup.OpenKey(SettingsKey, true));
  ASSERT_TRUE(Setup.WriteString("Kept", "file"));
  const long Read = Platform::Testing::RegistryFileReadCount();
  {
    Platform::TUserRegistryBatch Batch;
    for (int Index = 0; Index < 20; ++Index) {
      TUserRegistry Component;
      const std::string Key = RootSettingsKey + std::string("\\C") + std::to_string(Index);
      ASSERT_TRUE(Component.OpenKey(Key, true));
      ASSERT_TRUE(Component.WriteInteger("Width", Index));
      TUserRegistry Again;
      ASSERT_TRUE(Again.OpenKey(Key, false));
      EXPECT_EQ(Again.ReadInteger("Width"), Index);
      ASSERT_TRUE(Again.OpenKey(RootSettingsKey, false));
      EXPECT_EQ(Again.ReadString("Kept"), "file");
    }
    EXPECT_EQ(Platform::Testing::RegistryFileReadCount() - Read, 1);
    EXPECT_TRUE(Batch.End());
  }
  TUserRegistry Reader;
  ASSERT_TRUE(Reader.OpenKey(RootSettingsKey + std::string("\\C19"), false));
  EXPECT_EQ(Reader.ReadInteger("Width"), 19);
}

// Within a batch the file is read again once it is no longer the one read:
// written in place by hand, at its own size, its modification time put
// back or not, it is told by its change time.
TEST_F(Registry, ABatchReadsTheFileAgainWhenItWasWrittenInPlace) {
  for (const bool PutTimeBack : {false, true}) {
    SCOPED_TRACE(PutTimeBack ? "its time put back" : "its time as the write left it");
    TUserRegistry Setup;
    ASSERT_TRUE(Setup.OpenKey(SettingsKey, true));
    ASSERT_TRUE(Setup.WriteString("Kept", "aaaa"));
    Platform::TUserRegistryBatch Batch;
    TUserRegistry Reader;
    ASSERT_TRUE(Reader.OpenKey(SettingsKey, false));
    EXPECT_EQ(Reader.ReadString("Kept"), "aaaa");
    std::string Text = ReadWholeFile(File());
    const std::size_t At = Text.find("Kept=str:aaaa");
    ASSERT_NE(At, std::string::npos) << Text;
    Text.replace(At, 13, "Kept=str:bbbb");
    TestSupport::WriteInPlace(File(), Text, PutTimeBack);
    TUserRegistry Again;
    ASSERT_TRUE(Again.OpenKey(SettingsKey, false));
    EXPECT_EQ(Again.ReadString("Kept"), "bbbb");
    EXPECT_TRUE(Batch.End());
  }
}

// Another instance writes while the batch is open (a process of its own,
// made by fork: a batch is its parent's alone). The batch's end keeps that
// instance's values and puts its own over what both changed.
TEST_F(Registry, ABatchKeepsWhatAnotherInstanceWroteMeanwhile) {
  TUserRegistry Setup;
  ASSERT_TRUE(Setup.OpenKey(SettingsKey, true));
  ASSERT_TRUE(Setup.WriteString("Both", "before"));
  Platform::TUserRegistryBatch Batch;
  TUserRegistry Mine;
  ASSERT_TRUE(Mine.OpenKey(SettingsKey, false));
  ASSERT_TRUE(Mine.WriteString("Mine", "mine"));
  ASSERT_TRUE(Mine.WriteString("Both", "mine"));
  const pid_t Child = fork();
  ASSERT_NE(Child, -1);
  if (Child == 0) {
    TUserRegistry Theirs;
    const bool Ok = Theirs.OpenKey(SettingsKey, false) && !Theirs.ValueExists("Mine") &&
                    Theirs.WriteString("Theirs", "theirs") && Theirs.WriteString("Both", "theirs");
    _exit(Ok ? 0 : 1);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "it wrote at once";
  EXPECT_EQ(ReadWholeFile(File()).find("Mine="), std::string::npos);
  ASSERT_TRUE(Batch.End());
  TUserRegistry Reader;
  ASSERT_TRUE(Reader.OpenKey(SettingsKey, false));
  EXPECT_EQ(Reader.ReadString("Mine"), "mine");
  EXPECT_EQ(Reader.ReadString("Theirs"), "theirs");
  EXPECT_EQ(Reader.ReadString("Both"), "mine");
}

// A batch whose end cannot write leaves the file as it was, drops its
// changes and says why; one left without its end drops the changes made
// within it and no others.
TEST_F(Registry, ABatchIsWrittenWholeOrNotAtAll) {
  TUserRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey(SettingsKey, true));
  ASSERT_TRUE(Registry.WriteInteger("ViewIDs", 1));
  const std::string Before = ReadWholeFile(File());
  {
    Platform::TUserRegistryBatch Batch;
    ASSERT_TRUE(Registry.WriteInteger("ViewIDs", 0));
    ASSERT_TRUE(Registry.WriteInteger("UppercaseIDs", 0));
    Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Rename, EIO);
    errno = 0;
    EXPECT_FALSE(Batch.End());
    EXPECT_EQ(errno, EIO);
    Platform::Testing::ClearFileFailures();
  }
  EXPECT_EQ(ReadWholeFile(File()), Before);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Registry.lock", "Registry.txt"}));
  ASSERT_TRUE(Registry.OpenKey(RootSettingsKey, false));
  EXPECT_EQ(Registry.ReadInteger("ViewIDs"), 1) << "dropped";
  EXPECT_FALSE(Registry.ValueExists("UppercaseIDs"));

  {
    Platform::TUserRegistryBatch Outer;
    ASSERT_TRUE(Registry.WriteInteger("Kept", 1));
    {
      Platform::TUserRegistryBatch Left;
      ASSERT_TRUE(Registry.WriteInteger("Dropped", 1));
      ASSERT_TRUE(Registry.DeleteValue("Kept"));
    }
    ASSERT_TRUE(Registry.OpenKey(RootSettingsKey, false));
    EXPECT_EQ(Registry.ReadInteger("Kept"), 1);
    EXPECT_FALSE(Registry.ValueExists("Dropped"));
    EXPECT_TRUE(Outer.End());
  }
  ASSERT_TRUE(Registry.OpenKey(RootSettingsKey, false));
  EXPECT_EQ(Registry.ReadInteger("Kept"), 1);
  EXPECT_FALSE(Registry.ValueExists("Dropped"));
}

// What waits for a batch runs once the batch's changes are in the file, or
// have failed; without a batch, at once.
TEST_F(Registry, WhatWaitsForABatchRunsAfterItsEnd) {
  TUserRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey(SettingsKey, true));
  std::vector<std::string> Seen;
  const auto Look = [&] {
    Seen.push_back(ReadWholeFile(File()).find("ViewIDs=int:0") != std::string::npos
                       ? "written"
                       : "not written");
  };
  Platform::AfterRegistryBatch(Look);
  EXPECT_EQ(Seen, std::vector<std::string>{"not written"});
  for (const bool Fails : {true, false}) {
    Seen.clear();
    Platform::TUserRegistryBatch Batch;
    ASSERT_TRUE(Registry.WriteInteger("ViewIDs", 0));
    Platform::AfterRegistryBatch(Look);
    EXPECT_TRUE(Seen.empty());
    if (Fails)
      Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Write, ENOSPC);
    EXPECT_EQ(Batch.End(), !Fails);
    Platform::Testing::ClearFileFailures();
    EXPECT_EQ(Seen, std::vector<std::string>{Fails ? "not written" : "written"});
  }
}

// Values stored together land together: a batch keeps every value it
// stores, also one equal to what it read, so that another instance's
// change of one of them meanwhile does not mix with the rest.
TEST_F(Registry, ValuesStoredTogetherLandTogether) {
  TUserRegistry Setup;
  ASSERT_TRUE(Setup.OpenKey(SettingsKey, true));
  ASSERT_TRUE(Setup.WriteInteger("Left", 100));
  ASSERT_TRUE(Setup.WriteInteger("Height", 800));
  Platform::TUserRegistryBatch Batch;
  TUserRegistry Mine;
  ASSERT_TRUE(Mine.OpenKey(SettingsKey, false));
  ASSERT_TRUE(Mine.WriteInteger("Left", 107));
  ASSERT_TRUE(Mine.WriteInteger("Height", 800));
  const pid_t Child = fork();
  ASSERT_NE(Child, -1);
  if (Child == 0) {
    TUserRegistry Theirs;
    _exit(Theirs.OpenKey(SettingsKey, false) && Theirs.WriteInteger("Left", 100) &&
                  Theirs.WriteInteger("Height", 795)
              ? 0
              : 1);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  ASSERT_TRUE(Batch.End());
  TUserRegistry Reader;
  ASSERT_TRUE(Reader.OpenKey(SettingsKey, false));
  EXPECT_EQ(Reader.ReadInteger("Left"), 107);
  EXPECT_EQ(Reader.ReadInteger("Height"), 800);
}

// A nested message loop within a batch: the batch's changes are written,
// and what waited for them runs, before the loop; a batch opened in the
// loop is an outermost one; the changes after the loop are a batch of
// their own, which the batch's end writes or, left without it, drops.
TEST_F(Registry, ANestedLoopWritesTheOpenBatchFirstAndTheRestIsABatchOfItsOwn) {
  TUserRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey(SettingsKey, true));
  std::vector<std::string> Seen;
  const auto Look = [&] { Seen.push_back(ReadWholeFile(File())); };
  {
    Platform::TUserRegistryBatch Command;
    ASSERT_TRUE(Registry.WriteInteger("Before", 1));
    Platform::AfterRegistryBatch(Look);
    ASSERT_TRUE(Platform::SuspendRegistryBatch());
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_NE(Seen[0].find("Before=int:1"), std::string::npos);
    {
      Platform::TUserRegistryBatch InTheLoop;
      ASSERT_TRUE(Registry.WriteInteger("Within", 1));
      EXPECT_TRUE(InTheLoop.End());
    }
    EXPECT_NE(ReadWholeFile(File()).find("Within=int:1"), std::string::npos);
    Platform::ResumeRegistryBatch();
    ASSERT_TRUE(Registry.WriteInteger("After", 1));
    EXPECT_EQ(ReadWholeFile(File()).find("After="), std::string::npos);
    // Left without its end: what came after the loop goes, what was
    // written stays.
  }
  const std::string Text = ReadWholeFile(File());
  EXPECT_NE(Text.find("Before=int:1"), std::string::npos);
  EXPECT_NE(Text.find("Within=int:1"), std::string::npos);
  EXPECT_EQ(Text.find("After="), std::string::npos);
  ASSERT_TRUE(Registry.OpenKey(RootSettingsKey, false));
  EXPECT_FALSE(Registry.ValueExists("After"));
}
