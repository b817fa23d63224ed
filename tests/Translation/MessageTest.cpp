// Messages: per-language values, IDs and links, free-standing messages and
// copies, and the Message element read and written.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/MessageImpl.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "tests/Translation/MessageFixture.h"
#include "tests/support/ExpectRaised.h"
#include "tests/support/FatalStandIn.h"

using Translation::TMessage;
using Translation::TMessagePointer;
using TranslationImpl::TMessageImpl;

namespace MessageTests {
namespace {

class MessageTest : public MessageFixture {
protected:
  MessageTest() : List(NewList()) {}
  // A new message of List.
  TMessagePointer AddMessage() {
    List->Add();
    return List->Get(List->Count() - 1);
  }

  std::unique_ptr<TranslationImpl::TMessageListImpl> List;
};

// Language keys are upper-cased on the way in and on lookup, so "en", "EN" and "De"/"dE" meet at
// the same stored key, and the empty key is the source language.
TEST_F(MessageTest, LanguageKeysAreUpperCasedAndEmptyValuesAreNeverStored) {
  TMessagePointer Message = AddMessage();
  Message->SetTitle("en", "Hello");
  Message->SetNote("De", "Hinweis");
  Message->SetVersion("fr", 3);
  Message->SetMessage("", "Source");
  EXPECT_EQ(Message->GetTitle("EN").Get(), "Hello");
  EXPECT_EQ(Message->GetNote("dE").Get(), "Hinweis");
  EXPECT_EQ(Message->GetVersion("FR"), 3);
  // GetLanguages is the set of keys used by any per-language value; "" is here only because of the
  // SetMessage call.
  EXPECT_EQ(Message->GetImpl()->GetLanguages(), (std::set<std::string>{"", "DE", "EN", "FR"}));

  // Nothing to remove: nothing stored, nothing reported.
  const int Changes = Owner->Changes;
  // Clearing a value in a language that has none is no change at all: the count stays put and "IT"
  // never becomes a key.
  Message->SetTitle("it", "");
  Message->SetVersion("it", 0);
  EXPECT_EQ(Owner->Changes, Changes);
  EXPECT_EQ(Message->GetImpl()->GetLanguages().count("IT"), 0u);

  // Removing a value reports it; the key stays while another value uses it.
  Message->SetTitle("EN", "");
  // Each removal counts one change, three in all; afterwards only "" is left, because the source
  // message still uses it.
  Message->SetNote("de", "");
  Message->SetVersion("Fr", 0);
  EXPECT_EQ(Owner->Changes, Changes + 3);
  EXPECT_EQ(Message->GetImpl()->GetLanguages(), (std::set<std::string>{""}));
  // A removed value reads back as the empty text or as version 0, the same as one never set.
  EXPECT_EQ(Message->GetTitle("en").Get(), "");
  EXPECT_EQ(Message->GetVersion("fr"), 0);

  // The same value again is a change all the same.
  Message->SetMessage("", "Source");
  Message->SetLabel(Message->GetLabel());
  Message->SetComment(Message->GetComment());
  Message->SetID(Message->GetID());
  EXPECT_EQ(Owner->Changes, Changes + 7);

  // Zero removes a version, but a negative version is stored as given and read back unchanged.
  Message->SetVersion("", -5);
  EXPECT_EQ(Message->GetVersion(""), -5);
}

// Title and note turn each CRLF into one space: "One\r\nTwo\r\n" becomes "One Two ", and
// "\r\nA\r\n\r\nB" becomes " A  B". The message text keeps its breaks.
TEST_F(MessageTest, TitleAndNoteComeWithoutLineBreaksTheMessageTextWithThem) {
  TMessagePointer Message = AddMessage();
  Message->SetTitle("", "One\r\nTwo\r\n");
  Message->SetNote("DE", "\r\nA\r\n\r\nB");
  Message->SetMessage("", "One\r\nTwo\r\n");
  EXPECT_EQ(Message->GetTitle("").Get(), "One Two ");
  EXPECT_EQ(Message->GetNote("de").Get(), " A  B");
  EXPECT_EQ(Message->GetMessage("").Get(), "One\r\nTwo\r\n");
}

// Texts enter the model as it holds them, so that every saved value opens
// again unchanged; language keys must be empty or two ASCII letters.
TEST_F(MessageTest, ValuesEnterTheModelInItsOwnForm) {
  TMessagePointer Message = AddMessage();
  // Each case pairs an input with the form the model stores. The same form is expected from
  // message text, comment and label.
  const struct {
    std::string Given;
    std::string Stored;
  } Cases[] = {
      {"a\nb", "a\r\nb"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\r\n\nb\n\r", "a\r\n\r\nb\r\n\r\n"},
      {"a\x01"
       "b\x1F",
       "ab"},
      {"\xEF\xBF\xBE"
       "c",
       "c"},
      {"\xC3(", "\xEF\xBF\xBD("},
      {"\xF0\x9F\x98\x80 \xC3\xA9", "\xF0\x9F\x98\x80 \xC3\xA9"},
  };
  // Line-break trace for the third case: "\r\n" stays one break, a lone "\n" becomes "\r\n", and
  // "\n\r" at the end becomes two breaks, giving "a\r\n\r\nb\r\n\r\n".
  for (const auto& Case : Cases) {
    Message->SetMessage("", Case.Given);
    EXPECT_EQ(Message->GetMessage("").Get(), Case.Stored) << Case.Given;
    Message->SetComment(Case.Given);
    EXPECT_EQ(Message->GetComment().Get(), Case.Stored) << Case.Given;
    Message->SetLabel(Case.Given);
    EXPECT_EQ(Message->GetLabel().Get(), Case.Stored) << Case.Given;
  }
  // The ID drops the leading control byte but keeps the trailing byte. So IDs are not put through
  // the same filter as texts.
  Message->SetID("\x02Hello\x7F");
  EXPECT_EQ(Message->GetID(), "Hello\x7F");

  // Keys that are refused: three letters, one letter, a digit first, bytes outside ASCII, and a
  // letter with a hyphen.
  for (const std::string Lang : {"deu", "d", "1x", "\xC3\xA9", "d-"}) {
    const std::string Error = "'" + Lang + "' is an invalid language code.";
    EXPECT_INVARIANT(Message->SetTitle(Lang, "x"), "IsLanguageCode(Lang)", Error);
    EXPECT_INVARIANT(Message->SetMessage(Lang, "x"), "IsLanguageCode(Lang)", Error);
    EXPECT_INVARIANT(Message->SetNote(Lang, "x"), "IsLanguageCode(Lang)", Error);
    EXPECT_INVARIANT(Message->SetVersion(Lang, 1), "IsLanguageCode(Lang)", Error);
    // A refused set stores nothing. Getters take the bad key without raising and return the empty
    // text.
    EXPECT_EQ(Message->GetTitle(Lang).Get(), "");
  }
}

TEST_F(MessageTest, LinksNameOtherMessagesOfTheProject) {
  TMessagePointer Target = AddMessage();
  TMessagePointer Message = AddMessage();
  // Zero and every negative value mean "no link": both getters report -1 and both Has checks are
  // false.
  for (int Value : {0, -1, -100}) {
    Message->SetTitleLink(Value);
    Message->SetMessageLink(Value);
    EXPECT_EQ(Message->GetTitleLink(), -1);
    EXPECT_EQ(Message->GetMessageLink(), -1);
    EXPECT_FALSE(Message->HasTitleLink());
    EXPECT_FALSE(Message->HasMessageLink());
  }
  const int Changes = Owner->Changes;
  // A link to an existing message of the project is kept, and each of the two setters reports one
  // change.
  Message->SetTitleLink(Target->GetIDRef());
  Message->SetMessageLink(Target->GetIDRef());
  EXPECT_EQ(Owner->Changes, Changes + 2);
  EXPECT_TRUE(Message->HasTitleLink());
  EXPECT_EQ(Message->GetMessageLink(), Target->GetIDRef());

  // GetFreeIDRef gives a number that no message of the project uses, so linking to it must fail.
  const int Missing = Impl().GetFreeIDRef();
  const std::string Invalid =
      "Trying to set an invalid link. Link=" + std::to_string(Missing) + ".";
  const std::string Self =
      "Cannot link to itself. Link=" + std::to_string(Message->GetIDRef()) + ".";
  // The project-membership check comes first; a link to the message's own IDRef passes it and is
  // then refused by the self-link check.
  EXPECT_INVARIANT(Message->SetTitleLink(Missing),
                   "MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(MessageIDRef)",
                   Invalid);
  EXPECT_INVARIANT(Message->SetMessageLink(Missing),
                   "MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(MessageIDRef)",
                   Invalid);
  EXPECT_INVARIANT(Message->SetTitleLink(Message->GetIDRef()), "MessageIDRef!=MIDRef", Self);
  EXPECT_INVARIANT(Message->SetMessageLink(Message->GetIDRef()), "MessageIDRef!=MIDRef", Self);
  // Confirms that the last raised invariant came from SetMessageLink, not from the title setter
  // checked just before.
  EXPECT_EQ(TestSupport::LastFatalCall().Function, "TMessageImpl::SetMessageLink");
  // The refused sets left the earlier valid title link in place.
  EXPECT_EQ(Message->GetTitleLink(), Target->GetIDRef());
}

TEST_F(MessageTest, IDsAreTrimmedAndUniqueInTheProjectWithoutRegardToCase) {
  TMessagePointer Message = AddMessage();
  TMessagePointer Other = AddMessage();
  // The second added message is named Message2. The duplicate-ID case below depends on that name.
  ASSERT_EQ(Other->GetID(), "Message2");
  const int Changes = Owner->Changes;
  // Trimming removes the leading blanks and tab and the trailing two-byte sequence, leaving
  // "Greeting". The rename is one change.
  Message->SetID(" \t Greeting\xC2\xA0");
  EXPECT_EQ(Message->GetID(), "Greeting");
  EXPECT_EQ(Owner->Changes, Changes + 1);
  // Re-keyed in the list's index and in the project's registry.
  EXPECT_EQ(List->Get("GREETING")->GetIDRef(), Message->GetIDRef());
  EXPECT_INVARIANT(List->Get("Message1"), "it!=MMessageMap.end()",
                   "There is no message with ID='Message1'.");
  EXPECT_TRUE(Impl().ContainsMessage("greeting"));
  EXPECT_FALSE(Impl().ContainsMessage("Message1"));

  // An ID that trims to nothing is refused before any uniqueness check.
  EXPECT_INVARIANT(Message->SetID(" \r\n "), "!TrimmedID.empty()", "ID cannot be an empty string.");
  // The duplicate check runs on the trimmed ID and ignores case, so " message2" clashes with
  // Message2.
  EXPECT_INVARIANT(Message->SetID(" message2"),
                   "!MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(TrimmedID)",
                   "The ID='message2' has already been used.");
  // The registry ignores case, so the message's own ID in other letters counts as used.
  EXPECT_INVARIANT(Message->SetID("GREETING"),
                   "!MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(TrimmedID)",
                   "The ID='GREETING' has already been used.");
  // Every refused SetID above left the ID as it was.
  EXPECT_EQ(Message->GetID(), "Greeting");
}

TEST_F(MessageTest, FreeStandingMessageBelongsToNoProject) {
  AddMessage();
  // A free-standing message gets no IDRef (-1) and is in no registry, so it may share an ID with a
  // project message.
  TMessage Free(" Message1 ");
  EXPECT_EQ(Free.GetID(), "Message1");
  EXPECT_EQ(Free.GetIDRef(), -1);
  EXPECT_FALSE(Free.HasTitleLink());
  // Without a project there is nothing to check links against: any positive number is stored as
  // given.
  Free.SetTitleLink(12345);
  Free.SetMessageLink(1);
  EXPECT_EQ(Free.GetTitleLink(), 12345);
  Free.SetID("message1");
  EXPECT_EQ(Free.GetID(), "message1");
  // Building the element needs an owner, so a free-standing message cannot produce one.
  EXPECT_INVARIANT(Free.GetImpl()->GetElement(), "MOwner!=NULL",
                   "Cannot call this method if not Owner is set.");
  EXPECT_INVARIANT(TMessage("\t"), "!TrimmedID.empty()", "ID cannot be an empty string.");
  // Wrapping a null implementation is refused.
  EXPECT_INVARIANT(TMessage(static_cast<TMessageImpl*>(nullptr)), "Impl!=NULL",
                   "Invalid parameter value.");
}

TEST_F(MessageTest, CopyOfAMessageIsFreeStanding) {
  TMessagePointer Target = AddMessage();
  TMessagePointer Message = AddMessage();
  Message->SetTitleLink(Target->GetIDRef());
  Message->SetTitle("de", "Titel");
  Message->SetMessage("", "Text\r\nmore");
  Message->SetNote("", "Note");
  Message->SetVersion("DE", 4);
  Message->SetLabel("Label");
  Message->SetComment("Comment");
  // A copy keeps the ID, links and every per-language value, but gets IDRef -1 and no owner.
  TMessage Copy(*Message);
  EXPECT_EQ(Copy.GetIDRef(), -1);
  EXPECT_EQ(Copy.GetID(), Message->GetID());
  EXPECT_EQ(Copy.GetTitleLink(), Target->GetIDRef());
  EXPECT_EQ(Copy.GetMessageLink(), -1);
  EXPECT_EQ(Copy.GetTitle("DE").Get(), "Titel");
  EXPECT_EQ(Copy.GetMessage("").Get(), "Text\r\nmore");
  EXPECT_EQ(Copy.GetNote("").Get(), "Note");
  EXPECT_EQ(Copy.GetVersion("de"), 4);
  EXPECT_EQ(Copy.GetLabel().Get(), "Label");
  EXPECT_EQ(Copy.GetComment().Get(), "Comment");

  // Edits to the copy are not reported, and it may take an ID the project already uses.
  const int Changes = Owner->Changes;
  Copy.SetTitle("de", "Anders");
  Copy.SetID(Target->GetID());
  EXPECT_EQ(Owner->Changes, Changes);
  // The original keeps its own title, so copy and original do not share their value maps.
  EXPECT_EQ(Message->GetTitle("de").Get(), "Titel");

  // Assigning one free-standing message to another copies every value.
  TMessage Other("Other");
  // Assigning between free-standing messages copies the ID and all values; IDRef stays -1.
  Other = Copy;
  EXPECT_EQ(Other.GetID(), Target->GetID());
  EXPECT_EQ(Other.GetTitle("de").Get(), "Anders");
  EXPECT_EQ(Other.GetIDRef(), -1);
}

// The assignment reports the change: an editor that edits a copy and assigns
// it back has no other way to, and the list's cached element would else be
// saved in place of the new values.
TEST_F(MessageTest, AssigningIntoAMessageOfAListReKeysItAndReportsTheChange) {
  TMessagePointer Target = AddMessage();
  TMessagePointer Message = AddMessage();
  Message->SetVersion("", 3);
  TMessage Values("Renamed");
  Values.SetMessageLink(Target->GetIDRef());
  Values.SetTitle("", "Title");
  const int IDRef = Message->GetIDRef();
  // The element is built here first, so the check below shows that the assignment drops the cached
  // element.
  Message->GetImpl()->GetElement(); // cached
  const int Changes = Owner->Changes;
  *Message = Values;
  EXPECT_EQ(Owner->Changes, Changes + 1);
  // The rebuilt element carries the new title, not the cached one.
  EXPECT_NE(ElementText(*Message->GetImpl()->GetElement()).find("Title"), std::string::npos);
  // The IDRef is the message's identity in the project and survives the assignment. The ID, links
  // and values are replaced.
  EXPECT_EQ(Message->GetIDRef(), IDRef);
  EXPECT_EQ(Message->GetID(), "Renamed");
  EXPECT_EQ(Message->GetMessageLink(), Target->GetIDRef());
  EXPECT_EQ(Message->GetTitle("").Get(), "Title");
  // The maps are replaced whole.
  EXPECT_EQ(Message->GetVersion(""), 0);
  // The assignment re-keys both the list index and the project registry from Message2 to Renamed.
  EXPECT_EQ(List->Get("renamed")->GetIDRef(), IDRef);
  EXPECT_TRUE(Impl().ContainsMessage("RENAMED"));
  EXPECT_FALSE(Impl().ContainsMessage("Message2"));

  // The ID stays the message's current one, and the assignment is refused on the title link to a
  // number unused in the project.
  TMessage BadLink("Renamed");
  BadLink.SetTitleLink(Impl().GetFreeIDRef());
  EXPECT_INVARIANT(*Message = BadLink,
                   "MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(RightSide."
                   "MTitleLink)",
                   "Trying to set an invalid link. Link=" + std::to_string(BadLink.GetTitleLink()) +
                       ".");
  TMessage SelfLink("Renamed");
  SelfLink.SetMessageLink(IDRef);
  EXPECT_INVARIANT(*Message = SelfLink, "RightSide.MMessageLink!=MIDRef",
                   "Cannot link to itself. Link=" + std::to_string(IDRef) + ".");
  // Target still holds Message1, so assigning a message with that ID is refused by the project
  // registry.
  EXPECT_INVARIANT(*Message = TMessage(Target->GetID()),
                   "!MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(TrimmedID)",
                   "The ID='Message1' has already been used.");
}

TEST_F(MessageTest, ErasedMessageFreesItsID) {
  AddMessage();
  // Erasing frees the ID in the project registry. The next added message is given Message1 again.
  List->Erase(0);
  EXPECT_FALSE(Impl().ContainsMessage("Message1"));
  EXPECT_EQ(AddMessage()->GetID(), "Message1");
}

// ---------------------------------------------------------------------------
// The Message element

TEST_F(MessageTest, ElementOfTheExampleMessageIsPinned) {
  // In the pinned element, attributes go IDRef then ID. Children go by kind (Title, Msg, Version),
  // with the source value first and without Lang. Language keys are written upper-case.
  TMessagePointer Message = AddMessage();
  Message->SetTitle("", "Save changes?");
  Message->SetMessage("", "The file has changed.");
  Message->SetTitle("de", "\xC3\x84nderungen speichern?");
  Message->SetVersion("", 2);
  Message->SetVersion("de", 1);
  const std::string IDRef = std::to_string(Message->GetIDRef());
  EXPECT_EQ(ElementText(*Message->GetImpl()->GetElement()),
            "<Message IDRef=\"" + IDRef +
                "\" ID=\"Message1\">"
                "<Title>Save changes?</Title>"
                "<Title Lang=\"DE\">\xC3\x84nderungen speichern?</Title>"
                "<Msg>The file has changed.</Msg>"
                "<Version Value=\"2\"/>"
                "<Version Value=\"1\" Lang=\"DE\"/>"
                "</Message>");
}

// Attribute order is IDRef, ID, TitleLink, MsgLink, Label, and the label's markup characters are
// written as entities.
TEST_F(MessageTest, ElementWithEveryFieldIsPinned) {
  TMessagePointer Target = AddMessage();
  TMessagePointer Message = AddMessage();
  Message->SetTitleLink(Target->GetIDRef());
  Message->SetMessageLink(Target->GetIDRef());
  Message->SetLabel("A <label> & \"more\"");
  // The title is stored with its break already turned into a space, so it is written as plain
  // text.
  Message->SetTitle("fr", "Deux\r\nlignes");
  // Text with line breaks, or with leading or trailing spaces, is written as CDATA in these cases.
  // Breaks are written as "\n" and read back as "\r\n".
  Message->SetMessage("FR", "Ligne 1\r\nLigne 2");
  Message->SetNote("fr", "Note\r\n");
  Message->SetNote("", "Source note");
  // A language with a version alone gets its Version child alone.
  Message->SetVersion("it", 7);
  Message->SetVersion("", -5);
  Message->SetComment("  spaced  ");
  const std::string IDRef = std::to_string(Message->GetIDRef());
  const std::string Link = std::to_string(Target->GetIDRef());
  EXPECT_EQ(ElementText(*Message->GetImpl()->GetElement()),
            "<Message IDRef=\"" + IDRef + "\" ID=\"Message2\" TitleLink=\"" + Link +
                "\" MsgLink=\"" + Link +
                "\" Label=\"A &lt;label&gt; &amp; &quot;more&quot;\">"
                "<Title Lang=\"FR\">Deux lignes</Title>"
                "<Msg Lang=\"FR\"><![CDATA[Ligne 1\nLigne 2]]></Msg>"
                "<Note>Source note</Note>"
                "<Note Lang=\"FR\"><![CDATA[Note ]]></Note>"
                "<Version Value=\"7\" Lang=\"IT\"/>"
                "<Comment><![CDATA[  spaced  ]]></Comment>"
                "</Message>");
}

TEST_F(MessageTest, ElementIsCachedUntilTheNextChange) {
  TMessagePointer Message = AddMessage();
  // Asking twice without a change returns the same element pointer.
  XML::TElement* Element = Message->GetImpl()->GetElement();
  EXPECT_EQ(Message->GetImpl()->GetElement(), Element);
  // A change drops the cache, and the next call builds an element that includes the new note.
  Message->SetNote("", "N");
  EXPECT_NE(ElementText(*Message->GetImpl()->GetElement()).find("<Note>N</Note>"),
            std::string::npos);
}

// What the reader makes of well-formed elements that the writer would not
// write so.
TEST_F(MessageTest, ReaderTakesChildrenInDocumentOrder) {
  // The reader trims the ID, keeps the label as it is, and ignores unknown attributes, unknown or
  // lower-case elements, and loose text.
  std::unique_ptr<TranslationImpl::TMessageListImpl> Read =
      ReadList("<MessageList IDRef=\"100\">"
               "<Message IDRef=\"101\" ID=\"  Spaced \" Other=\"x\" Label=\" L \">"
               "<Comment><![CDATA[ first ]]></Comment>"
               "<Title>Source</Title><Title Lang=\"de\">eins</Title><Title Lang=\"DE\">zwei</Title>"
               "<Msg Lang=\"fr\">un</Msg><Msg Lang=\"FR\"></Msg>"
               "<Note Lang=\"\">Note</Note>"
               "<Version Value=\"0\" Lang=\"IT\"/><Version Value=\"3\"/><Version Value=\"4\"/>"
               "<Unknown Lang=\"XYZ\">x</Unknown><title>ignored</title>"
               "<Comment>second</Comment>text"
               "</Message></MessageList>");
  ASSERT_EQ(Read->Count(), 1);
  TMessagePointer Message = Read->Get(0);
  EXPECT_EQ(Message->GetIDRef(), 101);
  EXPECT_EQ(Message->GetID(), "Spaced");
  EXPECT_EQ(Message->GetLabel().Get(), " L ");
  // Of the two Comment children, the first is the one kept.
  EXPECT_EQ(Message->GetComment().Get(), " first ");
  EXPECT_EQ(Message->GetTitle("").Get(), "Source");
  // Keys are upper-cased on reading, so a later "DE" title overwrites the earlier "de".
  EXPECT_EQ(Message->GetTitle("de").Get(), "zwei");
  // An empty Msg for "FR" removes the earlier "fr" text, and a version of 0 stores nothing. That
  // leaves only "" and "DE" as languages.
  EXPECT_EQ(Message->GetMessage("fr").Get(), "");
  EXPECT_EQ(Message->GetNote("").Get(), "Note");
  // Among repeated source versions, the last one read wins: 4.
  EXPECT_EQ(Message->GetVersion(""), 4);
  EXPECT_EQ(Message->GetImpl()->GetLanguages(), (std::set<std::string>{"", "DE"}));
  EXPECT_EQ(Message->GetTitleLink(), -1);
  EXPECT_TRUE(Impl().ContainsMessage("spaced"));
  // Reading reports no changes. Writing the message back gives the normalised element.
  EXPECT_EQ(Owner->Changes, 0);
  EXPECT_EQ(ElementText(*Message->GetImpl()->GetElement()),
            "<Message IDRef=\"101\" ID=\"Spaced\" Label=\" L \"><Title>Source</Title>"
            "<Title Lang=\"DE\">zwei</Title><Note>Note</Note><Version Value=\"4\"/>"
            "<Comment><![CDATA[ first ]]></Comment></Message>");
}

TEST_F(MessageTest, WrittenElementReadsBackInAnotherProject) {
  TMessagePointer Target = AddMessage();
  TMessagePointer Message = AddMessage();
  Message->SetTitleLink(Target->GetIDRef());
  Message->SetLabel("Label\r\n2");
  Message->SetTitle("", " Title ");
  Message->SetMessage("de", "\tText\r\n\r\n");
  Message->SetVersion("DE", 9);
  Message->SetComment("C");
  const std::string Text = ElementText(*Message->GetImpl()->GetElement());

  // A second project starts its own IDRef registry, so the written IDRef is free there.
  TestSupport::TScratchFolder Other;
  Translation::TTranslationProject OtherProject(Other / "o.ctrprj", "en");
  TCountingOwner OtherOwner(*OtherProject.GetImpl());
  TranslationImpl::TMessageListImpl OtherList(&OtherOwner);
  // Reading takes the list that will own the message and the parsed element. The title link is
  // kept even though Target is not in this project.
  TranslationImpl::TMessageImpl Read(&OtherList, ParseElement(Text));
  EXPECT_EQ(Read.GetIDRef(), Message->GetIDRef());
  EXPECT_EQ(Read.GetID(), Message->GetID());
  EXPECT_EQ(Read.GetTitleLink(), Target->GetIDRef());
  EXPECT_EQ(Read.GetLabel(), Message->GetLabel());
  EXPECT_EQ(Read.GetTitle(""), Message->GetTitle(""));
  // Through CDATA, the tab and both trailing breaks survive the round trip.
  EXPECT_EQ(Read.GetMessage("de").Get(), "\tText\r\n\r\n");
  EXPECT_EQ(Read.GetVersion("de"), 9);
  EXPECT_EQ(Read.GetComment().Get(), "C");

  // In its own project the number is taken.
  EXPECT_RAISED(
      TranslationImpl::TMessageImpl(List.get(), ParseElement(Text)), Translation::EInvalidFile,
      "Duplicating IDRef for Message. IDRef='" + std::to_string(Message->GetIDRef()) + "'.",
      "InvalidFile", "Include/Cpp/Translation/Impl/ExceptionUtils");
}

// Each malformed element is refused with its own message, and a refused
// message leaves the project's registries as it found them.
TEST_F(MessageTest, MalformedElementsAreRefused) {
  TMessagePointer Existing = AddMessage();
  Existing->SetID("Existing");
  const std::string Used = std::to_string(Existing->GetIDRef());
  const std::string ListIDRef = std::to_string(List->GetIDRef());
  // The free number serves as the new message's IDRef, so only the defect under test can make
  // reading fail.
  const int Free = Impl().GetFreeIDRef();
  const std::string Own = std::to_string(Free);
  // Start is a valid opening tag that the link and child cases extend.
  const std::string Start = "<Message IDRef=\"" + Own + "\" ID=\"New\"";
  // The IDRef cases show a strict parse: empty, trailing-space and too-large values are not
  // numbers, and "-007" is read as -7 and refused as out of range. A list's IDRef counts as taken
  // too.
  const struct {
    std::string Text;
    std::string Error;
  } Cases[] = {
      {"<message IDRef=\"" + Own + "\" ID=\"New\"/>",
       "Message element expected, got 'message' element."},
      {"<Message ID=\"New\"/>", "Message element is missing IDRef attribute."},
      {"<Message IDRef=\"x\" ID=\"New\"/>",
       "The Message element's IDRef attribute was not a number."},
      {"<Message IDRef=\"\" ID=\"New\"/>",
       "The Message element's IDRef attribute was not a number."},
      {"<Message IDRef=\"5 \" ID=\"New\"/>",
       "The Message element's IDRef attribute was not a number."},
      {"<Message IDRef=\"99999999999\" ID=\"New\"/>",
       "The Message element's IDRef attribute was not a number."},
      {"<Message IDRef=\"0\" ID=\"New\"/>", "IDRef attribute (0) was out of range."},
      {"<Message IDRef=\"-007\" ID=\"New\"/>", "IDRef attribute (-7) was out of range."},
      {"<Message IDRef=\"" + Used + "\" ID=\"New\"/>",
       "Duplicating IDRef for Message. IDRef='" + Used + "'."},
      {"<Message IDRef=\"" + ListIDRef + "\" ID=\"New\"/>",
       "Duplicating IDRef for Message. IDRef='" + ListIDRef + "'."},
      {"<Message IDRef=\"" + Own + "\"/>", "Message element is missing ID attribute."},
      {"<Message IDRef=\"" + Own + "\" ID=\" \t \"/>", "Message ID is empty."},
      {"<Message IDRef=\"" + Own + "\" ID=\" EXISTING \"/>",
       "Duplicating Message ID. ID='EXISTING'."},
      {"<Message IDRef=\"" + Own + "\" ID=\"existing\" TitleLink=\"0\"/>",
       "Duplicating Message ID. ID='existing'."},
      {Start + " TitleLink=\"x\"/>", "The Message element's TitleLink attribute was not a number."},
      {Start + " TitleLink=\"0\"/>", "TitleLink attribute (0) was out of range."},
      {Start + " TitleLink=\"-1\"/>", "TitleLink attribute (-1) was out of range."},
      {Start + " TitleLink=\"" + Own + "\"/>", "TitleLink (" + Own + ") can not link to itself."},
      {Start + " MsgLink=\"1.5\"/>", "The Message element's MsgLink attribute was not a number."},
      {Start + " MsgLink=\"-3\"/>", "MsgLink attribute (-3) was out of range."},
      {Start + " MsgLink=\"" + Own + "\"/>", "MsgLink (" + Own + ") can not link to itself."},
      {Start + "><Title Lang=\"deu\">x</Title></Message>", "'deu' is an invalid language code."},
      {Start + "><Msg Lang=\"d1\">x</Msg></Message>", "'d1' is an invalid language code."},
      {Start + "><Note Lang=\"\xC3\xA9\">x</Note></Message>",
       "'\xC3\xA9' is an invalid language code."},
      {Start + "><Version Lang=\"DE\"/></Message>", "Version element is missing Value attribute."},
      {Start + "><Version/></Message>", "Version element is missing Value attribute."},
      {Start + "><Version Value=\"x\"/></Message>",
       "The Version element's Value attribute was not a number."},
      {Start + "><Version Value=\"-1\" Lang=\"DE\"/></Message>",
       "Value attribute (-1) was out of range."},
      {Start + "><Version Value=\"1\" Lang=\"D\"/></Message>", "'D' is an invalid language code."},
  };
  // Each case must throw. A throw must not leave "New" or the free IDRef registered in the
  // project.
  for (const auto& Case : Cases) {
    try {
      TranslationImpl::TMessageImpl Read(List.get(), ParseElement(Case.Text));
      ADD_FAILURE() << "read: " << Case.Text;
    } catch (const Translation::EInvalidFile& Error) {
      EXPECT_EQ(std::string(Error.what()), Case.Error) << Case.Text;
    }
    EXPECT_FALSE(Impl().ContainsMessage("New")) << Case.Text;
    EXPECT_FALSE(Impl().ContainsIDRef(Free)) << Case.Text;
  }
  EXPECT_TRUE(Impl().ContainsMessage("Existing"));
  // No refused read adds to the change count.
  EXPECT_EQ(Owner->Changes, 2);
}

TEST_F(MessageTest, ReadingConstructorNeedsAnOwner) {
  // Both the reading constructor and the ID constructor require an owning list.
  EXPECT_INVARIANT(TMessageImpl(nullptr, ParseElement("<Message/>")), "Owner!=NULL",
                   "Invalid parameter.");
  EXPECT_INVARIANT(TMessageImpl(nullptr, std::string("ID")), "Owner!=NULL", "Invalid parameter.");
}

} // namespace
} // namespace MessageTests
