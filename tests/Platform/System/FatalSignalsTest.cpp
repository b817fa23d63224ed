#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Platform/System/FatalSignals.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/FuseMount.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellScript.h"
#include "tests/support/WaitForFile.h"

namespace {

using Platform::TFatalSignalKind;

TEST(FatalSignals, TheSignalAndItsCodeTellWhatHappened) {
  constexpr std::uintptr_t Stack = 0x7ffc00000000;
  constexpr int Self = 100;
  const struct {
    const char* Name;
    int Number;
    int Code;
    std::uintptr_t Address;
    int Sender;
    TFatalSignalKind Kind;
  } Cases[] = {
      {"null pointer", SIGSEGV, SEGV_MAPERR, 0, 0, TFatalSignalKind::AccessNotMapped},
      {"write to read-only memory", SIGSEGV, SEGV_ACCERR, 0x5000, 0,
       TFatalSignalKind::AccessNotAllowed},
      {"just below the stack pointer", SIGSEGV, SEGV_MAPERR, Stack - 8, 0,
       TFatalSignalKind::StackOverflow},
      {"a guard page 64 KiB below it", SIGSEGV, SEGV_ACCERR, Stack - 64 * 1024, 0,
       TFatalSignalKind::StackOverflow},
      {"one byte further", SIGSEGV, SEGV_MAPERR, Stack - 64 * 1024 - 1, 0,
       TFatalSignalKind::AccessNotMapped},
      {"an address no processor forms", SIGSEGV, SI_KERNEL, 0, 0,
       TFatalSignalKind::AccessViolation},
      {"past a mapped file's end", SIGBUS, BUS_ADRERR, 0x5000, 0, TFatalSignalKind::BusNoStorage},
      {"misaligned", SIGBUS, BUS_ADRALN, 0x5001, 0, TFatalSignalKind::BusMisaligned},
      {"a hardware error", SIGBUS, BUS_MCEERR_AR, 0x5000, 0, TFatalSignalKind::BusError},
      {"integer division by zero", SIGFPE, FPE_INTDIV, 0x5000, 0,
       TFatalSignalKind::IntegerDivideByZero},
      {"invalid floating-point operation", SIGFPE, FPE_FLTINV, 0x5000, 0,
       TFatalSignalKind::FloatInvalid},
      {"trap instruction", SIGILL, ILL_ILLOPN, 0x5000, 0, TFatalSignalKind::IllegalInstruction},
      {"abort", SIGABRT, SI_TKILL, 0, Self, TFatalSignalKind::Abort},
      {"own raise of SIGSEGV", SIGSEGV, SI_TKILL, 0, Self, TFatalSignalKind::RaisedItself},
      {"kill -SEGV", SIGSEGV, SI_USER, 0, 4242, TFatalSignalKind::Sent},
      {"kill -ABRT", SIGABRT, SI_USER, 0, 4242, TFatalSignalKind::Sent},
      {"sigqueue -BUS", SIGBUS, SI_QUEUE, 0, 4242, TFatalSignalKind::Sent},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Platform::ClassifyFatalSignal(Case.Number, Case.Code, Case.Address, Stack,
                                            Case.Sender, Self),
              Case.Kind);
  }
}

} // namespace

namespace {

namespace fs = std::filesystem;

using TestSupport::NamesIn;
using TestSupport::ReadWholeFile;

} // namespace

// The report's file is put only where nothing is: a file, a link (one that
// leads nowhere too) or a folder at its name stays as it is, and the file
// waits for another name; on a disk, and on a mount that takes neither
// renames that refuse to replace nor second names of files.
TEST(FatalSignals, TheReportsFileTakesOnlyAFreeName) {
  TestSupport::TScratchFolder Scratch;
  fs::create_directories(Scratch / "disk");
  fs::create_directories(Scratch / "mount");
  fs::create_directories(Scratch / "store");
  const TestSupport::TFuseMount Mount(Scratch / "mount", Scratch / "store",
                                      TestSupport::TFuseLocks::LOCAL);
  const struct {
    const char* Name;
    void (*Take)(const std::string& Path);
    bool (*Kept)(const std::string& Path);
  } Takers[] = {
      {"a file", [](const std::string& Path) { std::ofstream(Path) << "another report"; },
       [](const std::string& Path) { return ReadWholeFile(Path) == "another report"; }},
      {"a link",
       [](const std::string& Path) {
         std::ofstream(Path + ".elsewhere") << "elsewhere";
         fs::create_symlink(fs::path(Path).filename().string() + ".elsewhere", Path);
       },
       [](const std::string& Path) {
         return fs::is_symlink(Path) && ReadWholeFile(Path) == "elsewhere";
       }},
      {"a link that leads nowhere",
       [](const std::string& Path) { fs::create_symlink("nowhere", Path); },
       [](const std::string& Path) { return fs::read_symlink(Path) == "nowhere"; }},
      {"a folder", [](const std::string& Path) { fs::create_directories(Path); },
       [](const std::string& Path) { return fs::is_directory(Path); }},
  };
  for (const std::string& Folder : {Scratch / "disk", Scratch / "mount"}) {
    if (Folder == Scratch / "mount" && !Mount.Mounted())
      GTEST_SKIP() << "on a disk only: " << Mount.Reason();
    for (const auto& Taker : Takers) {
      SCOPED_TRACE(Folder + ", " + Taker.Name);
      const std::string Taken = Folder + "/taken.msg";
      const std::string Free = Folder + "/free.msg";
      Taker.Take(Taken);
      const std::vector<std::string> Before = NamesIn(Folder);
      const int File = Platform::CreateFileAtFatalSignal(Taken.c_str());
      ASSERT_GE(File, 0) << std::strerror(errno);
      ASSERT_TRUE(Platform::WriteFileAtFatalSignal(File, "report", 6));
      ASSERT_TRUE(Platform::FinishFileAtFatalSignal(File));
      EXPECT_FALSE(Platform::PlaceFileAtFatalSignal(Taken.c_str()));
      EXPECT_EQ(errno, EEXIST);
      EXPECT_TRUE(Taker.Kept(Taken));
      ASSERT_TRUE(Platform::PlaceFileAtFatalSignal(Free.c_str())) << std::strerror(errno);
      EXPECT_EQ(ReadWholeFile(Free), "report");
      EXPECT_EQ(fs::status(Free).permissions(), fs::perms::owner_read | fs::perms::owner_write);
      std::vector<std::string> After = Before;
      After.push_back("free.msg");
      std::sort(After.begin(), After.end());
      EXPECT_EQ(NamesIn(Folder), After);
      for (const std::string& Name : NamesIn(Folder))
        fs::remove_all(Folder + "/" + Name);
    }
  }
}

// The reporter is started with the report's name in its environment in place
// of an inherited one, and the rest of the environment as it is; a program
// that cannot be run is told as not started, with the system's reason.
TEST(FatalSignals, AProgramIsStartedWithTheVariableItIsHanded) {
  TestSupport::TScratchFolder Scratch;
  const std::string Record = Scratch / "record";
  const std::string Program = Scratch / "program";
  TestSupport::WriteShellScript(Program, "printf '%s|%s\\n' \"$FAULTPOST_PARAMS_FILE\" "
                                         "\"$OTHER_VARIABLE\" > '" +
                                             Record + ".part'\nmv '" + Record + ".part' '" +
                                             Record + "'\n");
  const TestSupport::TEnvironmentVariable Inherited("FAULTPOST_PARAMS_FILE", "Faultpost-4242.msg");
  const TestSupport::TEnvironmentVariable Other("OTHER_VARIABLE", "kept");
  EXPECT_EQ(Platform::StartProcessAtFatalSignal(Program.c_str(),
                                                "FAULTPOST_PARAMS_FILE=Faultpost-1-00.msg"),
            Platform::TFatalStart::Started);
  ASSERT_TRUE(TestSupport::WaitForFile(Record, std::chrono::seconds(30)));
  EXPECT_EQ(ReadWholeFile(Record), "Faultpost-1-00.msg|kept\n");

  const std::string Missing = Scratch / "missing";
  EXPECT_EQ(Platform::StartProcessAtFatalSignal(Missing.c_str(), nullptr),
            Platform::TFatalStart::Failed);
  EXPECT_EQ(errno, ENOENT);
}

namespace {

// The ceiling of a whole report: five minutes, or the whole seconds that
// its variable names; anything else there leaves the five minutes.
TEST(FatalSignals, TheCeilingOfAReportIsFiveMinutesUnlessItsVariableNamesOther) {
  const struct {
    const char* Value;
    unsigned Seconds;
  } Cases[] = {
      {nullptr, 300}, {"6", 6},    {"3600", 3600}, {"0", 300},
      {"-5", 300},    {"6s", 300}, {"", 300},      {"99999999999999999999", 300},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Value != nullptr ? Case.Value : "(unset)");
    const TestSupport::TEnvironmentVariable Ceiling(Platform::FatalReportCeilingVariable,
                                                    Case.Value);
    EXPECT_EQ(Platform::FatalReportCeilingSeconds(), Case.Seconds);
  }
}

} // namespace
