#pragma once

#include <string>

#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace TranslationImpl {
class TMessageImpl;
}

namespace Translation {

// A translatable message: a title, a message text, a note and a version per
// language key ("" is the source text, else a code of two letters), an ID,
// a label, a comment, and links from its title and from its message text to
// other messages. A message of a list reports every change to its list. A
// copy is a free-standing message with the same values, which belongs to no
// list and no project; a list's add-by-copy takes its values in.
class TMessage {
public:
  // Takes over Impl; used by the owning list.
  explicit TMessage(TranslationImpl::TMessageImpl* Impl);
  // A free-standing message.
  explicit TMessage(const std::string& ID);
  TMessage(const TMessage& Source);
  TMessage& operator=(const TMessage& RightSide);
  ~TMessage();

  // Precondition (fatal): the trimmed ID is not empty and, for a message of
  // a list, no other message of the project holds it in any letter case.
  void SetID(const std::string& ID);
  // A number below 1 removes the link. Precondition (fatal): any other names
  // a message of the project other than this one
  // (TTranslationProject::ContainsMessage).
  void SetTitleLink(int MessageIDRef);
  void SetMessageLink(int MessageIDRef);
  void SetLabel(const TUnicode& Label);
  // An empty text, or a version of 0, removes the language's value.
  void SetTitle(const std::string& Lang, const TUnicode& Title);
  void SetMessage(const std::string& Lang, const TUnicode& Message);
  void SetNote(const std::string& Lang, const TUnicode& Note);
  void SetVersion(const std::string& Lang, int Version);
  void SetComment(const TUnicode& Comment);

  int GetIDRef() const;
  std::string GetID() const;
  bool HasTitleLink() const;
  int GetTitleLink() const;
  bool HasMessageLink() const;
  int GetMessageLink() const;
  TUnicode GetLabel() const;
  // Without line breaks: each LF a blank, each CR dropped.
  TUnicode GetTitle(const std::string& Lang) const;
  // As stored, line breaks included.
  TUnicode GetMessage(const std::string& Lang) const;
  // Without line breaks, as the title.
  TUnicode GetNote(const std::string& Lang) const;
  int GetVersion(const std::string& Lang) const;
  TUnicode GetComment() const;

  TranslationImpl::TMessageImpl* GetImpl();
  const TranslationImpl::TMessageImpl* GetImpl() const;

private:
  Memory::TImplPointer<TranslationImpl::TMessageImpl> MImpl;
};

} // namespace Translation
