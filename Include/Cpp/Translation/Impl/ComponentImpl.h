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

class TFormImpl;
class TTranslationProjectImpl;

// The data and rules of a component. An owned component belongs to a form,
// carries an IDRef of the project, is tested against its form and project,
// caches its Component element and reports every change to its form. A
// free-standing component (no form, IDRef -1) is tested against nothing.
class TComponentImpl {
public:
  // A new component of Owner with a fresh IDRef; the form enters it in its
  // list and in the project's registries.
  TComponentImpl(TFormImpl* Owner, const std::string& ID, const std::string& Type);
  // A component read from its Component element; a malformed element
  // raises Translation::EInvalidFile.
  TComponentImpl(TFormImpl* Owner, const XML::TIndexedElement& Element);
  // A free-standing component.
  TComponentImpl(const std::string& ID, const std::string& Type);
  // A free-standing copy.
  TComponentImpl(const TComponentImpl& Other);
  // Copies every value but the form and the IDRef; an owned component
  // reports the change to its form.
  TComponentImpl& operator=(const TComponentImpl& RightSide);
  // Frees only; the form's erase unregisters the component.
  ~TComponentImpl();

  void SetID(const std::string& ID);
  void SetLabel(const TUnicode& Label);
  void SetType(const std::string& Type);
  void SetLink(int ComponentIDRef);
  void SetEnabled(bool Enabled);
  void SetCaption(const std::string& Lang, const TUnicode& Caption);
  void SetMultiLineCaption(bool MultiLineCaption);
  void SetShowCaption(bool ShowCaption);
  void SetHint(const std::string& Lang, const TUnicode& Hint);
  void SetShowHint(bool ShowHint);
  void SetHintUsesCaption(bool HintUsesCaption);
  void SetNote(const std::string& Lang, const TUnicode& Note);
  void SetVersion(const std::string& Lang, int Version);
  void SetComment(const TUnicode& Comment);
  void SetImage(int ImageID);
  void SetImageRect(int Left, int Top, int Right, int Bottom);

  int GetIDRef() const;
  std::string GetID() const;
  TUnicode GetLabel() const;
  std::string GetType() const;
  int GetLink() const;
  bool GetEnabled() const;
  // Without line breaks (a line feed as a blank, no carriage return) unless
  // the caption is multi-line; the stored value keeps them.
  TUnicode GetCaption(const std::string& Lang) const;
  // The caption and the hint as GetCaption and GetHint give them, without a
  // copy where they need no change; a changed caption is made in Scratch.
  std::string_view ViewCaption(TLanguageKey Key, std::string& Scratch) const;
  std::string_view ViewHint(TLanguageKey Key) const;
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
  Translation::TFormPointer GetOwnerForm() const;

  // Every language with a caption, a hint, a note or a version, ascending.
  std::set<std::string> GetLanguages() const;
  // The same as keys, for the element's writer.
  TLanguageKeys GetLanguageKeys() const;
  // The cached element, built when there is none; the component keeps it
  // until its next change.
  XML::TElement* GetElement();
  // Writes the element straight from the model; GetElement's tree is the
  // one this text parses to.
  void Write(TItemWriter& Writer) const;
  // Drops the cached element and tells the form (not while reading).
  void Changed();
  void CheckID(const std::string& ID) const;
  void CheckImage(int ImageID) const;

private:
  void Initialize(const XML::TIndexedElement& Element);
  TTranslationProjectImpl* GetProject() const;

  // The small members stand side by side: a project holds tens of
  // thousands of components.
  TFormImpl* MOwner;
  int MIDRef;
  int MLink = -1;
  std::unique_ptr<XML::TElement> MElement;
  bool MInitializing;
  bool MEnabled = true;
  bool MMultiLineCaption = false;
  bool MShowCaption = true;
  bool MShowHint = true;
  bool MHintUsesCaption = false;
  int MImage = -1;
  std::string MID;
  TStoredText MLabel;
  std::string MType;
  TLanguageTexts MCaptionMap;
  TLanguageTexts MHintMap;
  TLanguageTexts MNoteMap;
  TLanguageVersions MVersionMap;
  TStoredText MComment;
  TImageRect MImageRect;
};

} // namespace TranslationImpl
