// Components: free-standing and owned components, identifiers unique in
// their form, per-language values, links, images, copies and assignment, and
// the change reports that reach the project.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Impl/ComponentImpl.h"
#include "tests/Translation/ItemFixtures.h"

using Translation::TComponent;
using Translation::TComponentPointer;

namespace {

// Fixture for component tests, built on ItemTests::ItemTest. Its helpers place components inside a
// form of the fixture's project, so the tests get an IDRef, an owner and change reports.
class ComponentTest : public ItemTests::ItemTest {
protected:
  // A null Owner selects the fixture's Form(). The new "TButton" component is appended and then
  // fetched back at index ComponentCount()-1, so the caller works through the form's own entry
  // rather than the TComponent built here.
  TComponentPointer AddComponent(const std::string& ID, Translation::TFormPointer Owner = {}) {
    Translation::TFormPointer Target = Owner.IsNull() ? Form() : Owner;
    Target->AddComponent(TComponent(ID, "TButton"));
    return Target->GetComponent(Target->ComponentCount() - 1);
  }
  // Packs the four out-parameters in Left, Top, Right, Bottom order so a whole rectangle is
  // checked in one expectation, e.g. {-1, -1, -1, -1} for a component without a rectangle.
  static std::vector<int> Rect(const TComponent& Component) {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    Component.GetImageRect(Left, Top, Right, Bottom);
    return {Left, Top, Right, Bottom};
  }
};

// Pins the state of a freshly owned component: a registered IDRef, link and image at -1 with an
// all -1 rectangle, enabled with caption and hint shown, both caption flags off, empty label and
// comment, no per-language entries, and the fixture's form as owner.
TEST_F(ComponentTest, ANewComponentOfAFormHasTheDefaults) {
  TComponentPointer Component = AddComponent("Button");
  EXPECT_EQ(Component->GetID(), "Button");
  EXPECT_EQ(Component->GetType(), "TButton");
  // Only owned components get an IDRef; the free-standing one below reports -1.
  EXPECT_GE(Component->GetIDRef(), 1);
  EXPECT_TRUE(Impl().ContainsComponent(Component->GetIDRef()));
  EXPECT_EQ(Component->GetLink(), -1);
  EXPECT_FALSE(Component->HasLink());
  EXPECT_TRUE(Component->GetEnabled());
  EXPECT_TRUE(Component->GetShowCaption());
  EXPECT_TRUE(Component->GetShowHint());
  EXPECT_FALSE(Component->GetMultiLineCaption());
  EXPECT_FALSE(Component->GetHintUsesCaption());
  EXPECT_EQ(Component->GetImage(), -1);
  EXPECT_EQ(Rect(*Component), (std::vector<int>{-1, -1, -1, -1}));
  EXPECT_TRUE(Component->GetLabel().IsEmpty());
  EXPECT_TRUE(Component->GetComment().IsEmpty());
  EXPECT_TRUE(Component->GetImpl()->GetLanguages().empty());
  EXPECT_EQ(Component->GetOwnerForm()->GetIDRef(), Form()->GetIDRef());
}

// A component outside any form still trims and validates its own ID and type. Checks that need an
// owner or a project are not made.
TEST_F(ComponentTest, FreeStandingComponentsAreTestedOnlyForTheirForm) {
  // Both arguments are trimmed: " \tOK\r\n" becomes "OK" and " TButton " becomes "TButton".
  TComponent Component(" \tOK\r\n", " TButton ");
  EXPECT_EQ(Component.GetID(), "OK");
  EXPECT_EQ(Component.GetType(), "TButton");
  EXPECT_EQ(Component.GetIDRef(), -1);
  // The two-byte UTF-8 no-break space counts as blank, like the empty and whitespace-only strings,
  // for both the ID and the type.
  for (const char* Empty : {"", " \t ", "\xC2\xA0"}) {
    EXPECT_INVARIANT(TComponent(Empty, "TButton"), "!TrimmedID.empty()",
                     "ID cannot be an empty string.");
    EXPECT_INVARIANT(TComponent("OK", Empty), "!Trim(Type).empty()",
                     "Type cannot be an empty string.");
    EXPECT_INVARIANT(Component.SetType(Empty), "!Trim(Type).empty()",
                     "Type cannot be an empty string.");
    // The recorded fatal call names the implementation's SetType, so the public setter reaches
    // TComponentImpl before the check fires.
    EXPECT_EQ(TestSupport::LastFatalCall().Function, "TComponentImpl::SetType");
  }
  // "Taken" exists in the form, yet the free-standing component accepts "taken". Link 4711 and
  // image 12 are also stored unchecked, because those checks need an owner form and its project.
  AddComponent("Taken");
  Component.SetID("taken");
  Component.SetLink(4711);
  Component.SetImage(12);
  EXPECT_EQ(Component.GetLink(), 4711);
  EXPECT_EQ(Component.GetImage(), 12);
  // GetOwnerForm has no form to return here, so it fails the owner invariant instead of returning
  // null.
  EXPECT_INVARIANT(Component.GetOwnerForm(), "MOwner!=NULL",
                   "This method cannot be called if the component is not part of a form.");
  // A public component over a null implementation is refused. So is an implementation built with a
  // null owner.
  EXPECT_INVARIANT(TComponent(static_cast<TranslationImpl::TComponentImpl*>(nullptr)), "Impl!=NULL",
                   "Invalid parameter value.");
  EXPECT_INVARIANT(TranslationImpl::TComponentImpl(nullptr, "A", "T"), "Owner!=NULL",
                   "Invalid parameter.");
}

// Only the caption flattens line breaks while single-line. Hint and note instead turn a lone "\n"
// or "\r" into "\r\n".
TEST_F(ComponentTest, CaptionsLoseTheirLineBreaksUnlessMultiLine) {
  TComponentPointer Component = AddComponent("Label");
  Component->SetCaption("", "A\r\nB");
  Component->SetHint("", "C\nD");
  Component->SetNote("", "E\rF");
  EXPECT_EQ(Component->GetCaption("").Get(), "A B");
  EXPECT_EQ(Component->GetHint("").Get(), "C\r\nD");
  EXPECT_EQ(Component->GetNote("").Get(), "E\r\nF");
  // Switching multi-line on afterwards gives back "A\r\nB". The stored caption keeps its break,
  // and the flattening happens on reading.
  Component->SetMultiLineCaption(true);
  EXPECT_EQ(Component->GetCaption("").Get(), "A\r\nB");
}

// Language codes are matched without regard to case and stored upper-cased. The empty code is a
// language of its own, and a version alone is enough to list a language.
TEST_F(ComponentTest, PerLanguageValuesAreKeyedByTheUpperCasedCode) {
  TComponentPointer Component = AddComponent("Label");
  EXPECT_TRUE(Reported([&] { Component->SetCaption("de", "Knopf"); }));
  EXPECT_EQ(Component->GetCaption("DE").Get(), "Knopf");
  Component->SetCaption("", "Button");
  Component->SetHint("De", "Hinweis");
  Component->SetVersion("fr", 2);
  EXPECT_EQ(Component->GetImpl()->GetLanguages(), (std::set<std::string>{"", "DE", "FR"}));
  // Clearing a value that was never held reports nothing. This covers the FR caption, the default
  // hint, the DE note and the DE version at 0.
  EXPECT_FALSE(Reported([&] {
    Component->SetCaption("fr", "");
    Component->SetHint("", "");
    Component->SetNote("de", "");
    Component->SetVersion("de", 0);
  }));
  // Clearing the DE hint that was set under "De" is reported, whatever case the code is given in.
  EXPECT_TRUE(Reported([&] { Component->SetHint("DE", ""); }));
  EXPECT_TRUE(Component->GetHint("de").IsEmpty());
  // Negative versions are stored as given.
  Component->SetVersion("", -2);
  EXPECT_EQ(Component->GetVersion(""), -2);
  // A one-letter code fails the language-code check and names the code in the message.
  EXPECT_INVARIANT(Component->SetHint("d", "x"), "IsLanguageCode(Lang)",
                   "'d' is an invalid language code.");
}

// Each setter in the table reports a change even when it writes the value already held, e.g.
// SetID("Label") on "Label" or SetImageRect with the default -1s.
TEST_F(ComponentTest, EverySetterReportsAChangeEvenWithTheValueHeld) {
  TComponentPointer Component = AddComponent("Label");
  Component->SetCaption("", "x");
  const std::function<void()> Setters[] = {
      [&] { Component->SetID("Label"); },
      [&] { Component->SetLabel(""); },
      [&] { Component->SetType("TButton"); },
      [&] { Component->SetLink(0); },
      [&] { Component->SetEnabled(true); },
      [&] { Component->SetCaption("", "x"); },
      [&] { Component->SetMultiLineCaption(false); },
      [&] { Component->SetShowCaption(true); },
      [&] { Component->SetShowHint(true); },
      [&] { Component->SetHintUsesCaption(false); },
      [&] { Component->SetComment(""); },
      [&] { Component->SetImageRect(-1, -1, -1, -1); },
  };
  // Streaming Index names the failing setter in the test output.
  for (std::size_t Index = 0; Index < std::size(Setters); ++Index)
    EXPECT_TRUE(Reported(Setters[Index])) << Index;
  // SetImage(-1) on a component that already has image -1 reports nothing and keeps the rectangle,
  // unlike the setters above.
  Component->SetImageRect(1, 2, 3, 4);
  EXPECT_FALSE(Reported([&] { Component->SetImage(-1); }));
  EXPECT_TRUE(Component->HasImageRect());
}

// IDs must be unique within their form. Comparison ignores case and surrounding blanks, and the
// message quotes the trimmed ID.
TEST_F(ComponentTest, IdentifiersAreUniqueInTheirFormOnly) {
  TComponentPointer First = AddComponent("Button");
  TComponentPointer Second = AddComponent("Label");
  const char* const Used = "!MOwner->ContainsComponent(TrimmedID)";
  EXPECT_INVARIANT(Second->SetID(" BUTTON "), Used, "The ID='BUTTON' has already been used.");
  // The check also refuses the component's own current ID in another case, because its own entry
  // counts as used.
  EXPECT_INVARIANT(First->SetID("button"), Used, "The ID='button' has already been used.");
  Second->SetID("  Edit\t");
  EXPECT_EQ(Second->GetID(), "Edit");
  Project->AddForm("Other");
  // The same name in a different form is accepted unchanged.
  EXPECT_EQ(AddComponent("BUTTON", Project->GetForm(1))->GetID(), "BUTTON");
}

// A link holds the IDRef of a component in any form of the project. Self-links and IDRefs of other
// kinds of item are refused.
TEST_F(ComponentTest, LinksNameAnotherComponentOfTheProject) {
  TComponentPointer First = AddComponent("Button");
  Project->AddForm("Other");
  TComponentPointer Elsewhere = AddComponent("Button", Project->GetForm(1));
  EXPECT_TRUE(Reported([&] { First->SetLink(Elsewhere->GetIDRef()); }));
  EXPECT_TRUE(First->HasLink());
  EXPECT_INVARIANT(First->SetLink(First->GetIDRef()), "ComponentIDRef!=MIDRef",
                   "Cannot link to itself. Link=" + std::to_string(First->GetIDRef()) + ".");
  List()->Add();
  const int TextIDRef = List()->Get(0)->GetIDRef();
  EXPECT_INVARIANT(First->SetLink(TextIDRef), "MOwner->MOwner->ContainsComponent(ComponentIDRef)",
                   "Trying to set an invalid link. Link=" + std::to_string(TextIDRef) + ".");
  // Zero and negative values are both stored as -1, the "no link" value.
  for (int None : {0, -5}) {
    First->SetLink(None);
    EXPECT_EQ(First->GetLink(), -1);
  }
  // Erasing the target clears the link.
  First->SetLink(Elsewhere->GetIDRef());
  // After the target component is erased from its form, the link reads -1.
  Project->GetForm(1)->EraseComponent(0);
  EXPECT_EQ(First->GetLink(), -1);
}

// The checks a caller makes before setting a link or an image, or before
// looking an item up by IDRef, each know only their own kind of item.
TEST_F(ComponentTest, TheProjectTellsWhatALinkOrAnImageMayName) {
  // Creates one item of each kind so each IDRef can be checked against all three lookups.
  const int Component = AddComponent("Button")->GetIDRef();
  List()->Add();
  const int Text = List()->Get(0)->GetIDRef();
  Project->AddMessageList();
  Project->GetMessageList(0)->Add();
  const int Message = Project->GetMessageList(0)->Get(0)->GetIDRef();
  // One row per IDRef, giving the expected answer of each of the three Contains checks.
  struct TCase {
    int IDRef;
    bool Component, Text, Message;
  };
  // A form's IDRef and 0 match none of the three lookups.
  const TCase Cases[] = {
      {Component, true, false, false}, {Text, false, true, false},
      {Message, false, false, true},   {Form()->GetIDRef(), false, false, false},
      {0, false, false, false},
  };
  // SCOPED_TRACE tags any failure with the IDRef of the row.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.IDRef);
    EXPECT_EQ(Project->ContainsComponent(Case.IDRef), Case.Component);
    EXPECT_EQ(Project->ContainsText(Case.IDRef), Case.Text);
    EXPECT_EQ(Project->ContainsMessage(Case.IDRef), Case.Message);
  }
  // No image exists yet, so ContainsImage(1) is false before AddImage.
  EXPECT_FALSE(Project->ContainsImage(1));
  const int Image = AddImage();
  EXPECT_TRUE(Project->ContainsImage(Image));
  // Erasing each item takes it out of its lookup; nothing answers for a removed IDRef.
  Form()->EraseComponent(0);
  List()->Erase(0);
  Project->GetMessageList(0)->Erase(0);
  List()->GetImageList()->Erase(0);
  EXPECT_FALSE(Project->ContainsComponent(Component));
  EXPECT_FALSE(Project->ContainsText(Text));
  EXPECT_FALSE(Project->ContainsMessage(Message));
  EXPECT_FALSE(Project->ContainsImage(Image));
}

// An image ID must exist in the project's pool. Setting the image already held changes nothing,
// while changing to another image ID resets the rectangle.
TEST_F(ComponentTest, ImagesComeFromThePoolAndANewImageDropsTheRectangle) {
  TComponentPointer Component = AddComponent("Button");
  // No image has been added yet, so ID 3 is refused.
  EXPECT_INVARIANT(Component->SetImage(3), "MOwner->MOwner->ContainsImage(ImageID)",
                   "There is no image with ID='3'.");
  const int Image = AddImage();
  EXPECT_TRUE(Reported([&] { Component->SetImage(Image); }));
  Component->SetImageRect(0, 0, 5, 5);
  EXPECT_FALSE(Reported([&] { Component->SetImage(Image); }));
  EXPECT_TRUE(Component->HasImageRect());
  // A different image ID, here 0, drops the rectangle back to all -1.
  Component->SetImage(0);
  EXPECT_EQ(Component->GetImage(), 0);
  EXPECT_EQ(Rect(*Component), (std::vector<int>{-1, -1, -1, -1}));
  // A -1 in any corner makes HasImageRect false. The four values are still stored as given.
  Component->SetImageRect(-1, 7, 8, 9);
  EXPECT_FALSE(Component->HasImageRect());
  EXPECT_EQ(Rect(*Component), (std::vector<int>{-1, 7, 8, 9}));
}

// Copying makes a free-standing component. Assigning into an owned one takes every field except
// IDRef and owner, runs the setters' checks, and is saved with the project.
TEST_F(ComponentTest, CopiesAreFreeStandingAndAssignmentReachesTheProject) {
  TComponentPointer Source = AddComponent("Source");
  TComponentPointer Target = AddComponent("Target");
  TComponentPointer Linked = AddComponent("Linked");
  Source->SetLabel("label");
  Source->SetType("TLabel");
  Source->SetLink(Linked->GetIDRef());
  Source->SetEnabled(false);
  Source->SetCaption("de", "Quelle");
  Source->SetMultiLineCaption(true);
  Source->SetShowCaption(false);
  Source->SetHint("", "hint");
  Source->SetShowHint(false);
  Source->SetHintUsesCaption(true);
  Source->SetNote("fr", "note");
  Source->SetVersion("de", 5);
  Source->SetComment("comment");
  Source->SetImageRect(1, 2, 3, 4);

  // The copy keeps every value but has IDRef -1 and no owner form.
  TComponent Copy(*Source);
  EXPECT_EQ(Copy.GetIDRef(), -1);
  EXPECT_INVARIANT(Copy.GetOwnerForm(), "MOwner!=NULL",
                   "This method cannot be called if the component is not part of a form.");
  // Renaming the free-standing copy is not checked against the form.
  Copy.SetID("Renamed");
  const int TargetIDRef = Target->GetIDRef();
  // Assignment is reported as a change. Target keeps its IDRef and form, and takes every other
  // value checked below.
  EXPECT_TRUE(Reported([&] { *Target = Copy; }));
  EXPECT_EQ(Target->GetIDRef(), TargetIDRef);
  EXPECT_EQ(Target->GetOwnerForm()->GetIDRef(), Form()->GetIDRef());
  EXPECT_EQ(Target->GetID(), "Renamed");
  EXPECT_EQ(Target->GetType(), "TLabel");
  EXPECT_EQ(Target->GetLabel().Get(), "label");
  EXPECT_EQ(Target->GetLink(), Linked->GetIDRef());
  EXPECT_FALSE(Target->GetEnabled());
  EXPECT_EQ(Target->GetCaption("DE").Get(), "Quelle");
  EXPECT_TRUE(Target->GetMultiLineCaption());
  EXPECT_FALSE(Target->GetShowCaption());
  EXPECT_EQ(Target->GetHint("").Get(), "hint");
  EXPECT_FALSE(Target->GetShowHint());
  EXPECT_TRUE(Target->GetHintUsesCaption());
  EXPECT_EQ(Target->GetNote("FR").Get(), "note");
  EXPECT_EQ(Target->GetVersion("de"), 5);
  EXPECT_EQ(Target->GetComment().Get(), "comment");
  EXPECT_EQ(Rect(*Target), (std::vector<int>{1, 2, 3, 4}));
  // The change reaches the file.
  Reopen();
  EXPECT_EQ(Form()->GetComponent(1)->GetID(), "Renamed");
  EXPECT_EQ(Form()->GetComponent(1)->GetCaption("de").Get(), "Quelle");

  // Target is fetched again from the reopened project before it is used.
  Target = Form()->GetComponent(1);
  // Assigning a component to itself reports no change.
  EXPECT_FALSE(Reported([&] { *Target = *Target; }));
  TComponent Other(*Target);
  Other.SetID("SOURCE");
  // Assignment applies the same ID check as SetID: "SOURCE" clashes with "Source" in the same
  // form.
  EXPECT_INVARIANT(*Target = Other, "!MOwner->ContainsComponent(TrimmedID)",
                   "The ID='SOURCE' has already been used.");
  Other.SetID("Renamed");
  Other.SetLink(Target->GetIDRef());
  // A link to the target's own IDRef is refused on assignment, just as SetLink refuses a
  // self-link.
  EXPECT_INVARIANT(*Target = Other, "RightSide.MLink!=MIDRef",
                   "Cannot link to itself. Link=" + std::to_string(Target->GetIDRef()) + ".");
  // 99999 names no component in the project, so the link check fails.
  Other.SetLink(99999);
  EXPECT_INVARIANT(*Target = Other, "MOwner->MOwner->ContainsComponent(RightSide.MLink)",
                   "Trying to set an invalid link. Link=99999.");
  // The link is cleared so that only the image ID 8, absent from the pool, is invalid.
  Other.SetLink(-1);
  Other.SetImage(8);
  EXPECT_INVARIANT(*Target = Other, "MOwner->MOwner->ContainsImage(ImageID)",
                   "There is no image with ID='8'.");
}

} // namespace
