#pragma once

// The fixture of tests that drive the class library's forms in process, on
// Qt's offscreen platform (the GUI tests' environment): a fresh application
// per test, with every message box, file dialog and modal form scripted; one
// that the test does not expect fails it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Testing.h"

namespace TestSupport {

// Frees a component when the test ends.
template <class T> using TOwned = std::unique_ptr<T, ClassLib::TComponentFree>;

class TGuiTest : public ::testing::Test {
protected:
  void SetUp() override {
    MPreviousReporter = ClassLib::Testing::SetFailureReporter(
        [this](const std::string& Failure) { ReportedFailure(Failure); });
    App = std::make_unique<ClassLib::TApplication>();
    Boxes = std::make_unique<ClassLib::Testing::TMessageBoxScript>();
    Modals = std::make_unique<ClassLib::Testing::TModalFormScript>();
    Files = std::make_unique<ClassLib::Testing::TFileDialogScript>();
  }

  void TearDown() override {
    Files.reset();
    Modals.reset();
    Boxes.reset();
    App.reset();
    ClassLib::Testing::SetFailureReporter(std::move(MPreviousReporter));
  }

  // Failures of the hooks fail the test, unless the test collects them.
  void ReportedFailure(const std::string& Failure) {
    if (CollectFailures)
      Failures.push_back(Failure);
    else
      ADD_FAILURE() << Failure;
  }

  std::unique_ptr<ClassLib::TApplication> App;
  std::unique_ptr<ClassLib::Testing::TMessageBoxScript> Boxes;
  std::unique_ptr<ClassLib::Testing::TModalFormScript> Modals;
  std::unique_ptr<ClassLib::Testing::TFileDialogScript> Files;
  bool CollectFailures = false;
  std::vector<std::string> Failures;

private:
  ClassLib::Testing::TFailureReporter MPreviousReporter;
};

// A form whose contents a test may read in as its resource.
class TResourceForm : public ClassLib::TForm {
public:
  explicit TResourceForm(ClassLib::TComponent* AOwner) : TForm(AOwner) {}
  using ClassLib::TComponent::ReadResource;
};

// A test over one such form with a client area of 400 x 300.
class TFormTest : public TGuiTest {
protected:
  void SetUp() override {
    TGuiTest::SetUp();
    Form.reset(new TResourceForm(nullptr));
    Form->SetClientWidth(400);
    Form->SetClientHeight(300);
  }
  void TearDown() override {
    Form.reset();
    TGuiTest::TearDown();
  }

  // A panel of the form on Parent, named Name (unless empty), placed at
  // Bounds and aligned by Align.
  ClassLib::TPanel* AddPanel(ClassLib::TWinControl* Parent, const std::string& Name,
                             ClassLib::TAlign Align, ClassLib::TRect Bounds) {
    auto* Panel = new ClassLib::TPanel(Form.get());
    if (!Name.empty())
      Panel->SetName(Name);
    Panel->SetBoundsRect(Bounds);
    Panel->SetAlign(Align);
    Panel->SetParent(Parent);
    return Panel;
  }

  TOwned<TResourceForm> Form;
};

} // namespace TestSupport
