// A form's own values and its life with the project. Its contents are in
// FormImpl.Contents.cpp, its element in FormImpl.Element.cpp.
#include "Include/Cpp/Translation/Impl/FormImpl.h"

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ImageListImpl.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace TranslationImpl {

// ---------------------------------------------------------------------------
// Construction and destruction

TFormImpl::TFormImpl(TTranslationProjectImpl* Owner)
    : MOwner(Owner), MIDRef(0), MInitializing(false), MImage(-1) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", "TFormImpl::TFormImpl");
  MIDRef = MOwner->GetFreeIDRef();
  // Every form has an image list from the start: an empty one, registered with the project like
  // the form's other contents.
  MImageList.SetPointer(new Translation::TImageList(new TImageListImpl(this)));
  MOwner->AddImageListPointer(MImageList);
  // This finds the first free name in the series. With Form1 and Form2 in the project, Number ends
  // at 3 and the ID is Form3; a gap, as with Form1 and Form3, gives Form2.
  int Number = 1;
  std::string Candidate = "Form1";
  while (MOwner->ContainsForm(Candidate))
    Candidate = "Form" + IntToString(++Number);
  MID = Candidate;
}

TFormImpl::TFormImpl(TTranslationProjectImpl* Owner, const XML::TIndexedElement& Element)
    : MOwner(Owner), MIDRef(0), MInitializing(false), MImage(-1) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", "TFormImpl::TFormImpl");
  // Initialize reserves the form's IDRef while its items are read. The reservation is released on
  // success and on failure alike, since the form enters the registries only afterwards.
  try {
    Initialize(Element);
    MOwner->ReleaseIDRef(MIDRef);
  } catch (...) {
    // The IDRef is released before unregistering, so a failed read never leaves it held.
    MOwner->ReleaseIDRef(MIDRef);
    // The destructor does not run for a form that was never made: what the
    // form registered so far leaves the project's registries here.
    Unregister();
    // The reading error goes on to the caller unchanged.
    throw;
  }
}

TFormImpl::~TFormImpl() {
  Unregister();
}

// Links to the components stay: the project is going, or EraseAll has
// cleared them.
void TFormImpl::Unregister() {
  // Each component, text list and message list leaves the project's registries; the lists
  // themselves are not cleared here.
  for (auto& Entry : MComponents)
    MOwner->EraseComponentPointer(*Entry.Item);
  for (auto& Entry : MTextLists)
    MOwner->EraseTextListPointer(*Entry.Item);
  for (auto& Entry : MMessageLists)
    MOwner->EraseMessageListPointer(*Entry.Item);
  // The image list is null only when reading failed before it was made, which the reading
  // constructor's catch can meet.
  if (!MImageList.IsNull())
    MOwner->EraseImageListPointer(MImageList);
}

void TFormImpl::EraseAll() {
  // This collects the IDRefs of all erased components, so the text lists, the message lists and
  // then the project can each reset links to any of them.
  std::set<int> Erased;
  for (auto& Entry : MComponents) {
    MOwner->EraseComponentPointer(*Entry.Item);
    Erased.insert((*Entry.Item)->GetIDRef());
  }
  // The list is emptied only after every component has left the registry and given its IDRef.
  MComponents.Clear();
  MComponentIndexesValid = false;
  for (auto& Entry : MTextLists) {
    (*Entry.Item)->GetImpl()->EraseAll(&Erased);
    MOwner->EraseTextListPointer(*Entry.Item);
  }
  MTextLists.Clear();
  for (auto& Entry : MMessageLists) {
    (*Entry.Item)->GetImpl()->EraseAll(&Erased);
    MOwner->EraseMessageListPointer(*Entry.Item);
  }
  MMessageLists.Clear();
  // A single call resets the project's links to all erased components, rather than one call per
  // component.
  MOwner->ClearLinksTo(Erased);
}

// ---------------------------------------------------------------------------
// The owner interfaces

TTranslationProjectImpl* TFormImpl::GetTranslationProjectImpl() {
  return MOwner;
}

const TTranslationProjectImpl* TFormImpl::GetTranslationProjectImpl() const {
  return MOwner;
}

TImages* TFormImpl::GetImages() {
  return MOwner->GetImages();
}

const TImages* TFormImpl::GetImages() const {
  return MOwner->GetImages();
}

void TFormImpl::ImageListChanged() {
  Changed();
}

void TFormImpl::TextListChanged(TTextListImpl*) {
  Changed();
}

void TFormImpl::MessageListChanged(TMessageListImpl*) {
  Changed();
}

void TFormImpl::Changed() {
  // The project hears of the change only when DropCachedElement returns true. MInitializing is
  // passed so that reading reports nothing.
  if (DropCachedElement(MInitializing, MElement))
    MOwner->FormChanged(this);
}

// ---------------------------------------------------------------------------
// The form's own values

// IDs are stored trimmed and compared trimmed and without regard to case, so
// a saved file never holds two forms that its reader would take for one; the
// form's own ID does not count against it, so a change of case is allowed.
void TFormImpl::SetID(const std::string& ID) {
  // The ID is stored as ModelName gives it, trimmed at both ends.
  const std::string Trimmed = StringUtils::Trim(ModelName(ID));
  REQUIRE(!Trimmed.empty(), "!TrimmedID.empty()", "ID cannot be an empty string.",
          "TFormImpl::SetID");
  // A name that StringsDiffer finds equal to the current one changes nothing and reports nothing.
  if (!StringsDiffer(Trimmed, MID))
    return;
  const std::string Key = StringUtils::UpperCase(Trimmed);
  const int Forms = MOwner->FormCount();
  // Every form's ID is compared upper-cased, the form itself skipped. With forms Main and Help,
  // Main.SetID("HELP") is refused while Main.SetID("MAIN") passes.
  for (int Index = 0; Index < Forms; ++Index) {
    const Translation::TFormPointer Form = MOwner->GetForm(Index);
    REQUIRE(Form->GetImpl() == this || StringUtils::UpperCase(Form->GetID()) != Key,
            "!MOwner->ContainsForm(ID)", "There is already a form with ID='" + ID + "'.",
            "TFormImpl::SetID");
  }
  MID = Trimmed;
  Changed();
}

void TFormImpl::SetLabel(const std::string& Label) {
  const std::string Value = ModelText(Label);
  if (!StringsDiffer(Value, MLabel))
    return;
  MLabel = Value;
  Changed();
}

void TFormImpl::SetComment(const std::string& Comment) {
  const std::string Value = ModelText(Comment);
  if (!StringsDiffer(Value, MComment))
    return;
  MComment = Value;
  Changed();
}

void TFormImpl::SetImage(int ImageID) {
  // The same image again keeps the rectangle and reports nothing.
  if (ImageID == MImage)
    return;
  // Any number below 1 means no image and needs no look-up.
  REQUIRE_IMAGE(ImageID, ImageID < 1 || MOwner->ContainsImage(ImageID),
                "MOwner->ContainsImage(ImageID)", "TFormImpl::SetImage");
  // Every value below 1 is stored as -1, e.g. 0 becomes -1, so a form without an image has a
  // single stored value.
  MImage = ImageID >= 1 ? ImageID : -1;
  // A new image resets the rectangle, which belonged to the old one; reading sets both without
  // this reset.
  MImageRect = TImageRect();
  Changed();
}

void TFormImpl::SetImageRect(int Left, int Top, int Right, int Bottom) {
  // The rectangle is taken as given, with no check against the image and no test for an unchanged
  // value, so this always reports a change.
  MImageRect = TImageRect{Left, Top, Right, Bottom};
  Changed();
}

void TFormImpl::SetCaption(const std::string& Lang, const std::string& Caption) {
  // The caption is stored as given, line breaks included; GetCaption and ViewCaption remove them
  // when it is read.
  MCaptions.Set(Lang, TUnicode(Caption), "TFormImpl::SetCaption");
  Changed();
}

void TFormImpl::SetNote(const std::string& Lang, const std::string& Note) {
  MNotes.Set(Lang, TUnicode(Note), "TFormImpl::SetNote");
  Changed();
}

void TFormImpl::SetVersion(const std::string& Lang, int Version) {
  // Initialize also calls this for each Version child, and Changed then reports nothing.
  MVersions.Set(Lang, Version, "TFormImpl::SetVersion");
  Changed();
}

int TFormImpl::GetIDRef() const {
  return MIDRef;
}

std::string TFormImpl::GetID() const {
  return MID;
}

std::string TFormImpl::GetLabel() const {
  return MLabel;
}

std::string TFormImpl::GetComment() const {
  return MComment;
}

int TFormImpl::GetImage() const {
  return MImage;
}

bool TFormImpl::HasImageRect() const {
  return MImageRect.IsSet();
}

void TFormImpl::GetImageRect(int& Left, int& Top, int& Right, int& Bottom) const {
  MImageRect.Get(Left, Top, Right, Bottom);
}

std::string TFormImpl::GetCaption(const std::string& Lang) const {
  return StringUtils::RemoveLineBreaks(MCaptions.Get(Lang));
}

std::string_view TFormImpl::ViewCaption(TLanguageKey Key, std::string& Scratch) const {
  return SingleLine(MCaptions.View(Key), Scratch);
}

std::string TFormImpl::GetNote(const std::string& Lang) const {
  return MNotes.Get(Lang);
}

int TFormImpl::GetVersion(const std::string& Lang) const {
  return MVersions.Get(Lang);
}

Translation::TImageListPointer TFormImpl::GetImageList() const {
  return MImageList;
}

// The keys are the union of those of captions, notes and versions, so the writer gives each
// language that has any of the three.
TLanguageKeys TFormImpl::GetLanguageKeys() const {
  TLanguageKeys Keys;
  MCaptions.AddKeys(Keys);
  MNotes.AddKeys(Keys);
  MVersions.AddKeys(Keys);
  return Keys;
}

std::set<std::string> TFormImpl::GetLanguages() const {
  std::set<std::string> Languages;
  MCaptions.AddLanguages(Languages);
  MNotes.AddLanguages(Languages);
  MVersions.AddLanguages(Languages);
  return Languages;
}

} // namespace TranslationImpl
