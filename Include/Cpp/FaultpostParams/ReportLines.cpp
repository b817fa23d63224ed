/*
 * Builds what a failing program hands to its error reporter, and the lines it prints when no
 * report comes of it. MakeReportParams joins the system's values with the program's texts.
 * ReportEndLines composes the end lines once, with a mark where the report's file goes.
 * SetReportEndLines then hands the platform pointers into those lines. GetReporterPath places the
 * reporter beside the program's own executable.
 */
#include "Include/Cpp/FaultpostParams/ReportLines.h"

#include "Include/Cpp/FaultpostParams/SystemInfo.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Platform/System/Process.h"

namespace Faultpost {

TParams MakeReportParams(const TProgramInfo& ProgramInfo) {
  TParams Params;
  FillSystemInfo(Params);
  Params.SetCompanyName(ProgramInfo.GetCompanyName());
  Params.SetProgramName(ProgramInfo.GetProgramName());
  Params.SetBuildDate(ProgramInfo.GetBuildDate());
  Params.SetEmail(ProgramInfo.GetEmail());
  Params.SetLanguage(ProgramInfo.GetLanguage());
  Params.SetReportURL(ProgramInfo.GetReportURL());
  return Params;
}

// The program's name starts the line only where it is set: with the name "Editor" and Reason "disk
// full", the line is "Editor: No error report could be made: disk full" and a newline.
std::string NoReportLine(const TProgramInfo& ProgramInfo, const std::string& Reason) {
  const std::string Program = ProgramInfo.GetProgramName();
  return (Program.empty() ? std::string() : Program + ": ") +
         "No error report could be made: " + Reason + "\n";
}

const char* const UnknownOwnPath = "The program's own path is unknown";

// An empty Reporter is told as "Faultpost". ReportEndLines passes FileMark as ParamsFile, so that
// the line can be split around the place where the file's name goes.
std::string ReporterNotStartedLine(const TProgramInfo& ProgramInfo, const std::string& Reporter,
                                   const std::string& Reason, const std::string& ParamsFile) {
  const std::string Program = ProgramInfo.GetProgramName();
  return (Program.empty() ? std::string() : Program + ": ") + "The error reporter '" +
         (Reporter.empty() ? std::string("Faultpost") : Reporter) +
         "' could not be started: " + Reason + ". The error report is in '" + ParamsFile + "'.\n";
}

const char* const StartCrashedReason = "The start itself crashed";

namespace {

// The mark where the report's file goes in a line around it.
const std::string& FileMark = *new std::string("{report-file}");

// Splits Line at the first FileMark into the text before it and the text after it, leaving the
// mark out. The lines passed here come from ReporterNotStartedLine with FileMark as the file, so
// they hold the mark.
TLineAroundFile AroundFile(const std::string& Line) {
  const std::size_t At = Line.find(FileMark);
  return {Line.substr(0, At), Line.substr(At + FileMark.size())};
}

} // namespace

TReportEndLines ReportEndLines(const TProgramInfo& ProgramInfo, const std::string& Reporter) {
  const std::string Step =
      " did not end within " + std::to_string(Platform::FatalReportSeconds) + " seconds";
  const auto NotStarted = [&](const std::string& Reason) {
    return AroundFile(ReporterNotStartedLine(ProgramInfo, Reporter, Reason, FileMark));
  };
  TReportEndLines Lines;
  Lines.Crashed = NoReportLine(ProgramInfo, "The report itself crashed.");
  Lines.Stalled =
      NoReportLine(ProgramInfo, "The report made no progress for " +
                                    std::to_string(Platform::FatalReportSeconds) + " seconds.");
  Lines.Overtime = NoReportLine(
      ProgramInfo, "The report did not end within " +
                       std::to_string(Platform::FatalReportCeilingSeconds()) + " seconds.");
  Lines.StartCrashed = NotStarted(StartCrashedReason);
  Lines.SyncStalled = NotStarted("The sync of the report's folder" + Step);
  Lines.StartStalled = NotStarted("The start" + Step);
  return Lines;
}

// Watched holds c_str pointers into Lines' own strings, so Lines must be filled by ReportEndLines
// first, and must stay alive, unmoved and unchanged while the platform holds them.
void SetReportEndLines(TReportEndLines& Lines) {
  const auto Around = [](const TLineAroundFile& Line) {
    return Platform::TLineAroundFile{Line.Before.c_str(), Line.After.c_str()};
  };
  Lines.Watched = {Lines.Crashed.c_str(),     Lines.Stalled.c_str(),
                   Lines.Overtime.c_str(),    Around(Lines.StartCrashed),
                   Around(Lines.SyncStalled), Around(Lines.StartStalled)};
  Platform::SetFatalReportEndLines(&Lines.Watched);
}

std::string GetReporterPath() {
  // Without a known own path nothing is started, never a program found
  // relative to the current folder.
  const std::string OwnPath = Platform::GetOwnExecutablePath();
  if (OwnPath.empty())
    return std::string();
  // Keeps the folder of the own path and replaces its name and extension: the executable
  // "/opt/app/editor" gives "/opt/app/Faultpost".
  FileUtils::TFileName Reporter(OwnPath);
  Reporter.SetName("Faultpost");
  Reporter.SetExtension("");
  return Reporter.GetFileName();
}

} // namespace Faultpost
