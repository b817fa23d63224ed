#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/ScratchFolder.h"

using TestSupport::ReadWholeFile;
using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

// The reports of the report's folder: which one a reporter started by hand
// shows, and which the folder keeps.
namespace {

namespace fs = std::filesystem;

// What a test puts at a name of the folder.
enum class TKind { Report, Page, Link, Pipe, Folder, Other, Empty };

struct TEntry {
  std::string Name;
  TKind Kind;
  // Seconds before now of its last change: the larger, the older.
  int Age;
};

// Sets the entry's modification time Age seconds back, a link's own.
void Age(const std::string& Path, int Seconds) {
  timespec Now{};
  clock_gettime(CLOCK_REALTIME, &Now);
  const timespec Times[2] = {Now, {Now.tv_sec - Seconds, Now.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), Times, AT_SYMLINK_NOFOLLOW), 0) << Path;
}

// Makes the entries in Folder; a link leads to a report outside it.
void Make(const std::string& Folder, const std::vector<TEntry>& Entries,
          const std::string& Outside) {
  fs::create_directories(Folder);
  Faultpost::TParams Params;
  Params.SetMessage("outside");
  Faultpost::WriteParamsFile(Outside, Params);
  for (const TEntry& Entry : Entries) {
    const std::string Path = Folder + Entry.Name;
    switch (Entry.Kind) {
    case TKind::Report:
      Params.SetMessage(Entry.Name);
      Faultpost::WriteParamsFile(Path, Params);
      break;
    case TKind::Page:
    case TKind::Other:
      WriteWholeFile(Path, Entry.Name);
      break;
    case TKind::Link:
      fs::create_symlink(Outside, Path);
      break;
    case TKind::Pipe:
      ASSERT_EQ(mkfifo(Path.c_str(), 0600), 0);
      break;
    case TKind::Folder:
      fs::create_directory(Path);
      break;
    case TKind::Empty:
      WriteWholeFile(Path, "");
      break;
    }
    Age(Path, Entry.Age);
  }
}

// The names in Folder, as a set to compare with.
std::set<std::string> NameSetOf(const std::string& Folder) {
  const std::vector<std::string> Names = TestSupport::NamesIn(Folder);
  return std::set<std::string>(Names.begin(), Names.end());
}

} // namespace

// By hand, without a name handed on, the newest report of the folder that
// can be read is shown: the name an earlier version wrote counts by its
// time, nothing but a regular file of a report's name is a report, and each
// newer one that cannot be read, or anything else at a report's name, is
// passed over with the reader's reason.
// Where none can be read, each is told and none shown.
TEST(ReportFolder, ByHandTheNewestReportIsShown) {
  // A report passed over: its name and the reader's reason.
  struct TPassed {
    const char* Name;
    const char* Why;
  };
  const struct {
    const char* Name;
    std::vector<TEntry> Entries;
    // Null where none is shown.
    const char* Shown;
    std::vector<TPassed> PassedOver = {};
  } Cases[] = {
      {"newer reports before an old default",
       {{"Faultpost.msg", TKind::Report, 300},
        {"Faultpost-1-9f0c.msg", TKind::Report, 200},
        {"Faultpost-2-a4e1.msg", TKind::Report, 100}},
       "Faultpost-2-a4e1.msg"},
      {"the old default when it is the newest",
       {{"Faultpost-1-9f0c.msg", TKind::Report, 200}, {"Faultpost.msg", TKind::Report, 10}},
       "Faultpost.msg"},
      {"pages and other names are no reports",
       {{"Faultpost-1-9f0c.msg", TKind::Report, 200},
        {"Faultpost-5-page.html", TKind::Page, 1},
        {"Faultpost-6-9F0C.msg", TKind::Other, 1},
        {"notes.msg", TKind::Other, 1},
        {".Faultpost-7-part.msg.1~", TKind::Other, 1}},
       "Faultpost-1-9f0c.msg"},
      {"links, pipes and folders at newer reports' names are passed over, never followed",
       {{"Faultpost-1-9f0c.msg", TKind::Report, 200},
        {"Faultpost-2-link.msg", TKind::Link, 3},
        {"Faultpost-3-pipe.msg", TKind::Pipe, 2},
        {"Faultpost-4-folder.msg", TKind::Folder, 1}},
       "Faultpost-1-9f0c.msg",
       {{"Faultpost-4-folder.msg", "It is a folder, not a regular file."},
        {"Faultpost-3-pipe.msg", "It is a named pipe (FIFO), not a regular file."},
        {"Faultpost-2-link.msg", "It is a symbolic link, which is not followed."}}},
      {"newer reports that cannot be read are passed over, newest first",
       {{"Faultpost.msg", TKind::Report, 300},
        {"Faultpost-1-9f0c.msg", TKind::Report, 200},
        {"Faultpost-2-a4e1.msg", TKind::Empty, 100},
        {"Faultpost-3-77b2.msg", TKind::Other, 50}},
       "Faultpost-1-9f0c.msg",
       {{"Faultpost-3-77b2.msg", "Parsing failed at line 1 column 0 : syntax error"},
        {"Faultpost-2-a4e1.msg", "It is empty."}}},
      {"an older report that cannot be read is not looked at",
       {{"Faultpost-1-9f0c.msg", TKind::Empty, 200}, {"Faultpost-2-a4e1.msg", TKind::Report, 100}},
       "Faultpost-2-a4e1.msg"},
      {"none can be read",
       {{"Faultpost.msg", TKind::Empty, 200}, {"Faultpost-3-77b2.msg", TKind::Other, 50}},
       nullptr,
       {{"Faultpost-3-77b2.msg", "Parsing failed at line 1 column 0 : syntax error"},
        {"Faultpost.msg", "It is empty."}}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Scratch;
    TEnvironmentVariable DataHome("XDG_DATA_HOME", Scratch.Path());
    TEnvironmentVariable Handed(Faultpost::ParamsFileVariable, nullptr);
    const std::string Folder = Scratch / "Calmora/Faultpost/";
    Make(Folder, Case.Entries, Scratch / "outside.msg");
    std::vector<std::string> Reasons;
    for (const TPassed& Passed : Case.PassedOver)
      Reasons.push_back("Can't read file '" + Folder + Passed.Name + "': " + Passed.Why);
    if (Case.Shown == nullptr) {
      try {
        Faultpost::FindReportToShow();
        ADD_FAILURE() << "a report was shown";
      } catch (const Faultpost::EParamsIOError& E) {
        EXPECT_EQ(E.what(), Faultpost::NoReadableReportText(Folder, Reasons));
      }
      continue;
    }
    const Faultpost::TReportToShow Choice = Faultpost::FindReportToShow();
    EXPECT_EQ(Choice.File.GetFileName(), Folder + Case.Shown);
    EXPECT_EQ(Choice.PassedOver, Reasons);
  }
}

// More reports than the folder keeps: the oldest go with their pages, and
// pages whose reports are gone; the shown one stays, however old, and so
// does everything that is not a regular file of a report's or a page's name,
// which takes no report's place among those kept.
TEST(ReportFolder, ReportsBeyondTheBoundGoWithTheirPages) {
  TScratchFolder Scratch;
  const std::string Folder = Scratch / "Calmora/Faultpost/";
  const std::string Outside = Scratch / "outside.msg";
  WriteWholeFile(Scratch / "outside.html", "the page a link leads to");
  // Fourteen reports past the grace, Faultpost-1 the oldest; every other one
  // has a page.
  const int Old = static_cast<int>(Faultpost::ReportGraceSeconds) + 100;
  std::vector<TEntry> Entries;
  for (int Number = 1; Number <= 14; ++Number) {
    const std::string Name = "Faultpost-" + std::to_string(Number) + "-0001";
    Entries.push_back({Name + ".msg", TKind::Report, Old - Number});
    if (Number % 2 == 0)
      Entries.push_back({Name + ".html", TKind::Page, Old - Number});
  }
  // The rest after them: a report's writer removes what looks like a part
  // of its own that a killed writer left.
  Entries.insert(Entries.end(), {
                                    {"Faultpost.msg", TKind::Report, Old + 1000},
                                    {"Faultpost.html", TKind::Page, Old + 1000},
                                    {"Faultpost-99-gone.html", TKind::Page, 5},
                                    {"Faultpost-50-link.msg", TKind::Link, 900},
                                    {"Faultpost-51-link.msg", TKind::Link, 1},
                                    {"notes.txt", TKind::Other, 900},
                                    {"Faultpost-1-0001.msg.bak", TKind::Other, 900},
                                    {".Faultpost-1-0001.msg.3~", TKind::Other, 900},
                                    {"Faultpost-ABC.msg", TKind::Other, 900},
                                    {"Faultpost-52-pipe.msg", TKind::Pipe, 900},
                                    {"Faultpost-53-folder.msg", TKind::Folder, 1},
                                });
  Make(Folder, Entries, Outside);
  fs::create_symlink(Scratch / "outside.html", Folder + "Faultpost-1-0001.html");

  const std::string Shown = Folder + "Faultpost-2-0001.msg";
  Faultpost::RemoveOldReports(Shown);

  std::set<std::string> Expected = {"Faultpost-50-link.msg", "Faultpost-51-link.msg", "notes.txt",
                                    "Faultpost-1-0001.msg.bak", ".Faultpost-1-0001.msg.3~",
                                    "Faultpost-ABC.msg", "Faultpost-52-pipe.msg",
                                    "Faultpost-53-folder.msg",
                                    // A link at a page's name is no page either.
                                    "Faultpost-1-0001.html",
                                    // The shown one and its page, then the nine newest.
                                    "Faultpost-2-0001.msg", "Faultpost-2-0001.html"};
  for (int Number = 6; Number <= 14; ++Number) {
    const std::string Name = "Faultpost-" + std::to_string(Number) + "-0001";
    Expected.insert(Name + ".msg");
    if (Number % 2 == 0)
      Expected.insert(Name + ".html");
  }
  EXPECT_EQ(NameSetOf(Folder), Expected);
  // What the links lead to is untouched.
  EXPECT_EQ(Faultpost::ReadParamsFile(Outside).GetMessage(), "outside");
  EXPECT_EQ(ReadWholeFile(Scratch / "outside.html"), "the page a link leads to");

  // Within the bound nothing goes.
  Faultpost::RemoveOldReports(Shown);
  EXPECT_EQ(NameSetOf(Folder), Expected);
}

// Beyond the bound a report stays while another reporter may be on its way
// to it (one written within the grace) or shows it (held), with its page:
// twelve reporters started at once each show their own.
TEST(ReportFolder, AReportThatAReporterMayShowStaysBeyondTheBound) {
  TScratchFolder Scratch;
  const std::string Folder = Scratch / "Calmora/Faultpost/";
  const int Old = static_cast<int>(Faultpost::ReportGraceSeconds) + 100;
  std::vector<TEntry> Entries;
  std::set<std::string> Expected;
  // Twelve young ones, whose reporters are starting.
  for (int Number = 1; Number <= 12; ++Number) {
    const std::string Name = "Faultpost-" + std::to_string(Number) + "-0001.msg";
    Entries.push_back({Name, TKind::Report, Number});
    Expected.insert(Name);
  }
  // Three old ones, the newest of them held by its reporter, with pages.
  for (int Number = 20; Number <= 22; ++Number) {
    const std::string Name = "Faultpost-" + std::to_string(Number) + "-0001";
    Entries.push_back({Name + ".msg", TKind::Report, Old + Number});
    Entries.push_back({Name + ".html", TKind::Page, Old + Number});
  }
  Make(Folder, Entries, Scratch / "outside.msg");
  const std::unique_ptr<FileUtils::TFile> Held =
      Faultpost::HoldReport(Folder + "Faultpost-20-0001.msg");
  ASSERT_NE(Held, nullptr);
  Expected.insert({"Faultpost-20-0001.msg", "Faultpost-20-0001.html"});

  Faultpost::RemoveOldReports(Folder + "Faultpost-1-0001.msg");
  EXPECT_EQ(NameSetOf(Folder), Expected);

  // A link at a report's name is not held, and nothing is read through it.
  fs::create_symlink(Scratch / "outside.msg", Folder + "Faultpost-30-0001.msg");
  EXPECT_EQ(Faultpost::HoldReport(Folder + "Faultpost-30-0001.msg"), nullptr);
}
