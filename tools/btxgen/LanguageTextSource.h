#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The readable source of a language-text file and the binary file made from
// it.
//
// Source: one entry per line; blank lines and lines starting with "#" are
// skipped. "version <n>" gives the format version; "[<n>]" starts section n
// (sections in order from 0); "<i>=<text>" is string i of the section (in
// order from 0), the text being every byte after the first "=" up to the line
// end, blanks included. A carriage return before the line feed is dropped.
//
// File (numbers little-endian, 16-bit values signed): a 16-bit value at 0
// (written as 0), the version at 2, 40 unused bytes, the section count at 44,
// then one 32-bit offset per section; at each offset the section's string
// count and its strings, each ended by a zero byte.
namespace BtxGen {

class ESourceError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TLanguageTexts {
  std::int16_t Version = 0;
  std::vector<std::vector<std::string>> Sections;
};

// Reads a source; a line that breaks the rules raises ESourceError naming it.
TLanguageTexts ParseSource(const std::string& Text);

// The bytes of the language-text file. Refuses (ESourceError) what the format
// cannot hold: a zero byte inside a string, more than 32767 sections or
// strings in a section, a file beyond 4 GiB.
std::string BuildFile(const TLanguageTexts& Texts);

} // namespace BtxGen
