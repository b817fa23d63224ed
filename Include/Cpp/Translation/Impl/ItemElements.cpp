/*
 * Reads and writes the attributes and children that item elements share. The Read functions check
 * an XML::TIndexedElement and turn its attributes and child texts into model values. The Add
 * functions write those values to an XML::TElement and leave out any value that is at its default
 * or empty, so a written element reads back to the same values. The numeric readers all go through
 * ReadNumber, and each adds its own lower bound or project check; ReadIDRef and ReadImage consult
 * the project's IDRefs and image pool as they read.
 */
#include "Include/Cpp/Translation/Impl/ItemElements.h"

#include <algorithm>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"

namespace TranslationImpl {

bool DropCachedElement(bool Initializing, std::unique_ptr<XML::TElement>& Element) {
  if (Initializing)
    return false;
  Element.reset();
  return true;
}

void CheckElementName(const XML::TIndexedElement& Element, const std::string& Expected) {
  if (Element.GetName() != Expected)
    InvalidFile(Expected + " element expected, got '" + Element.GetName() + "' element.");
}

std::string ReadID(const XML::TIndexedElement& Element) {
  const std::string* Value = Element.FindAttribute("ID");
  if (Value == nullptr)
    InvalidFile(Element.GetName() + " element is missing ID attribute.");
  // The ID is trimmed before the empty test, so an ID of only spaces, such as "  ", is refused as
  // empty.
  std::string ID = StringUtils::Trim(*Value);
  if (ID.empty())
    InvalidFile(Element.GetName() + " ID is empty.");
  return ID;
}

std::string ReadLabel(const XML::TIndexedElement& Element) {
  const std::string* Value = Element.FindAttribute("Label");
  return Value == nullptr ? std::string() : ModelText(*Value);
}

namespace {

// This overload takes attribute text that the caller has already found, so callers that tested
// FindAttribute for their own message or default do not look the attribute up twice.
int ReadNumber(const XML::TIndexedElement& Element, const std::string& Name,
               const std::string& Text, int Minimum) {
  std::int32_t Value = 0;
  if (!StringToInt(Text, Value))
    InvalidFile("The " + Element.GetName() + " element's " + Name + " attribute was not a number.");
  if (Value < Minimum)
    InvalidFile(Name + " attribute (" + IntToString(Value) + ") was out of range.");
  return Value;
}

} // namespace

int ReadNumber(const XML::TIndexedElement& Element, const std::string& Name, int Minimum) {
  // ReadImageRect tests each edge's presence before it calls this.
  return ReadNumber(Element, Name, Element.GetAttribute(Name), Minimum);
}

int ReadIDRef(const XML::TIndexedElement& Element, TTranslationProjectImpl& Project) {
  const std::string* Value = Element.FindAttribute("IDRef");
  if (Value == nullptr) {
    // The missing-attribute error can only arise once HasIDRefs is true; a file whose items carry
    // no IDRefs is read with fresh project numbers instead.
    if (Project.HasIDRefs())
      InvalidFile(Element.GetName() + " element is missing IDRef attribute.");
    return Project.GetFreeIDRef();
  }
  // A minimum of 1 keeps 0 and negative numbers out, because the writers use them to mean none: -1
  // for an absent link, and AddReferenceAttribute skips anything below 1.
  const int IDRef = ReadNumber(Element, "IDRef", *Value, 1);
  if (Project.ContainsIDRef(IDRef))
    InvalidFile("Duplicating IDRef for " + Element.GetName() + ". IDRef='" + IntToString(IDRef) +
                "'.");
  return IDRef;
}

int ReadLink(const XML::TIndexedElement& Element, const std::string& Name, int OwnIDRef) {
  const std::string* Value = Element.FindAttribute(Name);
  if (Value == nullptr)
    return -1;
  const int Link = ReadNumber(Element, Name, *Value, 1);
  // Only a link to the item itself is refused here: with IDRef 5, a link of 5 fails and a link of
  // 6 passes.
  if (Link == OwnIDRef)
    InvalidFile(Name + " (" + IntToString(Link) + ") can not link to itself.");
  return Link;
}

int ReadImage(const XML::TIndexedElement& Element, const TTranslationProjectImpl& Project) {
  const std::string* Value = Element.FindAttribute("Image");
  if (Value == nullptr)
    return -1;
  const int Image = ReadNumber(Element, "Image", *Value, 1);
  if (!Project.ContainsImage(Image))
    InvalidFile("There is no image with ID='" + IntToString(Image) + "'.");
  return Image;
}

bool ReadFlag(const XML::TIndexedElement& Element, const std::string& Name, bool Default) {
  const std::string* Value = Element.FindAttribute(Name);
  if (Value == nullptr)
    return Default;
  // With Default true, only "FALSE" gives false, while "false" or "0" still give true. With
  // Default false, only "TRUE" gives true.
  return *Value == (Default ? "FALSE" : "TRUE") ? !Default : Default;
}

std::string ReadLanguage(const XML::TIndexedElement& Child) {
  const std::string* Lang = Child.FindAttribute("Lang");
  if (Lang == nullptr)
    return std::string();
  // An empty Lang passes as the source language, and "de" or "DE" pass, but "deu" or "d1" fail.
  // The code is returned as written, not upper-cased.
  if (!Lang->empty() && !IsLanguageCode(*Lang))
    InvalidFile("'" + *Lang + "' is an invalid language code.");
  return *Lang;
}

int ReadVersion(const XML::TIndexedElement& Child) {
  const std::string* Value = Child.FindAttribute("Value");
  if (Value == nullptr)
    InvalidFile("Version element is missing Value attribute.");
  return ReadNumber(Child, "Value", *Value, 0);
}

TImageRect ReadImageRect(const XML::TIndexedElement& ImageRect) {
  static const char* const Edges[] = {"Left", "Top", "Right", "Bottom"};
  // All four presence checks run before any number is read, so a missing Bottom is reported even
  // when Left is not a number.
  for (const char* Edge : Edges)
    if (!ImageRect.HasAttribute(Edge))
      InvalidFile(std::string("ImageRect element is missing ") + Edge + " attribute.");
  TImageRect Rect;
  Rect.Left = ReadNumber(ImageRect, "Left", 0);
  Rect.Top = ReadNumber(ImageRect, "Top", 0);
  Rect.Right = ReadNumber(ImageRect, "Right", 0);
  Rect.Bottom = ReadNumber(ImageRect, "Bottom", 0);
  return Rect;
}

TImageRect ReadImageRectChild(const XML::TIndexedElement& Element) {
  if (!Element.HasElement("ImageRect"))
    return TImageRect();
  return ReadImageRect(Element.GetElement("ImageRect"));
}

std::string StoredText(const XML::TIndexedElement& Child) {
  return std::string(GetStoredText(Child.GetText()));
}

TUnicode ReadChildText(const XML::TIndexedElement& Element, const std::string& Name) {
  if (!Element.HasElement(Name))
    return TUnicode();
  // A stored "a\nb" enters the model as "a\r\nb".
  return ModelText(TUnicode(StoredText(Element.GetElement(Name))));
}

void AddTextAttribute(XML::TElement& Element, const std::string& Name, const std::string& Text) {
  if (!Text.empty())
    Element.AddAttribute(Name, Text);
}

void AddReferenceAttribute(XML::TElement& Element, const std::string& Name, int Reference) {
  if (Reference > 0)
    Element.AddAttribute(Name, IntToString(Reference));
}

void AddFlagAttribute(XML::TElement& Element, const std::string& Name, bool Value, bool Default) {
  // A Value of false with Default true writes "FALSE". A Value of true with Default true writes
  // nothing, and ReadFlag reads that back as true.
  if (Value != Default)
    Element.AddAttribute(Name, Value ? "TRUE" : "FALSE");
}

void AddTextChild(XML::TElement& Element, const std::string& Name, const std::string& Text) {
  if (!Text.empty())
    Element.AddElement(Name, Text);
}

void AddLanguageChild(XML::TElement& Element, const std::string& Name, const std::string& Lang,
                      const std::string& Text) {
  // An empty Text writes nothing, not even its Lang, which matches TLanguageTexts never holding an
  // empty text.
  if (Text.empty())
    return;
  XML::TElement* Child = Element.AddElement(Name, Text);
  if (!Lang.empty())
    Child->AddAttribute("Lang", Lang);
}

void AddVersionChild(XML::TElement& Element, const std::string& Lang, int Version) {
  // A version of 0 means none in TLanguageVersions, so no element is written for it.
  if (Version <= 0)
    return;
  XML::TElement* Child = Element.AddElement("Version");
  Child->AddAttribute("Value", IntToString(Version));
  if (!Lang.empty())
    Child->AddAttribute("Lang", Lang);
}

void AddImageRectChild(XML::TElement& Element, const TImageRect& Rect) {
  if (!Rect.IsSet())
    return;
  XML::TElement* Child = Element.AddElement("ImageRect");
  // Left is written unchanged because IsSet has already ensured it is at least 0. Top -1, for
  // example, is written as 0, since ReadImageRect's minimum of 0 would refuse -1.
  Child->AddAttribute("Left", IntToString(Rect.Left));
  Child->AddAttribute("Top", IntToString(std::max(Rect.Top, 0)));
  Child->AddAttribute("Right", IntToString(std::max(Rect.Right, 0)));
  Child->AddAttribute("Bottom", IntToString(std::max(Rect.Bottom, 0)));
}

} // namespace TranslationImpl
