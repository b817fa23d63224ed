/*
 * Tests how names, attribute values and processing instruction targets and data are checked. Each
 * validator's FindInvalidPosition gives the byte offset of the first refused character, or -1 if
 * there is none, and IsValid is true exactly when that offset is -1. The validated types, and the
 * TElement constructor and adders that take them, throw the validator's own error from its
 * Validate. A refused add leaves the element without the new attribute or child.
 */
#include <gtest/gtest.h>

#include <string>

#include "Include/Cpp/Xml/XMLDocument.h"
#include "XmlTestSupport.h"

using namespace XML;

TEST(XmlNameValidator, AcceptsXmlNamesAndGivesThePositionOfTheFirstBadCharacter) {
  struct TCase {
    std::string Name;
    int Expected;
  };
  // Offsets count bytes, not characters: in "a\xC3\x97" the two-byte multiplication sign is
  // reported at 1, where its first byte stands.
  const TCase Cases[] = {
      {"Text", -1},
      {"IDRef", -1},
      {"a:b", -1},
      {"_x-1.y", -1},
      {":", -1},
      {"\xC3\xA4\x62", -1},             // äb
      {"\xE5\x90\x8D\xE5\x89\x8D", -1}, // 名前
      {"a\xC2\xB7", -1},                // middle dot, allowed after the first character
      {"", 0},
      {"1a", 0},
      {"-a", 0},
      {".a", 0},
      {"\xC2\xB7", 0}, // middle dot first
      {"a b", 1},
      {"a<b", 1},
      {"a\"b", 1},
      {"ab=", 2},
      {"a\x01", 1},
      {"a\xC3", 1},     // malformed UTF-8
      {"a\xC3\x97", 1}, // the multiplication sign is no name character
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(TNameValidator::FindInvalidPosition(Case.Name), Case.Expected) << Case.Name;
    // IsValid is checked against the same table, so the two answers can never disagree.
    EXPECT_EQ(TNameValidator::IsValid(Case.Name), Case.Expected == -1) << Case.Name;
  }
}

TEST(XmlNameValidator, ARefusedNameBuildsNoElementAndRaisesENameError) {
  // EXPECT_XML_ERROR is given the error type, the message, and the function and file the error is
  // expected to carry.
  EXPECT_XML_ERROR(TElement("a b"), ENameError, "The name contains illegal characters",
                   "TNameValidator::Validate", "Include/Cpp/Xml/XMLDocument");
  EXPECT_XML_ERROR(TName(""), ENameError, "The name contains illegal characters",
                   "TNameValidator::Validate", "Include/Cpp/Xml/XMLDocument");
  TElement Element("e");
  EXPECT_THROW(Element.AddAttribute("x y", "v"), ENameError);
  EXPECT_EQ(Element.GetAttributeCount(), 0);
  // A lookup takes the same name type: a name that cannot be written cannot
  // be looked up either.
  EXPECT_THROW(Element.HasAttribute("a<b"), ENameError);
}

TEST(XmlAttributeValueValidator, AcceptsAnyTextOfXmlCharacters) {
  for (const std::string Value : {"", "\"quoted\" & 'single'", "line\nfeed\ttab\rreturn", "<tag>",
                                  "\xC3\xA9\xF0\x9F\x98\x80"})
    EXPECT_EQ(TAttributeValueValidator::FindInvalidPosition(Value), -1) << Value;
  // Form feed is refused like the other C0 controls, although it looks like white space; it is at
  // byte 2.
  EXPECT_EQ(TAttributeValueValidator::FindInvalidPosition("ab\x0C"), 2);
  EXPECT_EQ(TAttributeValueValidator::FindInvalidPosition("\xFF"), 0);
  // U+FFFF is a non-character; its three bytes begin at offset 1.
  EXPECT_EQ(TAttributeValueValidator::FindInvalidPosition("x\xEF\xBF\xBF"), 1);
  TElement Element("e");
  EXPECT_XML_ERROR(Element.AddAttribute("a", "bell\x07"), EAttributeValueError,
                   "Attribute value contains illegal characters",
                   "TAttributeValueValidator::Validate", "Include/Cpp/Xml/XMLDocument");
  EXPECT_EQ(Element.GetAttributeCount(), 0);
  // Quotes, ampersands, line feeds and tabs are accepted and kept as given.
  Element.AddAttribute("b", "\"&\n\t");
  EXPECT_EQ(Element.GetAttribute("b")->GetValue(), "\"&\n\t");
}

TEST(XmlProcessingInstructionValidators, TargetsAreNamesOtherThanXmlAndDataHasNoEnd) {
  EXPECT_TRUE(TPITargetValidator::IsValid("xml-stylesheet"));
  // "xm" is accepted, so only the three letters x, m, l, in any case, are reserved.
  EXPECT_TRUE(TPITargetValidator::IsValid("xm"));
  EXPECT_TRUE(TPITargetValidator::IsValid("target"));
  for (const std::string Target : {"xml", "XML", "XmL", "", "1x", "a b"})
    EXPECT_FALSE(TPITargetValidator::IsValid(Target)) << Target;
  EXPECT_XML_ERROR(TPITarget("xml"), EPITargetError,
                   "Processing instruction target contains illegal characters",
                   "TPITargetValidator::Validate", "Include/Cpp/Xml/XMLDocument");

  EXPECT_EQ(TPIDataValidator::FindInvalidPosition(""), -1);
  // A question mark and a greater-than sign apart from each other do not end the data.
  EXPECT_EQ(TPIDataValidator::FindInvalidPosition("a ? > b"), -1);
  // The position is where "?>" begins.
  EXPECT_EQ(TPIDataValidator::FindInvalidPosition("ab?>c"), 2);
  // The control character at 1 is found before the terminator that follows it.
  EXPECT_EQ(TPIDataValidator::FindInvalidPosition("a\x02?>"), 1);
  EXPECT_XML_ERROR(TPIData("end?>"), EPIDataError,
                   "Processing instruction data contains illegal characters",
                   "TPIDataValidator::Validate", "Include/Cpp/Xml/XMLDocument");
}

TEST(XmlNameValidator, DefaultMadeEmptyNamesAndTargetsBuildNothing) {
  // The validated types made without a text hold the empty text unvalidated.
  EXPECT_XML_ERROR(TElement{TName{}}, ENameError, "The name contains illegal characters",
                   "TNameValidator::Validate", "Include/Cpp/Xml/XMLDocument");
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_THROW((TAttribute{TName{}, "v"}), ENameError);
  TElement Element("e");
  EXPECT_THROW(Element.AddElement(TName()), ENameError);
  EXPECT_THROW(Element.AddAttribute(TName(), "v"), ENameError);
  EXPECT_EQ(Element.GetElementCount(), 0);
  EXPECT_EQ(Element.GetAttributeCount(), 0);
  // Both parts are made without text, and the target's error is the one expected.
  EXPECT_XML_ERROR((TProcessingInstruction{TPITarget{}, TPIData{}}), EPITargetError,
                   "Processing instruction target contains illegal characters",
                   "TPITargetValidator::Validate", "Include/Cpp/Xml/XMLDocument");
}

TEST(XmlNameValidator, AnswersStayTheSameWhenAskedAgain) {
  // Expat's answers are remembered per character and position class.
  for (int Round = 0; Round < 2; ++Round) {
    EXPECT_EQ(TNameValidator::FindInvalidPosition("\xC2\xB7"), 0);   // middle dot first
    // A second round must give the same answers as the first, so a remembered answer for the
    // middle dot must still depend on whether it comes first.
    EXPECT_EQ(TNameValidator::FindInvalidPosition("a\xC2\xB7"), -1); // and further on
    EXPECT_EQ(TNameValidator::FindInvalidPosition("\xE5\x90\x8D"), -1);
    // The emoji is well-formed UTF-8 but no name character, so it is refused at byte 1.
    EXPECT_EQ(TNameValidator::FindInvalidPosition("a\xF0\x9F\x98\x80"), 1);
  }
}
