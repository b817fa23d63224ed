/*
 * Holds one text item: its ID, link, label, flags, per-language texts, notes and versions, comment
 * and image. A text with an owner takes its IDRef from the owning list, registers its ID with the
 * project and removes it again on destruction. A free text (no owner) keeps IDRef -1 and is not
 * checked against any list or project. Setters check the new value, store it and call Changed,
 * which drops the cached element and tells the owning list. A change of ID is passed to both the
 * list's index and the project's registry.
 */
#include "Include/Cpp/Translation/Impl/TextImpl.h"

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace TranslationImpl {

TTextImpl::TTextImpl(TTextListImpl* Owner, const std::string& ID)
    : MOwner(Owner), MIDRef(-1), MInitializing(false) {
  // Runs CheckID before AddTextID, so an ID that is empty, starts badly or is already in use
  // throws before anything is registered.
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", "TTextImpl::TTextImpl");
  MIDRef = MOwner->GetFreeIDRef();
  CheckID(ID);
  MID = TrimmedID(ID);
  GetProject()->AddTextID(MID);
}

TTextImpl::TTextImpl(TTextListImpl* Owner, const XML::TIndexedElement& Element)
    : MOwner(Owner), MIDRef(-1), MInitializing(false) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", "TTextImpl::TTextImpl");
  Initialize(Element);
}

// A free text: only the ID's emptiness and first character are checked, and the ID is never
// registered.
TTextImpl::TTextImpl(const std::string& ID) : MOwner(nullptr), MIDRef(-1), MInitializing(false) {
  CheckID(ID);
  MID = TrimmedID(ID);
}

// The copy starts as a free text with an empty MID and IDRef -1. The assignment therefore skips
// every project check, and IDRef stays -1.
TTextImpl::TTextImpl(const TTextImpl& Other) : MOwner(nullptr), MIDRef(-1), MInitializing(false) {
  *this = Other;
}

// Copies every value except the owner and the IDRef, which stay this object's own. The ID, link
// and image are checked against this text's project before they are taken.
TTextImpl& TTextImpl::operator=(const TTextImpl& RightSide) {
  const char* const Function = "TTextImpl::operator =";
  if (&RightSide == this)
    return *this;
  CheckID(RightSide.MID);
  if (MOwner != nullptr && StringsDiffer(MID, RightSide.MID)) {
    MOwner->ChangeTextID(MID, RightSide.MID);
    GetProject()->ChangeTextID(MID, RightSide.MID);
  }
  MID = RightSide.MID;
  // A link below 1 is copied without any check.
  if (RightSide.MLink >= 1)
    REQUIRE_LINK(RightSide.MLink, MIDRef,
                 MOwner == nullptr ||
                     MOwner->GetTranslationProjectImpl()->ContainsText(RightSide.MLink),
                 "MOwner->GetTranslationProjectImpl()->ContainsText(RightSide.MLink)",
                 "RightSide.MLink!=MIDRef", Function);
  MLink = RightSide.MLink;
  MLabel = RightSide.MLabel;
  MEnabled = RightSide.MEnabled;
  MMultiLine = RightSide.MMultiLine;
  MTxtMap = RightSide.MTxtMap;
  MNoteMap = RightSide.MNoteMap;
  MVersionMap = RightSide.MVersionMap;
  MComment = RightSide.MComment;
  CheckImage(RightSide.MImage);
  MImage = RightSide.MImage;
  MImageRect = RightSide.MImageRect;
  // Called once, after every value has been copied.
  Changed();
  return *this;
}

TTextImpl::~TTextImpl() {
  if (MOwner != nullptr)
    GetProject()->EraseTextID(MID);
}

TTranslationProjectImpl* TTextImpl::GetProject() const {
  // Needs an owner. Every caller here checks MOwner first, except the ones that require it.
  return MOwner->MOwner->GetTranslationProjectImpl();
}

// ---------------------------------------------------------------------------
// Checks and change notification

void TTextImpl::CheckID(const std::string& ID) const {
  const char* const Function = "TTextImpl::CheckID";
  // Surrounding spaces are trimmed before the checks. The project is asked about the ID only when
  // it differs from the current one, so giving a text its own ID again passes.
  const std::string Trimmed = TrimmedID(ID);
  REQUIRE(!Trimmed.empty(), "!TrimmedID.empty()", "ID cannot be an empty string.", Function);
  REQUIRE(Translation::TText::IsLegalFirsIDChar(Trimmed[0]),
          "TText::IsLegalFirsIDChar(TrimmedID[0])", "ID must start with a letter.", Function);
  if (StringsDiffer(Trimmed, MID) && MOwner != nullptr)
    REQUIRE(!GetProject()->ContainsText(Trimmed),
            "!MOwner->MOwner->GetTranslationProjectImpl()->ContainsText(TrimmedID)",
            "The ID='" + Trimmed + "' has already been used.", Function);
}

void TTextImpl::CheckImage(int ImageID) const {
  if (ImageID >= 1 && MOwner != nullptr)
    REQUIRE_IMAGE(ImageID, GetProject()->ContainsImage(ImageID),
                  "MOwner->MOwner->GetTranslationProjectImpl()->ContainsImage(ImageID)",
                  "TTextImpl::CheckImage");
}

void TTextImpl::Changed() {
  if (DropCachedElement(MInitializing, MElement) && MOwner != nullptr)
    MOwner->Changed();
}

// ---------------------------------------------------------------------------
// Setters

void TTextImpl::SetID(const std::string& ID) {
  CheckID(ID);
  const std::string NewID = TrimmedID(ID);
  // The list's index and the project's registry are updated before MID changes, because both are
  // keyed by the old ID.
  if (MOwner != nullptr && StringsDiffer(NewID, MID)) {
    MOwner->ChangeTextID(MID, NewID);
    GetProject()->ChangeTextID(MID, NewID);
  }
  MID = NewID;
  Changed();
}

void TTextImpl::SetLink(int TextIDRef) {
  const char* const Function = "TTextImpl::SetLink";
  // Any value below 1 clears the link: 0 is stored as -1.
  if (TextIDRef >= 1) {
    REQUIRE_LINK(TextIDRef, MIDRef,
                 MOwner == nullptr || MOwner->GetTranslationProjectImpl()->ContainsText(TextIDRef),
                 "MOwner->GetTranslationProjectImpl()->ContainsText(TextIDRef)",
                 "TextIDRef!=MIDRef", Function);
    MLink = TextIDRef;
  } else {
    MLink = -1;
  }
  Changed();
}

void TTextImpl::SetLabel(const TUnicode& Label) {
  // ModelText rewrites line ends, so "a\nb" is stored as "a\r\nb".
  MLabel = ModelText(Label);
  Changed();
}

void TTextImpl::SetEnabled(bool Enabled) {
  MEnabled = Enabled;
  Changed();
}

void TTextImpl::SetMultiLine(bool MultiLine) {
  MMultiLine = MultiLine;
  Changed();
}

void TTextImpl::SetText(const std::string& Lang, const TUnicode& Text) {
  // Set reports whether the value changed. An unchanged text therefore neither drops the element
  // nor tells the owner.
  if (MTxtMap.Set(Lang, Text, "TTextImpl::SetText"))
    Changed();
}

void TTextImpl::SetNote(const std::string& Lang, const TUnicode& Note) {
  if (MNoteMap.Set(Lang, Note, "TTextImpl::SetNote"))
    Changed();
}

void TTextImpl::SetVersion(const std::string& Lang, int Version) {
  if (MVersionMap.Set(Lang, Version, "TTextImpl::SetVersion"))
    Changed();
}

void TTextImpl::SetComment(const TUnicode& Comment) {
  MComment = ModelText(Comment);
  Changed();
}

void TTextImpl::SetImage(int ImageID) {
  // The image is checked even when it is unchanged. Moving to a different image clears the
  // rectangle; setting the same image again keeps it.
  CheckImage(ImageID);
  if (ImageID == MImage)
    return;
  MImage = ImageID;
  MImageRect = TImageRect();
  Changed();
}

void TTextImpl::SetImageRect(int Left, int Top, int Right, int Bottom) {
  // The rectangle is not compared with the old one, so Changed always runs.
  MImageRect = TImageRect{Left, Top, Right, Bottom};
  Changed();
}

// ---------------------------------------------------------------------------
// Getters

int TTextImpl::GetIDRef() const {
  return MIDRef;
}

std::string TTextImpl::GetID() const {
  return MID;
}

int TTextImpl::GetLink() const {
  return MLink;
}

TUnicode TTextImpl::GetLabel() const {
  return MLabel.Get();
}

bool TTextImpl::GetEnabled() const {
  return MEnabled;
}

bool TTextImpl::GetMultiLine() const {
  return MMultiLine;
}

TUnicode TTextImpl::GetText(const std::string& Lang) const {
  const TUnicode Text = MTxtMap.Get(Lang);
  // The stored text keeps its line breaks even when the text is single-line. Turning MultiLine
  // back on therefore shows them again.
  if (MMultiLine || Text.IsEmpty())
    return Text;
  return TUnicode(StringUtils::RemoveLineBreaks(Text.Get()));
}

std::string_view TTextImpl::ViewText(TLanguageKey Key, std::string& Scratch) const {
  const std::string_view Text = MTxtMap.View(Key);
  // The returned view may point into Scratch, so Scratch must stay alive and unchanged while the
  // view is in use.
  return MMultiLine ? Text : SingleLine(Text, Scratch);
}

TUnicode TTextImpl::GetNote(const std::string& Lang) const {
  return MNoteMap.Get(Lang);
}

int TTextImpl::GetVersion(const std::string& Lang) const {
  return MVersionMap.Get(Lang);
}

TUnicode TTextImpl::GetComment() const {
  return MComment.Get();
}

int TTextImpl::GetImage() const {
  return MImage;
}

bool TTextImpl::HasImageRect() const {
  return MImageRect.IsSet();
}

void TTextImpl::GetImageRect(int& Left, int& Top, int& Right, int& Bottom) const {
  MImageRect.Get(Left, Top, Right, Bottom);
}

Translation::TTextListPointer TTextImpl::GetOwnerTextList() const {
  REQUIRE(MOwner != nullptr, "MOwner!=NULL",
          "This method cannot be called if the text is not part of a text list.",
          "TTextImpl::GetOwnerTextList");
  // The owning list is found through the project by the list's IDRef.
  return GetProject()->GetTextListFromIDRef(MOwner->GetIDRef());
}

TLanguageKeys TTextImpl::GetLanguageKeys() const {
  // Gives the set of languages that have a text, a note or a version.
  TLanguageKeys Keys;
  MTxtMap.AddKeys(Keys);
  MNoteMap.AddKeys(Keys);
  MVersionMap.AddKeys(Keys);
  return Keys;
}

std::set<std::string> TTextImpl::GetLanguages() const {
  std::set<std::string> Languages;
  MTxtMap.AddLanguages(Languages);
  MNoteMap.AddLanguages(Languages);
  MVersionMap.AddLanguages(Languages);
  return Languages;
}

XML::TElement* TTextImpl::GetElement() {
  REQUIRE(MOwner != nullptr, "MOwner!=NULL", "Cannot call this method if not Owner is set.",
          "TTextImpl::GetElement");
  // Built once from Write's output and kept until the next Changed drops it.
  if (MElement == nullptr)
    MElement = WrittenElement(*this);
  return MElement.get();
}

} // namespace TranslationImpl
