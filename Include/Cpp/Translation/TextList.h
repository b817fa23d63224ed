#pragma once

#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TTextListImpl;
}

namespace Translation {

// A list of texts, owned by the project or by a form: the operations the
// project relies on.
class TTextList : public TCopyProtected {
public:
  explicit TTextList(TranslationImpl::TTextListImpl* Impl);
  ~TTextList() override;

  TranslationImpl::TTextListImpl* GetImpl();
  const TranslationImpl::TTextListImpl* GetImpl() const;

  int GetIDRef() const;
  int Count() const;
  TImageListPointer GetImageList();
  TConstImageListPointer GetImageList() const;
  TTextPointer Get(int Index);
  TConstTextPointer Get(int Index) const;
  // Appends a new text.
  void Add();
  void Erase(int Index);

private:
  Memory::TImplPointer<TranslationImpl::TTextListImpl> MImpl;
};

} // namespace Translation
