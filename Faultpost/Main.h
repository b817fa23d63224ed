#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/System/Shell/ShellOpen.h"

namespace Faultpost {

// The report that the next window made shows: the start's choice, with the
// newer reports it passed over (the reader's texts, told below the report's
// file). Without one, a window shows the parameters file at its place
// (GetParamsFileName), as the editor hands it on.
void SetReportToShow(const FileUtils::TFileName& Report,
                     const std::vector<std::string>& PassedOver = {});

// The reporter's window: the report's file and its error, an explanation,
// and the buttons Report (Enter) and Close (Esc). Constructing it reads the
// parameters file, names the report page and loads the language-text file;
// the exceptions of these leave the constructor. Once it shows, it asks
// for no name that can fail outside the handler that tells of it.
class TMainForm : public ClassLib::TForm {
public:
  explicit TMainForm(ClassLib::TComponent* AOwner);

  ClassLib::TButton* ReportButton = nullptr;
  ClassLib::TButton* CloseButton = nullptr;
  ClassLib::TRichEdit* InfoEdit = nullptr;
  ClassLib::TImage* Image1 = nullptr;
  ClassLib::TApplicationEvents* ApplicationEvents = nullptr;
  ClassLib::TRichEdit* ErrorMessageEdit = nullptr;
  ClassLib::TLabel* ErrorMessageLabel = nullptr;

  void FormShow(ClassLib::TObject* Sender);
  // Writes the report page and hands it to the web browser; the window
  // closes once the browser has it. A page that cannot be written, or that
  // the browser cannot open, is reported in a box naming it, and the window
  // stays. While the browser starts, the window takes its keys as ever, and
  // Report waits for that start.
  void ReportButtonClick(ClassLib::TObject* Sender);
  void CloseButtonClick(ClassLib::TObject* Sender);
  // Every exception that escapes an event handler: the internal-error box,
  // then exit code 3.
  void ApplicationEventsException(ClassLib::TObject* Sender, ClassLib::Exception& E);

  // Writes the page for the report and returns its name.
  FileUtils::TFileName WriteReportPage();

  const TParams& GetParams() const { return MParams; }
  const FileUtils::TFileName& GetReportFile() const { return MReportFile; }

protected:
  ~TMainForm() override = default;

private:
  // The design: the controls, their properties and layout (Main.Design.cpp).
  void Design();
  void SetTexts();
  // Looks at the browser's start: closes the window once the page is open,
  // says so when it failed, and otherwise looks again shortly.
  void WatchBrowser(ClassLib::TObject* Sender);
  void StopWatchingBrowser();

  TParams MParams;
  // The report's file, and its page.
  FileUtils::TFileName MReportFile;
  std::string MReportPage;
  // The newer reports the start passed over, as the reader told them.
  std::vector<std::string> MPassedOver;
  // The browser's start for the page, while Report waits for it.
  std::unique_ptr<Platform::TFileOpening> MBrowser;
  std::string MBrowserPage;
  std::unique_ptr<ClassLib::TTimer, ClassLib::TComponentFree> MBrowserTimer;
};

// The class library's exception in the internal-error box.
void ShowInternalVCLException(const ClassLib::Exception& E);

} // namespace Faultpost
