#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Faultpost/PFile.h"

namespace Faultpost {

// The string table of a language-text file. Open reads the directory and
// section 0; other sections load when asked for, and of them only the current
// one stays loaded. The file is held open only while a part of it is read.
//
// The file comes from outside the program: every read is checked. A file
// whose header, directory or section 0 cannot be read completely is damaged;
// a section that cannot be read completely stays unloaded, and its strings
// read as "**ERROR**".
class TEXTS {
public:
  TEXTS();
  TEXTS(const TEXTS&) = delete;
  TEXTS& operator=(const TEXTS&) = delete;
  ~TEXTS();

  void Open(const std::string& FileName);
  void Close();

  // The version read from the file; 0 until one has been read.
  std::int16_t GetVersion() const { return MHeader[1]; }
  // True when the last Open could not open the file.
  bool GetError() const { return MError != 0; }
  // True when the last Open opened a file whose layout could not be read.
  bool IsDamaged() const { return MDamaged; }

  // String Index of Section (a negative one: the current section), owned by
  // the table; "**ERROR**" for a string the table cannot give.
  const char* Get(int Index, int Section = -1);

private:
  struct TSection {
    std::uint32_t Offset = 0;
    // Null while the section is not loaded.
    std::unique_ptr<std::vector<std::string>> Strings;
  };

  bool ReadHeaderAndDirectory();
  void LoadSection(TSection& Section);
  void FreeSection(int Section);

  std::int16_t MError = 0;
  bool MDamaged = false;
  std::unique_ptr<BINFILE> MFile;
  std::int16_t MHeader[2] = {0, 0};
  std::int16_t MSectionCount = 0;
  std::int16_t MCurrentSection = 0;
  std::vector<TSection> MSections;
};

} // namespace Faultpost
