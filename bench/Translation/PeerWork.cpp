// The editor's work beside the tools translators use today, on the same
// strings: the large sample project, and its strings as Qt's .ts files (one
// per translated language) for lconvert and lrelease. Each piece of work runs
// in a process of its own, so that its time and its peak memory are its own.
//
//   PeerWork write DIR          the project DIR/large.ctrprj and DIR/<lang>.ts
//   PeerWork open FILE          the model's open of FILE (every block read
//                               and checked, every link tested), then close
//   PeerWork save FILE AS       open, save in full, Save As to AS
//   PeerWork fullsave FILE      open, save in full (for its peak memory)
//   PeerWork export FILE DB     open, export the language database to DB
//   PeerWork onechange FILE [N] open, change one text, save; the save's time
//                               (with N, the median of N such saves)
//   PeerWork edit FILE AS       open, change one text, Save As to AS (for the
//                               comparison of the saved bytes)
//   PeerWork read FILE          read the file whole (a yardstick)
//   PeerWork expat FILE...      parse the files with expat, empty handlers
//   PeerWork copy FILE TO       copy the file and sync it (a yardstick)
//   PeerWork compare DIR ROUNDS LCONVERT LRELEASE
//                               runs all of the above and the peers in
//                               interleaved rounds and prints the medians and
//                               the ratios, of CPU time and of wall time
//
// Every command but write and compare prints "<ms> <peak KiB>": the time of
// its measured part and the process's peak resident memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <expat.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/LanguageDBExport.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/SampleProject.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Translation::TTranslationProject;

double Milliseconds(Clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

long PeakKiB() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_maxrss;
}

int Report(double Ms) {
  std::printf("%.3f %ld\n", Ms, PeakKiB());
  return 0;
}

std::string Escaped(const std::string& Text) {
  std::string Result;
  for (char C : Text) {
    switch (C) {
    case '&':
      Result += "&amp;";
      break;
    case '<':
      Result += "&lt;";
      break;
    case '>':
      Result += "&gt;";
      break;
    case '"':
      Result += "&quot;";
      break;
    default:
      Result += C;
    }
  }
  return Result;
}

// The project's strings in Lang as a .ts file: one context per form and per
// list, one message per value, its source the default language's value.
void WriteTs(const TTranslationProject& Project, const std::string& Lang, const std::string& Path) {
  std::ofstream Out(Path, std::ios::binary);
  Out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" "
         "language=\""
      << Lang << "\" sourcelanguage=\"en\">\n";
  auto Message = [&](const std::string& Source, const std::string& Translation) {
    Out << "    <message>\n        <source>" << Escaped(Source)
        << "</source>\n        <translation>" << Escaped(Translation)
        << "</translation>\n    </message>\n";
  };
  for (int F = 0; F < Project.FormCount(); ++F) {
    Translation::TConstFormPointer Form = Project.GetForm(F);
    Out << "<context>\n    <name>" << Escaped(Form->GetID()) << "</name>\n";
    for (int C = 0; C < Form->ComponentCount(); ++C) {
      Translation::TConstComponentPointer Component = Form->GetComponent(C);
      Message(Component->GetCaption("").Get(), Component->GetCaption(Lang).Get());
      Message(Component->GetHint("").Get(), Component->GetHint(Lang).Get());
    }
    Out << "</context>\n";
  }
  for (int L = 0; L < Project.TextListCount(); ++L) {
    Translation::TConstTextListPointer List = Project.GetTextList(L);
    Out << "<context>\n    <name>TextList" << L << "</name>\n";
    for (int T = 0; T < List->Count(); ++T)
      Message(List->Get(T)->GetText("").Get(), List->Get(T)->GetText(Lang).Get());
    Out << "</context>\n";
  }
  for (int L = 0; L < Project.MessageListCount(); ++L) {
    Translation::TConstMessageListPointer List = Project.GetMessageList(L);
    Out << "<context>\n    <name>MessageList" << L << "</name>\n";
    for (int M = 0; M < List->Count(); ++M) {
      Message(List->Get(M)->GetTitle("").Get(), List->Get(M)->GetTitle(Lang).Get());
      Message(List->Get(M)->GetMessage("").Get(), List->Get(M)->GetMessage(Lang).Get());
    }
    Out << "</context>\n";
  }
  Out << "</TS>\n";
}

int Write(const std::string& Folder) {
  std::filesystem::create_directories(Folder);
  const std::string File = Folder + "/large.ctrprj";
  std::filesystem::remove(File);
  TTranslationProject Project(File, "en");
  TestSupport::SampleProject::Fill(Project);
  Project.Close();
  Project.ClearModified();
  for (int Index = 1; Index < 6; ++Index)
    WriteTs(Project, TestSupport::SampleProject::Languages[Index],
            Folder + "/" + TestSupport::SampleProject::Languages[Index] + ".ts");
  return 0;
}

int Open(const std::string& File) {
  const auto Start = Clock::now();
  {
    TTranslationProject Project(File);
    if (Project.FormCount() == 0)
      return 1;
  }
  return Report(Milliseconds(Start));
}

int Save(const std::string& File, const std::string& As) {
  const auto Start = Clock::now();
  {
    TTranslationProject Project(File);
    Project.GetImpl()->MarkAllChanged();
    if (!Project.Copy(As))
      return 1;
  }
  return Report(Milliseconds(Start));
}

int FullSave(const std::string& File) {
  TTranslationProject Project(File);
  const auto Start = Clock::now();
  Project.GetImpl()->MarkAllChanged();
  if (!Project.GetImpl()->Save())
    return 1;
  return Report(Milliseconds(Start));
}

int Export(const std::string& File, const std::string& Database) {
  const auto Start = Clock::now();
  {
    TTranslationProject Project(File);
    if (!Translation::LanguageDBExport::ExportLanguageDB(Project, Database))
      return 1;
  }
  return Report(Milliseconds(Start));
}

// Rounds saves, each after one more changed text; the median save.
int OneChange(const std::string& File, int Rounds) {
  TTranslationProject Project(File);
  const std::string User = File + ".user";
  if (!Project.Copy(User))
    return 1;
  std::vector<double> Times;
  for (int Round = 0; Round < Rounds; ++Round) {
    Project.GetTextList((7 + Round) % Project.TextListCount())
        ->Get(321)
        ->SetText("de", "changed " + std::to_string(Round));
    const auto Start = Clock::now();
    if (!Project.Copy(User))
      return 1;
    Times.push_back(Milliseconds(Start));
  }
  std::filesystem::remove(User);
  std::sort(Times.begin(), Times.end());
  return Report(Times[Times.size() / 2]);
}

int Edit(const std::string& File, const std::string& As) {
  const auto Start = Clock::now();
  {
    TTranslationProject Project(File);
    Project.GetTextList(7)->Get(321)->SetText("de", "changed");
    if (!Project.Copy(As))
      return 1;
  }
  return Report(Milliseconds(Start));
}

int Read(const std::string& File) {
  const auto Start = Clock::now();
  std::ifstream In(File, std::ios::binary);
  std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (Bytes.empty())
    return 1;
  return Report(Milliseconds(Start));
}

int Expat(const std::vector<std::string>& Files) {
  const auto Start = Clock::now();
  for (const std::string& File : Files) {
    std::ifstream In(File, std::ios::binary);
    std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    XML_Parser Parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(
        Parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(Parser, [](void*, const XML_Char*, int) {});
    const bool Parsed =
        XML_Parse(Parser, Bytes.data(), static_cast<int>(Bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(Parser);
    if (!Parsed)
      return 1;
  }
  return Report(Milliseconds(Start));
}

int Copy(const std::string& File, const std::string& To) {
  const auto Start = Clock::now();
  std::filesystem::remove(To);
  std::filesystem::copy_file(File, To);
  const int Fd = ::open(To.c_str(), O_RDWR);
  if (Fd < 0 || fsync(Fd) != 0)
    return 1;
  ::close(Fd);
  return Report(Milliseconds(Start));
}

// ---------------------------------------------------------------------------
// The comparison

struct TRun {
  double WallMs = 0; // the whole process
  double CpuMs = 0;  // the whole process, user and system
  double OwnMs = 0;  // the measured part, as the command printed it
  double PeakMiB = 0;
};

double Milliseconds(const timeval& Time) {
  return static_cast<double>(Time.tv_sec) * 1000.0 + static_cast<double>(Time.tv_usec) / 1000.0;
}

// Runs Arguments as a process; its wall time, its own report and its peak.
TRun Spawn(const std::vector<std::string>& Arguments) {
  std::vector<char*> Argv;
  for (const std::string& Argument : Arguments)
    Argv.push_back(const_cast<char*>(Argument.c_str()));
  Argv.push_back(nullptr);
  int Pipe[2];
  if (pipe(Pipe) != 0)
    std::exit(2);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
  const auto Start = Clock::now();
  pid_t Child = 0;
  if (posix_spawnp(&Child, Argv[0], &Actions, nullptr, Argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot run %s\n", Argv[0]);
    std::exit(2);
  }
  posix_spawn_file_actions_destroy(&Actions);
  close(Pipe[1]);
  std::string Output;
  char Buffer[256];
  for (ssize_t Count; (Count = read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
    Output.append(Buffer, static_cast<std::size_t>(Count));
  close(Pipe[0]);
  int Status = 0;
  rusage Usage{};
  wait4(Child, &Status, 0, &Usage);
  TRun Run;
  Run.WallMs = Milliseconds(Start);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
    std::fprintf(stderr, "%s failed\n", Arguments[0].c_str());
    for (const std::string& Argument : Arguments)
      std::fprintf(stderr, " %s", Argument.c_str());
    std::fprintf(stderr, "\n");
    std::exit(2);
  }
  Run.PeakMiB = static_cast<double>(Usage.ru_maxrss) / 1024.0;
  Run.CpuMs = Milliseconds(Usage.ru_utime) + Milliseconds(Usage.ru_stime);
  long Kib = 0;
  if (std::sscanf(Output.c_str(), "%lf %ld", &Run.OwnMs, &Kib) != 2)
    Run.OwnMs = Run.WallMs;
  return Run;
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  const std::size_t Middle = Values.size() / 2;
  return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

// The median over the rounds of Of(run of A in a round, run of B in the same
// round): a ratio of two pieces of work run side by side, so that a change of
// the machine's load between rounds touches both.
double MedianRatio(const std::vector<TRun>& A, const std::vector<TRun>& B,
                   double (*Of)(const TRun&)) {
  std::vector<double> Ratios;
  for (std::size_t Round = 0; Round < A.size() && Round < B.size(); ++Round)
    Ratios.push_back(Of(A[Round]) / Of(B[Round]));
  return Median(Ratios);
}

double Cpu(const TRun& Run) {
  return Run.CpuMs;
}

double Wall(const TRun& Run) {
  return Run.WallMs;
}

double Own(const TRun& Run) {
  return Run.OwnMs;
}

int Compare(const std::string& Self, const std::string& Folder, int Rounds,
            const std::string& Lconvert, const std::string& Lrelease) {
  const std::string Project = Folder + "/large.ctrprj";
  std::vector<std::string> Ts;
  for (int Index = 1; Index < 6; ++Index)
    Ts.push_back(Folder + "/" + TestSupport::SampleProject::Languages[Index] + ".ts");
  // Every run opens its own copy, as a user opens the file that is there.
  auto Fresh = [&](const std::string& Name) {
    const std::string Path = Folder + "/" + Name;
    std::filesystem::remove(Path);
    std::filesystem::copy_file(Project, Path);
    return Path;
  };
  // lconvert reads one file per run (several inputs would be merged): each
  // .ts read into its model, the runs added up.
  auto EachTs = [&](const std::vector<std::string>& Head, const std::vector<std::string>& Tail) {
    TRun Total;
    for (const std::string& File : Ts) {
      std::vector<std::string> Arguments = Head;
      Arguments.push_back(File);
      for (const std::string& Argument : Tail)
        Arguments.push_back(Argument == "%out" ? File + ".out.ts" : Argument);
      const TRun Run = Spawn(Arguments);
      Total.WallMs += Run.WallMs;
      Total.CpuMs += Run.CpuMs;
      Total.OwnMs += Run.WallMs;
      Total.PeakMiB = std::max(Total.PeakMiB, Run.PeakMiB);
    }
    return Total;
  };
  const std::vector<std::pair<std::string, std::function<TRun()>>> Works = {
      // Reading alone: every message is read and then dropped, so that only
      // an empty file is written.
      {"lconvert read",
       [&] {
         return EachTs({Lconvert, "-i"},
                       {"-o", "/dev/null", "-of", "ts", "-no-finished", "-no-untranslated"});
       }},
      {"lconvert read+write",
       [&] {
         return EachTs({Lconvert, "-i"}, {"-o", "%out"});
       }},
      // One call compiles every language's file, each to its .qm beside it.
      {"lrelease",
       [&] {
         std::vector<std::string> Arguments = {Lrelease, "-silent"};
         Arguments.insert(Arguments.end(), Ts.begin(), Ts.end());
         return Spawn(Arguments);
       }},
      {"open",
       [&] {
         return Spawn({Self, "open", Fresh("open.ctrprj")});
       }},
      {"open+save+saveas",
       [&] {
         return Spawn({Self, "save", Fresh("save.ctrprj"), Folder + "/saved-as.ctrprj"});
       }},
      {"open+export",
       [&] {
         return Spawn({Self, "export", Fresh("export.ctrprj"), Folder + "/large.cldb"});
       }},
      {"fullsave",
       [&] {
         return Spawn({Self, "fullsave", Fresh("fullsave.ctrprj")});
       }},
      // The median of five saves in a row, each after one more change: the
      // first alone also pays for the work copy that the open just wrote.
      {"onechange",
       [&] {
         return Spawn({Self, "onechange", Fresh("one.ctrprj"), "5"});
       }},
      {"read",
       [&] {
         return Spawn({Self, "read", Project});
       }},
      {"expat",
       [&] {
         std::vector<std::string> Arguments = {Self, "expat"};
         Arguments.insert(Arguments.end(), Ts.begin(), Ts.end());
         return Spawn(Arguments);
       }},
      {"copy+fsync",
       [&] {
         return Spawn({Self, "copy", Project, Folder + "/plain.copy"});
       }},
  };
  std::map<std::string, std::vector<TRun>> Runs;
  for (int Round = 0; Round < Rounds; ++Round)
    for (const auto& [Name, Work] : Works)
      Runs[Name].push_back(Work());
  std::map<std::string, TRun> M;
  for (const auto& [Name, List] : Runs) {
    std::vector<double> Wall, CpuTime, Own, Peak;
    for (const TRun& Run : List) {
      Wall.push_back(Run.WallMs);
      CpuTime.push_back(Run.CpuMs);
      Own.push_back(Run.OwnMs);
      Peak.push_back(Run.PeakMiB);
    }
    M[Name] = {Median(Wall), Median(CpuTime), Median(Own), Median(Peak)};
  }
  const double FileMiB = static_cast<double>(std::filesystem::file_size(Project)) / 1048576.0;
  std::printf(
      "content: %d forms x %d components, %d texts, %d messages, 6 languages; project %.1f MiB; "
      "%d rounds, medians\n",
      TestSupport::SampleProject::TSize().Forms, TestSupport::SampleProject::TSize().Components,
      TestSupport::SampleProject::TSize().TextLists * TestSupport::SampleProject::TSize().Texts,
      TestSupport::SampleProject::TSize().MessageLists *
          TestSupport::SampleProject::TSize().Messages,
      FileMiB, Rounds);
  std::printf("\n%-22s %10s %10s %10s %10s\n", "work", "CPU ms", "wall ms", "own ms", "peak MiB");
  for (const auto& [Name, Work] : Works)
    std::printf("%-22s %10.1f %10.1f %10.1f %10.1f\n", Name.c_str(), M[Name].CpuMs, M[Name].WallMs,
                M[Name].OwnMs, M[Name].PeakMiB);
  // Each ratio is the median of the rounds' own ratios, CPU time first.
  auto Row = [&](const char* Work, const std::string& Ours, const char* Peer, const char* PeerWork,
                 const char* Goal) {
    std::printf("| %s | %.0f ms CPU, %.0f ms wall | %.2f x (wall %.2f x) %s | %s |\n", Work,
                M[Ours].CpuMs, M[Ours].WallMs, MedianRatio(Runs[Ours], Runs[Peer], Cpu),
                MedianRatio(Runs[Ours], Runs[Peer], Wall), PeerWork, Goal);
  };
  std::printf("\n| work | ours | ratio of CPU time (of wall time) | goal |\n|---|---|---|---|\n");
  Row("open: the model reads every block and tests every link, then closes", "open",
      "lconvert read", "lconvert reading the .ts files", "<= 0.2 x");
  Row("open + full save + Save As", "open+save+saveas", "lconvert read+write",
      "lconvert reading and writing the .ts files", "<= 0.5 x");
  Row("open + language database export", "open+export", "lrelease",
      "lrelease, one call on every .ts file", "<= 0.4 x");
  std::printf("| File > Save after one changed text | %.1f ms | %.2f x a plain copy + fsync (%.1f "
              "ms) | <= 50 ms, <= 1.5 x |\n",
              M["onechange"].OwnMs, MedianRatio(Runs["onechange"], Runs["copy+fsync"], Own),
              M["copy+fsync"].OwnMs);
  std::printf("| peak memory of a full save | %.0f MiB | %.1f x the file | <= 6 x |\n",
              M["fullsave"].PeakMiB, M["fullsave"].PeakMiB / FileMiB);
  std::printf("| peak memory of open | %.0f MiB | %.1f x the file | <= 4 x |\n", M["open"].PeakMiB,
              M["open"].PeakMiB / FileMiB);
  std::printf("\nyardsticks: plain read %.1f ms; expat, empty handlers, on the .ts files %.1f ms; "
              "plain copy + fsync %.1f ms; full save alone %.0f ms\n",
              M["read"].OwnMs, M["expat"].OwnMs, M["copy+fsync"].OwnMs, M["fullsave"].OwnMs);
  return 0;
}

} // namespace

int main(int Argc, char** Argv) {
  const std::vector<std::string> Arguments(Argv + 1, Argv + Argc);
  const std::string Command = Arguments.empty() ? "" : Arguments[0];
  const std::size_t Count = Arguments.size();
  if (Command == "write" && Count == 2)
    return Write(Arguments[1]);
  if (Command == "open" && Count == 2)
    return Open(Arguments[1]);
  if (Command == "save" && Count == 3)
    return Save(Arguments[1], Arguments[2]);
  if (Command == "fullsave" && Count == 2)
    return FullSave(Arguments[1]);
  if (Command == "export" && Count == 3)
    return Export(Arguments[1], Arguments[2]);
  if (Command == "onechange" && (Count == 2 || Count == 3))
    return OneChange(Arguments[1], Count == 3 ? std::max(1, std::atoi(Arguments[2].c_str())) : 1);
  if (Command == "edit" && Count == 3)
    return Edit(Arguments[1], Arguments[2]);
  if (Command == "read" && Count == 2)
    return Read(Arguments[1]);
  if (Command == "expat" && Count >= 2)
    return Expat(std::vector<std::string>(Arguments.begin() + 1, Arguments.end()));
  if (Command == "copy" && Count == 3)
    return Copy(Arguments[1], Arguments[2]);
  if (Command == "compare" && Count == 5) {
    char Self[4096];
    const ssize_t Length = readlink("/proc/self/exe", Self, sizeof Self - 1);
    if (Length <= 0)
      return 2;
    Self[Length] = '\0';
    return Compare(Self, Arguments[1], std::atoi(Arguments[2].c_str()), Arguments[3], Arguments[4]);
  }
  std::fprintf(stderr, "usage: see the head of bench/Translation/PeerWork.cpp\n");
  return 2;
}
