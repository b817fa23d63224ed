// Forms imported from form-description files into a project: a new form
// from a file with the format's features, re-imports that keep the project's
// work, and the forms common to several files.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/FormUtils.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/Translation/Exchange/WarningRecorder.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/ScratchFolder.h"

using namespace Translation;
using Translation::FormUtils::ImportCommonForms;
using Translation::FormUtils::ImportForm;

namespace {

// Tests the import of form-description files into a TTranslationProject through ImportForm and
// ImportCommonForms, comparing the whole resulting form as text. Each test gets a scratch folder,
// a new project file p.ctrprj in it, a warning recorder whose Take result the tests compare, and a
// NewComponents set that imports fill with 'Form:Component' keys. Describe renders the form and
// one line per component, and Component fetches one component to edit or to read its translations.
// Re-import tests close the project, drop it and open it again from its file before importing once
// more. FORMS is the folder of the sample form files, given by EXCHANGE_FORMS.
const std::string FORMS = EXCHANGE_FORMS;

// A component as "ID:Type label='...' caption='...' hint='...' flags vN",
// flags: M multi-line caption, C caption shown, H hint shown, U hint uses
// caption, D disabled.
std::string Describe(TConstComponentPointer Component) {
  // Flags come in the fixed order M, C, H, U, D, so 'CHU' means a shown caption and a shown hint
  // that uses the caption; with no flag, two spaces stand before the version.
  std::string Flags;
  Flags += Component->GetMultiLineCaption() ? "M" : "";
  Flags += Component->GetShowCaption() ? "C" : "";
  Flags += Component->GetShowHint() ? "H" : "";
  Flags += Component->GetHintUsesCaption() ? "U" : "";
  Flags += Component->GetEnabled() ? "" : "D";
  // Caption, hint and version are read with an empty language argument.
  return Component->GetID() + ":" + Component->GetType() + " label='" +
         Component->GetLabel().Get() + "' caption='" + Component->GetCaption("").Get() +
         "' hint='" + Component->GetHint("").Get() + "' " + Flags + " v" +
         std::to_string(Component->GetVersion(""));
}

class FormImport : public ::testing::Test {
protected:
  // The project is made in the scratch folder with "en"; reopening tests use the one-argument
  // constructor on the same file.
  FormImport() : Project(std::make_unique<TTranslationProject>(Folder / "p.ctrprj", "en")) {}

  std::string Form(const std::string& Name) const { return FORMS + "/" + Name; }
  // A form file of Lines (CR LF ends) in the scratch folder.
  std::string Write(const std::string& Name, const std::string& Lines) {
    // Each newline becomes CR LF, so "end" plus a newline is written as "end" plus CR LF.
    std::string Text;
    for (const char Character : Lines)
      Text += Character == '\n' ? std::string("\r\n") : std::string(1, Character);
    TestSupport::WriteWholeFile(Folder / Name, Text);
    return Folder / Name;
  }
  // The form's caption, label and version, then one line per component.
  std::string Describe(const std::string& ID) const {
    // The const reference makes the const GetFormIndex and GetForm overloads be used.
    const TTranslationProject& Const = *Project;
    const int Index = Const.GetFormIndex(ID);
    // A negative index, for a form the project lacks, gives "no form".
    if (Index < 0)
      return "no form";
    const TConstFormPointer Form = Const.GetForm(Index);
    std::string Result = Form->GetID() + " label='" + std::string(Form->GetLabel()) +
                         "' caption='" + std::string(Form->GetCaption("")) + "' v" +
                         std::to_string(Form->GetVersion("")) + "\n";
    // The global qualifier reaches the free Describe, which this member hides.
    for (int Component = 0; Component < Form->ComponentCount(); ++Component)
      Result += ::Describe(Form->GetComponent(Component)) + "\n";
    return Result;
  }
  TComponentPointer Component(const std::string& Form, const std::string& ID) {
    TFormPointer Owner = Project->GetForm(Form);
    // The index is not checked, so the component must exist.
    return Owner->GetComponent(Owner->GetComponentIndex(ID));
  }

  TestSupport::TScratchFolder Folder;
  ExchangeTests::TWarningRecorder Warnings;
  std::unique_ptr<TTranslationProject> Project;
  // Tests clear it before an import whose additions they check.
  std::set<std::string> NewComponents;
};

// Expected description of Main.dfm: Address keeps a CR LF inside its caption and has M, OKBtn has
// U with its hint equal to its caption, HelpBtn, whose caption equals its name, lacks C, and
// PrintBtn has only D.
const std::string MAIN_FORM =
    "MainForm label='MainForm' caption='Order \xE2\x84\x96 \xE2\x84\x96 - Customer's view' v1\n"
    "Logo:TImage label='Logo' caption='' hint='Our logo' H v1\n"
    "NoteLabel:TLabel label='NoteLabel' caption='This note is long enough that the designer "
    "wrapped it over several lines of the file; it says \"don't panic\".' hint='' C v1\n"
    "Address:TMemo label='Address' caption='Main street 1\r\n12345 Town' hint='' MC v1\n"
    "Kind:TComboBox label='Kind' caption='' hint='Kind of customer' H v1\n"
    "Orders:TListView label='Orders' caption='Date' hint='' C v1\n"
    "OKBtn:TButton label='OKBtn' caption='OK' hint='OK' CHU v1\n"
    "HelpBtn:TButton label='HelpBtn' caption='HelpBtn' hint='Shows the help' H v1\n"
    "PrintBtn:TButton label='PrintBtn' caption='Print' hint='' D v1\n"
    "StreetLabel:TLabel label='StreetLabel' caption='Street:' hint='' C v1\n"
    "File1:TMenuItem label='File1' caption='&File' hint='' C v1\n"
    "Open1:TMenuItem label='Open1' caption='&Open...\tCtrl+O' hint='' C v1\n"
    "Exit1:TMenuItem label='Exit1' caption='E&xit' hint='' C v1\n";

TEST_F(FormImport, NewFormFromAFileWithTheFormatsFeatures) {
  EXPECT_EQ(ImportForm(*Project, NewComponents, Form("Main.dfm")), "MainForm");
  EXPECT_EQ(Warnings.Take(), "");
  EXPECT_EQ(Describe("MainForm"), MAIN_FORM);
  EXPECT_EQ(NewComponents,
            (std::set<std::string>{"MainForm:Logo", "MainForm:NoteLabel", "MainForm:Address",
                                   "MainForm:Kind", "MainForm:Orders", "MainForm:OKBtn",
                                   "MainForm:HelpBtn", "MainForm:PrintBtn", "MainForm:StreetLabel",
                                   "MainForm:File1", "MainForm:Open1", "MainForm:Exit1"}));
  // Importing a new form marks the project modified.
  EXPECT_TRUE(Project->IsModified());
}

TEST_F(FormImport, ReimportChangesNothing) {
  ASSERT_EQ(ImportForm(*Project, NewComponents, Form("Main.dfm")), "MainForm");
  // Close comes before reset, then the same file is opened again, so the second import runs on a
  // loaded project.
  Project->Close();
  Project.reset();
  Project = std::make_unique<TTranslationProject>(Folder / "p.ctrprj");
  NewComponents.clear();
  EXPECT_EQ(ImportForm(*Project, NewComponents, Form("Main.dfm")), "MainForm");
  EXPECT_EQ(Describe("MainForm"), MAIN_FORM);
  // Nothing new and no modification: the re-import found every component and text equal.
  EXPECT_TRUE(NewComponents.empty());
  EXPECT_FALSE(Project->IsModified());
}

TEST_F(FormImport, ReimportKeepsTheProjectsWork) {
  Write("F.dfm", "object F: TForm\n  Caption = 'First'\n"
                 "  object Button1: TButton\n    Caption = 'Go'\n  end\n"
                 "  object Old: TLabel\n    Caption = 'Old name'\n  end\n"
                 "  object Fresh: TLabel\n    Caption = 'Untouched so far'\n  end\nend\n");
  ASSERT_EQ(ImportForm(*Project, NewComponents, Folder / "F.dfm"), "F");
  // The project's own work, a form label, a DE caption and a comment, which the re-import must
  // keep.
  Project->GetForm("F")->SetLabel("My form");
  Component("F", "Button1")->SetCaption("DE", "Los");
  Component("F", "Button1")->SetComment("checked");
  // A component whose source version is 0 again takes the file's texts.
  Component("F", "Fresh")->SetVersion("", 0);
  NewComponents.clear();
  // The designer renamed Old, changed a class, a caption and the form's caption.
  Write("F.dfm", "object F: TForm\n  Caption = 'Second'\n"
                 "  object BUTTON1: TBitBtn\n    Caption = 'Go now'\n  end\n"
                 "  object Renamed: TLabel\n    Caption = 'Old name'\n  end\n"
                 "  object Fresh: TLabel\n    Caption = 'Taken'\n    Hint = 'Taken'\n  end\nend\n");
  ASSERT_EQ(ImportForm(*Project, NewComponents, Folder / "F.dfm"), "F");
  // The form keeps 'First' and 'My form' rather than 'Second'; BUTTON1 matches Button1 whatever
  // the case, keeps its ID and caption 'Go' but takes the class TBitBtn; Fresh, at version 0,
  // takes caption and hint 'Taken', hence CHU; Old is gone and Renamed comes last as a new
  // component.
  EXPECT_EQ(Describe("F"), "F label='My form' caption='First' v1\n"
                           "Button1:TBitBtn label='Button1' caption='Go' hint='' C v1\n"
                           "Fresh:TLabel label='Fresh' caption='Taken' hint='Taken' CHU v1\n"
                           "Renamed:TLabel label='Renamed' caption='Old name' hint='' C v1\n");
  EXPECT_EQ(Component("F", "Button1")->GetCaption("DE").Get(), "Los");
  EXPECT_EQ(Component("F", "Button1")->GetComment().Get(), "checked");
  // Only Renamed is new; Button1 and Fresh count as existing.
  EXPECT_EQ(NewComponents, (std::set<std::string>{"F:Renamed"}));
}

TEST_F(FormImport, FormLabelIsGivenOnlyWhenEmpty) {
  // A form added by hand at version 2 is not at version 0, so the file's caption is not taken and
  // stays empty; only the label, empty before, becomes the ID 'F'.
  Project->AddForm("F");
  Project->GetForm("F")->SetVersion("", 2);
  Write("F.dfm", "object F: TForm\n  Caption = 'From file'\nend\n");
  ASSERT_EQ(ImportForm(*Project, NewComponents, Folder / "F.dfm"), "F");
  EXPECT_EQ(Describe("F"), "F label='F' caption='' v2\n");
}

TEST_F(FormImport, SameNameTwiceGivesOneComponent) {
  Write("F.dfm", "object F: TForm\n"
                 "  object B: TButton\n    Caption = 'First'\n  end\n"
                 "  object B: TSpeedButton\n    Caption = 'Second'\n  end\nend\n");
  ASSERT_EQ(ImportForm(*Project, NewComponents, Folder / "F.dfm"), "F");
  // Of the two objects named B, the class TSpeedButton comes from the second and the caption
  // 'First' from the first.
  EXPECT_EQ(Describe("F"), "F label='F' caption='' v1\n"
                           "B:TSpeedButton label='B' caption='First' hint='' C v1\n");
}

TEST_F(FormImport, InheritedFormsAndCharacterSets) {
  // Each file gives its own form, and every text is expected in UTF-8 whatever the file's
  // character set.
  EXPECT_EQ(ImportForm(*Project, NewComponents, Form("Options.dfm")), "OptionsForm");
  EXPECT_EQ(Describe("OptionsForm"),
            "OptionsForm label='OptionsForm' caption='Options' v1\n"
            "OKBtn:TButton label='OKBtn' caption='Save' hint='' C v1\n"
            "Units:TRadioGroup label='Units' caption='Metric\r\nImperial' hint='' MC v1\n");
  EXPECT_EQ(ImportForm(*Project, NewComponents, Form("Unicode.dfm")), "Greeting");
  EXPECT_EQ(Describe("Greeting"),
            "Greeting label='Greeting' caption='Gr\xC3\xBC\xC3\x9F"
            "e' v1\n"
            "Smile:TLabel label='Smile' caption='Smile \xF0\x9F\x98\x80' hint='' C v1\n");
  EXPECT_EQ(ImportForm(*Project, NewComponents, Form("Latin.dfm")), "Latin");
  EXPECT_EQ(Describe("Latin"),
            "Latin label='Latin' caption='Caf\xC3\xA9 \xE2\x80\x93 10 \xE2\x82\xAC' v1\n"
            "R\xC3\xA9sum\xC3\xA9:TLabel label='R\xC3\xA9sum\xC3\xA9' caption='Na\xC3\xAFve' "
            "hint='' C v1\n");
  EXPECT_EQ(Warnings.Take(), "");
}

TEST_F(FormImport, FilesThatGiveNothing) {
  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  const TCase Cases[] = {
      {"empty", ""},
      {"binary", std::string("\xFF\x0A\x00TPF0\x06TForm1\x05"
                             "Form1",
                             20)},
      {"no object", "Caption = 'x'\r\n"},
      {"form without a name", "object : TForm\r\n  Caption = 'x'\r\n  object B: TButton\r\n    "
                              "Caption = 'y'\r\n  end\r\nend\r\n"},
  };
  for (const TCase& Case : Cases) {
    TestSupport::WriteWholeFile(Folder / "x.dfm", Case.Bytes);
    EXPECT_EQ(ImportForm(*Project, NewComponents, Folder / "x.dfm"), "") << Case.Name;
  }
  // A file that does not exist gives "" too.
  EXPECT_EQ(ImportForm(*Project, NewComponents, Folder / "gone.dfm"), "");
  // None of these files adds a form, a component, a warning or a modification.
  EXPECT_EQ(Project->FormCount(), 0);
  EXPECT_TRUE(NewComponents.empty());
  EXPECT_FALSE(Project->IsModified());
  EXPECT_EQ(Warnings.Take(), "");
}

TEST_F(FormImport, ObjectsWithoutValidNamesAreLeftOutWithAWarning) {
  const std::string File =
      Write("F.dfm", "object F: TForm\n  object 2nd: TButton\n    Caption = 'x'\n  end\n"
                     "  object TLabel\n    Caption = 'y'\n  end\n"
                     "  object Good: TLabel\n    Caption = 'z'\n  end\nend\n");
  // '2nd' is left out because it starts with a digit and is listed with its line; 'object TLabel'
  // has no name and is left out without being listed.
  ASSERT_EQ(ImportForm(*Project, NewComponents, File), "F");
  EXPECT_EQ(Describe("F"),
            "F label='F' caption='' v1\nGood:TLabel label='Good' caption='z' hint='' C v1\n");
  // The object without a name is the designer's own and no fault.
  EXPECT_EQ(Warnings.Take(),
            "Import Forms: Some objects of the form '" + File +
                "' were not imported because their names or classes are not valid:\n"
                "'2nd' (line 2)");
}

TEST_F(FormImport, LongListsOfObjectsLeftOutAreCut) {
  struct TCase {
    int Bad;     // objects whose names are no identifiers
    int Unnamed; // objects without a name
    std::string List;
  };
  std::string Ten;
  for (int Index = 0; Index < 10; ++Index)
    Ten += "\n'" + std::to_string(Index) + "x' (line " + std::to_string(2 + 3 * Index) + ")";
  // At most ten names are listed, then 'and N more': 11 bad objects give one more, 2500 give 2490
  // more; unnamed objects are neither listed nor counted, so 10000 of them alone give no warning.
  const TCase Cases[] = {
      {0, 10000, ""},
      {10, 0, Ten},
      {11, 0, Ten + "\nand 1 more"},
      {2500, 10000, Ten + "\nand 2490 more"},
  };
  for (const TCase& Case : Cases) {
    std::string Text = "object F: TForm\n";
    for (int Index = 0; Index < Case.Bad; ++Index)
      Text += "  object " + std::to_string(Index) + "x: TButton\n    Caption = 'x'\n  end\n";
    for (int Index = 0; Index < Case.Unnamed; ++Index)
      Text += "  object TMenuItem\n    Caption = 'x'\n  end\n";
    // F.dfm is written anew for each case and imported again into the same project.
    const std::string File = Write("F.dfm", Text + "end\n");
    ASSERT_EQ(ImportForm(*Project, NewComponents, File), "F");
    EXPECT_EQ(Warnings.Take(),
              Case.List.empty() ? std::string()
                                : "Import Forms: Some objects of the form '" + File +
                                      "' were not imported because their names or classes are not "
                                      "valid:" +
                                      Case.List)
        << Case.Bad << " " << Case.Unnamed;
  }
}

// Used both as the Reason of ImportForm and at the end of a common-forms warning.
const std::string CUT_OFF =
    "the file ends inside an object or a value, so it is not complete.\nIt may have "
    "been cut off while it was copied or saved; please import the whole file.";

TEST_F(FormImport, FileCutOffLeavesTheProjectAsItWas) {
  ASSERT_EQ(ImportForm(*Project, NewComponents, Form("Main.dfm")), "MainForm");
  Component("MainForm", "Exit1")->SetCaption("DE", "Beenden");
  Project->Close();
  Project.reset();
  Project = std::make_unique<TTranslationProject>(Folder / "p.ctrprj");
  NewComponents.clear();
  // The designer's file cut at half its length: the components past the cut
  // would be erased with their translations.
  const std::string Whole = TestSupport::ReadWholeFile(Form("Main.dfm"));
  TestSupport::WriteWholeFile(Folder / "Main.dfm", Whole.substr(0, Whole.size() / 2));
  std::string Reason;
  // The import gives no form ID, fills Reason and leaves the loaded form, its DE caption and the
  // modified state untouched.
  EXPECT_EQ(ImportForm(*Project, NewComponents, Folder / "Main.dfm", &Reason), "");
  EXPECT_EQ(Reason, CUT_OFF);
  EXPECT_EQ(Warnings.Take(), "");
  EXPECT_EQ(Describe("MainForm"), MAIN_FORM);
  EXPECT_EQ(Component("MainForm", "Exit1")->GetCaption("DE").Get(), "Beenden");
  EXPECT_TRUE(NewComponents.empty());
  EXPECT_FALSE(Project->IsModified());
}

TEST_F(FormImport, ReasonsOfFilesThatGiveNothing) {
  std::string UTF16 = "\xFF\xFE";
  // UTF16 is the byte-order mark FF FE followed by each character and a zero byte, little-endian
  // UTF-16 of a small form.
  for (const char Character : std::string("object F: TForm\r\nend\r\n"))
    UTF16 += std::string{Character, '\0'};
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::string Reason;
  };
  const TCase Cases[] = {
      {"cut off", "object F: TForm\r\n  object B: TButton\r\n    Caption = 'x'\r\n  end\r\n",
       CUT_OFF},
      {"carriage returns", "object F: TForm\r  Caption = 'x'\rend\r",
       "its lines end with carriage returns alone, which form files do not use.\nPlease store the "
       "form "
       "with CR LF or LF line ends."},
      {"UTF-16", UTF16,
       "it is stored as UTF-16 text, which form files do not use.\nPlease store the form as UTF-8 "
       "or "
       "ANSI text."},
      {"binary",
       std::string("\xFF\x0A\x00TPF0\x06TForm1\x05"
                   "Form1",
                   20),
       "it was not a valid form file.\nPlease make sure that the form has been stored in text "
       "mode."},
      {"empty", "", ""},
  };
  for (const TCase& Case : Cases) {
    TestSupport::WriteWholeFile(Folder / "x.dfm", Case.Bytes);
    // 'unchanged' shows that Reason is written in every case, the empty file's "" too.
    std::string Reason = "unchanged";
    EXPECT_EQ(ImportForm(*Project, NewComponents, Folder / "x.dfm", &Reason), "") << Case.Name;
    EXPECT_EQ(Reason, Case.Reason) << Case.Name;
  }
  EXPECT_EQ(Project->FormCount(), 0);
  EXPECT_FALSE(Project->IsModified());
  EXPECT_EQ(Warnings.Take(), "");
}

TEST_F(FormImport, FormsOfOtherCodePages) {
  const std::string Settings =
      "Settings label='Settings' caption='\xD0\x9D\xD0\xB0\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9"
      "\xD0\xBA\xD0\xB8' v1\n"
      "SaveBtn:TButton label='SaveBtn' caption='\xD0\xA1\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD"
      "\xD0\xB8\xD1\x82\xD1\x8C' hint='\xD0\xA1\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB8"
      "\xD1\x82\xD1\x8C \xD0\xBD\xD0\xB0\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9\xD0\xBA\xD0\xB8' "
      "CH v1\n"
      "Mode:TRadioGroup label='Mode' caption='\xD0\x91\xD1\x8B\xD1\x81\xD1\x82\xD1\x80\xD1\x8B"
      "\xD0\xB9\r\n\xD0\xA2\xD0\xBE\xD1\x87\xD0\xBD\xD1\x8B\xD0\xB9' hint='' MC v1\n";
  // Raw bytes of Windows-1251, and the same texts as codes.
  for (const char* File : {"Cyrillic.dfm", "CyrillicCodes.dfm"}) {
    // Each file gets a fresh project, so both imports make Settings anew instead of re-importing
    // into it.
    Project = std::make_unique<TTranslationProject>(Folder / (std::string(File) + ".ctrprj"), "en");
    EXPECT_EQ(ImportForm(*Project, NewComponents, Form(File)), "Settings") << File;
    EXPECT_EQ(Describe("Settings"), Settings) << File;
  }
  // GBK: raw bytes, and codes with a trail byte in the ASCII range.
  EXPECT_EQ(ImportForm(*Project, NewComponents, Form("Chinese.dfm")), "MainWin");
  EXPECT_EQ(Describe("MainWin"),
            "MainWin label='MainWin' caption='\xE4\xB8\xBB\xE7\xAA\x97\xE5\x8F\xA3' v1\n"
            "OkBtn:TButton label='OkBtn' caption='\xE7\xA1\xAE\xE5\xAE\x9A "
            "\xE4\xB8\x82' hint='' C v1\n");
  EXPECT_EQ(Warnings.Take(), "");
}

// A designer that writes code points writes every character code as one,
// #128 to #255 too: a file with any code above 255 is read so, whatever
// code page its font names.
TEST_F(FormImport, FormsWrittenWithCodePoints) {
  const struct {
    const char* File;
    const char* ID;
    std::string Described;
  } Cases[] = {
      // Shift-JIS would make #215 a half-width katakana.
      {"JapaneseCodePoints.dfm", "Settings",
       "Settings label='Settings' caption='\xE8\xA8\xAD\xE5\xAE\x9A' v1\n"
       "SizeLbl:TLabel label='SizeLbl' caption='\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA: "
       "10\xC3\x97"
       "20' hint='' C v1\n"},
      // GBK would join #176 and the C after it into one character.
      {"ChineseCodePoints.dfm", "Climate",
       "Climate label='Climate' caption='\xE5\xAE\xA4\xE5\x86\x85' v1\n"
       "TempLbl:TLabel label='TempLbl' caption='25\xC2\xB0\x43' hint='' C v1\n"},
  };
  // Both cases import into the same project, each under its own form ID.
  for (const auto& Case : Cases) {
    EXPECT_EQ(ImportForm(*Project, NewComponents, Form(Case.File)), Case.ID) << Case.File;
    EXPECT_EQ(Describe(Case.ID), Case.Described) << Case.File;
  }
  EXPECT_EQ(Warnings.Take(), "");
}

// Common forms --------------------------------------------------------------

class CommonForms : public FormImport {
protected:
  // The names go into a set, so the order given does not matter; the call returns the common form
  // ID, or "" on failure.
  std::string Import(const std::vector<std::string>& Files) {
    std::set<FileUtils::TFileName> Names;
    for (const std::string& File : Files)
      Names.insert(File);
    return ImportCommonForms(*Project, NewComponents, Names);
  }
  // A form F whose components have the given captions (name, caption) and
  // the hint "h", which keeps an object with an empty caption.
  std::string File(const std::string& Name, const std::string& FormCaption,
                   const std::vector<std::pair<std::string, std::string>>& Components) {
    std::string Text = "object F: TForm\n  Caption = '" + FormCaption + "'\n";
    for (const auto& [ID, Caption] : Components)
      Text +=
          "  object " + ID + ": TLabel\n    Caption = '" + Caption + "'\n    Hint = 'h'\n  end\n";
    return Write(Name, Text + "end\n");
  }
};

TEST_F(CommonForms, IdenticalFilesGiveWhatOneFileGives) {
  std::filesystem::copy_file(Form("Main.dfm"), Folder / "a.dfm");
  std::filesystem::copy_file(Form("Main.dfm"), Folder / "b.dfm");
  EXPECT_EQ(Import({Folder / "a.dfm", Folder / "b.dfm"}), "MainForm");
  EXPECT_EQ(Describe("MainForm"), MAIN_FORM);
  // The second identical copy adds nothing: the twelve new components are those of one import.
  EXPECT_EQ(NewComponents.size(), 12u);
  EXPECT_EQ(Warnings.Take(), "");
}

TEST_F(CommonForms, DifferencesAreJoinedAndDisableTheComponent) {
  File("a.dfm", "Main",
       {{"Both", "OK"}, {"OnlyA", "a"}, {"Empty", "OK"}, {"Filled", ""}, {"Same", "s"}});
  File("B.dfm", "Main window", {{"Same", "s"}, {"Filled", "OK"}, {"Empty", ""}, {"Both", "Okay"}});
  File("c.dfm", "Main", {{"Both", "OK"}, {"Same", "s"}, {"Empty", ""}, {"Filled", ""}});
  // The base is a.dfm, the name that sorts first without regard to case.
  EXPECT_EQ(Import({Folder / "c.dfm", Folder / "B.dfm", Folder / "a.dfm"}), "F");
  // Differing texts are joined with spaces in sorted order a, B, c, so the form caption is 'Main
  // Main window Main' and Both 'OK Okay OK'; empty captions are not joined, so Empty and Filled
  // get 'OK' alone; each component that differs gets D, Same does not, and OnlyA, missing in two
  // files, is left out.
  EXPECT_EQ(Describe("F"), "F label='F' caption='Main Main window Main' v1\n"
                           "Both:TLabel label='Both' caption='OK Okay OK' hint='h' CHD v1\n"
                           "Empty:TLabel label='Empty' caption='OK' hint='h' CHD v1\n"
                           "Filled:TLabel label='Filled' caption='OK' hint='h' CHD v1\n"
                           "Same:TLabel label='Same' caption='s' hint='h' CH v1\n");
  EXPECT_EQ(NewComponents, (std::set<std::string>{"F:Both", "F:Empty", "F:Filled", "F:Same"}));
}

TEST_F(CommonForms, ExistingComponentsKeepTheirWorkAndUncommonOnesGo) {
  File("a.dfm", "Main", {{"Kept", "x"}, {"Gone", "g"}});
  ASSERT_EQ(ImportForm(*Project, NewComponents, Folder / "a.dfm"), "F");
  NewComponents.clear();
  File("b.dfm", "Main", {{"Kept", "y"}});
  EXPECT_EQ(Import({Folder / "a.dfm", Folder / "b.dfm"}), "F");
  // Kept keeps its caption 'x' from the first import and gets no D, although b.dfm says 'y'; Gone,
  // missing in b.dfm, is removed.
  EXPECT_EQ(Describe("F"),
            "F label='F' caption='Main' v1\nKept:TLabel label='Kept' caption='x' hint='h' CH v1\n");
  // Kept already existed, so nothing is new.
  EXPECT_TRUE(NewComponents.empty());
}

TEST_F(CommonForms, FilesThatEndTheImport) {
  File("a.dfm", "Main", {{"B", "x"}});
  Write("other.dfm", "object G: TForm\nend\n");
  TestSupport::WriteWholeFile(Folder / "b-binary.dfm", std::string("\xFF\x0A\x00TPF0", 7));
  TestSupport::WriteWholeFile(Folder / "b-empty.dfm", "");
  // This file stops before its closing end lines.
  Write("b-cut.dfm", "object F: TForm\n  object B: TLabel\n    Caption = 'x'\n");
  struct TCase {
    std::string Second;
    std::string Warning;
  };
  const std::string Failed = "Import common forms failed: ";
  // Each case pairs the valid a.dfm with one file that ends the import; b-gone.dfm is never
  // written.
  const TCase Cases[] = {
      {Folder / "other.dfm",
       Failed + "Was unable to import the forms because they didn't have a common form ID."},
      {Folder / "b-binary.dfm",
       Failed + "Was unable to import the form '" + (Folder / "b-binary.dfm") +
           "', it was not a valid form file.\nPlease make sure that the form has been "
           "stored in text mode."},
      {Folder / "b-empty.dfm",
       Failed + "Was unable to import the form '" + (Folder / "b-empty.dfm") + "'."},
      {Folder / "b-cut.dfm",
       Failed + "Was unable to import the form '" + (Folder / "b-cut.dfm") + "', " + CUT_OFF},
      {Folder / "b-gone.dfm",
       Failed + "Was unable to import the form '" + (Folder / "b-gone.dfm") + "'."},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(Import({Folder / "a.dfm", Case.Second}), "") << Case.Second;
    EXPECT_EQ(Warnings.Take(), Case.Warning);
  }
  // No failed import leaves a form, though a.dfm alone is valid.
  EXPECT_EQ(Project->FormCount(), 0);
  EXPECT_TRUE(NewComponents.empty());
  // A single file is refused as an invariant failure with this condition and message.
  EXPECT_INVARIANT(Import({Folder / "a.dfm"}), "FormFiles.size()>1",
                   "There must at least be two forms to import.");
}

} // namespace
