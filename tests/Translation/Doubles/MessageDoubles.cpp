// Stand-ins for messages and message lists.
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "tests/Translation/Doubles/DoubleSupport.h"

namespace TranslationImpl {

// Messages are kept per list as TMessageImpl records behind TMessage handles held through
// TMessagePointer, and each message's ID and handle are registered with the translation project
// when it joins a list. A list is either made empty with a free ID reference or read from a
// MessageList element, whose Message children become messages; while reading, the Initializing
// flag keeps Changed from firing. Edits through TMessage go to the impl, which passes them to its
// list's Changed, which drops the cached element and tells the manager. GetElement rebuilds the
// element from the messages only when no cached one exists.
class TMessageImpl {
public:
  TMessageImpl(TMessageListImpl* Owner, std::string MessageID, int MessageIDRef)
      : MOwner(Owner), ID(std::move(MessageID)), IDRef(MessageIDRef) {}
  // An owned message gives its ID back to the project when destroyed; a message still without
  // owner has not registered one.
  ~TMessageImpl() {
    if (MOwner != nullptr)
      MOwner->GetTranslationProjectImpl()->EraseMessageID(ID);
  }
  void Changed() {
    if (MOwner != nullptr)
      MOwner->Changed();
  }
  // Link is TitleLink or MessageLink. A value of 1 or more must name a message in the project and
  // must differ from the message's own IDRef, checked only when the message has an owner; any
  // value below 1 is stored as -1, no link, so 0 and -5 both store -1.
  void SetLink(int& Link, int Value, const char* Function) {
    if (Value >= 1 && MOwner != nullptr) {
      if (!MOwner->GetTranslationProjectImpl()->ContainsMessage(Value))
        InvariantTest("MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(MessageIDRef)",
                      "Trying to set an invalid link. Link=" + IntToString(Value) + ".", Function,
                      "tests", 0);
      if (Value == IDRef)
        InvariantTest("MessageIDRef!=MIDRef", "Cannot link to itself. Link=" + IntToString(Value) + ".",
                      Function, "tests", 0);
    }
    Link = Value >= 1 ? Value : -1;
    Changed();
  }

  TMessageListImpl* MOwner;
  std::string ID;
  int IDRef;
  int TitleLink = -1;
  int MessageLink = -1;
  ItemDoubles::TLangMap Title;
  ItemDoubles::TLangMap Message;
};

struct TMessageListImpl::TData {
  int IDRef = 0;
  std::vector<std::unique_ptr<Translation::TMessagePointer>> Messages;
  std::unique_ptr<XML::TElement> Element;
  // True while the loading constructor runs, so Changed neither drops the element nor reports to
  // the manager.
  bool Initializing = false;
};

namespace {

// Registers the ID, then stores a new handle around Impl and registers that stored handle, the
// same one Erase and the destructor later unregister.
void AddMessage(TMessageListImpl& List, TMessageImpl* Impl) {
  List.GetTranslationProjectImpl()->AddMessageID(Impl->ID);
  List.MData->Messages.push_back(
      std::make_unique<Translation::TMessagePointer>(new Translation::TMessage(Impl)));
  List.GetTranslationProjectImpl()->AddMessagePointer(*List.MData->Messages.back());
}

} // namespace

TMessageListImpl::TMessageListImpl(TMessageListManager* Owner)
    : MOwner(Owner), MData(std::make_unique<TData>()) {
  MData->IDRef = GetTranslationProjectImpl()->GetFreeIDRef();
}

TMessageListImpl::TMessageListImpl(TMessageListManager* Owner, XML::TElement* Element)
    : MOwner(Owner), MData(std::make_unique<TData>()) {
  // Element is freed when the constructor ends, whether it returns or throws.
  std::unique_ptr<XML::TElement> Owned(Element);
  TTranslationProjectImpl& Project = *GetTranslationProjectImpl();
  MData->Initializing = true;
  ItemDoubles::ExpectName(*Owned, "MessageList");
  MData->IDRef = ItemDoubles::ReadIDRef(Project, *Owned);
  // Children other than Message are skipped; a Message is rejected with InvalidFile when its IDRef
  // equals the list's, its ID is empty or the project already has that ID.
  for (int Index = 0; Index < Owned->GetElementCount(); ++Index) {
    const XML::TElement& Child = *Owned->GetElement(Index);
    if (Child.GetName() != "Message")
      continue;
    const int IDRef = ItemDoubles::ReadIDRef(Project, Child);
    const std::string ID = ItemDoubles::Attribute(Child, "ID");
    if (IDRef == MData->IDRef || ID.empty() || Project.ContainsMessage(ID))
      InvalidFile("Invalid Message element.");
    // The owner stays null while the attributes are read, so a failed read destroys the impl
    // without erasing an ID from the project; it is set just before AddMessage registers the ID.
    auto Impl = std::make_unique<TMessageImpl>(nullptr, ID, IDRef);
    Impl->TitleLink = ItemDoubles::ReadLink(Child, "TitleLink", IDRef);
    Impl->MessageLink = ItemDoubles::ReadLink(Child, "MsgLink", IDRef);
    Impl->Title.Read(Child, "Title");
    Impl->Message.Read(Child, "Msg");
    Impl->MOwner = this;
    AddMessage(*this, Impl.release());
  }
  MData->Initializing = false;
}

TMessageListImpl::~TMessageListImpl() {
  // Unregisters each stored handle from the project; the handles themselves go with MData.
  for (auto& Message : MData->Messages)
    GetTranslationProjectImpl()->EraseMessagePointer(*Message);
}

int TMessageListImpl::GetIDRef() const {
  return MData->IDRef;
}

// Each message is unregistered and every link to its IDRef cleared before the vector is emptied;
// no Changed is sent.
void TMessageListImpl::EraseAll() {
  TTranslationProjectImpl* Project = GetTranslationProjectImpl();
  for (auto& Message : MData->Messages) {
    Project->EraseMessagePointer(*Message);
    Project->ClearLinksTo((*Message)->GetIDRef());
  }
  MData->Messages.clear();
}

// Built once and cached; a link is written only when 1 or more, so -1 leaves the attribute out,
// and the cache stays until Changed resets it.
XML::TElement* TMessageListImpl::GetElement() {
  if (MData->Element == nullptr) {
    auto Element = std::make_unique<XML::TElement>("MessageList");
    Element->AddAttribute("IDRef", IntToString(MData->IDRef));
    for (auto& Message : MData->Messages) {
      const TMessageImpl& Impl = *(*Message)->GetImpl();
      XML::TElement* Child = Element->AddElement("Message");
      Child->AddAttribute("IDRef", IntToString(Impl.IDRef));
      Child->AddAttribute("ID", Impl.ID);
      if (Impl.TitleLink >= 1)
        Child->AddAttribute("TitleLink", IntToString(Impl.TitleLink));
      if (Impl.MessageLink >= 1)
        Child->AddAttribute("MsgLink", IntToString(Impl.MessageLink));
      Impl.Title.Write(*Child, "Title");
      Impl.Message.Write(*Child, "Msg");
    }
    MData->Element = std::move(Element);
  }
  return MData->Element.get();
}

void TMessageListImpl::Changed() {
  // Ignored while loading, so building the list from a file does not count as an edit.
  if (MData->Initializing)
    return;
  MData->Element.reset();
  MOwner->MessageListChanged(this);
}

TTranslationProjectImpl* TMessageListImpl::GetTranslationProjectImpl() {
  return MOwner->GetTranslationProjectImpl();
}

const TTranslationProjectImpl* TMessageListImpl::GetTranslationProjectImpl() const {
  // The cast to a const manager selects its const GetTranslationProjectImpl.
  return static_cast<const TMessageListManager*>(MOwner)->GetTranslationProjectImpl();
}

} // namespace TranslationImpl

namespace Translation {

using TranslationImpl::TMessageImpl;
using TranslationImpl::TMessageListImpl;

TMessage::TMessage(TMessageImpl* Impl) : MImpl(Impl) {}
TMessage::~TMessage() = default;
TMessageImpl* TMessage::GetImpl() {
  return MImpl.Get();
}
const TMessageImpl* TMessage::GetImpl() const {
  return MImpl.Get();
}
std::string TMessage::GetID() const {
  return MImpl->ID;
}
int TMessage::GetIDRef() const {
  return MImpl->IDRef;
}
int TMessage::GetTitleLink() const {
  return MImpl->TitleLink;
}
int TMessage::GetMessageLink() const {
  return MImpl->MessageLink;
}
// A link counts when 0 or more; SetLink itself stores only -1 or a value of 1 or more.
bool TMessage::HasTitleLink() const {
  return MImpl->TitleLink >= 0;
}
bool TMessage::HasMessageLink() const {
  return MImpl->MessageLink >= 0;
}
void TMessage::SetTitleLink(int MessageIDRef) {
  MImpl->SetLink(MImpl->TitleLink, MessageIDRef, "TMessageImpl::SetTitleLink");
}
void TMessage::SetMessageLink(int MessageIDRef) {
  MImpl->SetLink(MImpl->MessageLink, MessageIDRef, "TMessageImpl::SetMessageLink");
}
TUnicode TMessage::GetTitle(const std::string& Lang) const {
  return TUnicode(MImpl->Title.Get(Lang));
}
void TMessage::SetTitle(const std::string& Lang, const TUnicode& Title) {
  // Changed is sent only when Set reports true.
  if (MImpl->Title.Set(Lang, Title.Get()))
    MImpl->Changed();
}
TUnicode TMessage::GetMessage(const std::string& Lang) const {
  return TUnicode(MImpl->Message.Get(Lang));
}
void TMessage::SetMessage(const std::string& Lang, const TUnicode& Message) {
  if (MImpl->Message.Set(Lang, Message.Get()))
    MImpl->Changed();
}

TMessageList::TMessageList(TMessageListImpl* Impl) : MImpl(Impl) {}
TMessageList::~TMessageList() = default;
TMessageListImpl* TMessageList::GetImpl() {
  return MImpl.Get();
}
const TMessageListImpl* TMessageList::GetImpl() const {
  return MImpl.Get();
}
int TMessageList::GetIDRef() const {
  return MImpl->GetIDRef();
}
int TMessageList::Count() const {
  return static_cast<int>(MImpl->MData->Messages.size());
}
TMessagePointer TMessageList::Get(int Index) {
  ItemDoubles::CheckIndex(Index >= 0 && Index < Count());
  return *MImpl->MData->Messages[static_cast<std::size_t>(Index)];
}
TConstMessagePointer TMessageList::Get(int Index) const {
  ItemDoubles::CheckIndex(Index >= 0 && Index < Count());
  return *MImpl->MData->Messages[static_cast<std::size_t>(Index)];
}
void TMessageList::Add() {
  TranslationImpl::TTranslationProjectImpl* Project = MImpl->GetTranslationProjectImpl();
  // The new message gets an unused ID and a free IDRef from the project and has its owner at once,
  // so its ID is erased again when it is destroyed.
  TranslationImpl::AddMessage(*MImpl.Get(), new TMessageImpl(MImpl.Get(), Project->GetUnusedMessageID(),
                                                             Project->GetFreeIDRef()));
  MImpl->Changed();
}
void TMessageList::Erase(int Index) {
  ItemDoubles::CheckIndex(Index >= 0 && Index < Count());
  TranslationImpl::TTranslationProjectImpl* Project = MImpl->GetTranslationProjectImpl();
  auto& Messages = MImpl->MData->Messages;
  // The handle is taken before its slot is erased, so the project calls can still reach the
  // message; after unregistering, every link to its IDRef is cleared.
  TMessagePointer Message = *Messages[static_cast<std::size_t>(Index)];
  Project->EraseMessagePointer(Message);
  Project->ClearLinksTo(Message->GetIDRef());
  Messages.erase(Messages.begin() + Index);
  MImpl->Changed();
}

} // namespace Translation
