// The Component element: what the writer writes, byte for byte, what the
// reader accepts, and the malformed elements it refuses.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Impl/ComponentImpl.h"
#include "tests/Translation/ItemFixtures.h"

using ItemTests::InvalidFileMessage;
using ItemTests::Parse;
using ItemTests::Written;
using Translation::TComponent;
using Translation::TComponentPointer;
using TranslationImpl::TComponentImpl;

namespace {

// AddComponent adds a TButton with the given ID to the form and returns the form's last component,
// the one just added.
class ComponentElementTest : public ItemTests::ItemTest {
protected:
  TComponentPointer AddComponent(const std::string& ID) {
    Form()->AddComponent(TComponent(ID, "TButton"));
    return Form()->GetComponent(Form()->ComponentCount() - 1);
  }
  // A component read from Xml for the form; the form does not hold it.
  std::unique_ptr<TComponentImpl> Read(const std::string& Xml) {
    // The element is parsed and read with the form's impl but never added to the form, so the
    // returned pointer alone owns it and later Read calls may reuse its IDRef.
    return std::make_unique<TComponentImpl>(Form()->GetImpl(), Parse(Xml));
  }
  // The form gives out IDRef values, so expected XML is built from the component's actual IDRef in
  // decimal.
  static std::string IDRef(const TComponentPointer& Component) {
    return std::to_string(Component->GetIDRef());
  }
};

TEST_F(ComponentElementTest, AComponentWithDefaultsIsWrittenWithIDRefIDAndType) {
  TComponentPointer Component = AddComponent("Button");
  // A component holding only defaults writes just IDRef, ID and Type, as an empty element.
  EXPECT_EQ(Written(*Component->GetImpl()->GetElement()),
            "<Component IDRef=\"" + IDRef(Component) + "\" ID=\"Button\" Type=\"TButton\"/>");
}

TEST_F(ComponentElementTest, EveryFieldIsWrittenInItsPlace) {
  TComponentPointer Target = AddComponent("Target");
  TComponentPointer Component = AddComponent("Button");
  Component->SetLink(Target->GetIDRef());
  Component->SetLabel("Label");
  Component->SetEnabled(false);
  Component->SetMultiLineCaption(true);
  Component->SetShowCaption(false);
  Component->SetShowHint(false);
  Component->SetHintUsesCaption(true);
  Component->SetCaption("de", "Knopf");
  Component->SetCaption("", "Button\r\nline");
  Component->SetHint("fr", "Astuce");
  Component->SetNote("", "Note");
  Component->SetVersion("de", 1);
  Component->SetVersion("", 4);
  Component->SetComment("Comment");
  const int Image = AddImage();
  Component->SetImage(Image);
  Component->SetImageRect(0, 10, 20, 30);
  // Attributes come in a fixed order: IDRef, ID, Type, Link, Label, the flags, then Image.
  // Children come as Caption, Hint, Note, Version, Comment and ImageRect, with the source-language
  // entry before language entries, and language codes written upper case. The multi-line caption
  // keeps its line feed inside CDATA and drops the carriage return.
  EXPECT_EQ(Written(*Component->GetImpl()->GetElement()),
            "<Component IDRef=\"" + IDRef(Component) + "\" ID=\"Button\" Type=\"TButton\" Link=\"" +
                IDRef(Target) +
                "\" Label=\"Label\" Enabled=\"FALSE\" MultiLineCaption=\"TRUE\" "
                "ShowCaption=\"FALSE\" ShowHint=\"FALSE\" HintUsesCaption=\"TRUE\" Image=\"" +
                std::to_string(Image) +
                "\">"
                "<Caption><![CDATA[Button\nline]]></Caption><Caption Lang=\"DE\">Knopf</Caption>"
                "<Hint Lang=\"FR\">Astuce</Hint><Note>Note</Note>"
                "<Version Value=\"4\"/><Version Value=\"1\" Lang=\"DE\"/>"
                "<Comment>Comment</Comment>"
                "<ImageRect Left=\"0\" Top=\"10\" Right=\"20\" Bottom=\"30\"/></Component>");
}

TEST_F(ComponentElementTest, ASingleLineCaptionIsWrittenAndReadBackWithABlank) {
  TComponentPointer Component = AddComponent("Label");
  // MultiLineCaption is off, so "A\r\nB" is stored and written as "A B".
  Component->SetCaption("", "A\r\nB");
  Component->SetVersion("fr", 3);
  const std::string Element = Written(*Component->GetImpl()->GetElement());
  EXPECT_EQ(Element, "<Component IDRef=\"" + IDRef(Component) +
                         "\" ID=\"Label\" Type=\"TButton\"><Caption>A B</Caption>"
                         "<Version Value=\"3\" Lang=\"FR\"/></Component>");
  // Erasing the component frees its IDRef and ID, so reading the same element back is not refused
  // as a duplicate.
  Form()->EraseComponent(0);
  const std::unique_ptr<TComponentImpl> Read = this->Read(Element);
  // Switching to multi-line after reading does not bring the line break back; the caption stays "A
  // B".
  Read->SetMultiLineCaption(true);
  EXPECT_EQ(Read->GetCaption("").Get(), "A B");
}

TEST_F(ComponentElementTest, NegativeRectangleEdgesAreWrittenAsTheReaderAcceptsThem) {
  TComponentPointer Component = AddComponent("Label");
  // Negative Top and Right are written as 0, and after Reopen the form reads back 3, 0, 0, 4, so
  // the written element passes the reader's range checks.
  Component->SetImageRect(3, -1, -20, 4);
  EXPECT_EQ(Written(*Component->GetImpl()->GetElement()),
            "<Component IDRef=\"" + IDRef(Component) +
                "\" ID=\"Label\" Type=\"TButton\">"
                "<ImageRect Left=\"3\" Top=\"0\" Right=\"0\" Bottom=\"4\"/></Component>");
  Reopen();
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  Form()->GetComponent(0)->GetImageRect(Left, Top, Right, Bottom);
  EXPECT_EQ((std::vector<int>{Left, Top, Right, Bottom}), (std::vector<int>{3, 0, 0, 4}));
}

TEST_F(ComponentElementTest, TheElementIsCachedUntilTheNextChange) {
  TComponentPointer Component = AddComponent("Button");
  XML::TElement* First = Component->GetImpl()->GetElement();
  EXPECT_EQ(Component->GetImpl()->GetElement(), First);
  // After a setter, GetElement gives an element that carries the change.
  Component->SetShowHint(false);
  EXPECT_EQ(Written(*Component->GetImpl()->GetElement()),
            "<Component IDRef=\"" + IDRef(Component) +
                "\" ID=\"Button\" Type=\"TButton\" ShowHint=\"FALSE\"/>");
}

TEST_F(ComponentElementTest, TheReaderTakesWhatItAcceptsAndWritesItBackInItsOwnOrder) {
  // ID and Type are trimmed but Label is not; the unknown attribute Extra and element Unknown are
  // passed over. Only upper-case TRUE or FALSE changes a flag: 'false', 'true' and '0' leave
  // Enabled, MultiLineCaption and ShowCaption at their defaults.
  const std::unique_ptr<TComponentImpl> Component = Read(
      "<Component Type=' TEdit ' Extra='1' Enabled='false' MultiLineCaption='true' "
      "ShowCaption='0' HintUsesCaption='TRUE' ID='\tEdit ' IDRef='15' Link='99' Label=' l '>"
      "<Caption Lang='de'>first</Caption><Caption Lang='DE'>second</Caption>"
      "<Caption>source</Caption><Caption>  </Caption><Hint Lang='fr'>hint</Hint>"
      "<Hint Lang='fr'></Hint><Version Value='0'/><Version Value='7' Lang='it'/>"
      "<ImageRect Left='0' Top='0' Right='0' Bottom='0'/><Comment>c</Comment><Comment>d</Comment>"
      "<Unknown Lang='xx'/></Component>");
  EXPECT_EQ(Component->GetIDRef(), 15);
  EXPECT_EQ(Component->GetID(), "Edit");
  EXPECT_EQ(Component->GetType(), "TEdit");
  EXPECT_EQ(Component->GetLink(), 99);
  EXPECT_EQ(Component->GetLabel().Get(), " l ");
  EXPECT_TRUE(Component->GetEnabled());
  EXPECT_FALSE(Component->GetMultiLineCaption());
  EXPECT_TRUE(Component->GetShowCaption());
  EXPECT_TRUE(Component->GetHintUsesCaption());
  // Languages match regardless of case, and a later caption for the same language replaces an
  // earlier one.
  EXPECT_EQ(Component->GetCaption("de").Get(), "second");
  // The parser holds character data of blanks alone as no text: it removes.
  EXPECT_TRUE(Component->GetCaption("").IsEmpty());
  // The empty second Hint for fr replaces "hint".
  EXPECT_TRUE(Component->GetHint("FR").IsEmpty());
  EXPECT_EQ(Component->GetVersion("IT"), 7);
  // Unlike captions, only the first Comment is taken.
  EXPECT_EQ(Component->GetComment().Get(), "c");
  // An ImageRect of zeros still counts as present and is written back.
  EXPECT_TRUE(Component->HasImageRect());
  // Without an Image attribute the image is -1.
  EXPECT_EQ(Component->GetImage(), -1);
  const int Image = AddImage();
  // The Image value with a leading blank is accepted when it names an existing image.
  EXPECT_EQ(
      Read("<Component IDRef='16' ID='Shown' Type='T' Image=' " + std::to_string(Image) + "'/>")
          ->GetImage(),
      Image);
  EXPECT_FALSE(Impl().ContainsIDRef(15)) << "the form registers the component";
  // Reading writes back in the writer's order; the source Version of 0 and the blank caption are
  // not written, and Link 99 is kept as read.
  EXPECT_EQ(Written(*Component->GetElement()),
            "<Component IDRef=\"15\" ID=\"Edit\" Type=\"TEdit\" Link=\"99\" Label=\" l \" "
            "HintUsesCaption=\"TRUE\"><Caption Lang=\"DE\">second</Caption><Version Value=\"7\" "
            "Lang=\"IT\"/>"
            "<Comment>c</Comment><ImageRect Left=\"0\" Top=\"0\" Right=\"0\" Bottom=\"0\"/>"
            "</Component>");
}

TEST_F(ComponentElementTest, MalformedComponentElementsAreRefusedWithTheirMessages) {
  // Held occupies an IDRef and the ID "Held", so the duplicate cases collide with it; ' hELD '
  // collides after trimming, with case ignored.
  TComponentPointer Held = AddComponent("Held");
  const std::string Used = IDRef(Held);
  // Start is an acceptable opening tag with IDRef 20; each case built on it adds one fault.
  const std::string Start = "<Component IDRef='20' ID='A' Type='T'";
  const struct {
    std::string Xml;
    std::string Message;
  } Cases[] = {
      {"<component IDRef='20' ID='A' Type='T'/>",
       "Component element expected, got 'component' element."},
      {"<Component ID='A' Type='T'/>", "Component element is missing IDRef attribute."},
      {"<Component IDRef='12x' ID='A' Type='T'/>",
       "The Component element's IDRef attribute was not a number."},
      {"<Component IDRef='99999999999' ID='A' Type='T'/>",
       "The Component element's IDRef attribute was not a number."},
      {"<Component IDRef='-5' ID='A' Type='T'/>", "IDRef attribute (-5) was out of range."},
      {"<Component IDRef='" + Used + "' ID='A' Type='T'/>",
       "Duplicating IDRef for Component. IDRef='" + Used + "'."},
      {"<Component IDRef='20' Type='T'/>", "Component element is missing ID attribute."},
      {"<Component IDRef='20' ID=' ' Type='T'/>", "Component ID is empty."},
      {"<Component IDRef='20' ID=' hELD ' Type='T'/>", "Duplicating Component ID. ID='hELD'."},
      {"<Component IDRef='20' ID='A'/>", "Component element is missing Type attribute."},
      {"<Component IDRef='20' ID='A' Type='&#10;'/>", "Component Type is empty."},
      {Start + " Link='x'/>", "The Component element's Link attribute was not a number."},
      {Start + " Link='0'/>", "Link attribute (0) was out of range."},
      {Start + " Link='20'/>", "Link (20) can not link to itself."},
      {Start + " Image='x'/>", "The Component element's Image attribute was not a number."},
      {Start + " Image='-1'/>", "Image attribute (-1) was out of range."},
      {Start + " Image='7'/>", "There is no image with ID='7'."},
      {Start + "><ImageRect Top='1' Right='1' Bottom='1'/></Component>",
       "ImageRect element is missing Left attribute."},
      {Start + "><ImageRect Left='x' Right='1' Bottom='1'/></Component>",
       "ImageRect element is missing Top attribute."},
      {Start + "><ImageRect Left='1' Top='1' Bottom='1'/></Component>",
       "ImageRect element is missing Right attribute."},
      {Start + "><ImageRect Left='1' Top='1' Right='1'/></Component>",
       "ImageRect element is missing Bottom attribute."},
      {Start + "><ImageRect Left='' Top='1' Right='1' Bottom='1'/></Component>",
       "The ImageRect element's Left attribute was not a number."},
      {Start + "><ImageRect Left='-1' Top='1' Right='1' Bottom='1'/></Component>",
       "Left attribute (-1) was out of range."},
      {Start + "><ImageRect Left='1' Top='-2' Right='1' Bottom='1'/></Component>",
       "Top attribute (-2) was out of range."},
      {Start + "><ImageRect Left='1' Top='1' Right='1 ' Bottom='1'/></Component>",
       "The ImageRect element's Right attribute was not a number."},
      {Start + "><ImageRect Left='1' Top='1' Right='1' Bottom='b'/></Component>",
       "The ImageRect element's Bottom attribute was not a number."},
      {Start + "><ImageRect Left='1' Top='1' Right='1' Bottom='-9'/></Component>",
       "Bottom attribute (-9) was out of range."},
      {Start + "><Caption>x</Caption><Version Lang='de'/></Component>",
       "Version element is missing Value attribute."},
      {Start + "><Version Value='1.0'/></Component>",
       "The Version element's Value attribute was not a number."},
      {Start + "><Version Value='-1'/></Component>", "Value attribute (-1) was out of range."},
      {Start + "><Caption Lang='german'>x</Caption></Component>",
       "'german' is an invalid language code."},
      {Start + "><Hint Lang=' d'>x</Hint></Component>", "' d' is an invalid language code."},
  };
  // Each case must make Read throw, and the message InvalidFileMessage catches must equal the
  // expected one.
  for (const auto& Case : Cases)
    EXPECT_EQ(InvalidFileMessage([&] { Read(Case.Xml); }), Case.Message) << Case.Xml;
}

} // namespace
