// The Component element: its reader, which refuses a malformed or
// inconsistent element with Translation::EInvalidFile, and its writer.
#include "Include/Cpp/Translation/Impl/ComponentImpl.h"
#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"

namespace TranslationImpl {

// MInitializing stays raised for the whole read, so the SetVersion calls below reach Changed while
// the component is still being read; it is lowered only after every map is filled.
void TComponentImpl::Initialize(const XML::TIndexedElement& Element) {
  MInitializing = true;
  TTranslationProjectImpl& Project = *GetProject();
  CheckElementName(Element, "Component");

  // The IDRef is read before anything else because ReadLink takes it to judge the Link attribute
  // against this component's own IDRef.
  MIDRef = ReadIDRef(Element, Project);

  MID = ReadID(Element);
  // A second component with this ID in the same form makes the whole file invalid rather than
  // being renamed or skipped.
  if (MOwner->ContainsComponent(MID))
    InvalidFile("Duplicating Component ID. ID='" + MID + "'.");

  const std::string* Type = Element.FindAttribute("Type");
  if (Type == nullptr)
    InvalidFile("Component element is missing Type attribute.");
  // The type is trimmed before the emptiness test, so a Type of "  " is refused just as a missing
  // or empty one is.
  MType = StringUtils::Trim(*Type);
  if (MType.empty())
    InvalidFile("Component Type is empty.");

  MLink = ReadLink(Element, "Link", MIDRef);
  MLabel = TUnicode(ReadLabel(Element));
  MComment = ReadChildText(Element, "Comment");
  // The defaults given to ReadFlag here match the ones Write passes to FlagAttribute; a change on
  // one side alone would read a file back with different flags than it was written with.
  MEnabled = ReadFlag(Element, "Enabled", true);
  MMultiLineCaption = ReadFlag(Element, "MultiLineCaption", false);
  MShowCaption = ReadFlag(Element, "ShowCaption", true);
  MShowHint = ReadFlag(Element, "ShowHint", true);
  MHintUsesCaption = ReadFlag(Element, "HintUsesCaption", false);
  MImage = ReadImage(Element, Project);
  MImageRect = ReadImageRectChild(Element);

  // The values go in as the setters would take them one by one.
  TLanguageTexts::TBuilder Captions;
  TLanguageTexts::TBuilder Hints;
  TLanguageTexts::TBuilder Notes;
  // Child elements other than Caption, Hint, Note and Version are passed over. Texts are gathered
  // in builders and stored once at the end, while versions go straight through SetVersion.
  const int Count = Element.GetElementCount();
  for (int Index = 0; Index < Count; ++Index) {
    const XML::TIndexedElement Child = Element.GetElement(Index);
    const std::string& Name = Child.GetName();
    if (Name == "Caption")
      Captions.Put(ReadLanguage(Child), GetStoredText(Child.GetText()),
                   "TComponentImpl::SetCaption");
    else if (Name == "Hint")
      Hints.Put(ReadLanguage(Child), GetStoredText(Child.GetText()), "TComponentImpl::SetHint");
    else if (Name == "Note")
      Notes.Put(ReadLanguage(Child), GetStoredText(Child.GetText()), "TComponentImpl::SetNote");
    else if (Name == "Version")
      SetVersion(ReadLanguage(Child), ReadVersion(Child));
  }
  // Only here do the gathered texts enter the maps, with their storage taken from the project's
  // text arena.
  Captions.StoreIn(MCaptionMap, Project.GetTextArena());
  Hints.StoreIn(MHintMap, Project.GetTextArena());
  Notes.StoreIn(MNoteMap, Project.GetTextArena());

  MInitializing = false;
}

// The attribute order is fixed here; flags are passed with the same defaults Initialize reads them
// with.
void TComponentImpl::Write(TItemWriter& Writer) const {
  Writer.Start("Component");
  Writer.Attribute("IDRef", IntToString(MIDRef));
  Writer.Attribute("ID", MID);
  Writer.Attribute("Type", MType);
  Writer.ReferenceAttribute("Link", MLink);
  Writer.TextAttribute("Label", MLabel.View());
  Writer.FlagAttribute("Enabled", MEnabled, true);
  Writer.FlagAttribute("MultiLineCaption", MMultiLineCaption, false);
  Writer.FlagAttribute("ShowCaption", MShowCaption, true);
  Writer.FlagAttribute("ShowHint", MShowHint, true);
  Writer.FlagAttribute("HintUsesCaption", MHintUsesCaption, false);
  Writer.ReferenceAttribute("Image", MImage);
  // The stored values are written where they stand, as GetCaption, GetHint,
  // GetNote and GetVersion give them.
  const TLanguageKeys Keys = GetLanguageKeys();
  // One scratch string serves every caption; each view built in it is handed to LanguageChild
  // before the next caption overwrites it.
  std::string Scratch;
  // Keys is the union over all four maps, so each loop may visit a language its own map holds
  // nothing for, and LanguageChild or VersionChild is called for it all the same.
  for (const TLanguageKey Key : Keys.Get()) {
    const std::string_view Caption = MCaptionMap.View(Key);
    // A single-line caption is written through SingleLine, as ViewCaption gives it, while the map
    // itself keeps the line breaks.
    Writer.LanguageChild("Caption", CodeOf(Key),
                         MMultiLineCaption ? Caption : SingleLine(Caption, Scratch));
  }
  for (const TLanguageKey Key : Keys.Get())
    Writer.LanguageChild("Hint", CodeOf(Key), MHintMap.View(Key));
  for (const TLanguageKey Key : Keys.Get())
    Writer.LanguageChild("Note", CodeOf(Key), MNoteMap.View(Key));
  for (const TLanguageKey Key : Keys.Get())
    Writer.VersionChild(CodeOf(Key), MVersionMap.Get(Key));
  // The comment and the image rectangle follow all the per-language children.
  Writer.TextChild("Comment", MComment.View());
  Writer.ImageRectChild(MImageRect);
  Writer.End();
}

} // namespace TranslationImpl
