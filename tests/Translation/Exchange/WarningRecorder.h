#pragma once

#include <string>
#include <vector>

#include "Include/Cpp/Utils/MessageBoxes.h"

namespace ExchangeTests {

// Records every message box shown while it lives and answers OK.
class TWarningRecorder : public Utils::AMessageBoxHandler {
public:
  TWarningRecorder() : MPrevious(Utils::SetMessageBoxHandler(this)) {}
  ~TWarningRecorder() override { Utils::SetMessageBoxHandler(MPrevious); }
  TWarningRecorder(const TWarningRecorder&) = delete;
  TWarningRecorder& operator=(const TWarningRecorder&) = delete;

  int MessageBox(const Utils::TMessageBoxRequest& Request) override {
    Boxes.push_back(Request);
    return Utils::IDOK;
  }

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

  std::vector<Utils::TMessageBoxRequest> Boxes;

private:
  Utils::AMessageBoxHandler* MPrevious;
};

} // namespace ExchangeTests
