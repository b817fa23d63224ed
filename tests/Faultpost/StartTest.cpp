#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "Faultpost/Start.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/ScratchFolder.h"

using TestSupport::ReadWholeFile;
using TestSupport::TEnvironmentVariable;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

// The reporter's start with its own failure hooks, each run in a child
// process of its own: the start makes the process's one Qt application and
// ends the process itself. This test program never makes one.
namespace {

// Where the child records the message boxes it answers.
std::string BoxRecord;

// Once the application exists, every message box that shows is recorded
// (caption, a line feed, text) and answered with its default button.
void AnswerBoxes() {
  auto* Timer = new QTimer(QCoreApplication::instance());
  QObject::connect(Timer, &QTimer::timeout, [] {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (Box == nullptr)
      return;
    const std::string Shown = ReadWholeFile(BoxRecord);
    WriteWholeFile(BoxRecord, Shown + Box->windowTitle().toStdString() + "\n" +
                                  Box->text().toStdString() + "\n--\n");
    Box->accept();
  });
  Timer->start(10);
}

struct TRun {
  int ExitCode = -1;
  std::string Boxes;
  std::string Errors;
};

// Runs the reporter's start in a child with standard error in a file.
TRun RunStart(const TScratchFolder& Folder) {
  BoxRecord = Folder / "boxes";
  const std::string ErrorFile = Folder / "stderr";
  const pid_t Child = fork();
  if (Child == 0) {
    const int Fd = open(ErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(Fd, 2);
    qAddPreRoutine(AnswerBoxes);
    int Argc = 1;
    char Name[] = "Faultpost";
    char* Argv[] = {Name, nullptr};
    _exit(Faultpost::RunReporter(Argc, Argv));
  }
  TRun Run;
  int Status = 0;
  EXPECT_EQ(waitpid(Child, &Status, 0), Child);
  Run.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  Run.Boxes = ReadWholeFile(BoxRecord);
  Run.Errors = ReadWholeFile(ErrorFile);
  return Run;
}

const std::string Preamble =
    "There was an internal error in the program and the program has to be shut down.\n"
    "Please report this error to the software vendor.\n\n";

} // namespace

TEST(ReporterStart, AnInternalErrorBeforeTheWindowShowsTheBoxAndEndsWithCode3) {
  struct TCase {
    const char* Name;
    // Prepares the data folder below Folder and returns XDG_DATA_HOME.
    std::string (*Prepare)(const TScratchFolder& Folder);
    const char* Error;
  } Cases[] = {
      {"the data folder is a file",
       [](const TScratchFolder& Folder) {
         WriteWholeFile(Folder / "file", "not a folder");
         return Folder / "file";
       },
       "Error: Was not able to create the directory '"},
      {"a damaged parameters file",
       [](const TScratchFolder& Folder) {
         std::filesystem::create_directories(Folder / "data/Calmora/Faultpost");
         WriteWholeFile(Folder / "data/Calmora/Faultpost/Faultpost.msg", "<Faultpost>");
         return Folder / "data";
       },
       "Error: Parsing failed at line 1 column 11 : no element found\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Folder;
    TEnvironmentVariable DataHome("XDG_DATA_HOME", Case.Prepare(Folder));
    TEnvironmentVariable QtPlatform("QT_QPA_PLATFORM", "offscreen");
    const TRun Run = RunStart(Folder);
    EXPECT_EQ(Run.ExitCode, 3);
    const std::string Caption = "Internal program error in Faultpost.exe!\n";
    EXPECT_EQ(Run.Boxes.rfind(Caption + Preamble + Case.Error, 0), 0u) << Run.Boxes;
    EXPECT_EQ(Run.Boxes.find("--\n"), Run.Boxes.size() - 3) << "one box: " << Run.Boxes;
    EXPECT_EQ(Run.Errors.find(Preamble), std::string::npos) << Run.Errors;
  }
}
