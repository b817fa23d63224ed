/*
 * Turns registry key paths into one form. ValidateKey splits at backslashes, drops blanks before
 * each segment and characters up to code 32 after it, skips empty segments, and ends each kept
 * segment with a backslash. TRegistryKey starts with a default path, passes every new value
 * through ValidateKey, and falls back to the default when nothing is left.
 */
#include "Controls/RegistryKey.h"

#include <vector>

namespace {

const char DefaultKey[] = "Software\\Your Company\\Your Application\\";

// The segment without trailing characters of code 32 or below.
std::string TrimmedRight(const std::string& Segment) {
  std::size_t End = Segment.size();
  // Only blanks are dropped at a segment's start, but tabs and other control characters are also
  // dropped at its end.
  while (End > 0 && static_cast<unsigned char>(Segment[End - 1]) <= 32)
    --End;
  return Segment.substr(0, End);
}

} // namespace

std::string ValidateKey(const std::string& Key) {
  std::vector<std::string> Segments;
  std::string Segment;
  bool AtStart = true;
  const auto EndSegment = [&] {
    const std::string Trimmed = TrimmedRight(Segment);
    if (!Trimmed.empty())
      Segments.push_back(Trimmed);
    Segment.clear();
    AtStart = true;
  };
  for (const char C : Key) {
    if (C == '\\') {
      EndSegment();
    } else if (AtStart && C == ' ') {
      // Blanks before a segment are dropped.
    } else {
      Segment += C;
      AtStart = false;
    }
  }
  EndSegment();
  std::string Result;
  for (const std::string& Part : Segments)
    Result += Part + "\\";
  return Result;
}

TRegistryKey::TRegistryKey(ClassLib::TComponent* AOwner)
    : ClassLib::TComponent(AOwner), MKey(DefaultKey) {}

TRegistryKey::~TRegistryKey() = default;

void TRegistryKey::SetKey(const std::string& Value) {
  if (Value == MKey)
    return;
  MKey = ValidateKey(Value);
  if (MKey.empty())
    MKey = DefaultKey;
}
