// Stand-ins for the image lists and the image pool: an image list is a
// number, the pool holds no image.
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ImageListImpl.h"
#include "Include/Cpp/Translation/Impl/Images.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "tests/Translation/Doubles/DoubleSupport.h"

namespace TranslationImpl {

// Image lists carry only an ID reference and a lazily built XML element, and the image pool
// accepts its data ID but holds and writes nothing. A new list takes a free ID reference from its
// manager's project, and a loaded one reads the reference from its element. GetElement caches the
// element until Changed drops it and tells the manager, so the next GetElement rebuilds it.
TImageListImpl::TImageListImpl(TImageListManager* Owner)
    : MOwner(Owner), MIDRef(Owner->GetTranslationProjectImpl()->GetFreeIDRef()) {}

TImageListImpl::TImageListImpl(TImageListManager* Owner, XML::TElement* Element) : MOwner(Owner) {
  // The list takes ownership of Element and frees it when the constructor ends, also when the name
  // check or the read throws.
  std::unique_ptr<XML::TElement> Owned(Element);
  ItemDoubles::ExpectName(*Owned, "ImageList");
  MIDRef = ReadIDRef(*Owned, *Owner->GetTranslationProjectImpl());
}

TImageListImpl::~TImageListImpl() = default;

XML::TElement* TImageListImpl::GetElement() {
  if (MElement == nullptr) {
    MElement = std::make_unique<XML::TElement>("ImageList");
    MElement->AddAttribute("IDRef", IntToString(MIDRef));
  }
  return MElement.get();
}

void TImageListImpl::Changed() {
  MElement.reset();
  MOwner->ImageListChanged();
}

int TImageListImpl::GetIDRef() const {
  return MIDRef;
}

struct TImages::TData {};

TImages::TImages(TTranslationProjectImpl* Owner, int DataID)
    : MOwner(Owner), MData(std::make_unique<TData>()) {
  // A zero or negative DataID fails the invariant test, after MData is already set.
  if (DataID <= 0)
    InvariantTest("DataID>0", "Invalid parameter.", "TImages::TImages", "tests", 0);
}

TImages::TImages(TTranslationProjectImpl* Owner, int DataID, XML::TElement* Element)
    : TImages(Owner, DataID) {
  std::unique_ptr<XML::TElement> Owned(Element);
  ItemDoubles::ExpectName(*Owned, "Images");
}

TImages::~TImages() = default;

// No image is ever found, whatever ID is asked.
bool TImages::Contains(int) const {
  return false;
}

XML::TElement* TImages::GetElement() {
  return nullptr;
}

} // namespace TranslationImpl

namespace Translation {

TImageList::TImageList(TranslationImpl::TImageListImpl* Impl) : MImpl(Impl) {}
TImageList::~TImageList() = default;
TranslationImpl::TImageListImpl* TImageList::GetImpl() {
  return MImpl.Get();
}
const TranslationImpl::TImageListImpl* TImageList::GetImpl() const {
  return MImpl.Get();
}
int TImageList::GetIDRef() const {
  return MImpl->GetIDRef();
}

} // namespace Translation
