#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Include/Cpp/Translation/Impl/ItemList.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Impl/Managers.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace XML {
class TElement;
class TIndexedElement;
} // namespace XML

namespace TranslationImpl {

class TItemWriter;

class TImages;

// The implementation of a form: its own values, its components, text lists
// and message lists, and its image list, which it owns and registers with
// the project. Every change of the form or of its contents drops the form's
// cached element and reports the form to the project. The form answers the
// owner interfaces of its text lists, message lists and image list.
class TFormImpl : public TCopyProtected,
                  public TTextListManager,
                  public TMessageListManager,
                  public TImageListManager {
public:
  // A new, empty form with a fresh IDRef, its own empty image list and the
  // first ID "Form1", "Form2", ... that no form of the project has.
  explicit TFormImpl(TTranslationProjectImpl* Owner);
  // A form read from its Form element. A malformed element raises
  // Translation::EInvalidFile; whatever the form had registered with the
  // project by then is unregistered again.
  TFormImpl(TTranslationProjectImpl* Owner, const XML::TIndexedElement& Element);
  // Unregisters whatever the form still holds, then frees it.
  ~TFormImpl() override;

  TTranslationProjectImpl* GetTranslationProjectImpl() override;
  const TTranslationProjectImpl* GetTranslationProjectImpl() const override;
  TImages* GetImages();
  const TImages* GetImages() const;
  void ImageListChanged() override;
  void TextListChanged(TTextListImpl* TextList) override;
  void MessageListChanged(TMessageListImpl* MessageList) override;

  // ---- The form's own values
  void SetID(const std::string& ID);
  void SetLabel(const std::string& Label);
  void SetComment(const std::string& Comment);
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
  bool HasImageRect() const;
  void GetImageRect(int& Left, int& Top, int& Right, int& Bottom) const;
  // Line breaks removed: each line feed a blank, each carriage return gone.
  std::string GetCaption(const std::string& Lang) const;
  // The caption as GetCaption gives it, without a copy where it needs no
  // change; a changed one is made in Scratch.
  std::string_view ViewCaption(TLanguageKey Key, std::string& Scratch) const;
  std::string GetNote(const std::string& Lang) const;
  int GetVersion(const std::string& Lang) const;
  Translation::TImageListPointer GetImageList() const;

  // ---- Contents
  void AddComponent(const Translation::TComponent& Component);
  void EraseComponent(int Index);
  void SwapComponent(int Index1, int Index2);
  bool ContainsComponent(const std::string& ID) const;
  int GetComponentIndex(const std::string& ID) const;
  int ComponentCount() const;
  Translation::TComponentPointer GetComponent(int Index) const;
  Translation::TComponentPointer GetComponent(const std::string& ID) const;
  Translation::TTextListPointer AddTextList();
  void EraseTextList(int Index);
  void SwapTextList(int Index1, int Index2);
  int TextListCount() const;
  Translation::TTextListPointer GetTextList(int Index) const;
  Translation::TMessageListPointer AddMessageList();
  void EraseMessageList(int Index);
  void SwapMessageList(int Index1, int Index2);
  int MessageListCount() const;
  Translation::TMessageListPointer GetMessageList(int Index) const;

  // The Form element, built when none is cached; the form keeps it.
  XML::TElement* GetElement();
  // Writes the element straight from the model; GetElement's tree is the
  // one this text parses to.
  void Write(TItemWriter& Writer) const;
  // The languages of the form's own captions, notes and versions, upper-cased,
  // in byte order.
  std::set<std::string> GetLanguages() const;
  // The same as keys, for the element's writer.
  TLanguageKeys GetLanguageKeys() const;
  // Empties the form before the project erases it: unregisters its contents
  // and resets every link to them. The image list stays registered until the
  // form is deleted.
  void EraseAll();
  // Drops the cached element and tells the project; nothing while reading.
  void Changed();
  // A component of the form took another ID: the look-up by ID is rebuilt.
  void ComponentIDChanged() { MComponentIndexesValid = false; }

  // The project; the form's components reach it through here.
  TTranslationProjectImpl* MOwner;

private:
  void Initialize(const XML::TIndexedElement& Element);
  void ReadImageList(const XML::TIndexedElement& Element);
  void ReadContents(const XML::TIndexedElement& Element);
  void Unregister();

  int MIDRef;
  std::unique_ptr<XML::TElement> MElement;
  // The components' indexes by their IDs upper-cased, built at the first
  // look-up after the list or an ID changed: a form of many components
  // (an imported form file) is filled without a search per component.
  mutable std::unordered_map<std::string, int> MComponentIndexes;
  mutable bool MComponentIndexesValid = false;
  bool MInitializing;
  std::string MID;
  std::string MLabel;
  std::string MComment;
  TLanguageTexts MCaptions;
  TLanguageTexts MNotes;
  TLanguageVersions MVersions;
  int MImage;
  TImageRect MImageRect;
  TItemList<Translation::TComponent> MComponents;
  TItemList<Translation::TTextList> MTextLists;
  TItemList<Translation::TMessageList> MMessageLists;
  Translation::TImageListPointer MImageList;
};

} // namespace TranslationImpl
