/*
 * Forwards every operation of a text to its TTextImpl, which keeps the values per language,
 * enforces the preconditions and reports changes to an owning list. The only logic of this file's
 * own is IsLegalFirsIDChar, the first-character test for identifiers, and the Has-queries built on
 * the getters. A text made from an ID owns a fresh impl. Copy and assignment are the defaulted
 * operations of MImpl.
 */
#include "Include/Cpp/Translation/Text.h"

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TextImpl.h"
#include "Include/Cpp/Translation/TextList.h"

namespace Translation {

TText::TText(TranslationImpl::TTextImpl* Impl) : MImpl(Impl) {
  // Null is fatal, so the forwarding calls below need no check.
  REQUIRE(Impl != nullptr, "Impl!=NULL", "Invalid parameter value.", "TText::TText");
}
TText::TText(const std::string& ID) : MImpl(new TranslationImpl::TTextImpl(ID)) {}
TText::TText(const TText& Other) = default;
TText& TText::operator=(const TText& RightSide) = default;
TText::~TText() = default;

TranslationImpl::TTextImpl* TText::GetImpl() {
  return MImpl.Get();
}
const TranslationImpl::TTextImpl* TText::GetImpl() const {
  return MImpl.Get();
}

// A plain ASCII range test, not a locale one: 'Q' and 'q' pass, while '_', '7' and any byte of 128
// or more (negative where char is signed) fail.
bool TText::IsLegalFirsIDChar(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

void TText::SetID(const std::string& ID) {
  MImpl->SetID(ID);
}
void TText::SetLink(int TextIDRef) {
  MImpl->SetLink(TextIDRef);
}
void TText::SetLabel(const TUnicode& Label) {
  MImpl->SetLabel(Label);
}
void TText::SetEnabled(bool Enabled) {
  MImpl->SetEnabled(Enabled);
}
void TText::SetMultiLine(bool MultiLine) {
  MImpl->SetMultiLine(MultiLine);
}
void TText::SetText(const std::string& Lang, const TUnicode& Text) {
  MImpl->SetText(Lang, Text);
}
void TText::SetNote(const std::string& Lang, const TUnicode& Note) {
  MImpl->SetNote(Lang, Note);
}
void TText::SetVersion(const std::string& Lang, int Version) {
  MImpl->SetVersion(Lang, Version);
}
void TText::SetComment(const TUnicode& Comment) {
  MImpl->SetComment(Comment);
}
void TText::SetImage(int ImageID) {
  MImpl->SetImage(ImageID);
}
void TText::SetImageRect(int Left, int Top, int Right, int Bottom) {
  MImpl->SetImageRect(Left, Top, Right, Bottom);
}

int TText::GetIDRef() const {
  return MImpl->GetIDRef();
}
std::string TText::GetID() const {
  return MImpl->GetID();
}
bool TText::HasLink() const {
  // True for a link of 0 or more, as read from the impl through GetLink.
  return GetLink() >= 0;
}
int TText::GetLink() const {
  return MImpl->GetLink();
}
TUnicode TText::GetLabel() const {
  return MImpl->GetLabel();
}
bool TText::GetEnabled() const {
  return MImpl->GetEnabled();
}
bool TText::GetMultiLine() const {
  return MImpl->GetMultiLine();
}
TUnicode TText::GetText(const std::string& Lang) const {
  return MImpl->GetText(Lang);
}
TUnicode TText::GetNote(const std::string& Lang) const {
  return MImpl->GetNote(Lang);
}
int TText::GetVersion(const std::string& Lang) const {
  return MImpl->GetVersion(Lang);
}
TUnicode TText::GetComment() const {
  return MImpl->GetComment();
}
int TText::GetImage() const {
  return MImpl->GetImage();
}
bool TText::HasImageRect() const {
  return MImpl->HasImageRect();
}
// The four references are filled through the impl; nothing is returned.
void TText::GetImageRect(int& Left, int& Top, int& Right, int& Bottom) const {
  MImpl->GetImageRect(Left, Top, Right, Bottom);
}
TConstTextListPointer TText::GetOwnerTextList() const {
  // The returned handle is read-only and does not own the list.
  return MImpl->GetOwnerTextList();
}

} // namespace Translation
