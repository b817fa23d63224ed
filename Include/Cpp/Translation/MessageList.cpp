/*
 * Wraps a TMessageListImpl and forwards each call to it, so ID checks, change reports to the owner
 * and index bounds are all handled by the impl. The wrapper itself cannot be copied
 * (TCopyProtected).
 */
#include "Include/Cpp/Translation/MessageList.h"

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Message.h"

namespace Translation {

using TranslationImpl::TMessageListImpl;

TMessageList::TMessageList(TMessageListImpl* Impl) : MImpl(Impl) {
  // A null Impl is fatal, which lets the forwarding calls dereference MImpl unchecked.
  REQUIRE(Impl != nullptr, "Impl!=NULL", "Invalid parameter value.", "TMessageList::TMessageList");
}

TMessageList::~TMessageList() = default;

void TMessageList::SetLabel(const std::string& Label) {
  MImpl->SetLabel(Label);
}
void TMessageList::SetComment(const std::string& Comment) {
  MImpl->SetComment(Comment);
}
void TMessageList::Add() {
  MImpl->Add();
}
void TMessageList::Add(const TMessage& Message) {
  MImpl->Add(Message);
}
void TMessageList::Erase(int Index) {
  MImpl->Erase(Index);
}
void TMessageList::Swap(int Index1, int Index2) {
  MImpl->Swap(Index1, Index2);
}

int TMessageList::GetIDRef() const {
  return MImpl->GetIDRef();
}
std::string TMessageList::GetLabel() const {
  return MImpl->GetLabel();
}
std::string TMessageList::GetComment() const {
  return MImpl->GetComment();
}
int TMessageList::Count() const {
  return MImpl->Count();
}
TMessagePointer TMessageList::Get(int Index) {
  // The handle given out does not own the message; the list's own handle does.
  return MImpl->Get(Index);
}
TConstMessagePointer TMessageList::Get(int Index) const {
  return MImpl->Get(Index);
}

TMessageListImpl* TMessageList::GetImpl() {
  // Ownership of the impl stays with MImpl.
  return MImpl.Get();
}
const TMessageListImpl* TMessageList::GetImpl() const {
  return MImpl.Get();
}

} // namespace Translation
