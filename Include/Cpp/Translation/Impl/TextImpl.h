#pragma once

#include <memory>
#include <set>
#include <string>

#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Pointers.h"

namespace XML {
class TElement;
class TIndexedElement;
} // namespace XML

namespace TranslationImpl {

class TItemWriter;

class TTextListImpl;
class TTranslationProjectImpl;

// The data and rules of a text. An owned text has its identifier registered
// with the project from its construction to its destruction, tests links and
// images against the project, caches its Text element and reports every
// change to its list. A free-standing text (no owner, IDRef -1) is tested
// against nothing and cannot build an element.
class TTextImpl {
public:
  // A new text of Owner: a fresh IDRef, the identifier registered. The list
  // enters the text in its order, its ID map and the project's registry.
  TTextImpl(TTextListImpl* Owner, const std::string& ID);
  // A text read from its Text element; a malformed element raises
  // Translation::EInvalidFile.
  TTextImpl(TTextListImpl* Owner, const XML::TIndexedElement& Element);
  // A free-standing text.
  explicit TTextImpl(const std::string& ID);
  // A free-standing copy.
  TTextImpl(const TTextImpl& Other);
  // Copies every value but the owner and the IDRef; reports a change.
  TTextImpl& operator=(const TTextImpl& RightSide);
  // Unregisters the identifier of an owned text; nothing else.
  ~TTextImpl();

  void SetID(const std::string& ID);
  void SetLink(int TextIDRef);
  void SetLabel(const TUnicode& Label);
  void SetEnabled(bool Enabled);
  void SetMultiLine(bool MultiLine);
  void SetText(const std::string& Lang, const TUnicode& Text);
  void SetNote(const std::string& Lang, const TUnicode& Note);
  void SetVersion(const std::string& Lang, int Version);
  void SetComment(const TUnicode& Comment);
  void SetImage(int ImageID);
  void SetImageRect(int Left, int Top, int Right, int Bottom);

  int GetIDRef() const;
  std::string GetID() const;
  int GetLink() const;
  TUnicode GetLabel() const;
  bool GetEnabled() const;
  bool GetMultiLine() const;
  // Without line breaks (a line feed as a blank, no carriage return) unless
  // the text is multi-line; the stored value keeps them.
  TUnicode GetText(const std::string& Lang) const;
  // The text GetText gives, without a copy where it needs no change; a
  // changed one is made in Scratch.
  std::string_view ViewText(TLanguageKey Key, std::string& Scratch) const;
  TUnicode GetNote(const std::string& Lang) const;
  int GetVersion(const std::string& Lang) const;
  TUnicode GetComment() const;
  int GetImage() const;
  bool HasImageRect() const;
  void GetImageRect(int& Left, int& Top, int& Right, int& Bottom) const;
  Translation::TTextListPointer GetOwnerTextList() const;

  // Every language with a value, a note or a version, in ascending order.
  std::set<std::string> GetLanguages() const;
  // The same as keys, for the element's writer.
  TLanguageKeys GetLanguageKeys() const;
  // The cached element, built when there is none; the text keeps it until
  // its next change.
  XML::TElement* GetElement();
  // Writes the element straight from the model; GetElement's tree is the
  // one this text parses to.
  void Write(TItemWriter& Writer) const;
  // Drops the cached element and tells the list (not while reading).
  void Changed();
  void CheckID(const std::string& ID) const;
  void CheckImage(int ImageID) const;

private:
  void Initialize(const XML::TIndexedElement& Element);
  TTranslationProjectImpl* GetProject() const;

  // The small members stand side by side: a project holds tens of
  // thousands of texts.
  TTextListImpl* MOwner;
  int MIDRef;
  int MLink = -1;
  std::unique_ptr<XML::TElement> MElement;
  bool MInitializing;
  bool MEnabled = true;
  bool MMultiLine = true;
  int MImage = -1;
  std::string MID;
  TStoredText MLabel;
  TLanguageTexts MTxtMap;
  TLanguageTexts MNoteMap;
  TLanguageVersions MVersionMap;
  TStoredText MComment;
  TImageRect MImageRect;
};

} // namespace TranslationImpl
