#pragma once

#include <string>
#include <string_view>

// Texts in the Windows code pages that files of other programs are written
// in, converted to UTF-8 by the system's converter (iconv).
namespace CodePages {

constexpr unsigned WESTERN = 1252;

// The code page of a Windows font character set (the system's
// charset-to-code-page mapping); WESTERN for the character sets that name
// none (the default and the symbol set) and for unknown values.
unsigned CharsetCodePage(int Charset);

// Decodes texts of one code page. A code page that the converter does not
// know decodes as WESTERN.
class TDecoder {
public:
  explicit TDecoder(unsigned CodePage);
  ~TDecoder();
  TDecoder(const TDecoder&) = delete;
  TDecoder& operator=(const TDecoder&) = delete;

  unsigned CodePage() const { return MCodePage; }

  // Bytes to UTF-8; every byte that starts no character of the code page
  // (undefined, or a lead byte without its trail byte) becomes one U+FFFD.
  std::string ToUTF8(std::string_view Bytes) const;

private:
  unsigned MCodePage;
  void* MHandle; // the converter's handle, (void*)-1 when there is none
};

} // namespace CodePages
