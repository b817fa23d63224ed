#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Impl/ItemList.h"
#include "Include/Cpp/Translation/Impl/Managers.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace XML {
class TElement;
class TIndexedElement;
} // namespace XML

namespace Translation {
class TText;
}

namespace TranslationImpl {

class TItemWriter;

// The data and rules of a text list: its texts in order, found by identifier
// without regard to case, kept registered with the project with the list's
// own image list; every change of the list, of a text or of the image list
// drops the cached TextList element and reaches the owner (the project or a
// form). The owner registers the list itself.
class TTextListImpl : public TCopyProtected, public TImageListManager {
public:
  // A new, empty list with a fresh IDRef and a new image list of its own.
  explicit TTextListImpl(TTextListManager* Owner);
  // A list read from its TextList element; a malformed element raises
  // Translation::EInvalidFile.
  TTextListImpl(TTextListManager* Owner, const XML::TIndexedElement& Element);
  // Unregisters the texts and the image list that are left; reports nothing.
  ~TTextListImpl() override;

  void SetLabel(const TUnicode& Label);
  void SetComment(const TUnicode& Comment);
  // Appends a new text named "Text" and the smallest free number.
  void Add();
  // Appends a new text with the identifier and the values of Text.
  void Add(const Translation::TText& Text);
  // Inserts a new text at Index, 0 to Count().
  void Insert(int Index);
  // Erases the text at Index and clears every link to it.
  void Erase(int Index);
  void Swap(int Index1, int Index2);

  int GetIDRef() const;
  TUnicode GetLabel() const;
  TUnicode GetComment() const;
  int Count() const;
  Translation::TTextPointer Get(int Index) const;
  // The text with that identifier, whatever its case; it must be there.
  Translation::TTextPointer Get(const std::string& ID) const;
  Translation::TImageListPointer GetImageList() const;

  // Unregisters every text and clears every link to it, then empties the
  // list; called before the owner erases the list. Reports nothing. With
  // Erased, the texts' numbers are added to it and the links are the
  // caller's to clear, in one walk with those of the other items it erases.
  void EraseAll(std::set<int>* Erased = nullptr);
  // The cached element, built when there is none; the list keeps it until
  // its next change.
  XML::TElement* GetElement();
  // Writes the element straight from the model; GetElement's tree is the
  // one this text parses to.
  void Write(TItemWriter& Writer) const;
  // Re-keys a text whose identifier changed; the text reports the change.
  void ChangeTextID(const std::string& OldID, const std::string& NewID);
  void EraseFromTextMap(const std::string& ID);
  // Drops the cached element and tells the owner (not while reading).
  void Changed();
  // A number no item of the project uses yet; not reserved.
  int GetFreeIDRef();

  void ImageListChanged() override;
  TTranslationProjectImpl* GetTranslationProjectImpl() override;
  const TTranslationProjectImpl* GetTranslationProjectImpl() const override;

  TTextListManager* const MOwner;

private:
  void Initialize(const XML::TIndexedElement& Element);
  // Enters a text made by this list at Index and in the look-up by
  // identifier; the caller registers it with the project.
  Translation::TTextPointer& AddText(int Index, Translation::TText* Text);
  void FreeTexts();

  int MIDRef = 0;
  std::unique_ptr<XML::TElement> MElement;
  bool MInitializing = false;
  TUnicode MLabel;
  TUnicode MComment;
  // The texts by their IDs upper-cased: made at the first look-up by ID and
  // kept in step from then on, so that a list that is only read, shown and
  // saved never has one.
  const std::map<std::string, Translation::TTextPointer>& TextMap() const;

  TItemList<Translation::TText> MTexts;
  mutable std::map<std::string, Translation::TTextPointer> MTextMap;
  mutable bool MTextMapMade = false;
  Translation::TImageListPointer MImageList;
  bool MImageListRegistered = false;
};

} // namespace TranslationImpl
