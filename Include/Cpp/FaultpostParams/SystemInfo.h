#pragma once

#include <string>

namespace Faultpost {

class TParams;

// Fills OS, OSVer, OSLanguage and MemStatusBefore of Params.
void FillSystemInfo(TParams& Params);

} // namespace Faultpost

// "Total Physical=<bytes>, Total=<bytes>, Available=<bytes>": physical memory,
// the memory programs may commit (physical plus swap) and what of it is free.
std::string GetMemoryStatusText();
