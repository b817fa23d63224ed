// The reporter program. The editor starts it after a fatal error; it shows
// the error from the parameters file and, on Report, hands an HTML form with
// the report to the web browser. Exit codes: 0 after a normal run, 1 when
// there is no parameters file, 3 after an internal error.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Faultpost/InternalErrors.h"
#include "Faultpost/Main.h"
#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/ClassLib/Testing.h"

namespace {

// An automated run (the end-to-end test of the installed program) names in
// FAULTPOST_AUTOMATION_KEYS the keys to press on the window once it shows,
// separated by commas: "Enter" and "Esc". They arrive as the user's would.
void ScheduleAutomationKeys(Faultpost::TMainForm* Form) {
  const char* Names = std::getenv("FAULTPOST_AUTOMATION_KEYS");
  if (Names == nullptr)
    return;
  std::vector<ClassLib::WORD> Keys;
  std::string Rest = Names;
  while (!Rest.empty()) {
    const std::size_t Comma = Rest.find(',');
    const std::string Name = Rest.substr(0, Comma);
    Rest = Comma == std::string::npos ? std::string() : Rest.substr(Comma + 1);
    if (Name == "Enter")
      Keys.push_back(ClassLib::VK_RETURN);
    else if (Name == "Esc")
      Keys.push_back(ClassLib::VK_ESCAPE);
  }
  ClassLib::Testing::PressKeysWhenRunning(Form, std::move(Keys));
}

} // namespace

int main(int argc, char** argv) {
  std::optional<ClassLib::TApplication> Application;
  // The internal-error box needs the application; a failure before the
  // window makes it for the box.
  const auto EnsureApplication = [&] {
    if (!Application && ClassLib::Application == nullptr)
      Application.emplace(argc, argv);
  };
  try {
    TRACK("WinMain");
    const FileUtils::TFileName ParamsFile = Faultpost::GetParamsFileName();
    if (!FileUtils::FileExists(ParamsFile))
      return 1;
    EnsureApplication();
    Application->Initialize();
    Faultpost::TMainForm* MainForm = nullptr;
    Application->CreateForm(MainForm);
    ScheduleAutomationKeys(MainForm);
    Application->Run();
    return 0;
  } catch (const ClassLib::Exception& E) {
    EnsureApplication();
    Faultpost::ShowInternalVCLException(E);
  } catch (const Exceptions::EException&) {
    EnsureApplication();
    Faultpost::ShowInternalExceptionInfo(Exceptions::GetLastExceptionInfo());
  } catch (const std::exception& E) {
    EnsureApplication();
    Faultpost::ShowInternalError(E.what());
  } catch (...) {
    EnsureApplication();
    Faultpost::ShowInternalError("Unknown error.");
  }
  Faultpost::EndProcess(3);
}
