#pragma once

#include <set>
#include <string>
#include <vector>

#include "Include/Cpp/FaultpostParams/ProgramInfo.h"
#include "Include/Cpp/FileUtils/FileName.h"

// The editor's identity and what it takes from its command line.
namespace Glossdesk {

// "Glossdesk".
std::string GetProgramName();
// "Glossdesk v1.04": the application title, the window caption, the about box.
std::string GetProgramTitle();
// The day this program was built, "yyyy-mm-dd".
std::string GetBuildDate();
// A compile date as the compiler's date macro writes it ("Oct  3 2007") as
// "2007-10-03"; an unknown month gives "00".
std::string ConvertCompileDate(const std::string& CompileDate);
// The identity every fatal-error report carries.
Faultpost::TProgramInfo GetProgramInfo();

// Records the program's arguments (argv[0] the program itself). Until it is
// called, the arguments are those the system started the process with.
void SetCommandLine(int ArgumentCount, const char* const* Arguments);
std::vector<std::string> GetCommandLine();

// False when an argument after the program's own path is "/NS" in any case.
bool ShowSplashScreen();
// The arguments that name existing files or folders, as full paths in the
// case stored on disk, without duplicates. Arguments that are not valid file
// names, and "/NS", are skipped.
std::set<FileUtils::TFileName> GetCommandLineFiles();

} // namespace Glossdesk
