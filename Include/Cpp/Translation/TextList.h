#pragma once

#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TTextListImpl;
}

namespace Translation {

class TText;

// An ordered, labelled group of texts with a comment and an image list for
// their screenshots, owned by the project or by a form. An index out of
// bounds ends the program (fatal): a caller keeps to 0 to Count()-1.
class TTextList : public TCopyProtected {
public:
  // Wraps and owns the implementation made by the project or a form.
  // Precondition (fatal): Impl is not null.
  explicit TTextList(TranslationImpl::TTextListImpl* Impl);
  ~TTextList() override;

  void SetLabel(const TUnicode& Label);
  void SetComment(const TUnicode& Comment);
  // Appends a new text with an unused identifier; Get(Count()-1) gives it.
  void Add();
  // Appends a new text with the identifier and the values of Text.
  // Preconditions (fatal): no text of the project has its identifier
  // (TTranslationProject::ContainsText); those of TText::SetLink and
  // TText::SetImage for its link and image.
  void Add(const TText& Text);
  // A new text before Index; Index may also be Count().
  void Insert(int Index);
  void Erase(int Index);
  void Swap(int Index1, int Index2);

  int GetIDRef() const;
  TUnicode GetLabel() const;
  TUnicode GetComment() const;
  int Count() const;
  TTextPointer Get(int Index);
  TConstTextPointer Get(int Index) const;
  TImageListPointer GetImageList();
  TConstImageListPointer GetImageList() const;

  TranslationImpl::TTextListImpl* GetImpl();
  const TranslationImpl::TTextListImpl* GetImpl() const;

private:
  Memory::TImplPointer<TranslationImpl::TTextListImpl> MImpl;
};

} // namespace Translation
