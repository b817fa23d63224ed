/*
 * Tests the XML object model. Elements own their attributes, child elements and contents, and a
 * document owns its root and three misc sequences. A node may belong to only one holder at a time.
 * Each refused operation throws with a message naming the problem, checked through the error
 * macros of the test support header, and leaves both holders unchanged. OneLine and
 * XmlTest::Written render trees as text for comparison, and the deep-tree tests build chains of
 * 200000 elements in code that must be written and destroyed, while cloning such a chain is
 * refused.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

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
  // Borrowed from the test; the flag must outlive the element.
  bool* MDestroyed;
};

// An element that counts the destructions of its kind.
class TCountedElement : public TElement {
public:
  TCountedElement(const std::string& Name, int* Destroyed)
      : TElement(Name), MDestroyed(Destroyed) {}
  ~TCountedElement() override { ++*MDestroyed; }

private:
  // Shared by every element of a tree, so one int tallies all of their destructions.
  int* MDestroyed;
};

// A chain of Depth elements below Root, built in code; the innermost one.
TElement* Chain(TElement& Root, int Depth) {
  // Starts at Root, so Depth 0 returns Root itself; Depth 2 gives Root/e/e and returns the second
  // e.
  TElement* Innermost = &Root;
  for (int Level = 0; Level < Depth; ++Level)
    Innermost = Innermost->AddElement("e");
  return Innermost;
}

} // namespace

TEST(XmlElement, AttributesKeepTheirOrderAndAreFoundByExactName) {
  TElement Element("Text");
  Element.AddAttribute("IDRef", "12");
  Element.AddAttribute("ID", "Hello");
  // Added by pointer, so the element takes it; its name differs from ID only in case, which
  // lookups must tell apart.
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
  // Both the const and the non-const lookup of a missing name throw with that name quoted.
  EXPECT_ELEMENT_ERROR(Element.GetAttribute("IDRef"), "'IDRef' doesn't exist");
  const TElement& Const = Element;
  EXPECT_ELEMENT_ERROR(Const.GetAttribute("Idref"), "'Idref' doesn't exist");
}

TEST(XmlElement, DuplicateAttributeIsRefusedAndLeftWithTheCaller) {
  TElement Element("Text");
  Element.AddAttribute("ID", "1");
  EXPECT_ELEMENT_ERROR(Element.AddAttribute("ID", "2"), "'Attribute' already exist");
  auto Second = std::make_unique<TAttribute>("ID", "3");
  // Refused, so the element does not take it, and the unique_ptr still deletes it.
  EXPECT_ELEMENT_ERROR(Element.AddAttribute(Second.get()), "'Attribute' already exist");
  EXPECT_EQ(Element.GetAttributeCount(), 1);
  EXPECT_EQ(Element.GetAttribute("ID")->GetValue(), "1");
}

TEST(XmlElement, RefusedArgumentsAndIndexes) {
  TElement Element("e");
  Element.AddElement("c");
  // Each null or out-of-range call throws without changing the element, which still holds its one
  // child at the end.
  EXPECT_ELEMENT_ERROR(Element.AddAttribute(static_cast<TAttribute*>(nullptr)), "Attribute==NULL");
  EXPECT_ELEMENT_ERROR(Element.AddContent(nullptr), "Content==NULL");
  EXPECT_ELEMENT_ERROR(Element.AddElement(static_cast<TElement*>(nullptr)), "Element==NULL");
  EXPECT_ELEMENT_ERROR(Element.GetAttribute(0), "'Index' out of bounds");
  // Both -1 and 1 fall outside the single child at index 0.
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
  // Child and Grandchild already have parents, so adding either of them elsewhere, as an element
  // or as content, throws.
  EXPECT_ELEMENT_ERROR(Other.AddElement(Child), "'Element' already has a parent");
  EXPECT_ELEMENT_ERROR(Other.AddContent(Grandchild), "'Element' already has a parent");
  auto Free = std::make_unique<TElement>("f");
  EXPECT_ELEMENT_ERROR(Free->AddElement(Free.get()), "'Element' can not contain itself");
  TElement* Detached = Root.RemoveElement(0);
  // Detached is Child, the parent of Grandchild, so adding it below Grandchild would make a cycle;
  // removal cleared its parent, which is why Other can take it next.
  EXPECT_ELEMENT_ERROR(Grandchild->AddElement(Detached), "'Element' can not contain itself");
  EXPECT_EQ(Other.GetElementCount(), 0);
  EXPECT_EQ(Grandchild->GetElementCount(), 0);
  Other.AddContent(Detached);
  EXPECT_EQ(Detached->GetParent(), &Other);
}

TEST(XmlElement, ChildrenWithTheSameName) {
  TElement Parent("List");
  // Two Item children with Other between them, so first-match lookup and removal order can be
  // seen.
  TElement* First = Parent.AddElement("Item", "one");
  Parent.AddElement("Other");
  TElement* Second = Parent.AddElement("Item", "two");
  EXPECT_EQ(Parent.GetElement("Item"), First);
  EXPECT_EQ(Parent.GetElementCount("Item"), 2);
  EXPECT_EQ(Parent.GetElementCount("item"), 0);
  EXPECT_EQ(Parent.GetElementCount(), 3);
  EXPECT_FALSE(Parent.HasElement("ITEM"));

  // Removal by name detaches the first match and hands it to the caller; the unique_ptrs delete
  // both removed elements.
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
    // Parent no longer deletes the removed element: the flag stays false past Parent's scope and
    // turns true only when Removed is reset.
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
  // An element given as content also joins the child elements, at index 2 after a and b.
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
  // GetText returns each text unchanged while the written form varies: the CR LF pair is written
  // as a bare line feed, markup characters are escaped in character data, and empty text gives an
  // empty element.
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
  // Only the element's own character data and CDATA count, and the CDATA keeps its blanks: "outer"
  // + " cdata " gives "outer cdata ".
  EXPECT_EQ(Element.GetText(), "outer cdata ");
}

TEST(XmlCharData, CollapsesItsTextAndCdataKeepsIt) {
  // Character data trims its ends and turns each run of blanks, tabs, CR and LF into one space, so
  // the text becomes a b; CDATA keeps every character.
  TCharData CharData("\t a \r\n b  ");
  EXPECT_EQ(CharData.GetText(), "a b");
  CharData.SetText("  x\ty ");
  EXPECT_EQ(CharData.GetText(), "x y");
  TCdataSection Section("\t a \r\n b  ");
  EXPECT_EQ(Section.GetText(), "\t a \r\n b  ");
  Section.SetText(" y ");
  EXPECT_EQ(Section.GetText(), " y ");
  // CDATA still loses characters that XML forbids.
  EXPECT_EQ(TCdataSection("a\x02"
                          "b")
                .GetText(),
            "ab");
}

TEST(XmlElement, OnlyEmptyCharacterDataMeansNoContent) {
  TElement Element("Note");
  // All-blank character data collapses to empty, so the element is written empty; an empty comment
  // still counts as content.
  Element.AddContent(new TCharData(" \t "));
  EXPECT_EQ(OneLine(Element), "<Note/>");
  EXPECT_EQ(Element.GetText(), "");
  Element.AddContent(new TComment(""));
  EXPECT_EQ(OneLine(Element), "<Note><!----></Note>");
}

TEST(XmlComment, TextThatCannotBeACommentIsRefused) {
  // A double hyphen and a trailing hyphen are refused at construction; a single hyphen between
  // words is accepted, and the written comment drops the control character.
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
  // After the first AddMisc the sequence holds Comment, so adding it again or adding null throws;
  // each item is written once.
  EXPECT_XML_ERROR(Sequence.AddMisc(Comment), EMiscSequenceError, "'Misc' already exist",
                   "TMiscSequenceImpl::InvalidOp", "Include/Cpp/Xml/XMLDocument");
  EXPECT_XML_ERROR(Sequence.AddMisc(nullptr), EMiscSequenceError, "Misc==NULL",
                   "TMiscSequenceImpl::InvalidOp", "Include/Cpp/Xml/XMLDocument");
  Sequence.AddMisc(new TProcessingInstruction("pi", "data"));
  EXPECT_EQ(XmlTest::Written(Sequence, false, true), "<!--c-->\n<?pi data?>\n");
}

TEST(XmlDocument, MiscSequenceIndexes) {
  TDocument Document;
  // Indexes 0 to 2 give distinct sequences; 3 and -1 are out of range.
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
    // Setting the current root again must not delete it, while setting another root deletes the
    // old one at once.
    Document.SetRootElement(First);
    EXPECT_FALSE(FirstDestroyed);
    EXPECT_EQ(First->GetParent(), nullptr);
    auto* Second = new TWatchedElement("second", &SecondDestroyed);
    Document.SetRootElement(Second);
    EXPECT_TRUE(FirstDestroyed);
    EXPECT_EQ(Document.GetRootElement(), Second);
    // Releasing hands the root to the caller and leaves none, so a second release returns null.
    std::unique_ptr<TElement> Released(Document.ReleaseRootElement());
    EXPECT_EQ(Document.GetRootElement(), nullptr);
    EXPECT_EQ(Document.ReleaseRootElement(), nullptr);
    // Given back, the root is deleted with the document, which sets SecondDestroyed.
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
  // Building a document on a child is refused the same way.
  EXPECT_THROW(TDocument{Child}, EDocumentError);
  // Once removed from its parent, the child is accepted as root.
  std::unique_ptr<TElement> Detached(Document.GetRootElement()->RemoveElement(0));
  Document.SetRootElement(Detached.release());
  EXPECT_EQ(Document.GetRootElement(), Child);
}

TEST(XmlOwnership, ANodeThatBelongsToAHolderIsRefusedEverywhere) {
  // Each kind of node, put in a first holder and then offered to a second.
  const auto Comment = [] { return new TComment("c"); };
  const auto Instruction = [] { return new TProcessingInstruction("p", "d"); };
  struct TCase {
    std::string Kind;
    std::function<TElementContent*()> MakeContent;
    std::function<TMisc*(TElementContent*)> AsMisc;
  };
  // Comments and instructions are both content and misc, so they also run the sequence checks;
  // character data and CDATA, with AsMisc null, run only the element checks.
  const TCase Cases[] = {
      {"comment", Comment, [](TElementContent* Node) { return static_cast<TComment*>(Node); }},
      {"instruction", Instruction,
       [](TElementContent* Node) { return static_cast<TProcessingInstruction*>(Node); }},
      {"character data", [] { return new TCharData("t"); }, nullptr},
      {"CDATA section", [] { return new TCdataSection(" t "); }, nullptr},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Kind);
    TElement First("first");
    TElement Second("second");
    TElementContent* Node = Case.MakeContent();
    First.AddContent(Node);
    const std::string Written = OneLine(First);
    // The same holder and a second one both refuse the node, and both render as before.
    EXPECT_ELEMENT_ERROR(First.AddContent(Node), "'Content' already has a parent");
    EXPECT_ELEMENT_ERROR(Second.AddContent(Node), "'Content' already has a parent");
    EXPECT_EQ(OneLine(First), Written);
    EXPECT_EQ(OneLine(Second), "<second/>");
    if (!Case.AsMisc)
      continue;
    TMiscSequence Sequence;
    EXPECT_XML_ERROR(Sequence.AddMisc(Case.AsMisc(Node)), EMiscSequenceError,
                     "'Misc' already has a parent", "TMiscSequenceImpl::InvalidOp",
                     "Include/Cpp/Xml/XMLDocument");
    // And the other way round: from a sequence to an element or another sequence.
    TElementContent* InSequence = Case.MakeContent();
    Sequence.AddMisc(Case.AsMisc(InSequence));
    EXPECT_ELEMENT_ERROR(Second.AddContent(InSequence), "'Content' already has a parent");
    TDocument Document;
    // A fresh document's sequence still refuses the node, because the first sequence holds it.
    EXPECT_XML_ERROR(Document.GetMiscSequence(2)->AddMisc(Case.AsMisc(InSequence)),
                     EMiscSequenceError, "'Misc' already has a parent",
                     "TMiscSequenceImpl::InvalidOp", "Include/Cpp/Xml/XMLDocument");
    // The sequence writes the node it kept exactly as the node alone is written.
    EXPECT_EQ(XmlTest::Written(Sequence, true, false), OneLine(*Case.AsMisc(InSequence)));
  }
}

TEST(XmlOwnership, AnAttributeBelongsToOneElement) {
  TElement First("first");
  auto* Attribute = new TAttribute("a", "1");
  First.AddAttribute(Attribute);
  TElement Second("second");
  EXPECT_ELEMENT_ERROR(Second.AddAttribute(Attribute), "'Attribute' already has a parent");
  // Adding to its own element reports the duplicate name rather than the parent.
  EXPECT_ELEMENT_ERROR(First.AddAttribute(Attribute), "'Attribute' already exist");
  EXPECT_EQ(Second.GetAttributeCount(), 0);
  EXPECT_EQ(OneLine(First), "<first a=\"1\"/>");
}

TEST(XmlOwnership, ADocumentsRootBelongsToItUntilReleased) {
  TDocument Document(new TElement("root"));
  TElement* Root = Document.GetRootElement();
  TElement Other("other");
  // The root has no parent element, yet it is refused with a message of its own.
  EXPECT_ELEMENT_ERROR(Other.AddElement(Root), "'Element' is the root of a document");
  EXPECT_ELEMENT_ERROR(Other.AddContent(Root), "'Element' is the root of a document");
  TDocument Second;
  EXPECT_XML_ERROR(Second.SetRootElement(Root), EDocumentError,
                   "'Root' is the root of a document already", "TDocumentImpl::InvalidOp",
                   "Include/Cpp/Xml/XMLDocument");
  EXPECT_EQ(Second.GetRootElement(), nullptr);
  EXPECT_EQ(Other.GetElementCount(), 0);

  // Once released, the root becomes an ordinary element that Other owns.
  Other.AddElement(Document.ReleaseRootElement());
  EXPECT_EQ(Root->GetParent(), &Other);
  EXPECT_EQ(OneLine(Other), "<other><root/></other>");
}

TEST(XmlOwnership, ConstAccessGivesConstParts) {
  // Checked at compile time: const access returns const pointers, so a const tree cannot be
  // changed through its getters.
  static_assert(
      std::is_same_v<decltype(std::declval<const TElement&>().GetAttribute(0)), const TAttribute*>);
  static_assert(std::is_same_v<decltype(std::declval<const TElement&>().GetAttribute("a")),
                               const TAttribute*>);
  static_assert(
      std::is_same_v<decltype(std::declval<const TElement&>().GetElement(0)), const TElement*>);
  static_assert(
      std::is_same_v<decltype(std::declval<const TDocument&>().GetRootElement()), const TElement*>);
  TDocument Document(new TElement("r"));
  Document.GetRootElement()->AddAttribute("a", "1");
  const TDocument& Const = Document;
  EXPECT_EQ(Const.GetRootElement()->GetAttribute(0)->GetValue(), "1");
}

// Trees built in code may be far deeper than the parser reads (or than the
// stack could follow): writing and destroying them walks no deeper.
constexpr int DeepTree = 200000;

TEST(XmlDeepTree, IsWrittenInTheCompactFormsAndDestroyed) {
  auto Root = std::make_unique<TElement>("e");
  // DeepTree elements named e below Root, then a leaf; Open and Close hold DeepTree + 1 tags, for
  // Root and the chain.
  Chain(*Root, DeepTree)->AddElement("leaf", "text");
  std::string Open, Close;
  for (int Level = 0; Level <= DeepTree; ++Level) {
    Open += "<e>";
    Close += "</e>";
  }
  EXPECT_EQ(OneLine(*Root), Open + "<leaf>text</leaf>" + Close);
  const std::string WithLineBreaks = XmlTest::Written(*Root, true, true);
  // With line breaks on, each of the DeepTree + 1 e elements adds two characters to the compact
  // size.
  EXPECT_EQ(WithLineBreaks.size(), Open.size() + Close.size() +
                                       std::string("<leaf>\ntext\n</leaf>").size() +
                                       2 * (DeepTree + 1));
  // Cloning refuses a tree this deep with EDocumentError.
  EXPECT_THROW(CloneElement(*Root), EDocumentError);
  // The explicit reset makes the deep destruction happen inside the test body.
  Root.reset();
}

TEST(XmlDeepTree, DocumentDestroysADeepRootAndEveryElementOnce) {
  int Destroyed = 0;
  {
    auto* Root = new TCountedElement("root", &Destroyed);
    TElement* Innermost = Root;
    for (int Level = 0; Level < DeepTree; ++Level) {
      auto* Child = new TCountedElement("c", &Destroyed);
      Innermost->AddElement(Child);
      // Neighbours without children of their own on some levels.
      if (Level % 1000 == 0)
        Innermost->AddElement(new TCountedElement("n", &Destroyed));
      Innermost = Child;
    }
    TDocument Document(Root);
  }
  // 1 root + 200000 chain elements + 200 neighbours = 200201 destructions, each exactly once.
  EXPECT_EQ(Destroyed, 1 + DeepTree + DeepTree / 1000);
}

TEST(XmlDeepTree, IndentedFormOfADeepTree) {
  // The indented form grows with the square of the depth; a few thousand
  // levels still show its layout.
  TElement Root("e");
  Chain(Root, 3000)->AddElement("leaf", "x");
  const std::string Written = XmlTest::Written(Root, false, true);
  // The leaf sits 3001 levels below Root, indented two spaces per level (6002 spaces), and its
  // text one level deeper.
  const std::string Indent(2 * 3001, ' ');
  EXPECT_NE(Written.find("\n" + Indent + "<leaf>\n" + Indent + "  x\n" + Indent + "</leaf>\n"),
            std::string::npos);
  // The written form ends without a final line break, closing the first chain element and then
  // Root.
  EXPECT_TRUE(Written.ends_with("\n  </e>\n</e>"));
}
