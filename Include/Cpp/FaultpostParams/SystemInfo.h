#pragma once

#include <cstddef>
#include <string>

#include "Platform/System/SystemInfo.h"

namespace Faultpost {

class TParams;

// Fills OS, OSVer, OSLanguage and MemStatusBefore of Params.
void FillSystemInfo(TParams& Params);

} // namespace Faultpost

// "Total Physical=<bytes>, Total=<bytes>, Available=<bytes>": physical memory,
// the memory programs may commit (physical plus swap) and what of it is free.
std::string GetMemoryStatusText();

// Room enough for the text of any memory status.
constexpr std::size_t MemoryStatusTextSize = 96;

// The text of GetMemoryStatusText for Status, written into Buffer of Size
// bytes without allocating (also after a fatal signal); its length.
std::size_t FormatMemoryStatus(const Platform::TMemoryStatus& Status, char* Buffer,
                               std::size_t Size);
