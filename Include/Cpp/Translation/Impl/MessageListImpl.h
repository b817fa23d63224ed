#pragma once

#include <memory>

#include "Include/Cpp/Translation/Impl/Managers.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace XML {
class TElement;
}

namespace TranslationImpl {

// The implementation of a message list: the operations the project relies on.
class TMessageListImpl : public TCopyProtected {
public:
  // A new empty list with a fresh IDRef.
  explicit TMessageListImpl(TMessageListManager* Owner);
  // A list read from its MessageList element, which it takes over; a
  // malformed element raises Translation::EInvalidFile.
  TMessageListImpl(TMessageListManager* Owner, XML::TElement* Element);
  ~TMessageListImpl() override;

  int GetIDRef() const;
  // Unregisters every message and resets every link to it, then empties the
  // list; called before the list is erased.
  void EraseAll();
  // The list's element, built when none is cached; the list keeps it.
  XML::TElement* GetElement();
  // Drops the cached element and tells the owner.
  void Changed();

  TTranslationProjectImpl* GetTranslationProjectImpl();
  const TTranslationProjectImpl* GetTranslationProjectImpl() const;

  TMessageListManager* MOwner;
  struct TData;
  std::unique_ptr<TData> MData;
};

} // namespace TranslationImpl
