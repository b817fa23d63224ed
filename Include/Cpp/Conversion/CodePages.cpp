#include "Include/Cpp/Conversion/CodePages.h"

#include <cerrno>
#include <iconv.h>

namespace CodePages {

namespace {

const iconv_t NO_HANDLE = reinterpret_cast<iconv_t>(-1);

const char REPLACEMENT_CHARACTER[] = "\xEF\xBF\xBD";

// The converter's name of a Windows code page.
std::string ConverterName(unsigned CodePage) {
  switch (CodePage) {
  case 10000:
    return "MACINTOSH";
  case 1361:
    return "JOHAB";
  default:
    return "CP" + std::to_string(CodePage);
  }
}

iconv_t Open(unsigned CodePage) {
  return iconv_open("UTF-8", ConverterName(CodePage).c_str());
}

} // namespace

unsigned CharsetCodePage(int Charset) {
  switch (Charset) {
  case 77:
    return 10000; // MAC_CHARSET
  case 128:
    return 932; // SHIFTJIS_CHARSET
  case 129:
    return 949; // HANGEUL_CHARSET
  case 130:
    return 1361; // JOHAB_CHARSET
  case 134:
    return 936; // GB2312_CHARSET
  case 136:
    return 950; // CHINESEBIG5_CHARSET
  case 161:
    return 1253; // GREEK_CHARSET
  case 162:
    return 1254; // TURKISH_CHARSET
  case 163:
    return 1258; // VIETNAMESE_CHARSET
  case 177:
    return 1255; // HEBREW_CHARSET
  case 178:
    return 1256; // ARABIC_CHARSET
  case 186:
    return 1257; // BALTIC_CHARSET
  case 204:
    return 1251; // RUSSIAN_CHARSET
  case 222:
    return 874; // THAI_CHARSET
  case 238:
    return 1250; // EASTEUROPE_CHARSET
  case 255:
    return 437; // OEM_CHARSET, the OEM code page of a Western system
  default:
    return WESTERN; // ANSI_CHARSET, DEFAULT_CHARSET, SYMBOL_CHARSET
  }
}

TDecoder::TDecoder(unsigned CodePage) : MCodePage(CodePage), MHandle(Open(CodePage)) {
  if (MHandle == NO_HANDLE && CodePage != WESTERN) {
    MCodePage = WESTERN;
    MHandle = Open(WESTERN);
  }
}

TDecoder::~TDecoder() {
  if (MHandle != NO_HANDLE)
    iconv_close(static_cast<iconv_t>(MHandle));
}

std::string TDecoder::ToUTF8(std::string_view Bytes) const {
  std::string Result;
  if (MHandle == NO_HANDLE) {
    // No converter at all on this system: only ASCII is certain.
    for (const char Byte : Bytes)
      Result +=
          static_cast<unsigned char>(Byte) < 0x80 ? std::string(1, Byte) : REPLACEMENT_CHARACTER;
    return Result;
  }
  const iconv_t Handle = static_cast<iconv_t>(MHandle);
  Result.reserve(Bytes.size() + Bytes.size() / 2);
  char Buffer[1024];
  // Gives out what a converter with a state (one that joins a character with
  // the combining mark after it) still holds, and starts it afresh.
  const auto Flush = [&]() {
    char* Output = Buffer;
    std::size_t OutputLeft = sizeof(Buffer);
    iconv(Handle, nullptr, nullptr, &Output, &OutputLeft);
    Result.append(Buffer, static_cast<std::size_t>(Output - Buffer));
    iconv(Handle, nullptr, nullptr, nullptr, nullptr);
  };
  iconv(Handle, nullptr, nullptr, nullptr, nullptr);
  // iconv takes a non-const input pointer but never writes through it.
  char* Input = const_cast<char*>(Bytes.data());
  std::size_t InputLeft = Bytes.size();
  while (InputLeft > 0) {
    char* Output = Buffer;
    std::size_t OutputLeft = sizeof(Buffer);
    const std::size_t Done = iconv(Handle, &Input, &InputLeft, &Output, &OutputLeft);
    const int Error = errno;
    Result.append(Buffer, static_cast<std::size_t>(Output - Buffer));
    if (Done != static_cast<std::size_t>(-1) || Error == E2BIG)
      continue;
    // EILSEQ: an undefined byte; EINVAL: a character cut off at the end.
    Flush();
    Result += REPLACEMENT_CHARACTER;
    ++Input;
    --InputLeft;
  }
  Flush();
  return Result;
}

} // namespace CodePages
