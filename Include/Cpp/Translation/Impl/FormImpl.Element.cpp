// The Form element: its reader, which builds the whole form with its contents
// and registers them, and its writer.
#include "Include/Cpp/Translation/Impl/FormImpl.h"

#include <algorithm>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ComponentImpl.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/ImageListImpl.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"
#include "Include/Cpp/Xml/XMLUtils.h"

namespace TranslationImpl {

// ---------------------------------------------------------------------------
// Reading

void TFormImpl::Initialize(const XML::TIndexedElement& Element) {
  MInitializing = true;
  CheckElementName(Element, "Form");
  MIDRef = ReadIDRef(Element, *MOwner);
  // The form enters the registries after its items: meanwhile its number
  // counts as used, so an item repeating it is refused as a duplicate.
  MOwner->ReserveIDRef(MIDRef);
  const std::string* ID = Element.FindAttribute("ID");
  if (ID == nullptr)
    InvalidFile("Form element is missing ID attribute.");
  MID = StringUtils::Trim(ModelName(*ID));
  if (MID.empty())
    InvalidFile("Form ID is empty.");
  if (MOwner->ContainsForm(MID))
    InvalidFile("Duplicating Form ID. ID='" + MID + "'.");
  MLabel = ReadLabel(Element);
  // Stored as read: the rectangle read below is not reset.
  MImage = ReadImage(Element, *MOwner);
  MComment = ReadChildText(Element, "Comment");
  MImageRect = ReadImageRectChild(Element);
  if (MOwner->HasIDRefs() && !Element.HasElement("ImageList"))
    InvalidFile("Form element is missing ImageList element.");
  ReadImageList(Element);
  // The values go in as the setters would take them one by one.
  TLanguageTexts::TBuilder Captions;
  TLanguageTexts::TBuilder Notes;
  const int Count = Element.GetElementCount();
  for (int Index = 0; Index < Count; ++Index) {
    const XML::TIndexedElement Child = Element.GetElement(Index);
    const std::string& Name = Child.GetName();
    if (Name == "Caption")
      Captions.Put(ReadLanguage(Child), GetStoredText(Child.GetText()), "TFormImpl::SetCaption");
    else if (Name == "Note")
      Notes.Put(ReadLanguage(Child), GetStoredText(Child.GetText()), "TFormImpl::SetNote");
    else if (Name == "Version")
      SetVersion(ReadLanguage(Child), ReadVersion(Child));
  }
  Captions.StoreIn(MCaptions, MOwner->GetTextArena());
  Notes.StoreIn(MNotes, MOwner->GetTextArena());
  ReadContents(Element);
  MInitializing = false;
}

void TFormImpl::ReadImageList(const XML::TIndexedElement& Element) {
  TImageListImpl* Impl = Element.HasElement("ImageList")
                             ? new TImageListImpl(this, Element.GetElement("ImageList"))
                             : new TImageListImpl(this);
  MImageList.SetPointer(new Translation::TImageList(Impl));
  MOwner->AddImageListPointer(MImageList);
}

// Each kind from the last child to the first, each new item put in front, so
// that the items end in document order; of two components with one ID, the
// first in the document is refused.
void TFormImpl::ReadContents(const XML::TIndexedElement& Element) {
  // The components are taken out from the last to the first and put in file
  // order at the end; meanwhile the look-up by ID grows with them, so each is
  // checked against those read before it without a search.
  const int First = MComponents.Count();
  MComponents.Reserve(First + Element.GetElementCount());
  for (int Index = Element.GetElementCount() - 1; Index >= 0; --Index) {
    const XML::TIndexedElement Child = Element.GetElement(Index);
    if (Child.GetName() != "Component")
      continue;
    auto* Impl = new TComponentImpl(this, Child);
    MComponents.Append(new Translation::TComponent(Impl));
    MOwner->AddComponentPointer(MComponents.Back());
    if (MComponentIndexesValid)
      MComponentIndexes.emplace(StringUtils::UpperCase(Impl->GetID()), ComponentCount() - 1);
  }
  std::reverse(MComponents.begin() + First, MComponents.end());
  // The look-up served the reading; it is made again at the first look-up,
  // if any, rather than held by every form of the project meanwhile.
  MComponentIndexesValid = false;
  std::unordered_map<std::string, int>().swap(MComponentIndexes);
  for (int Index = Element.GetElementCount() - 1; Index >= 0; --Index) {
    const XML::TIndexedElement Child = Element.GetElement(Index);
    if (Child.GetName() != "TextList")
      continue;
    auto* Impl = new TTextListImpl(static_cast<TTextListManager*>(this), Child);
    MOwner->AddTextListPointer(*MTextLists.Insert(0, new Translation::TTextList(Impl)).Item);
  }
  for (int Index = Element.GetElementCount() - 1; Index >= 0; --Index) {
    const XML::TIndexedElement Child = Element.GetElement(Index);
    if (Child.GetName() != "MessageList")
      continue;
    auto* Impl = new TMessageListImpl(static_cast<TMessageListManager*>(this), Child);
    MOwner->AddMessageListPointer(
        *MMessageLists.Insert(0, new Translation::TMessageList(Impl)).Item);
  }
}

// ---------------------------------------------------------------------------
// Writing

XML::TElement* TFormImpl::GetElement() {
  if (MElement == nullptr)
    MElement = WrittenElement(*this);
  return MElement.get();
}

void TFormImpl::Write(TItemWriter& Writer) const {
  Writer.Start("Form");
  Writer.Attribute("IDRef", IntToString(MIDRef));
  Writer.Attribute("ID", MID);
  Writer.TextAttribute("Label", MLabel);
  Writer.ReferenceAttribute("Image", MImage);
  for (const auto& Entry : MComponents)
    (*Entry.Item)->GetImpl()->Write(Writer);
  for (const auto& Entry : MTextLists)
    (*Entry.Item)->GetImpl()->Write(Writer);
  for (const auto& Entry : MMessageLists)
    (*Entry.Item)->GetImpl()->Write(Writer);
  // The stored values are written where they stand, as GetCaption, GetNote
  // and GetVersion give them.
  const TLanguageKeys Keys = GetLanguageKeys();
  std::string Scratch;
  for (const TLanguageKey Key : Keys.Get())
    Writer.LanguageChild("Caption", CodeOf(Key), SingleLine(MCaptions.View(Key), Scratch));
  for (const TLanguageKey Key : Keys.Get())
    Writer.LanguageChild("Note", CodeOf(Key), MNotes.View(Key));
  for (const TLanguageKey Key : Keys.Get())
    Writer.VersionChild(CodeOf(Key), MVersions.Get(Key));
  Writer.TextChild("Comment", MComment);
  // Written only in the form the reader takes: no coordinate below 0.
  Writer.ImageRectChild(MImageRect);
  MImageList->GetImpl()->Write(Writer);
  Writer.End();
}

} // namespace TranslationImpl
