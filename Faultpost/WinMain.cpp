// The reporter program. The editor starts it after a fatal error; it shows
// the error from the parameters file and, on Report, hands an HTML form with
// the report to the web browser. Started by hand it shows the newest report.
// Exit codes: 0 after a normal run, 1 when there is no report to show (it
// says why), 2 when no display is available, 3 after an internal error.
#include "Faultpost/Start.h"

int main(int argc, char** argv) {
  return Faultpost::RunReporter(argc, argv);
}
