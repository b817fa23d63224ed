// Components, texts and text lists through a real project file: every value
// comes back as it was set, awkward texts included; files of the older
// formats get numbers; a malformed element refuses the file.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ComponentImpl.h"
#include "Include/Cpp/Translation/Impl/TextImpl.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "tests/Translation/ItemFixtures.h"
#include "tests/Translation/ProjectFiles.h"

using namespace ProjectFiles;
using Translation::TComponent;
using Translation::TText;
using Translation::TTextListPointer;

namespace {

// DE and FR are the two languages the fixture adds, upper case as LanguageKey keys them. Describe
// reads every item under these three codes, so a value stored under any of them appears in the
// snapshot.
const char* const LANGUAGES[] = {"", "DE", "FR"};

// Texts that a careless reader or writer would change.
const std::string AWKWARD[] = {
    " leading and trailing ",
    "\ttabs\t",
    "\r\nstarts and ends with a line end\r\n",
    "\r\n",
    "line\r\n\r\nbreaks",
    "   ",
    "<&>\"' ]]> ]]]]>",
    "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",
    "a  b",
};

// Joins the four coordinates with commas. For example, Rect(3, 0, 100, 200) gives "3,0,100,200".
std::string Rect(int Left, int Top, int Right, int Bottom) {
  std::ostringstream Stream;
  Stream << Left << ',' << Top << ',' << Right << ',' << Bottom;
  return Stream.str();
}

// Every value of the item, as its public class gives it.
std::string Describe(const TText& Text) {
  std::ostringstream Stream;
  // Fields are separated by '|', so two snapshots differ whenever any single value differs. The
  // two flags are streamed side by side as 0/1 digits, so "01" means disabled and multi-line.
  Stream << Text.GetIDRef() << '|' << Text.GetID() << '|' << Text.GetLink() << '|'
         << Text.GetLabel().Get() << '|' << Text.GetEnabled() << Text.GetMultiLine() << '|'
         << Text.GetComment().Get() << '|' << Text.GetImage() << '|';
  int Left, Top, Right, Bottom;
  // GetImageRect fills its four out-parameters instead of returning a value.
  Text.GetImageRect(Left, Top, Right, Bottom);
  Stream << Rect(Left, Top, Right, Bottom);
  // Each language gets one text/note/version segment, so a value that lands under the wrong
  // language shows up in another segment.
  for (const char* Lang : LANGUAGES)
    Stream << '|' << Lang << ':' << Text.GetText(Lang).Get() << '/' << Text.GetNote(Lang).Get()
           << '/' << Text.GetVersion(Lang);
  return Stream.str();
}

std::string Describe(const TComponent& Component) {
  std::ostringstream Stream;
  // The five component flags are written together as one run of 0/1 digits, in the order of the
  // getters.
  Stream << Component.GetIDRef() << '|' << Component.GetID() << '|' << Component.GetType() << '|'
         << Component.GetLink() << '|' << Component.GetLabel().Get() << '|'
         << Component.GetEnabled() << Component.GetMultiLineCaption() << Component.GetShowCaption()
         << Component.GetShowHint() << Component.GetHintUsesCaption() << '|'
         << Component.GetComment().Get() << '|' << Component.GetImage() << '|';
  int Left, Top, Right, Bottom;
  Component.GetImageRect(Left, Top, Right, Bottom);
  Stream << Rect(Left, Top, Right, Bottom);
  for (const char* Lang : LANGUAGES)
    Stream << '|' << Lang << ':' << Component.GetCaption(Lang).Get() << '/'
           << Component.GetHint(Lang).Get() << '/' << Component.GetNote(Lang).Get() << '/'
           << Component.GetVersion(Lang);
  return Stream.str();
}

// The header line holds the list's number, label, comment and its image list's IDRef. After it
// comes one indented line per text, in list order, so a reordered list also changes the result.
std::string Describe(TTextListPointer List) {
  std::string Result = std::to_string(List->GetIDRef()) + '|' + List->GetLabel().Get() + '|' +
                       List->GetComment().Get() + '|' +
                       std::to_string(List->GetImageList()->GetIDRef());
  for (int Index = 0; Index < List->Count(); ++Index)
    Result += "\n  " + Describe(*List->Get(Index));
  return Result;
}

// Extends the fixture with direct access to the text list block inside the saved project file, so
// tests can read it or swap it for hand-written XML.
class ItemFileTest : public ItemTests::ItemTest {
protected:
  // Every item of the project.
  std::string Snapshot() {
    std::string Result;
    // The order is fixed: project lists first, then each form's components and lists. Equal
    // snapshots therefore also mean the items came back in the same order.
    for (int Index = 0; Index < Project->TextListCount(); ++Index)
      Result += "list " + Describe(Project->GetTextList(Index)) + "\n";
    for (int FormIndex = 0; FormIndex < Project->FormCount(); ++FormIndex) {
      Translation::TFormPointer Form = Project->GetForm(FormIndex);
      for (int Index = 0; Index < Form->ComponentCount(); ++Index)
        Result += "component " + Describe(*Form->GetComponent(Index)) + "\n";
      for (int Index = 0; Index < Form->TextListCount(); ++Index)
        Result += "form list " + Describe(Form->GetTextList(Index)) + "\n";
    }
    return Result;
  }

  // The text list block's text in the file.
  std::string ListBlockText() {
    // Reads the file on disk, so the project must have been closed (and thereby written) before
    // this is called.
    const std::string Bytes = TestSupport::ReadWholeFile(Path());
    const int ListBlock =
        static_cast<int>(Load(BlockBytes(Bytes, static_cast<int>(Load(Bytes, 125, 4))), 0, 4));
    return BlockText(Bytes, ListBlock);
  }

  // Format defaults to 200603. Callers pass another number to make the file claim that format when
  // it is read again.
  void ReplaceListBlock(const std::string& Text, int Format = 200603) {
    std::string Bytes = TestSupport::ReadWholeFile(Path());
    const int ListBlock =
        static_cast<int>(Load(BlockBytes(Bytes, static_cast<int>(Load(Bytes, 125, 4))), 0, 4));
    // The text is compressed before it goes into the block, matching how ListBlockText reads
    // blocks back through BlockText.
    Bytes = ReplaceBlock(Bytes, ListBlock, Compress(Text));
    // Overwrites four bytes at offset 10 with Format, so the next open reads the new block under
    // that format.
    Store(Bytes, 10, static_cast<std::uint64_t>(Format), 4);
    // Callers close and reset Project before this and open a new project afterwards, so the
    // written bytes are what the next open reads.
    TestSupport::WriteWholeFile(Path(), Bytes);
  }
};

// Each awkward text goes through every setter of a list text and of a component. Links cross
// between the project list, the form's list and the components, and everything must survive two
// save-and-read cycles.
TEST_F(ItemFileTest, EveryValueComesBackAsItWasSet) {
  TTextListPointer Texts = List();
  Texts->SetLabel("Project texts\r\n");
  Texts->SetComment(" list comment ");
  Translation::TFormPointer Main = Form();
  // A plain component comes first, so every later component can link to the one at index 0.
  Main->AddComponent(TComponent("Plain", "TLabel"));
  TTextListPointer FormTexts = Main->AddTextList();
  FormTexts->SetLabel("Form texts");
  // The form's list gets one text so that each project text can link into another block.
  FormTexts->Add();
  // One image is shared by all items; AddImage has already checked that its identifier is at least
  // 1.
  const int Image = AddImage();
  for (const std::string& Awkward : AWKWARD) {
    Texts->Add();
    Translation::TTextPointer Text = Texts->Get(Texts->Count() - 1);
    Text->SetLabel(Awkward);
    Text->SetComment(Awkward);
    Text->SetText("", Awkward);
    Text->SetText("de", "de" + Awkward);
    Text->SetNote("fr", Awkward);
    Text->SetVersion("", 3);
    Text->SetVersion("fr", 7);
    Text->SetImage(Image);
    // Left is the list's count after each Add, from 1 to 9 across AWKWARD. Rectangles therefore
    // differ per text, and a mix-up between texts would change the snapshot.
    Text->SetImageRect(Texts->Count(), 0, 100, 200);
    Text->SetLink(FormTexts->Get(0)->GetIDRef());

    // The ID is 'C' plus the count plus the awkward text, which keeps IDs distinct even for the
    // blank texts. The type is "T" plus the same text.
    TComponent Component('C' + std::to_string(Texts->Count()) + Awkward, "T" + Awkward);
    Component.SetLabel(Awkward);
    Component.SetComment(Awkward);
    Component.SetCaption("", Awkward);
    Component.SetCaption("fr", "fr" + Awkward);
    Component.SetHint("de", Awkward);
    Component.SetNote("", Awkward);
    Component.SetVersion("DE", 2);
    Component.SetMultiLineCaption(true);
    Component.SetEnabled(false);
    Component.SetShowCaption(false);
    Component.SetShowHint(false);
    Component.SetHintUsesCaption(true);
    Component.SetImage(Image);
    Component.SetImageRect(0, 1, 2, 3);
    // Every awkward component links back to the plain one added first.
    Component.SetLink(Main->GetComponent(0)->GetIDRef());
    Main->AddComponent(Component);
  }
  // A single-line text whose value holds no line break keeps it all.
  Texts->Get(0)->SetMultiLine(false);
  Texts->Get(0)->SetEnabled(false);
  // With the links set in the loop, Texts->Get(1) and the form text now link to each other. The
  // plain component links forward to a component added after it, so reading must resolve links in
  // both directions.
  FormTexts->Get(0)->SetLink(Texts->Get(1)->GetIDRef());
  Main->GetComponent(0)->SetLink(Main->GetComponent(2)->GetIDRef());

  const std::string Before = Snapshot();
  // The list element is also kept in its compact written form, so attributes and child order that
  // the getters do not show are compared too.
  const std::string ListElement = ItemTests::Written(*Texts->GetImpl()->GetElement());
  // Reopen closes the project, drops it and constructs a new one from Path, so Snapshot now reads
  // only what the file held.
  Reopen();
  EXPECT_EQ(Snapshot(), Before);
  EXPECT_EQ(ItemTests::Written(*List()->GetImpl()->GetElement()), ListElement);
  // Saved once more, nothing changes.
  Impl().MarkAllChanged();
  Reopen();
  EXPECT_EQ(Snapshot(), Before);
}

// Pins down the exact XML text the list block stores. Without a language the Txt child has no Lang
// attribute, the text gets the ID "Text1" although the test never sets one, and the ImageList
// child follows the texts.
TEST_F(ItemFileTest, TheListBlockHoldsTheElementAsWritten) {
  List()->SetLabel("L");
  List()->Add();
  List()->Get(0)->SetText("", "value");
  const std::string IDRef = std::to_string(List()->GetIDRef());
  const std::string TextIDRef = std::to_string(List()->Get(0)->GetIDRef());
  const std::string ImageListIDRef = std::to_string(List()->GetImageList()->GetIDRef());
  // Closing writes the file, which ListBlockText then reads from disk.
  Project->Close();
  EXPECT_EQ(ListBlockText(), "<?xml version='1.0'?><TextList IDRef=\"" + IDRef +
                                 "\" Label=\"L\">\n<Text IDRef=\"" + TextIDRef +
                                 "\" ID=\"Text1\">\n<Txt>\nvalue\n</Txt>\n</Text>\n"
                                 "<ImageList IDRef=\"" +
                                 ImageListIDRef + "\"/>\n</TextList>");
}

TEST_F(ItemFileTest, TextsOfTheOlderFormatsGetNumbers) {
  Project->Close();
  Project.reset();
  // The block has no IDRef on the list or its texts and no ImageList child. A file of the default
  // format is refused for both of these (see AMalformedElementRefusesTheFile), but 200602 makes
  // the reader accept it.
  ReplaceListBlock("<?xml version='1.0'?><TextList Label='old'><Text ID='First'><Txt>1</Txt>"
                   "</Text><Text ID='Second'/></TextList>",
                   200602);
  // Project was already reset above, so the test constructs the project directly instead of
  // calling Reopen.
  Project = std::make_unique<Translation::TTranslationProject>(Path());
  ASSERT_EQ(List()->Count(), 2);
  // The set holds four elements only if the list, its image list and both texts all got distinct
  // numbers.
  const std::set<int> Numbers{List()->GetIDRef(), List()->GetImageList()->GetIDRef(),
                              List()->Get(0)->GetIDRef(), List()->Get(1)->GetIDRef()};
  EXPECT_EQ(Numbers.size(), 4u);
  // The smallest of the four is at least 1, so every assigned number is in the range ReadIDRef
  // accepts.
  EXPECT_GE(*Numbers.begin(), 1);
  EXPECT_EQ(List()->Get(0)->GetText("").Get(), "1");
  EXPECT_EQ(List()->GetLabel().Get(), "old");
  // The converted file carries the numbers.
  const std::string Before = Snapshot();
  // An equal snapshot after reopening shows the numbers were written to the file rather than
  // assigned again on reading.
  Reopen();
  EXPECT_EQ(Snapshot(), Before);
  // The converted file now stores an ImageList element, which the old block lacked.
  EXPECT_NE(ListBlockText().find("<ImageList IDRef="), std::string::npos);
}

TEST_F(ItemFileTest, AMalformedElementRefusesTheFile) {
  Project->Close();
  Project.reset();
  // The cases are: a three-letter language code; an ImageList reusing its own list's IDRef 50; a
  // Link to 53, which no item holds; and a list without its ImageList.
  const struct {
    std::string Block;
    std::string Message;
  } Cases[] = {
      {"<TextList IDRef='50'><ImageList IDRef='51'/><Text IDRef='52' ID='A'>"
       "<Txt Lang='deu'>x</Txt></Text></TextList>",
       "'deu' is an invalid language code."},
      {"<TextList IDRef='50'><ImageList IDRef='50'/></TextList>",
       "Duplicating IDRef for ImageList. IDRef='50'."},
      {"<TextList IDRef='50'><ImageList IDRef='51'/><Text IDRef='52' ID='A' Link='53'/></TextList>",
       "Invalid Text link. Link='53'."},
      {"<TextList IDRef='50'/>", "TextList element is missing ImageList element."},
  };
  // The good file is kept in memory so each case starts from the same valid file rather than from
  // the previous case's broken one.
  const std::string Good = TestSupport::ReadWholeFile(Path());
  for (const auto& Case : Cases) {
    TestSupport::WriteWholeFile(Path(), Good);
    // No format is passed, so the default 200603 is written and the current rules apply.
    ReplaceListBlock("<?xml version='1.0'?>" + Case.Block);
    // The lambda opens the project inside its own scope. InvalidFileMessage returns the empty text
    // when nothing is thrown, so a file that is wrongly accepted fails this comparison.
    EXPECT_EQ(
        ItemTests::InvalidFileMessage([&] { Translation::TTranslationProject Opened(Path()); }),
        Case.Message);
  }
}

} // namespace
