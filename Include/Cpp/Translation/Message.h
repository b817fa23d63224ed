#pragma once

#include <string>

#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TMessageImpl;
}

namespace Translation {

// A message of a message list: the operations the project relies on.
class TMessage {
public:
  explicit TMessage(TranslationImpl::TMessageImpl* Impl);
  ~TMessage();

  TranslationImpl::TMessageImpl* GetImpl();
  const TranslationImpl::TMessageImpl* GetImpl() const;

  std::string GetID() const;
  int GetIDRef() const;
  int GetTitleLink() const;
  int GetMessageLink() const;
  bool HasTitleLink() const;
  bool HasMessageLink() const;
  void SetTitleLink(int MessageIDRef);
  void SetMessageLink(int MessageIDRef);
  TUnicode GetTitle(const std::string& Lang) const;
  void SetTitle(const std::string& Lang, const TUnicode& Title);
  TUnicode GetMessage(const std::string& Lang) const;
  void SetMessage(const std::string& Lang, const TUnicode& Message);

private:
  Memory::TImplPointer<TranslationImpl::TMessageImpl> MImpl;
};

} // namespace Translation
