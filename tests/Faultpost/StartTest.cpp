#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Faultpost/Main.h"
#include "Faultpost/Start.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/ScratchFolder.h"

using TestSupport::ReadWholeFile;
using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

// The reporter's start with its own failure hooks, each run in a child
// process of its own: the start makes the process's one Qt application and
// ends the process itself. This test program never makes one.
namespace {

namespace fs = std::filesystem;

// Where the child records the message boxes it answers and the window it
// shows.
std::string Record;
// Where not empty, the window stays open until a file is at this path.
std::string CloseGate;

// Once the application exists, every message box that shows is recorded
// (caption, a line feed, text) and answered with its default button; the
// reporter's window is recorded ("window", a line feed, the text of its
// error box) and closed (once CloseGate is there).
void AnswerBoxes() {
  auto* Timer = new QTimer(QCoreApplication::instance());
  QObject::connect(Timer, &QTimer::timeout, [] {
    const auto Add = [](const std::string& Caption, const std::string& Text) {
      WriteWholeFile(Record, ReadWholeFile(Record) + Caption + "\n" + Text + "\n--\n");
    };
    if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Add(Box->windowTitle().toStdString(), Box->text().toStdString());
      Box->accept();
      return;
    }
    auto* Form = ClassLib::Application != nullptr
                     ? dynamic_cast<Faultpost::TMainForm*>(ClassLib::Application->GetMainForm())
                     : nullptr;
    static bool Recorded = false;
    if (Form != nullptr && Form->GetVisible()) {
      if (!Recorded)
        Add("window", Form->ErrorMessageEdit->GetText());
      Recorded = true;
      if (CloseGate.empty() || fs::exists(CloseGate))
        Form->Close();
    }
  });
  Timer->start(10);
}

struct TRun {
  int ExitCode = -1;
  // The boxes and the window, as AnswerBoxes records them.
  std::string Shown;
  std::string Errors;
};

// A reporter's start running in a child, with its record and its standard
// error in files of the folder Files.
struct TStarted {
  pid_t Child = -1;
  std::string Record;
  std::string ErrorFile;
};

// Starts the reporter's start in a child with standard error in a file;
// with AsAnyUser, without root's privilege over permissions; with Gate, its
// window stays open until a file is at that path.
TStarted StartReporter(const std::string& Files, bool AsAnyUser = false,
                       const std::string& Gate = std::string()) {
  TStarted Started;
  Started.Record = Files + "/shown";
  Started.ErrorFile = Files + "/stderr";
  WriteWholeFile(Started.Record, "");
  Started.Child = fork();
  if (Started.Child == 0) {
    Record = Started.Record;
    CloseGate = Gate;
    const int Fd = open(Started.ErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(Fd, 2);
    if (AsAnyUser && !TestSupport::DropFilePermissionPrivileges())
      _exit(100);
    qAddPreRoutine(AnswerBoxes);
    int Argc = 1;
    char Name[] = "Faultpost";
    char* Argv[] = {Name, nullptr};
    _exit(Faultpost::RunReporter(Argc, Argv));
  }
  return Started;
}

// Waits for the start's end.
TRun FinishRun(const TStarted& Started) {
  TRun Run;
  int Status = 0;
  EXPECT_EQ(waitpid(Started.Child, &Status, 0), Started.Child);
  Run.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  Run.Shown = ReadWholeFile(Started.Record);
  Run.Errors = ReadWholeFile(Started.ErrorFile);
  return Run;
}

// Runs the reporter's start in a child to its end.
TRun RunStart(const TScratchFolder& Folder, bool AsAnyUser = false) {
  return FinishRun(StartReporter(Folder.Path(), AsAnyUser));
}

const std::string Preamble =
    "There was an internal error in the program and the program has to be shut down.\n"
    "Please report this error to the software vendor.\n\n";

// A report whose message is its own name.
void WriteReport(const std::string& Path) {
  Faultpost::TParams Params;
  Params.SetMessage(fs::path(Path).filename().string());
  Faultpost::WriteParamsFile(Path, Params);
}

// The report's folder below Data, with the old default report and a newer
// one of an editor's name.
std::string MakeReports(const std::string& Data) {
  const std::string Folder = Data + "/Calmora/Faultpost/";
  fs::create_directories(Folder);
  WriteReport(Folder + "Faultpost.msg");
  fs::last_write_time(Folder + "Faultpost.msg",
                      fs::last_write_time(Folder + "Faultpost.msg") - std::chrono::hours(1));
  WriteReport(Folder + "Faultpost-1-9f0c.msg");
  return Folder;
}

// What the reporter's window shows of a report.
std::string WindowOf(const std::string& Report) {
  return "window\nReport file: " + Report + "\r\n\r\n" + fs::path(Report).filename().string() +
         "\n--\n";
}

// What the reporter itself says on standard error (Qt may add its own
// lines).
std::string OwnLines(const std::string& Errors) {
  std::string Own;
  for (std::size_t Start = 0; Start < Errors.size();) {
    std::size_t End = Errors.find('\n', Start);
    End = End == std::string::npos ? Errors.size() : End + 1;
    if (Errors.compare(Start, 11, "Faultpost: ") == 0)
      Own += Errors.substr(Start, End - Start);
    Start = End;
  }
  return Own;
}

// What the start tells when it shows no report: Text on standard error and
// in one box.
void ExpectToldNoReport(const TRun& Run, const std::string& Text) {
  EXPECT_EQ(Run.ExitCode, Faultpost::ExitNoParamsFile);
  std::string Lines;
  for (std::size_t Start = 0, End; Start <= Text.size(); Start = End + 1) {
    End = std::min(Text.find('\n', Start), Text.size());
    Lines += "Faultpost: " + Text.substr(Start, End - Start) + "\n";
  }
  EXPECT_EQ(OwnLines(Run.Errors), Lines);
  EXPECT_EQ(Run.Shown, "Faultpost\n" + Text + "\n--\n");
}

} // namespace

// What the variable that names the report holds: a name of the editor's
// form is shown, or told as missing; any other value is told, and no
// other report is shown in its place. Without the variable the newest
// report is shown.
TEST(ReporterStart, TheVariableThatNamesTheReportIsToldWhenItNamesNone) {
  TScratchFolder Scratch;
  const std::string Data = Scratch / "data";
  const std::string Folder = MakeReports(Data);
  TEnvironmentVariable DataHome("XDG_DATA_HOME", Data);
  TEnvironmentVariable QtPlatform("QT_QPA_PLATFORM", "offscreen");
  const auto Refused = [](const std::string& Value) {
    return "FAULTPOST_PARAMS_FILE holds '" + Value +
           "', which is not the name of an error report (Faultpost-<token>.msg, without a "
           "folder). No other report is shown in its place.";
  };
  const struct {
    const char* Value;
    std::string Told;
    std::string Window;
  } Cases[] = {
      {nullptr, "", WindowOf(Folder + "Faultpost-1-9f0c.msg")},
      {"Faultpost.msg", Refused("Faultpost.msg"), ""},
      {"Faultpost-1-9f0c.msg", "", WindowOf(Folder + "Faultpost-1-9f0c.msg")},
      {"", Refused(""), ""},
      {"/tmp/Faultpost-1-9f0c.msg", Refused("/tmp/Faultpost-1-9f0c.msg"), ""},
      {"../Faultpost/Faultpost-1-9f0c.msg", Refused("../Faultpost/Faultpost-1-9f0c.msg"), ""},
      {"Faultpost-1-9f0c.html", Refused("Faultpost-1-9f0c.html"), ""},
      {"Faultpost-7-0000.msg", "Can't find file '" + Folder + "Faultpost-7-0000.msg'", ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Value != nullptr ? Case.Value : "(none)");
    TEnvironmentVariable Handed(Faultpost::ParamsFileVariable, Case.Value);
    const TRun Run = RunStart(Scratch);
    if (Case.Told.empty()) {
      EXPECT_EQ(Run.ExitCode, Faultpost::ExitNormal);
      EXPECT_EQ(Run.Shown, Case.Window);
      EXPECT_EQ(OwnLines(Run.Errors), "");
    } else {
      ExpectToldNoReport(Run, Case.Told);
    }
  }
}

namespace {

// Sets what stands at Path back or forward by Seconds, a link's own time.
void SetOwnTime(const std::string& Path, std::chrono::seconds Seconds) {
  timespec Now{};
  clock_gettime(CLOCK_REALTIME, &Now);
  const timespec Times[2] = {Now, {Now.tv_sec + Seconds.count(), Now.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), Times, AT_SYMLINK_NOFOLLOW), 0) << Path;
}

} // namespace

// Started by hand, the reporter shows the newest report that can be read
// and tells each newer one that it passed over, with the reader's reason, on
// standard error and in its window below the report's file; where none can
// be read, it tells each and shows none. Whatever stands at a newer report's
// name is told so: a link (never followed), a named pipe (never opened), a
// folder, a socket, a device, a file that may not be read.
TEST(ReporterStart, ByHandNewerReportsThatCannotBeReadArePassedOverAndTold) {
  const std::string NotXml = "Parsing failed at line 1 column 0 : syntax error";
  const std::string Link = "It is a symbolic link, which is not followed.";
  // Puts something at Path: Good is a report that can be read, outside the
  // report's folder. False where this process may not make it.
  using TMake = std::function<bool(const std::string& Path, const std::string& Good)>;
  const TMake Empty = [](const std::string& Path, const std::string&) {
    WriteWholeFile(Path, "");
    return true;
  };
  const TMake Damaged = [](const std::string& Path, const std::string&) {
    WriteWholeFile(Path, "root:x:0:0\n");
    return true;
  };
  const TMake LinkToGood = [](const std::string& Path, const std::string& Good) {
    fs::create_symlink(Good, Path);
    return true;
  };
  // What stands at a newer report's name, and the reader's reason.
  struct TNewer {
    std::string Name;
    TMake Make;
    std::string Why;
  };
  const struct {
    const char* Name;
    // Made newer than the good reports (MakeReports), the first newest;
    // where Good is false, the good ones go first.
    std::vector<TNewer> Newer;
    bool Good = true;
    bool AsAnyUser = false;
  } Cases[] = {
      {"an empty and a damaged newer report",
       {{"Faultpost-3-77b2.msg", Damaged, NotXml},
        {"Faultpost-2-a4e1.msg", Empty, "It is empty."}}},
      {"a link to a good report", {{"Faultpost-2-a4e1.msg", LinkToGood, Link}}},
      {"a link that leads nowhere",
       {{"Faultpost-2-a4e1.msg",
         [](const std::string& Path, const std::string& Good) {
           fs::create_symlink(Good + ".gone", Path);
           return true;
         },
         Link}}},
      {"a named pipe",
       {{"Faultpost-2-a4e1.msg",
         [](const std::string& Path, const std::string&) {
           return mkfifo(Path.c_str(), 0600) == 0;
         },
         "It is a named pipe (FIFO), not a regular file."}}},
      {"a folder",
       {{"Faultpost-2-a4e1.msg",
         [](const std::string& Path, const std::string& Good) {
           // A report in it is not looked for.
           fs::create_directory(Path);
           fs::copy_file(Good, Path + "/Faultpost.msg");
           return true;
         },
         "It is a folder, not a regular file."}}},
      {"a socket",
       {{"Faultpost-2-a4e1.msg",
         [](const std::string& Path, const std::string&) {
           sockaddr_un Address{};
           Address.sun_family = AF_UNIX;
           if (Path.size() >= sizeof Address.sun_path)
             return false;
           std::strcpy(Address.sun_path, Path.c_str());
           const int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
           const bool Bound =
               bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0;
           close(Socket);
           return Bound;
         },
         "It is a socket, not a regular file."}}},
      {"a device",
       {{"Faultpost-2-a4e1.msg",
         [](const std::string& Path, const std::string&) {
           // The null device's numbers: a device that the reporter could
           // read without end.
           return mknod(Path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         },
         "It is a device, not a regular file."}}},
      {"a file that may not be read",
       {{"Faultpost-2-a4e1.msg",
         [](const std::string& Path, const std::string& Good) {
           fs::copy_file(Good, Path);
           fs::permissions(Path, fs::perms::none);
           return true;
         },
         "Permission denied"}},
       true,
       true},
      {"none that can be read",
       {{"Faultpost-3-77b2.msg", Damaged, NotXml},
        {"Faultpost-2-a4e1.msg", LinkToGood, Link},
        {"Faultpost.msg", Empty, "It is empty."}},
       false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Scratch;
    const std::string Data = Scratch / "data";
    const std::string Folder = MakeReports(Data);
    const std::string Good = Scratch / "good.msg";
    WriteReport(Good);
    if (!Case.Good)
      for (const std::string Name : {"Faultpost.msg", "Faultpost-1-9f0c.msg"})
        fs::remove(Folder + Name);
    std::vector<std::string> Reasons;
    bool Made = true;
    for (std::size_t Index = 0; Index < Case.Newer.size(); ++Index) {
      const std::string Path = Folder + Case.Newer[Index].Name;
      Made = Made && Case.Newer[Index].Make(Path, Good);
      if (Made)
        SetOwnTime(Path, std::chrono::minutes(Case.Newer.size() - Index));
      Reasons.push_back("Can't read file '" + Path + "': " + Case.Newer[Index].Why);
    }
    if (!Made) {
      // Only root makes a device.
      EXPECT_EQ(errno, EPERM) << std::strerror(errno);
      std::printf("Not made here, so not run: %s\n", Case.Name);
      continue;
    }
    TEnvironmentVariable DataHome("XDG_DATA_HOME", Data);
    TEnvironmentVariable Handed(Faultpost::ParamsFileVariable, nullptr);
    TEnvironmentVariable QtPlatform("QT_QPA_PLATFORM", "offscreen");
    const TRun Run = RunStart(Scratch, Case.AsAnyUser);
    std::string Told, Window;
    for (const std::string& Reason : Reasons) {
      Told += "Faultpost: " + Faultpost::PassedOverLine(Reason) + "\n";
      Window += "\r\n" + Faultpost::PassedOverLine(Reason);
    }
    if (!Case.Good) {
      ExpectToldNoReport(Run, "No error report in the directory '" + Folder + "' can be read:\n" +
                                  Reasons[0] + "\n" + Reasons[1] + "\n" + Reasons[2]);
      continue;
    }
    const std::string Shown = Folder + "Faultpost-1-9f0c.msg";
    EXPECT_EQ(Run.ExitCode, Faultpost::ExitNormal);
    EXPECT_EQ(OwnLines(Run.Errors), Told);
    EXPECT_EQ(Run.Shown,
              "window\nReport file: " + Shown + Window + "\r\n\r\nFaultpost-1-9f0c.msg\n--\n");
  }
}

// A report folder that cannot be had or read, or holds no report, is told
// with the folder and the reason: never the internal-error box, never a
// silent end.
TEST(ReporterStart, AFolderWithoutAReportToShowIsTold) {
  const struct {
    const char* Name;
    // Prepares the data folder Data.
    std::function<void(const std::string& Data)> Prepare;
    // The report named in the variable, if any.
    const char* Handed;
    std::function<std::string(const std::string& Data)> Told;
    bool AsAnyUser = false;
  } Cases[] = {
      {"a file in the data folder's place",
       [](const std::string& Data) { WriteWholeFile(Data, "not a folder"); }, nullptr,
       [](const std::string& Data) {
         return "Was not able to create the directory '" + Data + "/'. Not a directory";
       }},
      {"a file in the place of Calmora",
       [](const std::string& Data) {
         fs::create_directories(Data);
         WriteWholeFile(Data + "/Calmora", "not a folder");
       },
       nullptr,
       [](const std::string& Data) {
         return "Was not able to create the directory '" + Data + "/Calmora/'. Not a directory";
       }},
      {"a file in the place of the report's folder",
       [](const std::string& Data) {
         fs::create_directories(Data + "/Calmora");
         WriteWholeFile(Data + "/Calmora/Faultpost", "not a folder");
       },
       "Faultpost-1-9f0c.msg",
       [](const std::string& Data) {
         return "Was not able to create the directory '" + Data +
                "/Calmora/Faultpost/'. Not a directory";
       }},
      {"the report's folder removed after its editor handed the report on",
       [](const std::string&) {}, "Faultpost-1-9f0c.msg",
       [](const std::string& Data) {
         return "Can't find file '" + Data + "/Calmora/Faultpost/Faultpost-1-9f0c.msg'";
       }},
      {"an empty report folder", [](const std::string&) {}, nullptr,
       [](const std::string& Data) {
         return "Can't find an error report in the directory '" + Data + "/Calmora/Faultpost/'.";
       }},
      {"a report folder that may not be read",
       [](const std::string& Data) {
         MakeReports(Data);
         fs::permissions(Data + "/Calmora/Faultpost",
                         fs::perms::owner_write | fs::perms::owner_exec);
       },
       nullptr,
       [](const std::string& Data) {
         return "Was not able to read the directory '" + Data +
                "/Calmora/Faultpost/'. Permission denied";
       },
       true},
      {"a report folder that may not be searched",
       [](const std::string& Data) {
         MakeReports(Data);
         fs::permissions(Data + "/Calmora/Faultpost",
                         fs::perms::owner_read | fs::perms::owner_write);
       },
       "Faultpost-1-9f0c.msg",
       [](const std::string& Data) {
         return "Can't read file '" + Data +
                "/Calmora/Faultpost/Faultpost-1-9f0c.msg': Permission denied";
       },
       true},
      {"a report folder that may not be searched, by hand",
       [](const std::string& Data) {
         MakeReports(Data);
         fs::permissions(Data + "/Calmora/Faultpost",
                         fs::perms::owner_read | fs::perms::owner_write);
       },
       nullptr,
       [](const std::string& Data) {
         // Their names are read, nothing of them: the greater name first.
         const std::string Folder = Data + "/Calmora/Faultpost/";
         return "No error report in the directory '" + Folder +
                "' can be read:\nCan't read file '" + Folder +
                "Faultpost.msg': Permission denied\nCan't read file '" + Folder +
                "Faultpost-1-9f0c.msg': Permission denied";
       },
       true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Scratch;
    const std::string Data = Scratch / "data";
    Case.Prepare(Data);
    TEnvironmentVariable DataHome("XDG_DATA_HOME", Data);
    TEnvironmentVariable Handed(Faultpost::ParamsFileVariable, Case.Handed);
    TEnvironmentVariable QtPlatform("QT_QPA_PLATFORM", "offscreen");
    ExpectToldNoReport(RunStart(Scratch, Case.AsAnyUser), Case.Told(Data));
  }
}

// What stands at a report's name and cannot be read as a report is told in
// the internal-error box with the file and the reason: a link is not
// followed, and nothing but a regular file is opened.
TEST(ReporterStart, AReportThatCannotBeReadIsToldWithTheFileAndTheReason) {
  const std::string Name = "Faultpost-1-9f0c.msg";
  const struct {
    const char* Name;
    // Puts it at Path; Outside is a good report outside the folder.
    std::function<void(const std::string& Path, const std::string& Outside)> Make;
    const char* Class;
    const char* Reason;
    bool AsAnyUser = false;
  } Cases[] = {
      {"a link to a good report",
       [](const std::string& Path, const std::string& Outside) {
         fs::create_symlink(Outside, Path);
       },
       "Faultpost::EParamsIOError", "It is a symbolic link, which is not followed."},
      {"a named pipe",
       [](const std::string& Path, const std::string&) { mkfifo(Path.c_str(), 0600); },
       "Faultpost::EParamsIOError", "It is a named pipe (FIFO), not a regular file."},
      {"a folder", [](const std::string& Path, const std::string&) { fs::create_directory(Path); },
       "Faultpost::EParamsIOError", "It is a folder, not a regular file."},
      {"an empty file",
       [](const std::string& Path, const std::string&) { WriteWholeFile(Path, ""); },
       "Faultpost::EParseError", "It is empty."},
      {"a file of 50 MB",
       [](const std::string& Path, const std::string&) {
         WriteWholeFile(Path, "");
         fs::resize_file(Path, 50 << 20);
       },
       "Faultpost::EParseError", "It is larger than 8388608 bytes."},
      {"a file that is not XML",
       [](const std::string& Path, const std::string&) { WriteWholeFile(Path, "root:x:0:0\n"); },
       "Faultpost::EParseError", "Parsing failed at line 1 column 0 : syntax error"},
      {"a file that may not be read",
       [](const std::string& Path, const std::string& Outside) {
         fs::copy_file(Outside, Path);
         fs::permissions(Path, fs::perms::none);
       },
       "Faultpost::EParamsIOError", "Permission denied", true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Scratch;
    const std::string Data = Scratch / "data";
    const std::string Path = Data + "/Calmora/Faultpost/" + Name;
    fs::create_directories(Data + "/Calmora/Faultpost");
    WriteReport(Scratch / "outside.msg");
    Case.Make(Path, Scratch / "outside.msg");
    TEnvironmentVariable DataHome("XDG_DATA_HOME", Data);
    TEnvironmentVariable Handed(Faultpost::ParamsFileVariable, Name);
    TEnvironmentVariable QtPlatform("QT_QPA_PLATFORM", "offscreen");
    const TRun Run = RunStart(Scratch, Case.AsAnyUser);
    EXPECT_EQ(Run.ExitCode, Faultpost::ExitInternalError);
    const std::string Told = "Internal program error in Faultpost.exe!\n" + Preamble +
                             "Error: Can't read file '" + Path + "': " + Case.Reason + "\n" +
                             "Exception name: " + Case.Class + "\n";
    EXPECT_EQ(Run.Shown.rfind(Told, 0), 0u) << Run.Shown;
    EXPECT_EQ(Run.Shown.find("--\n"), Run.Shown.size() - 3) << "one box: " << Run.Shown;
    EXPECT_EQ(Run.Errors.find(Preamble), std::string::npos) << Run.Errors;
  }
}

// A reporter that shows a report beyond the newest ten (named by hand, of an
// editor that failed long ago) holds it while its window is open: another
// editor fails, and the clean-up of the reporter it starts leaves the shown
// report and its page, though it removes what is not kept.
TEST(ReporterStart, AShownReportBeyondTheBoundStaysWhileAnotherReporterCleansUp) {
  TScratchFolder Scratch;
  const std::string Data = Scratch / "data";
  const std::string Folder = Data + "/Calmora/Faultpost/";
  fs::create_directories(Folder);
  TEnvironmentVariable DataHome("XDG_DATA_HOME", Data);
  TEnvironmentVariable QtPlatform("QT_QPA_PLATFORM", "offscreen");
  // Eleven reports with pages, all past the grace; Faultpost-1 the oldest.
  const auto Name = [](int Number) { return "Faultpost-" + std::to_string(Number) + "-0001"; };
  for (int Number = 1; Number <= 11; ++Number) {
    WriteReport(Folder + Name(Number) + ".msg");
    WriteWholeFile(Folder + Name(Number) + ".html", "page");
    fs::last_write_time(Folder + Name(Number) + ".msg",
                        fs::file_time_type::clock::now() -
                            std::chrono::seconds(Faultpost::ReportGraceSeconds + 100 - Number));
  }
  const std::string Shown = Folder + Name(1) + ".msg";
  fs::create_directory(Scratch / "shown");
  const std::string Gate = Scratch / "close";
  TStarted Showing;
  {
    TEnvironmentVariable Handed(Faultpost::ParamsFileVariable, Name(1) + ".msg");
    Showing = StartReporter(Scratch / "shown", false, Gate);
  }
  const auto Limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (ReadWholeFile(Showing.Record).empty() && std::chrono::steady_clock::now() < Limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ReadWholeFile(Showing.Record), WindowOf(Shown));

  // Another editor fails: its report, young, and its reporter, which cleans
  // up; a page whose report is gone is removed by it.
  WriteReport(Folder + Name(12) + ".msg");
  WriteWholeFile(Folder + "Faultpost-77-0001.html", "page of a report that is gone");
  {
    TEnvironmentVariable Handed(Faultpost::ParamsFileVariable, Name(12) + ".msg");
    fs::create_directory(Scratch / "other");
    const TRun Other = FinishRun(StartReporter(Scratch / "other"));
    EXPECT_EQ(Other.ExitCode, Faultpost::ExitNormal);
    EXPECT_EQ(Other.Shown, WindowOf(Folder + Name(12) + ".msg"));
  }
  // The shown one stays beyond the newest ten, with its page; the first
  // reporter's clean-up took the one beyond them that nobody shows.
  std::vector<std::string> Expected = {Name(1) + ".html", Name(1) + ".msg"};
  for (int Number = 3; Number <= 12; ++Number) {
    if (Number != 12)
      Expected.push_back(Name(Number) + ".html");
    Expected.push_back(Name(Number) + ".msg");
  }
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(TestSupport::NamesIn(Folder), Expected);

  WriteWholeFile(Gate, "");
  const TRun Run = FinishRun(Showing);
  EXPECT_EQ(Run.ExitCode, Faultpost::ExitNormal);
  EXPECT_EQ(OwnLines(Run.Errors), "");
}
