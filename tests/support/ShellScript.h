#pragma once

#include <string>
#include <sys/stat.h>

#include "tests/support/ScratchFolder.h"

namespace TestSupport {

// Writes an executable shell script at Path: "#!/bin/sh" and then Body.
inline void WriteShellScript(const std::string& Path, const std::string& Body) {
  WriteWholeFile(Path, "#!/bin/sh\n" + Body);
  chmod(Path.c_str(), 0700);
}

// Writes a stand-in program at Path that records its arguments, one a line,
// in the file Record. The record is written beside and renamed into place, so
// a test that waits for it reads it whole.
inline void WriteArgumentRecorder(const std::string& Path, const std::string& Record) {
  WriteShellScript(Path, "printf '%s\\n' \"$@\" > \"" + Record + ".part\"\n" + "mv \"" + Record +
                             ".part\" \"" + Record + "\"\n");
}

} // namespace TestSupport
