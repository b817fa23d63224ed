#include "Faultpost/Main.h"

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

// The window's picture: an error sign, 32 x 32 in four colours of the
// 16-colour palette.
const char MainIcon[] = R"(/* XPM */
static char* MainIcon[] = {
"32 32 5 1",
"  c None",
"k c #800000",
"r c #FF0000",
"w c #FFFFFF",
"g c #808080",
"                                ",
"                                ",
"                                ",
"            kkkkkkkk            ",
"          kkkrrrrrrkkk          ",
"        kkkrrrrrrrrrrkkk        ",
"       kkrrrrrrrrrrrrrrkk       ",
"      kkrrrrrrrrrrrrrrrrkk      ",
"     kkrrrrrrrrrrrrrrrrrrkk     ",
"     krrrwwwrrrrrrrrwwwrrrk     ",
"    kkrrrwwwwrrrrrrwwwwrrrkk    ",
"    krrrrwwwwwrrrrwwwwwrrrrk    ",
"   kkrrrrrwwwwwrrwwwwwrrrrrkk   ",
"   krrrrrrrwwwwwwwwwwrrrrrrrkg  ",
"   krrrrrrrrwwwwwwwwrrrrrrrrkg  ",
"   krrrrrrrrrwwwwwwrrrrrrrrrkg  ",
"   krrrrrrrrrwwwwwwrrrrrrrrrkg  ",
"   krrrrrrrrwwwwwwwwrrrrrrrrkg  ",
"   krrrrrrrwwwwwwwwwwrrrrrrrkg  ",
"   kkrrrrrwwwwwrrwwwwwrrrrrkkg  ",
"    krrrrwwwwwrrrrwwwwwrrrrkg   ",
"    kkrrrwwwwrrrrrrwwwwrrrkkg   ",
"     krrrwwwrrrrrrrrwwwrrrkgg   ",
"     kkrrrrrrrrrrrrrrrrrrkkg    ",
"      kkrrrrrrrrrrrrrrrrkkg     ",
"       kkrrrrrrrrrrrrrrkkgg     ",
"        kkkrrrrrrrrrrkkkgg      ",
"          kkkrrrrrrkkkgg        ",
"            kkkkkkkkggg         ",
"             ggggggg            ",
"                                ",
"                                "};
)";

// The design text of InfoEdit, five lines; the language-text file replaces it.
const char* const DesignInfoText =
    "This message is a result of an error in %s. We apologize for any inconvenience \r\n"
    "this \r\n"
    "may have caused you. Click the Report button to report this error to %s, by doing \r\n"
    "this we will have a better chance to fix this error.%nAfter sending the error report, \r\n"
    "click the Close button.";

template <class T> T* Create(TMainForm* Form, const std::string& Name) {
  T* Control = new T(Form);
  Control->SetName(Name);
  if constexpr (std::is_base_of_v<TControl, T>)
    Control->SetParent(Form);
  return Control;
}

} // namespace

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
  TRACK("TMainForm::TMainForm");
  ReadResource([this] {
    SetName("MainForm");
    SetCaption("Internal program error!");
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetPosition(poScreenCenter);
    SetScaled(false);
    SetClientWidth(447);
    SetClientHeight(284);
    OnShow = Bind(this, &TMainForm::FormShow);

    ReportButton = Create<TButton>(this, "ReportButton");
    ReportButton->SetBounds(287, 256, 75, 25);
    ReportButton->SetAnchors({akRight, akBottom});
    ReportButton->SetCaption("&Report");
    ReportButton->SetDefault(true);
    ReportButton->SetTabOrder(0);
    ReportButton->OnClick = Bind(this, &TMainForm::ReportButtonClick);

    CloseButton = Create<TButton>(this, "CloseButton");
    CloseButton->SetBounds(367, 256, 75, 25);
    CloseButton->SetAnchors({akRight, akBottom});
    CloseButton->SetCaption("&Close");
    CloseButton->SetCancel(true);
    CloseButton->SetTabOrder(1);
    CloseButton->OnClick = Bind(this, &TMainForm::CloseButtonClick);

    InfoEdit = Create<TRichEdit>(this, "InfoEdit");
    InfoEdit->SetBounds(44, 4, 398, 73);
    InfoEdit->SetAnchors({akLeft, akTop, akRight});
    InfoEdit->SetBorderStyle(bsNone);
    InfoEdit->SetColor(clBtnFace);
    InfoEdit->SetPlainText(true);
    InfoEdit->SetReadOnly(true);
    InfoEdit->SetScrollBars(ssVertical);
    InfoEdit->SetTabOrder(2);
    InfoEdit->SetText(DesignInfoText);

    Image1 = Create<TImage>(this, "Image1");
    Image1->SetBounds(4, 4, 32, 32);
    Image1->SetAutoSize(true);
    Image1->GetPicture()->LoadFromBytes(MainIcon, sizeof(MainIcon) - 1);

    ApplicationEvents = Create<TApplicationEvents>(this, "ApplicationEvents");
    ApplicationEvents->OnException = Bind(this, &TMainForm::ApplicationEventsException);

    ErrorMessageEdit = Create<TRichEdit>(this, "ErrorMessageEdit");
    ErrorMessageEdit->SetBounds(44, 92, 398, 157);
    ErrorMessageEdit->SetAnchors({akLeft, akTop, akRight, akBottom});
    ErrorMessageEdit->SetColor(clBtnFace);
    ErrorMessageEdit->SetPlainText(true);
    ErrorMessageEdit->SetReadOnly(true);
    ErrorMessageEdit->SetScrollBars(ssVertical);
    ErrorMessageEdit->SetWordWrap(false);
    ErrorMessageEdit->SetTabOrder(3);

    ErrorMessageLabel = Create<TLabel>(this, "ErrorMessageLabel");
    ErrorMessageLabel->SetBounds(44, 77, 79, 13);
    ErrorMessageLabel->SetCaption("Error information:");

    SetActiveControl(ReportButton);
  });

  MParams = ReadParams();
  const std::string MemoryStatus = GetMemoryStatusText();
  if (Unicode::TUTF8Validator::FindInvalidPosition(MemoryStatus) != -1)
    throw Unicode::EUnicodeError(Unicode::TUTF8Validator::GetErrorInfo(MemoryStatus));
  MParams.SetMemStatusAfter(MemoryStatus);
  LoadLanguageFile(Unicode::UTF8ToAnsi(MParams.GetLanguage()));
}

void TMainForm::FormShow(TObject* Sender) {
  SetTexts();
  ErrorMessageEdit->SetText(
      CutForWindow(Unicode::UTF8ToAnsi(MParams.GetMessage()), MaxShownMessageLength));
}

void TMainForm::SetTexts() {
  const std::string ProgramName =
      CutForWindow(Unicode::UTF8ToAnsi(MParams.GetProgramName()), MaxShownNameLength);
  const std::string CompanyName =
      CutForWindow(Unicode::UTF8ToAnsi(MParams.GetCompanyName()), MaxShownNameLength);
  SetCaption(FillPlaceholders(GetLanguageString(lsCaption), {ProgramName}));
  ReportButton->SetCaption(GetLanguageString(lsReportButton));
  CloseButton->SetCaption(GetLanguageString(lsCloseButton));
  InfoEdit->SetText(FillPlaceholders(GetLanguageString(lsInfoText), {ProgramName, CompanyName}));
  ErrorMessageLabel->SetCaption(GetLanguageString(lsErrorLabel));
}

FileUtils::TFileName TMainForm::WriteReportPage() {
  return Faultpost::WriteReportPage(MParams);
}

void TMainForm::ReportButtonClick(TObject* Sender) {
  TRACK("TMainForm::ReportButtonClick");
  const std::string Page = GetReportPageFileName().GetFileName();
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
  if (!Platform::ShellOpenFile(Page)) {
    ShowErrorMessage("The report page \"" + Page +
                         "\" could not be opened in the web browser.\nPlease open it yourself.",
                     GetCaption());
    return;
  }
  Close();
}

void TMainForm::CloseButtonClick(TObject* Sender) {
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
