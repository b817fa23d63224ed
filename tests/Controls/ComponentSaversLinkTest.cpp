// A program of its own that names none of the component savers, as a program
// that only places form-state savers on its forms does.
#include <gtest/gtest.h>

#include "Controls/FormStateSaver.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "tests/support/GuiTest.h"

namespace {

using ComponentSavers = TestSupport::TGuiTest;

// The savers' unit is linked whole, so its initialisation has registered them:
// forms, buttons, splitters and page controls are stored, edits are not.
TEST_F(ComponentSavers, AreRegisteredInAProgramThatNamesNone) {
  auto* Form = new ClassLib::TForm(App.get());
  const struct {
    const char* Kind;
    ClassLib::TComponent* Component;
    bool Saved;
  } Cases[] = {
      {"form", Form, true},
      {"check box", new ClassLib::TCheckBox(Form), true},
      {"splitter", new ClassLib::TSplitter(Form), true},
      {"page control", new ClassLib::TPageControl(Form), true},
      {"edit", new ClassLib::TEdit(Form), false},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(TFormStateSaver::FindComponentSaver(Case.Component) != nullptr, Case.Saved)
        << Case.Kind;
}

} // namespace
