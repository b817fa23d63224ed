#pragma once

#include <string>

#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TFormImpl;
}

namespace Translation {

// A dialog window of the application being translated: an ID unique in the
// project (compared trimmed and without regard to case), a label, a comment,
// a caption, a note and a version per language, a screenshot from the
// project's image pool with a highlight rectangle on it, its components,
// text lists and message lists, and an image list of its own. Only the
// project makes forms; everyone else holds non-owning handles.
//
// Language keys are compared upper-cased; the empty key is the source
// language. An empty text or a version of 0 removes the language's entry.
class TForm : public TCopyProtected {
public:
  explicit TForm(TranslationImpl::TFormImpl* Impl);
  ~TForm() override;

  TranslationImpl::TFormImpl* GetImpl();
  const TranslationImpl::TFormImpl* GetImpl() const;

  // Stored trimmed. Precondition (fatal): not empty when trimmed, and no
  // other form of the project has it (TTranslationProject::ContainsForm).
  void SetID(const std::string& ID);
  void SetLabel(const std::string& Label);
  void SetComment(const std::string& Comment);
  // Values below 1 mean none (-1). Another image resets the rectangle.
  // Precondition (fatal): an image of 1 or more is in the project's pool
  // (TTranslationProject::ContainsImage).
  void SetImage(int ImageID);
  void SetImageRect(int Left, int Top, int Right, int Bottom);
  void SetCaption(const std::string& Lang, const std::string& Caption);
  void SetNote(const std::string& Lang, const std::string& Note);
  void SetVersion(const std::string& Lang, int Version);

  int GetIDRef() const;
  std::string GetID() const;
  std::string GetLabel() const;
  std::string GetComment() const;
  int GetImage() const;
  // True while Left is 0 or more.
  bool HasImageRect() const;
  void GetImageRect(int& Left, int& Top, int& Right, int& Bottom) const;
  // The caption with each line feed a blank and each carriage return gone.
  std::string GetCaption(const std::string& Lang) const;
  std::string GetNote(const std::string& Lang) const;
  int GetVersion(const std::string& Lang) const;
  TImageListPointer GetImageList();
  TConstImageListPointer GetImageList() const;

  // Appends a new component of the form with every value of Component (a
  // free-standing one, which stays as it is) and a fresh IDRef.
  // Preconditions (fatal): no component of the form has its ID (without
  // regard to case; ContainsComponent); an image of 1 or more is in the project's pool
  // (TTranslationProject::ContainsImage).
  void AddComponent(const TComponent& Component);
  // Erases the component, resetting every link to it.
  void EraseComponent(int Index);
  void SwapComponent(int Index1, int Index2);
  bool ContainsComponent(const std::string& ID) const;
  // -1 when no component has the ID.
  int GetComponentIndex(const std::string& ID) const;
  int ComponentCount() const;
  TComponentPointer GetComponent(int Index);
  TConstComponentPointer GetComponent(int Index) const;
  // Precondition (fatal): a component has the ID (ContainsComponent).
  TComponentPointer GetComponent(const std::string& ID);
  TConstComponentPointer GetComponent(const std::string& ID) const;

  TTextListPointer AddTextList();
  // Erases the list with its texts, resetting every link to them.
  void EraseTextList(int Index);
  void SwapTextList(int Index1, int Index2);
  int TextListCount() const;
  TTextListPointer GetTextList(int Index);
  TConstTextListPointer GetTextList(int Index) const;

  TMessageListPointer AddMessageList();
  // Erases the list with its messages, resetting every link to them.
  void EraseMessageList(int Index);
  void SwapMessageList(int Index1, int Index2);
  int MessageListCount() const;
  TMessageListPointer GetMessageList(int Index);
  TConstMessageListPointer GetMessageList(int Index) const;

private:
  Memory::TImplPointer<TranslationImpl::TFormImpl> MImpl;
};

} // namespace Translation
