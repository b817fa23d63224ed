#pragma once

// A fresh application per test, with every message box and modal form
// scripted: one that the test does not expect fails it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Testing.h"

namespace ClassLibTest {

class TGuiTest : public ::testing::Test {
protected:
  void SetUp() override {
    MPreviousReporter = ClassLib::Testing::SetFailureReporter(
        [this](const std::string& Failure) { ReportedFailure(Failure); });
    App = std::make_unique<ClassLib::TApplication>();
    Boxes = std::make_unique<ClassLib::Testing::TMessageBoxScript>();
    Modals = std::make_unique<ClassLib::Testing::TModalFormScript>();
  }

  void TearDown() override {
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
  bool CollectFailures = false;
  std::vector<std::string> Failures;

private:
  ClassLib::Testing::TFailureReporter MPreviousReporter;
};

// Frees a component when the test ends.
template <class T> using TOwned = std::unique_ptr<T, ClassLib::TComponentFree>;

} // namespace ClassLibTest
