// The user's registry file on untrusted bytes: whatever the reader keeps, the
// writer writes as a text the reader takes whole, undamaged and unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/System/RegistryData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  bool Damaged = false;
  const Platform::TRegistryData Read = Platform::TRegistryData::Parse(
      std::string(reinterpret_cast<const char*>(Data), Size), Damaged);
  const std::string Text = Read.Format();
  bool DamagedAgain = true;
  const Platform::TRegistryData Again = Platform::TRegistryData::Parse(Text, DamagedAgain);
  if (DamagedAgain || !(Again == Read) || Again.Format() != Text)
    std::abort();
  return 0;
}
