/*
 * Drives the reporter's main window in a test application. The window reads the report named by
 * the environment or by the start, puts the language strings and the report's values into its
 * controls, cut for display, and keeps the designed layout. Report, by Enter or by click, writes
 * an HTML page beside the report, opens it through the shell-open handler and ends the
 * application; Esc and Close end it without a page. Write and open failures appear in scripted
 * message boxes and the window stays; exceptions from event handlers end in the internal-error box
 * and exit code 3.
 */
#include <gtest/gtest.h>

#include <QUrl>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <thread>

#include "Faultpost/Language.h"
#include "Faultpost/Main.h"
#include "Faultpost/ReportPage.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/System/Shell/ShellOpen.h"
#include "tests/Faultpost/ReporterFixture.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ShellScript.h"

namespace {

using namespace ReporterTest;
using ClassLib::VK_ESCAPE;
using ClassLib::VK_RETURN;

// The English strings as the window shows them.
std::string English(int Index) {
  // The source is parsed once and kept in a static, so each call only expands the "%n" of one
  // string.
  static const BtxGen::TLanguageTexts Texts =
      BtxGen::ParseSource(ReadWholeFile(FAULTPOST_LANGUAGE_SOURCE));
  // at() throws on a missing section or index instead of reading past the table.
  return Faultpost::ExpandNewLines(Texts.Sections.at(0).at(static_cast<std::size_t>(Index)));
}

// The message uses "\n" line ends, which the window shows as CR LF. MemStatusAfter holds a marker:
// the window shows its own reading, but the parameters file keeps the marker.
Faultpost::TParams Report() {
  Faultpost::TParams Params;
  Params.SetTrace("main(Glossdesk/Include/Cpp/Main@10)\n  Trip(Roads@12)\n");
  Params.SetMessage("Invariant test failed: Index>=0\nIndex out of range.\nFunction=TList::Get "
                    "in file List at line 42\n");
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

// The reporter's window in an application of the test's own, with its data
// folder below a fresh folder; the language-text files are the build's,
// beside this test program. Every message box is scripted and every open of
// the web browser recorded.
class MainWindow : public TestSupport::TGuiTest {
protected:
  // The base tear-down runs first, then the global language table is closed so the next test loads
  // its own.
  void TearDown() override {
    TGuiTest::TearDown();
    Faultpost::LanguageTexts.Close();
  }

  void WriteReport(const Faultpost::TParams& Params) {
    // Writes the default report file, which the window reads when no other report is named.
    Faultpost::WriteParamsFile(Faultpost::GetParamsFileName(), Params);
  }

  // The window for Params, shown.
  Faultpost::TMainForm& Open(const Faultpost::TParams& Params = Report()) {
    // The report must be on disk before CreateForm, because the form's constructor reads it.
    WriteReport(Params);
    App->CreateForm(MForm);
    MForm->Show();
    return *MForm;
  }

  // XDG_DATA_HOME puts the reporter's folder under MData, and the page takes the report's name
  // with ".html".
  std::string PagePath() const { return MData + "/Calmora/Faultpost/Faultpost.html"; }
  // What the error box shows of a message: the report's file above it.
  std::string Shown(const std::string& Message) const {
    // The message box text starts with the report's path and a blank line, both ended by CR LF.
    return "Report file: " + MData + "/Calmora/Faultpost/Faultpost.msg\r\n\r\n" + Message;
  }
  static std::string FileUrl(const std::string& Path) {
    // Builds the file URL the way Qt encodes it, percent-encoding spaces and reserved characters.
    return QUrl::fromLocalFile(QString::fromStdString(Path)).toEncoded().toStdString();
  }

  TScratchFolder MFolder;
  // MData is declared before MDataHome, so it already holds its value when MDataHome is built from
  // it.
  std::string MData = MFolder / "data";
  TEnvironmentVariable MDataHome{"XDG_DATA_HOME", MData};
  // Records every shell open instead of starting a browser; opens succeed until SetResult(false).
  Platform::TShellOpenRecorder MShell;
  // The application owns the form; MForm only points at it.
  Faultpost::TMainForm* MForm = nullptr;
};

TEST_F(MainWindow, ShowsTheLanguageStringsAndTheErrorMessage) {
  Faultpost::TMainForm& Form = Open();
  EXPECT_EQ(Form.GetCaption(), Faultpost::FillPlaceholders(English(0), {"Glossdesk v1.04"}));
  EXPECT_EQ(Form.ReportButton->GetCaption(), English(1));
  EXPECT_EQ(Form.CloseButton->GetCaption(), English(2));
  EXPECT_EQ(Form.InfoEdit->GetText(),
            Faultpost::FillPlaceholders(English(3), {"Glossdesk v1.04", "Calmora"}));
  // These finds confirm the placeholders land in order, the program name first and the company
  // second.
  EXPECT_NE(Form.InfoEdit->GetText().find("error in Glossdesk v1.04. "), std::string::npos);
  EXPECT_NE(Form.InfoEdit->GetText().find("report this error to Calmora, "), std::string::npos);
  EXPECT_EQ(Form.ErrorMessageLabel->GetCaption(), English(4));
  // The message's "\n" line ends become CR LF below the report-file line.
  EXPECT_EQ(
      Form.ErrorMessageEdit->GetText(),
      Shown("Invariant test failed: Index>=0\r\nIndex out of range.\r\nFunction=TList::Get in "
            "file List at line 42\r\n"));
}

TEST_F(MainWindow, IsTheDesignedDialog) {
  // Checks the form as designed, before Show replaces its caption and texts with language strings.
  WriteReport(Report());
  App->CreateForm(MForm);
  Faultpost::TMainForm& Form = *MForm;
  EXPECT_EQ(Form.GetCaption(), "Internal program error!") << "the design caption until shown";
  EXPECT_EQ(Form.GetClientWidth(), 447);
  EXPECT_EQ(Form.GetClientHeight(), 284);
  // The design text keeps its own CR LF breaks, an unexpanded "%n" and unfilled placeholders.
  EXPECT_EQ(Form.InfoEdit->GetText(),
            "This message is a result of an error in %s. We apologize for any inconvenience \r\n"
            "this \r\n"
            "may have caused you. Click the Report button to report this error to %s, by doing "
            "\r\n"
            "this we will have a better chance to fix this error.%nAfter sending the error "
            "report, \r\n"
            "click the Close button.")
      << "the design text: five lines";
  Form.Show();
  EXPECT_EQ(Form.GetClientWidth(), 447) << "shown";
  EXPECT_EQ(Form.GetClientHeight(), 284) << "shown";
  EXPECT_EQ(Form.GetName(), "MainForm");
  EXPECT_EQ(Form.GetBorderStyle(), ClassLib::bsDialog);
  EXPECT_EQ(Form.GetBorderIcons(), ClassLib::TBorderIcons({ClassLib::biSystemMenu}));
  EXPECT_EQ(Form.GetPosition(), ClassLib::poScreenCenter);
  EXPECT_EQ(Form.GetActiveControl(), Form.ReportButton);
  EXPECT_EQ(Form.ReportButton->GetTabOrder(), 0);
  EXPECT_EQ(Form.CloseButton->GetTabOrder(), 1);
  EXPECT_EQ(Form.InfoEdit->GetTabOrder(), 2);
  EXPECT_EQ(Form.ErrorMessageEdit->GetTabOrder(), 3);
  EXPECT_TRUE(Form.ReportButton->GetDefault());
  EXPECT_TRUE(Form.CloseButton->GetCancel());
  EXPECT_EQ(Form.ReportButton->GetBoundsRect(), ClassLib::Bounds(287, 256, 75, 25));
  EXPECT_EQ(Form.CloseButton->GetBoundsRect(), ClassLib::Bounds(367, 256, 75, 25));
  EXPECT_EQ(Form.ErrorMessageEdit->GetBoundsRect(), ClassLib::Bounds(44, 92, 398, 157));
  EXPECT_EQ(Form.ErrorMessageEdit->GetAnchors(),
            ClassLib::TAnchors(
                {ClassLib::akLeft, ClassLib::akTop, ClassLib::akRight, ClassLib::akBottom}));
  EXPECT_TRUE(Form.ErrorMessageEdit->GetReadOnly());
  EXPECT_FALSE(Form.ErrorMessageEdit->GetWordWrap());
  EXPECT_EQ(Form.ErrorMessageEdit->GetScrollBars(), ClassLib::ssVertical);
  EXPECT_TRUE(Form.InfoEdit->GetReadOnly());
  EXPECT_EQ(Form.InfoEdit->GetBorderStyle(), ClassLib::bsNone);
  EXPECT_EQ(Form.Image1->GetPicture()->GetWidth(), 32);
  EXPECT_EQ(Form.Image1->GetPicture()->GetHeight(), 32);
  EXPECT_EQ(Form.Image1->GetBoundsRect(), ClassLib::Bounds(4, 4, 32, 32));
  EXPECT_TRUE(Form.Image1->GetAutoSize());
  EXPECT_FALSE(Form.GetScaled());
  EXPECT_EQ(Form.GetColor(), ClassLib::clBtnFace);

  using ClassLib::akBottom;
  using ClassLib::akLeft;
  using ClassLib::akRight;
  using ClassLib::akTop;
  EXPECT_EQ(Form.ReportButton->GetCaption(), "&Report");
  EXPECT_EQ(Form.CloseButton->GetCaption(), "&Close");
  EXPECT_EQ(Form.ReportButton->GetAnchors(), ClassLib::TAnchors({akRight, akBottom}));
  EXPECT_EQ(Form.CloseButton->GetAnchors(), ClassLib::TAnchors({akRight, akBottom}));
  EXPECT_FALSE(Form.ReportButton->GetCancel());
  EXPECT_FALSE(Form.CloseButton->GetDefault());

  EXPECT_EQ(Form.InfoEdit->GetBoundsRect(), ClassLib::Bounds(44, 4, 398, 73));
  EXPECT_EQ(Form.InfoEdit->GetAnchors(), ClassLib::TAnchors({akLeft, akTop, akRight}));
  EXPECT_EQ(Form.InfoEdit->GetColor(), Form.GetColor());
  EXPECT_TRUE(Form.InfoEdit->GetPlainText());
  EXPECT_EQ(Form.InfoEdit->GetScrollBars(), ClassLib::ssVertical);

  EXPECT_EQ(Form.ErrorMessageEdit->GetColor(), Form.GetColor());
  EXPECT_TRUE(Form.ErrorMessageEdit->GetPlainText());
  EXPECT_EQ(Form.ErrorMessageEdit->GetBorderStyle(), ClassLib::bsSingle);

  EXPECT_EQ(Form.ErrorMessageLabel->GetCaption(), "Error information:");
  EXPECT_EQ(Form.ErrorMessageLabel->GetLeft(), 44);
  EXPECT_EQ(Form.ErrorMessageLabel->GetTop(), 77);
  EXPECT_EQ(Form.ErrorMessageLabel->GetAnchors(), ClassLib::TAnchors({akLeft, akTop}));

  // The form handles the exceptions of the whole application through its ApplicationEvents
  // component.
  EXPECT_TRUE(static_cast<bool>(Form.ApplicationEvents->OnException));
  // One font throughout: the class library's "MS Sans Serif" of height -11.
  for (const ClassLib::TControl* Control : std::initializer_list<const ClassLib::TControl*>{
           &Form, Form.ReportButton, Form.CloseButton, Form.InfoEdit, Form.Image1,
           Form.ErrorMessageEdit, Form.ErrorMessageLabel}) {
    EXPECT_EQ(Control->GetFont()->GetName(), "MS Sans Serif") << Control->GetName();
    EXPECT_EQ(Control->GetFont()->GetHeight(), -11) << Control->GetName();
  }
  // The published components in their declaration order.
  const char* const Declared[] = {"ReportButton",     "CloseButton",       "InfoEdit",
                                  "Image1",           "ApplicationEvents", "ErrorMessageEdit",
                                  "ErrorMessageLabel"};
  // The seven components include the non-visual ApplicationEvents.
  ASSERT_EQ(Form.GetComponentCount(), 7);
  for (int Index = 0; Index < 7; ++Index)
    EXPECT_EQ(Form.GetComponent(Index)->GetName(), Declared[Index]) << Index;
  // Every published component can be found by its name.
  for (const char* Name : {"ReportButton", "CloseButton", "InfoEdit", "Image1", "ApplicationEvents",
                           "ErrorMessageEdit", "ErrorMessageLabel"})
    EXPECT_NE(ClassLib::Testing::FindComponentByName(&Form, Name), nullptr) << Name;
}

TEST_F(MainWindow, LongValuesAreShownCutAndReportedWhole) {
  // One unbroken word of a megabyte in every shown value: laid out whole, it
  // would hold the window for minutes.
  const std::string Word(std::size_t(1) << 20, 'w');
  Faultpost::TParams Params = Report();
  Params.SetProgramName(Word);
  Params.SetCompanyName(Word);
  Params.SetMessage("Invariant test failed: " + Word + "\n");
  Faultpost::TMainForm& Form = Open(Params);
  // The name is cut to MaxShownNameLength bytes plus "...", both in the caption and in each
  // placeholder of the info text.
  const std::string ShownName = Word.substr(0, Faultpost::MaxShownNameLength) + "...";
  EXPECT_EQ(Form.GetCaption(), Faultpost::FillPlaceholders(English(0), {ShownName}));
  EXPECT_EQ(Form.InfoEdit->GetText(),
            Faultpost::FillPlaceholders(English(3), {ShownName, ShownName}));
  // The message is cut as set, before the report-file line is put above it.
  EXPECT_EQ(Form.ErrorMessageEdit->GetText(),
            Shown(Params.GetMessage().substr(0, Faultpost::MaxShownMessageLength) + "..."));

  // The page takes the whole values, not the cut ones.
  ClassLib::Testing::PressKey(&Form, VK_RETURN);
  const std::string Page = ReadWholeFile(PagePath());
  EXPECT_NE(Page.find("name=\"ProgramName\" value=\"" + Word + "\""), std::string::npos);
  EXPECT_NE(Page.find("name=\"Message\" value=\"Invariant test failed: " + Word + "\n\""),
            std::string::npos);
}

// A project named with characters beyond U+FFFF (an emoji, a CJK letter of
// Extension B): the window shows them, and the page holds them, as the
// report does.
TEST_F(MainWindow, CharactersBeyondTheBasicPlaneAreShownAndSentAsTheyAre) {
  // Four-byte UTF-8 characters followed by an ASCII tail; the window must show them as the report
  // holds them.
  const std::string Project = "\xF0\x9F\x98\x80\xF0\xA0\x80\x80x.ctrprj";
  Faultpost::TParams Params = Report();
  Params.SetProgramName("Glossdesk " + Project);
  Params.SetCompanyName("Calmora " + Project);
  Params.SetTrace("main(Main@1)\n  Open(Files@9) /home/u/" + Project + "\n");
  Params.SetMessage("Error: cannot read /home/u/" + Project + "\n");
  Faultpost::TMainForm& Form = Open(Params);
  EXPECT_EQ(Form.GetCaption(), Faultpost::FillPlaceholders(English(0), {Params.GetProgramName()}));
  EXPECT_EQ(
      Form.InfoEdit->GetText(),
      Faultpost::FillPlaceholders(English(3), {Params.GetProgramName(), Params.GetCompanyName()}));
  EXPECT_EQ(Form.ErrorMessageEdit->GetText(),
            Shown("Error: cannot read /home/u/" + Project + "\r\n"));

  ClassLib::Testing::PressKey(&Form, VK_RETURN);
  const std::string Page = ReadWholeFile(PagePath());
  // The page holds each value byte for byte, with no escaping of these characters.
  for (const std::string& Field : {"name=\"ProgramName\" value=\"" + Params.GetProgramName() + "\"",
                                   "name=\"Message\" value=\"" + Params.GetMessage() + "\"",
                                   "name=\"Trace\" value=\"" + Params.GetTrace() + "\""})
    EXPECT_NE(Page.find(Field), std::string::npos) << Field;
}

TEST_F(MainWindow, EnterWritesThePageOpensItInTheBrowserAndClosesTheWindow) {
  Faultpost::TMainForm& Form = Open();
  ClassLib::Testing::PressKey(&Form, VK_RETURN);
  ASSERT_EQ(MShell.GetOpened().size(), 1u);
  EXPECT_EQ(MShell.GetOpened()[0], "file://" + PagePath());
  // The page is exactly what ComposeReportPage makes of the form's params and the loaded strings.
  EXPECT_EQ(ReadWholeFile(PagePath()),
            Faultpost::ComposeReportPage(Form.GetParams(), Faultpost::GetLanguageString));
  EXPECT_TRUE(App->GetTerminated());
  // The parameters file stays as it was.
  EXPECT_EQ(Faultpost::ReadParams().GetMemStatusAfter(), "from the editor");
}

TEST_F(MainWindow, ThePagesURLIsEncoded) {
  // The inner DataHome overrides the fixture's variable with a data folder whose name needs URL
  // encoding.
  MData = MFolder / "data with #, % and ?";
  TEnvironmentVariable DataHome("XDG_DATA_HOME", MData);
  Faultpost::TMainForm& Form = Open();
  // Clicking the button reports just as Enter does.
  Form.ReportButton->Click();
  ASSERT_EQ(MShell.GetOpened().size(), 1u);
  EXPECT_EQ(MShell.GetOpened()[0], FileUrl(PagePath()));
  // Spaces, "#", "%" and "?" are percent-encoded, while "," stays as it is.
  EXPECT_NE(MShell.GetOpened()[0].find("data%20with%20%23,%20%25%20and%20%3F/"), std::string::npos)
      << MShell.GetOpened()[0];
  EXPECT_TRUE(std::filesystem::is_regular_file(PagePath()));
}

TEST_F(MainWindow, EscClosesTheWindowWithoutAPage) {
  Faultpost::TMainForm& Form = Open();
  ClassLib::Testing::PressKey(&Form, VK_ESCAPE);
  EXPECT_TRUE(App->GetTerminated());
  EXPECT_TRUE(MShell.GetOpened().empty());
  // No page is written when the window closes without Report.
  EXPECT_FALSE(std::filesystem::exists(PagePath()));
}

TEST_F(MainWindow, CloseButtonClosesTheWindowWithoutAPage) {
  Faultpost::TMainForm& Form = Open();
  ClassLib::Testing::ClickWithMouse(Form.CloseButton);
  EXPECT_TRUE(App->GetTerminated());
  EXPECT_TRUE(MShell.GetOpened().empty());
  EXPECT_FALSE(std::filesystem::exists(PagePath()));
}

// The reporter shows and reports the report that its editor handed on, not
// another editor's beside it; the page stands beside that report.
TEST_F(MainWindow, ShowsAndReportsTheReportItsEditorHandedOn) {
  Faultpost::TParams Other = Report();
  Other.SetMessage("Another editor's error\n");
  // The default report file holds another message, which must not be read.
  WriteReport(Other);
  // The variable names the report file inside the reporter's folder, and the page takes that name
  // with ".html".
  TEnvironmentVariable Handed(Faultpost::ParamsFileVariable, "Faultpost-4242.msg");
  Faultpost::TMainForm& Form = Open();
  EXPECT_EQ(Form.GetParams().GetMessage(), Report().GetMessage());
  EXPECT_EQ(Form.ErrorMessageEdit->GetText().find("Another"), std::string::npos);
  ClassLib::Testing::PressKey(&Form, VK_RETURN);
  const std::string Page = MData + "/Calmora/Faultpost/Faultpost-4242.html";
  ASSERT_EQ(MShell.GetOpened().size(), 1u);
  EXPECT_EQ(MShell.GetOpened()[0], "file://" + Page);
  EXPECT_NE(ReadWholeFile(Page).find("Index out of range."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(PagePath()));
}

// The report that the start chose is shown, says which file it is, and
// has its page beside it; the report at the default place is not read.
TEST_F(MainWindow, ShowsAndReportsTheReportTheStartChose) {
  // The default report file holds text that is no report, so reading it would fail.
  WriteWholeFile(Faultpost::GetParamsFileName().GetFileName(), "not the chosen one");
  const std::string Chosen = MData + "/Calmora/Faultpost/Faultpost-2-a4e1.msg";
  Faultpost::WriteParamsFile(Chosen, Report());
  // SetReportToShow takes a full path and takes precedence over the default file.
  Faultpost::SetReportToShow(Chosen);
  App->CreateForm(MForm);
  MForm->Show();
  EXPECT_EQ(MForm->GetReportFile().GetFileName(), Chosen);
  // rfind from position 0 checks that the text starts with the report-file line.
  EXPECT_EQ(MForm->ErrorMessageEdit->GetText().rfind("Report file: " + Chosen + "\r\n\r\n", 0), 0u)
      << MForm->ErrorMessageEdit->GetText();
  ClassLib::Testing::PressKey(MForm, VK_RETURN);
  const std::string Page = MData + "/Calmora/Faultpost/Faultpost-2-a4e1.html";
  ASSERT_EQ(MShell.GetOpened().size(), 1u);
  EXPECT_EQ(MShell.GetOpened()[0], "file://" + Page);
  EXPECT_NE(ReadWholeFile(Page).find("Index out of range."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(PagePath()));
}

// A page that cannot be written, or whose folders cannot be had once the
// window shows, is told in a box with the system's reason, and the window
// stays for another try.
TEST_F(MainWindow, APageThatCannotBeWrittenIsReportedAndTheWindowStays) {
  const struct {
    const char* Name;
    // Spoils the place once the window shows.
    std::function<void(const std::string& Data, const std::string& Page)> Spoil;
    std::function<std::string(const std::string& Data, const std::string& Page)> Reason;
  } Cases[] = {
      {"a folder in the page's place",
       [](const std::string&, const std::string& Page) {
         std::filesystem::create_directories(Page);
       },
       [](const std::string&, const std::string& Page) {
         return "Was not able to write the file '" + Page + "': Is a directory";
       }},
      {"a file in the place of the report's folder",
       [](const std::string& Data, const std::string&) {
         std::filesystem::remove_all(Data + "/Calmora");
         WriteWholeFile(Data + "/Calmora", "a file where the folder should be");
       },
       [](const std::string& Data, const std::string&) {
         return "Was not able to create the directory '" + Data + "/Calmora/'. " +
                std::strerror(ENOTDIR);
       }},
      // A data folder on a disk that went away, and a file at its name.
      {"a file in the place of the data folder",
       [](const std::string& Data, const std::string&) {
         std::filesystem::rename(Data, Data + ".gone");
         WriteWholeFile(Data, "a file where the data folder should be");
       },
       [](const std::string& Data, const std::string&) {
         return "Was not able to create the directory '" + Data + "/'. " + std::strerror(ENOTDIR);
       }},
  };
  // Counts the boxes shown so far and names a fresh data folder for each case, so no case sees
  // another's files.
  std::size_t Shown = 0;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    MData = MFolder / ("data " + std::to_string(Shown));
    TEnvironmentVariable DataHome("XDG_DATA_HOME", MData);
    Faultpost::TMainForm& Form = Open();
    // The place is spoiled after Open, so the window still reads its report and only the page's
    // write fails.
    Case.Spoil(MData, PagePath());
    // Scripts one box under the window's caption; its text is checked after the click.
    Boxes->Expect(Form.GetCaption());
    ClassLib::Testing::ClickWithMouse(Form.ReportButton);
    ASSERT_EQ(Boxes->GetShown().size(), ++Shown);
    EXPECT_EQ(Boxes->GetShown().back().Icon, Utils::TMessageBoxIcon::Error);
    // The box text gives the page path, then on its own line the reason with the system's message.
    // A folder that cannot be made is named with a trailing slash.
    EXPECT_EQ(Boxes->GetShown().back().Text, "The report page \"" + PagePath() +
                                                 "\" could not be written.\n" +
                                                 Case.Reason(MData, PagePath()));
    EXPECT_TRUE(MShell.GetOpened().empty());
    EXPECT_FALSE(App->GetTerminated());
    EXPECT_TRUE(Form.GetVisible());
    // The form is freed before the next case so only one window exists at a time, and MForm is
    // cleared so it never points at the freed form.
    Form.Free();
    MForm = nullptr;
  }
}

TEST_F(MainWindow, APageThatTheBrowserCannotOpenIsReportedAndTheWindowStays) {
  Faultpost::TMainForm& Form = Open();
  // From now on the recorder reports each open as failed.
  MShell.SetResult(false);
  Boxes->Expect(Form.GetCaption(),
                "The report page \"" + PagePath() +
                    "\" could not be opened in the web browser.\nPlease open it yourself.",
                Utils::IDOK);
  ClassLib::Testing::PressKey(&Form, VK_RETURN);
  // The open was tried once, and the page stays written.
  EXPECT_EQ(MShell.GetOpened().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_regular_file(PagePath()));
  // The window stays open for another try.
  EXPECT_FALSE(App->GetTerminated());
}

// Report with the desktop's real opener: a stand-in xdg-open first on PATH,
// which records each start in a log and then runs Body.
class ReportWithTheOpener : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    std::filesystem::create_directories(MFolder / "bin");
    const char* Path = std::getenv("PATH");
    // The script folder goes first on PATH so "xdg-open" finds the script; an unset PATH leaves
    // nothing after it.
    MPath.emplace("PATH", (MFolder / "bin") + ":" + (Path != nullptr ? Path : ""));
    // No redirect: the opener is started.
    MDesktop = Platform::SetShellOpenHandler(nullptr);
  }
  void TearDown() override {
    // The earlier handler is put back before PATH, then the base tear-down runs.
    Platform::SetShellOpenHandler(std::move(MDesktop));
    MPath.reset();
    MainWindow::TearDown();
  }
  void Opener(const std::string& Body) {
    // The script appends its first argument, the URL, to the log before Body, so the log holds one
    // line per start.
    TestSupport::WriteShellScript(MFolder / "bin/xdg-open",
                                  "echo \"$1\" >> '" + Log() + "'\n" + Body);
  }
  std::string Log() const { return MFolder / "opened"; }
  // Handles the window's events until Done holds; false after 30 seconds.
  bool RunUntil(const std::function<bool()>& Done) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Each pass handles pending events and sleeps 10 ms, so the script's end can reach the window.
    while (!Done()) {
      if (std::chrono::steady_clock::now() > Deadline)
        return false;
      App->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  std::string PageFailedText() const {
    return "The report page \"" + PagePath() +
           "\" could not be opened in the web browser.\nPlease open it yourself.";
  }

  // Holds the PATH override; being optional lets it be set in SetUp and undone before the base
  // tear-down.
  std::optional<TEnvironmentVariable> MPath;
  // The handler in place before SetUp, restored in TearDown.
  Platform::TShellOpenHandler MDesktop;
};

TEST_F(ReportWithTheOpener, AnOpenerThatSucceedsClosesTheWindow) {
  Faultpost::TMainForm& Form = Open();
  Opener("exit 0\n");
  ClassLib::Testing::PressKey(&Form, VK_RETURN);
  // The application ends only after the script succeeds, so its end is polled.
  EXPECT_TRUE(RunUntil([&] { return App->GetTerminated(); }));
  // The script got the page's encoded file URL exactly once.
  EXPECT_EQ(ReadWholeFile(Log()), FileUrl(PagePath()) + "\n");
}

// The opener's failure is told, naming the page, and the window stays; a
// second Report tries again.
TEST_F(ReportWithTheOpener, AnOpenerThatFailsIsToldAndTheWindowStays) {
  Faultpost::TMainForm& Form = Open();
  Opener("exit 3\n");
  Boxes->Expect(Form.GetCaption(), PageFailedText(), Utils::IDOK);
  ClassLib::Testing::PressKey(&Form, VK_RETURN);
  // The box comes only after the script has ended, so events are handled until it appears.
  ASSERT_TRUE(RunUntil([&] { return !Boxes->GetShown().empty(); }));
  EXPECT_EQ(Boxes->GetShown()[0].Icon, Utils::TMessageBoxIcon::Error);
  // One more pass of events shows that the window does not close after the box.
  App->ProcessMessages();
  EXPECT_FALSE(App->GetTerminated());
  EXPECT_TRUE(Form.GetVisible());
  EXPECT_TRUE(std::filesystem::is_regular_file(PagePath()));

  // The new script lets the second Report succeed, and the log then holds two starts.
  Opener("exit 0\n");
  ClassLib::Testing::PressKey(&Form, VK_RETURN);
  EXPECT_TRUE(RunUntil([&] { return App->GetTerminated(); }));
  EXPECT_EQ(ReadWholeFile(Log()), FileUrl(PagePath()) + "\n" + FileUrl(PagePath()) + "\n");
}

// While the opener works the window takes its events: a second Report waits
// for the first one's start, and the window closes once the opener is done.
TEST_F(ReportWithTheOpener, WhileTheOpenerWorksTheWindowWaitsForIt) {
  Faultpost::TMainForm& Form = Open();
  const std::string Go = MFolder / "go";
  // The script keeps the opener busy until the test creates Go.
  Opener("while [ ! -e '" + Go + "' ]; do sleep 0.02; done\n");
  ClassLib::Testing::PressKey(&Form, VK_RETURN);
  // About 200 ms of events while the opener waits; the window must not end before the opener is
  // done.
  for (int Pass = 0; Pass < 10; ++Pass) {
    App->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(App->GetTerminated());
  // This Report comes while the first opener runs and starts no second one, as the log shows.
  ClassLib::Testing::PressKey(&Form, VK_RETURN);
  // Creating Go lets the script end with success.
  WriteWholeFile(Go, "");
  EXPECT_TRUE(RunUntil([&] { return App->GetTerminated(); }));
  EXPECT_EQ(ReadWholeFile(Log()), FileUrl(PagePath()) + "\n") << "one start only";
}

// Esc while the opener works closes the window; what the opener then does
// is not told.
TEST_F(ReportWithTheOpener, EscWhileTheOpenerWorksClosesTheWindow) {
  Faultpost::TMainForm& Form = Open();
  const std::string Go = MFolder / "go";
  Opener("while [ ! -e '" + Go + "' ]; do sleep 0.02; done\nexit 3\n");
  ClassLib::Testing::PressKey(&Form, VK_RETURN);
  // One pass of events starts the opener before Esc.
  App->ProcessMessages();
  ClassLib::Testing::PressKey(&Form, VK_ESCAPE);
  // Esc ends the application at once, without waiting for the opener.
  EXPECT_TRUE(App->GetTerminated());
  WriteWholeFile(Go, "");
  // The released script exits with code 3, and about 400 ms of events show that its failure brings
  // no box after the window has closed.
  for (int Pass = 0; Pass < 20; ++Pass) {
    App->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(Boxes->GetShown().empty());
}

TEST_F(MainWindow, AProgramNameHoldingAPlaceholderIsNotFilledAgain) {
  Faultpost::TParams Params = Report();
  Params.SetProgramName("Gloss%sdesk");
  Faultpost::TMainForm& Form = Open(Params);
  // The company still fills the second "%s", because the filled name is not scanned again.
  EXPECT_NE(Form.InfoEdit->GetText().find("error in Gloss%sdesk. "), std::string::npos);
  EXPECT_NE(Form.InfoEdit->GetText().find("report this error to Calmora, "), std::string::npos);
}

// Strings of a language file of the test's own, put in when the window shows:
// "%n" is a line break in every one of them, and the info text takes as many
// of the two names as it has "%s".
TEST_F(MainWindow, EveryStringHasItsLineBreaksAndTheInfoTextItsPlaceholders) {
  // The form is created but not shown, so each Show applies the strings loaded just before it.
  WriteReport(Report());
  App->CreateForm(MForm);
  Faultpost::TMainForm& Form = *MForm;
  TScratchFolder Languages;
  const struct {
    const char* Info;
    const char* Shown;
  } Cases[] = {
      {"In %s by %s.", "In Glossdesk v1.04 by Calmora."},
      {"In %s.%nBye", "In Glossdesk v1.04.\r\nBye"},
      {"Nothing to fill.", "Nothing to fill."},
      {"%s%s%s", "Glossdesk v1.04Calmora%s"},
  };
  // With two names to fill, "%s%s%s" keeps its third placeholder.
  for (const auto& Case : Cases) {
    // Strings 0 to 4 become the caption, Report, Close, the info text and the label. Each has a
    // "%n", and only the caption and the info text have placeholders.
    WriteLanguageFile(Languages / "Faultposteng.btx",
                      MakeTexts({{"Cap%ntion %s", "&Re%nport", "&Clo%nse", Case.Info, "La%nbel"}}));
    Faultpost::LoadLanguageFile("eng", FileUtils::TFileName(Languages.FolderName()));
    // Show applies the table now loaded, and Hide lets the next case show the form again.
    Form.Show();
    EXPECT_EQ(Form.GetCaption(), "Cap\r\ntion Glossdesk v1.04");
    EXPECT_EQ(Form.ReportButton->GetCaption(), "&Re\r\nport");
    EXPECT_EQ(Form.CloseButton->GetCaption(), "&Clo\r\nse");
    EXPECT_EQ(Form.ErrorMessageLabel->GetCaption(), "La\r\nbel");
    EXPECT_EQ(Form.InfoEdit->GetText(), Case.Shown) << Case.Info;
    Form.Hide();
  }
}

// A language-text file is outside input too: an unbroken word of a
// megabyte in its strings is cut as the shown values are, the info text as
// the message and the others as names, before the names are filled in.
TEST_F(MainWindow, LongLanguageStringsAreShownCut) {
  WriteReport(Report());
  App->CreateForm(MForm);
  Faultpost::TMainForm& Form = *MForm;
  TScratchFolder Languages;
  const std::string Word(std::size_t(1) << 20, 'w');
  // Every string except the Close caption ends in a one-megabyte word, some after placeholders.
  WriteLanguageFile(Languages / "Faultposteng.btx",
                    MakeTexts({{"%s " + Word, Word, "&Close", "%s by %s: " + Word, Word}}));
  Faultpost::LoadLanguageFile("eng", FileUtils::TFileName(Languages.FolderName()));
  Form.Show();
  // Builds the expected cut string: Start and the word together take Length bytes, then "..."
  // follows.
  const auto Cut = [&](const std::string& Start, std::size_t Length) {
    return Start + Word.substr(0, Length - Start.size()) + "...";
  };
  // The caption is cut before the name is filled, so what is shown exceeds the limit by the name's
  // length.
  EXPECT_EQ(Form.GetCaption(), Faultpost::FillPlaceholders(
                                   Cut("%s ", Faultpost::MaxShownNameLength), {"Glossdesk v1.04"}));
  // The button and the label are cut like names, and the info text like the message.
  EXPECT_EQ(Form.ReportButton->GetCaption(), Cut("", Faultpost::MaxShownNameLength));
  // A short string is shown uncut.
  EXPECT_EQ(Form.CloseButton->GetCaption(), "&Close");
  EXPECT_EQ(Form.ErrorMessageLabel->GetCaption(), Cut("", Faultpost::MaxShownNameLength));
  EXPECT_EQ(Form.InfoEdit->GetText(),
            Faultpost::FillPlaceholders(Cut("%s by %s: ", Faultpost::MaxShownMessageLength),
                                        {"Glossdesk v1.04", "Calmora"}));
}

TEST_F(MainWindow, TheErrorMessageKeepsItsLinesUnwrappedWithAVerticalScrollBarOnly) {
  Faultpost::TParams Params = Report();
  // A line of 2000 bytes that must stay one line.
  const std::string Long(2000, 'x');
  Params.SetMessage("first\n" + Long + "\n\nlast");
  Faultpost::TMainForm& Form = Open(Params);
  EXPECT_EQ(Form.ErrorMessageEdit->GetText(), Shown("first\r\n" + Long + "\r\n\r\nlast"));
  EXPECT_EQ(Form.ErrorMessageEdit->GetLineCount(), 6);
  EXPECT_EQ(Form.ErrorMessageEdit->GetLine(3), Long);
  EXPECT_FALSE(Form.ErrorMessageEdit->GetWordWrap());
  EXPECT_EQ(Form.ErrorMessageEdit->GetScrollBars(), ClassLib::ssVertical);
}

TEST_F(MainWindow, MemStatusAfterIsTheReportersOwn) {
  Faultpost::TMainForm& Form = Open();
  // The form measures MemStatusAfter itself in the report's format, and it keeps the report's
  // MemStatusBefore.
  EXPECT_TRUE(std::regex_match(Form.GetParams().GetMemStatusAfter(),
                               std::regex("Total Physical=[0-9]+, Total=[0-9]+, Available=[0-9]+")))
      << Form.GetParams().GetMemStatusAfter();
  EXPECT_EQ(Form.GetParams().GetMemStatusBefore(), "Total Physical=1, Total=2, Available=3");
}

TEST_F(MainWindow, AReportInALanguageWithoutAFileIsShownInEnglish) {
  Faultpost::TParams Params = Report();
  // No language file exists for this code, so the window falls back to English.
  Params.SetLanguage("tlh");
  Faultpost::TMainForm& Form = Open(Params);
  EXPECT_EQ(Form.ReportButton->GetCaption(), English(1));
}

TEST_F(MainWindow, AnUnreadableReportLeavesTheConstructorWithItsException) {
  // A params file of the wrong version makes the form's constructor throw EParseError.
  WriteWholeFile(Faultpost::GetParamsFileName().GetFileName(), "<Faultpost Version=\"2.00\"/>");
  try {
    App->CreateForm(MForm);
    ADD_FAILURE() << "no exception";
  } catch (const Faultpost::EParseError& E) {
    // The message names the report file and gives both the found and the expected version.
    EXPECT_EQ(std::string(E.what()), "Can't read file '" + MData +
                                         "/Calmora/Faultpost/Faultpost.msg': Wrong version "
                                         "(2.00), \"1.03\" expected.");
  }
  // The failed creation leaves MForm unset and leaves the application without the half-made form.
  EXPECT_EQ(MForm, nullptr);
  EXPECT_EQ(App->GetComponentCount(), 0);
}

// A library exception class of the test's own, thrown below through THROW_EXCEPTION.
DECLARE_EXCEPTION_CLASS(EBroken, "Testing::EBroken");

// Every exception that escapes an event handler: one internal-error box
// for its kind, then exit code 3.
TEST_F(MainWindow, ExceptionsFromEventHandlersEndInTheInternalErrorBox) {
  Faultpost::TMainForm& Form = Open();
  // Turns the exit at the end of each handling into TProcessEnded for this test.
  TCatchProcessEnd Catch;
  // Calls the form's exception handler, which must end the process with code 3 and never return.
  const auto Handle = [&](ClassLib::Exception& E) {
    try {
      Form.ApplicationEventsException(&Form, E);
      ADD_FAILURE() << "returned";
    } catch (const TProcessEnded& Ended) {
      EXPECT_EQ(Ended.ExitCode, 3);
    }
  };

  // An exception of the class library itself is told by its message and class name.
  ClassLib::EInvalidOperation Own("Cannot focus a disabled or invisible window");
  Exceptions::RecordThrow("EInvalidOperation", "Platform/ClassLib/Forms", 77);
  Boxes->Expect("Internal program error in Faultpost.exe!",
                Faultpost::ComposeInternalVCLExceptionText(
                    "Cannot focus a disabled or invisible window", "EInvalidOperation"),
                Utils::IDOK);
  Handle(Own);

  std::exception_ptr Library;
  try {
    THROW_EXCEPTION(EBroken, "The library broke.", "TThing::InvalidOp");
  } catch (...) {
    Library = std::current_exception();
  }
  // An external exception that wraps a library exception shows the info left by that exception's
  // throw, read through GetLastExceptionInfo.
  ClassLib::EExternalException FromLibrary("The library broke.", Library);
  Boxes->Expect("Internal program error in Faultpost.exe!",
                Faultpost::ComposeInternalExceptionInfoText(Exceptions::GetLastExceptionInfo()),
                Utils::IDOK);
  Handle(FromLibrary);

  // Wrapping a standard exception shows only that exception's what(), not the wrapper's "bad".
  ClassLib::EExternalException FromStandard(
      "bad", std::make_exception_ptr(std::runtime_error("vector too long")));
  Boxes->Expect("Internal program error in Faultpost.exe!",
                Faultpost::ComposeInternalErrorText("vector too long"), Utils::IDOK);
  Handle(FromStandard);
  // Every scripted box was shown, one for each kind of exception.
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
}

} // namespace
