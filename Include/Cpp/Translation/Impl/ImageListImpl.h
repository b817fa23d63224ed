#pragma once

#include "Include/Cpp/Translation/Impl/Managers.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace TranslationImpl {

// The implementation of an image list: the operations the project relies on.
class TImageListImpl : public TCopyProtected {
public:
  // A new, empty image list with a fresh IDRef; the owner registers it.
  explicit TImageListImpl(TImageListManager* Owner);
  ~TImageListImpl() override;

  int GetIDRef() const;

  TImageListManager* MOwner;
  int MIDRef;
};

} // namespace TranslationImpl
