#pragma once

#include <memory>
#include <string>

#include "Include/Cpp/Translation/Impl/Managers.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace XML {
class TElement;
}

namespace TranslationImpl {

// The implementation of a form: the operations the project relies on. The
// form answers the owner interfaces of its own text lists, message lists and
// image list.
class TFormImpl : public TCopyProtected,
                  public TTextListManager,
                  public TMessageListManager,
                  public TImageListManager {
public:
  // A new empty form with a fresh IDRef and its own image list.
  explicit TFormImpl(TTranslationProjectImpl* Owner);
  // A form read from its Form element, which it takes over; a malformed
  // element raises Translation::EInvalidFile.
  TFormImpl(TTranslationProjectImpl* Owner, XML::TElement* Element);
  ~TFormImpl() override;

  int GetIDRef() const;
  // True when a component of the form has ID, without regard to case.
  bool ContainsComponent(const std::string& ID) const;
  // Unregisters everything the form holds and resets every link to it;
  // called before the form is erased.
  void EraseAll();
  // The form's element, built when none is cached; the form keeps it.
  XML::TElement* GetElement();
  // Drops the cached element and tells the project.
  void Changed();

  void TextListChanged(TTextListImpl* TextList) override;
  void MessageListChanged(TMessageListImpl* MessageList) override;
  void ImageListChanged() override;
  TTranslationProjectImpl* GetTranslationProjectImpl() override;
  const TTranslationProjectImpl* GetTranslationProjectImpl() const override;

  TTranslationProjectImpl* MOwner;
  struct TData;
  std::unique_ptr<TData> MData;
};

} // namespace TranslationImpl
