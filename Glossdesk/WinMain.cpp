// The translation editor. Exit codes: 0 after a normal run, 1 when the
// desktop is too small, 2 when no display is available, 3 after a fatal
// error (reported through the reporter program).
#include <typeinfo>

#include "Glossdesk/Include/Cpp/Main.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Glossdesk/Start.h"
#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/ClassLib/SysUtils.h"

int main(int argc, char** argv) {
  Glossdesk::SetCommandLine(argc, argv);
  Glossdesk::CreateRunningFlagMutexes();
  Glossdesk::InstallFailureHooks();
  TRACK("WinMain");
  try {
    return Glossdesk::RunEditor(argc, argv);
  } catch (const ClassLib::Exception& E) {
    TRACK("WinMain");
    EndWithFatalReport(
        [&] { return ComposeVCLExceptionText(E.what(), Faultpost::GetTypeName(typeid(E))); },
        &Glossdesk::GetProgramInfo);
  } catch (...) {
    TRACK("WinMain");
    EndWithCaughtException();
  }
}
