#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Platform/System/FatalSignals.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellScript.h"
#include "tests/support/WaitForFile.h"

// What the reporter started at a fatal error keeps of the program's standard
// streams: its window stays up until the user closes it, so a pipe or a
// socket there ("glossdesk 2>&1 | tee log", a service manager's log) would
// keep its reader from its end; a file or a terminal is harmless, and keeps
// the reporter's own lines beside the program's.
namespace {

// The program's standard input, and its output and error, as a row makes
// them; Closed are the descriptors to close after the start (the far ends
// too).
struct TStreams {
  int Input = -1;
  int Output = -1;
  std::vector<int> Closed;
};

TEST(FatalStart, APipeOrSocketOnTheStandardStreamsIsLetGoAndAFileKept) {
  TestSupport::TScratchFolder Scratch;
  const std::string Log = Scratch / "log";
  const struct {
    const char* Name;
    std::function<bool(TStreams&)> Make;
    // What the started program holds as its standard input, output and
    // error, one a line.
    std::string Held;
  } Cases[] = {
      {"a pipe",
       [](TStreams& Streams) {
         int In[2], Out[2];
         if (pipe2(In, O_CLOEXEC) != 0 || pipe2(Out, O_CLOEXEC) != 0)
           return false;
         Streams = {In[0], Out[1], {In[0], In[1], Out[0], Out[1]}};
         return true;
       },
       "/dev/null\n/dev/null\n/dev/null\n"},
      {"a socket pair",
       [](TStreams& Streams) {
         int Pair[2];
         if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pair) != 0)
           return false;
         Streams = {Pair[0], Pair[0], {Pair[0], Pair[1]}};
         return true;
       },
       "/dev/null\n/dev/null\n/dev/null\n"},
      {"a file",
       [&Log](TStreams& Streams) {
         TestSupport::WriteWholeFile(Log, "");
         const int In = open(Log.c_str(), O_RDONLY | O_CLOEXEC);
         const int Out = open(Log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         Streams = {In, Out, {In, Out}};
         return In >= 0 && Out >= 0;
       },
       Log + "\n" + Log + "\n" + Log + "\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The stand-in reporter records what its standard streams are.
    const std::string Record = Scratch / "record";
    const std::string Program = Scratch / "program";
    std::filesystem::remove(Record);
    // Read before any redirection of the shell's own.
    TestSupport::WriteShellScript(
        Program, "Held=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                 "printf '%s\\n' \"$Held\" > '" +
                     Record + ".part'\nmv '" + Record + ".part' '" + Record + "'\n");
    TStreams Streams;
    ASSERT_TRUE(Case.Make(Streams)) << std::strerror(errno);
    // The program whose standard streams they are starts the reporter.
    const pid_t Child = fork();
    if (Child == 0) {
      dup2(Streams.Input, 0);
      dup2(Streams.Output, 1);
      dup2(Streams.Output, 2);
      _exit(Platform::StartProcessAtFatalSignal(Program.c_str(), nullptr) ==
                    Platform::TFatalStart::Started
                ? 0
                : 1);
    }
    ASSERT_GT(Child, 0);
    int Status = -1;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
    ASSERT_TRUE(TestSupport::WaitForFile(Record, std::chrono::seconds(30)));
    EXPECT_EQ(TestSupport::ReadWholeFile(Record), Case.Held);
    for (const int Fd : Streams.Closed)
      close(Fd);
  }
}

} // namespace
