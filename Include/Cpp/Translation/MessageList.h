#pragma once

#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TMessageListImpl;
}

namespace Translation {

// A list of messages, owned by the project or by a form: the operations the
// project relies on.
class TMessageList : public TCopyProtected {
public:
  explicit TMessageList(TranslationImpl::TMessageListImpl* Impl);
  ~TMessageList() override;

  TranslationImpl::TMessageListImpl* GetImpl();
  const TranslationImpl::TMessageListImpl* GetImpl() const;

  int GetIDRef() const;
  int Count() const;
  TMessagePointer Get(int Index);
  TConstMessagePointer Get(int Index) const;
  // Appends a new message.
  void Add();
  void Erase(int Index);

private:
  Memory::TImplPointer<TranslationImpl::TMessageListImpl> MImpl;
};

} // namespace Translation
