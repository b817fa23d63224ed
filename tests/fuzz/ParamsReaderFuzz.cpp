// The reporter's reader of the parameters file on untrusted bytes: it reads a
// record or raises one of the libraries' exceptions, and a record it reads can
// be written again and read back.
// Any other exception escapes and is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "tests/support/ScratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const TestSupport::TScratchFile Scratch("ParamsReaderFuzz");
  static const TestSupport::TScratchFile Again("ParamsReaderFuzzAgain");
  Scratch.Write(Data, Size);
  Faultpost::TParams Params;
  try {
    Params = Faultpost::ReadParamsFile(Scratch.Path());
  } catch (const Exceptions::EException&) {
    return 0;
  }
  Faultpost::WriteParamsFile(Again.Path(), Params);
  // Whatever the reader took, the writer writes as a file the reader takes.
  Faultpost::ReadParamsFile(Again.Path());
  return 0;
}
