#pragma once

#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TImageListImpl;
}

namespace Translation {

// The screenshots of a text list or a form: the operations the project
// relies on.
class TImageList : public TCopyProtected {
public:
  explicit TImageList(TranslationImpl::TImageListImpl* Impl);
  ~TImageList() override;

  TranslationImpl::TImageListImpl* GetImpl();
  const TranslationImpl::TImageListImpl* GetImpl() const;
  int GetIDRef() const;

private:
  Memory::TImplPointer<TranslationImpl::TImageListImpl> MImpl;
};

} // namespace Translation
