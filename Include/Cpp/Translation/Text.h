#pragma once

#include <string>

#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TTextImpl;
}

namespace Translation {

// A text of a text list: the operations the project relies on.
class TText {
public:
  explicit TText(TranslationImpl::TTextImpl* Impl);
  ~TText();

  TranslationImpl::TTextImpl* GetImpl();
  const TranslationImpl::TTextImpl* GetImpl() const;

  std::string GetID() const;
  int GetIDRef() const;
  int GetLink() const;
  bool HasLink() const;
  void SetLink(int TextIDRef);
  // The screenshot, -1 for none; another one resets the highlight rectangle.
  int GetImage() const;
  void SetImage(int ImageID);
  TUnicode GetText(const std::string& Lang) const;
  void SetText(const std::string& Lang, const TUnicode& Text);

private:
  Memory::TImplPointer<TranslationImpl::TTextImpl> MImpl;
};

} // namespace Translation
