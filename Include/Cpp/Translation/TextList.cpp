/*
 * Forwards each call of a text list to its TTextListImpl, which holds the texts and the image
 * list, checks indices and identifiers, and reports changes to the owner. The wrapper cannot be
 * copied (TCopyProtected). The handles from Get and GetImageList do not own what they point to.
 */
#include "Include/Cpp/Translation/TextList.h"

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/Text.h"

namespace Translation {

TTextList::TTextList(TranslationImpl::TTextListImpl* Impl) : MImpl(Impl) {
  // A null Impl is fatal, so each later call dereferences MImpl without a check.
  REQUIRE(Impl != nullptr, "Impl!=NULL", "Invalid parameter value.", "TTextList::TTextList");
}
TTextList::~TTextList() = default;

void TTextList::SetLabel(const TUnicode& Label) {
  MImpl->SetLabel(Label);
}
void TTextList::SetComment(const TUnicode& Comment) {
  MImpl->SetComment(Comment);
}
void TTextList::Add() {
  MImpl->Add();
}
void TTextList::Add(const TText& Text) {
  // Text is passed by const reference and stays unchanged; the list keeps its own text built from
  // its values.
  MImpl->Add(Text);
}
void TTextList::Insert(int Index) {
  MImpl->Insert(Index);
}
void TTextList::Erase(int Index) {
  MImpl->Erase(Index);
}
void TTextList::Swap(int Index1, int Index2) {
  MImpl->Swap(Index1, Index2);
}

int TTextList::GetIDRef() const {
  return MImpl->GetIDRef();
}
TUnicode TTextList::GetLabel() const {
  return MImpl->GetLabel();
}
TUnicode TTextList::GetComment() const {
  return MImpl->GetComment();
}
int TTextList::Count() const {
  return MImpl->Count();
}
TTextPointer TTextList::Get(int Index) {
  return MImpl->Get(Index);
}
TConstTextPointer TTextList::Get(int Index) const {
  return MImpl->Get(Index);
}
TImageListPointer TTextList::GetImageList() {
  return MImpl->GetImageList();
}
TConstImageListPointer TTextList::GetImageList() const {
  return MImpl->GetImageList();
}

TranslationImpl::TTextListImpl* TTextList::GetImpl() {
  return MImpl.Get();
}
const TranslationImpl::TTextListImpl* TTextList::GetImpl() const {
  return MImpl.Get();
}

} // namespace Translation
