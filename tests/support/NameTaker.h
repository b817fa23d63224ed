#pragma once

// Another program that takes a name between a look that found it free and the
// exclusive creation of a file under it, as a second editor that looked at
// the same moment does.

#include <string>
#include <vector>

#include "Platform/System/Files.h"
#include "tests/support/ScratchFolder.h"

namespace TestSupport {

// While it lives, the names of the next Count exclusive creations of files
// (Platform::CreateNewFile, CreateHeldFile) are taken just before the
// creation, each by a file that holds CONTENTS.
class TNameTaker {
public:
  static constexpr const char* CONTENTS = "another program's";

  explicit TNameTaker(int Count) {
    Left = Count;
    Taken.clear();
    Platform::Testing::SetBeforeCreate(&Take);
  }
  ~TNameTaker() { Platform::Testing::SetBeforeCreate(nullptr); }
  TNameTaker(const TNameTaker&) = delete;
  TNameTaker& operator=(const TNameTaker&) = delete;

  // The names taken so far, in order.
  const std::vector<std::string>& Names() const { return Taken; }

private:
  static void Take(const std::string& Path) {
    if (Left == 0)
      return;
    --Left;
    Taken.push_back(Path);
    WriteWholeFile(Path, CONTENTS);
  }

  static inline int Left = 0;
  static inline std::vector<std::string> Taken;
};

} // namespace TestSupport
