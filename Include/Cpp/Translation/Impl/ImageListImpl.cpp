/*
 * Keeps one image list as an ordered vector of image identifiers and passes every image operation
 * on to the project's image pool, finding the identifier by its position in the list. Reading a
 * list claims each identifier from the pool, so the pool must be read first. Edits that change the
 * identifiers or labels call Changed, which drops the cached element and may tell the owner;
 * GetElement builds the element again when it is next asked for.
 */
#include "Include/Cpp/Translation/Impl/ImageListImpl.h"

#include <algorithm>
#include <cstdint>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/Images.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"

namespace TranslationImpl {

TImageListImpl::TImageListImpl(TImageListManager* Owner)
    : MOwner(Owner), MIDRef(0), MInitializing(false) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", "TImageListImpl::TImageListImpl");
  // A new list takes an unused number from the project; the reading constructor takes the file's
  // number through Initialize instead.
  MIDRef = MOwner->GetTranslationProjectImpl()->GetFreeIDRef();
}

TImageListImpl::TImageListImpl(TImageListManager* Owner, const XML::TIndexedElement& Element)
    : MOwner(Owner), MIDRef(0), MInitializing(false) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", "TImageListImpl::TImageListImpl");
  Initialize(Element);
}

TImageListImpl::~TImageListImpl() = default;

// The list's identifiers must name images of the pool, which is read before
// every list, and no other list may hold them.
void TImageListImpl::Initialize(const XML::TIndexedElement& Element) {
  // Stays set for the whole read; Changed passes it to DropCachedElement.
  MInitializing = true;
  TTranslationProjectImpl& Project = *MOwner->GetTranslationProjectImpl();
  if (Element.GetName() != "ImageList")
    InvalidFile("ImageList element expected, got '" + Element.GetName() + "' element.");
  MIDRef = ReadIDRef(Element, Project);
  const int Count = Element.GetElementCount();
  for (int Index = 0; Index < Count; ++Index) {
    const XML::TIndexedElement Child = Element.GetElement(Index);
    // Other children are skipped, not refused.
    if (Child.GetName() != "Image")
      continue;
    if (!Child.HasAttribute("ID"))
      InvalidFile("Image element is missing ID attribute.");
    std::int32_t ID = 0;
    if (!StringToInt(Child.GetAttribute("ID"), ID))
      InvalidFile("ID was not a number.");
    if (ID < 1)
      InvalidFile("ID (" + IntToString(ID) + ") was out of range.");
    // This check runs before the claim. If ID 5 appears twice in one list, the first 5 is claimed
    // and the second is caught here, so the pool never reports it as being in two lists.
    if (std::find(MImageIDs.begin(), MImageIDs.end(), ID) != MImageIDs.end())
      InvalidFile("Multiple occurences of ID (" + IntToString(ID) + ").");
    // Raises when the pool has no such image or another list has already claimed it.
    Project.GetImages()->ClaimForList(ID);
    MImageIDs.push_back(ID);
  }
  MInitializing = false;
}

FileUtils::TResult<int> TImageListImpl::Add(const FileUtils::TFileName& FileName) {
  return Listed(GetImages()->Add(FileName));
}

FileUtils::TResult<int> TImageListImpl::Add(Translation::TImageData ImageData,
                                            const std::string& Label) {
  return Listed(GetImages()->Add(ImageData, Label));
}

// On failure the list stays as it was and nothing is reported; the result goes back to the caller
// unchanged.
FileUtils::TResult<int> TImageListImpl::Listed(FileUtils::TResult<int> ID) {
  if (ID) {
    MImageIDs.push_back(*ID);
    Changed();
  }
  return ID;
}

FileUtils::TResult<void> TImageListImpl::ReplaceImage(int Index,
                                                      const FileUtils::TFileName& FileName) {
  CheckIndex(Index, "TImageListImpl::ReplaceImage");
  // No Changed here: the list still holds the same identifier, and only the pool's bytes change.
  return GetImages()->Replace(MImageIDs[static_cast<std::size_t>(Index)], FileName);
}

void TImageListImpl::Erase(int Index) {
  CheckIndex(Index, "TImageListImpl::Erase");
  // The identifier is read while Index still names it. The pool clears the image from forms,
  // components and texts and releases its claim before the list drops the entry.
  GetImages()->Erase(MImageIDs[static_cast<std::size_t>(Index)]);
  MImageIDs.erase(MImageIDs.begin() + Index);
  Changed();
}

// The list's own element stays the same, but the owner is told all the same.
void TImageListImpl::SetLabel(int Index, const std::string& Label) {
  CheckIndex(Index, "TImageListImpl::SetLabel");
  GetImages()->SetLabel(MImageIDs[static_cast<std::size_t>(Index)], Label);
  Changed();
}

int TImageListImpl::GetIDRef() const {
  return MIDRef;
}

int TImageListImpl::Count() const {
  return static_cast<int>(MImageIDs.size());
}

int TImageListImpl::IndexOf(int ID) const {
  const auto It = std::find(MImageIDs.begin(), MImageIDs.end(), ID);
  // Returns the first match. An identifier that is not in the list fails the requirement rather
  // than giving -1.
  REQUIRE(It != MImageIDs.end(), "false",
          "ID (" + IntToString(ID) + ") was not found in image list.", "TImageListImpl::IndexOf");
  return static_cast<int>(It - MImageIDs.begin());
}

int TImageListImpl::GetID(int Index) const {
  CheckIndex(Index, "TImageListImpl::GetID");
  return MImageIDs[static_cast<std::size_t>(Index)];
}

std::string TImageListImpl::GetLabel(int Index) const {
  CheckIndex(Index, "TImageListImpl::GetLabel");
  return GetImages()->GetLabel(MImageIDs[static_cast<std::size_t>(Index)]);
}

Translation::TImageData TImageListImpl::GetImageData(int Index) const {
  CheckIndex(Index, "TImageListImpl::GetImageData");
  return GetImages()->GetImageData(MImageIDs[static_cast<std::size_t>(Index)]);
}

XML::TElement* TImageListImpl::GetElement() {
  // Built once and kept until Changed drops it.
  if (MElement == nullptr)
    MElement = WrittenElement(*this);
  return MElement.get();
}

TImages* TImageListImpl::GetImages() {
  return MOwner->GetTranslationProjectImpl()->GetImages();
}

const TImages* TImageListImpl::GetImages() const {
  return MOwner->GetTranslationProjectImpl()->GetImages();
}

void TImageListImpl::Write(TItemWriter& Writer) const {
  // For IDRef 7 and identifiers 3 and 5, this writes an ImageList element with IDRef="7" and two
  // Image children, ID 3 then ID 5, in list order.
  Writer.Start("ImageList");
  Writer.Attribute("IDRef", IntToString(MIDRef));
  for (const int ID : MImageIDs) {
    Writer.Start("Image");
    Writer.Attribute("ID", IntToString(ID));
    Writer.End();
  }
  Writer.End();
}

void TImageListImpl::Changed() {
  // The owner hears of the change only when DropCachedElement returns true.
  if (DropCachedElement(MInitializing, MElement))
    MOwner->ImageListChanged();
}

void TImageListImpl::CheckIndex(int Index, const char* Function) const {
  // Valid positions run from 0 to Count()-1: with three images, Index 3 fails.
  REQUIRE(Index >= 0 && Index < Count(), "Index>=0&&Index<Count()",
          "Index (" + IntToString(Index) + ") out of bounds.", Function);
}

} // namespace TranslationImpl
