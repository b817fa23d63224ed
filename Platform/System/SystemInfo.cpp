/*
 * Gathers what an error report gives about the machine: the kernel name and release numbers from
 * uname, the distribution's pretty name from os-release, a Windows language number derived from
 * the locale variables, and memory sizes from /proc/meminfo. Each getter reads the system and
 * hands the raw text to a parser that takes a plain string, so the parsers can be fed any text.
 * Both text fields pass through WithoutControlCharacters before they are stored. Numbers saturate
 * rather than wrap, and a read that fails leaves empty or zero fields instead of raising an error.
 */
#include "Platform/System/SystemInfo.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/utsname.h>

namespace Platform {

namespace {

// Reads until the end of the stream rather than by the file's reported size. A file that cannot be
// opened gives the same empty string as an empty file, and callers treat both as absent.
std::string ReadWholeFile(const char* Path) {
  std::ifstream Stream(Path, std::ios::binary);
  if (!Stream)
    return std::string();
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// Matches ASCII digits only, with no locale lookup and no sign trouble for bytes above 0x7F held
// in a signed char.
bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

// Reads the decimal number at Text[Pos...]; stops at the first non-digit and
// saturates rather than wrapping.
unsigned ReadNumber(const std::string& Text, std::size_t& Pos) {
  // Accumulating in 64 bits lets one more digit join a value up to 0xFFFFFFFF without overflow
  // before the clamp catches it. For example, "99999999999" clamps to 4294967295 while Pos still
  // moves past every digit.
  unsigned long long Value = 0;
  while (Pos < Text.size() && IsDigit(Text[Pos])) {
    Value = Value * 10 + static_cast<unsigned>(Text[Pos] - '0');
    if (Value > 0xFFFFFFFFull)
      Value = 0xFFFFFFFFull;
    ++Pos;
  }
  return static_cast<unsigned>(Value);
}

// The text as a report field can hold it: control characters and the two
// non-characters U+FFFE and U+FFFF dropped, each byte that is not part of a
// well-formed UTF-8 sequence replaced by U+FFFD. A system file in another
// encoding must not cost the whole report.
std::string WithoutControlCharacters(const std::string& Text) {
  std::string Result;
  std::size_t Pos = 0;
  while (Pos < Text.size()) {
    // The lead byte decides the sequence length. A stray continuation byte (0x80–0xBF), 0xC0, 0xC1
    // and 0xF5–0xFF leave Length at 0, so such a byte is replaced below.
    const unsigned char Lead = static_cast<unsigned char>(Text[Pos]);
    std::size_t Length = 0;
    char32_t Code = 0;
    if (Lead < 0x80) {
      Length = 1;
      Code = Lead;
    } else if (Lead >= 0xC2 && Lead <= 0xDF) {
      Length = 2;
      Code = Lead & 0x1Fu;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
      Length = 3;
      Code = Lead & 0x0Fu;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
      Length = 4;
      Code = Lead & 0x07u;
    }
    // A sequence cut off by the end of the text is also malformed. The loop goes on folding bits
    // into Code after a bad byte, but Code is then ignored.
    bool WellFormed = Length > 0 && Pos + Length <= Text.size();
    for (std::size_t K = 1; WellFormed && K < Length; ++K) {
      const unsigned char Next = static_cast<unsigned char>(Text[Pos + K]);
      WellFormed = (Next & 0xC0u) == 0x80u;
      Code = (Code << 6) | (Next & 0x3Fu);
    }
    // Overlong forms, surrogates and numbers beyond U+10FFFF are no characters.
    if (WellFormed &&
        ((Length == 3 && Code < 0x800) || (Length == 4 && (Code < 0x10000 || Code > 0x10FFFF)) ||
         (Code >= 0xD800 && Code <= 0xDFFF)))
      WellFormed = false;
    // Only the lead byte is consumed on failure, so the bytes after it are examined again on their
    // own. A byte 0xE9 followed by 't' becomes the replacement sequence and then 't'.
    if (!WellFormed) {
      Result += "\xEF\xBF\xBD";
      ++Pos;
      continue;
    }
    // A Code below 0x20 also covers tab, newline and carriage return, so a multi-line value is
    // joined with no separator. Characters that pass are copied as their original bytes.
    if (Code >= 0x20 && Code != 0x7F && Code != 0xFFFE && Code != 0xFFFF)
      Result.append(Text, Pos, Length);
    Pos += Length;
  }
  return Result;
}

} // namespace

// For "6.1.0-18-amd64", Major reads 6, Minor 1 and Build 0, and the '-' after the 0 ends the walk.
// "5.15" gives 5, 15, 0 because the text ends after 15. Text that does not start with a digit
// leaves all three at 0.
void ParseKernelRelease(const std::string& Release, unsigned& Major, unsigned& Minor,
                        unsigned& Build) {
  // All three are zeroed first, so the early returns leave missing parts at 0 rather than at
  // whatever the caller passed in.
  unsigned* Parts[] = {&Major, &Minor, &Build};
  for (unsigned* Part : Parts)
    *Part = 0;
  std::size_t Pos = 0;
  for (unsigned* Part : Parts) {
    if (Pos >= Release.size() || !IsDigit(Release[Pos]))
      return;
    *Part = ReadNumber(Release, Pos);
    if (Pos >= Release.size() || Release[Pos] != '.')
      return;
    ++Pos;
  }
}

// Only a line that starts exactly with the key counts, and the first such line wins; later
// duplicates are ignored.
std::string ParseOsReleasePrettyName(const std::string& Text) {
  std::istringstream Lines(Text);
  std::string Line;
  while (std::getline(Lines, Line)) {
    constexpr std::string_view Key = "PRETTY_NAME=";
    if (Line.compare(0, Key.size(), Key) != 0)
      continue;
    std::string Value = Line.substr(Key.size());
    // Trailing blanks, and the CR of a CRLF file, are cut before unquoting so that the closing
    // quote is the last character. Leading blanks stay, and they stop a quote from being
    // recognised.
    while (!Value.empty() && (Value.back() == '\r' || Value.back() == ' ' || Value.back() == '\t'))
      Value.pop_back();
    // Shell-style quoting: "..." with backslash escapes, or '...' taken literally.
    std::string Result;
    if (!Value.empty() && (Value.front() == '"' || Value.front() == '\'')) {
      const char Quote = Value.front();
      // Copying stops at the first matching quote, so anything after it is dropped; with no
      // closing quote the rest of the line is taken. Inside double quotes a backslash makes the
      // next character literal, so "A \"B\"" yields A "B". A backslash in the very last position
      // is kept.
      for (std::size_t I = 1; I < Value.size() && Value[I] != Quote; ++I) {
        if (Quote == '"' && Value[I] == '\\' && I + 1 < Value.size())
          ++I;
        Result += Value[I];
      }
    } else {
      Result = Value;
    }
    // Filtering runs on the unquoted result, so control characters that arrived through escapes
    // are dropped too.
    return WithoutControlCharacters(Result);
  }
  return std::string();
}

// A failed uname leaves SystemName empty and every number 0. PlatformId is never set here and
// stays 0.
TSystemVersion GetSystemVersion() {
  TSystemVersion Version;
  struct utsname Names {};
  if (uname(&Names) == 0) {
    Version.SystemName = WithoutControlCharacters(Names.sysname);
    ParseKernelRelease(Names.release, Version.Major, Version.Minor, Version.Build);
  }
  // /usr/lib/os-release is read only when /etc/os-release is missing or empty. If both are,
  // Distribution ends up empty.
  std::string OsRelease = ReadWholeFile("/etc/os-release");
  if (OsRelease.empty())
    OsRelease = ReadWholeFile("/usr/lib/os-release");
  Version.Distribution = ParseOsReleasePrettyName(OsRelease);
  return Version;
}

namespace {

// One row of the table: a lower-case language code, an upper-case territory code, and the number
// returned for that pair, matching the case normalisation done in LanguageNumberOfLocale.
struct TLanguageNumber {
  const char* Language;
  const char* Territory;
  unsigned Number;
};

// Windows language numbers of the common locales. The first entry of each
// language is its main number, used for territories the table lacks.
const TLanguageNumber LanguageNumbers[] = {
    {"af", "ZA", 1078},  {"ar", "SA", 1025},  {"ar", "IQ", 2049},  {"ar", "EG", 3073},
    {"ar", "LY", 4097},  {"ar", "DZ", 5121},  {"ar", "MA", 6145},  {"ar", "TN", 7169},
    {"ar", "OM", 8193},  {"ar", "YE", 9217},  {"ar", "SY", 10241}, {"ar", "JO", 11265},
    {"ar", "LB", 12289}, {"ar", "KW", 13313}, {"ar", "AE", 14337}, {"ar", "BH", 15361},
    {"ar", "QA", 16385}, {"az", "AZ", 1068},  {"be", "BY", 1059},  {"bg", "BG", 1026},
    {"bn", "IN", 1093},  {"bs", "BA", 5146},  {"ca", "ES", 1027},  {"cs", "CZ", 1029},
    {"cy", "GB", 1106},  {"da", "DK", 1030},  {"de", "DE", 1031},  {"de", "CH", 2055},
    {"de", "AT", 3079},  {"de", "LU", 4103},  {"de", "LI", 5127},  {"el", "GR", 1032},
    {"en", "US", 1033},  {"en", "GB", 2057},  {"en", "AU", 3081},  {"en", "CA", 4105},
    {"en", "NZ", 5129},  {"en", "IE", 6153},  {"en", "ZA", 7177},  {"en", "JM", 8201},
    {"en", "BZ", 10249}, {"en", "TT", 11273}, {"en", "ZW", 12297}, {"en", "PH", 13321},
    {"en", "IN", 16393}, {"en", "MY", 17417}, {"en", "SG", 18441}, {"es", "ES", 3082},
    {"es", "MX", 2058},  {"es", "GT", 4106},  {"es", "CR", 5130},  {"es", "PA", 6154},
    {"es", "DO", 7178},  {"es", "VE", 8202},  {"es", "CO", 9226},  {"es", "PE", 10250},
    {"es", "AR", 11274}, {"es", "EC", 12298}, {"es", "CL", 13322}, {"es", "UY", 14346},
    {"es", "PY", 15370}, {"es", "BO", 16394}, {"es", "SV", 17418}, {"es", "HN", 18442},
    {"es", "NI", 19466}, {"es", "PR", 20490}, {"es", "US", 21514}, {"et", "EE", 1061},
    {"eu", "ES", 1069},  {"fa", "IR", 1065},  {"fi", "FI", 1035},  {"fo", "FO", 1080},
    {"fr", "FR", 1036},  {"fr", "BE", 2060},  {"fr", "CA", 3084},  {"fr", "CH", 4108},
    {"fr", "LU", 5132},  {"fr", "MC", 6156},  {"ga", "IE", 2108},  {"gl", "ES", 1110},
    {"he", "IL", 1037},  {"hi", "IN", 1081},  {"hr", "HR", 1050},  {"hu", "HU", 1038},
    {"hy", "AM", 1067},  {"id", "ID", 1057},  {"is", "IS", 1039},  {"it", "IT", 1040},
    {"it", "CH", 2064},  {"ja", "JP", 1041},  {"ka", "GE", 1079},  {"kk", "KZ", 1087},
    {"ko", "KR", 1042},  {"lt", "LT", 1063},  {"lv", "LV", 1062},  {"mk", "MK", 1071},
    {"mr", "IN", 1102},  {"ms", "MY", 1086},  {"nb", "NO", 1044},  {"nl", "NL", 1043},
    {"nl", "BE", 2067},  {"nn", "NO", 2068},  {"no", "NO", 1044},  {"pl", "PL", 1045},
    {"pt", "BR", 1046},  {"pt", "PT", 2070},  {"ro", "RO", 1048},  {"ru", "RU", 1049},
    {"sk", "SK", 1051},  {"sl", "SI", 1060},  {"sq", "AL", 1052},  {"sr", "RS", 10266},
    {"sv", "SE", 1053},  {"sv", "FI", 2077},  {"sw", "KE", 1089},  {"ta", "IN", 1097},
    {"te", "IN", 1098},  {"th", "TH", 1054},  {"tr", "TR", 1055},  {"uk", "UA", 1058},
    {"ur", "PK", 1056},  {"uz", "UZ", 1091},  {"vi", "VN", 1066},  {"zh", "TW", 1028},
    {"zh", "CN", 2052},  {"zh", "HK", 3076},  {"zh", "SG", 4100},  {"zh", "MO", 5124},
};

// Case mapping for ASCII only and independent of the current locale, so every byte outside A–Z and
// a–z passes through unchanged.
char AsciiLower(char C) {
  return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}
char AsciiUpper(char C) {
  return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

} // namespace

// "de_AT@euro" is cut at '@' to "de_AT", which gives language "de" and territory "AT", an exact
// row. "FR_sn.UTF-8" becomes "fr" and "SN", finds no row, and returns the number of the first "fr"
// row. "C" becomes "c", matches nothing and gives 0.
unsigned LanguageNumberOfLocale(const std::string& LocaleName) {
  // language[_TERRITORY][.codeset][@modifier]; "-" is taken like "_".
  const std::size_t End = LocaleName.find_first_of(".@");
  const std::string Name = LocaleName.substr(0, End);
  const std::size_t Separator = Name.find_first_of("_-");
  std::string Language = Name.substr(0, Separator);
  std::string Territory =
      Separator == std::string::npos ? std::string() : Name.substr(Separator + 1);
  for (char& C : Language)
    C = AsciiLower(C);
  for (char& C : Territory)
    C = AsciiUpper(C);
  // MainNumber keeps the first row of the language in table order, so reordering rows changes the
  // fallback. It is returned only when no territory matches.
  unsigned MainNumber = 0;
  for (const TLanguageNumber& Entry : LanguageNumbers) {
    if (Language != Entry.Language)
      continue;
    if (Territory == Entry.Territory)
      return Entry.Number;
    if (MainNumber == 0)
      MainNumber = Entry.Number;
  }
  return MainNumber;
}

unsigned GetUserLanguageNumber() {
  // The first variable that is set and non-empty decides alone: LC_ALL=C yields 0 even when LANG
  // names a locale in the table.
  for (const char* Variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* Value = std::getenv(Variable);
    if (Value != nullptr && *Value != '\0')
      return LanguageNumberOfLocale(Value);
  }
  return 0;
}

// Given the line "MemTotal:    2048 kB", the key matches, the spaces are skipped, 2048 is read,
// and the unit makes it 2,097,152 bytes. A key seen twice keeps its last value, and lines without
// a colon or with other keys are skipped.
TMemoryStatus ParseMemInfo(std::string_view Text) {
  // Allocates nothing: the handler of a fatal signal reads the status too.
  std::uint64_t MemTotal = 0, MemAvailable = 0, SwapTotal = 0, SwapFree = 0;
  while (!Text.empty()) {
    const std::size_t End = Text.find('\n');
    const std::string_view Line = Text.substr(0, End);
    // Slicing the string_view walks the text without copies. A last line with no newline is still
    // handled, and the text then becomes empty, which ends the loop.
    Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
    const std::size_t Colon = Line.find(':');
    if (Colon == std::string_view::npos)
      continue;
    const std::string_view Key = Line.substr(0, Colon);
    std::uint64_t* Target = Key == "MemTotal"       ? &MemTotal
                            : Key == "MemAvailable" ? &MemAvailable
                            : Key == "SwapTotal"    ? &SwapTotal
                            : Key == "SwapFree"     ? &SwapFree
                                                    : nullptr;
    if (Target == nullptr)
      continue;
    std::size_t Pos = Colon + 1;
    while (Pos < Line.size() && Line[Pos] == ' ')
      ++Pos;
    std::uint64_t Value = 0;
    // Digits stop being taken once Value reaches the bound, so the next multiply-add cannot
    // overflow. The digits that remain are left unread.
    while (Pos < Line.size() && IsDigit(Line[Pos]) && Value < (UINT64_MAX - 9) / 10)
      Value = Value * 10 + static_cast<unsigned>(Line[Pos++] - '0');
    // The kernel gives these in kB (KiB).
    if (Line.find("kB", Pos) != std::string_view::npos)
      Value = Value > UINT64_MAX / 1024 ? UINT64_MAX : Value * 1024;
    *Target = Value;
  }
  // A saturating add, so a huge reading gives UINT64_MAX instead of a small wrapped total.
  const auto Sum = [](std::uint64_t A, std::uint64_t B) {
    return A > UINT64_MAX - B ? UINT64_MAX : A + B;
  };
  TMemoryStatus Status;
  Status.TotalPhysical = MemTotal;
  Status.TotalPageFile = Sum(MemTotal, SwapTotal);
  Status.AvailablePageFile = Sum(MemAvailable, SwapFree);
  return Status;
}

// An unreadable /proc/meminfo gives empty text and so a status of all zeros.
TMemoryStatus GetMemoryStatus() {
  return ParseMemInfo(ReadWholeFile("/proc/meminfo"));
}

} // namespace Platform
