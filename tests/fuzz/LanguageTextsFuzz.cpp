// The reporter's reader of language-text files on untrusted bytes: opening
// and asking for any string never reads past the file, and what it gives is
// either "**ERROR**" or a string that the file holds, ended by its zero byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Faultpost/Texts.h"

namespace {

class TScratchFile {
public:
  TScratchFile() {
    char Template[] = "/tmp/LanguageTextsFuzzXXXXXX";
    const int Fd = mkstemp(Template);
    if (Fd == -1)
      std::abort();
    close(Fd);
    MPath = Template;
  }
  ~TScratchFile() { unlink(MPath.c_str()); }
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
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  Faultpost::TEXTS Texts;
  Texts.Open(Scratch.Path());
  if (Texts.GetError())
    std::abort();
  // Sections in an order that loads, switches and frees them.
  for (const int Section : {0, -1, 1, 2, 0, 1, 3, -1, 40000, -5})
    for (int Index = -1; Index < 14; ++Index) {
      const char* Text = Texts.Get(Index, Section);
      if (Text == nullptr)
        std::abort();
      const std::string String(Text);
      if (String != "**ERROR**" && Bytes.find(String + '\0') == std::string::npos)
        std::abort();
    }
  return 0;
}
