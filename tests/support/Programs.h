#pragma once

// Other programs that tests run: found along PATH, run with their output
// discarded.

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace TestSupport {

// The path of Program found along PATH, or "" when it is not installed.
inline std::string FindProgram(const std::string& Program) {
  const char* Path = std::getenv("PATH");
  std::string Folders = Path != nullptr ? Path : "/usr/bin:/bin";
  std::size_t Start = 0;
  while (Start <= Folders.size()) {
    std::size_t End = Folders.find(':', Start);
    if (End == std::string::npos)
      End = Folders.size();
    const std::string Candidate = Folders.substr(Start, End - Start) + "/" + Program;
    if (End > Start && access(Candidate.c_str(), X_OK) == 0)
      return Candidate;
    Start = End + 1;
  }
  return "";
}

// Starts Program with Arguments, its output discarded; its process, or -1
// when it could not start.
inline pid_t StartProgram(const std::string& Program, const std::vector<std::string>& Arguments) {
  std::vector<char*> Argv;
  Argv.push_back(const_cast<char*>(Program.c_str()));
  for (const std::string& Argument : Arguments)
    Argv.push_back(const_cast<char*>(Argument.c_str()));
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t Child = -1;
  const int Error = posix_spawn(&Child, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  return Error == 0 ? Child : -1;
}

// Waits for a program that StartProgram started; its exit code, or -1.
inline int WaitForProgram(pid_t Child) {
  if (Child <= 0)
    return -1;
  int Status = 0;
  pid_t Waited = -1;
  while ((Waited = waitpid(Child, &Status, 0)) == -1 && errno == EINTR) {
  }
  if (Waited != Child || !WIFEXITED(Status))
    return -1;
  return WEXITSTATUS(Status);
}

// Asks a program that StartProgram (or posix_spawn) started to end
// (SIGTERM) and waits for it; one that lets the request wait (the X server
// did, once under load) is killed after five seconds, so that no test hangs
// on its helper's end.
inline void EndProgram(pid_t Child) {
  if (Child <= 0)
    return;
  kill(Child, SIGTERM);
  int Status = 0;
  for (int Round = 0; Round < 500; ++Round) {
    if (waitpid(Child, &Status, WNOHANG) == Child)
      return;
    usleep(10000);
  }
  kill(Child, SIGKILL);
  waitpid(Child, &Status, 0);
}

// Runs Program with Arguments, its output discarded, and waits for it;
// its exit code, or -1 when it could not run.
inline int RunProgram(const std::string& Program, const std::vector<std::string>& Arguments) {
  return WaitForProgram(StartProgram(Program, Arguments));
}

// The program and options that start a program in a pid namespace of its
// own, as a sandbox starts each instance (the program to start and its
// arguments follow); empty where this machine refuses it, with the reason
// in Reason. As root, or else as a user in a user namespace of its own; the
// program ends with the one that started it.
inline std::vector<std::string> InAPidNamespaceOfItsOwn(std::string& Reason) {
  const std::string Unshare = FindProgram("unshare");
  if (Unshare.empty()) {
    Reason = "no program that makes namespaces (unshare) is installed";
    return {};
  }
  for (std::vector<std::string> Options :
       {std::vector<std::string>{"--pid", "--fork", "--kill-child"},
        std::vector<std::string>{"--user", "--map-root-user", "--pid", "--fork", "--kill-child"}}) {
    std::vector<std::string> Probe = Options;
    Probe.push_back("true");
    if (RunProgram(Unshare, Probe) == 0) {
      Options.insert(Options.begin(), Unshare);
      return Options;
    }
  }
  Reason = "this machine refuses a pid namespace (unshare --pid), as root and as a user";
  return {};
}

} // namespace TestSupport
