// The language database of a project: which values go in, under which keys,
// in which order and with which text per language; the projects that get a
// warning instead of a file.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/LanguageDBExport.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/System/Files.h"
#include "tests/Translation/Exchange/WarningRecorder.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LanguageDatabase.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SmallDisk.h"

using namespace Translation;
using Translation::LanguageDBExport::ExportLanguageDB;

namespace {

using TestSupport::FileBytes::Load;

// The languages of a database file, read independently of the writer: each
// as "CODE: key=text; key=text" on a line of its own.
std::string Languages(const std::string& Bytes) {
  // Tables come in the order the reader returns them. Within a table the first pair follows a
  // single blank and each later one follows "; ", so a language with no strings prints as just
  // "CODE:".
  std::string Result;
  for (const TestSupport::TLanguageTable& Table : TestSupport::ReadLanguageDatabase(Bytes)) {
    Result += Table.Code + ":";
    for (std::size_t Index = 0; Index < Table.Strings.size(); ++Index)
      Result += (Index == 0 ? " " : "; ") + Table.Strings[Index].first + "=" +
                Table.Strings[Index].second;
    Result += "\n";
  }
  return Result;
}

// Public: the cases of a table prepare the project through it.
class LanguageDBExport : public ::testing::Test {
public:
  // Each test starts from a project file p.ctrprj in its own scratch folder, with "en" as the
  // default language. ProjectsThatMakeNoDatabase replaces this project for each of its cases.
  LanguageDBExport() : Project(std::make_unique<TTranslationProject>(Folder / "p.ctrprj", "en")) {}

  // Exports to Path, keeping the failure.
  bool ExportTo(const std::string& Path) {
    // The third argument is passed empty. The result converts to true only when the export
    // succeeded, and its failure is kept so that Told can report it after the call.
    const TSaveResult Exported = ExportLanguageDB(*Project, Path, {});
    Failure = TestSupport::FailureOf(Exported);
    return static_cast<bool>(Exported);
  }
  // The failure of the last export as "<kind>: <reason>", empty when there
  // was none; the export itself shows no box.
  std::string Told() {
    // Told looks up each failure kind with at, which throws for a kind not listed here. A kind
    // added later therefore makes Told fail loudly instead of printing an empty word.
    static const std::map<TSaveFailure::TKind, std::string> Kinds = {
        {TSaveFailure::NONE, ""},
        {TSaveFailure::DISK_FULL, "disk full"},
        {TSaveFailure::FILE_ERROR, "file error"},
        {TSaveFailure::REFUSED, "refused"},
        {TSaveFailure::NOT_CONFIRMED, "not confirmed"}};
    // Take empties the recorder, so each box is reported once. Any box text is appended to the
    // result, so every comparison with a plain "<kind>: <reason>" string also checks that no box
    // was shown.
    const std::string Boxes = Warnings.Take();
    return Kinds.at(Failure.Kind) + (Failure.Reason.empty() ? "" : ": " + Failure.Reason) +
           (Boxes.empty() ? "" : " and the box " + Boxes);
  }
  // Exports to db.cldb; the languages of the file, or "no file".
  std::string Export() {
    // A failed export that still left a file at Dest prints differently from "no file". The
    // refusal cases thus check that nothing was written.
    if (!ExportTo(Dest()))
      return std::filesystem::exists(Dest()) ? "false, but a file" : "no file";
    // The file is read back through the separate reader in Languages, so the writer's own code
    // never judges its output.
    return Languages(TestSupport::ReadWholeFile(Dest()));
  }
  std::string Dest() const { return Folder / "db.cldb"; }
  // The names in the folder of Dest, in order.
  std::vector<std::string> FileNames() const {
    std::vector<std::string> Names;
    // directory_iterator gives no fixed order, hence the sort, which lets two listings be
    // compared.
    for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path()))
      Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  // The caption is set under the empty language code, the source text. With the default empty
  // caption the form gives no key of its own.
  TFormPointer AddForm(const std::string& ID, const std::string& Caption = "") {
    Project->AddForm(ID);
    TFormPointer Form = Project->GetForm(ID);
    Form->SetCaption("", Caption);
    return Form;
  }
  // The pointer returned is fetched from the form after adding, as its last component, rather than
  // built from the local value.
  TComponentPointer AddComponent(TFormPointer Form, const std::string& ID,
                                 const std::string& Caption, const std::string& Hint = "") {
    TComponent Component(ID, "TButton");
    Component.SetCaption("", Caption);
    Component.SetHint("", Hint);
    Form->AddComponent(Component);
    return Form->GetComponent(Form->ComponentCount() - 1);
  }
  // As with components, the returned pointer is the list's last entry, read back after Add.
  TTextPointer AddText(TTextListPointer List, const std::string& ID, const std::string& Source) {
    TText Text(ID);
    Text.SetText("", Source);
    List->Add(Text);
    return List->Get(List->Count() - 1);
  }
  // The title and the message are both set under the empty code, so they act as source texts.
  TMessagePointer AddMessage(TMessageListPointer List, const std::string& ID,
                             const std::string& Title, const std::string& Message) {
    TMessage Item(ID);
    Item.SetTitle("", Title);
    Item.SetMessage("", Message);
    List->Add(Item);
    return List->Get(List->Count() - 1);
  }

  // Members are destroyed in reverse order, so Project goes before Warnings and before the scratch
  // folder it was created in.
  TestSupport::TScratchFolder Folder;
  ExchangeTests::TWarningRecorder Warnings;
  TSaveFailure Failure;
  std::unique_ptr<TTranslationProject> Project;
};

// The expected line fixes the walk. Each form gives its caption, then per component its caption
// ($C) and hint ($H), then its text lists, then its message lists with title ($T) and message
// ($M). After all forms come the project's own texts and messages. MainForm has no caption, so no
// "#MainForm" key appears, and Label1's empty hint gives no $H.
TEST_F(LanguageDBExport, KeysAndOrderOfOnePass) {
  Project->SetID("Demo");
  TFormPointer About = AddForm("AboutForm", "About");
  AddComponent(About, "OKBtn", "OK", "Close");
  TTextListPointer FormTexts = About->AddTextList();
  AddText(FormTexts, "Credits", "Made by us");
  AddMessage(About->AddMessageList(), "Thanks", "Thank you", "For using it");
  // A form without a caption still gives its components.
  TFormPointer Main = AddForm("MainForm");
  AddComponent(Main, "Label1", "Name:");
  TTextListPointer Texts = Project->AddTextList();
  AddText(Texts, "Hello", "Hello!");
  AddMessage(Project->AddMessageList(), "NoFile", "Error", "The file is gone.");
  Project->SetVersion(4);
  Project->SetBackVersion(2);

  EXPECT_EQ(Export(), "en: #AboutForm=About; #AboutForm:OKBtn$C=OK; #AboutForm:OKBtn$H=Close; "
                      "Credits=Made by us; !Thanks$T=Thank you; !Thanks$M=For using it; "
                      "#MainForm:Label1$C=Name:; Hello=Hello!; !NoFile$T=Error; "
                      "!NoFile$M=The file is gone.\n");
  EXPECT_EQ(Told(), "");
  const std::string Bytes = TestSupport::ReadWholeFile(Dest());
  // At offset 24 the file holds the project ID followed by a zero byte.
  EXPECT_EQ(Bytes.substr(24, 5), std::string("Demo\0", 5));
  // The version 4 and back version 2 set above come back at offsets 88 and 92. The two bytes at 97
  // hold 10, the number of strings in the expected line.
  EXPECT_EQ(Load(Bytes, 88, 4), 4u);
  EXPECT_EQ(Load(Bytes, 92, 4), 2u);
  EXPECT_EQ(Load(Bytes, 97, 2), 10u);
}

// Deselecting the language at index 1 removes fr from the file: "Oui" appears nowhere in the
// expected output.
TEST_F(LanguageDBExport, LanguagesAndTheirTexts) {
  Project->AddLanguage("de");
  Project->AddLanguage("fr");
  Project->AddLanguage("sv");
  Project->SetLanguageSelected(1, false);
  TTextListPointer Texts = Project->AddTextList();
  TTextPointer Yes = AddText(Texts, "Yes", "Yes");
  // Texts here are set under upper-case codes while the languages were added in lower case. The
  // expected output shows the de text read anyway.
  Yes->SetText("DE", "Ja");
  Yes->SetText("FR", "Oui");
  // Under the default language's own code nothing is read.
  Yes->SetText("EN", "Yeah");
  // No has a Swedish text only, so de falls back to the source "No" and sv gets "Nej".
  AddText(Texts, "No", "No")->SetText("sv", "Nej");
  // No source text: absent from every language.
  TTextPointer Empty = AddText(Texts, "Empty", "x");
  // Clearing the source text drops the item from every language, even de, which still holds
  // "Leer".
  Empty->SetText("", "");
  Empty->SetText("DE", "Leer");
  EXPECT_EQ(Export(), "en: Yes=Yes; No=No\n"
                      "de: Yes=Ja; No=No\n"
                      "sv: Yes=Yes; No=Nej\n");
}

// Items that keep a value on one line export it as they show it, a line
// break as a blank; multi-line ones keep their breaks. The source value and a
// language's value both broken tests that neither overwrites the other.
TEST_F(LanguageDBExport, OneLineValuesLoseTheirLineBreaks) {
  // Each two-character "\r\n" of a one-line item becomes one blank, so "Form\r\ncaption" exports
  // as "Form caption". The form caption and message titles are flattened here without any flag
  // set. Hints and message bodies keep their breaks.
  Project->AddLanguage("de");
  TFormPointer Form = AddForm("F", "Form\r\ncaption");
  Form->SetCaption("de", "Formular\r\nTitel");
  TComponentPointer OneLine = AddComponent(Form, "One", "Cap\r\ntion", "Hi\r\nnt");
  OneLine->SetMultiLineCaption(false);
  OneLine->SetCaption("de", "Be\r\nschriftung");
  // Many has no German caption, so de repeats the source "Cap\r\ntion" with the break intact.
  AddComponent(Form, "Many", "Cap\r\ntion")->SetMultiLineCaption(true);
  TTextListPointer Texts = Project->AddTextList();
  TTextPointer Single = AddText(Texts, "Single", "Two\r\nlines");
  Single->SetMultiLine(false);
  Single->SetText("de", "Zwei\r\nZeilen");
  AddText(Texts, "Multi", "Two\r\nlines")->SetMultiLine(true);
  AddMessage(Project->AddMessageList(), "M", "Ti\r\ntle", "Text\r\nbody");

  EXPECT_EQ(Export(), "en: #F=Form caption; #F:One$C=Cap tion; #F:One$H=Hi\r\nnt; "
                      "#F:Many$C=Cap\r\ntion; Single=Two lines; Multi=Two\r\nlines; "
                      "!M$T=Ti tle; !M$M=Text\r\nbody\n"
                      "de: #F=Formular Titel; #F:One$C=Be schriftung; #F:One$H=Hi\r\nnt; "
                      "#F:Many$C=Cap\r\ntion; Single=Zwei Zeilen; Multi=Two\r\nlines; "
                      "!M$T=Ti tle; !M$M=Text\r\nbody\n");
}

// Walking the cases through the expected output: Hidden still exports both keys, but de gets the
// source values, not the "-de" ones. Uses takes the caption as its hint in both languages.
// UsesHidden exports "Save" for both keys in every language. NoCaption gives no key at all.
// HintOnly, whose caption is empty, gives only $H.
TEST_F(LanguageDBExport, ComponentFlagsChooseTheTexts) {
  Project->AddLanguage("de");
  TFormPointer Form = AddForm("F");
  struct TCase {
    const char* ID;
    bool ShowCaption, ShowHint, HintUsesCaption;
    const char* Caption;
    const char* Hint;
  };
  const TCase Cases[] = {
      {"Shown", true, true, false, "Open", "Opens"},
      {"Hidden", false, false, false, "Open", "Opens"},
      {"Uses", true, true, true, "Save", "ignored"},
      {"UsesHidden", false, true, true, "Save", "ignored"},
      {"NoCaption", true, true, true, "", "ignored"},
      {"HintOnly", true, true, false, "", "Tip"},
  };
  for (const TCase& Case : Cases) {
    TComponentPointer Component = AddComponent(Form, Case.ID, Case.Caption, Case.Hint);
    Component->SetShowCaption(Case.ShowCaption);
    Component->SetShowHint(Case.ShowHint);
    Component->SetHintUsesCaption(Case.HintUsesCaption);
    // A German caption is only set where a source caption exists, so NoCaption and HintOnly stay
    // without a caption in every language.
    if (*Case.Caption != '\0')
      Component->SetCaption("DE", std::string(Case.Caption) + "-de");
    Component->SetHint("DE", std::string(Case.Hint) + "-de");
  }
  EXPECT_EQ(Export(),
            "en: #F:Shown$C=Open; #F:Shown$H=Opens; #F:Hidden$C=Open; #F:Hidden$H=Opens; "
            "#F:Uses$C=Save; #F:Uses$H=Save; #F:UsesHidden$C=Save; #F:UsesHidden$H=Save; "
            "#F:HintOnly$H=Tip\n"
            "de: #F:Shown$C=Open-de; #F:Shown$H=Opens-de; #F:Hidden$C=Open; #F:Hidden$H=Opens; "
            "#F:Uses$C=Save-de; #F:Uses$H=Save-de; #F:UsesHidden$C=Save; #F:UsesHidden$H=Save; "
            "#F:HintOnly$H=Tip-de\n");
}

// Linked takes Target's own values (Cancel, Stops, German Abbrechen) but not Far's. Target's own
// entry takes Far's caption and, since Far has no hint, loses its $H key. ToBlank and Blank give
// no keys at all, because the lent caption is empty. TextOnly, with an empty title, gives only its
// $M.
TEST_F(LanguageDBExport, LinksLendValuesOneStep) {
  Project->AddLanguage("de");
  TFormPointer First = AddForm("A");
  TFormPointer Second = AddForm("B");
  TComponentPointer Target = AddComponent(Second, "Target", "Cancel", "Stops");
  Target->SetCaption("DE", "Abbrechen");
  Target->SetShowHint(false);
  TComponentPointer Far = AddComponent(Second, "Far", "Far away");
  TComponentPointer Blank = AddComponent(Second, "Blank", "");
  TComponentPointer Linked = AddComponent(First, "Linked", "own caption", "own hint");
  Linked->SetLink(Target->GetIDRef());
  Target->SetLink(Far->GetIDRef());
  AddComponent(First, "ToBlank", "own")->SetLink(Blank->GetIDRef());

  TTextListPointer Texts = Project->AddTextList();
  TTextPointer Source = AddText(Texts, "Source", "Text");
  Source->SetText("DE", "Text-de");
  // Borrower sits in form A's own text list, so its key follows A's components and comes before
  // form B.
  AddText(First->AddTextList(), "Borrower", "mine")->SetLink(Source->GetIDRef());

  TMessageListPointer Messages = Project->AddMessageList();
  TMessagePointer Lender = AddMessage(Messages, "Lender", "Lent title", "Lent text");
  AddMessage(Messages, "TitleOnly", "own title", "own text")->SetTitleLink(Lender->GetIDRef());
  AddMessage(Messages, "TextOnly", "", "own text")->SetMessageLink(Lender->GetIDRef());

  // Target's own entry takes Far's values: Linked does not follow on to Far.
  EXPECT_EQ(Export(),
            "en: #A:Linked$C=Cancel; #A:Linked$H=Stops; Borrower=Text; #B:Target$C=Far away; "
            "#B:Far$C=Far away; Source=Text; !Lender$T=Lent title; !Lender$M=Lent text; "
            "!TitleOnly$T=Lent title; !TitleOnly$M=own text; !TextOnly$M=Lent text\n"
            "de: #A:Linked$C=Abbrechen; #A:Linked$H=Stops; Borrower=Text-de; #B:Target$C=Far away; "
            "#B:Far$C=Far away; Source=Text-de; !Lender$T=Lent title; !Lender$M=Lent text; "
            "!TitleOnly$T=Lent title; !TitleOnly$M=own text; !TextOnly$M=Lent text\n");
}

// A linked text usually has no source text of its own: it takes its
// target's values in every language.
TEST_F(LanguageDBExport, ALinkedTextWithoutOwnTextTakesItsTargets) {
  // Bare is exported although its source text is empty, because the link supplies one in every
  // language.
  Project->AddLanguage("de");
  TTextListPointer Texts = Project->AddTextList();
  TTextPointer Source = AddText(Texts, "Source", "Text");
  Source->SetText("DE", "Text-de");
  AddText(Texts, "Bare", "")->SetLink(Source->GetIDRef());
  EXPECT_EQ(Export(), "en: Source=Text; Bare=Text\nde: Source=Text-de; Bare=Text-de\n");
}

// A linked component takes its target's flags as well as its values: the
// linking component's own flags, here always the opposite, count for nothing.
TEST_F(LanguageDBExport, ALinkedComponentTakesItsTargetsFlags) {
  // Reading the cases: a target with ShowCaption false sends the source "Open" to de, and one with
  // ShowHint false sends the source "Opens". With HintUsesCaption the hint repeats whichever
  // caption the flags chose, as in C and D.
  Project->AddLanguage("de");
  TFormPointer Targets = AddForm("T");
  TFormPointer Links = AddForm("L");
  struct TCase {
    const char* ID;
    bool ShowCaption, ShowHint, HintUsesCaption; // the target's
    const char* German;                          // the linked entries in "de"
  };
  const TCase Cases[] = {
      {"A", false, true, false, "#L:A$C=Open; #L:A$H=Opens-de"},
      {"B", true, false, false, "#L:B$C=Open-de; #L:B$H=Opens"},
      {"C", true, true, true, "#L:C$C=Open-de; #L:C$H=Open-de"},
      {"D", false, false, true, "#L:D$C=Open; #L:D$H=Open"},
  };
  std::string Expected;
  for (const TCase& Case : Cases) {
    TComponentPointer Target = AddComponent(Targets, Case.ID, "Open", "Opens");
    Target->SetCaption("DE", "Open-de");
    Target->SetHint("DE", "Opens-de");
    Target->SetShowCaption(Case.ShowCaption);
    Target->SetShowHint(Case.ShowHint);
    Target->SetHintUsesCaption(Case.HintUsesCaption);
    TComponentPointer Linked = AddComponent(Links, Case.ID, "own", "own hint");
    Linked->SetShowCaption(!Case.ShowCaption);
    Linked->SetShowHint(!Case.ShowHint);
    Linked->SetHintUsesCaption(!Case.HintUsesCaption);
    Linked->SetLink(Target->GetIDRef());
    Expected += std::string(Expected.empty() ? "" : "; ") + Case.German;
  }
  const std::string Languages = Export();
  // Adding 5 skips the "\nde: " prefix. Form L is added after form T, so the linked entries must
  // end the German line, hence the "\n" after Expected.
  const std::string German = Languages.substr(Languages.find("\nde: ") + 5);
  EXPECT_NE(German.find(Expected + "\n"), std::string::npos) << German;
}

TEST_F(LanguageDBExport, ExistingFileIsReplaced) {
  AddText(Project->AddTextList(), "T", "t");
  // A 500-byte file sits at Dest before the export.
  TestSupport::WriteWholeFile(Dest(), std::string(500, 'x'));
  EXPECT_EQ(Export(), "en: T=t\n");
  // The file size must be exactly what one short text needs, so no 'x' byte of the old 500 remains
  // after the replacement.
  EXPECT_EQ(TestSupport::ReadWholeFile(Dest()).size(), 99u + 10u + 4u);
}

TEST_F(LanguageDBExport, ProjectsThatMakeNoDatabase) {
  struct TCase {
    const char* Name;
    void (*Prepare)(LanguageDBExport&);
    std::string Warning;
  };
  const std::string Refused = "refused: The language database was not exported because ";
  const TCase Cases[] = {
      {"empty project", [](LanguageDBExport&) {},
       Refused + "the translation project holds no text to export."},
      {"empty lists",
       [](LanguageDBExport& T) {
         T.AddForm("F");
         T.Project->AddTextList();
         // The empty lists case holds a form without a caption, an empty text list, and a text
         // whose source was cleared. None of them yields a string.
         T.AddText(T.Project->AddTextList(), "Blank", "x")->SetText("", "");
       },
       Refused + "the translation project holds no text to export."},
      {"back version above version",
       [](LanguageDBExport& T) {
         T.AddForm("F", "c");
         T.Project->SetVersion(2);
         T.Project->SetBackVersion(3);
       },
       Refused + "its version numbers cannot be stored: the Version is 2 and the Back Version is "
                 "3. Both must be 0 or greater, and the Back Version cannot be greater than the "
                 "Version."},
      {"shared keys",
       [](LanguageDBExport& T) {
         // Form "A:B" with component C and form "A" with component "B:C" both give "#A:B:C$C". The
         // form "X:Y" caption gives "#X:Y" and component Y of X gives "#X:Y$C", which stay
         // distinct, so only one key is listed.
         T.AddComponent(T.AddForm("A:B"), "C", "one");
         T.AddComponent(T.AddForm("A"), "B:C", "two");
         T.AddForm("X:Y", "x");
         T.AddComponent(T.AddForm("X"), "Y", "y");
       },
       Refused + "several items give the same key; an ID that holds \":\" can do that. The keys:\n"
                 "#A:B:C$C"},
  };
  for (const TCase& Case : Cases) {
    // Each case gets a fresh project. "no file" holds only because no earlier case wrote Dest,
    // which all cases share.
    Project =
        std::make_unique<TTranslationProject>(Folder / (std::string(Case.Name) + ".ctrprj"), "en");
    Case.Prepare(*this);
    EXPECT_EQ(Export(), "no file") << Case.Name;
    EXPECT_EQ(Told(), Case.Warning) << Case.Name;
  }
}

TEST_F(LanguageDBExport, MoreStringsThanALanguageHolds) {
  TTextListPointer Texts = Project->AddTextList();
  // 0x10000 texts is 65536, one more than a language may hold.
  for (int Index = 0; Index < 0x10000; ++Index)
    AddText(Texts, 'T' + std::to_string(Index), "x");
  EXPECT_EQ(Export(), "no file");
  EXPECT_EQ(Told(), "refused: The language database was not exported because it "
                    "would hold 65536 strings per language, and a language database holds "
                    "at most 65535.");
  // Erasing one text leaves exactly 65535, which the export accepts and stores as 0xFFFF at offset
  // 97.
  Texts->Erase(0);
  ASSERT_TRUE(ExportTo(Dest()));
  EXPECT_EQ(Load(TestSupport::ReadWholeFile(Dest()), 97, 2), 0xFFFFu);
}

TEST_F(LanguageDBExport, FullDiskLeavesNoFile) {
  std::filesystem::create_directory(Folder / "small");
  // The small disk holds 64 KiB, less than the 100 KiB text needs. When it cannot be mounted, the
  // test is skipped with the reason.
  TestSupport::TSmallDisk Disk(Folder / "small", 64 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  AddText(Project->AddTextList(), "Big", std::string(100 * 1024, 'x'));
  EXPECT_FALSE(ExportTo(Folder / "small/db.cldb"));
  EXPECT_EQ(Told(), std::string("disk full: ") + TSaveFailure::DISK_FULL_TEXT);
  // No partial file may be left where the new database was to go.
  EXPECT_FALSE(std::filesystem::exists(Folder / "small/db.cldb"));
}

// The new database is made beside the user's old one, which stays as it was
// when the new one cannot be completed.
TEST_F(LanguageDBExport, FullDiskKeepsTheOldFile) {
  std::filesystem::create_directory(Folder / "small");
  TestSupport::TSmallDisk Disk(Folder / "small", 64 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  const std::string Old = Folder / "small/db.cldb";
  TestSupport::WriteWholeFile(Old, "the database shipped last month");
  AddText(Project->AddTextList(), "Big", std::string(100 * 1024, 'x'));
  EXPECT_FALSE(ExportTo(Old));
  EXPECT_EQ(Told(), std::string("disk full: ") + TSaveFailure::DISK_FULL_TEXT);
  EXPECT_EQ(TestSupport::ReadWholeFile(Old), "the database shipped last month");
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder / "small"))
    Names.push_back(Entry.path().filename().string());
  // Besides the old content staying intact, the folder lists only db.cldb, so nothing of the new
  // file remains beside it.
  EXPECT_EQ(Names, std::vector<std::string>{"db.cldb"});
}

// The database is written a piece of 1 MiB at a time. One write that fails
// once, whichever piece it holds, fails the export: the old file stays as it
// was and nothing of the new one is left beside it.
TEST_F(LanguageDBExport, OneFailedPieceFailsTheExport) {
  // A text of 1.5 MiB makes the file span two pieces, starting at byte 0 and at byte 1 << 20.
  AddText(Project->AddTextList(), "Big", std::string(3 * (1 << 20) / 2, 'x'));
  // These are static so that the observer, a lambda without captures, can reach them.
  static std::int64_t FailingPiece;
  static bool Failed;
  for (const std::int64_t Piece : {0, 1}) {
    SCOPED_TRACE("piece " + std::to_string(Piece));
    TestSupport::WriteWholeFile(Dest(), "the database shipped last month");
    // Shifting by 20 turns the piece number into its byte offset: 0 or 1048576.
    FailingPiece = Piece << 20;
    Failed = false;
    Platform::Testing::SetFileCallObserver(
        [](Platform::Testing::TFileService Service, int, std::int64_t Position) {
          // Failed limits the injected error to the first write at that position. The export
          // failing thus shows that one failed write is enough.
          if (Service == Platform::Testing::TFileService::Write && Position == FailingPiece &&
              !Failed) {
            Failed = true;
            Platform::Testing::InjectFailureAtCall(Platform::Testing::FileCallCount(), EIO, true);
          }
        });
    const std::vector<std::string> Before = FileNames();
    const bool Exported = ExportTo(Dest());
    // Failures are cleared before any ASSERT can return early, so they cannot reach later tests.
    Platform::Testing::ClearFileFailures();
    // Without a write starting exactly at that offset, the checks below would prove nothing about
    // that piece.
    ASSERT_TRUE(Failed) << "no write at that position";
    EXPECT_FALSE(Exported);
    EXPECT_EQ(Told(),
              "file error: Error occured using the file \"" + Dest() + "\". " + std::strerror(EIO));
    EXPECT_EQ(TestSupport::ReadWholeFile(Dest()), "the database shipped last month");
    // Equal listings before and after show that no leftover of the new file sits beside Dest.
    EXPECT_EQ(FileNames(), Before);
  }
  // Without a failure the same export succeeds.
  EXPECT_TRUE(ExportTo(Dest()));
}

// A project file written elsewhere may tick more languages than a database
// holds; the export refuses it instead of ending the program.
TEST_F(LanguageDBExport, MoreLanguagesThanADatabaseHolds) {
  AddText(Project->AddTextList(), "T", "t");
  // Codes run "aa", "ab" and onward, skipping "en", until 255 languages are added. With the
  // default language that makes the 256 the message reports.
  for (int Index = 0; Project->LanguageCount() < 255; ++Index) {
    const std::string Code = {static_cast<char>('a' + Index / 26),
                              static_cast<char>('a' + Index % 26)};
    if (Code != "en")
      Project->AddLanguage(Code);
  }
  EXPECT_EQ(Export(), "no file");
  EXPECT_EQ(Told(), "refused: The language database was not exported because it "
                    "would hold 256 languages, and a language database holds at most 255.");
  // Deselecting one language brings the total to 255, the most allowed. The byte at offset 96 then
  // reads 255.
  Project->SetLanguageSelected(7, false);
  ASSERT_TRUE(ExportTo(Dest()));
  EXPECT_EQ(Load(TestSupport::ReadWholeFile(Dest()), 96, 1), 255u);
}

TEST_F(LanguageDBExport, FolderThatCannotTakeTheFile) {
  AddText(Project->AddTextList(), "T", "t");
  // Only the start of the message is compared, since the system's reason after the path can
  // differ.
  EXPECT_FALSE(ExportTo(Folder / "missing/db.cldb"));
  const std::string Warning = Told();
  EXPECT_EQ(Warning.rfind(
                "file error: Error occured using the file \"" + (Folder / "missing/db.cldb"), 0),
            0u)
      << Warning;
}

TEST_F(LanguageDBExport, FileInUseIsABrokenPrecondition) {
  AddText(Project->AddTextList(), "T", "t");
  TestSupport::WriteWholeFile(Dest(), "held");
  // Holder keeps Dest open with SHARE_NONE for the rest of the test. The export is expected to
  // break its invariant with the condition "CanOverwriteFile(Dest)" and the given message, not to
  // return a failure.
  FileUtils::TFile Holder(Dest(), FileUtils::TFile::OPEN_READ_WRITE, FileUtils::TFile::SHARE_NONE);
  EXPECT_INVARIANT(ExportTo(Dest()), "CanOverwriteFile(Dest)",
                   "Cannot overwrite the file '" + Dest() + "'.");
}

} // namespace
