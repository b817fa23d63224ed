#pragma once

#include <string>

#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FaultpostParams/ProgramInfo.h"
#include "Platform/System/FatalSignals.h"

// What the report of every fatal road is made of besides its texts: the
// parameters with the program and the system, the reporter's place, and the
// lines on standard error that tell what the user is shown nowhere else.
// The writer of the reports (SignalReport.h) and the roads' end
// (FatalReport.h) both take them from here.

namespace Faultpost {

// A report's parameters with the program's identity and the system (its
// memory status now) filled in; the trace and the message are left empty.
TParams MakeReportParams(const TProgramInfo& ProgramInfo);

// The lines on standard error by which the reports of every fatal road tell
// what the user is shown nowhere else, each ended by LF and begun by the
// program's name and ": " where it has one. That no report could be made:
// "No error report could be made: " and Reason.
std::string NoReportLine(const TProgramInfo& ProgramInfo, const std::string& Reason);
// That the reporter could not be started, why, and where the report is:
// "The error reporter '<Reporter>' could not be started: <Reason>. The error
// report is in '<ParamsFile>'."; Reporter "Faultpost" where it is empty, with
// Reason UnknownOwnPath.
std::string ReporterNotStartedLine(const TProgramInfo& ProgramInfo, const std::string& Reporter,
                                   const std::string& Reason, const std::string& ParamsFile);
extern const char* const UnknownOwnPath;

// The reason of a start of the reporter that crashed: "The start itself
// crashed".
extern const char* const StartCrashedReason;

// The lines by which the watch of a report tells that it ended the report
// (Platform::SetFatalReportEndLines), with Reporter as
// ReporterNotStartedLine takes it. Before the file is in place:
// NoReportLine with "The report itself crashed.", "The report made no
// progress for 10 seconds." or "The report did not end within <ceiling>
// seconds." (Platform::FatalReportCeilingSeconds); after:
// ReporterNotStartedLine, around the report's file, with StartCrashedReason,
// "The sync of the report's folder did not end within 10 seconds" or "The
// start did not end within 10 seconds".
struct TLineAroundFile {
  std::string Before;
  std::string After;
};
struct TReportEndLines {
  std::string Crashed;
  std::string Stalled;
  std::string Overtime;
  TLineAroundFile StartCrashed;
  TLineAroundFile SyncStalled;
  TLineAroundFile StartStalled;
  // What SetReportEndLines hands to the watch.
  Platform::TFatalReportEndLines Watched;
};
TReportEndLines ReportEndLines(const TProgramInfo& ProgramInfo, const std::string& Reporter);
// Hands Lines to the watch; they must stay as long as the program runs.
void SetReportEndLines(TReportEndLines& Lines);

// The reporter program: "Faultpost" in the folder of the program's own
// executable; empty when that folder is not known.
std::string GetReporterPath();

} // namespace Faultpost
