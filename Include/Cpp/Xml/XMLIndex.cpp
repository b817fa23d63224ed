#include "Include/Cpp/Xml/XMLIndex.h"

#include <cstdint>

#include <expat.h>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/StringUtils/PrintableAscii.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace {

[[noreturn]] void InvalidOp(const std::string& Message) {
  THROW_EXCEPTION(XML::EElementError, Message, "TIndexedElement::InvalidOp");
}

// Names are short: a loop of our own beats a call to compare them.
bool SameName(const std::string& Stored, std::string_view Name) {
  if (Stored.size() != Name.size())
    return false;
  for (std::size_t Index = 0; Index < Name.size(); ++Index)
    if (Stored[Index] != Name[Index])
      return false;
  return true;
}

} // namespace

namespace XML {

// ---- Indexed element ----

const std::string& TIndexedElement::GetName() const {
  return *MIndex->MElements[MNumber].Name;
}

int TIndexedElement::GetAttributeCount() const {
  return static_cast<int>(MIndex->MElements[MNumber].AttributeCount);
}

const std::string& TIndexedElement::GetAttributeName(int Index) const {
  const TElementIndex::TElementEntry& Entry = MIndex->MElements[MNumber];
  if (Index < 0 || static_cast<std::uint32_t>(Index) >= Entry.AttributeCount)
    InvalidOp("'Index' out of bounds");
  return *MIndex->MAttributeNames[Entry.FirstAttribute + Index];
}

const std::string* TIndexedElement::FindAttribute(std::string_view Name) const {
  const TElementIndex::TElementEntry& Entry = MIndex->MElements[MNumber];
  for (std::uint32_t Index = Entry.FirstAttribute;
       Index < Entry.FirstAttribute + Entry.AttributeCount; ++Index)
    if (SameName(*MIndex->MAttributeNames[Index], Name))
      return &MIndex->MAttributeValues[Index];
  return nullptr;
}

const std::string& TIndexedElement::GetAttribute(std::string_view Name) const {
  const std::string* Value = FindAttribute(Name);
  if (Value == nullptr)
    InvalidOp("'" + std::string(Name) + "' doesn't exist");
  return *Value;
}

int TIndexedElement::GetElementCount() const {
  return static_cast<int>(MIndex->MElements[MNumber].ChildCount);
}

TIndexedElement TIndexedElement::GetElement(int Index) const {
  const TElementIndex::TElementEntry& Entry = MIndex->MElements[MNumber];
  if (Index < 0 || static_cast<std::uint32_t>(Index) >= Entry.ChildCount)
    InvalidOp("'Index' out of bounds");
  return TIndexedElement(*MIndex, MIndex->MChildren[Entry.FirstChild + Index]);
}

int TIndexedElement::FindElement(std::string_view Name) const {
  const TElementIndex::TElementEntry& Entry = MIndex->MElements[MNumber];
  for (std::uint32_t Index = 0; Index < Entry.ChildCount; ++Index) {
    const std::uint32_t Child = MIndex->MChildren[Entry.FirstChild + Index];
    if (SameName(*MIndex->MElements[Child].Name, Name))
      return static_cast<int>(Index);
  }
  return -1;
}

bool TIndexedElement::HasElement(std::string_view Name) const {
  return FindElement(Name) != -1;
}

TIndexedElement TIndexedElement::GetElement(std::string_view Name) const {
  const int Index = FindElement(Name);
  if (Index == -1)
    InvalidOp("'" + std::string(Name) + "' doesn't exist");
  return GetElement(Index);
}

const std::string& TIndexedElement::GetText() const {
  return MIndex->MTexts[MNumber];
}

// ---- Index ----

TElementIndex::TElementIndex() = default;

TElementIndex::~TElementIndex() = default;

TIndexedElement TElementIndex::GetRootElement() const {
  if (MElements.empty())
    InvalidOp("The index holds no element");
  return TIndexedElement(*this, 0);
}

} // namespace XML

namespace XMLImpl {

// The name slots (TIndexBuilder::NameOf) trust where expat keeps names while
// it parses one document: an attribute's name at one address, never reused
// for another name, from its first use to the document's end; an element's
// name in a buffer that another name may take later, which the slot checks.
// Checked against expat 2.5 (Debian 12) by the test
// XmlIndex.TheNameCacheReadsWhatThePlainPathReads, which any other version
// the program is built with must pass too. A version that breaks the rule
// fails that test rather than the build, so a newer system still builds.

void TIndexBuilder::Start() {
  MIndex.MElements.clear();
  MIndex.MTexts.Clear();
  MIndex.MAttributeNames.clear();
  MIndex.MAttributeValues.Clear();
  MIndex.MChildren.clear();
  MOpen.clear();
  MPending.clear();
}

namespace {

bool SameText(const char* Left, const char* Right) {
  for (; *Left == *Right; ++Left, ++Right)
    if (*Left == '\0')
      return true;
  return false;
}

} // namespace

inline const std::string* TIndexBuilder::NameOf(const char* Name, bool Interned) {
  const TNameSlot& Slot =
      MNameSlots[(reinterpret_cast<std::uintptr_t>(Name) >> 3) % MNameSlots.size()];
  if (Slot.At == Name && (Interned ? Slot.Interned : SameText(Slot.Name->c_str(), Name)))
    return Slot.Name;
  return LookUpName(Name, Interned);
}

const std::string* TIndexBuilder::LookUpName(const char* Name, bool Interned) {
  const std::string* Found = nullptr;
  const auto Known = MIndex.MNamesByText.find(std::string_view(Name));
  if (Known != MIndex.MNamesByText.end()) {
    Found = Known->second;
  } else {
    // Checked as the object model checks every name it takes.
    const XML::TName Checked(Name);
    // A deque's elements stay where they are as it grows.
    Found = &MIndex.MNames.emplace_back(Checked.Get());
    MIndex.MNamesByText.emplace(*Found, Found);
  }
  MNameSlots[(reinterpret_cast<std::uintptr_t>(Name) >> 3) % MNameSlots.size()] = {Name, Found,
                                                                                   Interned};
  return Found;
}

void TIndexBuilder::StartElement(const char* Name, const char** Attributes) {
  XML::TElementIndex::TElementEntry Entry;
  Entry.Name = NameOf(Name, false);
  const auto Number = static_cast<std::uint32_t>(MIndex.MElements.size());
  Entry.FirstAttribute = static_cast<std::uint32_t>(MIndex.MAttributeNames.size());
  for (int Index = 0; Attributes[Index]; Index += 2) {
    MIndex.MAttributeNames.push_back(NameOf(Attributes[Index], true));
    std::string& Value = MIndex.MAttributeValues.Add();
    const char* Given = Attributes[Index + 1];
    // A value of printable ASCII needs no check; any other is checked whole.
    const char* End = Given;
    while (StringUtils::IsPrintableAsciiByte(*End))
      ++End;
    Value.assign(Given, static_cast<std::size_t>(End - Given));
    if (*End != '\0') {
      Value.append(End);
      XML::TAttributeValueValidator::Validate(Value);
    }
    ++Entry.AttributeCount;
  }
  if (!MOpen.empty())
    MPending.push_back(Number);
  Entry.FirstChild = static_cast<std::uint32_t>(MPending.size());
  MIndex.MElements.push_back(Entry);
  MIndex.MTexts.Add();
  MOpen.push_back(Number);
}

void TIndexBuilder::EndElement() {
  XML::TElementIndex::TElementEntry& Entry = MIndex.MElements[MOpen.back()];
  MOpen.pop_back();
  const std::uint32_t First = Entry.FirstChild;
  Entry.FirstChild = static_cast<std::uint32_t>(MIndex.MChildren.size());
  Entry.ChildCount = static_cast<std::uint32_t>(MPending.size() - First);
  MIndex.MChildren.insert(MIndex.MChildren.end(), MPending.begin() + First, MPending.end());
  MPending.resize(First);
}

std::string& TIndexBuilder::Text() {
  return MIndex.MTexts[MOpen.back()];
}

} // namespace XMLImpl
