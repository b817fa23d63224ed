// The message list: its messages, their index by ID, their registration with
// the project, and the MessageList element.
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"

#include <algorithm>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"
#include "Include/Cpp/Translation/Impl/MessageImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"
#include "Include/Cpp/Xml/XMLUtils.h"

namespace TranslationImpl {

namespace {

const char* const CONSTRUCTOR = "TMessageListImpl::TMessageListImpl";

} // namespace

// Owner is checked before GetFreeIDRef, which reaches the project through MOwner.
TMessageListImpl::TMessageListImpl(TMessageListManager* Owner)
    : MOwner(Owner), MIDRef(-1), MInitializing(false) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", CONSTRUCTOR);
  MIDRef = GetFreeIDRef();
}

TMessageListImpl::TMessageListImpl(TMessageListManager* Owner, const XML::TIndexedElement& Element)
    : MOwner(Owner), MIDRef(-1), MInitializing(false) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", CONSTRUCTOR);
  // A constructor that throws never runs the destructor, so the cleanup the destructor would do
  // happens here before the exception goes on.
  try {
    Initialize(Element);
  } catch (...) {
    // The messages read so far leave the registries before they go.
    for (auto& Entry : MMessages)
      GetProject()->EraseMessagePointer(*Entry.Item);
    MMessageMap.clear();
    MMessageMapMade = false;
    MMessages.Clear();
    throw;
  }
}

// The pointers leave the project's registry while the messages still exist; the messages go with
// MMessages and free their IDs in their own destructors.
TMessageListImpl::~TMessageListImpl() {
  for (auto& Entry : MMessages)
    GetProject()->EraseMessagePointer(*Entry.Item);
  MElement.reset();
}

TTranslationProjectImpl* TMessageListImpl::GetProject() const {
  return MOwner->GetTranslationProjectImpl();
}

// IDRef numbers come from the project, so lists and messages draw them from one source.
int TMessageListImpl::GetFreeIDRef() {
  return GetProject()->GetFreeIDRef();
}

// The owner is told only when DropCachedElement reports that the change counts.
void TMessageListImpl::Changed() {
  if (DropCachedElement(MInitializing, MElement))
    MOwner->MessageListChanged(this);
}

// ---------------------------------------------------------------------------
// Label and comment

void TMessageListImpl::SetLabel(const std::string& Label) {
  // The converted label is compared with the stored one; an equal label reports nothing and the
  // cached element stays.
  const std::string Value = ModelText(Label);
  if (!StringsDiffer(Value, MLabel))
    return;
  MLabel = Value;
  Changed();
}

void TMessageListImpl::SetComment(const std::string& Comment) {
  const std::string Value = ModelText(Comment);
  if (!StringsDiffer(Value, MComment))
    return;
  MComment = Value;
  Changed();
}

int TMessageListImpl::GetIDRef() const {
  return MIDRef;
}

std::string TMessageListImpl::GetLabel() const {
  return MLabel;
}

std::string TMessageListImpl::GetComment() const {
  return MComment;
}

// ---------------------------------------------------------------------------
// Messages

Translation::TMessagePointer& TMessageListImpl::Append(TMessageImpl* Impl) {
  // The map is updated only once it has been built; otherwise ItemsByID builds it from MMessages
  // later. Keys are upper-cased, so lookups ignore case. The project's pointer registry is left to
  // the caller.
  Translation::TMessagePointer& Message = *MMessages.Append(new Translation::TMessage(Impl)).Item;
  if (MMessageMapMade)
    MMessageMap.emplace(StringUtils::UpperCase(Message->GetID()), Message);
  return Message;
}

const std::map<std::string, Translation::TMessagePointer>& TMessageListImpl::MessageMap() const {
  return ItemsByID(MMessages, MMessageMap, MMessageMapMade);
}

// The constructor registers the new ID; the pointer is registered after the message is in the
// list.
void TMessageListImpl::Add() {
  GetProject()->AddMessagePointer(
      Append(new TMessageImpl(this, GetProject()->GetUnusedMessageID())));
  Changed();
}

// The constructor checks and registers Message's ID; the message then takes Message's values by
// assignment before its pointer is registered.
void TMessageListImpl::Add(const Translation::TMessage& Message) {
  Translation::TMessagePointer& Added = Append(new TMessageImpl(this, Message.GetID()));
  *Added = Message;
  GetProject()->AddMessagePointer(Added);
  Changed();
}

// The map entry is removed while the message still exists, since its key comes from the message's
// ID; only then is the entry erased.
void TMessageListImpl::Erase(int Index) {
  REQUIRE(Index >= 0 && Index < Count(), "Index>=0&&Index<Count()", OutOfBounds(Index),
          "TMessageListImpl::Erase");
  const Translation::TMessagePointer& Message = MMessages.Get(Index);
  GetProject()->EraseMessagePointer(Message);
  GetProject()->ClearLinksTo(Message->GetIDRef());
  EraseFromMessageMap(Message->GetID());
  // Erasing the entry deletes the message, which frees its ID.
  MMessages.Erase(Index);
  Changed();
  // The freed ID raised the Back Version before the change raised the
  // Version, when the erase was the first change since the last save.
  GetProject()->UpdateBackVersion();
}

// When the caller passes a set, it receives the IDRefs and the links to them are not cleared here;
// without a set, they are cleared at once. The map is marked unbuilt so the next lookup rebuilds
// it, and no change is reported.
void TMessageListImpl::EraseAll(std::set<int>* Erased) {
  std::set<int> Own;
  std::set<int>& IDRefs = Erased != nullptr ? *Erased : Own;
  for (auto& Entry : MMessages) {
    GetProject()->EraseMessagePointer(*Entry.Item);
    IDRefs.insert((*Entry.Item)->GetIDRef());
  }
  MMessageMap.clear();
  MMessageMapMade = false;
  MMessages.Clear();
  if (Erased == nullptr)
    GetProject()->ClearLinksTo(Own);
}

// Equal indices are allowed.
void TMessageListImpl::Swap(int Index1, int Index2) {
  static const char* const Function = "TMessageListImpl::Swap";
  REQUIRE(Index1 >= 0 && Index1 < Count(), "Index1>=0&&Index1<Count()", OutOfBounds(Index1),
          Function);
  REQUIRE(Index2 >= 0 && Index2 < Count(), "Index2>=0&&Index2<Count()", OutOfBounds(Index2),
          Function);
  MMessages.Swap(Index1, Index2);
  Changed();
}

int TMessageListImpl::Count() const {
  return MMessages.Count();
}

Translation::TMessagePointer TMessageListImpl::Get(int Index) const {
  REQUIRE(Index >= 0 && Index < Count(), "Index>=0&&Index<Count()", OutOfBounds(Index),
          "TMessageListImpl::Get");
  return MMessages.Get(Index);
}

// MessageMap builds the map first, so comparing against MMessageMap.end() is valid; the
// upper-cased key makes the lookup ignore case.
Translation::TMessagePointer TMessageListImpl::Get(const std::string& ID) const {
  const auto Entry = MessageMap().find(StringUtils::UpperCase(ID));
  REQUIRE(Entry != MMessageMap.end(), "it!=MMessageMap.end()",
          "There is no message with ID='" + ID + "'.", "TMessageListImpl::Get");
  return Entry->second;
}

// The message calls this before its MID changes; Get refuses an OldID the list does not hold.
void TMessageListImpl::ChangeMessageID(const std::string& OldID, const std::string& NewID) {
  const Translation::TMessagePointer Message = Get(OldID);
  EraseFromMessageMap(OldID);
  MMessageMap.emplace(StringUtils::UpperCase(NewID), Message);
}

void TMessageListImpl::EraseFromMessageMap(const std::string& ID) {
  // Builds the map if needed, so the find below works directly on MMessageMap.
  MessageMap();
  const auto Entry = MMessageMap.find(StringUtils::UpperCase(ID));
  REQUIRE(Entry != MMessageMap.end(), "it!=MMessageMap.end()",
          "There is no message with ID='" + ID + "'.", "TMessageListImpl::EraseFromMessageMap");
  MMessageMap.erase(Entry);
}

// ---------------------------------------------------------------------------
// The MessageList element

XML::TElement* TMessageListImpl::GetElement() {
  // Built from Write on first use and kept until Changed drops it.
  if (MElement == nullptr)
    MElement = WrittenElement(*this);
  return MElement.get();
}

// The messages go in list order, each through its own Write, and the Comment child follows them.
void TMessageListImpl::Write(TItemWriter& Writer) const {
  Writer.Start("MessageList");
  Writer.Attribute("IDRef", IntToString(MIDRef));
  Writer.TextAttribute("Label", MLabel);
  for (const auto& Entry : MMessages)
    (*Entry.Item)->GetImpl()->Write(Writer);
  Writer.TextChild("Comment", MComment);
  Writer.End();
}

void TMessageListImpl::Initialize(const XML::TIndexedElement& Element) {
  // While MInitializing is set, changes made during the read are not reported to the owner.
  MInitializing = true;
  TTranslationProjectImpl& Project = *GetProject();
  CheckElementName(Element, "MessageList");
  MIDRef = ReadIDRef(Element, Project);
  MLabel = ReadLabel(Element);
  MComment = ReadChildText(Element, "Comment").Get();
  // From the last message to the first, as the file's numbering expects of
  // messages without an IDRef; the list is put in document order afterwards.
  MMessages.Reserve(Element.GetElementCount());
  for (int Index = Element.GetElementCount() - 1; Index >= 0; --Index) {
    const XML::TIndexedElement Child = Element.GetElement(Index);
    if (Child.GetName() != "Message")
      continue;
    // Each message registers its ID as it is built and its pointer right after; if a later message
    // throws, the constructor's cleanup removes those already added.
    Project.AddMessagePointer(Append(new TMessageImpl(this, Child)));
  }
  // The messages were appended last to first, so reversing puts them back in document order.
  std::reverse(MMessages.begin(), MMessages.end());
  MInitializing = false;
}

} // namespace TranslationImpl
