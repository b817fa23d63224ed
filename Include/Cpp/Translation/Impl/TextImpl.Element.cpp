// The Text element: its reader, which refuses a malformed or inconsistent
// element with Translation::EInvalidFile, and its writer.
#include "Include/Cpp/Translation/Impl/TextImpl.h"
#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"

namespace TranslationImpl {

// Fills this owned text from its Text element. MInitializing is set for the whole read, and
// Changed hands it to DropCachedElement, so the SetVersion calls made during reading run with that
// flag set.
void TTextImpl::Initialize(const XML::TIndexedElement& Element) {
  REQUIRE(MOwner != nullptr, "MOwner!=NULL", "Cannot call this method if not Owner is set.",
          "TTextImpl::Initialize");
  MInitializing = true;
  TTranslationProjectImpl& Project = *GetProject();
  CheckElementName(Element, "Text");

  MIDRef = ReadIDRef(Element, Project);

  MID = ReadID(Element);
  // The project registry does not hold this text's ID yet, because AddTextID runs last. A hit here
  // can only be another text that already uses the same ID.
  if (Project.ContainsText(MID))
    InvalidFile("Duplicating Text ID. ID='" + MID + "'.");
  if (!Translation::TText::IsLegalFirsIDChar(MID[0]))
    InvalidFile("Text ID must start with a letter. ID='" + MID + "'.");

  MLink = ReadLink(Element, "Link", MIDRef);
  MLabel = TUnicode(ReadLabel(Element));
  MComment = ReadChildText(Element, "Comment");
  MEnabled = ReadFlag(Element, "Enabled", true);
  MMultiLine = ReadFlag(Element, "MultiLine", true);
  MImage = ReadImage(Element, Project);
  MImageRect = ReadImageRectChild(Element);

  // The values go in as the setters would take them one by one.
  TLanguageTexts::TBuilder Texts;
  TLanguageTexts::TBuilder Notes;
  // Txt and Note children are gathered in builders and stored together afterwards. Version
  // children go through SetVersion one at a time. Children with any other name are passed over
  // here, since Comment and the image rectangle were already read above.
  const int Count = Element.GetElementCount();
  for (int Index = 0; Index < Count; ++Index) {
    const XML::TIndexedElement Child = Element.GetElement(Index);
    const std::string& Name = Child.GetName();
    if (Name == "Txt")
      Texts.Put(ReadLanguage(Child), GetStoredText(Child.GetText()), "TTextImpl::SetText");
    else if (Name == "Note")
      Notes.Put(ReadLanguage(Child), GetStoredText(Child.GetText()), "TTextImpl::SetNote");
    else if (Name == "Version")
      SetVersion(ReadLanguage(Child), ReadVersion(Child));
  }
  // Both maps keep their texts in the project's arena, so those texts last as long as the project
  // does.
  Texts.StoreIn(MTxtMap, Project.GetTextArena());
  Notes.StoreIn(MNoteMap, Project.GetTextArena());

  // Registered once every test has passed, so that a refused element leaves
  // nothing behind in the project.
  Project.AddTextID(MID);
  MInitializing = false;
}

void TTextImpl::Write(TItemWriter& Writer) const {
  Writer.Start("Text");
  Writer.Attribute("IDRef", IntToString(MIDRef));
  Writer.Attribute("ID", MID);
  Writer.ReferenceAttribute("Link", MLink);
  Writer.TextAttribute("Label", MLabel.View());
  Writer.FlagAttribute("Enabled", MEnabled, true);
  Writer.FlagAttribute("MultiLine", MMultiLine, true);
  Writer.ReferenceAttribute("Image", MImage);
  // The stored values are written where they stand, as GetText, GetNote and
  // GetVersion give them.
  const TLanguageKeys Keys = GetLanguageKeys();
  std::string Scratch;
  for (const TLanguageKey Key : Keys.Get()) {
    const std::string_view Text = MTxtMap.View(Key);
    // A single-line text is written with its line breaks taken out, the same way ViewText gives
    // it. Scratch holds the converted text while the writer uses it.
    Writer.LanguageChild("Txt", CodeOf(Key), MMultiLine ? Text : SingleLine(Text, Scratch));
  }
  for (const TLanguageKey Key : Keys.Get())
    Writer.LanguageChild("Note", CodeOf(Key), MNoteMap.View(Key));
  for (const TLanguageKey Key : Keys.Get())
    Writer.VersionChild(CodeOf(Key), MVersionMap.Get(Key));
  // The comment and the image rectangle come after all the language children.
  Writer.TextChild("Comment", MComment.View());
  Writer.ImageRectChild(MImageRect);
  Writer.End();
}

} // namespace TranslationImpl
