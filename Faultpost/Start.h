#pragma once

// The reporter's start, as its main function runs it.
namespace Faultpost {

// The exit codes of the reporter.
enum : int {
  ExitNormal = 0,        // the window was shown and closed
  ExitNoParamsFile = 1,  // no report to show: said why, no report shown
  ExitNoDisplay = 2,     // no display to show the window on
  ExitInternalError = 3, // after the internal-error box
};

// The caption of the box that tells why no report is shown: "Faultpost".
extern const char* const NoReportCaption;

// Shows a report in the reporter's window and returns the exit code when the
// window has closed: the report that FAULTPOST_PARAMS_FILE names, else the
// newest in the report's folder that can be read (FindReportToShow; the
// newer ones passed over are told on standard error and in the window,
// each on a line of its own), holds it while the
// process lives (HoldReport), and removes the reports beyond those the
// folder keeps (RemoveOldReports). Where there is none to
// show, or the folder cannot be had, it says why on standard error, and in a
// box when there is a display (ExitNoParamsFile); without a display for the
// window it says so on standard error. Every internal error ends the process
// after its box (ExitInternalError).
int RunReporter(int& argc, char** argv);

// Makes the application object when there is none yet, so that an internal
// error found before the window (a failed invariant while the parameters
// file is sought) still gets its box. False, after saying so on standard
// error, when no display is available; the box's text then goes there too.
bool EnsureApplication();

} // namespace Faultpost
