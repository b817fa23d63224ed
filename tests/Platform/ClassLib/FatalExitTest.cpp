#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Platform/ClassLib/Forms.h"
#include "Platform/System/FatalSignals.h"
#include "tests/support/EnvironmentVariable.h"

using namespace ClassLib;

namespace {

// A form to run a loop for.
class TPlainForm : public TForm {
public:
  explicit TPlainForm(TComponent* AOwner) : TForm(AOwner) {}
};

// The threads of a run that a fatal road ends: the one that made the
// application (or would have), and the one whose road ends the process.
std::atomic<int> ApplicationThread{0};
std::atomic<int> RoadThread{0};

// Told on standard error by the normal exit: the thread that took it.
void TellTheExitsThread() {
  const int Self = Platform::GetOwnThreadId();
  std::fputs(Self == RoadThread          ? "the exit on the road's thread\n"
             : Self == ApplicationThread ? "the exit on the application's thread\n"
                                         : "the exit on another thread\n",
             stderr);
}

// The calling thread is the application's; the exit tells its thread.
void StartTheRun() {
  ApplicationThread = Platform::GetOwnThreadId();
  std::atexit(&TellTheExitsThread);
}

// The end of a fatal road on the calling thread, as the road ends: the
// exit with code 3 handed to the application's thread, or taken here where
// that thread did not take it.
[[noreturn]] void EndTheRoad() {
  RoadThread = Platform::GetOwnThreadId();
  if (ExitOnTheApplicationThread(3))
    for (;;)
      std::this_thread::sleep_for(std::chrono::hours(1));
  Platform::ExitForFatalRoad(3);
}

// The calling thread waits while the road's end comes; code 1 tells that
// none came in well over the time a hand-over may take.
[[noreturn]] void WaitForTheEnd() {
  std::this_thread::sleep_for(HandedExitWait + std::chrono::seconds(5));
  std::_Exit(1);
}

// A fatal road on a thread other than the application's ends the process
// with code 3 once: through the normal exit on the application's thread
// while its loop runs or is yet to run, so that Qt's objects go on their
// own thread; at once on the road's own thread, none of the exit's
// handlers run, where no application is there, the loop has ended, the
// application's thread waits on a road of its own or takes no event for
// longer than a hand-over may take; through the normal exit where the road
// is on the application's own thread, the main one. Each run is a process
// of its own, which the road ends.
TEST(FatalRoadExits, AFatalRoadsExitIsTakenOnTheApplicationsThreadWhileItsLoopCanTakeIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The road ends the process where it stands, its objects alive: no leak
  // report then.
  const TestSupport::TEnvironmentVariable NoLeakCheck("LSAN_OPTIONS", "detect_leaks=0");
  const auto NoExitHandler = testing::Not(testing::HasSubstr("the exit on"));
  const auto On = [](const char* Thread) { return testing::HasSubstr(Thread); };
  const struct {
    const char* Name;
    void (*Run)();
    testing::Matcher<const std::string&> Told;
  } Cases[] = {
      {"without an application",
       [] {
         StartTheRun();
         std::thread(&EndTheRoad).detach();
         WaitForTheEnd();
       },
       NoExitHandler},
      {"on the application's thread",
       [] {
         TApplication App;
         StartTheRun();
         EndTheRoad();
       },
       On("the exit on the road's thread")},
      {"while the loop runs",
       [] {
         TApplication App;
         StartTheRun();
         TPlainForm* Main = nullptr;
         App.CreateForm(Main);
         QTimer::singleShot(0, [] { std::thread(&EndTheRoad).detach(); });
         App.Run();
         WaitForTheEnd();
       },
       On("the exit on the application's thread")},
      {"before the loop runs",
       [] {
         TApplication App;
         StartTheRun();
         TPlainForm* Main = nullptr;
         App.CreateForm(Main);
         std::thread(&EndTheRoad).detach();
         App.Run();
         WaitForTheEnd();
       },
       On("the exit on the application's thread")},
      {"after the loop ended",
       [] {
         TApplication App;
         StartTheRun();
         // Without a main form the run returns at once.
         App.Run();
         std::thread(&EndTheRoad).detach();
         WaitForTheEnd();
       },
       NoExitHandler},
      {"while the application's thread waits on a road of its own",
       [] {
         TApplication App;
         StartTheRun();
         TPlainForm* Main = nullptr;
         App.CreateForm(Main);
         QTimer::singleShot(0, [] {
           static std::atomic<bool> Taken{false};
           std::thread([] {
             Platform::SetFatalRoadTaken();
             Taken = true;
             EndTheRoad();
           }).detach();
           while (!Taken)
             std::this_thread::sleep_for(std::chrono::milliseconds(1));
           // Held for the end of the road taken first.
           Platform::SetFatalRoadTaken();
         });
         App.Run();
         WaitForTheEnd();
       },
       NoExitHandler},
      {"while the application's thread takes no event",
       [] {
         TApplication App;
         StartTheRun();
         TPlainForm* Main = nullptr;
         App.CreateForm(Main);
         QTimer::singleShot(0, [] {
           std::thread(&EndTheRoad).detach();
           WaitForTheEnd();
         });
         App.Run();
       },
       NoExitHandler},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EXIT(Case.Run(), testing::ExitedWithCode(3), Case.Told);
  }
}

} // namespace
