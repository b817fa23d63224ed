#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/Programs.h"

extern char** environ;

namespace TestSupport {

// A private X server (Xvfb) for the life of the object, on a display number
// that the server chooses itself among the free ones. Where several test
// runs share a machine, GLOSSDESK_TEST_FIRST_DISPLAY names the lowest number
// this run may take: the first free one from there is used. Without Xvfb,
// or when it does not start, GetDisplay() is empty and GetReason() says why.
class TXServer {
public:
  explicit TXServer(const std::string& Screen = "800x600x24") {
    const std::string Program = FindProgram("Xvfb");
    if (Program.empty()) {
      MReason = "no X server for tests (Xvfb) is installed";
      return;
    }
    const char* First = std::getenv("GLOSSDESK_TEST_FIRST_DISPLAY");
    if (First == nullptr || *First == '\0') {
      Start(Program, "", Screen);
      return;
    }
    char* End = nullptr;
    const long Number = std::strtol(First, &End, 10);
    if (*End != '\0' || Number < 0 || Number > 60000) {
      MReason = "GLOSSDESK_TEST_FIRST_DISPLAY is not a display number";
      return;
    }
    // A server whose display is taken ends at once; the next number is tried.
    for (long Display = Number; Display < Number + 200 && MDisplay.empty(); ++Display)
      Start(Program, ':' + std::to_string(Display), Screen);
  }
  ~TXServer() { EndProgram(MServer); }
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  const std::string& GetDisplay() const { return MDisplay; }
  const std::string& GetReason() const { return MReason; }

private:
  // Starts the server on Display, or on a number it chooses when Display is
  // empty; on success MDisplay names it.
  void Start(const std::string& Program, const std::string& Display, const std::string& Screen) {
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0) {
      MReason = "no pipe";
      return;
    }
    // The server writes its display number to the pipe once it takes
    // connections.
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 3);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
    // Left by its last client, the server keeps going as it is: starting
    // anew, it drops what it was given (the monitors) and the connection of
    // a window manager that comes in meanwhile, which then ends.
    std::vector<std::string> Arguments = {Program,    "-displayfd", "3", "-nolisten", "tcp",
                                          "-noreset", "-screen",    "0", Screen};
    if (!Display.empty())
      Arguments.insert(Arguments.begin() + 1, Display);
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments)
      Argv.push_back(Argument.data());
    Argv.push_back(nullptr);
    const int Error =
        posix_spawn(&MServer, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    close(Pipe[1]);
    if (Error != 0) {
      MServer = -1;
      close(Pipe[0]);
      MReason = "Xvfb could not be started";
      return;
    }
    std::string Number;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < Deadline) {
      pollfd Poll{Pipe[0], POLLIN, 0};
      if (poll(&Poll, 1, 100) <= 0)
        continue;
      char C;
      if (read(Pipe[0], &C, 1) != 1)
        break;
      if (C == '\n')
        break;
      Number += C;
    }
    close(Pipe[0]);
    if (Number.empty()) {
      EndProgram(MServer);
      MServer = -1;
      MReason = "Xvfb did not start";
      return;
    }
    MDisplay = ":" + Number;
  }

  pid_t MServer = -1;
  std::string MDisplay;
  std::string MReason;
};

} // namespace TestSupport
