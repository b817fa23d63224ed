#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Platform {

// The full path of the running program's own executable, as the system
// resolves it (/proc/self/exe); empty when the system cannot tell.
std::string GetOwnExecutablePath();

// This process's id.
int GetOwnProcessId();

// Sets the environment variable Name to Value in this process's
// environment, which the programs it starts from then on inherit. Not to be
// called while other threads may read the environment. False, with errno,
// when it cannot be set.
bool SetEnvironmentVariable(const std::string& Name, const std::string& Value);

// The arguments this process was started with, argv[0] first
// (/proc/self/cmdline); empty when the system cannot tell.
std::vector<std::string> GetCommandLineArguments();

// Starts the program at Path with the given arguments (argv[0] is Path
// itself). No shell and no search along PATH are involved; descriptors other
// than standard input, output and error are not passed on. Returns the new
// process's id, or -1 with errno when it could not be started (a program
// that is missing or cannot be run included).
int StartProcess(const std::string& Path, const std::vector<std::string>& Arguments = {});

// The exit code a process reports while it is still running.
constexpr int StillActiveExitCode = 259;

// How often WaitForProcess looks at the process.
constexpr int ProcessPollMilliseconds = 200;

// Waits until the process ends and returns its exit code; a process ended by
// a signal gives 128 + the signal number. With Idle set, the process is looked
// at every ProcessPollMilliseconds and Idle runs after each look that finds it
// still running; without it the wait has no steps. -1 when the process is not
// a child of this one.
int WaitForProcess(int ProcessId, const std::function<void()>& Idle = nullptr);

// The exit code of a process that has ended, collected without waiting;
// StillActiveExitCode while it runs; -1 when it is not a child of this one.
int PeekProcessExitCode(int ProcessId);

} // namespace Platform
