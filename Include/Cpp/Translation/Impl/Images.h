#pragma once

#include <memory>

#include "Include/Cpp/Utils/CopyProtected.h"

namespace XML {
class TElement;
}

namespace TranslationImpl {

class TTranslationProjectImpl;

// The project's image pool: the operations the project relies on. DataID is
// the number of the project information block, in front of which the pool
// places the blocks of image bytes.
class TImages : public TCopyProtected {
public:
  TImages(TTranslationProjectImpl* Owner, int DataID);
  // Read from its Images element, which it takes over; a malformed element
  // raises Translation::EInvalidFile.
  TImages(TTranslationProjectImpl* Owner, int DataID, XML::TElement* Element);
  ~TImages() override;

  bool Contains(int ImageID) const;
  // The Images element, built when none is cached; NULL while the pool holds
  // no image. The pool keeps it.
  XML::TElement* GetElement();

  TTranslationProjectImpl* MOwner;
  struct TData;
  std::unique_ptr<TData> MData;
};

} // namespace TranslationImpl
