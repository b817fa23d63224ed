// The reporter's reader of language-text files on untrusted bytes: opening
// and asking for any string never reads past the file, and what it gives is
// either "**ERROR**" or a string that the file holds, ended by its zero byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Faultpost/Texts.h"
#include "tests/support/ScratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const TestSupport::TScratchFile Scratch("LanguageTextsFuzz");
  Scratch.Write(Data, Size);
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
