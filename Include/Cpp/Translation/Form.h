#pragma once

#include <string>

#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TFormImpl;
}

namespace Translation {

// A form of the project with its components, text lists and message lists:
// the operations the project relies on.
class TForm : public TCopyProtected {
public:
  explicit TForm(TranslationImpl::TFormImpl* Impl);
  ~TForm() override;

  TranslationImpl::TFormImpl* GetImpl();
  const TranslationImpl::TFormImpl* GetImpl() const;

  std::string GetID() const;
  void SetID(const std::string& ID);
  int GetIDRef() const;
  TUnicode GetCaption(const std::string& Lang) const;
  void SetCaption(const std::string& Lang, const TUnicode& Caption);

  // The screenshot, -1 for none; another one resets the highlight rectangle.
  int GetImage() const;
  void SetImage(int ImageID);
  TImageListPointer GetImageList();
  TConstImageListPointer GetImageList() const;

  int ComponentCount() const;
  TComponentPointer GetComponent(int Index);
  TConstComponentPointer GetComponent(int Index) const;
  // Appends a new component with the values of Component.
  void AddComponent(const TComponent& Component);
  void EraseComponent(int Index);

  int TextListCount() const;
  TTextListPointer GetTextList(int Index);
  TConstTextListPointer GetTextList(int Index) const;
  TTextListPointer AddTextList();

  int MessageListCount() const;
  TMessageListPointer GetMessageList(int Index);
  TConstMessageListPointer GetMessageList(int Index) const;
  TMessageListPointer AddMessageList();

private:
  Memory::TImplPointer<TranslationImpl::TFormImpl> MImpl;
};

} // namespace Translation
