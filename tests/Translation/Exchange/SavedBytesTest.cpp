// Saves and exports keep their bytes: every fixture project is saved, saved
// again in full after it is opened, and exported to the language database and
// to a translator's file of each language, and each file must equal, byte for
// byte, the one kept in SavedBytes/ beside this test: the bytes that users
// have stored. A change that alters a single byte of them fails here.
//
// To write the kept files anew (only for a deliberate change of a format),
// run this test's cases with GLOSSDESK_WRITE_SAVED_BYTES=1 set:
//   GLOSSDESK_WRITE_SAVED_BYTES=1 TranslationExchangeTests --gtest_filter='SavedBytes*'
// (the program is in build/test/bin).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/FormUtils.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/LanguageDBExport.h"
#include "Include/Cpp/Translation/TranslatorsFile.h"
#include "tests/Translation/ProjectTour.h"
#include "tests/support/SampleProject.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Translation::TTranslationProject;

bool Writing() {
  const char* Value = std::getenv("GLOSSDESK_WRITE_SAVED_BYTES");
  return Value != nullptr && std::string(Value) == "1";
}

// Compares the file at Path with the kept file Name (or keeps it, when
// writing).
void ExpectKeptBytes(const std::string& Path, const std::string& Name) {
  const std::string Kept = std::string(SAVED_BYTES) + "/" + Name;
  const std::string Bytes = TestSupport::ReadWholeFile(Path);
  ASSERT_FALSE(Bytes.empty()) << Path;
  if (Writing()) {
    TestSupport::WriteWholeFile(Kept, Bytes);
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(Kept)) << Kept;
  const std::string Expected = TestSupport::ReadWholeFile(Kept);
  if (Bytes == Expected)
    return;
  std::size_t First = 0;
  while (First < Bytes.size() && First < Expected.size() && Bytes[First] == Expected[First])
    ++First;
  ADD_FAILURE() << Name << ": " << Bytes.size() << " bytes against " << Expected.size()
                << " kept; first difference at byte " << First;
}

// Every file a user stores from Project, under Name: the saved project, the
// project opened and saved again in full, the language database and a
// translator's file of each translated language.
void ExpectKeptSavesAndExports(TTranslationProject& Project,
                               const TestSupport::TScratchFolder& Folder, const std::string& Name) {
  Project.Close();
  const std::string Saved = Folder / (Name + ".ctrprj");
  ASSERT_TRUE(Project.Copy(Saved));
  ExpectKeptBytes(Saved, Name + ".ctrprj");
  if (Project.GetType() == TTranslationProject::TRANSLATION_PROJECT) {
    // A project without a text to export makes no database, and none is kept.
    const std::string Database = Folder / (Name + ".cldb");
    if (Translation::LanguageDBExport::ExportLanguageDB(Project, Database))
      ExpectKeptBytes(Database, Name + ".cldb");
    else
      EXPECT_FALSE(std::filesystem::exists(std::string(SAVED_BYTES) + "/" + Name + ".cldb"));
    for (int Index = 0; Index < Project.LanguageCount(); ++Index) {
      const std::string Lang = Project.GetLanguage(Index);
      const std::string Exported = Folder / (Name + "." + Lang + ".ctrf");
      ASSERT_TRUE(Translation::TranslatorsFile::ExportTranslatorsFile(Lang, Project, Exported));
      ExpectKeptBytes(Exported, Name + "." + Lang + ".ctrf");
    }
  }

  // Read back and written again whole: the readers and the writers meet.
  const std::string Reopened = Folder / (Name + ".reopened.ctrprj");
  std::filesystem::copy_file(Saved, Reopened);
  TTranslationProject Again{FileUtils::TFileName(Reopened)};
  Again.GetImpl()->MarkAllChanged();
  Again.Close();
  const std::string Resaved = Folder / (Name + ".resaved.ctrprj");
  ASSERT_TRUE(Again.Copy(Resaved));
  ExpectKeptBytes(Resaved, Name + ".resaved.ctrprj");
}

// Texts that meet every choice of the writer: markup characters, quotes,
// tabs, every kind of line end, white space at the ends and in runs (kept in
// a CDATA section), a "]]>" that cannot stand inside one, characters XML
// forbids, bytes that are no UTF-8, and text beyond ASCII.
const std::vector<std::string>& AwkwardTexts() {
  static const std::vector<std::string> Texts = {
      "plain",
      "a & b < c > d \"quoted\" 'single'",
      "two\r\nlines",
      "lone\nfeed and lone\rreturn",
      "  blanks at the ends  ",
      "runs   of\t\tblanks",
      "ends in ]]> and ]]> twice",
      "]]>",
      "tab\tinside",
      std::string("control\x01\x02 chars\x1f"),
      std::string("not utf-8 \xff\xfe here"),
      "Grüße, 日本語, emoji \xF0\x9F\x98\x80",
      "\r\n",
      "trailing line end\r\n",
      "]]>  blanks after",
      "  ]]>",
      "x]]>]]>y  z",
      "]]]]>>",
      "\t",
      " ",
      "a\r\n\r\nb",
      "ends in two line ends\r\n\r\n",
  };
  return Texts;
}

void AddAwkwardItems(TTranslationProject& Project) {
  const std::vector<std::string>& Texts = AwkwardTexts();
  Project.AddLanguage("de");
  Project.AddLanguage("ja");
  Project.SetLabel(TUnicode(Texts[1]));
  Project.SetComment(TUnicode(Texts[3]));
  Project.AddForm("Awkward");
  Translation::TFormPointer Form = Project.GetForm(0);
  Form->SetCaption("", Texts[4]);
  Form->SetCaption("de", Texts[6]);
  Translation::TTextListPointer List = Project.AddTextList();
  List->SetLabel(TUnicode(Texts[2]));
  List->SetComment(TUnicode(Texts[5]));
  Translation::TMessageListPointer Messages = Project.AddMessageList();
  for (std::size_t Index = 0; Index < Texts.size(); ++Index) {
    const std::string Number = std::to_string(Index);
    const std::string& Value = Texts[Index];
    const std::string& Other = Texts[(Index + 5) % Texts.size()];
    Translation::TComponent Component("Component" + Number, "TLabel");
    Component.SetCaption("", TUnicode(Value));
    Component.SetHint("ja", TUnicode(Other));
    Form->AddComponent(Component);

    Translation::TText Text("Text" + Number);
    Text.SetText("", TUnicode(Value));
    Text.SetText("de", TUnicode(Other));
    Text.SetNote("ja", TUnicode(Value));
    Text.SetVersion("de", static_cast<int>(Index) + 1);
    Text.SetLabel(TUnicode(Other));
    Text.SetComment(TUnicode(Value));
    Text.SetMultiLine(Index % 2 == 0);
    Text.SetEnabled(Index % 3 != 0);
    List->Add(Text);

    Translation::TMessage Message("Message" + Number);
    Message.SetTitle("", TUnicode(Other));
    Message.SetMessage("", TUnicode(Value));
    Message.SetMessage("ja", TUnicode(Other));
    Messages->Add(Message);
  }
}

struct TBuiltFixture {
  const char* Name;
  std::function<void(TTranslationProject&)> Fill;
};

void PrintTo(const TBuiltFixture& Fixture, std::ostream* Stream) {
  *Stream << Fixture.Name;
}

class SavedBytes : public ::testing::TestWithParam<TBuiltFixture> {};

TEST_P(SavedBytes, SavesAndExportsKeepTheirBytes) {
  const TestSupport::TScratchFolder Folder;
  TTranslationProject Project{FileUtils::TFileName(Folder / "work.ctrprj"), "en"};
  GetParam().Fill(Project);
  ExpectKeptSavesAndExports(Project, Folder, GetParam().Name);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SavedBytes,
    ::testing::Values(
        TBuiltFixture{"tour", ProjectTour::AddEveryItem}, TBuiltFixture{"awkward", AddAwkwardItems},
        TBuiltFixture{"sample",
                      [](TTranslationProject& Project) {
                        TestSupport::SampleProject::TSize Size;
                        Size.Forms = 3;
                        Size.Components = 12;
                        Size.TextLists = 2;
                        Size.Texts = 40;
                        Size.MessageLists = 2;
                        Size.Messages = 15;
                        // As the kept files were written; the hints' bytes
                        // are compared at full size by
                        // scripts/compare-saved-bytes.sh.
                        Size.Hints = false;
                        TestSupport::SampleProject::Fill(Project, Size);
                      }},
        TBuiltFixture{
            "forms",
            [](TTranslationProject& Project) {
              Project.AddLanguage("de");
              for (const char* File : {"Main.dfm", "Options.dfm", "Latin.dfm", "Unicode.dfm"}) {
                std::set<std::string> NewComponents;
                Translation::FormUtils::ImportForm(
                    Project, NewComponents,
                    FileUtils::TFileName(std::string(EXCHANGE_FORMS) + "/" + File));
              }
            }}),
    [](const ::testing::TestParamInfo<TBuiltFixture>& Info) {
      return std::string(Info.param.Name);
    });

// The files of the fuzz targets' seeds: projects and translator's files
// written by hand or by older code, opened and saved in full.
class SavedBytesOfSeeds : public ::testing::TestWithParam<const char*> {};

TEST_P(SavedBytesOfSeeds, SavesAndExportsKeepTheirBytes) {
  const TestSupport::TScratchFolder Folder;
  const std::string Seed = std::string(FUZZ_CORPUS) + "/" + GetParam();
  const std::string Work = Folder / "work.ctrprj";
  std::filesystem::copy_file(Seed, Work);
  TTranslationProject Project{FileUtils::TFileName(Work)};
  Project.GetImpl()->MarkAllChanged();
  std::string Name = GetParam();
  std::replace(Name.begin(), Name.end(), '/', '.');
  ExpectKeptSavesAndExports(Project, Folder, Name);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SavedBytesOfSeeds,
                         ::testing::Values("ProjectFileFuzz/empty", "ProjectFileFuzz/forms-images",
                                           "ProjectFileFuzz/messages",
                                           "ProjectFileFuzz/texts-components",
                                           "ProjectFileFuzz/translators",
                                           "TranslatorsFileFuzz/exported-fr",
                                           "TranslatorsFileFuzz/translated"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                           std::string Name = Info.param;
                           for (char& C : Name)
                             if (C == '/' || C == '-')
                               C = '_';
                           return Name;
                         });

} // namespace
