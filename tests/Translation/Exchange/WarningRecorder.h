#pragma once

#include <string>
#include <vector>

#include "Include/Cpp/Utils/MessageBoxes.h"
#include "tests/support/MessageBoxRecorder.h"

namespace ExchangeTests {

// Records every message box shown while it lives and answers OK.
class TWarningRecorder : public TestSupport::TMessageBoxRecorder {
public:
  // The one box shown since the last call, as "Caption: Text"; empty when
  // none was, every box when more were.
  std::string Take() {
    std::string Result;
    for (const Utils::TMessageBoxRequest& Box : Boxes)
      Result += (Result.empty() ? "" : "\n---\n") + Box.Caption + ": " + Box.Text +
                (Box.Icon == Utils::TMessageBoxIcon::Warning ? "" : " (not a warning)");
    Boxes.clear();
    return Result;
  }
};

} // namespace ExchangeTests
