/*
 * Holds the editor's name, version, maker and report addresses, and what it takes from its command
 * line. The identity strings feed GetProgramInfo, which a fatal report reads, so they live in heap
 * objects that are never freed. SetCommandLine fills a shared list that GetCommandLine prefers
 * over the system's arguments once it is set. ShowSplashScreen and GetCommandLineFiles both read
 * that list from index 1 on, skipping the program's own path.
 */
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"

#include <sstream>

#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Process.h"

#ifndef GLOSSDESK_SUPPORT_EMAIL
// Used only when the build defines no address of its own.
#define GLOSSDESK_SUPPORT_EMAIL "support@example.com"
#endif
#ifndef GLOSSDESK_REPORT_URL
#define GLOSSDESK_REPORT_URL "https://example.com/faultpost/report"
#endif

namespace {

// Never destroyed: a fatal report names the program while the process ends.
const std::string& ProductName = *new std::string("Glossdesk");
const std::string& Version = *new std::string("1.04");
const std::string& CompanyName = *new std::string("Calmora");
// Build settings, so that a build for another maker names its own addresses.
const std::string& SupportEmail = *new std::string(GLOSSDESK_SUPPORT_EMAIL);
const std::string& ReportURL = *new std::string(GLOSSDESK_REPORT_URL);

// Tells an empty recorded command line apart from one never recorded.
bool CommandLineSet = false;
std::vector<std::string>& CommandLine = *new std::vector<std::string>;

// The text as the report holds it: UTF-8, checked.
std::string CheckedUTF8(const std::string& Text) {
  return TUnicode(Unicode::AnsiToUTF8(Text));
}

} // namespace

namespace Glossdesk {

std::string GetProgramName() {
  return ProductName;
}

std::string GetProgramTitle() {
  return ProductName + " v" + Version;
}

// A date such as "Oct  3 2007" reads month "Oct", day 3 and year 2007, which prints as
// "2007-10-03". A date that cannot be parsed leaves Day and Year at 0, giving "0-00-00".
std::string ConvertCompileDate(const std::string& CompileDate) {
  static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::istringstream Stream(CompileDate + " ");
  std::string MonthName;
  int Day = 0;
  int Year = 0;
  Stream >> MonthName >> Day >> Year;
  int Month = 0;
  // An unknown month name leaves Month at 0, printed "00".
  for (int I = 0; I < 12; ++I)
    if (MonthName == Months[I])
      Month = I + 1;
  std::ostringstream Result;
  Result << Year << "-" << (Month < 10 ? "0" : "") << Month << "-" << (Day < 10 ? "0" : "") << Day;
  return Result.str();
}

std::string GetBuildDate() {
  return ConvertCompileDate(__DATE__);
}

Faultpost::TProgramInfo GetProgramInfo() {
  Faultpost::TProgramInfo Info;
  Info.SetCompanyName(CheckedUTF8(CompanyName));
  Info.SetProgramName(CheckedUTF8(GetProgramTitle()));
  Info.SetBuildDate(CheckedUTF8(GetBuildDate()));
  Info.SetEmail(CheckedUTF8(SupportEmail));
  Info.SetReportURL(CheckedUTF8(ReportURL));
  return Info;
}

void SetCommandLine(int ArgumentCount, const char* const* Arguments) {
  // A second call replaces the earlier arguments rather than appending to them.
  CommandLine.clear();
  for (int I = 0; I < ArgumentCount; ++I)
    CommandLine.push_back(Arguments[I] != nullptr ? Arguments[I] : "");
  CommandLineSet = true;
}

std::vector<std::string> GetCommandLine() {
  // Until SetCommandLine runs, the arguments the system started the process with are used.
  return CommandLineSet ? CommandLine : Platform::GetCommandLineArguments();
}

namespace {

bool IsNoSplashSwitch(const std::string& Argument) {
  return StringUtils::UpperCase(Argument) == "/NS";
}

// Argument as an absolute path against the current folder, with ".", ".."
// and repeated slashes resolved by the text alone.
std::string ExpandPath(const std::string& Argument) {
  std::string Path = Argument;
  // The argument must not be empty; GetCommandLineFiles skips empty ones first.
  if (Path.front() != '/') {
    std::string Current;
    if (!Platform::GetCurrentFolder(Current))
      return std::string();
    Path.insert(0, Current);
  }
  std::vector<std::string> Parts;
  std::size_t Start = 0;
  // The "<=" also takes the part after the last slash, which may be empty. For "/x/./y//../z", the
  // parts are x, y and z, and the ".." drops y, giving "/x/z".
  while (Start <= Path.size()) {
    std::size_t End = Path.find('/', Start);
    if (End == std::string::npos)
      End = Path.size();
    const std::string Part = Path.substr(Start, End - Start);
    if (Part == "..") {
      // A ".." at the root is dropped, so "/.." gives "/".
      if (!Parts.empty())
        Parts.pop_back();
    } else if (!Part.empty() && Part != ".") {
      Parts.push_back(Part);
    }
    Start = End + 1;
  }
  std::string Result;
  for (const std::string& Part : Parts) {
    Result += '/';
    Result += Part;
  }
  return Result.empty() ? "/" : Result;
}

} // namespace

bool ShowSplashScreen() {
  const std::vector<std::string> Arguments = GetCommandLine();
  // Index 0 is the program's own path and is never a switch.
  for (std::size_t I = 1; I < Arguments.size(); ++I)
    if (IsNoSplashSwitch(Arguments[I]))
      return false;
  return true;
}

std::set<FileUtils::TFileName> GetCommandLineFiles() {
  std::set<FileUtils::TFileName> Files;
  const std::vector<std::string> Arguments = GetCommandLine();
  for (std::size_t I = 1; I < Arguments.size(); ++I) {
    if (Arguments[I].empty() || IsNoSplashSwitch(Arguments[I]))
      continue;
    // An empty result means the current folder could not be read; the argument is then skipped.
    const std::string FullPath = ExpandPath(Arguments[I]);
    std::string Found;
    if (FullPath.empty() || !Platform::FindStoredPath(FullPath, Found))
      continue;
    try {
      // The set drops a second argument naming the same stored path.
      Files.insert(FileUtils::TFileName(Found));
    } catch (const FileUtils::EInvalidFileName&) {
      // Not a name the file classes can take: not a file to open.
    }
  }
  return Files;
}

} // namespace Glossdesk
