/*
 * Forwards every call of TImageList to the owned TImageListImpl, and ReadImageFile to its
 * TranslationImpl counterpart, so the public header needs only a forward declaration. The list
 * keeps no state of its own beyond the implementation pointer.
 */
#include "Include/Cpp/Translation/ImageList.h"

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Translation/Impl/ImageListImpl.h"
#include "Include/Cpp/Translation/Impl/Images.h"
#include "Include/Cpp/Translation/Impl/Require.h"

namespace Translation {

TImageData ReadImageFile(const FileUtils::TFileName& FileName) {
  return TranslationImpl::ReadImageFile(FileName);
}

// Null is refused at construction, so the forwarding methods dereference MImpl without checks.
TImageList::TImageList(TranslationImpl::TImageListImpl* Impl) : MImpl(Impl) {
  REQUIRE(Impl != nullptr, "Impl!=NULL", "Invalid parameter value.", "TImageList::TImageList");
}

// Defined here, where ImageListImpl.h makes the owned type complete for its destruction.
TImageList::~TImageList() = default;

// Both accessors expose the same object, which the list destroys along with itself.
TranslationImpl::TImageListImpl* TImageList::GetImpl() {
  return MImpl.Get();
}

const TranslationImpl::TImageListImpl* TImageList::GetImpl() const {
  return MImpl.Get();
}

FileUtils::TResult<int> TImageList::Add(const FileUtils::TFileName& FileName) {
  return MImpl->Add(FileName);
}

FileUtils::TResult<int> TImageList::Add(TImageData ImageData, const std::string& Label) {
  return MImpl->Add(ImageData, Label);
}

FileUtils::TResult<void> TImageList::ReplaceImage(int Index, const FileUtils::TFileName& FileName) {
  return MImpl->ReplaceImage(Index, FileName);
}

void TImageList::Erase(int Index) {
  MImpl->Erase(Index);
}

void TImageList::SetLabel(int Index, const std::string& Label) {
  MImpl->SetLabel(Index, Label);
}

int TImageList::GetIDRef() const {
  return MImpl->GetIDRef();
}

int TImageList::Count() const {
  return MImpl->Count();
}

int TImageList::IndexOf(int ID) const {
  return MImpl->IndexOf(ID);
}

int TImageList::GetID(int Index) const {
  return MImpl->GetID(Index);
}

std::string TImageList::GetLabel(int Index) const {
  return MImpl->GetLabel(Index);
}

TImageData TImageList::GetImageData(int Index) const {
  return MImpl->GetImageData(Index);
}

} // namespace Translation
