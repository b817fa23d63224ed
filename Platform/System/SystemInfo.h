#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform {

// The operating system in the shape the error report gives it.
struct TSystemVersion {
  std::string SystemName;  // uname's system name, e.g. "Linux"
  unsigned PlatformId = 0; // no Windows platform identifier applies here
  unsigned Major = 0;      // from the kernel release "major.minor.patch..."
  unsigned Minor = 0;
  unsigned Build = 0;       // the release's third number
  std::string Distribution; // PRETTY_NAME of os-release, possibly empty
};

TSystemVersion GetSystemVersion();

// Splits a kernel release such as "6.1.0-18-amd64" into its first three
// numbers; a number that is missing reads as 0.
void ParseKernelRelease(const std::string& Release, unsigned& Major, unsigned& Minor,
                        unsigned& Build);

// The PRETTY_NAME value of an os-release text, unquoted; empty when absent.
std::string ParseOsReleasePrettyName(const std::string& Text);

// The Windows language number (LCID) of the user's locale: LC_ALL, else
// LC_MESSAGES, else LANG. 0 when the locale is unset or not in the table.
unsigned GetUserLanguageNumber();

// The Windows language number of a locale name such as "en_US.UTF-8" or
// "de_AT@euro": the language with its territory, else the language's main
// number; 0 for "C", "POSIX" and languages not in the table.
unsigned LanguageNumberOfLocale(const std::string& LocaleName);

// Memory in bytes: physical memory, and the memory a program may commit
// (physical plus swap) with the part of it still available.
struct TMemoryStatus {
  std::uint64_t TotalPhysical = 0;
  std::uint64_t TotalPageFile = 0;
  std::uint64_t AvailablePageFile = 0;
};

TMemoryStatus GetMemoryStatus();

// The status from a /proc/meminfo text: MemTotal; MemTotal + SwapTotal;
// MemAvailable + SwapFree. A line that is missing counts as 0.
TMemoryStatus ParseMemInfo(std::string_view Text);

} // namespace Platform
