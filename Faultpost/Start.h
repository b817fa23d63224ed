#pragma once

// The reporter's start, as its main function runs it.
namespace Faultpost {

// The exit codes of the reporter.
enum : int {
  ExitNormal = 0,        // the window was shown and closed
  ExitNoParamsFile = 1,  // no report to show: nothing was shown
  ExitNoDisplay = 2,     // no display to show the window on
  ExitInternalError = 3, // after the internal-error box
};

// Shows the report of the parameters file in the reporter's window and
// returns the exit code when the window has closed. Without a parameters file
// it shows nothing; without a display it says so on standard error. Every
// internal error ends the process after its box (ExitInternalError).
int RunReporter(int& argc, char** argv);

// Makes the application object when there is none yet, so that an internal
// error found before the window (a failed invariant while the parameters
// file is sought) still gets its box. False, after saying so on standard
// error, when no display is available; the box's text then goes there too.
bool EnsureApplication();

} // namespace Faultpost
