#pragma once

#include <string>

#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TTextImpl;
}

namespace Translation {

// One translatable string that belongs to no component: an identifier unique
// in the project, a label, a comment, a value, a note and a version number per
// language, two flags, a link to another text and a screenshot with a
// highlight rectangle. A text of a list reports every change to its list; a
// free-standing text (made from an identifier or copied) belongs to nothing
// and is a value that a list takes over by assignment.
//
// The preconditions below end the program when broken ("fatal"); a caller
// checks them first. Those that need a list hold only for a text of one. A
// language is "" (the source language) or two ASCII letters.
class TText {
public:
  // Wraps and owns an implementation made by a text list. Precondition
  // (fatal): Impl is not null.
  explicit TText(TranslationImpl::TTextImpl* Impl);
  // A free-standing text. Precondition (fatal): ID is not empty when trimmed
  // and starts with a letter (IsLegalFirsIDChar).
  explicit TText(const std::string& ID);
  // A free-standing copy with every value of Other.
  TText(const TText& Other);
  // Copies the values of RightSide; this text keeps its owner and IDRef.
  // Preconditions (fatal): those of SetID, SetLink and SetImage for
  // RightSide's values.
  TText& operator=(const TText& RightSide);
  ~TText();

  TranslationImpl::TTextImpl* GetImpl();
  const TranslationImpl::TTextImpl* GetImpl() const;

  // True exactly for the ASCII letters, with which an identifier starts.
  static bool IsLegalFirsIDChar(char C);

  // Stored trimmed. Preconditions (fatal): not empty when trimmed, starting
  // with a letter (IsLegalFirsIDChar); in a list, no other text of the
  // project has it (TTranslationProject::ContainsText).
  void SetID(const std::string& ID);
  // Values below 1 mean none. Preconditions (fatal), for 1 or more: not this
  // text's own IDRef; in a list, the IDRef of a text of the project
  // (TTranslationProject::ContainsText).
  void SetLink(int TextIDRef);
  void SetLabel(const TUnicode& Label);
  void SetEnabled(bool Enabled);
  void SetMultiLine(bool MultiLine);
  // The per-language setters: precondition (fatal): Lang is a language.
  void SetText(const std::string& Lang, const TUnicode& Text);
  void SetNote(const std::string& Lang, const TUnicode& Note);
  void SetVersion(const std::string& Lang, int Version);
  void SetComment(const TUnicode& Comment);
  // Values below 1 mean none. Precondition (fatal), in a list: an image of 1
  // or more is in the project's pool (TTranslationProject::ContainsImage).
  void SetImage(int ImageID);
  void SetImageRect(int Left, int Top, int Right, int Bottom);

  int GetIDRef() const;
  std::string GetID() const;
  bool HasLink() const;
  int GetLink() const;
  TUnicode GetLabel() const;
  bool GetEnabled() const;
  bool GetMultiLine() const;
  TUnicode GetText(const std::string& Lang) const;
  TUnicode GetNote(const std::string& Lang) const;
  int GetVersion(const std::string& Lang) const;
  TUnicode GetComment() const;
  int GetImage() const;
  bool HasImageRect() const;
  void GetImageRect(int& Left, int& Top, int& Right, int& Bottom) const;
  // Precondition (fatal): the text is one of a list.
  TConstTextListPointer GetOwnerTextList() const;

private:
  Memory::TImplPointer<TranslationImpl::TTextImpl> MImpl;
};

} // namespace Translation
