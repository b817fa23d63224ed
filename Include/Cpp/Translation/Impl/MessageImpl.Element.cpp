// The Message element: its reader, which trusts nothing in it, and its writer.
#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/MessageImpl.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/ModelValues.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Xml/XMLDocument.h"

#define REQUIRE(Condition, ConditionText, Message, Function)                                      \
  do {                                                                                             \
    if (!(Condition))                                                                              \
      InvariantTest(ConditionText, Message, Function, SOURCE_MODULE, __LINE__);                    \
  } while (false)

namespace TranslationImpl {

namespace {

std::string AttributeValue(const XML::TElement& Element, const char* Name) {
  return Element.GetAttribute(Name)->GetValue();
}

// The number of attribute Name, or EInvalidFile with "The Message element's
// <Name> attribute was not a number.".
int ReadNumber(const XML::TElement& Element, const char* Name) {
  std::int32_t Number = 0;
  if (!StringToInt(AttributeValue(Element, Name), Number))
    InvalidFile("The " + Element.GetName() + " element's " + Name + " attribute was not a number.");
  return Number;
}

// TitleLink or MsgLink: absent is -1; a number of 1 or more other than the
// message's own IDRef. Whether it names a message is tested once the whole
// file is read.
int ReadLink(const XML::TElement& Element, const char* Name, int OwnIDRef) {
  if (!Element.HasAttribute(Name))
    return -1;
  const int Link = ReadNumber(Element, Name);
  if (Link < 1)
    InvalidFile(std::string(Name) + " attribute (" + IntToString(Link) + ") was out of range.");
  if (Link == OwnIDRef)
    InvalidFile(std::string(Name) + " (" + IntToString(Link) + ") can not link to itself.");
  return Link;
}

// The key of a per-language child: its Lang attribute, the source without one.
std::string ReadLanguageKey(const XML::TElement& Child) {
  if (!Child.HasAttribute("Lang"))
    return std::string();
  const std::string Lang = AttributeValue(Child, "Lang");
  if (!IsLanguageKey(Lang))
    InvalidFile("'" + Lang + "' is an invalid language code.");
  return Lang;
}

} // namespace

void TMessageImpl::Initialize() {
  static const char* const Function = "TMessageImpl::Initialize";
  REQUIRE(MOwner != nullptr, "MOwner!=NULL", "Cannot call this method if not Owner is set.",
          Function);
  REQUIRE(MElement != nullptr, "MElement!=NULL", "Cannot initialize.", Function);
  MInitializing = true;
  TTranslationProjectImpl& Project = *GetProject();
  const XML::TElement& Element = *MElement;
  if (Element.GetName() != "Message")
    InvalidFile("Message element expected, got '" + Element.GetName() + "' element.");
  if (Project.HasIDRefs() && !Element.HasAttribute("IDRef"))
    InvalidFile("Message element is missing IDRef attribute.");
  if (Element.HasAttribute("IDRef")) {
    const int IDRef = ReadNumber(Element, "IDRef");
    if (IDRef < 1)
      InvalidFile("IDRef attribute (" + IntToString(IDRef) + ") was out of range.");
    // The list enters its own number only after all its messages, so a
    // message that repeats it is caught here.
    if (Project.ContainsIDRef(IDRef) || IDRef == MOwner->GetIDRef())
      InvalidFile("Duplicating IDRef for Message. IDRef='" + IntToString(IDRef) + "'.");
    MIDRef = IDRef;
  } else {
    MIDRef = MOwner->GetFreeIDRef();
  }
  if (!Element.HasAttribute("ID"))
    InvalidFile("Message element is missing ID attribute.");
  MID = StringUtils::Trim(AttributeValue(Element, "ID"));
  if (MID.empty())
    InvalidFile("Message ID is empty.");
  if (Project.ContainsMessage(MID))
    InvalidFile("Duplicating Message ID. ID='" + MID + "'.");
  MTitleLink = ReadLink(Element, "TitleLink", MIDRef);
  MMessageLink = ReadLink(Element, "MsgLink", MIDRef);
  if (Element.HasAttribute("Label"))
    MLabel = ModelText(AttributeValue(Element, "Label"));
  if (Element.HasElement("Comment"))
    MComment = ModelText(GetStoredText(*Element.GetElement("Comment")));
  const int Count = Element.GetElementCount();
  for (int Index = 0; Index < Count; ++Index) {
    const XML::TElement& Child = *Element.GetElement(Index);
    const std::string& Name = Child.GetName();
    if (Name == "Title") {
      SetTitle(ReadLanguageKey(Child), GetStoredText(Child));
    } else if (Name == "Msg") {
      SetMessage(ReadLanguageKey(Child), GetStoredText(Child));
    } else if (Name == "Note") {
      SetNote(ReadLanguageKey(Child), GetStoredText(Child));
    } else if (Name == "Version") {
      const std::string Lang = ReadLanguageKey(Child);
      if (!Child.HasAttribute("Value"))
        InvalidFile("Version element is missing Value attribute.");
      const int Version = ReadNumber(Child, "Value");
      if (Version < 0)
        InvalidFile("Value attribute (" + IntToString(Version) + ") was out of range.");
      SetVersion(Lang, Version);
    }
  }
  // The ID counts as used from here on, for every message read later. It
  // enters the registry only once nothing can refuse the message, so a
  // refused message leaves the registry as it found it.
  Project.AddMessageID(MID);
  MElement.reset();
  MInitializing = false;
}

void TMessageImpl::BuildElement() {
  REQUIRE(MOwner != nullptr, "MOwner!=NULL", "Cannot call this method if not Owner is set.",
          "TMessageImpl::BuildElement");
  if (MElement != nullptr)
    return;
  auto Element = std::make_unique<XML::TElement>("Message");
  Element->AddAttribute("IDRef", IntToString(MIDRef));
  Element->AddAttribute("ID", MID);
  if (MTitleLink > 0)
    Element->AddAttribute("TitleLink", IntToString(MTitleLink));
  if (MMessageLink > 0)
    Element->AddAttribute("MsgLink", IntToString(MMessageLink));
  if (!MLabel.IsEmpty())
    Element->AddAttribute("Label", MLabel.Get());
  const std::set<std::string> Languages = GetLanguages();
  auto AddTexts = [&](const char* Name, TUnicode (TMessageImpl::*Get)(const std::string&) const) {
    for (const std::string& Lang : Languages) {
      const TUnicode Text = (this->*Get)(Lang);
      if (Text.IsEmpty())
        continue;
      XML::TElement* Child = Element->AddElement(Name, Text.Get());
      if (!Lang.empty())
        Child->AddAttribute("Lang", Lang);
    }
  };
  AddTexts("Title", &TMessageImpl::GetTitle);
  AddTexts("Msg", &TMessageImpl::GetMessage);
  AddTexts("Note", &TMessageImpl::GetNote);
  for (const std::string& Lang : Languages) {
    const int Version = GetVersion(Lang);
    if (Version <= 0)
      continue;
    XML::TElement* Child = Element->AddElement("Version");
    Child->AddAttribute("Value", IntToString(Version));
    if (!Lang.empty())
      Child->AddAttribute("Lang", Lang);
  }
  if (!MComment.IsEmpty())
    Element->AddElement("Comment", MComment.Get());
  MElement = std::move(Element);
}

} // namespace TranslationImpl
