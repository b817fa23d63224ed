#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Faultpost/InternalErrors.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchFolder.h"
#include "tools/btxgen/LanguageTextSource.h"

namespace ReporterTest {

// The reporter's tests work in scratch folders with an environment of their own.
using TestSupport::ReadWholeFile;
using TestSupport::TEnvironmentVariable;
using TestSupport::TMessageBoxRecorder;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

// The end of the process that a test sees instead.
struct TProcessEnded {
  int ExitCode;
};

// While it lives, EndProcess throws TProcessEnded.
class TCatchProcessEnd {
public:
  TCatchProcessEnd()
      : MPrevious(
            Faultpost::Testing::SetProcessEndHandler([](int Code) { throw TProcessEnded{Code}; })) {
  }
  ~TCatchProcessEnd() { Faultpost::Testing::SetProcessEndHandler(MPrevious); }

private:
  Faultpost::Testing::TProcessEndHandler MPrevious;
};

// Twelve strings for section 0, each naming its index, with placeholders
// where the reporter fills them.
inline std::vector<std::string> NumberedStrings() {
  return {"S0 %s", "S1",    "S2", "S3 %s / %s", "S4",  "S5",
          "S6 %s", "S7 %s", "S8", "S9",         "S10", "S11"};
}

inline BtxGen::TLanguageTexts MakeTexts(std::vector<std::vector<std::string>> Sections,
                                        std::int16_t Version = 3) {
  BtxGen::TLanguageTexts Texts;
  Texts.Version = Version;
  Texts.Sections = std::move(Sections);
  return Texts;
}

inline void WriteLanguageFile(const std::string& Path, const BtxGen::TLanguageTexts& Texts) {
  WriteWholeFile(Path, BtxGen::BuildFile(Texts));
}

} // namespace ReporterTest
