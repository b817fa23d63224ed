#pragma once

// A form on a private X server (Xvfb) with a single-line edit at its top
// left, which holds the keyboard once the form is shown.

#include <gtest/gtest.h>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RealDisplay.h"

namespace TestSupport {

class TFormOnARealDisplay : public TRealDisplayTest<TGuiTest> {
protected:
  // The form at Place and its edit; false where the test is skipped.
  bool MakeForm(const ClassLib::TRect& Place) {
    TRealDisplayTest::SetUp();
    if (IsSkipped())
      return false;
    Form.reset(new ClassLib::TForm(nullptr));
    Form->SetBounds(Place.Left, Place.Top, Place.Width(), Place.Height());
    Line = new ClassLib::TEdit(Form.get());
    Line->SetParent(Form.get());
    Line->SetBounds(8, 8, 160, 21);
    return true;
  }
  void ShowWithTheKeyboardInTheLine() {
    Form->Show();
    Line->SetFocus();
    ASSERT_TRUE(BecomesActive(ClassLib::WidgetOf(Form.get())))
        << "the window did not become the active one";
  }
  void TearDown() override {
    Form.reset();
    if (App)
      TGuiTest::TearDown();
  }

  TOwned<ClassLib::TForm> Form;
  ClassLib::TEdit* Line = nullptr;
};

} // namespace TestSupport
