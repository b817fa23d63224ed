// The report of a fatal road, made in this process as every road makes it,
// with what a road may offer: its time and its file stay bounded by what the
// report keeps however much was offered (a trace 40,000 entries deep, 80 MB
// as text; a 60 MB message). The reporter is not beside this program: its
// start fails, and is told on standard error, which is set aside.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Include/Cpp/FaultpostParams/ProgramInfo.h"
#include "Include/Cpp/FaultpostParams/SignalReport.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace {

namespace fs = std::filesystem;

// A data folder of its own, and standard error set aside, while it lives.
class TReportWorld {
public:
  TReportWorld() {
    char Template[] = "/tmp/fatal-report-bench-XXXXXX";
    MFolder = mkdtemp(Template) != nullptr ? Template : "";
    setenv("XDG_DATA_HOME", MFolder.c_str(), 1);
    MErrors = dup(2);
    const int Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(Null, 2);
    close(Null);
    MInfo.SetProgramName("Glossdesk v1.04");
  }
  ~TReportWorld() {
    dup2(MErrors, 2);
    close(MErrors);
    fs::remove_all(MFolder);
  }
  // The reports made, removed; the size of the last.
  std::uintmax_t Clear() {
    std::uintmax_t Size = 0;
    for (const fs::directory_entry& Entry :
         fs::directory_iterator(MFolder + "/Calmora/Faultpost")) {
      Size = Entry.file_size();
      fs::remove(Entry.path());
    }
    return Size;
  }
  const Faultpost::TProgramInfo& Info() const { return MInfo; }

private:
  std::string MFolder;
  int MErrors = -1;
  Faultpost::TProgramInfo MInfo;
};

void MakeReports(benchmark::State& State, const std::string& Message) {
  TReportWorld World;
  std::uintmax_t Size = 0;
  for (auto _ : State) {
    Faultpost::MakeFatalReport(Faultpost::TFatalText::Of(Message), World.Info());
    State.PauseTiming();
    Size = World.Clear();
    State.ResumeTiming();
  }
  State.counters["ReportBytes"] = static_cast<double>(Size);
}

// A trace of State.range(0) entries, each inside the one before, of 2,000
// bytes each.
void BM_FatalReportOfADeepTrace(benchmark::State& State) {
  std::vector<std::unique_ptr<Tracker::TTracker>> Entries;
  const std::string Details(2000, 'd');
  for (long Entry = 0; Entry < State.range(0); ++Entry)
    Entries.emplace_back(
        new Tracker::TTracker("Deep", "bench/FaultpostParams/FatalReportBench", __LINE__, Details));
  MakeReports(State, "Invariant test failed: false\n");
  while (!Entries.empty())
    Entries.pop_back();
}
BENCHMARK(BM_FatalReportOfADeepTrace)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);

// A message of State.range(0) MiB, in lines of 1,024 bytes.
void BM_FatalReportOfAHugeMessage(benchmark::State& State) {
  std::string Message;
  const std::string Line(1023, 'm');
  while (Message.size() < (std::size_t(State.range(0)) << 20))
    Message += Line + "\n";
  MakeReports(State, Message);
}
BENCHMARK(BM_FatalReportOfAHugeMessage)->Arg(1)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace
