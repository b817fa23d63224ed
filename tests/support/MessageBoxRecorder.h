#pragma once

// Records every message box shown while it lives, for tests that run code
// showing boxes without a window (the class library's scripted boxes of
// GuiTest.h expect each box in turn; this one takes whatever comes).

#include <vector>

#include "Include/Cpp/Utils/MessageBoxes.h"

namespace TestSupport {

class TMessageBoxRecorder : public Utils::AMessageBoxHandler {
public:
  TMessageBoxRecorder() : MPrevious(Utils::SetMessageBoxHandler(this)) {}
  ~TMessageBoxRecorder() override { Utils::SetMessageBoxHandler(MPrevious); }
  TMessageBoxRecorder(const TMessageBoxRecorder&) = delete;
  TMessageBoxRecorder& operator=(const TMessageBoxRecorder&) = delete;

  int MessageBox(const Utils::TMessageBoxRequest& Request) override {
    Boxes.push_back(Request);
    if (PressEnter)
      return Request.Buttons == Utils::TMessageBoxButtons::YesNo
                 ? (Request.DefaultButton == 0 ? Utils::IDYES : Utils::IDNO)
                 : Utils::IDOK;
    return Answer;
  }

  std::vector<Utils::TMessageBoxRequest> Boxes;
  // What every box answers.
  int Answer = Utils::IDOK;
  // Instead, every box answers with its default button, as Enter does.
  bool PressEnter = false;

private:
  Utils::AMessageBoxHandler* MPrevious;
};

} // namespace TestSupport
