#pragma once

#include <memory>
#include <set>
#include <string>

#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"

namespace XML {
class TElement;
class TIndexedElement;
} // namespace XML

namespace TranslationImpl {

class TItemWriter;

class TMessageListImpl;
class TTranslationProjectImpl;

// A message: a title, a message text and a note per language key, a version
// number per language key, an ID, a label, a comment and two links to other
// messages (title and message text).
//
// A message is owned by a message list or free-standing, and stays what it
// was made as. An owned message keeps its ID in the project's registry of
// message IDs, checks its links against the project, caches its Message
// element and reports every change to its list; its list registers its
// IDRef. A free-standing message (IDRef -1) only carries values, for example
// into a list's add-by-copy, and has no element.
//
// Language keys are stored upper-cased; the empty key is the source text. A
// key is the empty text or two ASCII letters. Texts are stored as the model
// holds them: valid UTF-8 of XML characters with CR LF line ends.
class TMessageImpl {
public:
  // A new message of Owner with a fresh IDRef (registered by the list) and
  // the trimmed ID, which enters the project's registry.
  TMessageImpl(TMessageListImpl* Owner, const std::string& ID);
  // A message read from its Message element; a malformed element raises
  // Translation::EInvalidFile.
  TMessageImpl(TMessageListImpl* Owner, const XML::TIndexedElement& Element);
  // A free-standing message.
  explicit TMessageImpl(const std::string& ID);
  // A free-standing message with the values of Source.
  TMessageImpl(const TMessageImpl& Source);
  // Copies the ID and the values of RightSide; owner, IDRef and the cached
  // element stay, and no change is reported.
  TMessageImpl& operator=(const TMessageImpl& RightSide);
  ~TMessageImpl();

  void SetID(const std::string& ID);
  // A number below 1 removes the link.
  void SetTitleLink(int MessageIDRef);
  void SetMessageLink(int MessageIDRef);
  void SetLabel(const TUnicode& Label);
  // An empty text (a version of 0) removes the language's entry.
  void SetTitle(const std::string& Lang, const TUnicode& Title);
  void SetMessage(const std::string& Lang, const TUnicode& Message);
  void SetNote(const std::string& Lang, const TUnicode& Note);
  void SetVersion(const std::string& Lang, int Version);
  void SetComment(const TUnicode& Comment);

  int GetIDRef() const;
  std::string GetID() const;
  int GetTitleLink() const;
  int GetMessageLink() const;
  TUnicode GetLabel() const;
  // Title and note come without line breaks: each LF a blank, each CR dropped.
  TUnicode GetTitle(const std::string& Lang) const;
  // The message text as stored, line breaks included.
  TUnicode GetMessage(const std::string& Lang) const;
  // The title and the text as GetTitle and GetMessage give them, without a
  // copy where they need no change; a changed title is made in Scratch.
  std::string_view ViewTitle(TLanguageKey Key, std::string& Scratch) const;
  std::string_view ViewMessage(TLanguageKey Key) const;
  TUnicode GetNote(const std::string& Lang) const;
  int GetVersion(const std::string& Lang) const;
  TUnicode GetComment() const;

  // The language keys with any value, in ascending byte order ("" first).
  std::set<std::string> GetLanguages() const;
  // The same as keys, for the element's writer.
  TLanguageKeys GetLanguageKeys() const;
  // The cached Message element, built when there is none; the message keeps it.
  XML::TElement* GetElement();
  // Writes the element straight from the model; GetElement's tree is the
  // one this text parses to.
  void Write(TItemWriter& Writer) const;

private:
  void Initialize(const XML::TIndexedElement& Element);
  void CheckID(const std::string& ID) const;
  void SetText(TLanguageTexts& Texts, const std::string& Lang, const TUnicode& Text,
               const char* Function);
  void Changed();
  TTranslationProjectImpl* GetProject() const;

  TMessageListImpl* MOwner;
  int MIDRef;
  std::unique_ptr<XML::TElement> MElement;
  bool MInitializing;
  std::string MID;
  TStoredText MLabel;
  int MTitleLink;
  int MMessageLink;
  TLanguageTexts MTitles;
  TLanguageTexts MMessageTexts;
  TLanguageTexts MNotes;
  TLanguageVersions MVersions;
  TStoredText MComment;
};

} // namespace TranslationImpl
