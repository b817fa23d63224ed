// Text lists: default identifiers, adding, inserting, erasing and swapping
// texts, finding them by identifier, the list's own values, its image list,
// and what the list keeps registered with the project.
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ImageListImpl.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "tests/Translation/ItemFixtures.h"

using Translation::TText;
using Translation::TTextListPointer;
using Translation::TTextPointer;

namespace {

// Adds to the shared item fixture one helper that reads a list's identifiers in list order.
class TextListTest : public ItemTests::ItemTest {
protected:
  // Collects GetID of each text from index 0 to Count()-1, so an empty list gives an empty vector.
  std::vector<std::string> IDs(TTextListPointer TextList) {
    std::vector<std::string> Result;
    for (int Index = 0; Index < TextList->Count(); ++Index)
      Result.push_back(TextList->Get(Index)->GetID());
    return Result;
  }
};

TEST_F(TextListTest, NewTextsTakeTheSmallestFreeIdentifierOfTheProject) {
  TTextListPointer Other = Form()->AddTextList();
  EXPECT_TRUE(Reported([&] { List()->Add(); }));
  Other->Add();
  List()->Add();
  // Identifiers are counted across the project, not per list: List takes Text1, Other's first Add
  // takes Text2, and List's second Add skips to Text3.
  EXPECT_EQ(IDs(List()), (std::vector<std::string>{"Text1", "Text3"}));
  EXPECT_EQ(IDs(Other), (std::vector<std::string>{"Text2"}));
  Other->Get(0)->SetID("text4");
  List()->Add();
  EXPECT_EQ(List()->Get(2)->GetID(), "Text2");
  List()->Erase(0);
  List()->Add();
  // Erasing Text1 frees the smallest name again, and the new text is appended after Text2, not put
  // back at the front.
  EXPECT_EQ(IDs(List()), (std::vector<std::string>{"Text3", "Text2", "Text1"}));
  // Every text has a number of its own.
  std::set<int> Numbers{List()->GetIDRef(), Other->GetIDRef(), Other->Get(0)->GetIDRef()};
  for (int Index = 0; Index < List()->Count(); ++Index)
    Numbers.insert(List()->Get(Index)->GetIDRef());
  // Two lists and four texts give six numbers, and the set keeps duplicates once, so six proves
  // that lists and texts never share a number.
  EXPECT_EQ(Numbers.size(), 6u);
}

// The search for a free identifier starts past those known taken; every
// identifier that goes (erased, renamed) is found again, whatever its case.
TEST_F(TextListTest, NewTextsFindEveryFreedIdentifierAgain) {
  // Finds a text by exact identifier; when none matches it records a failure naming the identifier
  // and returns 0, so the test goes on.
  auto Index = [&](const std::string& ID) {
    for (int At = 0; At < List()->Count(); ++At)
      if (List()->Get(At)->GetID() == ID)
        return At;
    ADD_FAILURE() << ID;
    return 0;
  };
  for (int Count = 0; Count < 3; ++Count)
    List()->Add();
  // After Text1..Text3, erasing Text3 and then Text1 leaves only Text2; the three Adds then refill
  // Text1 and Text3 in ascending order before reaching Text4.
  List()->Erase(Index("Text3"));
  List()->Erase(Index("Text1"));
  List()->Add();
  List()->Add();
  List()->Add();
  EXPECT_EQ(IDs(List()), (std::vector<std::string>{"Text2", "Text1", "Text3", "Text4"}));
  // TEXT6 frees Text4 and also takes Text6 in any case, so the Adds below give Text2, Text4 and
  // Text5 and skip Text6.
  List()->Get(Index("Text4"))->SetID("TEXT6");
  List()->Get(Index("Text2"))->SetID("Text02"); // frees Text2; Text02 is no name of Add's
  List()->Add();
  List()->Add();
  List()->Add();
  EXPECT_EQ(IDs(List()), (std::vector<std::string>{"Text02", "Text1", "Text3", "TEXT6", "Text2",
                                                   "Text4", "Text5"}));
  // With Text1..Text6 all taken (Text6 as TEXT6), freeing Text02 opens no name of Add's form, so
  // the next Add is Text7.
  List()->Erase(Index("Text02"));
  List()->Add();
  EXPECT_EQ(List()->Get(List()->Count() - 1)->GetID(), "Text7");
  // Erasing TEXT6 gives Text6 back, and the next Add finds it below Text8.
  List()->Erase(Index("TEXT6"));
  List()->Add();
  EXPECT_EQ(List()->Get(List()->Count() - 1)->GetID(), "Text6");
}

// The look-up by identifier, whether a list read from the file or a new one
// is first searched before its texts change or only after: every text is
// found under its present identifier in any case, and none under one it gave
// up.
TEST_F(TextListTest, FindingByIdentifierFollowsEveryChangeWhenEverItIsFirstUsed) {
  const struct {
    bool Reopened;
    bool LookedUpFirst;
  } Cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Reopened) + std::to_string(Case.LookedUpFirst));
    // Each case replaces the first text list with a new one, so its four Adds start again at
    // Text1.
    Project->EraseTextList(0);
    Project->AddTextList();
    for (int Count = 0; Count < 4; ++Count)
      List()->Add();
    if (Case.Reopened)
      Reopen();
    if (Case.LookedUpFirst) {
      // Looks up "text3" before any change, so the cases check the look-up both when it is built
      // before the renames and erasures and when it is built after them.
      EXPECT_EQ(List()->GetImpl()->Get("text3")->GetIDRef(), List()->Get(2)->GetIDRef());
    }
    // Trace: Text2 becomes "Renamed" (trimmed) and Text1 is erased. Add then takes the freed Text1
    // and appends it, " Copied " enters trimmed, and Insert(0) puts the freed Text2 in front.
    List()->Get(1)->SetID(" Renamed ");
    List()->Erase(0);
    List()->Add();
    TText Copied(" Copied ");
    Copied.SetLabel(TUnicode("label"));
    List()->GetImpl()->Add(Copied);
    List()->Insert(0);
    EXPECT_EQ(IDs(List()),
              (std::vector<std::string>{"Text2", "Renamed", "Text3", "Text4", "Text1", "Copied"}));
    for (int Index = 0; Index < List()->Count(); ++Index) {
      const TTextPointer Text = List()->Get(Index);
      // Each text must be found both under its identifier as stored and upper-cased.
      for (const std::string& ID : {Text->GetID(), StringUtils::UpperCase(Text->GetID())})
        EXPECT_EQ(List()->GetImpl()->Get(ID)->GetIDRef(), Text->GetIDRef()) << ID;
    }
    // Text5 was never used, and the padded " Renamed " is refused although "Renamed" exists, so
    // the look-up does not trim what it is given.
    for (const char* Gone : {"Text5", " Renamed "})
      EXPECT_INVARIANT(List()->GetImpl()->Get(Gone), "it!=MTextMap.end()",
                       std::string("There is no text with ID='") + Gone + "'.");
  }
}

TEST_F(TextListTest, InsertPlacesANewTextAndAtTheEndAppends) {
  List()->Add();
  List()->Add();
  // With Text1 and Text2 present, Insert(1) puts the new Text3 between them.
  EXPECT_TRUE(Reported([&] { List()->Insert(1); }));
  // An index equal to Count() (3 here) is allowed and appends Text4.
  List()->Insert(List()->Count());
  EXPECT_EQ(IDs(List()), (std::vector<std::string>{"Text1", "Text3", "Text2", "Text4"}));
  EXPECT_TRUE(Impl().ContainsText(List()->Get(1)->GetIDRef()));
  EXPECT_EQ(List()->GetImpl()->Get("TEXT3")->GetIDRef(), List()->Get(1)->GetIDRef());
  // Count() is 4 here, so 5 is past the allowed end and -1 is below it; both fail the same bound
  // check.
  for (int Index : {-1, 5})
    EXPECT_INVARIANT(List()->Insert(Index), "Index>=0&&Index<=Count()",
                     "Index (" + std::to_string(Index) + ") out of bounds.");
}

TEST_F(TextListTest, EraseUnregistersTheTextAndClearsEveryLinkToIt) {
  List()->Add();
  List()->Add();
  List()->Add();
  TTextPointer Erased = List()->Get(1);
  const int ErasedIDRef = Erased->GetIDRef();
  TTextListPointer Other = Form()->AddTextList();
  Other->Add();
  // Links to the text about to be erased come from another list and from this list, and one link
  // in this list points elsewhere, so the test can show which links are cleared and which are
  // kept.
  Other->Get(0)->SetLink(ErasedIDRef);
  List()->Get(0)->SetLink(ErasedIDRef);
  List()->Get(2)->SetLink(List()->Get(0)->GetIDRef());
  EXPECT_TRUE(Reported([&] { List()->Erase(1); }));
  EXPECT_TRUE(Erased.IsNull());
  EXPECT_EQ(IDs(List()), (std::vector<std::string>{"Text1", "Text3"}));
  EXPECT_FALSE(Impl().ContainsIDRef(ErasedIDRef));
  EXPECT_FALSE(Impl().ContainsText(std::string("Text2")));
  EXPECT_EQ(Other->Get(0)->GetLink(), -1);
  EXPECT_EQ(List()->Get(0)->GetLink(), -1);
  // The text that was at index 2 moves to index 1 and keeps its link to Text1, which was not
  // erased.
  EXPECT_EQ(List()->Get(1)->GetLink(), List()->Get(0)->GetIDRef());
  EXPECT_INVARIANT(List()->GetImpl()->Get("Text2"), "it!=MTextMap.end()",
                   "There is no text with ID='Text2'.");
  // After the erase Count() is 2, and Erase accepts only indexes below Count(), unlike Insert,
  // which also accepts Count() itself.
  EXPECT_INVARIANT(List()->Erase(2), "Index>=0&&Index<Count()", "Index (2) out of bounds.");
  EXPECT_INVARIANT(List()->Get(-1), "Index>=0&&Index<Count()", "Index (-1) out of bounds.");
  // The last failed check is the one from Get(-1), raised in the list implementation's Get.
  EXPECT_EQ(TestSupport::LastFatalCall().Function, "TTextListImpl::Get");
}

TEST_F(TextListTest, SwapExchangesTwoTextsAndAlwaysReports) {
  List()->Add();
  List()->Add();
  EXPECT_TRUE(Reported([&] { List()->Swap(0, 1); }));
  EXPECT_EQ(IDs(List()), (std::vector<std::string>{"Text2", "Text1"}));
  // Swapping a text with itself changes nothing but is still reported.
  EXPECT_TRUE(Reported([&] { List()->Swap(1, 1); }));
  EXPECT_EQ(IDs(List()), (std::vector<std::string>{"Text2", "Text1"}));
  EXPECT_INVARIANT(List()->Swap(0, 2), "Index2>=0&&Index2<Count()", "Index (2) out of bounds.");
  // With both indexes out of range, Index1 fails first, so the first index is checked before the
  // second.
  EXPECT_INVARIANT(List()->Swap(-1, 2), "Index1>=0&&Index1<Count()", "Index (-1) out of bounds.");
  // Found by identifier after the swap as before.
  EXPECT_EQ(List()->GetImpl()->Get("text1")->GetIDRef(), List()->Get(1)->GetIDRef());
}

TEST_F(TextListTest, LabelAndCommentReportOnlyAChange) {
  // The second SetLabel gives the same value and is not reported; a change of letter case alone is
  // a change.
  EXPECT_TRUE(Reported([&] { List()->SetLabel("Texts"); }));
  EXPECT_FALSE(Reported([&] { List()->SetLabel("Texts"); }));
  EXPECT_TRUE(Reported([&] { List()->SetLabel("texts"); }));
  EXPECT_TRUE(Reported([&] { List()->SetComment("one\ntwo"); }));
  EXPECT_EQ(List()->GetComment().Get(), "one\r\ntwo");
  EXPECT_FALSE(Reported([&] { List()->SetComment("one\r\ntwo"); }));
  EXPECT_EQ(List()->GetLabel().Get(), "texts");
}

TEST_F(TextListTest, AddingATextCopiesItsValuesUnderANewNumber) {
  List()->Add();
  TText Given("Given");
  Given.SetText("", "value");
  Given.SetVersion("de", 2);
  Given.SetLink(List()->Get(0)->GetIDRef());
  Given.SetMultiLine(false);
  EXPECT_TRUE(Reported([&] { List()->Add(Given); }));
  TTextPointer Added = List()->Get(1);
  EXPECT_EQ(Added->GetID(), "Given");
  // The added text gets its own project number, even though Given is free-standing and has none.
  EXPECT_GE(Added->GetIDRef(), 1);
  EXPECT_TRUE(Impl().ContainsText(Added->GetIDRef()));
  EXPECT_EQ(Added->GetText("").Get(), "value");
  // The version was set under "de" and is read under "DE": language codes match in any case.
  EXPECT_EQ(Added->GetVersion("DE"), 2);
  EXPECT_EQ(Added->GetLink(), List()->Get(0)->GetIDRef());
  EXPECT_FALSE(Added->GetMultiLine());
  EXPECT_EQ(List()->GetImpl()->Get("GIVEN")->GetIDRef(), Added->GetIDRef());
  // Adding Given a second time finds its identifier already taken in the project; the message
  // keeps the identifier as given.
  EXPECT_INVARIANT(List()->Add(Given),
                   "!MOwner->MOwner->GetTranslationProjectImpl()->ContainsText(TrimmedID)",
                   "The ID='Given' has already been used.");
}

TEST_F(TextListTest, TheImageListIsTheListsOwnAndReportsThroughIt) {
  const int ImageListIDRef = List()->GetImageList()->GetIDRef();
  // The image list is numbered apart from its text list, and the project finds it by that number.
  EXPECT_NE(ImageListIDRef, List()->GetIDRef());
  EXPECT_EQ(Impl().GetImageListFromIDRef(ImageListIDRef)->GetIDRef(), ImageListIDRef);
  // Reads the image list through a const reference to check the const overload of GetImageList as
  // well.
  const Translation::TTextList& Const = *List();
  EXPECT_EQ(Const.GetImageList()->GetIDRef(), ImageListIDRef);
  EXPECT_TRUE(Reported([&] { AddImage(); }));
}

TEST_F(TextListTest, EraseAllUnregistersTheTextsAndReportsNothing) {
  // EraseAll on an empty list is not reported.
  EXPECT_FALSE(Reported([&] { List()->GetImpl()->EraseAll(); }));
  List()->Add();
  List()->Add();
  TTextListPointer Other = Form()->AddTextList();
  Other->Add();
  Other->Get(0)->SetLink(List()->Get(0)->GetIDRef());
  const int First = List()->Get(0)->GetIDRef();
  // Held so that EraseAll can be seen to make it null, as Erase does for one text.
  TTextPointer Kept = List()->Get(1);
  List()->GetImpl()->EraseAll();
  EXPECT_EQ(List()->Count(), 0);
  EXPECT_TRUE(Kept.IsNull());
  EXPECT_FALSE(Impl().ContainsText(First));
  EXPECT_FALSE(Impl().ContainsText(std::string("Text2")));
  EXPECT_EQ(Other->Get(0)->GetLink(), -1);
  // Emptying the texts leaves the list's image list registered.
  EXPECT_TRUE(Impl().ContainsIDRef(List()->GetImageList()->GetIDRef()));
  // Erasing the list from the project unregisters its image list with it.
  const int ImageListIDRef = List()->GetImageList()->GetIDRef();
  Project->EraseTextList(0);
  EXPECT_FALSE(Impl().ContainsIDRef(ImageListIDRef));
}

TEST_F(TextListTest, ConstructionPreconditions) {
  // Both the list and its implementation refuse a null argument when constructed.
  EXPECT_INVARIANT(Translation::TTextList(nullptr), "Impl!=NULL", "Invalid parameter value.");
  EXPECT_INVARIANT(TranslationImpl::TTextListImpl(nullptr), "Owner!=NULL", "Invalid parameter.");
}

} // namespace
