// Stand-ins for forms.
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ComponentImpl.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
#include "Include/Cpp/Translation/Impl/ImageListImpl.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Xml/XMLUtils.h"
#include "tests/Translation/Doubles/DoubleSupport.h"

namespace TranslationImpl {


// Per-form state behind MData. Element caches the form's XML: GetElement builds it and Changed
// drops it. Initializing is true only while the reading constructor runs.
struct TFormImpl::TData {
  int IDRef = 0;
  std::string ID;
  // -1 means no image. SetImage stores -1 for any value below 1, and GetElement writes the
  // attribute only when the value is above 0.
  int Image = -1;
  ItemDoubles::TLangMap Caption;
  // Each pointer object is owned here and also registered with the owning project. The destructor,
  // EraseAll and EraseComponent unregister it from the project before it is destroyed.
  std::vector<std::unique_ptr<Translation::TComponentPointer>> Components;
  std::vector<std::unique_ptr<Translation::TTextListPointer>> TextLists;
  std::vector<std::unique_ptr<Translation::TMessageListPointer>> MessageLists;
  std::unique_ptr<Translation::TImageListPointer> ImageList;
  // Cached result of GetElement, rebuilt after each Changed.
  std::unique_ptr<XML::TElement> Element;
  bool Initializing = false;
};

namespace {

// Creates the form's image list: an empty one when Element is null, otherwise one read from
// Element. Both constructors call this exactly once, and the project learns of the list through
// AddImageListPointer.
void AddImageList(TFormImpl& Form, XML::TElement* Element) {
  auto* Impl = Element == nullptr ? new TImageListImpl(&Form) : new TImageListImpl(&Form, Element);
  Form.MData->ImageList =
      std::make_unique<Translation::TImageListPointer>(new Translation::TImageList(Impl));
  Form.MOwner->AddImageListPointer(*Form.MData->ImageList);
}

// Takes ownership of Impl, wraps it and registers it with the project. It does not call Changed;
// callers that change an existing form do that themselves.
void AddComponent(TFormImpl& Form, TComponentImpl* Impl) {
  Form.MData->Components.push_back(
      std::make_unique<Translation::TComponentPointer>(new Translation::TComponent(Impl)));
  Form.MOwner->AddComponentPointer(*Form.MData->Components.back());
}

// Same as AddComponent, but returns the new pointer so TForm::AddTextList can hand it to its
// caller.
Translation::TTextListPointer AddTextList(TFormImpl& Form, TTextListImpl* Impl) {
  Form.MData->TextLists.push_back(
      std::make_unique<Translation::TTextListPointer>(new Translation::TTextList(Impl)));
  Form.MOwner->AddTextListPointer(*Form.MData->TextLists.back());
  return *Form.MData->TextLists.back();
}

Translation::TMessageListPointer AddMessageList(TFormImpl& Form, TMessageListImpl* Impl) {
  Form.MData->MessageLists.push_back(
      std::make_unique<Translation::TMessageListPointer>(new Translation::TMessageList(Impl)));
  Form.MOwner->AddMessageListPointer(*Form.MData->MessageLists.back());
  return *Form.MData->MessageLists.back();
}

} // namespace

// A new form takes a fresh IDRef from the project and starts with an empty image list.
TFormImpl::TFormImpl(TTranslationProjectImpl* Owner) : MOwner(Owner), MData(std::make_unique<TData>()) {
  MData->IDRef = Owner->GetFreeIDRef();
  AddImageList(*this, nullptr);
}

TFormImpl::TFormImpl(TTranslationProjectImpl* Owner, XML::TElement* Element)
    : MOwner(Owner), MData(std::make_unique<TData>()) {
  // Owned frees the element if InvalidFile throws at any later step.
  std::unique_ptr<XML::TElement> Owned(Element);
  // Child items built below report changes back to this form; the flag makes Changed return early
  // until reading ends.
  MData->Initializing = true;
  ItemDoubles::ExpectName(*Owned, "Form");
  MData->IDRef = ItemDoubles::ReadIDRef(*Owner, *Owned);
  MData->ID = ItemDoubles::Attribute(*Owned, "ID");
  MData->Caption.Read(*Owned, "Caption");
  MData->Image = ItemDoubles::ReadImage(*Owner, *Owned);
  if (Owned->HasElement("ImageList")) {
    const XML::TElement& ImageList = *Owned->GetElement("ImageList");
    // The comparison is between strings, so an ImageList IDRef written as "07" does not match a
    // form IDRef of 7.
    if (ItemDoubles::Attribute(ImageList, "IDRef") == IntToString(MData->IDRef))
      InvalidFile("IDRef used twice.");
  }
  // The ImageList element is removed before the loop, so the loop never meets it.
  AddImageList(*this, Owned->HasElement("ImageList") ? Owned->RemoveElement("ImageList") : nullptr);
  // Index advances only past children that are kept. RemoveElement shifts the next child into the
  // same slot. With children Caption, Component, Component, Index stays at 1 while both components
  // are taken out.
  for (int Index = 0; Index < Owned->GetElementCount();) {
    XML::TElement& Child = *Owned->GetElement(Index);
    if (Child.GetName() == "Component") {
      // The impl is deleted by hand before throwing because nothing owns it until AddComponent
      // wraps it.
      auto* Impl = new TComponentImpl(this, Owned->RemoveElement(Index));
      if (Impl->GetIDRef() == MData->IDRef) {
        delete Impl;
        InvalidFile("IDRef used twice.");
      }
      AddComponent(*this, Impl);
    } else if (Child.GetName() == "TextList") {
      auto* Impl = new TTextListImpl(this, Owned->RemoveElement(Index));
      if (Impl->GetIDRef() == MData->IDRef) {
        delete Impl;
        InvalidFile("IDRef used twice.");
      }
      AddTextList(*this, Impl);
    } else if (Child.GetName() == "MessageList") {
      auto* Impl = new TMessageListImpl(this, Owned->RemoveElement(Index));
      if (Impl->GetIDRef() == MData->IDRef) {
        delete Impl;
        InvalidFile("IDRef used twice.");
      }
      AddMessageList(*this, Impl);
    } else {
      ++Index;
    }
  }
  // Reached only when reading succeeds; after this, every edit invalidates the cached element.
  MData->Initializing = false;
}

// Unregisters every pointer this form registered. Unlike EraseAll, it clears no links to the
// components.
TFormImpl::~TFormImpl() {
  for (auto& Component : MData->Components)
    MOwner->EraseComponentPointer(*Component);
  for (auto& TextList : MData->TextLists)
    MOwner->EraseTextListPointer(*TextList);
  for (auto& MessageList : MData->MessageLists)
    MOwner->EraseMessageListPointer(*MessageList);
  MOwner->EraseImageListPointer(*MData->ImageList);
}

int TFormImpl::GetIDRef() const {
  return MData->IDRef;
}

bool TFormImpl::ContainsComponent(const std::string& ID) const {
  // IDs are matched without regard to case, so "Button1" and "BUTTON1" collide.
  const std::string Key = StringUtils::UpperCase(ID);
  for (const auto& Component : MData->Components)
    if (StringUtils::UpperCase((*Component)->GetID()) == Key)
      return true;
  return false;
}

// Removes all components, text lists and message lists but keeps the image list. Links to each
// component's IDRef are cleared, and each list is emptied through its own EraseAll before it is
// unregistered. It does not call Changed.
void TFormImpl::EraseAll() {
  for (auto& Component : MData->Components) {
    MOwner->EraseComponentPointer(*Component);
    MOwner->ClearLinksTo((*Component)->GetIDRef());
  }
  MData->Components.clear();
  for (auto& TextList : MData->TextLists) {
    (*TextList)->GetImpl()->EraseAll();
    MOwner->EraseTextListPointer(*TextList);
  }
  MData->TextLists.clear();
  for (auto& MessageList : MData->MessageLists) {
    (*MessageList)->GetImpl()->EraseAll();
    MOwner->EraseMessageListPointer(*MessageList);
  }
  MData->MessageLists.clear();
}

// The element is built lazily and kept until the next Changed. Children are cloned in order:
// Caption elements, the image list, components, text lists, then message lists. A change to any
// child must reach Changed through the callbacks below, or a stale element is returned.
XML::TElement* TFormImpl::GetElement() {
  if (MData->Element == nullptr) {
    auto Element = std::make_unique<XML::TElement>("Form");
    Element->AddAttribute("IDRef", IntToString(MData->IDRef));
    Element->AddAttribute("ID", MData->ID);
    MData->Caption.Write(*Element, "Caption");
    Element->AddElement(XML::CloneElement(*(*MData->ImageList)->GetImpl()->GetElement()));
    if (MData->Image > 0)
      Element->AddAttribute("Image", IntToString(MData->Image));
    for (auto& Component : MData->Components)
      Element->AddElement(XML::CloneElement(*(*Component)->GetImpl()->GetElement()));
    for (auto& TextList : MData->TextLists)
      Element->AddElement(XML::CloneElement(*(*TextList)->GetImpl()->GetElement()));
    for (auto& MessageList : MData->MessageLists)
      Element->AddElement(XML::CloneElement(*(*MessageList)->GetImpl()->GetElement()));
    MData->Element = std::move(Element);
  }
  return MData->Element.get();
}

// Drops the cache and tells the project which form changed; nothing happens while the constructor
// is still reading.
void TFormImpl::Changed() {
  if (MData->Initializing)
    return;
  MData->Element.reset();
  MOwner->FormChanged(this);
}

void TFormImpl::TextListChanged(TTextListImpl*) {
  Changed();
}

void TFormImpl::MessageListChanged(TMessageListImpl*) {
  Changed();
}

void TFormImpl::ImageListChanged() {
  Changed();
}

TTranslationProjectImpl* TFormImpl::GetTranslationProjectImpl() {
  return MOwner;
}

const TTranslationProjectImpl* TFormImpl::GetTranslationProjectImpl() const {
  return MOwner;
}

} // namespace TranslationImpl

namespace Translation {

using TranslationImpl::TComponentImpl;
using TranslationImpl::TFormImpl;

TForm::TForm(TFormImpl* Impl) : MImpl(Impl) {}
TForm::~TForm() = default;
TFormImpl* TForm::GetImpl() {
  return MImpl.Get();
}
const TFormImpl* TForm::GetImpl() const {
  return MImpl.Get();
}
std::string TForm::GetID() const {
  return MImpl->MData->ID;
}
void TForm::SetID(const std::string& ID) {
  // The early return skips the duplicate check for the form's own ID and sends no change notice
  // when nothing changes.
  if (ID == MImpl->MData->ID)
    return;
  if (MImpl->MOwner->ContainsForm(ID))
    InvariantTest("!MOwner->ContainsForm(ID)", "There is already a form with ID='" + ID + "'.",
                  "TForm::SetID", "tests", 0);
  MImpl->MData->ID = ID;
  MImpl->Changed();
}
int TForm::GetImage() const {
  return MImpl->MData->Image;
}
// CheckImage checks only IDs of 1 or more against the pool. 0 or a negative value clears the
// image; for example, SetImage(0) stores -1.
void TForm::SetImage(int ImageID) {
  if (ImageID == MImpl->MData->Image)
    return;
  ItemDoubles::CheckImage(MImpl->MOwner, ImageID);
  MImpl->MData->Image = ImageID >= 1 ? ImageID : -1;
  MImpl->Changed();
}
int TForm::GetIDRef() const {
  return MImpl->GetIDRef();
}
TUnicode TForm::GetCaption(const std::string& Lang) const {
  return TUnicode(MImpl->MData->Caption.Get(Lang));
}
void TForm::SetCaption(const std::string& Lang, const TUnicode& Caption) {
  // An empty caption removes that language's value. Changed is still called even when Set reports
  // that nothing changed.
  MImpl->MData->Caption.Set(Lang, Caption.Get());
  MImpl->Changed();
}
int TForm::ComponentCount() const {
  return static_cast<int>(MImpl->MData->Components.size());
}
TComponentPointer TForm::GetComponent(int Index) {
  ItemDoubles::CheckIndex(Index >= 0 && Index < ComponentCount());
  return *MImpl->MData->Components[static_cast<std::size_t>(Index)];
}
TConstComponentPointer TForm::GetComponent(int Index) const {
  ItemDoubles::CheckIndex(Index >= 0 && Index < ComponentCount());
  return *MImpl->MData->Components[static_cast<std::size_t>(Index)];
}
void TForm::AddComponent(const TComponent& Component) {
  // The impl is created with this form as owner. It then takes the passed component's data by
  // assignment and is registered like any read component.
  auto* Impl = new TComponentImpl(MImpl.Get(), Component.GetID(), Component.GetType());
  *Impl = *Component.GetImpl();
  TranslationImpl::AddComponent(*MImpl.Get(), Impl);
  MImpl->Changed();
}
void TForm::EraseComponent(int Index) {
  ItemDoubles::CheckIndex(Index >= 0 && Index < ComponentCount());
  auto& Components = MImpl->MData->Components;
  // The copy keeps the component alive while the project unregisters it and clears links to its
  // IDRef. Only then is the vector's entry erased.
  TComponentPointer Component = *Components[static_cast<std::size_t>(Index)];
  MImpl->MOwner->EraseComponentPointer(Component);
  MImpl->MOwner->ClearLinksTo(Component->GetIDRef());
  Components.erase(Components.begin() + Index);
  MImpl->Changed();
  // Called after the form's change notice, so it runs once the component is fully gone.
  MImpl->MOwner->UpdateBackVersion();
}
int TForm::TextListCount() const {
  return static_cast<int>(MImpl->MData->TextLists.size());
}
TTextListPointer TForm::GetTextList(int Index) {
  ItemDoubles::CheckIndex(Index >= 0 && Index < TextListCount());
  return *MImpl->MData->TextLists[static_cast<std::size_t>(Index)];
}
TConstTextListPointer TForm::GetTextList(int Index) const {
  ItemDoubles::CheckIndex(Index >= 0 && Index < TextListCount());
  return *MImpl->MData->TextLists[static_cast<std::size_t>(Index)];
}
TImageListPointer TForm::GetImageList() {
  // Never empty: both constructors create an image list.
  return *MImpl->MData->ImageList;
}
TConstImageListPointer TForm::GetImageList() const {
  return *MImpl->MData->ImageList;
}
TTextListPointer TForm::AddTextList() {
  TTextListPointer TextList =
      TranslationImpl::AddTextList(*MImpl.Get(), new TranslationImpl::TTextListImpl(MImpl.Get()));
  // The list is registered with the project before the form reports the change.
  MImpl->Changed();
  return TextList;
}
int TForm::MessageListCount() const {
  return static_cast<int>(MImpl->MData->MessageLists.size());
}
TMessageListPointer TForm::GetMessageList(int Index) {
  ItemDoubles::CheckIndex(Index >= 0 && Index < MessageListCount());
  return *MImpl->MData->MessageLists[static_cast<std::size_t>(Index)];
}
TConstMessageListPointer TForm::GetMessageList(int Index) const {
  ItemDoubles::CheckIndex(Index >= 0 && Index < MessageListCount());
  return *MImpl->MData->MessageLists[static_cast<std::size_t>(Index)];
}
TMessageListPointer TForm::AddMessageList() {
  TMessageListPointer MessageList = TranslationImpl::AddMessageList(
      *MImpl.Get(), new TranslationImpl::TMessageListImpl(MImpl.Get()));
  MImpl->Changed();
  return MessageList;
}

} // namespace Translation
