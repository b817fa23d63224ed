// A program with the editor's failure hooks that breaks an invariant at once:
// the report is written, the reporter beside this program is started, and
// the process ends with exit code 3. Run as a child by EndToEndTest.
#include "Glossdesk/Include/Cpp/Main.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Utils/Tracker.h"

int main(int argc, char** argv) {
  Glossdesk::InstallFailureHooks();
  Glossdesk::SetCommandLine(argc, argv);
  TRACK("main");
  InvariantTest("Index>=0&&Index<Count()", "Index out of range.", "TList::Get",
                "Include/Cpp/Utils/List", 42);
}
