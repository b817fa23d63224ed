#include "Faultpost/Start.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Faultpost/InternalErrors.h"
#include "Faultpost/Main.h"
#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/System/Display.h"

namespace Faultpost {

namespace {

// The start that runs: where its application object lives, and the
// arguments it is made with.
struct TStart {
  std::optional<ClassLib::TApplication>* Application = nullptr;
  int* Argc = nullptr;
  char** Argv = nullptr;
};
TStart Running;

// An automated run (the end-to-end test of the installed program) names in
// FAULTPOST_AUTOMATION_KEYS the keys to press on the window once it shows,
// separated by commas: "Enter" and "Esc". They arrive as the user's would.
void ScheduleAutomationKeys(TMainForm* Form) {
  const char* Names = std::getenv("FAULTPOST_AUTOMATION_KEYS");
  if (Names == nullptr)
    return;
  std::vector<ClassLib::WORD> Keys;
  std::string Rest = Names;
  while (!Rest.empty()) {
    const std::size_t Comma = Rest.find(',');
    const std::string Name = Rest.substr(0, Comma);
    Rest = Comma == std::string::npos ? std::string() : Rest.substr(Comma + 1);
    if (Name == "Enter")
      Keys.push_back(ClassLib::VK_RETURN);
    else if (Name == "Esc")
      Keys.push_back(ClassLib::VK_ESCAPE);
  }
  ClassLib::Testing::PressKeysWhenRunning(Form, std::move(Keys));
}

const char* const NoDisplayText = "Faultpost: No display is available to show the error report";

// Whether Qt can start on a display; Reason tells why not.
bool HasDisplay(std::string& Reason) {
  std::vector<std::string> Arguments;
  if (Running.Argv != nullptr)
    for (int Index = 1; Index < *Running.Argc && Running.Argv[Index] != nullptr; ++Index)
      Arguments.push_back(Running.Argv[Index]);
  return Platform::IsDisplayAvailable(Arguments, Reason);
}

// Says Text on standard error, each of its lines after the program's name.
void TellLines(const std::string& Text) {
  for (std::size_t Start = 0, End; Start <= Text.size(); Start = End + 1) {
    End = std::min(Text.find('\n', Start), Text.size());
    std::fprintf(stderr, "Faultpost: %s\n", Text.substr(Start, End - Start).c_str());
  }
}

// Says on standard error why no report is shown, and in a box where there is
// a display; the exit code for it.
int TellNoReport(const std::string& Text) {
  TellLines(Text);
  std::string Reason;
  if (!HasDisplay(Reason))
    return ExitNoParamsFile;
  ClassLib::SetDisplayFailure(NoDisplayText, ExitNoParamsFile);
  if (EnsureApplication())
    ShowErrorMessage(Text, NoReportCaption);
  return ExitNoParamsFile;
}

} // namespace

const char* const NoReportCaption = "Faultpost";

bool EnsureApplication() {
  static bool Making = false;
  if (ClassLib::Application != nullptr)
    return true;
  // A failure while the application object is being made has no box.
  if (Making)
    return false;
  // Qt ends the process inside its start when it finds no display: it is
  // asked first.
  std::string Reason;
  if (!HasDisplay(Reason)) {
    std::fprintf(stderr, "%s (%s).\n", NoDisplayText, Reason.c_str());
    return false;
  }
  Making = true;
  struct TDone {
    ~TDone() { Making = false; }
  } Done;
  try {
    if (Running.Application != nullptr)
      Running.Application->emplace(*Running.Argc, Running.Argv);
    else
      new ClassLib::TApplication(); // outside the start: the process ends after the box
  } catch (...) {
    // The box then goes to standard error.
    return false;
  }
  return true;
}

int RunReporter(int& argc, char** argv) {
  std::optional<ClassLib::TApplication> Application;
  Running = {&Application, &argc, argv};
  struct TForget {
    ~TForget() { Running = {}; }
  } Forget;
  try {
    TRACK("WinMain");
    TReportToShow Choice;
    try {
      Choice = FindReportToShow();
    } catch (const EParamsIOError& E) {
      return TellNoReport(E.what());
    }
    for (const std::string& Reason : Choice.PassedOver)
      TellLines(PassedOverLine(Reason));
    // Held while this process lives, so that another reporter's clean-up
    // leaves it alone.
    const std::unique_ptr<FileUtils::TFile> Held = HoldReport(Choice.File);
    RemoveOldReports(Choice.File);
    SetReportToShow(Choice.File, Choice.PassedOver);
    // The display can go between the look for it and Qt's start.
    ClassLib::SetDisplayFailure(NoDisplayText, ExitNoDisplay);
    const bool HasApplication = EnsureApplication();
    ClassLib::SetDisplayFailure(NoDisplayText, ExitInternalError);
    if (!HasApplication)
      return ExitNoDisplay;
    ClassLib::Application->Initialize();
    TMainForm* MainForm = nullptr;
    ClassLib::Application->CreateForm(MainForm);
    ScheduleAutomationKeys(MainForm);
    ClassLib::Application->Run();
    return ExitNormal;
  } catch (const ClassLib::Exception& E) {
    EnsureApplication();
    ShowInternalVCLException(E);
  } catch (const Exceptions::EException&) {
    EnsureApplication();
    ShowInternalExceptionInfo(Exceptions::GetLastExceptionInfo());
  } catch (const std::exception& E) {
    EnsureApplication();
    ShowInternalError(E.what());
  } catch (...) {
    EnsureApplication();
    ShowInternalError("Unknown error.");
  }
  EndProcess(ExitInternalError);
}

} // namespace Faultpost
