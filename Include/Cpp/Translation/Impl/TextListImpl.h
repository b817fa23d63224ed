#pragma once

#include <memory>

#include "Include/Cpp/Translation/Impl/Managers.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace XML {
class TElement;
}

namespace TranslationImpl {

// The implementation of a text list: the operations the project relies on.
class TTextListImpl : public TCopyProtected, public TImageListManager {
public:
  // A new empty list with a fresh IDRef and its own image list.
  explicit TTextListImpl(TTextListManager* Owner);
  // A list read from its TextList element, which it takes over; a malformed
  // element raises Translation::EInvalidFile.
  TTextListImpl(TTextListManager* Owner, XML::TElement* Element);
  ~TTextListImpl() override;

  int GetIDRef() const;
  // Unregisters every text and resets every link to it, then empties the
  // list; called before the list is erased.
  void EraseAll();
  // The list's element, built when none is cached; the list keeps it.
  XML::TElement* GetElement();
  // Drops the cached element and tells the owner.
  void Changed();

  void ImageListChanged() override;
  TTranslationProjectImpl* GetTranslationProjectImpl() override;
  const TTranslationProjectImpl* GetTranslationProjectImpl() const override;

  TTextListManager* MOwner;
  struct TData;
  std::unique_ptr<TData> MData;
};

} // namespace TranslationImpl
