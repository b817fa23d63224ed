#pragma once

#include <filesystem>
#include <string>

#include "Faultpost/Language.h"
#include "Faultpost/Main.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Platform/System/Shell/ShellOpen.h"
#include "tests/Faultpost/ReporterFixture.h"
#include "tests/support/GuiTest.h"

namespace ReporterTest {

// A report as the editor writes it.
inline Faultpost::TParams SampleReport() {
  Faultpost::TParams Params;
  Params.SetTrace("main(Glossdesk/Include/Cpp/Main@10)\n  Trip(Roads@12)\n");
  Params.SetMessage("Invariant test failed: Index>=0\nIndex out of range.\n");
  Params.SetCompanyName("Calmora");
  Params.SetProgramName("Glossdesk v1.04");
  Params.SetBuildDate("2024-05-06");
  Params.SetEmail("support@example.com");
  Params.SetReportURL("https://example.com/report");
  Params.SetOS("Linux (ID=0) Debian");
  Params.SetOSVer("6.1 build 0");
  Params.SetOSLanguage("1033");
  Params.SetMemStatusBefore("Total Physical=1, Total=2, Available=3");
  Params.SetMemStatusAfter("from the editor");
  return Params;
}

// The reporter's window in an application of the test's own, its data
// folder below a fresh folder, the build's language-text files beside the
// test program; every open of the web browser is recorded.
class TReporterWindowTest : public TestSupport::TGuiTest {
protected:
  void TearDown() override {
    TGuiTest::TearDown();
    Faultpost::LanguageTexts.Close();
  }

  // The window for a report, shown.
  Faultpost::TMainForm& Open(const Faultpost::TParams& Params = SampleReport()) {
    Faultpost::WriteParamsFile(Faultpost::GetParamsFileName(), Params);
    App->CreateForm(MForm);
    MForm->Show();
    App->ProcessMessages();
    return *MForm;
  }

  std::string PagePath() const { return MData + "/Calmora/Faultpost/Faultpost.html"; }
  // Whether Report did its work: the page written and handed to the browser.
  bool Reported() const {
    return std::filesystem::exists(PagePath()) && !MShell.GetOpened().empty();
  }

  TScratchFolder MFolder;
  std::string MData = MFolder / "data";
  TEnvironmentVariable MDataHome{"XDG_DATA_HOME", MData};
  Platform::TShellOpenRecorder MShell;
  Faultpost::TMainForm* MForm = nullptr;
};

} // namespace ReporterTest
