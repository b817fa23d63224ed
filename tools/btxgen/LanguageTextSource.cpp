/*
 * Turns the readable source of a language-text file into TLanguageTexts and then into the file's
 * bytes. ParseSource walks the text line by line, keeping one version and appending sections and
 * strings only in their numbered order, so the index of each section and string in its vector
 * equals its number. BuildFile writes the header, reserves a directory of offsets and then fills
 * each slot as it writes that section. Both stages report a problem as ESourceError; ParseSource's
 * messages start with the 1-based line.
 */
#include "tools/btxgen/LanguageTextSource.h"

#include <limits>

namespace BtxGen {

namespace {

[[noreturn]] void Refuse(int Line, const std::string& What) {
  throw ESourceError("line " + std::to_string(Line) + ": " + What);
}

// A decimal number of the whole text, or -1.
long ReadNumber(const std::string& Text) {
  // Six digits at most keep Value at or below 999999, so the sum cannot overflow a long. A sign, a
  // blank or any other non-digit gives -1, so "+5", "-1" and " 3" are all refused.
  if (Text.empty() || Text.size() > 6)
    return -1;
  long Value = 0;
  for (const char C : Text) {
    if (C < '0' || C > '9')
      return -1;
    Value = Value * 10 + (C - '0');
  }
  return Value;
}

// Going through int16 then uint16 keeps the two's-complement bits, and the low byte is written
// first: -2 gives FE FF, and 300 gives 2C 01.
void AppendInt16(std::string& Out, long Value) {
  const auto Bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(Value));
  Out += static_cast<char>(Bits & 0xFF);
  Out += static_cast<char>(Bits >> 8);
}

// Least significant byte first, so 0x130 becomes 30 01 00 00.
void AppendUInt32(std::string& Out, std::uint32_t Value) {
  for (int Shift = 0; Shift < 32; Shift += 8)
    Out += static_cast<char>((Value >> Shift) & 0xFF);
}

// 32767, the largest count the signed 16-bit count fields can hold.
constexpr std::size_t MaxCount = std::numeric_limits<std::int16_t>::max();

} // namespace

TLanguageTexts ParseSource(const std::string& Text) {
  TLanguageTexts Texts;
  bool HaveVersion = false;
  int LineNumber = 0;
  std::size_t Start = 0;
  // A last line without a line feed is still read, and a final "\n" ends the loop without
  // producing an extra empty line.
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    if (End == std::string::npos)
      End = Text.size();
    std::string Line = Text.substr(Start, End - Start);
    Start = End + 1;
    ++LineNumber;
    if (!Line.empty() && Line.back() == '\r')
      Line.pop_back();
    // This test comes after the carriage return is dropped, so a line holding only "\r" is skipped
    // as blank.
    if (Line.empty() || Line[0] == '#')
      continue;
    // Needs exactly "version" and one blank. A bare "version" has no "=", so it is refused as
    // neither kind of line.
    if (Line.rfind("version ", 0) == 0) {
      const long Version = ReadNumber(Line.substr(8));
      if (HaveVersion || Version < 0 || Version > std::numeric_limits<std::int16_t>::max())
        Refuse(LineNumber, "a second or invalid version");
      Texts.Version = static_cast<std::int16_t>(Version);
      HaveVersion = true;
      continue;
    }
    if (Line.front() == '[' && Line.back() == ']') {
      // "[]" reads as -1 and is refused. Numbers must run 0, 1, 2 and so on, so "[2]" after only
      // "[0]" is refused with "section 1 expected".
      const long Section = ReadNumber(Line.substr(1, Line.size() - 2));
      if (Section < 0 || static_cast<std::size_t>(Section) != Texts.Sections.size())
        Refuse(LineNumber, "section " + std::to_string(Texts.Sections.size()) + " expected");
      Texts.Sections.emplace_back();
      continue;
    }
    // Only the first "=" splits the line, so "3=a=b" gives the text "a=b", while "0 =x" is refused
    // because of the blank.
    const std::size_t Equals = Line.find('=');
    if (Equals == std::string::npos)
      Refuse(LineNumber, "neither a version, a section nor a string");
    if (Texts.Sections.empty())
      Refuse(LineNumber, "a string before the first section");
    std::vector<std::string>& Strings = Texts.Sections.back();
    const long Index = ReadNumber(Line.substr(0, Equals));
    if (Index < 0 || static_cast<std::size_t>(Index) != Strings.size())
      Refuse(LineNumber, "string " + std::to_string(Strings.size()) + " expected");
    Strings.push_back(Line.substr(Equals + 1));
  }
  // These checks come after the loop, so the version line may appear anywhere, even after the
  // sections.
  if (!HaveVersion)
    throw ESourceError("the source gives no version");
  if (Texts.Sections.empty())
    throw ESourceError("the source has no section");
  return Texts;
}

std::string BuildFile(const TLanguageTexts& Texts) {
  // Checked before anything is written, because the count goes into a signed 16-bit field.
  if (Texts.Sections.size() > MaxCount)
    throw ESourceError("too many sections");
  std::string Out;
  // The zero value, the version and 40 zero bytes bring the section count to offset 44. The
  // directory therefore starts at 46, and with two sections the first section begins at 46 + 8 =
  // 54.
  AppendInt16(Out, 0);
  AppendInt16(Out, Texts.Version);
  Out.append(40, '\0');
  AppendInt16(Out, static_cast<long>(Texts.Sections.size()));
  const std::size_t Directory = Out.size();
  // The slots stay zero until each section's start is known and written into its slot at Directory
  // + 4 * Section.
  Out.append(4 * Texts.Sections.size(), '\0');
  for (std::size_t Section = 0; Section < Texts.Sections.size(); ++Section) {
    const std::vector<std::string>& Strings = Texts.Sections[Section];
    if (Strings.size() > MaxCount)
      throw ESourceError("too many strings in section " + std::to_string(Section));
    // Checked before the cast, so the offset stored for this section fits in 32 bits.
    if (Out.size() > std::numeric_limits<std::uint32_t>::max())
      throw ESourceError("the file would exceed 4 GiB");
    std::string Offset;
    AppendUInt32(Offset, static_cast<std::uint32_t>(Out.size()));
    Out.replace(Directory + 4 * Section, 4, Offset);
    AppendInt16(Out, static_cast<long>(Strings.size()));
    for (std::size_t Index = 0; Index < Strings.size(); ++Index) {
      // A zero byte would end the string early in the file, so it is refused.
      if (Strings[Index].find('\0') != std::string::npos)
        throw ESourceError("string " + std::to_string(Index) + " of section " +
                           std::to_string(Section) + " holds a zero byte");
      Out += Strings[Index];
      Out += '\0';
    }
  }
  return Out;
}

} // namespace BtxGen
