/*
 * Collects the OS version, the OS name with its platform ID and distribution, the user language
 * number and a memory summary as text in the fault report's parameters. FormatMemoryStatus writes
 * into a caller's buffer with std::to_chars and allocates nothing, so GetMemoryStatusText only
 * wraps a stack array of MemoryStatusTextSize bytes in a string.
 */
#include "Include/Cpp/FaultpostParams/SystemInfo.h"

#include <charconv>

#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Platform/System/SystemInfo.h"

namespace Faultpost {

void FillSystemInfo(TParams& Params) {
  const Platform::TSystemVersion Version = Platform::GetSystemVersion();
  Params.SetOSVer(TUnicode(std::to_string(Version.Major) + "." + std::to_string(Version.Minor) +
                           " build " + std::to_string(Version.Build)));
  Params.SetOS(TUnicode(Version.SystemName + " (ID=" + std::to_string(Version.PlatformId) + ") " +
                        Version.Distribution));
  // The mask keeps the low 16 bits of the language number, e.g. 0x00010409 is written as 1033.
  Params.SetOSLanguage(TUnicode(std::to_string(Platform::GetUserLanguageNumber() & 0xFFFFu)));
  Params.SetMemStatusBefore(TUnicode(GetMemoryStatusText()));
}

} // namespace Faultpost

std::size_t FormatMemoryStatus(const Platform::TMemoryStatus& Status, char* Buffer,
                               std::size_t Size) {
  char* const End = Buffer + Size;
  char* At = Buffer;
  // When the buffer runs out, the label is cut short, and to_chars returns End as ptr for lack of
  // room, so At never passes End and the length returned is at most Size.
  const auto Put = [&](const char* Text, std::uint64_t Number) {
    for (; *Text != '\0' && At < End; ++Text)
      *At++ = *Text;
    At = std::to_chars(At, End, Number).ptr;
  };
  Put("Total Physical=", Status.TotalPhysical);
  Put(", Total=", Status.TotalPageFile);
  Put(", Available=", Status.AvailablePageFile);
  return static_cast<std::size_t>(At - Buffer);
}

std::string GetMemoryStatusText() {
  char Text[MemoryStatusTextSize];
  return std::string(Text, FormatMemoryStatus(Platform::GetMemoryStatus(), Text, sizeof Text));
}
