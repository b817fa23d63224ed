// The Text and TextList elements: what the writers write, byte for byte,
// what the readers accept, and the malformed elements they refuse.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/TextImpl.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "tests/Translation/ItemFixtures.h"

using ItemTests::InvalidFileMessage;
using ItemTests::Parse;
using ItemTests::Written;
using Translation::TTextPointer;
using TranslationImpl::TTextImpl;
using TranslationImpl::TTextListImpl;

namespace {

// Helpers that read a text or a list straight from an Xml string against the fixture's project, so
// each test can check the reader and the writer without a file.
class TextElementTest : public ItemTests::ItemTest {
protected:
  // A text read from Xml by the project's text list; the list does not hold it.
  std::unique_ptr<TTextImpl> Read(const std::string& Xml) {
    // The text is read against the list's implementation, so its IDRef and ID are checked against
    // the project's registry, as the duplicate cases below show; the caller's unique_ptr, not the
    // list, frees it.
    return std::make_unique<TTextImpl>(List()->GetImpl(), Parse(Xml));
  }
  std::unique_ptr<TTextListImpl> ReadList(const std::string& Xml) {
    // The list reader gets the project implementation itself; its texts and image list are
    // registered by reading, while the list's own IDRef is not (see the check "the owner registers
    // the list").
    return std::make_unique<TTextListImpl>(&Impl(), Parse(Xml));
  }
  // The IDRef as the decimal string the expected Xml embeds.
  std::string IDRef(const TTextPointer& Text) { return std::to_string(Text->GetIDRef()); }
};

// A freshly added text with nothing set writes only IDRef and its generated ID, Text1 being the
// first text of the list.
TEST_F(TextElementTest, ATextWithDefaultsIsWrittenWithIDRefAndIDOnly) {
  List()->Add();
  TTextPointer Text = List()->Get(0);
  EXPECT_EQ(Written(*Text->GetImpl()->GetElement()),
            "<Text IDRef=\"" + IDRef(Text) + "\" ID=\"Text1\"/>");
}

// Two texts are added so the second can link to the first; a text linking to its own IDRef is
// refused by the reader.
TEST_F(TextElementTest, EveryFieldIsWrittenInItsPlace) {
  List()->Add();
  List()->Add();
  TTextPointer Text = List()->Get(1);
  Text->SetID("Greeting");
  Text->SetLink(List()->Get(0)->GetIDRef());
  // Quotes, ampersand and angle brackets come out as entities in the attribute.
  Text->SetLabel("A \"label\" & <more>");
  Text->SetEnabled(false);
  Text->SetComment("Comment");
  const int Image = AddImage();
  Text->SetImage(Image);
  Text->SetImageRect(1, 2, 30, 40);
  // Set out of order: the writer still puts the source text first, then DE, then FR, with language
  // codes upper-cased.
  Text->SetText("fr", "Bonjour");
  Text->SetText("", "Hello");
  Text->SetText("de", "Hallo");
  Text->SetNote("de", "Note");
  Text->SetVersion("", 3);
  Text->SetVersion("fr", 1);
  // Attributes come in the fixed order IDRef, ID, Link, Label, Enabled, Image, and children as
  // Txt, Note, Version, Comment, ImageRect, whatever order the setters ran in.
  EXPECT_EQ(Written(*Text->GetImpl()->GetElement()),
            "<Text IDRef=\"" + IDRef(Text) + "\" ID=\"Greeting\" Link=\"" + IDRef(List()->Get(0)) +
                "\" Label=\"A &quot;label&quot; &amp; &lt;more&gt;\" Enabled=\"FALSE\" Image=\"" +
                std::to_string(Image) +
                "\">"
                "<Txt>Hello</Txt><Txt Lang=\"DE\">Hallo</Txt><Txt Lang=\"FR\">Bonjour</Txt>"
                "<Note Lang=\"DE\">Note</Note>"
                "<Version Value=\"3\"/><Version Value=\"1\" Lang=\"FR\"/>"
                "<Comment>Comment</Comment>"
                "<ImageRect Left=\"1\" Top=\"2\" Right=\"30\" Bottom=\"40\"/></Text>");
}

// With MultiLine false the text's CRLF becomes one space, while the note keeps its break as a bare
// LF inside CDATA; only the text is flattened.
TEST_F(TextElementTest, ASingleLineTextIsWrittenWithoutItsLineBreaks) {
  List()->Add();
  TTextPointer Text = List()->Get(0);
  Text->SetMultiLine(false);
  Text->SetText("", "two\r\nwords");
  Text->SetNote("", "kept\r\nbreak");
  // A version alone makes DE one of the text's languages, with no Txt or Note for it.
  Text->SetVersion("de", 3);
  EXPECT_EQ(Written(*Text->GetImpl()->GetElement()),
            "<Text IDRef=\"" + IDRef(Text) +
                "\" ID=\"Text1\" MultiLine=\"FALSE\">"
                "<Txt>two words</Txt><Note><![CDATA[kept\nbreak]]></Note>"
                "<Version Value=\"3\" Lang=\"DE\"/></Text>");
  // The source language is the empty string; the others are held upper-cased.
  EXPECT_EQ(Text->GetImpl()->GetLanguages(), (std::set<std::string>{"", "DE"}));
}

// Repeated calls with no change in between return the same element; a setter must drop the cached
// one, or the written label would stay stale.
TEST_F(TextElementTest, TheElementIsCachedUntilTheNextChange) {
  List()->Add();
  TTextPointer Text = List()->Get(0);
  XML::TElement* First = Text->GetImpl()->GetElement();
  EXPECT_EQ(Text->GetImpl()->GetElement(), First);
  Text->SetLabel("changed");
  EXPECT_EQ(Written(*Text->GetImpl()->GetElement()),
            "<Text IDRef=\"" + IDRef(Text) + "\" ID=\"Text1\" Label=\"changed\"/>");
}

// The reader skips unknown attributes and children; of several Txt elements for one language,
// compared without case, the last wins, so 'de' then 'DE' gives "second" and the empty FR one
// replaces "gone".
TEST_F(TextElementTest, TheReaderTakesWhatItAcceptsAndWritesItBackInItsOwnOrder) {
  const std::unique_ptr<TTextImpl> Text =
      Read("<Text Unknown='x' MultiLine='false' Enabled='0' ID='  Padded\t' IDRef=' +12'>"
           "<Version Value='2' Lang='de'/><Txt Lang='de'>first</Txt><Other/>"
           "<Txt Lang='DE'>second</Txt><Txt>source</Txt><Txt Lang='fr'>gone</Txt>"
           "<Txt Lang='FR'></Txt><Version Value='0' Lang='fr'/><Version Value='5'/>"
           "<Comment>one</Comment><Comment>two</Comment>"
           "<ImageRect Left='0' Top='0' Right='0' Bottom='0'/><ImageRect Left='9'/>"
           "<Note Lang=''>source note</Note></Text>");
  // ' +12' parses: leading spaces and a plus sign are accepted, whereas a trailing space is
  // refused in the malformed cases.
  EXPECT_EQ(Text->GetIDRef(), 12);
  EXPECT_EQ(Text->GetID(), "Padded");
  // Reading registers the ID, trimmed; looking it up as "PADDED" finds it, so IDs compare without
  // case.
  EXPECT_TRUE(Impl().ContainsText(std::string("PADDED")));
  // Neither Enabled='0' nor MultiLine='false' turns a flag off; the writer's own spelling is
  // FALSE.
  EXPECT_TRUE(Text->GetEnabled());
  EXPECT_TRUE(Text->GetMultiLine());
  EXPECT_EQ(Text->GetText("de").Get(), "second");
  EXPECT_TRUE(Text->GetText("fr").IsEmpty());
  EXPECT_EQ(Text->GetVersion("DE"), 2);
  EXPECT_EQ(Text->GetVersion(""), 5);
  // Of two Comment elements the first is kept, unlike Txt where the last wins.
  EXPECT_EQ(Text->GetComment().Get(), "one");
  // Only the first ImageRect is read: the all-zero one counts as present, and the second, lacking
  // Top, Right and Bottom, raises nothing, though a lone one like it is refused.
  EXPECT_TRUE(Text->HasImageRect());
  // With no Image attribute the image is -1.
  EXPECT_EQ(Text->GetImage(), -1);
  // An image of the pool is taken, and taking it keeps the rectangle.
  const std::string Image = std::to_string(AddImage());
  const std::unique_ptr<TTextImpl> Shown =
      Read("<Text IDRef='13' ID='Shown' Image='" + Image +
           "'><ImageRect Left='1' Top='2' Right='3' Bottom='4'/></Text>");
  // Image numbers must name an image of the pool AddImage fills; an unknown one such as '7' is
  // refused.
  EXPECT_EQ(Shown->GetImage(), std::stoi(Image));
  EXPECT_TRUE(Shown->HasImageRect());
  // Written back, the unknown parts are gone, default flags are omitted, the empty FR text is not
  // written, Lang='' becomes the source note, and only versions 5 and 2 appear.
  EXPECT_EQ(Written(*Text->GetElement()),
            "<Text IDRef=\"12\" ID=\"Padded\"><Txt>source</Txt><Txt Lang=\"DE\">second</Txt>"
            "<Note>source note</Note><Version Value=\"5\"/><Version Value=\"2\" Lang=\"DE\"/>"
            "<Comment>one</Comment>"
            "<ImageRect Left=\"0\" Top=\"0\" Right=\"0\" Bottom=\"0\"/></Text>");
}

// Each case holds one fault; the expected message is what InvalidFileMessage gets from the
// reader's failure.
TEST_F(TextElementTest, MalformedTextElementsAreRefusedWithTheirMessages) {
  List()->Add();
  // An IDRef already taken by a text; the list's own IDRef is refused the same way, so texts and
  // lists share one set of IDRefs.
  const std::string Used = IDRef(List()->Get(0));
  const struct {
    std::string Xml;
    std::string Message;
  } Cases[] = {
      {"<text IDRef='20' ID='A'/>", "Text element expected, got 'text' element."},
      {"<Text ID='A'/>", "Text element is missing IDRef attribute."},
      {"<Text IDRef='12 ' ID='A'/>", "The Text element's IDRef attribute was not a number."},
      {"<Text IDRef='12a' ID='A'/>", "The Text element's IDRef attribute was not a number."},
      {"<Text IDRef='' ID='A'/>", "The Text element's IDRef attribute was not a number."},
      {"<Text IDRef='0' ID='A'/>", "IDRef attribute (0) was out of range."},
      {"<Text IDRef='" + Used + "' ID='A'/>", "Duplicating IDRef for Text. IDRef='" + Used + "'."},
      {"<Text IDRef='" + std::to_string(List()->GetIDRef()) + "' ID='A'/>",
       "Duplicating IDRef for Text. IDRef='" + std::to_string(List()->GetIDRef()) + "'."},
      {"<Text IDRef='20'/>", "Text element is missing ID attribute."},
      {"<Text IDRef='20' ID=' &#9;&#10; '/>", "Text ID is empty."},
      {"<Text IDRef='20' ID=' text1 '/>", "Duplicating Text ID. ID='text1'."},
      {"<Text IDRef='20' ID='1Text1'/>", "Text ID must start with a letter. ID='1Text1'."},
      {"<Text IDRef='20' ID='A' Link='one'/>",
       "The Text element's Link attribute was not a number."},
      {"<Text IDRef='20' ID='A' Link='-3'/>", "Link attribute (-3) was out of range."},
      {"<Text IDRef='20' ID='A' Link='20'/>", "Link (20) can not link to itself."},
      {"<Text IDRef='20' ID='A' Image='1.5'/>",
       "The Text element's Image attribute was not a number."},
      {"<Text IDRef='20' ID='A' Image='0'/>", "Image attribute (0) was out of range."},
      {"<Text IDRef='20' ID='A' Image='7'/>", "There is no image with ID='7'."},
      {"<Text IDRef='20' ID='A'><ImageRect Top='x'/></Text>",
       "ImageRect element is missing Left attribute."},
      {"<Text IDRef='20' ID='A'><ImageRect Left='1' Top='1' Bottom='1'/></Text>",
       "ImageRect element is missing Right attribute."},
      {"<Text IDRef='20' ID='A'><ImageRect Left='1' Top='x' Right='1' Bottom='1'/></Text>",
       "The ImageRect element's Top attribute was not a number."},
      {"<Text IDRef='20' ID='A'><ImageRect Left='1' Top='1' Right='-1' Bottom='1'/></Text>",
       "Right attribute (-1) was out of range."},
      {"<Text IDRef='20' ID='A'><Version/></Text>", "Version element is missing Value attribute."},
      {"<Text IDRef='20' ID='A'><Version Value=''/></Text>",
       "The Version element's Value attribute was not a number."},
      {"<Text IDRef='20' ID='A'><Version Value='-1'/></Text>",
       "Value attribute (-1) was out of range."},
      {"<Text IDRef='20' ID='A'><Txt Lang='deu'>x</Txt></Text>",
       "'deu' is an invalid language code."},
      {"<Text IDRef='20' ID='A'><Note Lang='1e'>x</Note></Text>",
       "'1e' is an invalid language code."},
      {"<Text IDRef='20' ID='A'><Version Value='1' Lang='&lt;a'/></Text>",
       "'<a' is an invalid language code."},
  };
  // All cases read against one project and most reuse IDRef 20 and ID A, so a refused text must
  // leave neither registered, or later cases would report a duplicate instead of their own fault.
  for (const auto& Case : Cases)
    EXPECT_EQ(InvalidFileMessage([&] { Read(Case.Xml); }), Case.Message) << Case.Xml;
  // The first fault in the reader's order decides: a taken identifier that
  // also starts with a digit is reported as taken.
  List()->Get(0)->SetID("Z9");
  // 'z9' matches 'Z9' without case; the duplicate ID is reported rather than the bad Link, so the
  // ID check runs before Link is parsed.
  EXPECT_EQ(InvalidFileMessage([&] { Read("<Text IDRef='21' ID='z9' Link='x'/>"); }),
            "Duplicating Text ID. ID='z9'.");
}

// Even with no texts the list writes its ImageList child with that list's own IDRef.
TEST_F(TextElementTest, AListWithoutTextsWritesItsIDRefAndImageListOnly) {
  EXPECT_EQ(Written(*List()->GetImpl()->GetElement()),
            "<TextList IDRef=\"" + std::to_string(List()->GetIDRef()) + "\"><ImageList IDRef=\"" +
                std::to_string(List()->GetImageList()->GetIDRef()) + "\"/></TextList>");
}

// Unknown attributes and children are skipped; of two ImageList and two Comment elements the first
// is taken, while all three texts are kept in document order.
TEST_F(TextElementTest, AListIsReadInDocumentOrderAndWrittenInItsOwnOrder) {
  const std::unique_ptr<TTextListImpl> Read =
      ReadList("<TextList Other='1' Label='Labelled' IDRef='30'><Text IDRef='31' ID='First'/>"
               "<Comment>Said</Comment><Unknown/><Text IDRef='32' ID='Second'/>"
               "<ImageList IDRef='33'/><ImageList IDRef='34'/><Comment>Ignored</Comment>"
               "<Text IDRef='35' ID='Third'/></TextList>");
  EXPECT_EQ(Read->GetIDRef(), 30);
  EXPECT_EQ(Read->Count(), 3);
  EXPECT_EQ(Read->Get(2)->GetID(), "Third");
  // Lookup by ID ignores case: "second" finds "Second".
  EXPECT_EQ(Read->Get("second")->GetIDRef(), 32);
  EXPECT_EQ(Read->GetImageList()->GetIDRef(), 33);
  EXPECT_TRUE(Impl().ContainsText(35));
  EXPECT_TRUE(Impl().ContainsIDRef(33));
  EXPECT_FALSE(Impl().ContainsIDRef(30)) << "the owner registers the list";
  EXPECT_EQ(Read->GetLabel().Get(), "Labelled");
  EXPECT_EQ(Read->GetComment().Get(), "Said");
  XML::TElement* Element = Read->GetElement();
  // The writer puts texts first, then Comment, then ImageList, dropping the unknown attribute; the
  // second GetElement returns the cached element.
  EXPECT_EQ(Written(*Element),
            "<TextList IDRef=\"30\" Label=\"Labelled\"><Text IDRef=\"31\" ID=\"First\"/>"
            "<Text IDRef=\"32\" ID=\"Second\"/><Text IDRef=\"35\" ID=\"Third\"/>"
            "<Comment>Said</Comment><ImageList IDRef=\"33\"/></TextList>");
  EXPECT_EQ(Read->GetElement(), Element);
}

// The fixture list's own IDRef, which a second list may not reuse.
TEST_F(TextElementTest, MalformedTextListElementsAreRefusedWithTheirMessages) {
  const std::string Used = std::to_string(List()->GetIDRef());
  const struct {
    std::string Xml;
    std::string Message;
  } Cases[] = {
      {"<Textlist IDRef='40'/>", "TextList element expected, got 'Textlist' element."},
      {"<TextList><ImageList IDRef='41'/></TextList>",
       "TextList element is missing IDRef attribute."},
      {"<TextList IDRef='x'/>", "The TextList element's IDRef attribute was not a number."},
      {"<TextList IDRef='-2'/>", "IDRef attribute (-2) was out of range."},
      {"<TextList IDRef='" + Used + "'/>", "Duplicating IDRef for TextList. IDRef='" + Used + "'."},
      {"<TextList IDRef='40'><Text IDRef='42' ID='A'/></TextList>",
       "TextList element is missing ImageList element."},
      {"<TextList IDRef='40'><ImageList IDRef='40'/></TextList>",
       "Duplicating IDRef for ImageList. IDRef='40'."},
      {"<TextList IDRef='40'><ImageList IDRef='41'/><Text IDRef='40' ID='A'/></TextList>",
       "Duplicating IDRef for Text. IDRef='40'."},
      {"<TextList IDRef='40'><ImageList IDRef='41'/><Text IDRef='41' ID='A'/></TextList>",
       "Duplicating IDRef for Text. IDRef='41'."},
      // Texts are read from the last: of two with one number or identifier,
      // the one nearer the start is refused.
      {"<TextList IDRef='40'><ImageList IDRef='41'/><Text IDRef='42' ID='A'/>"
       "<Text IDRef='42' ID='B'/></TextList>",
       "Duplicating IDRef for Text. IDRef='42'."},
      {"<TextList IDRef='40'><ImageList IDRef='41'/><Text IDRef='42' ID='Same'/>"
       "<Text IDRef='43' ID='SAME'/></TextList>",
       "Duplicating Text ID. ID='Same'."},
  };
  // The cases reuse IDRefs 40 to 43, so a refused list must unregister everything it read before
  // failing; the two checks below confirm this for 41 and 42.
  for (const auto& Case : Cases)
    EXPECT_EQ(InvalidFileMessage([&] { ReadList(Case.Xml); }), Case.Message) << Case.Xml;
  // A refused list leaves nothing of itself registered.
  EXPECT_FALSE(Impl().ContainsIDRef(41));
  // Text 42 was read in several refused cases and still is not registered.
  EXPECT_FALSE(Impl().ContainsText(42));
}

} // namespace
