#pragma once

#include <string>

#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TComponentImpl;
}

namespace Translation {

// One translatable control of a form: its identifier and class name, a label,
// a comment, a link to another component, a screenshot with a highlight
// rectangle, display flags, and per language a caption, a hint, a note and a
// version number. A component of a form reports every change to its form; a
// free-standing component (made from an ID and a type, or copied) belongs to
// nothing and is a value that a form takes over by assignment.
//
// The preconditions below end the program when broken ("fatal"); a caller
// checks them first. Those that need a form hold only for a component of
// one. A language is "" (the source language) or two ASCII letters.
class TComponent {
public:
  // Wraps and owns an implementation made by a form. Precondition (fatal):
  // Impl is not null.
  explicit TComponent(TranslationImpl::TComponentImpl* Impl);
  // A free-standing component. Precondition (fatal): ID and Type are not
  // empty when trimmed.
  TComponent(const std::string& ID, const std::string& Type);
  // A free-standing copy with every value of Other.
  TComponent(const TComponent& Other);
  // Copies the values of RightSide; this component keeps its form and IDRef.
  // Preconditions (fatal): those of SetID, SetLink and SetImage for
  // RightSide's values.
  TComponent& operator=(const TComponent& RightSide);
  ~TComponent();

  TranslationImpl::TComponentImpl* GetImpl();
  const TranslationImpl::TComponentImpl* GetImpl() const;

  // Stored trimmed. Preconditions (fatal): not empty when trimmed; in a form,
  // no other component has it (TForm::ContainsComponent).
  void SetID(const std::string& ID);
  void SetLabel(const TUnicode& Label);
  // Stored trimmed. Precondition (fatal): not empty when trimmed.
  void SetType(const std::string& Type);
  // Values below 1 mean none. Preconditions (fatal), for 1 or more: not this
  // component's own IDRef; in a form, the IDRef of a component of the
  // project (TTranslationProject::ContainsComponent).
  void SetLink(int ComponentIDRef);
  void SetEnabled(bool Enabled);
  // The per-language setters: precondition (fatal): Lang is a language.
  void SetCaption(const std::string& Lang, const TUnicode& Caption);
  void SetMultiLineCaption(bool MultiLineCaption);
  void SetShowCaption(bool ShowCaption);
  void SetHint(const std::string& Lang, const TUnicode& Hint);
  void SetShowHint(bool ShowHint);
  void SetHintUsesCaption(bool HintUsesCaption);
  void SetNote(const std::string& Lang, const TUnicode& Note);
  void SetVersion(const std::string& Lang, int Version);
  void SetComment(const TUnicode& Comment);
  // Values below 1 mean none. Precondition (fatal), in a form: an image of 1
  // or more is in the project's pool (TTranslationProject::ContainsImage).
  void SetImage(int ImageID);
  void SetImageRect(int Left, int Top, int Right, int Bottom);

  int GetIDRef() const;
  std::string GetID() const;
  TUnicode GetLabel() const;
  std::string GetType() const;
  bool HasLink() const;
  int GetLink() const;
  bool GetEnabled() const;
  TUnicode GetCaption(const std::string& Lang) const;
  bool GetMultiLineCaption() const;
  bool GetShowCaption() const;
  TUnicode GetHint(const std::string& Lang) const;
  bool GetShowHint() const;
  bool GetHintUsesCaption() const;
  TUnicode GetNote(const std::string& Lang) const;
  int GetVersion(const std::string& Lang) const;
  TUnicode GetComment() const;
  int GetImage() const;
  bool HasImageRect() const;
  void GetImageRect(int& Left, int& Top, int& Right, int& Bottom) const;
  // Precondition (fatal): the component is one of a form.
  TConstFormPointer GetOwnerForm() const;

private:
  Memory::TImplPointer<TranslationImpl::TComponentImpl> MImpl;
};

} // namespace Translation
