// Message lists: adding, copying in, erasing and swapping messages, the index
// by ID, the MessageList element, and lists of the project and of forms
// through a real project file.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/MessageImpl.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "tests/Translation/MessageFixture.h"
#include "tests/support/FatalStandIn.h"

using Translation::TMessage;
using Translation::TMessageListPointer;
using Translation::TMessagePointer;
using TranslationImpl::TMessageListImpl;

namespace MessageTests {
namespace {

using MessageListTest = MessageFixture;

// Gives the decimal text of Value, used to build expected attributes and error messages.
std::string Number(int Value) {
  return std::to_string(Value);
}

TEST_F(MessageListTest, NewListIsEmptyWithANumberNotUsedBefore) {
  // GetFreeIDRef is read before the list exists; the new list must take a number above it.
  const int Before = Impl().GetFreeIDRef();
  std::unique_ptr<TMessageListImpl> List = NewList();
  EXPECT_GT(List->GetIDRef(), Before);
  EXPECT_EQ(List->Count(), 0);
  EXPECT_EQ(List->GetLabel(), "");
  EXPECT_EQ(List->GetComment(), "");
  // With no label, comment or messages, the compact element carries only IDRef and closes at once.
  EXPECT_EQ(ElementText(*List->GetElement()),
            "<MessageList IDRef=\"" + Number(List->GetIDRef()) + "\"/>");
  // Creating a list reports no change to its owner.
  EXPECT_EQ(Owner->Changes, 0);
  // A null owner, or a public list wrapping a null implementation, fails its invariant with the
  // condition and message shown.
  EXPECT_INVARIANT(TMessageListImpl(nullptr), "Owner!=NULL", "Invalid parameter.");
  EXPECT_INVARIANT(Translation::TMessageList(nullptr), "Impl!=NULL", "Invalid parameter value.");
}

// A new ID is the first MessageN the project does not hold. Trace: List gets Message1, and Other
// gets Message2 and Message3. Other's first message is renamed to y, which frees Message2. Its
// second is renamed to z and then to "message3 ", which still holds Message3. So List's next two
// adds give Message2 and Message4.
TEST_F(MessageListTest, AddTakesTheFirstIDTheProjectDoesNotHold) {
  std::unique_ptr<TMessageListImpl> List = NewList();
  std::unique_ptr<TMessageListImpl> Other = NewList();
  List->Add();
  Other->Add();
  Other->Add();
  Other->Get(0)->SetID("y");
  Other->Get(1)->SetID("z");
  Other->Get(1)->SetID("message3 ");
  // Six changes: three adds and three renames, each reported once, though the two lists are
  // different.
  EXPECT_EQ(Owner->Changes, 6);
  List->Add();
  List->Add();
  EXPECT_EQ(List->Get(1)->GetID(), "Message2");
  EXPECT_EQ(List->Get(2)->GetID(), "Message4");
  // The two further adds bring the count to eight.
  EXPECT_EQ(Owner->Changes, 8);
  // Each new message has a number no item held, registered with the project.
  EXPECT_TRUE(Impl().ContainsMessage(List->Get(2)->GetIDRef()));
  // The project resolves the new message's number to the same message.
  EXPECT_EQ(Impl().GetMessageFromIDRef(List->Get(2)->GetIDRef())->GetID(), "Message4");
  EXPECT_NE(List->Get(1)->GetIDRef(), List->Get(2)->GetIDRef());
}

// A setter reports a change only when the new value differs from the stored one.
TEST_F(MessageListTest, LabelAndCommentChangeOnlyWhenDifferent) {
  std::unique_ptr<TMessageListImpl> List = NewList();
  List->SetLabel("");
  List->SetComment("");
  EXPECT_EQ(Owner->Changes, 0);
  List->SetLabel("Dialogs");
  List->SetComment("Line\nbreak");
  EXPECT_EQ(Owner->Changes, 2);
  // An LF line end comes back as CR LF.
  EXPECT_EQ(List->GetComment(), "Line\r\nbreak");
  // The text as the model holds it equals the stored one.
  List->SetLabel("Dialogs");
  List->SetComment("Line\r\nbreak");
  // Both the CR LF form and the LF form equal the stored comment, so neither call counts as a
  // change.
  List->SetComment("Line\nbreak");
  EXPECT_EQ(Owner->Changes, 2);
  // Label comparison is case-sensitive, so "dialogs" is one more change.
  List->SetLabel("dialogs");
  EXPECT_EQ(Owner->Changes, 3);
  EXPECT_EQ(List->GetLabel(), "dialogs");
}

TEST_F(MessageListTest, SwapExchangesTwoMessagesAndAlwaysReports) {
  std::unique_ptr<TMessageListImpl> List = NewList();
  for (int Index = 0; Index < 3; ++Index)
    List->Add();
  const int Changes = Owner->Changes;
  // Swapping an index with itself still reports one change and leaves the order as it was.
  List->Swap(1, 1);
  EXPECT_EQ(Owner->Changes, Changes + 1);
  EXPECT_EQ(List->Get(1)->GetID(), "Message2");
  List->Swap(2, 0);
  EXPECT_EQ(List->Get(0)->GetID(), "Message3");
  EXPECT_EQ(List->Get(2)->GetID(), "Message1");
  // The look-up by ID ignores case and follows the swap.
  EXPECT_EQ(List->Get("message3")->GetIDRef(), List->Get(0)->GetIDRef());
  EXPECT_NE(ElementText(*List->GetElement()).find("ID=\"Message3\""), std::string::npos);
  // The element lists the messages in their present order, so Message3 now comes before Message1.
  EXPECT_LT(ElementText(*List->GetElement()).find("Message3"),
            ElementText(*List->GetElement()).find("Message1"));
}

TEST_F(MessageListTest, IndexesOutOfRangeAreFatal) {
  std::unique_ptr<TMessageListImpl> List = NewList();
  List->Add();
  List->Add();
  // Each case holds the call, the condition text, the message, and the function that must report
  // the failure.
  const struct {
    std::function<void()> Call;
    std::string Condition;
    std::string Message;
    std::string Function;
  } Cases[] = {
      {[&] { List->Get(2); }, "Index>=0&&Index<Count()", "Index (2) out of bounds.",
       "TMessageListImpl::Get"},
      {[&] { List->Get(-1); }, "Index>=0&&Index<Count()", "Index (-1) out of bounds.",
       "TMessageListImpl::Get"},
      {[&] { List->Erase(-1); }, "Index>=0&&Index<Count()", "Index (-1) out of bounds.",
       "TMessageListImpl::Erase"},
      {[&] { List->Erase(2); }, "Index>=0&&Index<Count()", "Index (2) out of bounds.",
       "TMessageListImpl::Erase"},
      {[&] { List->Swap(2, 0); }, "Index1>=0&&Index1<Count()", "Index (2) out of bounds.",
       "TMessageListImpl::Swap"},
      {[&] { List->Swap(0, -1); }, "Index2>=0&&Index2<Count()", "Index (-1) out of bounds.",
       "TMessageListImpl::Swap"},
      {[&] { List->Get("Message3"); }, "it!=MMessageMap.end()",
       "There is no message with ID='Message3'.", "TMessageListImpl::Get"},
      {[&] { List->EraseFromMessageMap("x"); }, "it!=MMessageMap.end()",
       "There is no message with ID='x'.", "TMessageListImpl::EraseFromMessageMap"},
  };
  // With Count() at 2, index 2 is one past the end and -1 is below it. The ID look-ups fail the
  // map check instead.
  for (const auto& Case : Cases) {
    EXPECT_INVARIANT(Case.Call(), Case.Condition, Case.Message);
    // LastFatalCall records where the last fatal check was raised; every case must come from the
    // list's own file.
    EXPECT_EQ(TestSupport::LastFatalCall().Function, Case.Function);
    EXPECT_EQ(TestSupport::LastFatalCall().File, "Include/Cpp/Translation/Impl/MessageListImpl");
  }
  // None of the refused calls added or removed a message.
  EXPECT_EQ(List->Count(), 2);
}

TEST_F(MessageListTest, EraseResetsLinksToTheMessageAndFreesItsID) {
  // These lists belong to the project itself, so erasing from one must also reach links held in
  // the other.
  TMessageListPointer List = Project->AddMessageList();
  TMessageListPointer Other = Project->AddMessageList();
  List->Add();
  List->Add();
  Other->Add();
  const int Erased = List->Get(0)->GetIDRef();
  List->Get(1)->SetTitleLink(Erased);
  Other->Get(0)->SetMessageLink(Erased);
  Other->Get(0)->SetTitleLink(List->Get(1)->GetIDRef());
  // Erasing message 0 resets each link to it, within its own list and across lists, to -1.
  List->Erase(0);
  EXPECT_EQ(List->Count(), 1);
  EXPECT_EQ(List->Get(0)->GetTitleLink(), -1);
  EXPECT_EQ(Other->Get(0)->GetMessageLink(), -1);
  // A link to the surviving message keeps its value.
  EXPECT_EQ(Other->Get(0)->GetTitleLink(), List->Get(0)->GetIDRef());
  EXPECT_FALSE(Impl().ContainsMessage(Erased));
  EXPECT_FALSE(Impl().ContainsIDRef(Erased));
  // Both the number and the ID of the erased message leave the project's registries.
  EXPECT_FALSE(Impl().ContainsMessage("Message1"));
  EXPECT_INVARIANT(List->GetImpl()->Get("Message1"), "it!=MMessageMap.end()",
                   "There is no message with ID='Message1'.");
  // Message1 is free again and Message2 is still held, so the next add takes Message1.
  List->Add();
  EXPECT_EQ(List->Get(1)->GetID(), "Message1");
}

// EraseAll on a list outside the project still unregisters its messages, and it does so without a
// change count.
TEST_F(MessageListTest, EraseAllUnregistersEveryMessageWithoutReporting) {
  std::unique_ptr<TMessageListImpl> List = NewList();
  TMessageListPointer Other = Project->AddMessageList();
  List->Add();
  List->Add();
  Other->Add();
  Other->Get(0)->SetTitleLink(List->Get(1)->GetIDRef());
  const int First = List->Get(0)->GetIDRef();
  const int Changes = Owner->Changes;
  List->EraseAll();
  EXPECT_EQ(Owner->Changes, Changes);
  EXPECT_EQ(List->Count(), 0);
  EXPECT_FALSE(Impl().ContainsIDRef(First));
  EXPECT_FALSE(Impl().ContainsMessage("Message2"));
  // The project list's link to an erased message is reset as well.
  EXPECT_EQ(Other->Get(0)->GetTitleLink(), -1);
}

TEST_F(MessageListTest, AddWithAMessageCopiesItsValuesUnderANewNumber) {
  std::unique_ptr<TMessageListImpl> List = NewList();
  List->Add();
  const int Target = List->Get(0)->GetIDRef();
  // The ID is given with blanks around it; it must be stored trimmed.
  TMessage Values(" Copied ");
  Values.SetTitleLink(Target);
  Values.SetMessageLink(Target);
  Values.SetLabel("Label");
  Values.SetTitle("de", "Titel");
  Values.SetMessage("", "Text");
  Values.SetNote("FR", "Note");
  Values.SetVersion("", 5);
  Values.SetComment("Comment");
  const int Changes = Owner->Changes;
  // The values are copied under a new number above Target, with the links kept as they were.
  List->Add(Values);
  // At least one change is reported; the exact count is not pinned.
  EXPECT_GT(Owner->Changes, Changes);
  ASSERT_EQ(List->Count(), 2);
  TMessagePointer Added = List->Get(1);
  EXPECT_GT(Added->GetIDRef(), Target);
  EXPECT_EQ(Impl().GetMessageFromIDRef(Added->GetIDRef())->GetID(), "Copied");
  EXPECT_EQ(List->Get("COPIED")->GetIDRef(), Added->GetIDRef());
  EXPECT_EQ(Added->GetTitleLink(), Target);
  EXPECT_EQ(Added->GetMessageLink(), Target);
  EXPECT_EQ(Added->GetLabel().Get(), "Label");
  // Language codes compare without case: "de" is set and "DE" is read; "FR" is read as "fr".
  EXPECT_EQ(Added->GetTitle("DE").Get(), "Titel");
  EXPECT_EQ(Added->GetMessage("").Get(), "Text");
  EXPECT_EQ(Added->GetNote("fr").Get(), "Note");
  EXPECT_EQ(Added->GetVersion(""), 5);
  EXPECT_EQ(Added->GetComment().Get(), "Comment");

  // The project already holds the ID "Copied" under another case, so the copy is refused, and the
  // message quotes the ID as given.
  EXPECT_INVARIANT(List->Add(TMessage("copied")),
                   "!MOwner->MOwner->GetTranslationProjectImpl()->ContainsMessage(TrimmedID)",
                   "The ID='copied' has already been used.");
}

// A message list element with the messages of a second one: Message, Comment
// and Message are read in document order and written back with the comment last.
TEST_F(MessageListTest, ElementIsReadInDocumentOrderAndWrittenMessagesFirst) {
  // This element also holds an unknown attribute, lower- and upper-case message tags, a lower-case
  // comment, a second Comment and stray text. None of these is kept.
  std::unique_ptr<TMessageListImpl> List =
      ReadList("<MessageList IDRef=\"50\" Label=\"Errors\" Other=\"x\">"
               "<Message IDRef=\"51\" ID=\"First\"><Title>One</Title></Message>"
               "<Comment>About errors</Comment>"
               "<message IDRef=\"60\" ID=\"lower\"/><MESSAGE/><comment>not this</comment>"
               "<Message IDRef=\"52\" ID=\"Second\" TitleLink=\"51\"/>"
               "<Comment>second comment</Comment>text"
               "</MessageList>");
  // Reading an element reports no change.
  EXPECT_EQ(Owner->Changes, 0);
  EXPECT_EQ(List->GetIDRef(), 50);
  EXPECT_EQ(List->GetLabel(), "Errors");
  // Only the first Comment is read.
  EXPECT_EQ(List->GetComment(), "About errors");
  ASSERT_EQ(List->Count(), 2);
  EXPECT_EQ(List->Get(0)->GetID(), "First");
  EXPECT_EQ(List->Get(1)->GetID(), "Second");
  EXPECT_EQ(List->Get("second")->GetTitleLink(), 51);
  EXPECT_TRUE(Impl().ContainsMessage(52));
  // Element names are case-sensitive, so the lower-case message with IDRef 60 was not read or
  // registered.
  EXPECT_FALSE(Impl().ContainsIDRef(60));
  // When written back, the unknown parts are gone, the messages come first and the single comment
  // comes last.
  EXPECT_EQ(ElementText(*List->GetElement()),
            "<MessageList IDRef=\"50\" Label=\"Errors\">"
            "<Message IDRef=\"51\" ID=\"First\"><Title>One</Title></Message>"
            "<Message IDRef=\"52\" ID=\"Second\" TitleLink=\"51\"/>"
            "<Comment>About errors</Comment>"
            "</MessageList>");
  // The list's element holds copies of its messages' elements.
  EXPECT_NE(List->GetElement()->GetElement(0), List->Get(0)->GetImpl()->GetElement());
  List->Get(0)->SetNote("", "N");
  EXPECT_EQ(Owner->Changes, 1);
  EXPECT_NE(ElementText(*List->GetElement()).find("<Note>N</Note>"), std::string::npos);
}

// The look-up by ID, whether a list read from its element or a new one is
// first searched before its messages change or only after: every message is
// found under its present ID in any case, and none under one it gave up.
TEST_F(MessageListTest, FindingByIDFollowsEveryChangeWhenEverItIsFirstUsed) {
  // Every mix of a read or new list, and of a look-up made before or after the changes, is tried.
  const struct {
    bool Read;
    bool LookedUpFirst;
  } Cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Read) + std::to_string(Case.LookedUpFirst));
    std::unique_ptr<TMessageListImpl> List =
        Case.Read ? ReadList("<MessageList IDRef=\"70\"><Message IDRef=\"71\" ID=\"First\"/>"
                             "<Message IDRef=\"72\" ID=\"Second\"/>"
                             "<Message IDRef=\"73\" ID=\"Third\"/></MessageList>")
                  : NewList();
    if (!Case.Read) {
      for (const char* ID : {"First", "Second", "Third"}) {
        List->Add();
        // A new list gets Message1 to Message3 and renames them First, Second and Third, so
        // Message1 becomes free again.
        List->Get(List->Count() - 1)->SetID(ID);
      }
    }
    if (Case.LookedUpFirst) {
      EXPECT_EQ(List->Get("third")->GetIDRef(), List->Get(2)->GetIDRef());
    }
    // "Renamed" is stored trimmed, and First is erased. Message1 is free in both kinds of list, so
    // the plain add takes it, and the copy adds "Copied".
    List->Get(1)->SetID(" Renamed ");
    List->Erase(0);
    List->Add();
    List->Add(TMessage(" Copied "));
    std::vector<std::string> IDs;
    for (int Index = 0; Index < List->Count(); ++Index) {
      const TMessagePointer Message = List->Get(Index);
      IDs.push_back(Message->GetID());
      // Each message must be found under its ID as stored and in upper case.
      for (const std::string& ID : {Message->GetID(), StringUtils::UpperCase(Message->GetID())})
        EXPECT_EQ(List->Get(ID)->GetIDRef(), Message->GetIDRef()) << ID;
    }
    EXPECT_EQ(IDs, (std::vector<std::string>{"Renamed", "Third", "Message1", "Copied"}));
    // The IDs that were given up, and the untrimmed form of the new one, are not found.
    for (const char* Gone : {"First", "Second", " Renamed "})
      EXPECT_INVARIANT(List->Get(Gone), "it!=MMessageMap.end()",
                       std::string("There is no message with ID='") + Gone + "'.");
    // EraseAll unregisters the IDs and the numbers 70 to 73, so the next case can read or add them
    // again.
    List->EraseAll();
  }
}

// Each malformed list is refused with its own message; the messages read
// before the refusal leave the project's registries.
TEST_F(MessageListTest, MalformedElementsAreRefused) {
  // Existing holds Message1 and the number Used. A, B and C are numbers that are still free.
  std::unique_ptr<TMessageListImpl> Existing = NewList();
  Existing->Add();
  const std::string Used = Number(Existing->Get(0)->GetIDRef());
  const int Free = Impl().GetFreeIDRef();
  const std::string A = Number(Free);
  const std::string B = Number(Free + 1);
  const std::string C = Number(Free + 2);
  const std::string Good = "<Message IDRef=\"" + C + "\" ID=\"Good\"/>";
  const struct {
    std::string Text;
    std::string Error;
  } Cases[] = {
      {"<Messagelist IDRef=\"" + A + "\"/>",
       "MessageList element expected, got 'Messagelist' element."},
      {"<MessageList/>", "MessageList element is missing IDRef attribute."},
      {"<MessageList IDRef=\"one\"/>",
       "The MessageList element's IDRef attribute was not a number."},
      {"<MessageList IDRef=\" 7 \"/>",
       "The MessageList element's IDRef attribute was not a number."},
      {"<MessageList IDRef=\"0\"/>", "IDRef attribute (0) was out of range."},
      {"<MessageList IDRef=\"-3\"/>", "IDRef attribute (-3) was out of range."},
      {"<MessageList IDRef=\"" + Used + "\"/>",
       "Duplicating IDRef for MessageList. IDRef='" + Used + "'."},
      // A message that repeats its list's number.
      {"<MessageList IDRef=\"" + A + "\"><Message IDRef=\"" + A + "\" ID=\"M\"/></MessageList>",
       "Duplicating IDRef for Message. IDRef='" + A + "'."},
      // Two messages with one number or one ID: the later one is read first.
      {"<MessageList IDRef=\"" + A + "\"><Message IDRef=\"" + B + "\" ID=\"M\"/>" + Good +
           "<Message IDRef=\"" + B + "\" ID=\"N\"/></MessageList>",
       "Duplicating IDRef for Message. IDRef='" + B + "'."},
      {"<MessageList IDRef=\"" + A + "\"><Message IDRef=\"" + B + "\" ID=\"good \"/>" + Good +
           "</MessageList>",
       "Duplicating Message ID. ID='good'."},
      {"<MessageList IDRef=\"" + A + "\"><Message IDRef=\"" + B +
           "\" ID=\"Message1\"/></MessageList>",
       "Duplicating Message ID. ID='Message1'."},
      // Of several bad messages the last one is reported.
      {"<MessageList IDRef=\"" + A + "\"><Message IDRef=\"0\" ID=\"M\"/>" + Good +
           "<Message IDRef=\"" + B + "\" ID=\"N\" MsgLink=\"0\"/></MessageList>",
       "MsgLink attribute (0) was out of range."},
  };
  // Each read must throw EInvalidFile with exactly the expected text.
  for (const auto& Case : Cases) {
    try {
      ReadList(Case.Text);
      ADD_FAILURE() << "read: " << Case.Text;
    } catch (const Translation::EInvalidFile& Error) {
      EXPECT_EQ(std::string(Error.what()), Case.Error) << Case.Text;
    }
    // No number or ID read before the refusal stays registered with the project.
    for (int IDRef : {Free, Free + 1, Free + 2})
      EXPECT_FALSE(Impl().ContainsIDRef(IDRef)) << Case.Text;
    for (const char* ID : {"Good", "M", "N"})
      EXPECT_FALSE(Impl().ContainsMessage(ID)) << Case.Text;
  }
  // The only change counted is Existing's add; refused reads report nothing.
  EXPECT_EQ(Owner->Changes, 1);
  EXPECT_EQ(Existing->Count(), 1);
}

// Files of the format before IDRefs: a list without one takes the next free
// number before its messages, and its messages take theirs from the last to
// the first; numbers that are present are read and tested as usual.
TEST_F(MessageListTest, ItemsOfAnOlderFormatDrawTheirNumbers) {
  // The file is patched so it opens as the older format, in which items may lack IDRef.
  ReopenAsOlderFormat();
  ASSERT_FALSE(Impl().HasIDRefs());
  const int Next = Impl().GetFreeIDRef() + 1;
  std::unique_ptr<TMessageListImpl> List =
      ReadList("<MessageList><Message ID=\"A\"/><Message ID=\"B\"/><Message IDRef=\"" +
               Number(Next + 10) + "\" ID=\"C\"/><Message ID=\"D\"/></MessageList>");
  // Trace: the list takes Next. The IDRef-less messages then draw numbers from the last to the
  // first: D takes Next+1, B takes Next+2 and A takes Next+3. C keeps its own Next+10.
  EXPECT_EQ(List->GetIDRef(), Next);
  ASSERT_EQ(List->Count(), 4);
  EXPECT_EQ(List->Get(3)->GetIDRef(), Next + 1);
  EXPECT_EQ(List->Get(2)->GetIDRef(), Next + 10);
  EXPECT_EQ(List->Get(1)->GetIDRef(), Next + 2);
  EXPECT_EQ(List->Get(0)->GetIDRef(), Next + 3);
  EXPECT_EQ(List->Get(0)->GetID(), "A");
}

// ---------------------------------------------------------------------------
// Through a real project file

// Every value of a message as its getters give it.
std::string Describe(const Translation::TMessage& Message) {
  // Joins the number, ID, links, label and comment with "|". Then it adds one line for each
  // language the message holds: title, text, note and version.
  std::string Text = Number(Message.GetIDRef()) + "|" + Message.GetID() + "|" +
                     Number(Message.GetTitleLink()) + "|" + Number(Message.GetMessageLink()) + "|" +
                     Message.GetLabel().Get() + "|" + Message.GetComment().Get();
  for (const std::string& Lang : Message.GetImpl()->GetLanguages())
    Text += "\n[" + Lang + "] " + Message.GetTitle(Lang).Get() + "|" +
            Message.GetMessage(Lang).Get() + "|" + Message.GetNote(Lang).Get() + "|" +
            Number(Message.GetVersion(Lang));
  return Text;
}

// Describes the project's lists first and then each form's lists. Each list gives a header line
// followed by one line per message.
std::vector<std::string> DescribeAll(const Translation::TTranslationProject& Project) {
  std::vector<std::string> All;
  auto AddList = [&All](Translation::TConstMessageListPointer List) {
    All.push_back("List " + Number(List->GetIDRef()) + "|" + List->GetLabel() + "|" +
                  List->GetComment());
    for (int Index = 0; Index < List->Count(); ++Index)
      All.push_back(Describe(*List->Get(Index).operator->()));
  };
  for (int Index = 0; Index < Project.MessageListCount(); ++Index)
    AddList(Project.GetMessageList(Index));
  for (int FormIndex = 0; FormIndex < Project.FormCount(); ++FormIndex) {
    Translation::TConstFormPointer Form = Project.GetForm(FormIndex);
    for (int Index = 0; Index < Form->MessageListCount(); ++Index)
      AddList(Form->GetMessageList(Index));
  }
  return All;
}

// Texts that a file could easily change: blanks and tabs at the ends, line
// ends, markup characters, the end of a CDATA section, non-ASCII text.
const char* const AWKWARD[] = {
    " leading and trailing ",
    "\ttab\t",
    "two  blanks",
    "line\r\nend\r\n",
    "\r\n\r\nblank lines first",
    "<tag attr=\"v\"> & 'quote' ]]> end",
    "]]>",
    "\xC3\x84rger \xE2\x82\xAC \xF0\x9F\x98\x80",
    "x",
};

TEST_F(MessageListTest, ProjectAndFormListsRoundTripThroughTheFile) {
  // Lists with no messages are added too, so empty lists must also survive the file.
  Project->AddLanguage("de");
  Project->AddLanguage("fr");
  TMessageListPointer Own = Project->AddMessageList();
  Own->SetLabel(" Errors\r\nand warnings ");
  Own->SetComment("  List comment\twith tab ");
  Project->AddMessageList();
  Project->AddForm("Main");
  Translation::TFormPointer Form = Project->GetForm(0);
  TMessageListPointer FormList = Form->AddMessageList();
  FormList->SetComment("Form list");
  Form->AddMessageList();

  int Count = 0;
  for (TMessageListPointer List : {Own, FormList}) {
    for (const char* Text : AWKWARD) {
      List->Add();
      TMessagePointer Message = List->Get(List->Count() - 1);
      // Count runs from 1 to 18 across both lists, so every ID suffix and version is unique.
      const std::string Suffix = std::to_string(++Count);
      // Each ID has blanks at both ends, a blank inside and a non-ASCII letter.
      Message->SetID(" ID \xC3\xA9 " + Suffix);
      Message->SetLabel(std::string(Text) + "L");
      Message->SetComment(std::string(Text) + "C");
      Message->SetTitle("", Text);
      Message->SetMessage("", Text);
      Message->SetNote("", Text);
      Message->SetTitle("de", std::string("de ") + Text);
      Message->SetMessage("fr", Text);
      Message->SetNote("FR", "note");
      Message->SetVersion("", Count);
      Message->SetVersion("de", 100000 + Count);
      // "it" is not a language the project added; it gets version 1 for odd counts and 0 for even
      // ones.
      Message->SetVersion("it", Count % 2);
    }
  }
  // Links within a list, across lists, from a form to the project, and
  // forward to a message that is read later.
  Own->Get(0)->SetTitleLink(Own->Get(1)->GetIDRef());
  Own->Get(1)->SetMessageLink(FormList->Get(2)->GetIDRef());
  FormList->Get(0)->SetTitleLink(Own->Get(3)->GetIDRef());
  // FormList's last message is read after the message that links to it.
  FormList->Get(0)->SetMessageLink(FormList->Get(8)->GetIDRef());
  // The swap comes after the links are set; links follow numbers, not positions.
  Own->Swap(0, 8);
  const std::vector<std::string> Before = DescribeAll(*Project);

  // Reopen closes the project, which saves it, and opens the file again. A freshly opened project
  // is not modified.
  Reopen();
  EXPECT_FALSE(Project->IsModified());
  EXPECT_EQ(DescribeAll(*Project), Before);
  const std::string Saved = TestSupport::ReadWholeFile(Path());

  // Opened and saved again, every item is written as it was read.
  Impl().MarkAllChanged();
  Reopen();
  EXPECT_EQ(DescribeAll(*Project), Before);
  EXPECT_EQ(TestSupport::ReadWholeFile(Path()).size(), Saved.size());

  // Erasing a message resets the links to it everywhere and is saved.
  TMessageListPointer Lists[] = {Project->GetMessageList(0),
                                 Project->GetForm(0)->GetMessageList(0)};
  // Own's message at index 3 was not moved by the swap of 0 and 8, and FormList's first message
  // still links to it.
  const int Target = Lists[0]->Get(3)->GetIDRef();
  ASSERT_EQ(Lists[1]->Get(0)->GetTitleLink(), Target);
  // Erasing through the project's list resets the form list's link to -1.
  Lists[0]->Erase(3);
  EXPECT_EQ(Lists[1]->Get(0)->GetTitleLink(), -1);
  const std::vector<std::string> AfterErase = DescribeAll(*Project);
  Reopen();
  EXPECT_EQ(DescribeAll(*Project), AfterErase);
  // After reopening, the erased number is no longer registered.
  EXPECT_FALSE(Project->GetImpl()->ContainsIDRef(Target));
}

// The bytes of a project list's block, for the example message.
TEST_F(MessageListTest, BlockOfAProjectListIsPinned) {
  TMessageListPointer List = Project->AddMessageList();
  List->SetLabel("Dialogs");
  // The comment's line break makes it a CDATA section in the block shown below.
  List->SetComment("Two\r\nlines");
  List->Add();
  TMessagePointer Message = List->Get(0);
  Message->SetTitle("", "Save changes?");
  Message->SetMessage("", "The file has changed.\r\nSave it?");
  Message->SetTitle("DE", "Speichern?");
  Message->SetVersion("", 2);
  Message->SetVersion("de", 1);
  const int ListIDRef = List->GetIDRef();
  const int IDRef = Message->GetIDRef();
  Project->Close();
  const std::string Bytes = TestSupport::ReadWholeFile(Path());
  // Follows two stored block numbers. The first is read from the file's bytes, and the second is
  // the first value in the block it names, giving the list's block.
  const int ListBlock = static_cast<int>(ProjectFiles::Load(
      ProjectFiles::BlockBytes(Bytes, static_cast<int>(ProjectFiles::Load(Bytes, 131, 4))), 0, 4));
  // Texts with line breaks are written as CDATA with LF line ends, and plain texts are not.
  // Language codes are written in upper case, a version with no language has no Lang, and the
  // comment follows the messages.
  EXPECT_EQ(ProjectFiles::BlockText(Bytes, ListBlock),
            "<?xml version='1.0'?><MessageList IDRef=\"" + Number(ListIDRef) +
                "\" Label=\"Dialogs\">\n"
                "<Message IDRef=\"" +
                Number(IDRef) +
                "\" ID=\"Message1\">\n"
                "<Title>\nSave changes?\n</Title>\n"
                "<Title Lang=\"DE\">\nSpeichern?\n</Title>\n"
                "<Msg>\n<![CDATA[The file has changed.\nSave it?]]>\n</Msg>\n"
                "<Version Value=\"2\"/>\n"
                "<Version Value=\"1\" Lang=\"DE\"/>\n"
                "</Message>\n"
                "<Comment>\n<![CDATA[Two\nlines]]>\n</Comment>\n"
                "</MessageList>");
}

// A file whose message list names a message that is not there, or whose
// message repeats its list's number, is refused when it is opened.
TEST_F(MessageListTest, InconsistentFilesAreRefusedWhenOpened) {
  TMessageListPointer List = Project->AddMessageList();
  List->Add();
  List->Add();
  List->Get(1)->SetTitleLink(List->Get(0)->GetIDRef());
  List->Get(0)->SetMessageLink(List->Get(1)->GetIDRef());
  const std::string ListIDRef = Number(List->GetIDRef());
  const std::string First = Number(List->Get(0)->GetIDRef());
  const std::string Second = Number(List->Get(1)->GetIDRef());
  Project->Close();
  // The project and its counting owner are dropped before each case rewrites the file and opens it
  // anew.
  Project.reset();
  Owner.reset();
  const std::string Bytes = TestSupport::ReadWholeFile(Path());
  const int ListBlock = static_cast<int>(ProjectFiles::Load(
      ProjectFiles::BlockBytes(Bytes, static_cast<int>(ProjectFiles::Load(Bytes, 131, 4))), 0, 4));
  const std::string Text = ProjectFiles::BlockText(Bytes, ListBlock);
  // Returns a copy of the block text with the first occurrence of From replaced by To, and checks
  // that From is present.
  auto Replaced = [&Text](const std::string& From, const std::string& To) {
    std::string Result = Text;
    const std::size_t At = Result.find(From);
    EXPECT_NE(At, std::string::npos) << From;
    return Result.replace(At, From.size(), To);
  };
  const struct {
    std::string Text;
    std::string Error;
  } Cases[] = {
      {Replaced("TitleLink=\"" + First, "TitleLink=\"" + Number(std::stoi(Second) + 5)),
       "Invalid Message Title link. Link='" + Number(std::stoi(Second) + 5) + "'."},
      {Replaced("MsgLink=\"" + Second, "MsgLink=\"" + ListIDRef),
       "Invalid Message link. Link='" + ListIDRef + "'."},
      {Replaced("IDRef=\"" + First, "IDRef=\"" + ListIDRef),
       "Duplicating IDRef for Message. IDRef='" + ListIDRef + "'."},
      {Replaced("<Message ", "<Message Extra=\"\" ") + "", ""},
  };
  for (const auto& Case : Cases) {
    // Each case compresses its edited text back into the list's block before opening the file.
    TestSupport::WriteWholeFile(
        Path(), ProjectFiles::ReplaceBlock(Bytes, ListBlock, ProjectFiles::Compress(Case.Text)));
    // An empty error means the file must open with both messages read.
    if (Case.Error.empty()) {
      Translation::TTranslationProject Opened(Path());
      EXPECT_EQ(Opened.GetMessageList(0)->Count(), 2);
      continue;
    }
    try {
      Translation::TTranslationProject Opened(Path());
      ADD_FAILURE() << "opened: " << Case.Text;
    } catch (const Translation::EInvalidFile& Error) {
      // The open must fail with exactly the expected text.
      EXPECT_EQ(std::string(Error.what()), Case.Error);
    }
  }
}

} // namespace
} // namespace MessageTests
