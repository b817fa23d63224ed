#pragma once

// The main window's tests on the private X server: each test starts with the
// window shown and holding the keyboard, so typed keys reach it.

#include <gtest/gtest.h>

#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/RealDisplay.h"

namespace MainWindowTests {

// Base is the in-process fixture (TMainWindowTest or TProjectTreeTest). A
// derived SetUp goes on only when Ready() says so.
template <class Base> class TMainWindowOnScreen : public TestSupport::TRealDisplayTest<Base> {
protected:
  using TestSupport::TRealDisplayTest<Base>::TRealDisplayTest;

  void SetUp() override {
    TestSupport::TRealDisplayTest<Base>::SetUp();
    if (this->IsSkipped())
      return;
    ASSERT_TRUE(this->BecomesActive(ClassLib::WidgetOf(this->Window)))
        << "the window did not become the active one";
  }
  bool Ready() const { return !this->IsSkipped() && !this->HasFatalFailure(); }
  // For the tree fixture: opens its project and waits until the tree holds
  // the keyboard.
  void OpenWithTheTreeFocused() {
    this->OpenTreeProject();
    ASSERT_TRUE(this->WaitFor([&] { return this->Window->ProjectView->Focused(); }));
  }
};

} // namespace MainWindowTests
