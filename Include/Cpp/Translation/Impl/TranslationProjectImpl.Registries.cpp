// The project's lists of forms, text lists and message lists, the
// identifiers of texts and messages, IDRef numbers and the item registries,
// and the tracking of changes.
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"

#include <algorithm>
#include <climits>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"

namespace TranslationImpl {

namespace {

// Builds the message for an index check. Example: OutOfBounds("Index1", 5) gives "Index1(5) out of
// bounds.".
std::string OutOfBounds(const char* Name, int Index) {
  return std::string(Name) + "(" + IntToString(Index) + ") out of bounds.";
}

// The key of an identifier in the registries of text and message identifiers.
std::string IDKey(const std::string& ID) {
  // " text3 " and "TEXT3" both give the key "TEXT3", so they count as one identifier.
  return StringUtils::UpperCase(StringUtils::Trim(ID));
}

// The first identifier Prefix<number> that IDs lacks, from the number First
// on: every number below First is taken, and stays so until an identifier
// goes (Freed). First moves to the number found, so that naming items one
// after the other costs a look-up each, not a walk from 1.
std::string UnusedID(const TKeySet<>& IDs, const std::string& Prefix, int& First) {
  // The loop has no bound of its own and ends at the first free number. Example: IDs holds TEXT1
  // and TEXT2 and First is 1, so Text1 and Text2 are tried and taken, Text3 is returned, and First
  // becomes 3. The candidate keeps the prefix's own case, and only its key is looked up.
  for (int Number = First;; ++Number) {
    const std::string Candidate = Prefix + IntToString(Number);
    if (!IDs.Contains(IDKey(Candidate))) {
      // First is set to the number returned, not one past it, because the candidate is not entered
      // into IDs here. Until the caller adds it, the next call returns the same name.
      First = Number;
      return Candidate;
    }
  }
}

// Key, an identifier that went, frees its number for UnusedID when it is
// Prefix<number> as UnusedID names it.
void Freed(const std::string& Key, const std::string& Prefix, int& First) {
  // Key is already an upper-cased IDKey, so the prefix is upper-cased to compare with it. Example:
  // "TEXT5" with the prefix "Text" gives the digits "5", and First becomes the smaller of First
  // and 5.
  const std::string UpperPrefix = StringUtils::UpperCase(Prefix);
  // A key that is only the prefix, such as "TEXT", has no digits and frees nothing.
  if (Key.size() <= UpperPrefix.size() || Key.compare(0, UpperPrefix.size(), UpperPrefix) != 0)
    return;
  const std::string Digits = Key.substr(UpperPrefix.size());
  std::int32_t Number = 0;
  // The round trip turns down keys that UnusedID never produces. For "TEXT05", the number 5
  // converts back to "5", not "05", so the number is not freed, since Text5 may still be in use.
  // Numbers below 1 never lower First.
  if (StringToInt(Digits, Number) && Number >= 1 && IntToString(Number) == Digits)
    First = std::min(First, static_cast<int>(Number));
}

// Names from UnusedID keep this case, and look-ups compare them upper-cased.
const std::string TextPrefix = "Text";
const std::string MessagePrefix = "Message";

} // namespace

// ---------------------------------------------------------------------------
// Forms

void TTranslationProjectImpl::AddForm(const std::string& ID) {
  // The test is trimmed and ignores case, so "main" and " MAIN " clash.
  REQUIRE(!ContainsForm(ID), "!ContainsForm(ID)",
          "A form with ID '" + ID + "' already exist in the translation project.",
          "TTranslationProjectImpl::AddForm");
  // Item points at the pointer stored in MForms, and the reference names that stored pointer. The
  // form enters the list and the IDRef registry before its ID is set.
  Translation::TFormPointer& Form =
      *MForms.Append(new Translation::TForm(new TFormImpl(this))).Item;
  AddFormPointer(Form);
  Form->SetID(ID);
  // The form list and the project are marked as changed and unsaved.
  FormListChanged();
}

void TTranslationProjectImpl::EraseForm(int Index) {
  REQUIRE(Index >= 0 && Index < FormCount(), "Index>=0&&Index<FormCount()",
          OutOfBounds("Index", Index), "TTranslationProjectImpl::EraseForm");
  // Entry refers into MForms, so every use of it has to come before MForms.Erase(Index). The steps
  // run in order: the stored block is marked deleted when there is one (BlockID > 0), the form's
  // contents are erased, and the form leaves the IDRef registry.
  TFormList::TEntry& Entry = MForms[Index];
  if (Entry.BlockID > 0)
    MarkBlockDeleted(Entry.BlockID);
  (*Entry.Item)->GetImpl()->EraseAll();
  EraseFormPointer(*Entry.Item);
  MForms.Erase(Index);
  FormListChanged();
  // When the version is raised by itself, the back version is brought up to the current version
  // after an erasure.
  UpdateBackVersion();
}

void TTranslationProjectImpl::SwapForm(int Index1, int Index2) {
  const char* const Function = "TTranslationProjectImpl::SwapForm";
  REQUIRE(Index1 >= 0 && Index1 < FormCount(), "Index1>=0&&Index1<FormCount()",
          OutOfBounds("Index1", Index1), Function);
  REQUIRE(Index2 >= 0 && Index2 < FormCount(), "Index2>=0&&Index2<FormCount()",
          OutOfBounds("Index2", Index2), Function);
  // A swap only reorders the list, and no registry changes.
  MForms.Swap(Index1, Index2);
  FormListChanged();
}

bool TTranslationProjectImpl::ContainsForm(const std::string& ID) const {
  return GetFormIndex(ID) != -1;
}

// Form IDs are held trimmed and compared trimmed, without regard to case.
int TTranslationProjectImpl::GetFormIndex(const std::string& ID) const {
  // Only the argument is trimmed here, because stored IDs are held trimmed already. The scan is
  // linear, and the first match wins.
  const std::string Key = StringUtils::UpperCase(StringUtils::Trim(ID));
  for (int Index = 0; Index < MForms.Count(); ++Index)
    if (StringUtils::UpperCase(MForms.Get(Index)->GetID()) == Key)
      return Index;
  return -1;
}

int TTranslationProjectImpl::FormCount() const {
  return MForms.Count();
}

Translation::TFormPointer TTranslationProjectImpl::GetForm(int Index) const {
  REQUIRE(Index >= 0 && Index < FormCount(), "Index>=0&&Index<FormCount()",
          OutOfBounds("Index", Index), "TTranslationProjectImpl::GetForm");
  return MForms.Get(Index);
}

Translation::TFormPointer TTranslationProjectImpl::GetForm(const std::string& ID) const {
  const int Index = GetFormIndex(ID);
  REQUIRE(Index != -1, "false", "There is no form with ID=" + ID + ".",
          "TTranslationProjectImpl::GetForm");
  return MForms.Get(Index);
}

// ---------------------------------------------------------------------------
// Text lists and message lists of the project

Translation::TTextListPointer TTranslationProjectImpl::AddTextList() {
  // The static_cast hands the new impl the TTextListManager part of this as its manager.
  const Translation::TTextListPointer& TextList =
      *MTextLists
           .Append(
               new Translation::TTextList(new TTextListImpl(static_cast<TTextListManager*>(this))))
           .Item;
  AddTextListPointer(TextList);
  TextListListChanged();
  return TextList;
}

void TTranslationProjectImpl::EraseTextList(int Index) {
  REQUIRE(Index >= 0 && Index < TextListCount(), "Index>=0&&Index<TextListCount()",
          OutOfBounds("Index", Index), "TTranslationProjectImpl::EraseTextList");
  // The same order as EraseForm applies: the block mark, the contents, the registry, then the list
  // entry, which must not be used once it is erased.
  TTextListList::TEntry& Entry = MTextLists[Index];
  if (Entry.BlockID > 0)
    MarkBlockDeleted(Entry.BlockID);
  (*Entry.Item)->GetImpl()->EraseAll();
  EraseTextListPointer(*Entry.Item);
  MTextLists.Erase(Index);
  TextListListChanged();
  UpdateBackVersion();
}

void TTranslationProjectImpl::SwapTextList(int Index1, int Index2) {
  const char* const Function = "TTranslationProjectImpl::SwapTextList";
  REQUIRE(Index1 >= 0 && Index1 < TextListCount(), "Index1>=0&&Index1<TextListCount()",
          OutOfBounds("Index1", Index1), Function);
  REQUIRE(Index2 >= 0 && Index2 < TextListCount(), "Index2>=0&&Index2<TextListCount()",
          OutOfBounds("Index2", Index2), Function);
  MTextLists.Swap(Index1, Index2);
  TextListListChanged();
}

int TTranslationProjectImpl::TextListCount() const {
  return MTextLists.Count();
}

Translation::TTextListPointer TTranslationProjectImpl::GetTextList(int Index) const {
  REQUIRE(Index >= 0 && Index < TextListCount(), "Index>=0&&Index<TextListCount()",
          OutOfBounds("Index", Index), "TTranslationProjectImpl::GetTextList");
  return MTextLists.Get(Index);
}

Translation::TMessageListPointer TTranslationProjectImpl::AddMessageList() {
  // The static_cast hands the new impl the TMessageListManager part of this as its manager.
  const Translation::TMessageListPointer& MessageList =
      *MMessageLists
           .Append(new Translation::TMessageList(
               new TMessageListImpl(static_cast<TMessageListManager*>(this))))
           .Item;
  AddMessageListPointer(MessageList);
  MessageListListChanged();
  return MessageList;
}

void TTranslationProjectImpl::EraseMessageList(int Index) {
  REQUIRE(Index >= 0 && Index < MessageListCount(), "Index>=0&&Index<MessageListCount()",
          OutOfBounds("Index", Index), "TTranslationProjectImpl::EraseMessageList");
  // As in EraseForm, Entry is used only before MMessageLists.Erase(Index).
  TMessageListList::TEntry& Entry = MMessageLists[Index];
  if (Entry.BlockID > 0)
    MarkBlockDeleted(Entry.BlockID);
  (*Entry.Item)->GetImpl()->EraseAll();
  EraseMessageListPointer(*Entry.Item);
  MMessageLists.Erase(Index);
  MessageListListChanged();
  UpdateBackVersion();
}

void TTranslationProjectImpl::SwapMessageList(int Index1, int Index2) {
  const char* const Function = "TTranslationProjectImpl::SwapMessageList";
  REQUIRE(Index1 >= 0 && Index1 < MessageListCount(), "Index1>=0&&Index1<MessageListCount()",
          OutOfBounds("Index1", Index1), Function);
  REQUIRE(Index2 >= 0 && Index2 < MessageListCount(), "Index2>=0&&Index2<MessageListCount()",
          OutOfBounds("Index2", Index2), Function);
  MMessageLists.Swap(Index1, Index2);
  MessageListListChanged();
}

int TTranslationProjectImpl::MessageListCount() const {
  return MMessageLists.Count();
}

Translation::TMessageListPointer TTranslationProjectImpl::GetMessageList(int Index) const {
  REQUIRE(Index >= 0 && Index < MessageListCount(), "Index>=0&&Index<MessageListCount()",
          OutOfBounds("Index", Index), "TTranslationProjectImpl::GetMessageList");
  return MMessageLists.Get(Index);
}

// ---------------------------------------------------------------------------
// Identifiers of texts and messages: trimmed and compared without regard to
// case, by every operation alike

bool TTranslationProjectImpl::ContainsText(const std::string& ID) const {
  return MTextIDs.Contains(IDKey(ID));
}

bool TTranslationProjectImpl::ContainsMessage(const std::string& ID) const {
  return MMessageIDs.Contains(IDKey(ID));
}

std::string TTranslationProjectImpl::GetUnusedTextID() const {
  // The method is const yet moves MFirstFreeTextNumber, so that member is mutable. The ID is not
  // reserved: two calls without AddTextID between them return the same ID.
  return UnusedID(MTextIDs, TextPrefix, MFirstFreeTextNumber);
}

std::string TTranslationProjectImpl::GetUnusedMessageID() const {
  return UnusedID(MMessageIDs, MessagePrefix, MFirstFreeMessageNumber);
}

// One look-up: an ID already there is not entered again.
void TTranslationProjectImpl::AddTextID(const std::string& ID) {
  // Insert returns false when the key is already there. The condition text names ContainsText even
  // though Insert is what tests it.
  const bool Added = MTextIDs.Insert(IDKey(ID));
  REQUIRE(Added, "!ContainsText(ID)", "The ID '" + ID + "' has already been used.",
          "TTranslationProjectImpl::AddTextID");
}

void TTranslationProjectImpl::ChangeTextID(const std::string& OldID, const std::string& NewID) {
  const char* const Function = "TTranslationProjectImpl::ChangeTextID";
  REQUIRE(ContainsText(OldID), "ContainsText(OldID)", "There is no ID='" + OldID + "'.", Function);
  // The IDs are compared exactly here. Example: "Text1" to "TEXT1" passes this test, but
  // ContainsText("TEXT1") then finds the old key, so the next check fails.
  if (OldID == NewID)
    return;
  REQUIRE(!ContainsText(NewID), "!ContainsText(NewID)",
          "The ID '" + NewID + "' has already been used.", Function);
  // The old key is erased and its number freed before the new key goes in. If NewID is a
  // Prefix<number> below First, First is not moved, and UnusedID skips the taken number anyway.
  MTextIDs.Erase(IDKey(OldID));
  Freed(IDKey(OldID), TextPrefix, MFirstFreeTextNumber);
  MTextIDs.Insert(IDKey(NewID));
}

void TTranslationProjectImpl::EraseTextID(const std::string& ID) {
  // While the project closes, erasures leave the registry as it is.
  if (MClosing)
    return;
  REQUIRE(ContainsText(ID), "ContainsText(ID)", "There is no ID='" + ID + "'.",
          "TTranslationProjectImpl::EraseTextID");
  MTextIDs.Erase(IDKey(ID));
  // Freeing the number lets GetUnusedTextID hand it out again.
  Freed(IDKey(ID), TextPrefix, MFirstFreeTextNumber);
  UpdateBackVersion();
}

void TTranslationProjectImpl::AddMessageID(const std::string& ID) {
  // Insert returns false when the key is already there. The condition text names ContainsMessage
  // even though Insert is what tests it.
  const bool Added = MMessageIDs.Insert(IDKey(ID));
  REQUIRE(Added, "!ContainsMessage(ID)", "The ID '" + ID + "' has already been used.",
          "TTranslationProjectImpl::AddMessageID");
}

void TTranslationProjectImpl::ChangeMessageID(const std::string& OldID, const std::string& NewID) {
  const char* const Function = "TTranslationProjectImpl::ChangeMessageID";
  REQUIRE(ContainsMessage(OldID), "ContainsMessage(OldID)", "There is no ID='" + OldID + "'.",
          Function);
  // As in ChangeTextID, an ID that differs only in case or spaces reaches the next check and fails
  // there.
  if (OldID == NewID)
    return;
  REQUIRE(!ContainsMessage(NewID), "!ContainsMessage(NewID)",
          "The ID '" + NewID + "' has already been used.", Function);
  MMessageIDs.Erase(IDKey(OldID));
  Freed(IDKey(OldID), MessagePrefix, MFirstFreeMessageNumber);
  MMessageIDs.Insert(IDKey(NewID));
}

void TTranslationProjectImpl::EraseMessageID(const std::string& ID) {
  if (MClosing)
    return;
  REQUIRE(ContainsMessage(ID), "ContainsMessage(ID)", "There is no ID='" + ID + "'.",
          "TTranslationProjectImpl::EraseMessageID");
  MMessageIDs.Erase(IDKey(ID));
  Freed(IDKey(ID), MessagePrefix, MFirstFreeMessageNumber);
  UpdateBackVersion();
}

// ---------------------------------------------------------------------------
// IDRef numbers

int TTranslationProjectImpl::GetFreeIDRef() {
  // MLastIDRef only grows, so this never hands out a number that is lower than ones already given.
  // Numbers that are in use or reserved are skipped. Example: MLastIDRef 4, 5 in use, 6 reserved
  // gives 7.
  do {
    ++MLastIDRef;
  } while (MIDRefPlaces.Contains(MLastIDRef) || MReservedIDRefs.count(MLastIDRef) != 0);
  return MLastIDRef;
}

bool TTranslationProjectImpl::ContainsIDRef(int IDRef) const {
  // A reserved number counts as contained even though no item holds it.
  return MIDRefPlaces.Contains(IDRef) || MReservedIDRefs.count(IDRef) != 0;
}

bool TTranslationProjectImpl::HasIDRefs() const {
  return MHasIDRefs;
}

bool TTranslationProjectImpl::ContainsComponent(int IDRef) const {
  // Every map looks up through MIDRefPlaces, the set of numbers shared by all kinds.
  return MComponentIDRefMap.Find(IDRef, MIDRefPlaces) != nullptr;
}

bool TTranslationProjectImpl::ContainsText(int IDRef) const {
  return MTextIDRefMap.Find(IDRef, MIDRefPlaces) != nullptr;
}

bool TTranslationProjectImpl::ContainsMessage(int IDRef) const {
  return MMessageIDRefMap.Find(IDRef, MIDRefPlaces) != nullptr;
}

// ---------------------------------------------------------------------------
// The item registries, one per kind, sharing the set of numbers in use

namespace {

std::string NoItem(const char* Kind, int IDRef) {
  return std::string("There is no ") + Kind + " with IDRef '" + IntToString(IDRef) + "'.";
}

// A newly registered item's number must not be in use by an item of any kind.
void CheckUnusedIDRef(const TIDRefPlaces& Places, int IDRef, const char* Function) {
  // The condition text names a set that the test does not use.
  REQUIRE(!Places.Contains(IDRef), "MUsedIDRefs.count(IDRef)==0",
          "IDRef '" + IntToString(IDRef) + "' has already been used.", Function);
}

} // namespace

// The look-up of each kind, and its entry into and removal from its map and
// the set of numbers in use. The checks stand in the line of their kind, with
// their condition texts.
#define ITEM_REGISTRY(Kind, Handle, Map, KindText, Found, NotFound)                                \
  Translation::Handle TTranslationProjectImpl::Get##Kind##FromIDRef(int IDRef) const {             \
    const Translation::Handle* Item = Map.Find(IDRef, MIDRefPlaces);                               \
    REQUIRE(Item != nullptr, Found, NoItem(KindText, IDRef),                                       \
            "TTranslationProjectImpl::Get" #Kind "FromIDRef");                                     \
    return *Item;                                                                                  \
  }                                                                                                \
  void TTranslationProjectImpl::Add##Kind##Pointer(Translation::Handle Item) {                     \
    const char* const Function = "TTranslationProjectImpl::Add" #Kind "Pointer";                   \
    const int IDRef = Item->GetIDRef();                                                            \
    REQUIRE(Map.Find(IDRef, MIDRefPlaces) == nullptr, NotFound,                                    \
            #Kind " with IDRef '" + IntToString(IDRef) +                                           \
                "' has already been added to " #Kind "IDRefMap.",                                  \
            Function);                                                                             \
    CheckUnusedIDRef(MIDRefPlaces, IDRef, Function);                                               \
    Map.Add(IDRef, Item, MIDRefPlaces);                                                            \
  }                                                                                                \
  void TTranslationProjectImpl::Erase##Kind##Pointer(Translation::Handle Item) {                   \
    if (MClosing)                                                                                  \
      return;                                                                                      \
    const int IDRef = Item->GetIDRef();                                                            \
    REQUIRE(Map.Find(IDRef, MIDRefPlaces) != nullptr, Found, NoItem(#Kind, IDRef),                 \
            "TTranslationProjectImpl::Erase" #Kind "Pointer");                                     \
    Map.Erase(IDRef, MIDRefPlaces);                                                                \
  }

// Each use of ITEM_REGISTRY defines Get<Kind>FromIDRef, Add<Kind>Pointer and Erase<Kind>Pointer
// over one map. Add first checks the map of its own kind and then the shared set, so a number held
// by another kind is refused with the shared message. Erase does nothing while the project closes.
ITEM_REGISTRY(Form, TFormPointer, MFormIDRefMap, "form", "it!=MFormIDRefMap.end()",
              "it==MFormIDRefMap.end()")

ITEM_REGISTRY(TextList, TTextListPointer, MTextListIDRefMap, "TextList",
              "it!=MTextListIDRefMap.end()", "it==MTextListIDRefMap.end()")

ITEM_REGISTRY(MessageList, TMessageListPointer, MMessageListIDRefMap, "MessageList",
              "it!=MMessageListIDRefMap.end()", "it==MMessageListIDRefMap.end()")

ITEM_REGISTRY(Component, TComponentPointer, MComponentIDRefMap, "Component",
              "it!=MComponentIDRefMap.end()", "it==MComponentIDRefMap.end()")

ITEM_REGISTRY(Text, TTextPointer, MTextIDRefMap, "Text", "it!=MTextIDRefMap.end()",
              "it==MTextIDRefMap.end()")

ITEM_REGISTRY(Message, TMessagePointer, MMessageIDRefMap, "Message", "it!=MMessageIDRefMap.end()",
              "it==MMessageIDRefMap.end()")

ITEM_REGISTRY(ImageList, TImageListPointer, MImageListIDRefMap, "ImageList",
              "it!=MImageListIDRefMap.end()", "it==MImageListIDRefMap.end()")

#undef ITEM_REGISTRY

// ---------------------------------------------------------------------------
// Change tracking

namespace {

template <class TList, class TImplClass>
void MarkEntry(TList& List, const TImplClass* Impl, const char* Message, const char* Function) {
  // Entries are found by their impl pointer in a linear scan, and only the first match is marked.
  bool Found = false;
  for (auto& Entry : List)
    if ((*Entry.Item)->GetImpl() == Impl) {
      Entry.Changed = true;
      Found = true;
      break;
    }
  REQUIRE(Found, "Found", Message, Function);
}

} // namespace

// Both the form's entry and the form list as a whole are marked.
void TTranslationProjectImpl::FormChanged(TFormImpl* Form) {
  MarkEntry(MForms, Form, "Could not find the form in the translation project.",
            "TTranslationProjectImpl::FormChanged");
  FormListChanged();
}

void TTranslationProjectImpl::TextListChanged(TTextListImpl* TextList) {
  MarkEntry(MTextLists, TextList, "Could not find the text list in the translation project.",
            "TTranslationProjectImpl::TextListChanged");
  TextListListChanged();
}

void TTranslationProjectImpl::MessageListChanged(TMessageListImpl* MessageList) {
  MarkEntry(MMessageLists, MessageList,
            "Could not find the message list in the translation project.",
            "TTranslationProjectImpl::MessageListChanged");
  MessageListListChanged();
}

void TTranslationProjectImpl::ProjectInfoChanged() {
  // SetUnsaved follows each of these flags, so any change also marks the project unsaved.
  MProjectInfoChanged = true;
  SetUnsaved();
}

void TTranslationProjectImpl::FormListChanged() {
  MFormListChanged = true;
  SetUnsaved();
}

void TTranslationProjectImpl::TextListListChanged() {
  MTextListListChanged = true;
  SetUnsaved();
}

void TTranslationProjectImpl::MessageListListChanged() {
  MMessageListListChanged = true;
  SetUnsaved();
}

void TTranslationProjectImpl::ImagesChanged() {
  MImagesChanged = true;
  SetUnsaved();
}

void TTranslationProjectImpl::SetUnsaved() {
  // WasSaved has to be read before MUnsaved is set, or the first change would never be seen.
  const bool WasSaved = !MUnsaved;
  MModified = true;
  MUnsaved = true;
  if (WasSaved) {
    // The file state is written and the version raised only on the change from saved to unsaved.
    // Later changes skip this until MUnsaved is cleared elsewhere.
    WriteFileStateQuietly();
    // Only the first change after a save raises the Version, and never past
    // the largest value the header holds.
    if (MAutoIncVersion && MVersion < INT_MAX)
      SetVersion(GetVersion() + 1);
  }
  // A stored checksum is zeroed in the header and in memory. Because MCheckSum becomes 0, the
  // header is written only once until a checksum is set again.
  if (MCheckSum != 0) {
    MHeader->Write_uint64(ProjectHeader::CHECKSUM_OFFSET, 0);
    WriteHeaderQuietly();
    MCheckSum = 0;
  }
}

// Like SetUnsaved, but MUnsaved and the version stay as they are, and the file state is written
// only on the first modification.
void TTranslationProjectImpl::SetModified() {
  const bool WasUnmodified = !MModified;
  MModified = true;
  if (WasUnmodified)
    WriteFileStateQuietly();
  if (MCheckSum != 0) {
    MHeader->Write_uint64(ProjectHeader::CHECKSUM_OFFSET, 0);
    WriteHeaderQuietly();
    MCheckSum = 0;
  }
}

void TTranslationProjectImpl::UpdateBackVersion() {
  // The back version follows the version only when the version is raised by itself.
  if (MAutoIncVersion)
    SetBackVersion(GetVersion());
}

// Each entry goes through the *Changed method of its kind. That method scans the list again to
// find the entry and calls SetUnsaved each time, but the version is raised at most once, on the
// first call after a save.
void TTranslationProjectImpl::MarkAllChanged() {
  for (auto& Entry : MForms)
    FormChanged((*Entry.Item)->GetImpl());
  for (auto& Entry : MTextLists)
    TextListChanged((*Entry.Item)->GetImpl());
  for (auto& Entry : MMessageLists)
    MessageListChanged((*Entry.Item)->GetImpl());
}

} // namespace TranslationImpl
