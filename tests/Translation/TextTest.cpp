// Texts: free-standing and owned texts, identifiers, per-language values,
// links, images, copies and assignment, and the change reports that reach
// the project.
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Impl/TextImpl.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "tests/Translation/ItemFixtures.h"

using Translation::TText;
using Translation::TTextPointer;

namespace {

// Adds to the shared item fixture a helper that appends a text with the default identifier and
// returns it.
class TextTest : public ItemTests::ItemTest {
protected:
  TTextPointer AddText() {
    List()->Add();
    return List()->Get(List()->Count() - 1);
  }
};

TEST_F(TextTest, ANewTextOfAListHasTheDefaults) {
  TTextPointer Text = AddText();
  EXPECT_EQ(Text->GetID(), "Text1");
  EXPECT_GE(Text->GetIDRef(), 1);
  EXPECT_TRUE(Impl().ContainsText(Text->GetIDRef()));
  EXPECT_TRUE(Impl().ContainsText(std::string("TEXT1")));
  EXPECT_EQ(Text->GetLink(), -1);
  EXPECT_FALSE(Text->HasLink());
  EXPECT_TRUE(Text->GetEnabled());
  EXPECT_TRUE(Text->GetMultiLine());
  EXPECT_EQ(Text->GetImage(), -1);
  EXPECT_FALSE(Text->HasImageRect());
  // Starts from zeros so the check shows that GetImageRect writes -1 into all four outputs when
  // there is no rectangle.
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  Text->GetImageRect(Left, Top, Right, Bottom);
  EXPECT_EQ((std::vector<int>{Left, Top, Right, Bottom}), (std::vector<int>{-1, -1, -1, -1}));
  EXPECT_TRUE(Text->GetLabel().IsEmpty());
  EXPECT_TRUE(Text->GetComment().IsEmpty());
  EXPECT_TRUE(Text->GetImpl()->GetLanguages().empty());
  EXPECT_EQ(Text->GetOwnerTextList()->GetIDRef(), List()->GetIDRef());
}

TEST_F(TextTest, FreeStandingTextsAreTestedOnlyForTheirForm) {
  // The constructor trims the blanks around the identifier; a text with no owner has the project
  // number -1.
  TText Text(" \tAbc\r\n");
  EXPECT_EQ(Text.GetID(), "Abc");
  EXPECT_EQ(Text.GetIDRef(), -1);
  const struct {
    std::string ID;
    const char* Condition;
    const char* Message;
  } Refused[] = {
      {"", "!TrimmedID.empty()", "ID cannot be an empty string."},
      {" \t\xC2\xA0 ", "!TrimmedID.empty()", "ID cannot be an empty string."},
      {"1abc", "TText::IsLegalFirsIDChar(TrimmedID[0])", "ID must start with a letter."},
      {"_abc", "TText::IsLegalFirsIDChar(TrimmedID[0])", "ID must start with a letter."},
      {"\xC3\xA9t\xC3\xA9", "TText::IsLegalFirsIDChar(TrimmedID[0])",
       "ID must start with a letter."},
  };
  for (const auto& Case : Refused) {
    EXPECT_INVARIANT(TText{Case.ID}, Case.Condition, Case.Message);
    EXPECT_INVARIANT(Text.SetID(Case.ID), Case.Condition, Case.Message);
  }
  EXPECT_EQ(TestSupport::LastFatalCall().Function, "TTextImpl::CheckID");
  // An identifier that the project uses is no concern of a free-standing text.
  AddText();
  // A free-standing text takes an identifier that the project already uses, an unknown link number
  // and an unknown image number, because it has no project to check them against.
  Text.SetID("TEXT1");
  EXPECT_EQ(Text.GetID(), "TEXT1");
  Text.SetLink(12345);
  EXPECT_EQ(Text.GetLink(), 12345);
  Text.SetImage(77);
  EXPECT_EQ(Text.GetImage(), 77);
  // Asking for the owner list or the XML element needs an owner, so a free-standing text fails
  // here.
  EXPECT_INVARIANT(Text.GetOwnerTextList(), "MOwner!=NULL",
                   "This method cannot be called if the text is not part of a text list.");
  EXPECT_INVARIANT(Text.GetImpl()->GetElement(), "MOwner!=NULL",
                   "Cannot call this method if not Owner is set.");
  EXPECT_INVARIANT(TText(static_cast<TranslationImpl::TTextImpl*>(nullptr)), "Impl!=NULL",
                   "Invalid parameter value.");
}

TEST_F(TextTest, OnlyASCIILettersStartAnIdentifier) {
  // Tries every byte value, with bytes of 128 and above passed as negative chars: only ASCII
  // letters may start an identifier, and digits, '_' and all non-ASCII bytes may not.
  for (int Code = 0; Code < 256; ++Code) {
    const char C = static_cast<char>(Code);
    const bool Letter = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
    EXPECT_EQ(TText::IsLegalFirsIDChar(C), Letter) << Code;
  }
}

TEST_F(TextTest, PerLanguageValuesAreKeyedByTheUpperCasedCode) {
  TTextPointer Text = AddText();
  EXPECT_TRUE(Reported([&] { Text->SetText("de", "Wort"); }));
  EXPECT_EQ(Text->GetText("DE").Get(), "Wort");
  EXPECT_EQ(Text->GetText("dE").Get(), "Wort");
  // The language set holds the upper-cased code "DE", not the "de" that was given.
  EXPECT_EQ(Text->GetImpl()->GetLanguages(), (std::set<std::string>{"DE"}));
  Text->SetNote("", "source note");
  Text->SetVersion("fr", -3);
  EXPECT_EQ(Text->GetVersion("FR"), -3);
  // A language with no version reads as 0.
  EXPECT_EQ(Text->GetVersion("it"), 0);
  // A note under the empty code adds "" to the languages, just as a text or a version would.
  EXPECT_EQ(Text->GetImpl()->GetLanguages(), (std::set<std::string>{"", "DE", "FR"}));

  // Removing what is not there changes nothing: the element stays cached.
  XML::TElement* Element = Text->GetImpl()->GetElement();
  EXPECT_FALSE(Reported([&] {
    Text->SetText("fr", "");
    Text->SetNote("de", "");
    Text->SetVersion("de", 0);
  }));
  EXPECT_EQ(Text->GetImpl()->GetElement(), Element);
  // Clearing DE's only value, set through "De", removes DE from the languages.
  EXPECT_TRUE(Reported([&] { Text->SetText("De", ""); }));
  EXPECT_TRUE(Text->GetText("de").IsEmpty());
  EXPECT_EQ(Text->GetImpl()->GetLanguages(), (std::set<std::string>{"", "FR"}));
  // FR held the version -3, so setting 0 is a change and is reported, and FR leaves the languages.
  EXPECT_TRUE(Reported([&] { Text->SetVersion("FR", 0); }));
  // A three-letter code is refused by the language-code check in SetText.
  EXPECT_INVARIANT(Text->SetText("deu", "x"), "IsLanguageCode(Lang)",
                   "'deu' is an invalid language code.");
  EXPECT_EQ(TestSupport::LastFatalCall().Function, "TTextImpl::SetText");
}

TEST_F(TextTest, ValuesEnterWithCRLFAndSingleLineTextsComeWithoutLineBreaks) {
  TTextPointer Text = AddText();
  Text->SetText("", "one\ntwo\rthree");
  Text->SetNote("", "a\nb");
  Text->SetLabel("l\nl");
  Text->SetComment("c\rc");
  // LF alone and CR alone are each stored as CRLF.
  EXPECT_EQ(Text->GetText("").Get(), "one\r\ntwo\r\nthree");
  EXPECT_EQ(Text->GetLabel().Get(), "l\r\nl");
  EXPECT_EQ(Text->GetComment().Get(), "c\r\nc");
  Text->SetMultiLine(false);
  // A single-line text shows each line break as one space, but only in its text: the note keeps
  // its CRLF.
  EXPECT_EQ(Text->GetText("").Get(), "one two three");
  EXPECT_EQ(Text->GetNote("").Get(), "a\r\nb");
  Text->SetMultiLine(true);
  // Switching back restores the breaks, so the stored value never lost them.
  EXPECT_EQ(Text->GetText("").Get(), "one\r\ntwo\r\nthree");
  // What XML cannot hold never enters.
  Text->SetText("de", "a\x01"
                      "b\xFF");
  // The control byte is dropped and the stray high byte is replaced; neither is stored as given.
  EXPECT_EQ(Text->GetText("de").Get(), "ab\xEF\xBF\xBD");
}

TEST_F(TextTest, EverySetterReportsAChangeEvenWithTheValueHeld) {
  TTextPointer Text = AddText();
  Text->SetText("", "x");
  Text->SetVersion("", 1);
  // Each setter here writes the value the text already holds, and each must still be reported.
  const std::function<void()> Setters[] = {
      [&] { Text->SetID(Text->GetID()); },
      [&] { Text->SetLink(-1); },
      [&] { Text->SetLabel(Text->GetLabel()); },
      [&] { Text->SetEnabled(true); },
      [&] { Text->SetMultiLine(true); },
      [&] { Text->SetText("", "x"); },
      [&] { Text->SetVersion("", 1); },
      [&] { Text->SetComment(""); },
      [&] { Text->SetImageRect(-1, -1, -1, -1); },
  };
  for (std::size_t Index = 0; Index < std::size(Setters); ++Index)
    EXPECT_TRUE(Reported(Setters[Index])) << Index;
  // SetImage is the exception: writing the same image number again is not reported.
  EXPECT_FALSE(Reported([&] { Text->SetImage(-1); }));
}

TEST_F(TextTest, LinksNameAnotherTextOfTheProject) {
  TTextPointer First = AddText();
  TTextPointer Second = AddText();
  // Creates a text in a form's text list, so the link below crosses lists and still names a text
  // of the project.
  Project->GetForm(0)->AddTextList()->Add();
  TTextPointer Elsewhere = Project->GetForm(0)->GetTextList(0)->Get(0);
  EXPECT_TRUE(Reported([&] { Second->SetLink(Elsewhere->GetIDRef()); }));
  EXPECT_EQ(Second->GetLink(), Elsewhere->GetIDRef());
  const std::string Own = std::to_string(Second->GetIDRef());
  // A link to the text's own number is refused, and the message gives that number.
  EXPECT_INVARIANT(Second->SetLink(Second->GetIDRef()), "TextIDRef!=MIDRef",
                   "Cannot link to itself. Link=" + Own + ".");
  EXPECT_INVARIANT(Second->SetLink(99999),
                   "MOwner->GetTranslationProjectImpl()->ContainsText(TextIDRef)",
                   "Trying to set an invalid link. Link=99999.");
  // A component's number is no text.
  Form()->AddComponent(Translation::TComponent("Button", "TButton"));
  // A component's number is registered in the project but names no text, so linking to it fails.
  EXPECT_FATAL(Second->SetLink(Form()->GetComponent(0)->GetIDRef()));
  for (int None : {0, -5}) {
    // 0 and -5 are both stored as -1, meaning no link.
    Second->SetLink(None);
    EXPECT_EQ(Second->GetLink(), -1);
    EXPECT_FALSE(Second->HasLink());
  }
  // Erasing the target clears the link.
  Second->SetLink(First->GetIDRef());
  // Erasing the first text, the link target, resets Second's link to -1.
  List()->Erase(0);
  EXPECT_EQ(Second->GetLink(), -1);
}

TEST_F(TextTest, ImagesComeFromThePoolAndANewImageDropsTheRectangle) {
  TTextPointer Text = AddText();
  // Image numbers must exist in the project's pool; 5 was never added.
  EXPECT_INVARIANT(Text->SetImage(5),
                   "MOwner->MOwner->GetTranslationProjectImpl()->ContainsImage(ImageID)",
                   "There is no image with ID='5'.");
  const int Image = AddImage();
  EXPECT_TRUE(Reported([&] { Text->SetImage(Image); }));
  EXPECT_EQ(Text->GetImage(), Image);
  Text->SetImageRect(1, 2, 3, 4);
  EXPECT_FALSE(Reported([&] { Text->SetImage(Image); }));
  EXPECT_TRUE(Text->HasImageRect());
  for (int NoImage : {0, -2}) {
    // Image 0 and -2 are stored as given (links, by contrast, turn such values into -1); each
    // counts as a new image and drops the rectangle.
    EXPECT_TRUE(Reported([&] { Text->SetImage(NoImage); }));
    EXPECT_EQ(Text->GetImage(), NoImage);
    EXPECT_FALSE(Text->HasImageRect());
  }
  // Only Left decides whether there is a rectangle; any values are kept.
  Text->SetImageRect(0, -7, -8, 9);
  EXPECT_TRUE(Text->HasImageRect());
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  Text->GetImageRect(Left, Top, Right, Bottom);
  EXPECT_EQ((std::vector<int>{Left, Top, Right, Bottom}), (std::vector<int>{0, -7, -8, 9}));
  Text->SetImageRect(-1, 5, 5, 5);
  EXPECT_FALSE(Text->HasImageRect());
}

TEST_F(TextTest, IdentifiersStayUniqueInTheProjectWithoutRegardToCase) {
  TTextPointer First = AddText();
  TTextPointer Second = AddText();
  // The new identifier is trimmed, registered upper-cased, and the old Text1 is unregistered.
  EXPECT_TRUE(Reported([&] { First->SetID("  Renamed\t"); }));
  EXPECT_EQ(First->GetID(), "Renamed");
  EXPECT_TRUE(Impl().ContainsText(std::string("RENAMED")));
  EXPECT_FALSE(Impl().ContainsText(std::string("Text1")));
  EXPECT_EQ(List()->GetImpl()->Get("renamed")->GetIDRef(), First->GetIDRef());
  EXPECT_INVARIANT(List()->GetImpl()->Get("Text1"), "it!=MTextMap.end()",
                   "There is no text with ID='Text1'.");
  const char* const Used = "!MOwner->MOwner->GetTranslationProjectImpl()->ContainsText(TrimmedID)";
  // Second may not take First's identifier in another case; the message repeats the identifier as
  // requested.
  EXPECT_INVARIANT(Second->SetID("RENAMED"), Used, "The ID='RENAMED' has already been used.");
  // Texts of forms share the project's identifiers.
  Translation::TTextListPointer FormList = Form()->AddTextList();
  FormList->Add();
  // The form's first text gets Text1, the name First gave up, and Second's Text2 is refused as
  // "text2", so form texts share one identifier space with the project's lists.
  EXPECT_EQ(FormList->Get(0)->GetID(), "Text1");
  EXPECT_INVARIANT(FormList->Get(0)->SetID("text2"), Used, "The ID='text2' has already been used.");
  // A change of letter case alone finds the text itself.
  EXPECT_INVARIANT(First->SetID("renamed"), Used, "The ID='renamed' has already been used.");
  // An erased text gives its identifier back.
  List()->Erase(0);
  EXPECT_FALSE(Impl().ContainsText(std::string("Renamed")));
  // After First is erased, its identifier can be taken by Second.
  Second->SetID("Renamed");
  EXPECT_EQ(Second->GetID(), "Renamed");
}

TEST_F(TextTest, CopiesAreFreeStandingAndAssignmentKeepsOwnerAndIDRef) {
  TTextPointer Source = AddText();
  TTextPointer Target = AddText();
  TTextPointer Linked = AddText();
  Source->SetLabel("label");
  Source->SetEnabled(false);
  Source->SetMultiLine(false);
  Source->SetText("", "source");
  Source->SetText("de", "Quelle");
  Source->SetNote("fr", "note");
  Source->SetVersion("de", 4);
  Source->SetComment("comment");
  Source->SetLink(Linked->GetIDRef());
  Source->SetImageRect(1, 2, 3, 4);

  TText Copy(*Source);
  // A copy is free-standing with number -1, but it keeps the identifier, link, values and
  // rectangle of its source.
  EXPECT_EQ(Copy.GetIDRef(), -1);
  EXPECT_EQ(Copy.GetID(), "Text1");
  EXPECT_EQ(Copy.GetLink(), Linked->GetIDRef());
  EXPECT_EQ(Copy.GetText("de").Get(), "Quelle");
  EXPECT_EQ(Copy.GetVersion("DE"), 4);
  EXPECT_TRUE(Copy.HasImageRect());
  EXPECT_INVARIANT(Copy.GetOwnerTextList(), "MOwner!=NULL",
                   "This method cannot be called if the text is not part of a text list.");

  Copy.SetID("Moved");
  const int TargetIDRef = Target->GetIDRef();
  // Assignment takes the copy's identifier and values but keeps Target's number and owner; Text2
  // is unregistered and "Moved" is registered in its place.
  EXPECT_TRUE(Reported([&] { *Target = Copy; }));
  EXPECT_EQ(Target->GetIDRef(), TargetIDRef);
  EXPECT_EQ(Target->GetOwnerTextList()->GetIDRef(), List()->GetIDRef());
  EXPECT_EQ(Target->GetID(), "Moved");
  EXPECT_TRUE(Impl().ContainsText(std::string("moved")));
  EXPECT_FALSE(Impl().ContainsText(std::string("Text2")));
  EXPECT_EQ(List()->GetImpl()->Get("MOVED")->GetIDRef(), TargetIDRef);
  EXPECT_EQ(Target->GetLabel().Get(), "label");
  EXPECT_FALSE(Target->GetEnabled());
  EXPECT_FALSE(Target->GetMultiLine());
  EXPECT_EQ(Target->GetNote("FR").Get(), "note");
  EXPECT_EQ(Target->GetComment().Get(), "comment");
  EXPECT_EQ(Target->GetLink(), Linked->GetIDRef());
  EXPECT_EQ(Target->GetImpl()->GetLanguages(), Source->GetImpl()->GetLanguages());

  // Assigning a text to itself is not reported.
  EXPECT_FALSE(Reported([&] { *Target = *Target; }));

  // The copy's link must name a text of the target's project, not the target.
  Copy.SetLink(TargetIDRef);
  EXPECT_INVARIANT(*Target = Copy, "RightSide.MLink!=MIDRef",
                   "Cannot link to itself. Link=" + std::to_string(TargetIDRef) + ".");
  Copy.SetLink(99999);
  EXPECT_INVARIANT(*Target = Copy,
                   "MOwner->GetTranslationProjectImpl()->ContainsText(RightSide.MLink)",
                   "Trying to set an invalid link. Link=99999.");
  // Clears the link so that only the image check can fail on the next assignment.
  Copy.SetLink(-1);
  Copy.SetImage(3);
  EXPECT_INVARIANT(*Target = Copy,
                   "MOwner->MOwner->GetTranslationProjectImpl()->ContainsImage(ImageID)",
                   "There is no image with ID='3'.");
}

} // namespace
