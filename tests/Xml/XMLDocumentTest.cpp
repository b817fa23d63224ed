#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Include/Cpp/Xml/XMLDocument.h"
#include "XmlTestSupport.h"

using namespace XML;
using XmlTest::OneLine;

namespace {

// An element that reports its destruction.
class TWatchedElement : public TElement {
public:
  TWatchedElement(const std::string& Name, bool* Destroyed)
      : TElement(Name), MDestroyed(Destroyed) {}
  ~TWatchedElement() override { *MDestroyed = true; }

private:
  bool* MDestroyed;
};

} // namespace

TEST(XmlElement, AttributesKeepTheirOrderAndAreFoundByExactName) {
  TElement Element("Text");
  Element.AddAttribute("IDRef", "12");
  Element.AddAttribute("ID", "Hello");
  Element.AddAttribute(new TAttribute("id", "lower"));
  ASSERT_EQ(Element.GetAttributeCount(), 3);
  EXPECT_EQ(Element.GetAttribute(0)->GetName(), "IDRef");
  EXPECT_EQ(Element.GetAttribute(2)->GetValue(), "lower");
  EXPECT_EQ(Element.GetAttribute("ID")->GetValue(), "Hello");
  const TElement& Const = Element;
  EXPECT_EQ(Const.GetAttribute("id")->GetValue(), "lower");
  EXPECT_TRUE(Element.HasAttribute("IDRef"));
  EXPECT_FALSE(Element.HasAttribute("IDREF"));
}

TEST(XmlElement, AbsentAttributeNamesTheNameInTheMessage) {
  TElement Element("Text");
  Element.AddAttribute("ID", "x");
  EXPECT_ELEMENT_ERROR(Element.GetAttribute("IDRef"), "'IDRef' doesn't exist");
  const TElement& Const = Element;
  EXPECT_ELEMENT_ERROR(Const.GetAttribute("Idref"), "'Idref' doesn't exist");
}

TEST(XmlElement, DuplicateAttributeIsRefusedAndLeftWithTheCaller) {
  TElement Element("Text");
  Element.AddAttribute("ID", "1");
  EXPECT_ELEMENT_ERROR(Element.AddAttribute("ID", "2"), "'Attribute' already exist");
  auto Second = std::make_unique<TAttribute>("ID", "3");
  EXPECT_ELEMENT_ERROR(Element.AddAttribute(Second.get()), "'Attribute' already exist");
  EXPECT_EQ(Element.GetAttributeCount(), 1);
  EXPECT_EQ(Element.GetAttribute("ID")->GetValue(), "1");
}

TEST(XmlElement, RefusedArgumentsAndIndexes) {
  TElement Element("e");
  Element.AddElement("c");
  EXPECT_ELEMENT_ERROR(Element.AddAttribute(static_cast<TAttribute*>(nullptr)), "Attribute==NULL");
  EXPECT_ELEMENT_ERROR(Element.AddContent(nullptr), "Content==NULL");
  EXPECT_ELEMENT_ERROR(Element.AddElement(static_cast<TElement*>(nullptr)), "Element==NULL");
  EXPECT_ELEMENT_ERROR(Element.GetAttribute(0), "'Index' out of bounds");
  EXPECT_ELEMENT_ERROR(Element.GetElement(-1), "'Index' out of bounds");
  EXPECT_ELEMENT_ERROR(Element.GetElement(1), "'Index' out of bounds");
  EXPECT_ELEMENT_ERROR(Element.RemoveElement(1), "'Index' out of bounds");
  EXPECT_ELEMENT_ERROR(Element.RemoveElement("x"), "'x' doesn't exist");
  EXPECT_ELEMENT_ERROR(Element.GetElement("C"), "'C' doesn't exist");
  EXPECT_EQ(Element.GetElementCount(), 1);
}

TEST(XmlElement, ElementThatWouldBeOwnedTwiceIsRefused) {
  TElement Root("r");
  TElement* Child = Root.AddElement("c");
  TElement* Grandchild = Child->AddElement("g");
  TElement Other("o");
  EXPECT_ELEMENT_ERROR(Other.AddElement(Child), "'Element' already has a parent");
  EXPECT_ELEMENT_ERROR(Other.AddContent(Grandchild), "'Element' already has a parent");
  auto Free = std::make_unique<TElement>("f");
  EXPECT_ELEMENT_ERROR(Free->AddElement(Free.get()), "'Element' can not contain itself");
  TElement* Detached = Root.RemoveElement(0);
  EXPECT_ELEMENT_ERROR(Grandchild->AddElement(Detached), "'Element' can not contain itself");
  EXPECT_EQ(Other.GetElementCount(), 0);
  EXPECT_EQ(Grandchild->GetElementCount(), 0);
  Other.AddContent(Detached);
  EXPECT_EQ(Detached->GetParent(), &Other);
}

TEST(XmlElement, ChildrenWithTheSameName) {
  TElement Parent("List");
  TElement* First = Parent.AddElement("Item", "one");
  Parent.AddElement("Other");
  TElement* Second = Parent.AddElement("Item", "two");
  EXPECT_EQ(Parent.GetElement("Item"), First);
  EXPECT_EQ(Parent.GetElementCount("Item"), 2);
  EXPECT_EQ(Parent.GetElementCount("item"), 0);
  EXPECT_EQ(Parent.GetElementCount(), 3);
  EXPECT_FALSE(Parent.HasElement("ITEM"));

  std::unique_ptr<TElement> Removed(Parent.RemoveElement("Item"));
  EXPECT_EQ(Removed.get(), First);
  EXPECT_EQ(Parent.GetElement("Item"), Second);
  std::unique_ptr<TElement> RemovedToo(Parent.RemoveElement("Item"));
  EXPECT_EQ(RemovedToo.get(), Second);
  EXPECT_EQ(Parent.GetElementCount("Item"), 0);
  EXPECT_EQ(OneLine(Parent), "<List><Other/></List>");
}

TEST(XmlElement, RemovedElementIsDetachedAndOutlivesItsFormerParent) {
  bool Destroyed = false;
  std::unique_ptr<TElement> Removed;
  {
    TElement Parent("p");
    Parent.AddElement("a");
    Parent.AddElement(new TWatchedElement("w", &Destroyed));
    Parent.GetElement(1)->AddElement("inner", "text");
    Removed.reset(Parent.RemoveElement(1));
    EXPECT_EQ(Removed->GetParent(), nullptr);
    EXPECT_EQ(Parent.GetElementCount(), 1);
    EXPECT_EQ(OneLine(Parent), "<p><a/></p>");
  }
  EXPECT_FALSE(Destroyed);
  EXPECT_EQ(OneLine(*Removed), "<w><inner>text</inner></w>");
  Removed.reset();
  EXPECT_TRUE(Destroyed);
}

TEST(XmlElement, ParentOfChildrenAddedEveryWay) {
  TElement Parent("p");
  TElement* ByName = Parent.AddElement("a");
  auto* ByPointer = new TElement("b");
  Parent.AddElement(ByPointer);
  auto* AsContent = new TElement("c");
  Parent.AddContent(AsContent);
  EXPECT_EQ(ByName->GetParent(), &Parent);
  EXPECT_EQ(ByPointer->GetParent(), &Parent);
  EXPECT_EQ(AsContent->GetParent(), &Parent);
  EXPECT_EQ(Parent.GetElement(2), AsContent);
  EXPECT_EQ(Parent.GetParent(), nullptr);
}

TEST(XmlElement, TextIsStoredExactly) {
  // Character data where collapsing its white space changes nothing,
  // otherwise a CDATA section; either way the text stays as given.
  struct TCase {
    std::string Text;
    std::string Written;
  };
  const TCase Cases[] = {
      {"two words", "<e>two words</e>"},
      {" ", "<e><![CDATA[ ]]></e>"},
      {" lead", "<e><![CDATA[ lead]]></e>"},
      {"trail ", "<e><![CDATA[trail ]]></e>"},
      {"  two blanks first", "<e><![CDATA[  two blanks first]]></e>"},
      {"a\tb", "<e><![CDATA[a\tb]]></e>"},
      {"line\r\nbreak", "<e><![CDATA[line\nbreak]]></e>"},
      {"a & <b>", "<e>a &amp; &lt;b&gt;</e>"},
      {"", "<e/>"},
  };
  for (const TCase& Case : Cases) {
    TElement Element("e", Case.Text);
    EXPECT_EQ(Element.GetText(), Case.Text);
    EXPECT_EQ(OneLine(Element), Case.Written) << Case.Text;
  }
}

TEST(XmlElement, TextLosesOnlyCharactersThatXmlForbids) {
  TElement Element("e", "a\x01"
                        "b\x1B"
                        "c\xEF\xBF\xBF d\xFF");
  EXPECT_EQ(Element.GetText(), "abc d\xEF\xBF\xBD");
}

TEST(XmlElement, GetTextJoinsOwnTextsOnly) {
  TElement Element("e");
  Element.AddContent(new TCharData("outer"));
  Element.AddElement("child", "inner");
  Element.AddContent(new TComment("note"));
  Element.AddContent(new TCdataSection(" cdata "));
  EXPECT_EQ(Element.GetText(), "outer cdata ");
}

TEST(XmlCharData, CollapsesItsTextAndCdataKeepsIt) {
  TCharData CharData("\t a \r\n b  ");
  EXPECT_EQ(CharData.GetText(), "a b");
  CharData.SetText("  x\ty ");
  EXPECT_EQ(CharData.GetText(), "x y");
  TCdataSection Section("\t a \r\n b  ");
  EXPECT_EQ(Section.GetText(), "\t a \r\n b  ");
  Section.SetText(" y ");
  EXPECT_EQ(Section.GetText(), " y ");
  EXPECT_EQ(TCdataSection("a\x02"
                          "b")
                .GetText(),
            "ab");
}

TEST(XmlElement, OnlyEmptyCharacterDataMeansNoContent) {
  TElement Element("Note");
  Element.AddContent(new TCharData(" \t "));
  EXPECT_EQ(OneLine(Element), "<Note/>");
  EXPECT_EQ(Element.GetText(), "");
  Element.AddContent(new TComment(""));
  EXPECT_EQ(OneLine(Element), "<Note><!----></Note>");
}

TEST(XmlComment, TextThatCannotBeACommentIsRefused) {
  EXPECT_XML_ERROR(TComment("a--b"), ECommentError,
                   "A comment can not hold \"--\" or end with \"-\"", "TCommentImpl::InvalidOp",
                   "Include/Cpp/Xml/XMLDocument");
  EXPECT_THROW(TComment("ends-"), ECommentError);
  const TComment Comment("a - b\x01");
  EXPECT_EQ(OneLine(Comment), "<!--a - b-->");
}

TEST(XmlMiscSequence, RefusesNullAndTheSameItemTwice) {
  TMiscSequence Sequence;
  auto* Comment = new TComment("c");
  Sequence.AddMisc(Comment);
  EXPECT_XML_ERROR(Sequence.AddMisc(Comment), EMiscSequenceError, "'Misc' already exist",
                   "TMiscSequenceImpl::InvalidOp", "Include/Cpp/Xml/XMLDocument");
  EXPECT_XML_ERROR(Sequence.AddMisc(nullptr), EMiscSequenceError, "Misc==NULL",
                   "TMiscSequenceImpl::InvalidOp", "Include/Cpp/Xml/XMLDocument");
  Sequence.AddMisc(new TProcessingInstruction("pi", "data"));
  EXPECT_EQ(XmlTest::Written(Sequence, false, true), "<!--c-->\n<?pi data?>\n");
}

TEST(XmlDocument, MiscSequenceIndexes) {
  TDocument Document;
  for (int Index = 0; Index < 3; ++Index)
    EXPECT_NE(Document.GetMiscSequence(Index), nullptr);
  EXPECT_NE(Document.GetMiscSequence(0), Document.GetMiscSequence(2));
  for (int Index : {3, -1})
    EXPECT_XML_ERROR(Document.GetMiscSequence(Index), EDocumentError, "'Index' out of bounds",
                     "TDocumentImpl::InvalidOp", "Include/Cpp/Xml/XMLDocument");
}

TEST(XmlDocument, RootElementOwnership) {
  bool FirstDestroyed = false;
  bool SecondDestroyed = false;
  auto* First = new TWatchedElement("first", &FirstDestroyed);
  {
    TDocument Document(First);
    EXPECT_EQ(Document.GetRootElement(), First);
    Document.SetRootElement(First);
    EXPECT_FALSE(FirstDestroyed);
    EXPECT_EQ(First->GetParent(), nullptr);
    auto* Second = new TWatchedElement("second", &SecondDestroyed);
    Document.SetRootElement(Second);
    EXPECT_TRUE(FirstDestroyed);
    EXPECT_EQ(Document.GetRootElement(), Second);
    std::unique_ptr<TElement> Released(Document.ReleaseRootElement());
    EXPECT_EQ(Document.GetRootElement(), nullptr);
    EXPECT_EQ(Document.ReleaseRootElement(), nullptr);
    Document.SetRootElement(Released.release());
  }
  EXPECT_TRUE(SecondDestroyed);
  TDocument Empty(nullptr);
  EXPECT_EQ(Empty.GetRootElement(), nullptr);
}

TEST(XmlDocument, ChildOfAnotherElementIsRefusedAsRoot) {
  // Promoting a child of the root would destroy it with the root it replaces.
  TDocument Document(new TElement("root"));
  TElement* Child = Document.GetRootElement()->AddElement("child", "text");
  EXPECT_XML_ERROR(Document.SetRootElement(Child), EDocumentError, "'Root' already has a parent",
                   "TDocumentImpl::InvalidOp", "Include/Cpp/Xml/XMLDocument");
  EXPECT_EQ(Document.GetRootElement()->GetName(), "root");
  EXPECT_EQ(Child->GetText(), "text");
  EXPECT_THROW(TDocument{Child}, EDocumentError);
  std::unique_ptr<TElement> Detached(Document.GetRootElement()->RemoveElement(0));
  Document.SetRootElement(Detached.release());
  EXPECT_EQ(Document.GetRootElement(), Child);
}
