/*
 * Builds, copies, checks and edits a component's values. An owned component comes from a form,
 * either new with a fresh project IDRef or read from its element; a free-standing one has no form
 * and keeps IDRef -1. Each setter checks its input, storing the ID and type trimmed and
 * ModelName-converted and the texts through ModelText, then calls Changed. Changed drops the
 * element GetElement cached and, for an owned component, tells the form. GetProject reaches the
 * project through the form, so every path that calls it first makes sure MOwner is set.
 */
#include "Include/Cpp/Translation/Impl/ComponentImpl.h"

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace TranslationImpl {

namespace {

// The function name that the constructors' failed checks report.
const char* const CONSTRUCTOR = "TComponentImpl::TComponentImpl";

// An identifier or a type name as the component keeps it.
std::string Trimmed(const std::string& Text) {
  // CheckID, the constructors and SetID all go through this one conversion, so a checked value and
  // the value stored are the same string.
  return StringUtils::Trim(ModelName(Text));
}

// A type made only of blanks is refused, since it is trimmed before the test.
void CheckType(const std::string& Type, const char* Function) {
  REQUIRE(!Trimmed(Type).empty(), "!Trim(Type).empty()", "Type cannot be an empty string.",
          Function);
}

} // namespace

// The type is checked before the project is asked for an IDRef.
TComponentImpl::TComponentImpl(TFormImpl* Owner, const std::string& ID, const std::string& Type)
    : MOwner(Owner), MIDRef(-1), MInitializing(false) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", CONSTRUCTOR);
  CheckType(Type, CONSTRUCTOR);
  MIDRef = GetProject()->GetFreeIDRef();
  // MID is still empty here, so unless the trimmed ID is itself empty, the test against the form's
  // existing components runs.
  CheckID(ID);
  MID = Trimmed(ID);
  MType = Trimmed(Type);
}

TComponentImpl::TComponentImpl(TFormImpl* Owner, const XML::TIndexedElement& Element)
    : MOwner(Owner), MIDRef(-1), MInitializing(false) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", CONSTRUCTOR);
  Initialize(Element);
}

// With no form, CheckID tests only that the ID is not empty.
TComponentImpl::TComponentImpl(const std::string& ID, const std::string& Type)
    : MOwner(nullptr), MIDRef(-1), MInitializing(false) {
  CheckType(Type, CONSTRUCTOR);
  CheckID(ID);
  MID = Trimmed(ID);
  MType = Trimmed(Type);
}

// MOwner is null before the assignment runs, so the copy is checked as free-standing: the form is
// not told, the link and image are not tested against any project, and MIDRef stays -1.
TComponentImpl::TComponentImpl(const TComponentImpl& Other)
    : MOwner(nullptr), MIDRef(-1), MInitializing(false) {
  *this = Other;
}

TComponentImpl& TComponentImpl::operator=(const TComponentImpl& RightSide) {
  const char* const Function = "TComponentImpl::operator =";
  if (&RightSide == this)
    return *this;
  // The incoming ID is tested against this component's form; an ID equal to this component's own
  // passes.
  CheckID(RightSide.MID);
  // The form hears of an ID change only when the ID really differs.
  if (MOwner != nullptr && MID != RightSide.MID)
    MOwner->ComponentIDChanged();
  MID = RightSide.MID;
  MLabel = RightSide.MLabel;
  MType = RightSide.MType;
  // The link is judged against this component's own IDRef, so a copied link that points at this
  // component is refused, and when owned it must name a component of this project.
  if (RightSide.MLink > 0)
    REQUIRE_LINK(RightSide.MLink, MIDRef,
                 MOwner == nullptr || GetProject()->ContainsComponent(RightSide.MLink),
                 "MOwner->MOwner->ContainsComponent(RightSide.MLink)", "RightSide.MLink!=MIDRef",
                 Function);
  MLink = RightSide.MLink;
  MEnabled = RightSide.MEnabled;
  MCaptionMap = RightSide.MCaptionMap;
  MMultiLineCaption = RightSide.MMultiLineCaption;
  MShowCaption = RightSide.MShowCaption;
  MHintMap = RightSide.MHintMap;
  MShowHint = RightSide.MShowHint;
  MHintUsesCaption = RightSide.MHintUsesCaption;
  MNoteMap = RightSide.MNoteMap;
  MVersionMap = RightSide.MVersionMap;
  MComment = RightSide.MComment;
  // The image is checked against this component's project, not the source's.
  CheckImage(RightSide.MImage);
  MImage = RightSide.MImage;
  MImageRect = RightSide.MImageRect;
  // The values reach the form's element and the file like any other change.
  Changed();
  return *this;
}

TComponentImpl::~TComponentImpl() = default;

// Valid only for an owned component; a null MOwner is dereferenced here.
TTranslationProjectImpl* TComponentImpl::GetProject() const {
  return MOwner->MOwner;
}

// ---------------------------------------------------------------------------
// Checks and change notification

void TComponentImpl::CheckID(const std::string& ID) const {
  const char* const Function = "TComponentImpl::CheckID";
  const std::string TrimmedID = Trimmed(ID);
  REQUIRE(!TrimmedID.empty(), "!TrimmedID.empty()", "ID cannot be an empty string.", Function);
  // Re-setting the current ID skips the lookup: with MID "Edit1", CheckID(" Edit1 ") trims to the
  // same ID and does not search the form.
  if (StringsDiffer(TrimmedID, MID) && MOwner != nullptr)
    REQUIRE(!MOwner->ContainsComponent(TrimmedID), "!MOwner->ContainsComponent(TrimmedID)",
            "The ID='" + TrimmedID + "' has already been used.", Function);
}

void TComponentImpl::CheckImage(int ImageID) const {
  // An ImageID of zero or less means no image and is not checked; a free-standing component checks
  // nothing.
  if (ImageID > 0 && MOwner != nullptr)
    REQUIRE_IMAGE(ImageID, GetProject()->ContainsImage(ImageID),
                  "MOwner->MOwner->ContainsImage(ImageID)", "TComponentImpl::CheckImage");
}

void TComponentImpl::Changed() {
  // The form is told only when DropCachedElement returns true and the component has a form.
  if (DropCachedElement(MInitializing, MElement) && MOwner != nullptr)
    MOwner->Changed();
}

// ---------------------------------------------------------------------------
// Setters

void TComponentImpl::SetID(const std::string& ID) {
  CheckID(ID);
  MID = Trimmed(ID);
  // Unlike operator=, the form is told even when the trimmed ID equals the old one.
  if (MOwner != nullptr)
    MOwner->ComponentIDChanged();
  Changed();
}

void TComponentImpl::SetLabel(const TUnicode& Label) {
  MLabel = ModelText(Label);
  Changed();
}

void TComponentImpl::SetType(const std::string& Type) {
  CheckType(Type, "TComponentImpl::SetType");
  MType = Trimmed(Type);
  Changed();
}

void TComponentImpl::SetLink(int ComponentIDRef) {
  const char* const Function = "TComponentImpl::SetLink";
  // Any value of zero or less clears the link: SetLink(0) stores -1.
  if (ComponentIDRef > 0) {
    REQUIRE_LINK(ComponentIDRef, MIDRef,
                 MOwner == nullptr || GetProject()->ContainsComponent(ComponentIDRef),
                 "MOwner->MOwner->ContainsComponent(ComponentIDRef)", "ComponentIDRef!=MIDRef",
                 Function);
    MLink = ComponentIDRef;
  } else {
    MLink = -1;
  }
  Changed();
}

void TComponentImpl::SetEnabled(bool Enabled) {
  MEnabled = Enabled;
  Changed();
}

void TComponentImpl::SetCaption(const std::string& Lang, const TUnicode& Caption) {
  // The map's Set reports whether anything changed; only then is the cache dropped. The function
  // name is passed for its error reports.
  if (MCaptionMap.Set(Lang, Caption, "TComponentImpl::SetCaption"))
    Changed();
}

void TComponentImpl::SetMultiLineCaption(bool MultiLineCaption) {
  MMultiLineCaption = MultiLineCaption;
  Changed();
}

void TComponentImpl::SetShowCaption(bool ShowCaption) {
  MShowCaption = ShowCaption;
  Changed();
}

void TComponentImpl::SetHint(const std::string& Lang, const TUnicode& Hint) {
  if (MHintMap.Set(Lang, Hint, "TComponentImpl::SetHint"))
    Changed();
}

void TComponentImpl::SetShowHint(bool ShowHint) {
  MShowHint = ShowHint;
  Changed();
}

void TComponentImpl::SetHintUsesCaption(bool HintUsesCaption) {
  MHintUsesCaption = HintUsesCaption;
  Changed();
}

void TComponentImpl::SetNote(const std::string& Lang, const TUnicode& Note) {
  if (MNoteMap.Set(Lang, Note, "TComponentImpl::SetNote"))
    Changed();
}

void TComponentImpl::SetVersion(const std::string& Lang, int Version) {
  if (MVersionMap.Set(Lang, Version, "TComponentImpl::SetVersion"))
    Changed();
}

void TComponentImpl::SetComment(const TUnicode& Comment) {
  MComment = ModelText(Comment);
  Changed();
}

void TComponentImpl::SetImage(int ImageID) {
  // The image is checked even when it is the current one; only a different image resets the
  // rectangle to an empty TImageRect.
  CheckImage(ImageID);
  if (ImageID == MImage)
    return;
  MImage = ImageID;
  MImageRect = TImageRect();
  Changed();
}

void TComponentImpl::SetImageRect(int Left, int Top, int Right, int Bottom) {
  // The rectangle is stored as given, with no test of its corners.
  MImageRect = TImageRect{Left, Top, Right, Bottom};
  Changed();
}

// ---------------------------------------------------------------------------
// Getters

int TComponentImpl::GetIDRef() const {
  return MIDRef;
}

std::string TComponentImpl::GetID() const {
  return MID;
}

TUnicode TComponentImpl::GetLabel() const {
  return MLabel.Get();
}

std::string TComponentImpl::GetType() const {
  return MType;
}

int TComponentImpl::GetLink() const {
  return MLink;
}

bool TComponentImpl::GetEnabled() const {
  return MEnabled;
}

TUnicode TComponentImpl::GetCaption(const std::string& Lang) const {
  const TUnicode Caption = MCaptionMap.Get(Lang);
  // An empty caption is returned as is; a single-line caption has its line breaks removed on every
  // read.
  if (MMultiLineCaption || Caption.IsEmpty())
    return Caption;
  return TUnicode(StringUtils::RemoveLineBreaks(Caption.Get()));
}

std::string_view TComponentImpl::ViewCaption(TLanguageKey Key, std::string& Scratch) const {
  const std::string_view Caption = MCaptionMap.View(Key);
  // When the caption needs changing, the returned view points into Scratch and is valid only while
  // Scratch is left untouched.
  return MMultiLineCaption ? Caption : SingleLine(Caption, Scratch);
}

std::string_view TComponentImpl::ViewHint(TLanguageKey Key) const {
  return MHintMap.View(Key);
}

bool TComponentImpl::GetMultiLineCaption() const {
  return MMultiLineCaption;
}

bool TComponentImpl::GetShowCaption() const {
  return MShowCaption;
}

TUnicode TComponentImpl::GetHint(const std::string& Lang) const {
  return MHintMap.Get(Lang);
}

bool TComponentImpl::GetShowHint() const {
  return MShowHint;
}

bool TComponentImpl::GetHintUsesCaption() const {
  return MHintUsesCaption;
}

TUnicode TComponentImpl::GetNote(const std::string& Lang) const {
  return MNoteMap.Get(Lang);
}

int TComponentImpl::GetVersion(const std::string& Lang) const {
  return MVersionMap.Get(Lang);
}

TUnicode TComponentImpl::GetComment() const {
  return MComment.Get();
}

int TComponentImpl::GetImage() const {
  return MImage;
}

bool TComponentImpl::HasImageRect() const {
  return MImageRect.IsSet();
}

void TComponentImpl::GetImageRect(int& Left, int& Top, int& Right, int& Bottom) const {
  MImageRect.Get(Left, Top, Right, Bottom);
}

Translation::TFormPointer TComponentImpl::GetOwnerForm() const {
  REQUIRE(MOwner != nullptr, "MOwner!=NULL",
          "This method cannot be called if the component is not part of a form.",
          "TComponentImpl::GetOwnerForm");
  // The form is looked up again in the project by its IDRef to return the project's pointer to it.
  return GetProject()->GetFormFromIDRef(MOwner->GetIDRef());
}

// Each map adds its own keys, so a language present in any one of them appears once.
TLanguageKeys TComponentImpl::GetLanguageKeys() const {
  TLanguageKeys Keys;
  MCaptionMap.AddKeys(Keys);
  MHintMap.AddKeys(Keys);
  MNoteMap.AddKeys(Keys);
  MVersionMap.AddKeys(Keys);
  return Keys;
}

std::set<std::string> TComponentImpl::GetLanguages() const {
  std::set<std::string> Languages;
  MCaptionMap.AddLanguages(Languages);
  MHintMap.AddLanguages(Languages);
  MNoteMap.AddLanguages(Languages);
  MVersionMap.AddLanguages(Languages);
  return Languages;
}

XML::TElement* TComponentImpl::GetElement() {
  if (MElement == nullptr)
    MElement = WrittenElement(*this);
  // The element stays owned by the component; the pointer is valid only until the next change
  // drops it.
  return MElement.get();
}

} // namespace TranslationImpl
