#include "Include/Cpp/Xml/XMLIndex.h"

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace {

[[noreturn]] void InvalidOp(const std::string& Message) {
  THROW_EXCEPTION(XML::EElementError, Message, "TIndexedElement::InvalidOp");
}

} // namespace

namespace XML {

// ---- Indexed element ----

const std::string& TIndexedElement::GetName() const {
  return MIndex->MNames[MIndex->MElements[MNumber].Name];
}

int TIndexedElement::GetAttributeCount() const {
  return static_cast<int>(MIndex->MElements[MNumber].AttributeCount);
}

const std::string& TIndexedElement::GetAttributeName(int Index) const {
  const TElementIndex::TElementEntry& Entry = MIndex->MElements[MNumber];
  if (Index < 0 || static_cast<std::uint32_t>(Index) >= Entry.AttributeCount)
    InvalidOp("'Index' out of bounds");
  return MIndex->MNames[MIndex->MAttributeNames[Entry.FirstAttribute + Index]];
}

const std::string* TIndexedElement::FindAttribute(std::string_view Name) const {
  const TElementIndex::TElementEntry& Entry = MIndex->MElements[MNumber];
  for (std::uint32_t Index = Entry.FirstAttribute;
       Index < Entry.FirstAttribute + Entry.AttributeCount; ++Index)
    if (MIndex->MNames[MIndex->MAttributeNames[Index]] == Name)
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
    if (MIndex->MNames[MIndex->MElements[Child].Name] == Name)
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

std::string& TElementIndex::TStrings::Add() {
  if (MSize == MSlots.size())
    MSlots.emplace_back();
  std::string& Slot = MSlots[MSize++];
  Slot.clear();
  return Slot;
}

} // namespace XML

namespace XMLImpl {

void TIndexBuilder::Start() {
  MIndex.MElements.clear();
  MIndex.MTexts.Clear();
  MIndex.MAttributeNames.clear();
  MIndex.MAttributeValues.Clear();
  MIndex.MChildren.clear();
  MOpen.clear();
  MPending.clear();
}

std::uint32_t TIndexBuilder::NameNumber(const char* Name) {
  const auto Found = MIndex.MNameNumbers.find(std::string_view(Name));
  if (Found != MIndex.MNameNumbers.end())
    return Found->second;
  // Checked as the object model checks every name it takes.
  const XML::TName Checked(Name);
  const auto Number = static_cast<std::uint32_t>(MIndex.MNames.size());
  MIndex.MNames.push_back(Checked.Get());
  MIndex.MNameNumbers.emplace(MIndex.MNames.back(), Number);
  return Number;
}

void TIndexBuilder::StartElement(const char* Name, const char** Attributes) {
  XML::TElementIndex::TElementEntry Entry;
  Entry.Name = NameNumber(Name);
  const auto Number = static_cast<std::uint32_t>(MIndex.MElements.size());
  Entry.FirstAttribute = static_cast<std::uint32_t>(MIndex.MAttributeNames.size());
  for (int Index = 0; Attributes[Index]; Index += 2) {
    MIndex.MAttributeNames.push_back(NameNumber(Attributes[Index]));
    std::string& Value = MIndex.MAttributeValues.Add();
    Value.assign(Attributes[Index + 1]);
    XML::TAttributeValueValidator::Validate(Value);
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
