/*
 * The text list's model: it builds and tears down the list with its own image list and its texts,
 * keeps each text registered with the project while the list holds it, and finds texts by
 * upper-cased identifier through a map made only at the first look-up. Add, Insert, Erase, Swap
 * and a real change of label or comment end in Changed, which drops the cached element and tells
 * the owner unless the list is being read. Erasing a text also clears links to it and its map
 * entry, and EraseAll leaves the links to a caller that passes a set.
 */
#include "Include/Cpp/Translation/Impl/TextListImpl.h"

#include <utility>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ImageListImpl.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TextImpl.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace TranslationImpl {

namespace {

// Run in the member initializer, so the null test comes before the const MOwner is set; every
// later call reaches the project through MOwner.
TTextListManager* CheckedOwner(TTextListManager* Owner) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", "TTextListImpl::TTextListImpl");
  return Owner;
}

} // namespace

TTextListImpl::TTextListImpl(TTextListManager* Owner) : MOwner(CheckedOwner(Owner)) {
  MIDRef = GetFreeIDRef();
  MImageList.SetPointer(new Translation::TImageList(new TImageListImpl(this)));
  GetTranslationProjectImpl()->AddImageListPointer(MImageList);
}

TTextListImpl::TTextListImpl(TTextListManager* Owner, const XML::TIndexedElement& Element)
    : MOwner(CheckedOwner(Owner)) {
  try {
    Initialize(Element);
  } catch (...) {
    // A refused element leaves nothing registered, and the texts and the
    // image list go while the list is still whole: they reach the project
    // through it.
    TTranslationProjectImpl* Project = GetTranslationProjectImpl();
    // MImageListRegistered tells whether the image list had reached AddImageListPointer before the
    // failure, so only a registered one is erased from the project.
    for (auto& Entry : MTexts)
      Project->EraseTextPointer(*Entry.Item);
    if (MImageListRegistered)
      Project->EraseImageListPointer(MImageList);
    FreeTexts();
    MImageList.DeletePointer();
    throw;
  }
}

// The texts and the image list leave the project's registries first, while their pointers still
// hold the items; only then are they deleted.
TTextListImpl::~TTextListImpl() {
  TTranslationProjectImpl* Project = GetTranslationProjectImpl();
  for (auto& Entry : MTexts)
    Project->EraseTextPointer(*Entry.Item);
  Project->EraseImageListPointer(MImageList);
  MElement.reset();
  MImageList.DeletePointer();
  FreeTexts();
}

void TTextListImpl::FreeTexts() {
  MTextMap.clear();
  // With the flag reset, a later look-up by ID makes the map again from whatever MTexts then
  // holds, instead of trusting the emptied map.
  MTextMapMade = false;
  MTexts.Clear();
}

TTranslationProjectImpl* TTextListImpl::GetTranslationProjectImpl() {
  return MOwner->GetTranslationProjectImpl();
}

const TTranslationProjectImpl* TTextListImpl::GetTranslationProjectImpl() const {
  return static_cast<const TTextListManager*>(MOwner)->GetTranslationProjectImpl();
}

int TTextListImpl::GetFreeIDRef() {
  return GetTranslationProjectImpl()->GetFreeIDRef();
}

// ---------------------------------------------------------------------------
// Texts

Translation::TTextPointer& TTextListImpl::AddText(int Index, Translation::TText* Text) {
  // The map is kept in step only once it exists; before that it is made from MTexts at the first
  // look-up, so skipping it here loses nothing. emplace leaves an existing entry with the same
  // upper-cased key in place.
  Translation::TTextPointer& Added = *MTexts.Insert(Index, Text).Item;
  if (MTextMapMade)
    MTextMap.emplace(StringUtils::UpperCase(Added->GetID()), Added);
  return Added;
}

const std::map<std::string, Translation::TTextPointer>& TTextListImpl::TextMap() const {
  return ItemsByID(MTexts, MTextMap, MTextMapMade);
}

void TTextListImpl::Add() {
  const std::string ID = GetTranslationProjectImpl()->GetUnusedTextID();
  GetTranslationProjectImpl()->AddTextPointer(
      AddText(Count(), new Translation::TText(new TTextImpl(this, ID))));
  Changed();
}

void TTextListImpl::Add(const Translation::TText& Text) {
  // The copy is made with the source's ID so the project sees that identifier from construction;
  // the assignment then copies every value but owner and IDRef, so the new text keeps its own
  // fresh IDRef. It is registered only after the values are in.
  Translation::TTextPointer& Added =
      AddText(Count(), new Translation::TText(new TTextImpl(this, Text.GetID())));
  *Added->GetImpl() = *Text.GetImpl();
  GetTranslationProjectImpl()->AddTextPointer(Added);
  Changed();
}

void TTextListImpl::Insert(int Index) {
  REQUIRE(Index >= 0 && Index <= Count(), "Index>=0&&Index<=Count()", OutOfBounds(Index),
          "TTextListImpl::Insert");
  // The end goes through Add, which already reports the change, hence the early return.
  if (Index == Count()) {
    Add();
    return;
  }
  const std::string ID = GetTranslationProjectImpl()->GetUnusedTextID();
  GetTranslationProjectImpl()->AddTextPointer(
      AddText(Index, new Translation::TText(new TTextImpl(this, ID))));
  Changed();
}

void TTextListImpl::Erase(int Index) {
  REQUIRE(Index >= 0 && Index < Count(), "Index>=0&&Index<Count()", OutOfBounds(Index),
          "TTextListImpl::Erase");
  Translation::TTextPointer& Text = MTexts.Get(Index);
  TTranslationProjectImpl* Project = GetTranslationProjectImpl();
  Project->EraseTextPointer(Text);
  // All of this runs before MTexts.Erase, because Text is a reference into MTexts and is gone once
  // the entry is erased.
  Project->ClearLinksTo(Text->GetIDRef());
  EraseFromTextMap(Text->GetID());
  MTexts.Erase(Index);
  Changed();
  // The freed ID raised the Back Version before the change raised the
  // Version, when the erase was the first change since the last save.
  Project->UpdateBackVersion();
}

void TTextListImpl::Swap(int Index1, int Index2) {
  const char* const Function = "TTextListImpl::Swap";
  REQUIRE(Index1 >= 0 && Index1 < Count(), "Index1>=0&&Index1<Count()", OutOfBounds(Index1),
          Function);
  REQUIRE(Index2 >= 0 && Index2 < Count(), "Index2>=0&&Index2<Count()", OutOfBounds(Index2),
          Function);
  MTexts.Swap(Index1, Index2);
  Changed();
}

void TTextListImpl::EraseAll(std::set<int>* Erased) {
  TTranslationProjectImpl* Project = GetTranslationProjectImpl();
  std::set<int> Own;
  // Without a caller's set the numbers gather in Own, and the links to all of them are cleared in
  // one call after the texts are freed.
  std::set<int>& IDRefs = Erased != nullptr ? *Erased : Own;
  const int Texts = Count();
  for (int Index = 0; Index < Texts; ++Index) {
    const Translation::TTextPointer& Text = MTexts.Get(Index);
    Project->EraseTextPointer(Text);
    IDRefs.insert(Text->GetIDRef());
  }
  FreeTexts();
  if (Erased == nullptr)
    Project->ClearLinksTo(Own);
}

int TTextListImpl::Count() const {
  return MTexts.Count();
}

Translation::TTextPointer TTextListImpl::Get(int Index) const {
  REQUIRE(Index >= 0 && Index < Count(), "Index>=0&&Index<Count()", OutOfBounds(Index),
          "TTextListImpl::Get");
  return MTexts.Get(Index);
}

Translation::TTextPointer TTextListImpl::Get(const std::string& ID) const {
  // TextMap makes MTextMap first when needed, so the end compared against is that of the same map.
  const auto It = TextMap().find(StringUtils::UpperCase(ID));
  REQUIRE(It != MTextMap.end(), "it!=MTextMap.end()", "There is no text with ID='" + ID + "'.",
          "TTextListImpl::Get");
  return It->second;
}

void TTextListImpl::ChangeTextID(const std::string& OldID, const std::string& NewID) {
  // Get requires the old key, so EraseFromTextMap finds it; for OldID "Text1" and NewID "text1"
  // the key "TEXT1" is erased and entered again for the same text.
  const Translation::TTextPointer Text = Get(OldID);
  EraseFromTextMap(OldID);
  MTextMap.emplace(StringUtils::UpperCase(NewID), Text);
}

void TTextListImpl::EraseFromTextMap(const std::string& ID) {
  // Called only to make MTextMap when it is not made yet, so find searches a complete map.
  TextMap();
  const auto It = MTextMap.find(StringUtils::UpperCase(ID));
  REQUIRE(It != MTextMap.end(), "it!=MTextMap.end()", "There is no text with ID='" + ID + "'.",
          "TTextListImpl::EraseFromTextMap");
  MTextMap.erase(It);
}

// ---------------------------------------------------------------------------
// The list's own values and its changes

void TTextListImpl::SetLabel(const TUnicode& Label) {
  // The converted value is compared, so a call that leaves the stored label as it was reports no
  // change and keeps the cached element.
  const TUnicode Value = ModelText(Label);
  if (Value == MLabel)
    return;
  MLabel = Value;
  Changed();
}

void TTextListImpl::SetComment(const TUnicode& Comment) {
  const TUnicode Value = ModelText(Comment);
  if (Value == MComment)
    return;
  MComment = Value;
  Changed();
}

int TTextListImpl::GetIDRef() const {
  return MIDRef;
}

TUnicode TTextListImpl::GetLabel() const {
  return MLabel;
}

TUnicode TTextListImpl::GetComment() const {
  return MComment;
}

Translation::TImageListPointer TTextListImpl::GetImageList() const {
  return MImageList;
}

void TTextListImpl::Changed() {
  // While Initialize runs MInitializing is true, so reading the element reports nothing to the
  // owner.
  if (DropCachedElement(MInitializing, MElement))
    MOwner->TextListChanged(this);
}

void TTextListImpl::ImageListChanged() {
  Changed();
}

XML::TElement* TTextListImpl::GetElement() {
  // Built by WrittenElement from this list and kept until Changed drops it.
  if (MElement == nullptr)
    MElement = WrittenElement(*this);
  return MElement.get();
}

} // namespace TranslationImpl
