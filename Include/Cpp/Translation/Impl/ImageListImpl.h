#pragma once

#include <memory>

#include "Include/Cpp/Translation/Impl/Managers.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace XML {
class TElement;
}

namespace TranslationImpl {

// The implementation of an image list: the operations its owners (a text
// list, a form) and the project rely on.
class TImageListImpl : public TCopyProtected {
public:
  // A new, empty image list with a fresh IDRef; the owner registers it.
  explicit TImageListImpl(TImageListManager* Owner);
  // An image list read from its ImageList element, which it takes over; a
  // malformed element raises Translation::EInvalidFile.
  TImageListImpl(TImageListManager* Owner, XML::TElement* Element);
  ~TImageListImpl() override;

  int GetIDRef() const;
  // The cached ImageList element, built when there is none; the list keeps it.
  XML::TElement* GetElement();
  // Drops the cached element and tells the owner (not while reading).
  void Changed();

  TImageListManager* MOwner;
  int MIDRef;
  std::unique_ptr<XML::TElement> MElement;
};

} // namespace TranslationImpl
