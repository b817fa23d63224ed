// The message: construction, its values and the rules that keep the
// project's registries and links exact. The Message element is read and
// written in MessageImpl.Element.cpp.
#include "Include/Cpp/Translation/Impl/MessageImpl.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace TranslationImpl {

namespace {

const char* const CONSTRUCTOR = "TMessageImpl::TMessageImpl";

} // namespace

// MOwner is set in the initializer list before CheckID runs, so the new ID is checked against the
// project's registry; the IDRef is taken first and the ID enters the registry only after it
// passes.
TMessageImpl::TMessageImpl(TMessageListImpl* Owner, const std::string& ID)
    : MOwner(Owner), MIDRef(-1), MInitializing(false), MTitleLink(-1), MMessageLink(-1) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", CONSTRUCTOR);
  // The list registers the number with the message's handle.
  MIDRef = MOwner->GetFreeIDRef();
  CheckID(ID);
  MID = TrimmedID(ID);
  GetProject()->AddMessageID(MID);
}

// Initialize needs MOwner, which the initializer list has already set; MIDRef stays -1 until
// Initialize reads it from the element.
TMessageImpl::TMessageImpl(TMessageListImpl* Owner, const XML::TIndexedElement& Element)
    : MOwner(Owner), MIDRef(-1), MInitializing(false), MTitleLink(-1), MMessageLink(-1) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", CONSTRUCTOR);
  Initialize(Element);
}

// With MOwner null, CheckID only refuses an ID that trims to empty, nothing enters a registry, and
// the destructor erases nothing.
TMessageImpl::TMessageImpl(const std::string& ID)
    : MOwner(nullptr), MIDRef(-1), MInitializing(false), MTitleLink(-1), MMessageLink(-1) {
  CheckID(ID);
  MID = TrimmedID(ID);
}

// Every member starts as a free-standing message's, so the assignment runs with MOwner null: no
// registry is renamed and links are taken without a project check.
TMessageImpl::TMessageImpl(const TMessageImpl& Source)
    : MOwner(nullptr), MIDRef(-1), MInitializing(false), MTitleLink(-1), MMessageLink(-1) {
  *this = Source;
}

TMessageImpl& TMessageImpl::operator=(const TMessageImpl& RightSide) {
  static const char* const Function = "TMessageImpl::operator =";
  if (&RightSide == this)
    return *this;
  // RightSide's ID is refused when another message of this project already holds it.
  CheckID(RightSide.MID);
  // Both renames are keyed by the old MID, so they run before MID takes the new value.
  if (MOwner != nullptr && StringsDiffer(RightSide.MID, MID)) {
    MOwner->ChangeMessageID(MID, RightSide.MID);
    GetProject()->ChangeMessageID(MID, RightSide.MID);
  }
  MID = RightSide.MID;
  // Only numbers of 1 or more are checked, against the project and against this message's own
  // IDRef; a smaller number is copied as it stands, unlike SetTitleLink, which stores -1.
  if (RightSide.MTitleLink >= 1)
    REQUIRE_LINK(
        RightSide.MTitleLink, MIDRef,
        MOwner == nullptr || GetProject()->ContainsMessage(RightSide.MTitleLink),
        "MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(RightSide.MTitleLink)",
        "RightSide.MTitleLink!=MIDRef", Function);
  MTitleLink = RightSide.MTitleLink;
  if (RightSide.MMessageLink >= 1)
    REQUIRE_LINK(
        RightSide.MMessageLink, MIDRef,
        MOwner == nullptr || GetProject()->ContainsMessage(RightSide.MMessageLink),
        "MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(RightSide.MMessageLink)",
        "RightSide.MMessageLink!=MIDRef", Function);
  MMessageLink = RightSide.MMessageLink;
  // The remaining values are copied whole.
  MLabel = RightSide.MLabel;
  MTitles = RightSide.MTitles;
  MMessageTexts = RightSide.MMessageTexts;
  MNotes = RightSide.MNotes;
  MVersions = RightSide.MVersions;
  MComment = RightSide.MComment;
  // An owned message reports the values it takes: its caller has no other
  // way to, and the cached element would otherwise be saved in their place.
  Changed();
  return *this;
}

TMessageImpl::~TMessageImpl() {
  // The list has taken the message's IDRef and links out of the project
  // before it deletes the message.
  if (MOwner != nullptr)
    GetProject()->EraseMessageID(MID);
}

// MOwner must be set; every caller in this file checks it first, either with REQUIRE or with an
// MOwner != nullptr test.
TTranslationProjectImpl* TMessageImpl::GetProject() const {
  return MOwner->MOwner->GetTranslationProjectImpl();
}

// Example: "  " trims to empty and is refused. A trimmed ID equal to the message's own MID skips
// the registry check, since the registry already holds it under this message.
void TMessageImpl::CheckID(const std::string& ID) const {
  static const char* const Function = "TMessageImpl::CheckID";
  const std::string Trimmed = TrimmedID(ID);
  REQUIRE(!Trimmed.empty(), "!TrimmedID.empty()", "ID cannot be an empty string.", Function);
  // The registry ignores case, so the message's own ID in other letters is
  // taken as well.
  if (MOwner != nullptr && StringsDiffer(Trimmed, MID))
    REQUIRE(!GetProject()->ContainsMessage(Trimmed),
            "!MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(TrimmedID)",
            "The ID='" + Trimmed + "' has already been used.", Function);
}

// DropCachedElement decides from MInitializing and the cached element whether the change counts;
// only then, and only for an owned message, is the list told.
void TMessageImpl::Changed() {
  if (DropCachedElement(MInitializing, MElement) && MOwner != nullptr)
    MOwner->Changed();
}

// ---------------------------------------------------------------------------
// Setters

void TMessageImpl::SetID(const std::string& ID) {
  // The check comes before any rename, so a refused ID leaves the list's index and the project's
  // registry as they were. A change is reported even when the new ID equals the old.
  CheckID(ID);
  const std::string NewID = TrimmedID(ID);
  if (MOwner != nullptr && StringsDiffer(NewID, MID)) {
    MOwner->ChangeMessageID(MID, NewID);
    GetProject()->ChangeMessageID(MID, NewID);
  }
  MID = NewID;
  Changed();
}

// A number of 1 or more must name a message of the project and not this message itself; any other
// number, 0 included, is stored as -1. A change is always reported.
void TMessageImpl::SetTitleLink(int MessageIDRef) {
  if (MessageIDRef >= 1) {
    REQUIRE_LINK(MessageIDRef, MIDRef,
                 MOwner == nullptr || GetProject()->ContainsMessage(MessageIDRef),
                 "MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(MessageIDRef)",
                 "MessageIDRef!=MIDRef", "TMessageImpl::SetTitleLink");
    MTitleLink = MessageIDRef;
  } else {
    MTitleLink = -1;
  }
  Changed();
}

// The same rules as SetTitleLink, for the message text's link.
void TMessageImpl::SetMessageLink(int MessageIDRef) {
  if (MessageIDRef >= 1) {
    REQUIRE_LINK(MessageIDRef, MIDRef,
                 MOwner == nullptr || GetProject()->ContainsMessage(MessageIDRef),
                 "MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(MessageIDRef)",
                 "MessageIDRef!=MIDRef", "TMessageImpl::SetMessageLink");
    MMessageLink = MessageIDRef;
  } else {
    MMessageLink = -1;
  }
  Changed();
}

// The label is converted to the model's form before it is stored.
void TMessageImpl::SetLabel(const TUnicode& Label) {
  MLabel = ModelText(Label);
  Changed();
}

void TMessageImpl::SetComment(const TUnicode& Comment) {
  MComment = ModelText(Comment);
  Changed();
}

// Set returns whether the stored texts changed; only then is the change reported. Function names
// the setter in a failure report.
void TMessageImpl::SetText(TLanguageTexts& Texts, const std::string& Lang, const TUnicode& Text,
                           const char* Function) {
  if (Texts.Set(Lang, Text, Function))
    Changed();
}

void TMessageImpl::SetTitle(const std::string& Lang, const TUnicode& Title) {
  SetText(MTitles, Lang, Title, "TMessageImpl::SetTitle");
}

void TMessageImpl::SetMessage(const std::string& Lang, const TUnicode& Message) {
  SetText(MMessageTexts, Lang, Message, "TMessageImpl::SetMessage");
}

void TMessageImpl::SetNote(const std::string& Lang, const TUnicode& Note) {
  SetText(MNotes, Lang, Note, "TMessageImpl::SetNote");
}

// A change is reported only when Set reports one.
void TMessageImpl::SetVersion(const std::string& Lang, int Version) {
  if (MVersions.Set(Lang, Version, "TMessageImpl::SetVersion"))
    Changed();
}

// ---------------------------------------------------------------------------
// Getters

int TMessageImpl::GetIDRef() const {
  return MIDRef;
}

std::string TMessageImpl::GetID() const {
  return MID;
}

int TMessageImpl::GetTitleLink() const {
  return MTitleLink;
}

int TMessageImpl::GetMessageLink() const {
  return MMessageLink;
}

TUnicode TMessageImpl::GetLabel() const {
  return MLabel.Get();
}

TUnicode TMessageImpl::GetTitle(const std::string& Lang) const {
  // The stored title may hold line breaks; they are removed on every read.
  return TUnicode(StringUtils::RemoveLineBreaks(MTitles.Get(Lang).Get()));
}

TUnicode TMessageImpl::GetMessage(const std::string& Lang) const {
  return MMessageTexts.Get(Lang);
}

// The returned view may point into Scratch, so it holds only while Scratch lives unchanged.
std::string_view TMessageImpl::ViewTitle(TLanguageKey Key, std::string& Scratch) const {
  return SingleLine(MTitles.View(Key), Scratch);
}

std::string_view TMessageImpl::ViewMessage(TLanguageKey Key) const {
  return MMessageTexts.View(Key);
}

TUnicode TMessageImpl::GetNote(const std::string& Lang) const {
  return TUnicode(StringUtils::RemoveLineBreaks(MNotes.Get(Lang).Get()));
}

int TMessageImpl::GetVersion(const std::string& Lang) const {
  return MVersions.Get(Lang);
}

TUnicode TMessageImpl::GetComment() const {
  return MComment.Get();
}

// The keys of all four stores are merged, so a language with only a version still appears.
TLanguageKeys TMessageImpl::GetLanguageKeys() const {
  TLanguageKeys Keys;
  MTitles.AddKeys(Keys);
  MMessageTexts.AddKeys(Keys);
  MNotes.AddKeys(Keys);
  MVersions.AddKeys(Keys);
  return Keys;
}

std::set<std::string> TMessageImpl::GetLanguages() const {
  std::set<std::string> Languages;
  MTitles.AddLanguages(Languages);
  MMessageTexts.AddLanguages(Languages);
  MNotes.AddLanguages(Languages);
  MVersions.AddLanguages(Languages);
  return Languages;
}

// The element is built from Write through WrittenElement on first use and kept until a change
// drops it; the returned pointer belongs to the message.
XML::TElement* TMessageImpl::GetElement() {
  REQUIRE(MOwner != nullptr, "MOwner!=NULL", "Cannot call this method if not Owner is set.",
          "TMessageImpl::GetElement");
  if (MElement == nullptr)
    MElement = WrittenElement(*this);
  return MElement.get();
}

} // namespace TranslationImpl
