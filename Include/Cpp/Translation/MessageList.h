#pragma once

#include <string>

#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TMessageListImpl;
}

namespace Translation {

class TMessage;

// A list of messages with a label and a comment, owned by the project or by
// a form; only its owners create it. Message IDs are unique in the whole
// project without regard to case. Every change is reported to the owner.
class TMessageList : public TCopyProtected {
public:
  // Takes over Impl.
  explicit TMessageList(TranslationImpl::TMessageListImpl* Impl);
  ~TMessageList() override;

  // An unchanged text changes nothing.
  void SetLabel(const std::string& Label);
  void SetComment(const std::string& Comment);
  // Appends a new message "Message<n>" with the smallest n free in the project.
  void Add();
  // Appends a new message with a new IDRef and the ID and values of Message.
  // Precondition (fatal): the ID is free in this project, and its links name
  // messages of this project.
  void Add(const TMessage& Message);
  // Erases the message at Index; every link to it is reset.
  void Erase(int Index);
  void Swap(int Index1, int Index2);

  int GetIDRef() const;
  std::string GetLabel() const;
  std::string GetComment() const;
  int Count() const;
  // Precondition (fatal): 0 <= Index < Count().
  TMessagePointer Get(int Index);
  TConstMessagePointer Get(int Index) const;

  TranslationImpl::TMessageListImpl* GetImpl();
  const TranslationImpl::TMessageListImpl* GetImpl() const;

private:
  Memory::TImplPointer<TranslationImpl::TMessageListImpl> MImpl;
};

} // namespace Translation
