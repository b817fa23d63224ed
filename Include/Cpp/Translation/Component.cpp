/*
 * A handle over a component implementation: every setter and getter passes straight through to the
 * TComponentImpl held in MImpl, so all state lives there and this class adds none beyond the
 * pointer. A handle is made either around an implementation that a form created, or around a new
 * free-standing implementation built from an ID and a type. Copying and assignment are defaulted
 * and so follow Memory::TImplPointer. HasLink is the only accessor that derives a value rather
 * than forward one.
 */
#include "Include/Cpp/Translation/Component.h"

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/ComponentImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"

namespace Translation {

// A null Impl is refused here, since every method below dereferences MImpl without a check.
TComponent::TComponent(TranslationImpl::TComponentImpl* Impl) : MImpl(Impl) {
  REQUIRE(Impl != nullptr, "Impl!=NULL", "Invalid parameter value.", "TComponent::TComponent");
}
// MImpl takes the freshly allocated implementation; no form is involved, which is what makes the
// result free-standing.
TComponent::TComponent(const std::string& ID, const std::string& Type)
    : MImpl(new TranslationImpl::TComponentImpl(ID, Type)) {}
// Defaulted: copy, assignment and destruction act only on MImpl, so what a copy holds and what an
// assigned component keeps is decided by Memory::TImplPointer and the implementation.
TComponent::TComponent(const TComponent& Other) = default;
TComponent& TComponent::operator=(const TComponent& RightSide) = default;
TComponent::~TComponent() = default;

// The pointer stays MImpl's; it is not handed over to the caller.
TranslationImpl::TComponentImpl* TComponent::GetImpl() {
  return MImpl.Get();
}
const TranslationImpl::TComponentImpl* TComponent::GetImpl() const {
  return MImpl.Get();
}

// Setters and getters forward their arguments unchanged; this class trims nothing and checks
// nothing itself, so the rules stated in the header are kept behind MImpl.
void TComponent::SetID(const std::string& ID) {
  MImpl->SetID(ID);
}
void TComponent::SetLabel(const TUnicode& Label) {
  MImpl->SetLabel(Label);
}
void TComponent::SetType(const std::string& Type) {
  MImpl->SetType(Type);
}
void TComponent::SetLink(int ComponentIDRef) {
  MImpl->SetLink(ComponentIDRef);
}
void TComponent::SetEnabled(bool Enabled) {
  MImpl->SetEnabled(Enabled);
}
void TComponent::SetCaption(const std::string& Lang, const TUnicode& Caption) {
  MImpl->SetCaption(Lang, Caption);
}
void TComponent::SetMultiLineCaption(bool MultiLineCaption) {
  MImpl->SetMultiLineCaption(MultiLineCaption);
}
void TComponent::SetShowCaption(bool ShowCaption) {
  MImpl->SetShowCaption(ShowCaption);
}
void TComponent::SetHint(const std::string& Lang, const TUnicode& Hint) {
  MImpl->SetHint(Lang, Hint);
}
void TComponent::SetShowHint(bool ShowHint) {
  MImpl->SetShowHint(ShowHint);
}
void TComponent::SetHintUsesCaption(bool HintUsesCaption) {
  MImpl->SetHintUsesCaption(HintUsesCaption);
}
void TComponent::SetNote(const std::string& Lang, const TUnicode& Note) {
  MImpl->SetNote(Lang, Note);
}
void TComponent::SetVersion(const std::string& Lang, int Version) {
  MImpl->SetVersion(Lang, Version);
}
void TComponent::SetComment(const TUnicode& Comment) {
  MImpl->SetComment(Comment);
}
void TComponent::SetImage(int ImageID) {
  MImpl->SetImage(ImageID);
}
void TComponent::SetImageRect(int Left, int Top, int Right, int Bottom) {
  MImpl->SetImageRect(Left, Top, Right, Bottom);
}

int TComponent::GetIDRef() const {
  return MImpl->GetIDRef();
}
std::string TComponent::GetID() const {
  return MImpl->GetID();
}
TUnicode TComponent::GetLabel() const {
  return MImpl->GetLabel();
}
std::string TComponent::GetType() const {
  return MImpl->GetType();
}
bool TComponent::HasLink() const {
  return GetLink() >= 0;
}
int TComponent::GetLink() const {
  return MImpl->GetLink();
}
bool TComponent::GetEnabled() const {
  return MImpl->GetEnabled();
}
TUnicode TComponent::GetCaption(const std::string& Lang) const {
  return MImpl->GetCaption(Lang);
}
bool TComponent::GetMultiLineCaption() const {
  return MImpl->GetMultiLineCaption();
}
bool TComponent::GetShowCaption() const {
  return MImpl->GetShowCaption();
}
TUnicode TComponent::GetHint(const std::string& Lang) const {
  return MImpl->GetHint(Lang);
}
bool TComponent::GetShowHint() const {
  return MImpl->GetShowHint();
}
bool TComponent::GetHintUsesCaption() const {
  return MImpl->GetHintUsesCaption();
}
TUnicode TComponent::GetNote(const std::string& Lang) const {
  return MImpl->GetNote(Lang);
}
int TComponent::GetVersion(const std::string& Lang) const {
  return MImpl->GetVersion(Lang);
}
TUnicode TComponent::GetComment() const {
  return MImpl->GetComment();
}
int TComponent::GetImage() const {
  return MImpl->GetImage();
}
bool TComponent::HasImageRect() const {
  return MImpl->HasImageRect();
}
void TComponent::GetImageRect(int& Left, int& Top, int& Right, int& Bottom) const {
  MImpl->GetImageRect(Left, Top, Right, Bottom);
}
TConstFormPointer TComponent::GetOwnerForm() const {
  return MImpl->GetOwnerForm();
}

} // namespace Translation
