// The reporter's reader of the parameters file on untrusted bytes: it reads a
// record or raises one of the libraries' exceptions, and a record it reads can
// be written again and read back.
// Any other exception escapes and is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Include/Cpp/FaultpostParams/ParamsIO.h"

namespace {

// One scratch file per run, removed at exit.
class TScratchFile {
public:
  TScratchFile() {
    char Template[] = "/tmp/ParamsReaderFuzzXXXXXX";
    const int Fd = mkstemp(Template);
    if (Fd == -1)
      std::abort();
    close(Fd);
    MPath = Template;
  }
  ~TScratchFile() {
    unlink(MPath.c_str());
    unlink((MPath + ".again").c_str());
  }
  const std::string& Path() const { return MPath; }

private:
  std::string MPath;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static TScratchFile Scratch;
  {
    std::ofstream Stream(Scratch.Path(), std::ios::binary | std::ios::trunc);
    Stream.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  }
  Faultpost::TParams Params;
  try {
    Params = Faultpost::ReadParamsFile(Scratch.Path());
  } catch (const Exceptions::EException&) {
    return 0;
  }
  const std::string Again = Scratch.Path() + ".again";
  Faultpost::WriteParamsFile(Again, Params);
  // Whatever the reader took, the writer writes as a file the reader takes.
  Faultpost::ReadParamsFile(Again);
  return 0;
}
