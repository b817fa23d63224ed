// The reporter window's behaviour: the report it reads, its texts and its
// event handlers. Its design stands in Main.Design.cpp.
#include "Faultpost/Main.h"

#include <optional>
#include <utility>

#include "Faultpost/InternalErrors.h"
#include "Faultpost/Language.h"
#include "Faultpost/ReportPage.h"
#include "Include/Cpp/FaultpostParams/SystemInfo.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/Shell/ShellOpen.h"

namespace Faultpost {

using namespace ClassLib;

namespace {

// How often Report looks at the browser's start while it waits for it.
constexpr unsigned BrowserWatchMilliseconds = 100;

std::optional<TReportToShow> ReportToShow;

// The report that this window shows; the choice is used once.
TReportToShow TakeReportToShow() {
  if (!ReportToShow)
    return {GetParamsFileName(), {}};
  TReportToShow Report = std::move(*ReportToShow);
  ReportToShow.reset();
  return Report;
}

// The lines that tell which file the window shows, and the newer ones
// passed over.
std::string ReportFileLines(const FileUtils::TFileName& Report,
                            const std::vector<std::string>& PassedOver) {
  std::string Lines = "Report file: " + Report.GetFileName();
  for (const std::string& Reason : PassedOver)
    Lines += "\r\n" + PassedOverLine(Reason);
  return Lines;
}

} // namespace

void SetReportToShow(const FileUtils::TFileName& Report,
                     const std::vector<std::string>& PassedOver) {
  ReportToShow = TReportToShow{Report, PassedOver};
}

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
  TRACK("TMainForm::TMainForm");
  ReadResource([this] { Design(); });

  TReportToShow Report = TakeReportToShow();
  MReportFile = Report.File;
  MPassedOver = std::move(Report.PassedOver);
  MParams = ReadParamsFile(MReportFile);
  MReportPage = ReportPageName(MReportFile).GetFileName();
  const std::string MemoryStatus = GetMemoryStatusText();
  if (Unicode::TUTF8Validator::FindInvalidPosition(MemoryStatus) != -1)
    throw Unicode::EUnicodeError(Unicode::TUTF8Validator::GetErrorInfo(MemoryStatus));
  MParams.SetMemStatusAfter(MemoryStatus);
  LoadLanguageFile(MParams.GetLanguage());
}

void TMainForm::FormShow(TObject* Sender) {
  SetTexts();
  // The report's file first, so that one shown again can be told from
  // another; its lines wrap, so that a long path and the reason after it
  // show whole, while the error's own lines keep their breaks.
  ErrorMessageEdit->SetWrappedHeadLines(1 + static_cast<int>(MPassedOver.size()));
  ErrorMessageEdit->SetText(ReportFileLines(MReportFile, MPassedOver) + "\r\n\r\n" +
                            CutForWindow(MParams.GetMessage(), MaxShownMessageLength));
}

namespace {

// A language string as the window shows it: a language-text file is outside
// input as the report is, and is cut as the report's values are, the one-line
// strings as names, the info text as the message.
std::string Shown(TLanguageString Index) {
  return CutForWindow(GetLanguageString(Index),
                      Index == lsInfoText ? MaxShownMessageLength : MaxShownNameLength);
}

} // namespace

void TMainForm::SetTexts() {
  // The report's values are shown as their UTF-8 is, every character kept.
  const std::string ProgramName = CutForWindow(MParams.GetProgramName(), MaxShownNameLength);
  const std::string CompanyName = CutForWindow(MParams.GetCompanyName(), MaxShownNameLength);
  SetCaption(FillPlaceholders(Shown(lsCaption), {ProgramName}));
  // No label stands for the explanation: a screen reader names it after the
  // window it explains.
  InfoEdit->SetAccessibleName(GetCaption());
  ReportButton->SetCaption(Shown(lsReportButton));
  CloseButton->SetCaption(Shown(lsCloseButton));
  InfoEdit->SetText(FillPlaceholders(Shown(lsInfoText), {ProgramName, CompanyName}));
  ErrorMessageLabel->SetCaption(Shown(lsErrorLabel));
}

FileUtils::TFileName TMainForm::WriteReportPage() {
  return Faultpost::WriteReportPage(MParams, MReportFile);
}

void TMainForm::ReportButtonClick(TObject* Sender) {
  TRACK("TMainForm::ReportButtonClick");
  // The browser is being started for the page already.
  if (MBrowser)
    return;
  const std::string Page = MReportPage;
  try {
    WriteReportPage();
  } catch (const FileUtils::EFileUtilsError& E) {
    ShowErrorMessage("The report page \"" + Page + "\" could not be written.\n" + E.what(),
                     GetCaption());
    return;
  } catch (const EReportPageError& E) {
    ShowErrorMessage("The report page \"" + Page + "\" could not be written.\n" + E.what(),
                     GetCaption());
    return;
  }
  MBrowser = std::make_unique<Platform::TFileOpening>(Page);
  MBrowserPage = Page;
  WatchBrowser(this);
}

void TMainForm::WatchBrowser(TObject* Sender) {
  if (!MBrowser)
    return;
  // Closed meanwhile: the browser goes on without the window.
  if (!GetVisible()) {
    StopWatchingBrowser();
    return;
  }
  switch (MBrowser->GetState()) {
  case Platform::TFileOpening::osWaiting:
    if (!MBrowserTimer) {
      MBrowserTimer.reset(new TTimer(nullptr));
      MBrowserTimer->SetInterval(BrowserWatchMilliseconds);
      MBrowserTimer->OnTimer = Bind(this, &TMainForm::WatchBrowser);
    }
    return;
  case Platform::TFileOpening::osOpened:
    StopWatchingBrowser();
    Close();
    return;
  case Platform::TFileOpening::osFailed: {
    const std::string Page = MBrowserPage;
    StopWatchingBrowser();
    ShowErrorMessage("The report page \"" + Page +
                         "\" could not be opened in the web browser.\nPlease open it yourself.",
                     GetCaption());
    return;
  }
  }
}

void TMainForm::StopWatchingBrowser() {
  MBrowserTimer.reset();
  MBrowser.reset();
  MBrowserPage.clear();
}

void TMainForm::CloseButtonClick(TObject* Sender) {
  StopWatchingBrowser();
  Close();
}

void TMainForm::ApplicationEventsException(TObject* Sender, Exception& E) {
  if (auto* External = dynamic_cast<EExternalException*>(&E)) {
    // What the class library passes on: the libraries' exceptions carry their
    // recorded information; of any other only its text is known.
    if (!External->GetOriginal()) {
      ShowInternalError("Unknown error.");
      EndProcess(3);
    }
    try {
      std::rethrow_exception(External->GetOriginal());
    } catch (const Exceptions::EException&) {
      ShowInternalExceptionInfo(Exceptions::GetLastExceptionInfo());
    } catch (const std::exception& Original) {
      ShowInternalError(Original.what());
    } catch (...) {
      ShowInternalError("Unknown error.");
    }
  } else {
    ShowInternalVCLException(E);
  }
  EndProcess(3);
}

void ShowInternalVCLException(const Exception& E) {
  ShowInternalVCLException(E.GetMessage(), E.ClassName());
}

} // namespace Faultpost
