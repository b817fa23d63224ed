#include "Include/Cpp/FaultpostParams/SystemInfo.h"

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
  Params.SetOSLanguage(TUnicode(std::to_string(Platform::GetUserLanguageNumber() & 0xFFFFu)));
  Params.SetMemStatusBefore(TUnicode(GetMemoryStatusText()));
}

} // namespace Faultpost

std::string GetMemoryStatusText() {
  const Platform::TMemoryStatus Status = Platform::GetMemoryStatus();
  return "Total Physical=" + std::to_string(Status.TotalPhysical) +
         ", Total=" + std::to_string(Status.TotalPageFile) +
         ", Available=" + std::to_string(Status.AvailablePageFile);
}
