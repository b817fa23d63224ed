// The reporter window's design: its controls, their properties and layout,
// and the handlers their events are bound to (which stand in Main.cpp).
#include "Faultpost/Main.h"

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

} // namespace

// Builds every control with the form as owner and parent, so the form frees them; the captions and
// texts set here are design defaults that SetTexts replaces from the language-text file.
void TMainForm::Design() {
  SetName("MainForm");
  SetCaption("Internal program error!");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poScreenCenter);
  // With scaling off, the pixel positions and sizes below are used as given.
  SetScaled(false);
  SetClientWidth(447);
  SetClientHeight(284);
  // FormShow fills in the language strings only when the window shows, after the constructor has
  // loaded the language-text file.
  OnShow = Bind(this, &TMainForm::FormShow);

  ReportButton = Create<TButton>(this, "ReportButton", this);
  // The right edge is at 362 and the bottom at 281 in the 447 x 284 client area; the anchors keep
  // both buttons in the bottom-right corner, 5 pixels apart.
  ReportButton->SetBounds(287, 256, 75, 25);
  ReportButton->SetAnchors({akRight, akBottom});
  ReportButton->SetCaption("&Report");
  // Default makes Enter press Report, as Cancel below makes Esc press Close.
  ReportButton->SetDefault(true);
  ReportButton->SetTabOrder(0);
  ReportButton->OnClick = Bind(this, &TMainForm::ReportButtonClick);

  CloseButton = Create<TButton>(this, "CloseButton", this);
  CloseButton->SetBounds(367, 256, 75, 25);
  CloseButton->SetAnchors({akRight, akBottom});
  CloseButton->SetCaption("&Close");
  CloseButton->SetCancel(true);
  CloseButton->SetTabOrder(1);
  CloseButton->OnClick = Bind(this, &TMainForm::CloseButtonClick);

  InfoEdit = Create<TRichEdit>(this, "InfoEdit", this);
  InfoEdit->SetBounds(44, 4, 398, 73);
  InfoEdit->SetAnchors({akLeft, akTop, akRight});
  // With no border and the button-face colour, the read-only edit reads as a label while still
  // scrolling a long explanation.
  InfoEdit->SetBorderStyle(bsNone);
  InfoEdit->SetColor(clBtnFace);
  InfoEdit->SetPlainText(true);
  InfoEdit->SetReadOnly(true);
  InfoEdit->SetScrollBars(ssVertical);
  InfoEdit->SetTabOrder(2);
  InfoEdit->SetText(DesignInfoText);

  Image1 = Create<TImage>(this, "Image1", this);
  Image1->SetBounds(4, 4, 32, 32);
  Image1->SetAutoSize(true);
  // The size leaves out the literal's closing null, so only the image text is passed.
  Image1->GetPicture()->LoadFromBytes(MainIcon, sizeof(MainIcon) - 1);
  // A screen reader hears the icon by what it tells.
  Image1->SetAccessibleName("Error");

  // It has no parent because it is not a visible control; its handler ends the process on any
  // exception that escapes an event handler.
  ApplicationEvents = Create<TApplicationEvents>(this, "ApplicationEvents");
  ApplicationEvents->OnException = Bind(this, &TMainForm::ApplicationEventsException);

  ErrorMessageEdit = Create<TRichEdit>(this, "ErrorMessageEdit", this);
  ErrorMessageEdit->SetBounds(44, 92, 398, 157);
  ErrorMessageEdit->SetAnchors({akLeft, akTop, akRight, akBottom});
  ErrorMessageEdit->SetColor(clBtnFace);
  ErrorMessageEdit->SetPlainText(true);
  ErrorMessageEdit->SetReadOnly(true);
  ErrorMessageEdit->SetScrollBars(ssVertical);
  // Wrapping is off so the error's own lines keep their breaks; FormShow wraps only the head lines
  // that name the report file.
  ErrorMessageEdit->SetWordWrap(false);
  ErrorMessageEdit->SetTabOrder(3);

  ErrorMessageLabel = Create<TLabel>(this, "ErrorMessageLabel", this);
  // Sits in the gap between InfoEdit, which ends at 77, and ErrorMessageEdit, which starts at 92.
  ErrorMessageLabel->SetBounds(44, 77, 79, 13);
  ErrorMessageLabel->SetCaption("Error information:");
  ErrorMessageLabel->SetFocusControl(ErrorMessageEdit);

  // Report has the focus when the window opens, in line with its default role.
  SetActiveControl(ReportButton);
}

} // namespace Faultpost
