// The Message element: its reader, which trusts nothing in it, and its writer.
#include "Include/Cpp/Translation/Impl/MessageImpl.h"
#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"

namespace TranslationImpl {

void TMessageImpl::Initialize(const XML::TIndexedElement& Element) {
  REQUIRE(MOwner != nullptr, "MOwner!=NULL", "Cannot call this method if not Owner is set.",
          "TMessageImpl::Initialize");
  MInitializing = true;
  TTranslationProjectImpl& Project = *GetProject();
  CheckElementName(Element, "Message");
  MIDRef = ReadIDRef(Element, Project);
  // The list enters its own number only after all its messages, so a
  // message that repeats it is caught here.
  if (MIDRef == MOwner->GetIDRef())
    InvalidFile("Duplicating IDRef for Message. IDRef='" + IntToString(MIDRef) + "'.");
  MID = ReadID(Element);
  if (Project.ContainsMessage(MID))
    InvalidFile("Duplicating Message ID. ID='" + MID + "'.");
  MTitleLink = ReadLink(Element, "TitleLink", MIDRef);
  MMessageLink = ReadLink(Element, "MsgLink", MIDRef);
  MLabel = TUnicode(ReadLabel(Element));
  MComment = ReadChildText(Element, "Comment");
  // The values go in as the setters would take them one by one.
  TLanguageTexts::TBuilder Titles;
  TLanguageTexts::TBuilder Messages;
  TLanguageTexts::TBuilder Notes;
  const int Count = Element.GetElementCount();
  for (int Index = 0; Index < Count; ++Index) {
    const XML::TIndexedElement Child = Element.GetElement(Index);
    const std::string& Name = Child.GetName();
    if (Name == "Title") {
      Titles.Put(ReadLanguage(Child), GetStoredText(Child.GetText()), "TMessageImpl::SetTitle");
    } else if (Name == "Msg") {
      Messages.Put(ReadLanguage(Child), GetStoredText(Child.GetText()), "TMessageImpl::SetMessage");
    } else if (Name == "Note") {
      Notes.Put(ReadLanguage(Child), GetStoredText(Child.GetText()), "TMessageImpl::SetNote");
    } else if (Name == "Version") {
      const std::string Lang = ReadLanguage(Child);
      SetVersion(Lang, ReadVersion(Child));
    }
  }
  Titles.StoreIn(MTitles, Project.GetTextArena());
  Messages.StoreIn(MMessageTexts, Project.GetTextArena());
  Notes.StoreIn(MNotes, Project.GetTextArena());
  // The ID counts as used from here on, for every message read later. It
  // enters the registry only once nothing can refuse the message, so a
  // refused message leaves the registry as it found it.
  Project.AddMessageID(MID);
  MInitializing = false;
}

void TMessageImpl::Write(TItemWriter& Writer) const {
  Writer.Start("Message");
  Writer.Attribute("IDRef", IntToString(MIDRef));
  Writer.Attribute("ID", MID);
  Writer.ReferenceAttribute("TitleLink", MTitleLink);
  Writer.ReferenceAttribute("MsgLink", MMessageLink);
  Writer.TextAttribute("Label", MLabel.View());
  // The stored values are written where they stand, as GetTitle, GetMessage,
  // GetNote and GetVersion give them.
  const TLanguageKeys Keys = GetLanguageKeys();
  std::string Scratch;
  for (const TLanguageKey Key : Keys.Get())
    Writer.LanguageChild("Title", CodeOf(Key), SingleLine(MTitles.View(Key), Scratch));
  for (const TLanguageKey Key : Keys.Get())
    Writer.LanguageChild("Msg", CodeOf(Key), MMessageTexts.View(Key));
  for (const TLanguageKey Key : Keys.Get())
    Writer.LanguageChild("Note", CodeOf(Key), SingleLine(MNotes.View(Key), Scratch));
  for (const TLanguageKey Key : Keys.Get())
    Writer.VersionChild(CodeOf(Key), MVersions.Get(Key));
  Writer.TextChild("Comment", MComment.View());
  Writer.End();
}

} // namespace TranslationImpl
