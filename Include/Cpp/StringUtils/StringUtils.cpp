/*
 * Byte-wise text helpers: ASCII case mapping, trimming that also strips UTF-8 no-break spaces, and
 * line-break flattening, each working on a copy of its input.
 */
#include "Include/Cpp/StringUtils/StringUtils.h"

namespace {

// A no-break space in UTF-8. A lone A0 byte is the last byte of another
// character (C3 A0 is U+00E0) and is never white space on its own.
constexpr char NoBreakLead = '\xC2';
constexpr char NoBreakTail = '\xA0';

// Needs both bytes inside Text, so a C2 that ends the text is not taken as a no-break space.
bool IsNoBreakSpaceAt(const std::string& Text, std::size_t Position) {
  return Position + 1 < Text.size() && Text[Position] == NoBreakLead &&
         Text[Position + 1] == NoBreakTail;
}

} // namespace

namespace StringUtils {

std::string UpperCase(const std::string& Text) {
  std::string Result(Text);
  for (char& C : Result)
    if (C >= 'a' && C <= 'z')
      C = static_cast<char>(C - 'a' + 'A');
  return Result;
}

std::string LowerCase(const std::string& Text) {
  std::string Result(Text);
  for (char& C : Result)
    if (C >= 'A' && C <= 'Z')
      C = static_cast<char>(C - 'A' + 'a');
  return Result;
}

bool IsWhiteSpace(char C) {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

std::string Trim(const std::string& Text) {
  std::size_t Begin = 0;
  while (Begin < Text.size()) {
    if (IsWhiteSpace(Text[Begin]))
      ++Begin;
    else if (IsNoBreakSpaceAt(Text, Begin))
      Begin += 2;
    else
      break;
  }
  // A zero byte right after the leading white space empties the result, whatever follows it.
  if (Begin == Text.size() || Text[Begin] == '\0')
    return std::string();
  std::size_t End = Text.size();
  // Backs up over white-space bytes and whole C2 A0 pairs, never before Begin; "a", C2, A0 and a
  // tab trim to "a".
  while (End > Begin) {
    if (IsWhiteSpace(Text[End - 1]))
      --End;
    else if (End - Begin >= 2 && IsNoBreakSpaceAt(Text, End - 2))
      End -= 2;
    else
      break;
  }
  return Text.substr(Begin, End - Begin);
}

std::string RemoveLineBreaks(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  // A CR LF pair yields one blank: the return is dropped and the feed replaced.
  for (const char C : Text) {
    if (C == '\n')
      Result += ' ';
    else if (C != '\r')
      Result += C;
  }
  return Result;
}

} // namespace StringUtils

bool IsSameString(const std::string& First, const std::string& Second) {
  return First == Second;
}
