#pragma once

#include <string>

#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TComponentImpl;
}

namespace Translation {

// A component of a form. The operations below are those the project relies
// on: its IDRef, its link to another component and its per-language values.
class TComponent {
public:
  // A free-standing component with this ID: no owner, IDRef -1.
  explicit TComponent(const std::string& ID);
  explicit TComponent(TranslationImpl::TComponentImpl* Impl);
  ~TComponent();

  TranslationImpl::TComponentImpl* GetImpl();
  const TranslationImpl::TComponentImpl* GetImpl() const;

  std::string GetID() const;
  int GetIDRef() const;
  int GetLink() const;
  bool HasLink() const;
  void SetLink(int ComponentIDRef);
  // The screenshot, -1 for none; another one resets the highlight rectangle.
  int GetImage() const;
  void SetImage(int ImageID);
  TUnicode GetCaption(const std::string& Lang) const;
  void SetCaption(const std::string& Lang, const TUnicode& Caption);
  TUnicode GetHint(const std::string& Lang) const;
  void SetHint(const std::string& Lang, const TUnicode& Hint);

private:
  Memory::TImplPointer<TranslationImpl::TComponentImpl> MImpl;
};

} // namespace Translation
