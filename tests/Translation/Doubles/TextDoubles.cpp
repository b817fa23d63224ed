// Stand-ins for texts and text lists.
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ImageListImpl.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Xml/XMLUtils.h"
#include "tests/Translation/Doubles/DoubleSupport.h"

namespace TranslationImpl {

// Texts are kept per list as TTextImpl records behind TText handles held through TTextPointer, and
// each text list also owns one image list. Joining a list registers a text's ID and handle with
// the project; a list is made empty with a free ID reference and a new image list, or read from a
// TextList element whose ImageList child and Text children it takes over. Edits through TText and
// changes of the image list both end in the list's Changed, which drops the cached element unless
// loading is under way. GetElement writes the list's IDRef, a copy of the image list's element and
// one Text child per text.
class TTextImpl {
public:
  TTextImpl(TTextListImpl* Owner, std::string TextID, int TextIDRef)
      : MOwner(Owner), ID(std::move(TextID)), IDRef(TextIDRef) {}
  ~TTextImpl() {
    if (MOwner != nullptr)
      MOwner->GetTranslationProjectImpl()->EraseTextID(ID);
  }
  void Changed() {
    if (MOwner != nullptr)
      MOwner->Changed();
  }

  TTextListImpl* MOwner;
  std::string ID;
  int IDRef;
  // SetLink stores either -1, no link, or a value of 1 or more.
  int Link = -1;
  // SetImage stores -1 or an ID of 1 or more; GetElement writes it only above 0.
  int Image = -1;
  ItemDoubles::TLangMap Text;
};

struct TTextListImpl::TData {
  int IDRef = 0;
  std::vector<std::unique_ptr<Translation::TTextPointer>> Texts;
  std::unique_ptr<Translation::TImageListPointer> ImageList;
  std::unique_ptr<XML::TElement> Element;
  bool Initializing = false;
};

namespace {

// A null Element makes a new image list; otherwise the image list reads and takes over Element.
// The handle is registered with the project, and the destructor unregisters it.
void AddImageList(TTextListImpl& List, XML::TElement* Element) {
  auto* Impl = Element == nullptr ? new TImageListImpl(&List) : new TImageListImpl(&List, Element);
  List.MData->ImageList = std::make_unique<Translation::TImageListPointer>(new Translation::TImageList(Impl));
  List.GetTranslationProjectImpl()->AddImageListPointer(*List.MData->ImageList);
}

void AddText(TTextListImpl& List, TTextImpl* Impl) {
  List.GetTranslationProjectImpl()->AddTextID(Impl->ID);
  List.MData->Texts.push_back(
      std::make_unique<Translation::TTextPointer>(new Translation::TText(Impl)));
  List.GetTranslationProjectImpl()->AddTextPointer(*List.MData->Texts.back());
}

} // namespace

TTextListImpl::TTextListImpl(TTextListManager* Owner)
    : MOwner(Owner), MData(std::make_unique<TData>()) {
  MData->IDRef = GetTranslationProjectImpl()->GetFreeIDRef();
  // The list's IDRef is taken first, then the new image list asks the project for its own.
  AddImageList(*this, nullptr);
}

TTextListImpl::TTextListImpl(TTextListManager* Owner, XML::TElement* Element)
    : MOwner(Owner), MData(std::make_unique<TData>()) {
  std::unique_ptr<XML::TElement> Owned(Element);
  TTranslationProjectImpl& Project = *GetTranslationProjectImpl();
  MData->Initializing = true;
  ItemDoubles::ExpectName(*Owned, "TextList");
  MData->IDRef = ItemDoubles::ReadIDRef(Project, *Owned);
  // An ImageList child whose IDRef attribute equals the list's own is rejected, so both being 7
  // gives InvalidFile.
  if (Owned->HasElement("ImageList")) {
    const XML::TElement& ImageList = *Owned->GetElement("ImageList");
    if (ItemDoubles::Attribute(ImageList, "IDRef") == IntToString(MData->IDRef))
      InvalidFile("IDRef used twice.");
  }
  // RemoveElement detaches the child, which TImageListImpl then frees; a file without one gets a
  // new image list, as a new text list does.
  AddImageList(*this, Owned->HasElement("ImageList") ? Owned->RemoveElement("ImageList") : nullptr);
  // Only Text children count; each is rejected when its IDRef equals the list's, its ID is empty
  // or the project already holds that ID.
  for (int Index = 0; Index < Owned->GetElementCount(); ++Index) {
    const XML::TElement& Child = *Owned->GetElement(Index);
    if (Child.GetName() != "Text")
      continue;
    const int IDRef = ItemDoubles::ReadIDRef(Project, Child);
    const std::string ID = ItemDoubles::Attribute(Child, "ID");
    if (IDRef == MData->IDRef || ID.empty() || Project.ContainsText(ID))
      InvalidFile("Invalid Text element.");
    // The owner stays null until Link, Image and Txt are read, so a failed read destroys the impl
    // without erasing an ID; the ID is registered only in AddText.
    auto Impl = std::make_unique<TTextImpl>(nullptr, ID, IDRef);
    Impl->Link = ItemDoubles::ReadLink(Child, "Link", IDRef);
    Impl->Image = ItemDoubles::ReadImage(Project, Child);
    Impl->Text.Read(Child, "Txt");
    Impl->MOwner = this;
    AddText(*this, Impl.release());
  }
  MData->Initializing = false;
}

// Both the text handles and the image list handle are unregistered from the project.
TTextListImpl::~TTextListImpl() {
  TTranslationProjectImpl* Project = GetTranslationProjectImpl();
  for (auto& Text : MData->Texts)
    Project->EraseTextPointer(*Text);
  Project->EraseImageListPointer(*MData->ImageList);
}

int TTextListImpl::GetIDRef() const {
  return MData->IDRef;
}

// The image list stays, and no Changed is sent.
void TTextListImpl::EraseAll() {
  TTranslationProjectImpl* Project = GetTranslationProjectImpl();
  for (auto& Text : MData->Texts) {
    Project->EraseTextPointer(*Text);
    Project->ClearLinksTo((*Text)->GetIDRef());
  }
  MData->Texts.clear();
}

XML::TElement* TTextListImpl::GetElement() {
  if (MData->Element == nullptr) {
    auto Element = std::make_unique<XML::TElement>("TextList");
    Element->AddAttribute("IDRef", IntToString(MData->IDRef));
    // The image list's element is cloned, as that element stays cached in the image list.
    Element->AddElement(XML::CloneElement(*(*MData->ImageList)->GetImpl()->GetElement()));
    for (auto& Text : MData->Texts) {
      const TTextImpl& Impl = *(*Text)->GetImpl();
      XML::TElement* Child = Element->AddElement("Text");
      Child->AddAttribute("IDRef", IntToString(Impl.IDRef));
      Child->AddAttribute("ID", Impl.ID);
      if (Impl.Link >= 1)
        Child->AddAttribute("Link", IntToString(Impl.Link));
      // Texts without a link or an image leave those attributes out.
      if (Impl.Image > 0)
        Child->AddAttribute("Image", IntToString(Impl.Image));
      Impl.Text.Write(*Child, "Txt");
    }
    MData->Element = std::move(Element);
  }
  return MData->Element.get();
}

void TTextListImpl::Changed() {
  if (MData->Initializing)
    return;
  MData->Element.reset();
  MOwner->TextListChanged(this);
}

// A change of the image list makes the whole text list element stale, so it is handled like a text
// edit.
void TTextListImpl::ImageListChanged() {
  Changed();
}

TTranslationProjectImpl* TTextListImpl::GetTranslationProjectImpl() {
  return MOwner->GetTranslationProjectImpl();
}

const TTranslationProjectImpl* TTextListImpl::GetTranslationProjectImpl() const {
  return static_cast<const TTextListManager*>(MOwner)->GetTranslationProjectImpl();
}

} // namespace TranslationImpl

namespace Translation {

using TranslationImpl::TTextImpl;
using TranslationImpl::TTextListImpl;

TText::TText(TTextImpl* Impl) : MImpl(Impl) {}
TText::~TText() = default;
TTextImpl* TText::GetImpl() {
  return MImpl.Get();
}
const TTextImpl* TText::GetImpl() const {
  return MImpl.Get();
}
std::string TText::GetID() const {
  return MImpl->ID;
}
int TText::GetIDRef() const {
  return MImpl->IDRef;
}
int TText::GetLink() const {
  return MImpl->Link;
}
bool TText::HasLink() const {
  return MImpl->Link >= 0;
}
void TText::SetLink(int TextIDRef) {
  // Same rules as a message link: a value of 1 or more must name a text in the project and differ
  // from the text's own IDRef, checked only when owned; below 1 means no link.
  if (TextIDRef >= 1 && MImpl->MOwner != nullptr) {
    if (!MImpl->MOwner->GetTranslationProjectImpl()->ContainsText(TextIDRef))
      InvariantTest("MOwner->GetTranslationProjectImpl()->ContainsText(TextIDRef)",
                    "Trying to set an invalid link. Link=" + IntToString(TextIDRef) + ".",
                    "TTextImpl::SetLink", "tests", 0);
    if (TextIDRef == MImpl->IDRef)
      InvariantTest("TextIDRef!=MIDRef", "Cannot link to itself. Link=" + IntToString(TextIDRef) + ".",
                    "TTextImpl::SetLink", "tests", 0);
  }
  MImpl->Link = TextIDRef >= 1 ? TextIDRef : -1;
  MImpl->Changed();
}
int TText::GetImage() const {
  return MImpl->Image;
}
void TText::SetImage(int ImageID) {
  // Setting the current value does nothing, not even the image check.
  if (ImageID == MImpl->Image)
    return;
  // CheckImage gets a null project for a text without owner; an ImageID of 0 stores -1.
  ItemDoubles::CheckImage(MImpl->MOwner == nullptr ? nullptr : MImpl->MOwner->GetTranslationProjectImpl(),
                          ImageID);
  MImpl->Image = ImageID >= 1 ? ImageID : -1;
  MImpl->Changed();
}
TUnicode TText::GetText(const std::string& Lang) const {
  return TUnicode(MImpl->Text.Get(Lang));
}
void TText::SetText(const std::string& Lang, const TUnicode& Text) {
  if (MImpl->Text.Set(Lang, Text.Get()))
    MImpl->Changed();
}

TTextList::TTextList(TTextListImpl* Impl) : MImpl(Impl) {}
TTextList::~TTextList() = default;
TTextListImpl* TTextList::GetImpl() {
  return MImpl.Get();
}
const TTextListImpl* TTextList::GetImpl() const {
  return MImpl.Get();
}
int TTextList::GetIDRef() const {
  return MImpl->GetIDRef();
}
TImageListPointer TTextList::GetImageList() {
  // Each text list gets its image list in its constructors, so this dereference has a handle.
  return *MImpl->MData->ImageList;
}
TConstImageListPointer TTextList::GetImageList() const {
  return *MImpl->MData->ImageList;
}
int TTextList::Count() const {
  return static_cast<int>(MImpl->MData->Texts.size());
}
TTextPointer TTextList::Get(int Index) {
  ItemDoubles::CheckIndex(Index >= 0 && Index < Count());
  return *MImpl->MData->Texts[static_cast<std::size_t>(Index)];
}
TConstTextPointer TTextList::Get(int Index) const {
  ItemDoubles::CheckIndex(Index >= 0 && Index < Count());
  return *MImpl->MData->Texts[static_cast<std::size_t>(Index)];
}
void TTextList::Add() {
  TranslationImpl::TTranslationProjectImpl* Project = MImpl->GetTranslationProjectImpl();
  TranslationImpl::AddText(*MImpl.Get(),
                           new TTextImpl(MImpl.Get(), Project->GetUnusedTextID(), Project->GetFreeIDRef()));
  MImpl->Changed();
}
void TTextList::Erase(int Index) {
  ItemDoubles::CheckIndex(Index >= 0 && Index < Count());
  TranslationImpl::TTranslationProjectImpl* Project = MImpl->GetTranslationProjectImpl();
  auto& Texts = MImpl->MData->Texts;
  // The handle is taken before its slot goes, for the unregistering and link clearing that follow.
  TTextPointer Text = *Texts[static_cast<std::size_t>(Index)];
  Project->EraseTextPointer(Text);
  Project->ClearLinksTo(Text->GetIDRef());
  Texts.erase(Texts.begin() + Index);
  MImpl->Changed();
}

} // namespace Translation
