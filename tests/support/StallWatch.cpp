// A test that stops moving is told, with where it stands, before ctest's
// timeout kills it without a word: after GLOSSDESK_TEST_STALL_SECONDS (300
// by default) in one test, the watch writes the test's name, the stacks of
// its threads and of the programs it started (gdb, where installed; the
// kernel's wait channels otherwise), ends those programs and aborts.
//
// A timer's signal, not a thread: a thread of the watch's own would be in
// every test's process, where death tests fork it and the sanitizers speak
// of it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

// Tells, on standard error, where the process $1 and the programs it
// started stand, and ends those programs (not this shell).
constexpr const char* TELL_AND_END = R"SH(p=$1
children() { cat /proc/"$p"/task/*/children 2>/dev/null; }
for pid in "$p" $(children); do
  [ "$pid" = $$ ] && continue
  echo "--- process $pid: $(tr '\0' ' ' < /proc/"$pid"/cmdline 2>/dev/null)"
  for t in /proc/"$pid"/task/*; do
    state=$(grep '^State:' "$t"/status 2>/dev/null | cut -c7-)
    echo "thread ${t##*/} ($(cat "$t"/comm 2>/dev/null)):$state, waiting in $(cat "$t"/wchan 2>/dev/null)"
  done
  if command -v gdb >/dev/null; then
    timeout 60 gdb -nx -batch -p "$pid" -ex 'thread apply all bt' </dev/null 2>&1
  fi
done
for pid in $(children); do
  [ "$pid" = $$ ] || kill -9 "$pid"
done
)SH";

// Set before the timer runs, read only by the handler.
char Told[1024];
std::size_t ToldLength = 0;
char Ended[1024];
std::size_t EndedLength = 0;
timer_t Timer;
bool HaveTimer = false;
long LimitSeconds = 300;

void Say(const char* Text, std::size_t Length) {
  while (Length > 0) {
    const ssize_t Written = write(2, Text, Length);
    if (Written <= 0)
      return;
    Text += Written;
    Length -= static_cast<std::size_t>(Written);
  }
}

// Only what a signal handler may call: the telling is a shell's, started
// by _Fork (no fork handlers run) and execve.
void OnStall(int) {
  Say(Told, ToldLength);
  // The shell's gdb, a descendant, may attach to this process.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
  char Pid[24];
  std::size_t Digits = 0;
  char Reversed[24];
  for (pid_t Rest = getpid(); Rest > 0 || Digits == 0; Rest /= 10)
    Reversed[Digits++] = static_cast<char>('0' + Rest % 10);
  for (std::size_t I = 0; I < Digits; ++I)
    Pid[I] = Reversed[Digits - 1 - I];
  Pid[Digits] = '\0';
  const pid_t Shell = _Fork();
  if (Shell == 0) {
    dup2(2, 1);
    char Sh[] = "/bin/sh", Dash[] = "-c", Name[] = "stall-watch";
    char* Argv[] = {Sh, Dash, const_cast<char*>(TELL_AND_END), Name, Pid, nullptr};
    execve(Sh, Argv, environ);
    _exit(127);
  }
  if (Shell > 0)
    while (waitpid(Shell, nullptr, 0) == -1 && errno == EINTR) {
    }
  Say(Ended, EndedLength);
  signal(SIGABRT, SIG_DFL);
  abort();
}

// Copies Text into Buffer, as much as fits; the length copied.
std::size_t Compose(char (&Buffer)[1024], const std::string& Text) {
  const std::size_t Length = std::min(Text.size(), sizeof Buffer);
  std::memcpy(Buffer, Text.data(), Length);
  return Length;
}

class TStallWatch : public ::testing::EmptyTestEventListener {
public:
  void OnTestStart(const ::testing::TestInfo& Test) override {
    if (!HaveTimer)
      return;
    const std::string Name = std::string(Test.test_suite_name()) + "." + Test.name();
    ToldLength =
        Compose(Told, "\n*** " + Name + " has not moved on for " + std::to_string(LimitSeconds) +
                          " s: where it and the programs it started stand.\n");
    EndedLength = Compose(Ended, "*** " + Name + " stopped by the watch.\n");
    itimerspec Due{};
    Due.it_value.tv_sec = LimitSeconds;
    timer_settime(Timer, 0, &Due, nullptr);
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    if (!HaveTimer)
      return;
    const itimerspec Off{};
    timer_settime(Timer, 0, &Off, nullptr);
  }
};

long StallLimit() {
  const char* Given = std::getenv("GLOSSDESK_TEST_STALL_SECONDS");
  if (Given != nullptr && *Given != '\0') {
    char* End = nullptr;
    const long Seconds = std::strtol(Given, &End, 10);
    if (*End == '\0' && Seconds > 0)
      return Seconds;
  }
  return 300;
}

// Registered as the program starts; gtest owns the listener from then on.
const bool Registered = [] {
  LimitSeconds = StallLimit();
  // A real-time signal that no test uses, kept for the watch.
  const int Signal = SIGRTMAX - 2;
  struct sigaction Action {};
  Action.sa_handler = OnStall;
  sigemptyset(&Action.sa_mask);
  sigevent Event{};
  Event.sigev_notify = SIGEV_SIGNAL;
  Event.sigev_signo = Signal;
  HaveTimer = sigaction(Signal, &Action, nullptr) == 0 &&
              timer_create(CLOCK_MONOTONIC, &Event, &Timer) == 0;
  ::testing::UnitTest::GetInstance()->listeners().Append(new TStallWatch);
  return true;
}();

} // namespace
