/*
 * Gives a message its public face: every setter and getter hands the call straight to the
 * TMessageImpl held in MImpl. Checks, change reports to the owning list and the line-break
 * handling of titles and notes therefore all happen in the impl. A message built by its list wraps
 * that list's impl, while one built from an ID creates its own. Copy and assignment are defaulted,
 * so what a copy shares or duplicates is decided by TImplPointer's own copy operations.
 */
#include "Include/Cpp/Translation/Message.h"

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Translation/Impl/MessageImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"

namespace Translation {

using TranslationImpl::TMessageImpl;

TMessage::TMessage(TMessageImpl* Impl) : MImpl(Impl) {
  // A null Impl is fatal here, which is what lets every forwarding call below dereference MImpl
  // without a check.
  REQUIRE(Impl != nullptr, "Impl!=NULL", "Invalid parameter value.", "TMessage::TMessage");
}

TMessage::TMessage(const std::string& ID) : MImpl(new TMessageImpl(ID)) {}
TMessage::TMessage(const TMessage& Source) = default;
TMessage& TMessage::operator=(const TMessage& RightSide) = default;
TMessage::~TMessage() = default;

void TMessage::SetID(const std::string& ID) {
  MImpl->SetID(ID);
}
void TMessage::SetTitleLink(int MessageIDRef) {
  MImpl->SetTitleLink(MessageIDRef);
}
void TMessage::SetMessageLink(int MessageIDRef) {
  MImpl->SetMessageLink(MessageIDRef);
}
void TMessage::SetLabel(const TUnicode& Label) {
  MImpl->SetLabel(Label);
}
void TMessage::SetTitle(const std::string& Lang, const TUnicode& Title) {
  MImpl->SetTitle(Lang, Title);
}
void TMessage::SetMessage(const std::string& Lang, const TUnicode& Message) {
  MImpl->SetMessage(Lang, Message);
}
void TMessage::SetNote(const std::string& Lang, const TUnicode& Note) {
  MImpl->SetNote(Lang, Note);
}
void TMessage::SetVersion(const std::string& Lang, int Version) {
  MImpl->SetVersion(Lang, Version);
}
void TMessage::SetComment(const TUnicode& Comment) {
  MImpl->SetComment(Comment);
}

int TMessage::GetIDRef() const {
  return MImpl->GetIDRef();
}
std::string TMessage::GetID() const {
  return MImpl->GetID();
}
bool TMessage::HasTitleLink() const {
  // Any stored link of 0 or more counts as a link; the value is read from the impl through
  // GetTitleLink, and HasMessageLink works the same way.
  return GetTitleLink() >= 0;
}
int TMessage::GetTitleLink() const {
  return MImpl->GetTitleLink();
}
bool TMessage::HasMessageLink() const {
  return GetMessageLink() >= 0;
}
int TMessage::GetMessageLink() const {
  return MImpl->GetMessageLink();
}
TUnicode TMessage::GetLabel() const {
  return MImpl->GetLabel();
}
TUnicode TMessage::GetTitle(const std::string& Lang) const {
  return MImpl->GetTitle(Lang);
}
TUnicode TMessage::GetMessage(const std::string& Lang) const {
  return MImpl->GetMessage(Lang);
}
TUnicode TMessage::GetNote(const std::string& Lang) const {
  return MImpl->GetNote(Lang);
}
int TMessage::GetVersion(const std::string& Lang) const {
  return MImpl->GetVersion(Lang);
}
TUnicode TMessage::GetComment() const {
  return MImpl->GetComment();
}

TMessageImpl* TMessage::GetImpl() {
  // The impl stays owned by MImpl, so the raw pointer is valid only while this message lives.
  return MImpl.Get();
}
const TMessageImpl* TMessage::GetImpl() const {
  return MImpl.Get();
}

} // namespace Translation
