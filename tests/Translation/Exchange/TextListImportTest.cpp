// Text lists made from XML files of Desc entries: the texts each entry
// gives, the entries and fields left out, and the files refused.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TextListUtils.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/Translation/Exchange/WarningRecorder.h"
#include "tests/support/ScratchFolder.h"

using Translation::TConstTextListPointer;
using Translation::TConstTextPointer;
using Translation::TTranslationProject;
using Translation::TextListUtils::ImportTextList;

namespace {

// Tests ImportTextList by writing XML into a file in the scratch folder, importing it into the
// fixture's project and reading back the newest text list as one line per text. Each Desc entry
// gives one text per attribute or child element, with ID "entryID$field" and label "entryID
// field". The cases cover file order, line ends turned into CRLF, labels taken from file names,
// entries and fields left out, and refused files. Warnings are taken after each import, so each
// case sees only its own.
const std::string SKIPPED = "Import Text List: Some fields could not be imported because of "
                            "missing/invalid IDs or duplicating attributes/elements.";

class TextListImport : public ::testing::Test {
protected:
  // Folder is declared before Project, so it already exists when the project's file path is built
  // here.
  TextListImport() : Project(std::make_unique<TTranslationProject>(Folder / "p.ctrprj", "en")) {}

  // Imports Xml from a file named Name; the result of the import.
  bool Import(const std::string& Xml, const std::string& Name = "Texts.xml") {
    // The file name matters: the new list's label is this name without ".xml", as "Menu Texts.xml"
    // gives "Menu Texts".
    TestSupport::WriteWholeFile(Folder / Name, Xml);
    return ImportTextList(*Project, Folder / Name);
  }
  TConstTextListPointer LastList() const {
    // Going through a const reference picks the const GetTextList, which yields a
    // TConstTextListPointer. It needs at least one list, or the index is -1.
    const TTranslationProject& Const = *Project;
    return Const.GetTextList(Const.TextListCount() - 1);
  }
  // The texts of the last list as "ID|label|text|enabled|multi-line|version" lines.
  std::string Texts() const {
    std::string Result;
    const TConstTextListPointer List = LastList();
    for (int Index = 0; Index < List->Count(); ++Index) {
      const TConstTextPointer Text = List->Get(Index);
      Result += Text->GetID() + "|" + Text->GetLabel().Get() + "|" + Text->GetText("").Get() + "|" +
                (Text->GetEnabled() ? "on" : "off") + "|" +
                (Text->GetMultiLine() ? "multi" : "single") + "|" +
                std::to_string(Text->GetVersion("")) + "\n";
    }
    return Result;
  }

  TestSupport::TScratchFolder Folder;
  ExchangeTests::TWarningRecorder Warnings;
  std::unique_ptr<TTranslationProject> Project;
};

TEST_F(TextListImport, EntriesBecomeTextsInFileOrder) {
  ASSERT_TRUE(Import("<?xml version=\"1.0\"?>\n"
                     "<Texts>\n"
                     "  <Desc ID=\"Open\" Label=\"Open...\"/>\n"
                     "  <Other ID=\"Ignored\" Label=\"x\"/>\n"
                     "  <Desc ID=\"Save\" Label=\"Save\" Hint=\"Saves the file\">\n"
                     "    <Description>  Writes the\n  file.  </Description>\n"
                     "    <Details><![CDATA[  Kept\n  as it is.  ]]></Details>\n"
                     "  </Desc>\n"
                     "</Texts>\n",
                     "Menu Texts.xml"));
  EXPECT_EQ(Warnings.Take(), "");
  EXPECT_EQ(Project->TextListCount(), 1);
  EXPECT_EQ(LastList()->GetLabel(), "Menu Texts");
  // Attributes are single-line and child elements multi-line. Only the Hint text comes out
  // disabled. Every text starts at version 1, and Other entries give nothing.
  EXPECT_EQ(Texts(), "Open$Label|Open Label|Open...|on|single|1\n"
                     "Save$Label|Save Label|Save|on|single|1\n"
                     "Save$Hint|Save Hint|Saves the file|off|single|1\n"
                     // Character data keeps its line breaks and blanks as a CDATA
                     // section does.
                     "Save$Description|Save Description|  Writes the\r\n  file.  |on|multi|1\n"
                     "Save$Details|Save Details|  Kept\r\n  as it is.  |on|multi|1\n");
  EXPECT_TRUE(Project->IsModified());
}

TEST_F(TextListImport, MultiLineValuesKeepTheirLineBreaksAndBlanks) {
  struct TCase {
    const char* Value; // the text of a Note element
    const char* Text;
  };
  const TCase Cases[] = {
      {"\n    First line\n    second line\n  ", "\r\n    First line\r\n    second line\r\n  "},
      {"a\r\nb\rc", "a\r\nb\r\nc"},
      {"  one  two  ", "  one  two  "},
      {"x &amp; y&#10;z &lt;<![CDATA[ & ]]>end ", "x & y\r\nz < & end "},
      {"before <!-- c --> after", "before  after"},
      {"line\n\n\nafter blank lines", "line\r\n\r\n\r\nafter blank lines"},
  };
  for (const TCase& Case : Cases) {
    // Each case gets a fresh project, so Texts() lists only that case's entry. &Case - Cases is
    // the case's index, which keeps the project file names apart.
    Project = std::make_unique<TTranslationProject>(
        Folder / (std::string("m") + std::to_string(&Case - Cases) + ".ctrprj"), "en");
    ASSERT_TRUE(Import(std::string("<R><Desc ID='A'><Note>") + Case.Value + "</Note></Desc></R>"))
        << Case.Value;
    EXPECT_EQ(Texts(), std::string("A$Note|A Note|") + Case.Text + "|on|multi|1\n") << Case.Value;
  }
  EXPECT_EQ(Warnings.Take(), "");
}

TEST_F(TextListImport, LabelFromTheFileName) {
  struct TCase {
    const char* File;
    const char* Label;
  };
  const TCase Cases[] = {
      {"Men\xC3\xBC Texte.xml", "Men\xC3\xBC Texte"},
      // A name that is not UTF-8 keeps what is.
      {"Men\xFC Texte.xml", "Men\xEF\xBF\xBD Texte"},
      {"\xC4rger \xE4.lst.xml", "\xEF\xBF\xBDrger \xEF\xBF\xBD.lst"},
  };
  for (const TCase& Case : Cases) {
    ASSERT_TRUE(Import("<R><Desc ID='L' Label='x'/></R>", Case.File)) << Case.File;
    EXPECT_EQ(LastList()->GetLabel().Get(), std::string(Case.Label)) << Case.File;
    // The project is replaced after each check. Otherwise the next file's ID 'L' would already be
    // in the project and be left out, as TextsOfTheProjectAreNotTakenAgain shows.
    Project = std::make_unique<TTranslationProject>(
        Folder / (std::string("l") + std::to_string(&Case - Cases) + ".ctrprj"), "en");
  }
}

TEST_F(TextListImport, EmptyValuesAreLeftOutWithoutAWord) {
  // The empty Label, the blank Hint and the whitespace-only Note are all dropped with no warning.
  // Only Tip remains.
  ASSERT_TRUE(
      Import("<R><Desc ID='A' Label='' Hint='   '><Note>\n\t</Note><Tip>t</Tip></Desc></R>"));
  EXPECT_EQ(Warnings.Take(), "");
  EXPECT_EQ(Texts(), "A$Tip|A Tip|t|on|multi|1\n");
}

TEST_F(TextListImport, EntriesAndFieldsLeftOutAreReportedOnce) {
  struct TCase {
    const char* Xml;
    const char* Texts;
  };
  const TCase Cases[] = {
      {"<R><Desc Label='no ID'/><Desc ID='B' Label='b'/></R>", "B$Label|B Label|b|on|single|1\n"},
      {"<R><Desc ID='  ' Label='blank'/><Desc ID='1a' Label='digit'/><Desc ID='_a' Label='x'/></R>",
       ""},
      // The same text ID again, in another case or with leading blanks.
      {"<R><Desc ID='C' Label='1'/><Desc ID='c' Label='2'/><Desc ID=' C' Label='3'/></R>",
       "C$Label|C Label|1|on|single|1\n"},
      // A child element named like an attribute that was imported.
      {"<R><Desc ID='D' Label='1'><Label>2</Label></Desc></R>", "D$Label|D Label|1|on|single|1\n"},
  };
  // Whatever is left out, the same single SKIPPED warning is expected, and the list is still
  // added. This holds even when it ends up empty, as in the second case, where a blank ID, one
  // starting with a digit and one starting with '_' are all refused.
  for (const TCase& Case : Cases) {
    Project = std::make_unique<TTranslationProject>(
        Folder / (std::string("q") + std::to_string(&Case - Cases) + ".ctrprj"), "en");
    EXPECT_TRUE(Import(Case.Xml)) << Case.Xml;
    EXPECT_EQ(Warnings.Take(), SKIPPED) << Case.Xml;
    EXPECT_EQ(Project->TextListCount(), 1) << Case.Xml;
    EXPECT_EQ(Texts(), Case.Texts) << Case.Xml;
  }
}

TEST_F(TextListImport, TrailingBlanksOfIDsKeepTextsApart) {
  // An ID with a trailing blank counts as a different ID, so both texts stay. The label joins "E "
  // and "Label" with a space, which gives two blanks.
  ASSERT_TRUE(Import("<R><Desc ID='E' Label='1'/><Desc ID='E ' Label='2'/></R>"));
  EXPECT_EQ(Warnings.Take(), "");
  EXPECT_EQ(Texts(), "E$Label|E Label|1|on|single|1\nE $Label|E  Label|2|on|single|1\n");
}

TEST_F(TextListImport, TextsOfTheProjectAreNotTakenAgain) {
  ASSERT_TRUE(Import("<R><Desc ID='F' Label='first'/></R>", "one.xml"));
  // 'f' matches the earlier 'F' regardless of case, so its Label is dropped with a warning. The
  // new Hint still goes into a second list labelled "two".
  ASSERT_TRUE(Import("<R><Desc ID='f' Label='again' Hint='new'/></R>", "two.xml"));
  EXPECT_EQ(Warnings.Take(), SKIPPED);
  EXPECT_EQ(Project->TextListCount(), 2);
  EXPECT_EQ(LastList()->GetLabel(), "two");
  EXPECT_EQ(Texts(), "f$Hint|f Hint|new|off|single|1\n");
}

TEST_F(TextListImport, FilesRefused) {
  struct TCase {
    const char* Xml;
    const char* Warning;
  };
  const TCase Cases[] = {
      {"<R>\n  <Group><Desc ID='A' Label='a'/></Group>\n</R>",
       "Import Failed: The file did not contain any Desc elements."},
      {"<R>\n  <Desc ID='A'>\n</R>",
       "Import Failed: Parsing failed at line 3 column 2 : mismatched tag"},
      {"", "Import Failed: Parsing failed at line 1 column 0 : no element found"},
      // Untrusted input: no document type declaration, so no entity expansion.
      {"<!DOCTYPE R [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;'>]>\n"
       "<R><Desc ID='A' Label='&b;'/></R>",
       nullptr},
  };
  for (const TCase& Case : Cases) {
    EXPECT_FALSE(Import(Case.Xml)) << Case.Xml;
    const std::string Warning = Warnings.Take();
    if (Case.Warning != nullptr)
      EXPECT_EQ(Warning, Case.Warning);
    else
      EXPECT_EQ(Warning.rfind("Import Failed: Parsing failed at line 1 column ", 0), 0u) << Warning;
  }
  // None of the refused files adds a list or marks the project modified.
  EXPECT_EQ(Project->TextListCount(), 0);
  EXPECT_FALSE(Project->IsModified());
}

TEST_F(TextListImport, FileGoneSinceItWasChosen) {
  // This calls ImportTextList directly, with no file written first, so the path does not exist.
  EXPECT_FALSE(ImportTextList(*Project, Folder / "gone.xml"));
  EXPECT_EQ(Warnings.Take(),
            "Import Failed: The file '" + (Folder / "gone.xml") + "' does not exist.");
  EXPECT_EQ(Project->TextListCount(), 0);
}

} // namespace
