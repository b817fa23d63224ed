// A test that stopped moving, or that CTest's timeout is about to end, is
// told with where it stands before CTest kills it without a word: the watch
// writes the test's name and what it measured, where the threads of the
// test and of the programs it started stand (the kernel's wait channels,
// then the stacks by gdb, where installed), ends those programs and aborts.
//
// It ends a test for one of two reasons only:
// - A stall: neither the test's process nor any program it started (its
//   descendants, however deep) has used processor time for
//   GLOSSDESK_TEST_STALL_SECONDS (300 by default): less than a tick of the
//   kernel's accounting (10 ms) in all, which the watch's own signals
//   may take. A test that waits on an X server, or on a child that
//   computes, is moving.
// - CTest's timeout drawing near: where GLOSSDESK_TEST_TIMEOUT_SECONDS gives
//   CTest's timeout of the test (cmake/Project.cmake sets it beside the
//   timeout), counted from the process's start as CTest counts, the watch
//   tells once no more is left than the telling's bound
//   (GLOSSDESK_TEST_TELLING_SECONDS, 50 by default) and ten seconds for the
//   end. A timeout no longer than that has no such rule: the watch would
//   end a test that CTest lets finish.
//
// A timer's signal, not a thread: a thread of the watch's own would be in
// every test's process, where death tests fork it and the sanitizers speak
// of it. The signal goes to the main thread alone, where the tests run, and
// comes every tenth of the stall limit, at most every 30 seconds: it breaks
// a poll or a sleep of the thread it interrupts, so most tests, which end
// sooner, never see it. Everything the handler does is safe in a signal
// handler: the processor times are read by clock_gettime, times and
// open/read of /proc, the telling is a shell's, started by _Fork and
// execve.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/times.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

// Tells, on standard error, where each process given after the bound in
// seconds ($1) stands: first each one's threads as the kernel sees them,
// which takes a moment, then each one's stacks by gdb for what is left of
// the bound (at most a minute each). The debugger stays in the shell's
// process group, so that the watch's own bound ends it with the shell: one
// still attached would hold the test's abort.
constexpr const char* TELL = R"SH(end=$(($(date +%s) + $1))
shift
for pid in "$@"; do
  echo "--- process $pid: $(tr '\0' ' ' < /proc/"$pid"/cmdline 2>/dev/null)"
  for t in /proc/"$pid"/task/*; do
    state= comm= wchan=
    while read -r key value; do
      [ "$key" = State: ] && state=$value && break
    done 2>/dev/null < "$t"/status
    read -r comm 2>/dev/null < "$t"/comm
    read -r wchan 2>/dev/null < "$t"/wchan
    echo "thread ${t##*/} ($comm): $state, waiting in $wchan"
  done
done
command -v gdb >/dev/null || exit 0
for pid in "$@"; do
  left=$((end - $(date +%s)))
  [ "$left" -gt 0 ] || break
  [ "$left" -gt 60 ] && left=60
  echo "--- stacks of process $pid:"
  timeout --foreground -k 1 "$left" gdb -nx -batch -p "$pid" -ex 'thread apply all bt' </dev/null 2>&1
  # A debugger ended within its attach leaves the process stopped.
  kill -CONT "$pid" 2>/dev/null
done
)SH";

constexpr std::int64_t NS = 1000000000;
// The time left, after the telling, for ending the programs, the abort
// and CTest's notice of the end.
constexpr std::int64_t END_SECONDS = 10;
// The most programs of a test that the watch measures, tells and ends.
constexpr std::size_t MAX_PROGRAMS = 256;

// Set before the timer runs, read by the handler.
char Name[512];
std::size_t NameLength = 0;
timer_t Timer;
bool HaveTimer = false;
std::int64_t LimitSeconds = 300;
std::int64_t Period = 30 * NS;
// CTest's timeout in seconds, 0 where it is not given; the telling's bound.
std::int64_t TimeoutSeconds = 0;
std::int64_t TellingSeconds = 50;
// When the process started and when the watch tells of the deadline (0:
// never), on the monotonic clock.
std::int64_t Started = 0;
std::int64_t TellAt = 0;
// One tick of the kernel's accounting of processor time.
std::int64_t Tick = NS / 100;
// Kept by the handler: the processor time of the test and its programs
// when they were last seen to move, and when that was; the handler's own
// time, which is not the test's.
std::int64_t Mark = 0;
std::int64_t LastMoved = 0;
std::int64_t WatchTime = 0;
// Whether a test runs: a tick that comes after its end does nothing.
std::atomic<bool> Watching{false};

std::int64_t Clock(clockid_t Which) {
  timespec Now{};
  clock_gettime(Which, &Now);
  return static_cast<std::int64_t>(Now.tv_sec) * NS + Now.tv_nsec;
}

// A text made without allocating, as much as fits.
struct TText {
  char Chars[1024];
  std::size_t Length = 0;

  TText& Add(const char* Text, std::size_t Size) {
    Size = std::min(Size, sizeof Chars - 1 - Length);
    std::memcpy(Chars + Length, Text, Size);
    Length += Size;
    Chars[Length] = '\0';
    return *this;
  }
  TText& Add(const char* Text) { return Add(Text, std::strlen(Text)); }
  TText& Add(std::int64_t Number) {
    char Reversed[24];
    std::size_t Digits = 0;
    const bool Negative = Number < 0;
    std::uint64_t Rest =
        Negative ? 0 - static_cast<std::uint64_t>(Number) : static_cast<std::uint64_t>(Number);
    do {
      Reversed[Digits++] = static_cast<char>('0' + Rest % 10);
      Rest /= 10;
    } while (Rest > 0);
    if (Negative)
      Add("-", 1);
    while (Digits > 0)
      Add(&Reversed[--Digits], 1);
    return *this;
  }
};

void Say(const char* Text, std::size_t Length) {
  while (Length > 0) {
    const ssize_t Written = write(2, Text, Length);
    if (Written <= 0)
      return;
    Text += Written;
    Length -= static_cast<std::size_t>(Written);
  }
}

void Say(const TText& Text) {
  Say(Text.Chars, Text.Length);
}

// Reads the file at Path into Buffer, as much as fits; the length read.
std::size_t ReadFile(const char* Path, char* Buffer, std::size_t Size) {
  const int Fd = open(Path, O_RDONLY | O_CLOEXEC);
  if (Fd < 0)
    return 0;
  std::size_t Length = 0;
  while (Length < Size) {
    const ssize_t Got = read(Fd, Buffer + Length, Size - Length);
    if (Got < 0 && errno == EINTR)
      continue;
    if (Got <= 0)
      break;
    Length += static_cast<std::size_t>(Got);
  }
  close(Fd);
  return Length;
}

// Whether Text holds only decimal digits; its value in Value.
bool Number(const char* Text, std::size_t Length, std::int64_t& Value) {
  Value = 0;
  for (std::size_t I = 0; I < Length; ++I) {
    if (Text[I] < '0' || Text[I] > '9')
      return false;
    Value = Value * 10 + (Text[I] - '0');
  }
  return Length > 0;
}

// The fields of /proc/<Pid>/stat from the third on, numbered from there
// (the process's name, which may hold blanks, comes before them); false
// where it cannot be read.
bool StatFields(pid_t Pid, std::int64_t (&Fields)[20]) {
  TText Path;
  Path.Add("/proc/").Add(Pid).Add("/stat");
  char Stat[1024];
  const std::size_t Length = ReadFile(Path.Chars, Stat, sizeof Stat);
  std::size_t At = Length;
  while (At > 0 && Stat[At - 1] != ')')
    --At;
  if (At == 0)
    return false;
  std::size_t Field = 0;
  while (At < Length && Field < 20) {
    while (At < Length && Stat[At] == ' ')
      ++At;
    const std::size_t Begin = At;
    while (At < Length && Stat[At] != ' ' && Stat[At] != '\n')
      ++At;
    if (At == Begin)
      break;
    if (!Number(Stat + Begin, At - Begin, Fields[Field]))
      Fields[Field] = 0;
    ++Field;
  }
  return Field == 20;
}

// Field 14 and on of /proc/<pid>/stat: the time the process used, and that
// of its children it waited for.
constexpr std::size_t UTIME = 14 - 3, STIME = 15 - 3, CUTIME = 16 - 3, CSTIME = 17 - 3;
constexpr std::size_t STARTTIME = 22 - 3;

// Adds the children of each thread of Parent to Pids, up to MAX_PROGRAMS.
void AddChildren(pid_t Parent, pid_t* Pids, std::size_t& Count) {
  TText Tasks;
  Tasks.Add("/proc/").Add(Parent).Add("/task");
  const int Fd = open(Tasks.Chars, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0)
    return;
  // getdents64 is the bare system call: readdir allocates.
  alignas(dirent64) char Entries[2048];
  ssize_t Got;
  while ((Got = getdents64(Fd, Entries, sizeof Entries)) > 0)
    for (ssize_t At = 0; At < Got;) {
      const auto* Entry = reinterpret_cast<const dirent64*>(Entries + At);
      At += Entry->d_reclen;
      std::int64_t Thread;
      if (!Number(Entry->d_name, std::strlen(Entry->d_name), Thread))
        continue;
      TText Path;
      Path.Add(Tasks.Chars).Add("/").Add(Thread).Add("/children");
      char Children[4096];
      const std::size_t Length = ReadFile(Path.Chars, Children, sizeof Children);
      for (std::size_t Begin = 0, End = 0; End < Length; Begin = ++End) {
        while (End < Length && Children[End] != ' ')
          ++End;
        std::int64_t Child;
        if (End < Length && Count < MAX_PROGRAMS && Number(Children + Begin, End - Begin, Child))
          Pids[Count++] = static_cast<pid_t>(Child);
      }
    }
  close(Fd);
}

// The programs that this process started, and those they started, parents
// before their children; their number.
std::size_t Programs(pid_t (&Pids)[MAX_PROGRAMS]) {
  std::size_t Count = 0;
  AddChildren(getpid(), Pids, Count);
  for (std::size_t Next = 0; Next < Count; ++Next)
    AddChildren(Pids[Next], Pids, Count);
  return Count;
}

// The processor time, in nanoseconds, that this process (but for the
// watch's own) and the programs it started have used, those it waited for
// included.
std::int64_t TimeUsed() {
  const std::int64_t Own = Clock(CLOCK_PROCESS_CPUTIME_ID) - WatchTime;
  tms Times{};
  times(&Times);
  std::int64_t Ticks = static_cast<std::int64_t>(Times.tms_cutime + Times.tms_cstime);
  pid_t Pids[MAX_PROGRAMS];
  const std::size_t Count = Programs(Pids);
  for (std::size_t I = 0; I < Count; ++I)
    if (std::int64_t Fields[20]; StatFields(Pids[I], Fields))
      Ticks += Fields[UTIME] + Fields[STIME] + Fields[CUTIME] + Fields[CSTIME];
  return Own + Ticks * Tick;
}

void Arm(std::int64_t At) {
  itimerspec Due{};
  Due.it_value.tv_sec = static_cast<time_t>(At / NS);
  Due.it_value.tv_nsec = static_cast<long>(At % NS);
  timer_settime(Timer, TIMER_ABSTIME, &Due, nullptr);
}

// The next look after Now: a period on, or the deadline's telling if
// sooner.
std::int64_t NextLook(std::int64_t Now) {
  const std::int64_t Next = Now + Period;
  return TellAt != 0 && TellAt < Next ? TellAt : Next;
}

// Tells Line, where the test and its programs stand, ends those programs
// and aborts.
[[noreturn]] void TellAndEnd(const TText& Line) {
  Say(Line);
  // The shell's gdb, a descendant, may attach to this process.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
  pid_t Pids[MAX_PROGRAMS];
  const std::size_t Count = Programs(Pids);
  // sh -c TELL stall-watch <bound> <this process> <its programs>...
  char Numbers[MAX_PROGRAMS + 2][24];
  char* Argv[MAX_PROGRAMS + 7];
  char Sh[] = "/bin/sh", Dash[] = "-c", Script[] = "stall-watch";
  std::size_t Args = 0;
  Argv[Args++] = Sh;
  Argv[Args++] = Dash;
  Argv[Args++] = const_cast<char*>(TELL);
  Argv[Args++] = Script;
  for (std::size_t I = 0; I < Count + 2; ++I) {
    TText Digits;
    Digits.Add(I == 0 ? TellingSeconds : I == 1 ? getpid() : Pids[I - 2]);
    std::memcpy(Numbers[I], Digits.Chars, Digits.Length + 1);
    Argv[Args++] = Numbers[I];
  }
  Argv[Args] = nullptr;
  // The shell and what it starts, a process group of their own, have the
  // bound and two seconds more, and are killed then.
  const std::int64_t Until = Clock(CLOCK_MONOTONIC) + (TellingSeconds + 2) * NS;
  const pid_t Shell = _Fork();
  if (Shell == 0) {
    setpgid(0, 0);
    dup2(2, 1);
    execve(Sh, Argv, environ);
    _exit(127);
  }
  if (Shell > 0) {
    setpgid(Shell, Shell);
    for (;;) {
      const pid_t Waited = waitpid(Shell, nullptr, WNOHANG);
      if (Waited == Shell || (Waited == -1 && errno != EINTR))
        break;
      if (Clock(CLOCK_MONOTONIC) >= Until) {
        kill(-Shell, SIGKILL);
        while (waitpid(Shell, nullptr, 0) == -1 && errno == EINTR) {
        }
        TText Cut;
        Cut.Add("*** The telling was cut at its bound of ").Add(TellingSeconds).Add(" s.\n");
        Say(Cut);
        break;
      }
      poll(nullptr, 0, 50);
    }
  }
  // The programs as they were told, and any started since.
  for (std::size_t I = 0; I < Count; ++I)
    kill(Pids[I], SIGKILL);
  const std::size_t Now = Programs(Pids);
  for (std::size_t I = 0; I < Now; ++I)
    kill(Pids[I], SIGKILL);
  TText Ended;
  Ended.Add("*** ").Add(Name, NameLength).Add(" stopped by the watch.\n");
  Say(Ended);
  signal(SIGABRT, SIG_DFL);
  abort();
}

void OnTick(int) {
  if (!Watching.load())
    return;
  const int Errno = errno;
  const std::int64_t Began = Clock(CLOCK_THREAD_CPUTIME_ID);
  const std::int64_t Used = TimeUsed();
  const std::int64_t Now = Clock(CLOCK_MONOTONIC);
  // Less than a tick of the kernel's accounting may be the watch's own
  // delivery; a program that left the tree takes its time with it.
  if (Used - Mark >= Tick) {
    Mark = Used;
    LastMoved = Now;
  } else if (Used < Mark) {
    Mark = Used;
  }
  const char* const WHERE = ": where it and the programs it started stand.\n";
  if (Now - LastMoved >= LimitSeconds * NS) {
    TText Line;
    Line.Add("\n*** ").Add(Name, NameLength).Add(" has used no processor time for ");
    Line.Add((Now - LastMoved) / NS).Add(" s (its programs neither)").Add(WHERE);
    TellAndEnd(Line);
  }
  if (TellAt != 0 && Now >= TellAt) {
    const std::int64_t Ran = (Now - Started) / NS;
    TText Line;
    Line.Add("\n*** ").Add(Name, NameLength).Add(" has run for ").Add(Ran).Add(" s, ");
    Line.Add(TimeoutSeconds - Ran).Add(" s before CTest's timeout of ").Add(TimeoutSeconds);
    Line.Add(" s").Add(WHERE);
    TellAndEnd(Line);
  }
  Arm(NextLook(Now));
  WatchTime += Clock(CLOCK_THREAD_CPUTIME_ID) - Began;
  errno = Errno;
}

class TStallWatch : public ::testing::EmptyTestEventListener {
public:
  void OnTestStart(const ::testing::TestInfo& Test) override {
    if (!HaveTimer)
      return;
    const std::string Full = std::string(Test.test_suite_name()) + "." + Test.name();
    NameLength = std::min(Full.size(), sizeof Name);
    std::memcpy(Name, Full.data(), NameLength);
    Mark = TimeUsed();
    LastMoved = Clock(CLOCK_MONOTONIC);
    Watching = true;
    Arm(NextLook(LastMoved));
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    if (!HaveTimer)
      return;
    Watching = false;
    const itimerspec Off{};
    timer_settime(Timer, 0, &Off, nullptr);
  }
};

// The positive whole number in the environment variable Variable, or
// Default; at most a billion, which the clock's nanoseconds still hold.
std::int64_t Seconds(const char* Variable, std::int64_t Default) {
  const char* Given = std::getenv(Variable);
  if (Given != nullptr && *Given != '\0') {
    char* End = nullptr;
    const long Value = std::strtol(Given, &End, 10);
    if (*End == '\0' && Value > 0)
      return std::min<std::int64_t>(Value, 1000000000);
  }
  return Default;
}

// When this process started, on the monotonic clock: CTest counts its
// timeout from there, not from the first test.
std::int64_t ProcessStart() {
  const std::int64_t Now = Clock(CLOCK_MONOTONIC);
  std::int64_t Fields[20];
  if (!StatFields(getpid(), Fields))
    return Now;
  // The start is given on the clock since boot.
  const std::int64_t Ago = Clock(CLOCK_BOOTTIME) - Fields[STARTTIME] * Tick;
  return Ago >= 0 ? Now - Ago : Now;
}

// Registered as the program starts; gtest owns the listener from then on.
const bool Registered = [] {
  if (const long Ticks = sysconf(_SC_CLK_TCK); Ticks > 0)
    Tick = NS / Ticks;
  LimitSeconds = Seconds("GLOSSDESK_TEST_STALL_SECONDS", 300);
  Period = std::clamp<std::int64_t>(LimitSeconds * NS / 10, NS / 10, 30 * NS);
  TimeoutSeconds = Seconds("GLOSSDESK_TEST_TIMEOUT_SECONDS", 0);
  TellingSeconds = Seconds("GLOSSDESK_TEST_TELLING_SECONDS", 50);
  Started = ProcessStart();
  if (TimeoutSeconds > TellingSeconds + END_SECONDS)
    TellAt = Started + (TimeoutSeconds - TellingSeconds - END_SECONDS) * NS;
  // A real-time signal that no test uses, kept for the watch; the calls it
  // breaks go on where they can.
  const int Signal = SIGRTMAX - 2;
  struct sigaction Action {};
  Action.sa_handler = OnTick;
  Action.sa_flags = SA_RESTART;
  sigemptyset(&Action.sa_mask);
  sigevent Event{};
  Event.sigev_notify = SIGEV_THREAD_ID;
  Event.sigev_signo = Signal;
  Event._sigev_un._tid = gettid();
  HaveTimer = sigaction(Signal, &Action, nullptr) == 0 &&
              timer_create(CLOCK_MONOTONIC, &Event, &Timer) == 0;
  ::testing::UnitTest::GetInstance()->listeners().Append(new TStallWatch);
  return true;
}();

} // namespace
