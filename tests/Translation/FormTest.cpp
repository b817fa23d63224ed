// Forms: their own values and IDs, their contents kept in step with the
// project's registries, the Form element written and read, damaged forms,
// and whole projects through real files.
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ComponentImpl.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "tests/Translation/ProjectFiles.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"

using namespace ProjectFiles;
using Translation::TComponent;
using Translation::TFormPointer;
using Translation::TTranslationProject;

namespace {

// Returns the byte at offset 102 of the file on disk as an int; the fixture compares it with
// Translation::UNSAVED and Translation::SAVED.
int State(const std::string& Path) {
  return TestSupport::ReadWholeFile(Path)[102];
}

// Writes an element into a string so tests can compare its exact written form, children included.
std::string Text(const XML::TElement& Element) {
  std::ostringstream Stream;
  Element.Write(Stream, "", true, true);
  return Stream.str();
}

// Builds an image buffer of the string's bytes, written one at a time, so tests can add images
// without a file on disk.
Translation::TImageData Data(const std::string& Contents) {
  Translation::TImageData Result(
      new FileUtils::TDataBuffer(static_cast<std::int32_t>(Contents.size())));
  for (std::size_t Index = 0; Index < Contents.size(); ++Index)
    Result->Write_uint8(static_cast<std::int32_t>(Index),
                        static_cast<unsigned char>(Contents[Index]));
  return Result;
}

// A saved project with the form "Main"; State(Path) tells whether an
// operation reported a change (UNSAVED) or not (SAVED).
class FormTest : public ::testing::Test {
protected:
  // The project's default language is en; Saved() at the end means no test begins with a change
  // pending.
  FormTest() {
    Project = std::make_unique<TTranslationProject>(Path, "en");
    Project->AddForm("Main");
    Saved();
  }
  // Close writes the project and ClearModified resets its flag, so State(Path) afterwards reflects
  // only what later operations report.
  void Saved() {
    Project->Close();
    Project->ClearModified();
  }
  TFormPointer Main() { return Project->GetForm(0); }
  // Re-saves after reading, so consecutive calls each see only the operations since the previous
  // call.
  bool Changed() {
    const bool Result = State(Path) == Translation::UNSAVED;
    Saved();
    return Result;
  }

  TestSupport::TScratchFolder Folder;
  // Initialized from Folder, which is declared before it; Project comes after both and is opened
  // on this path.
  std::string Path = Folder / "work.ctrprj";
  std::unique_ptr<TTranslationProject> Project;
};

TEST_F(FormTest, NewFormsTakeTheFirstFreeDefaultID) {
  {
    // A form built on the project but never added to it: it takes the first free default ID, yet
    // its IDRef is not registered.
    TranslationImpl::TFormImpl Form(Project->GetImpl());
    EXPECT_EQ(Form.GetID(), "Form1");
    EXPECT_FALSE(Project->GetImpl()->ContainsIDRef(Form.GetIDRef()));
    EXPECT_EQ(Form.GetImage(), -1);
    EXPECT_FALSE(Form.HasImageRect());
    EXPECT_EQ(Form.ComponentCount() + Form.TextListCount() + Form.MessageListCount(), 0);
  }
  // "form1" occupies Form1 without regard to case and Form2 is taken as well, so the next default
  // ID is Form3.
  Project->AddForm("form1");
  Project->AddForm("Form2");
  TranslationImpl::TFormImpl Form(Project->GetImpl());
  EXPECT_EQ(Form.GetID(), "Form3");
  // Its image list is registered from the start.
  EXPECT_TRUE(Project->GetImpl()->ContainsIDRef(Form.GetImageList()->GetIDRef()));
}

TEST_F(FormTest, IDsAreStoredTrimmedAndUniqueWithoutRegardToCase) {
  Project->AddForm("Other");
  Saved();
  // Setting the ID the form already has reports no change, while a change of case alone does.
  Main()->SetID("Main");
  EXPECT_FALSE(Changed());
  Main()->SetID("MAIN");
  EXPECT_TRUE(Changed());
  EXPECT_EQ(Main()->GetID(), "MAIN");
  // Stored trimmed, and found by ContainsForm with other spaces and case.
  Main()->SetID("  Login \t");
  EXPECT_EQ(Main()->GetID(), "Login");
  EXPECT_TRUE(Project->ContainsForm(" login "));
  EXPECT_TRUE(Changed());
  // Equal to "Login" once trimmed, so nothing changes.
  Main()->SetID(" Login ");
  EXPECT_FALSE(Changed());
  // "other" clashes with the form Other without regard to case; the message quotes the ID as
  // passed.
  EXPECT_INVARIANT(Main()->SetID("other"), "!MOwner->ContainsForm(ID)",
                   "There is already a form with ID='other'.");
  EXPECT_INVARIANT(Main()->SetID(" Other "), "!MOwner->ContainsForm(ID)",
                   "There is already a form with ID=' Other '.");
  EXPECT_INVARIANT(Main()->SetID(" \t"), "!TrimmedID.empty()", "ID cannot be an empty string.");
  // The same clash through AddForm ends in a fatal error rather than this invariant.
  EXPECT_FATAL(Project->AddForm(" OTHER"));
}

TEST_F(FormTest, LabelCommentAndTheirChanges) {
  // Clearing a label or comment that is already empty is no change.
  Main()->SetLabel("");
  Main()->SetComment("");
  EXPECT_FALSE(Changed());
  Main()->SetLabel("Login window");
  EXPECT_TRUE(Changed());
  Main()->SetLabel("Login window");
  EXPECT_FALSE(Changed());
  // The comment's line break becomes CRLF and the \x01 is dropped; setting that result again is no
  // change.
  Main()->SetComment("Line one\nline two\x01");
  EXPECT_TRUE(Changed());
  EXPECT_EQ(Main()->GetComment(), "Line one\r\nline two");
  Main()->SetComment("Line one\r\nline two");
  EXPECT_FALSE(Changed());
}

TEST_F(FormTest, ValuesPerLanguage) {
  // Language keys are taken without regard to case, so "EN" and "En" read the caption set under
  // "en".
  Main()->SetCaption("en", "Window");
  EXPECT_TRUE(Changed());
  EXPECT_EQ(Main()->GetCaption("EN"), "Window");
  EXPECT_EQ(Main()->GetCaption("En"), "Window");
  Main()->SetCaption("EN", "");
  EXPECT_EQ(Main()->GetCaption("en"), "");
  // Setting nothing over nothing is still a change.
  Main()->SetCaption("DE", "");
  EXPECT_TRUE(Changed());
  // A caption keeps no line break, which becomes a space; a note keeps the CRLF.
  Main()->SetCaption("", "Two\r\nlines");
  Main()->SetNote("", "Two\r\nlines");
  EXPECT_EQ(Main()->GetCaption(""), "Two lines");
  EXPECT_EQ(Main()->GetNote(""), "Two\r\nlines");
  Main()->SetVersion("DE", 3);
  // The later value wins: "DE" and "de" are one key.
  Main()->SetVersion("de", 0);
  EXPECT_EQ(Main()->GetVersion("DE"), 0);
  // The setter keeps a negative version; the writer leaves negative versions out, as
  // TheElementIsWrittenInItsOrder shows.
  Main()->SetVersion("fr", -2);
  EXPECT_EQ(Main()->GetVersion("FR"), -2);
  Main()->SetNote("de", "Notiz");
  Main()->SetVersion("en", 1);
  // Every key that received a value is listed, upper-cased, "" included.
  EXPECT_EQ(Main()->GetImpl()->GetLanguages(), (std::set<std::string>{"", "DE", "EN", "FR"}));
  // A three-letter language code is a fatal error.
  EXPECT_FATAL(Main()->SetCaption("deu", "x"));
}

TEST_F(FormTest, ImageAndHighlightRectangle) {
  // The form's first image takes ID 1; ValueOr gives 0 when Add returns no value.
  ASSERT_EQ(TestSupport::ValueOr(Main()->GetImageList()->Add(Data("shot"), "shot"), 0), 1);
  Saved();
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  Main()->SetImage(1);
  EXPECT_TRUE(Changed());
  // Setting the same image again keeps the rectangle.
  Main()->SetImageRect(1, 2, 3, 4);
  Main()->SetImage(1);
  Main()->GetImageRect(Left, Top, Right, Bottom);
  EXPECT_EQ(std::vector<int>({Left, Top, Right, Bottom}), std::vector<int>({1, 2, 3, 4}));
  Saved();
  // Setting the same rectangle again is still reported as a change.
  Main()->SetImageRect(1, 2, 3, 4);
  EXPECT_TRUE(Changed());
  // A negative image is stored as -1 and removes the rectangle.
  Main()->SetImage(-5);
  EXPECT_EQ(Main()->GetImage(), -1);
  EXPECT_FALSE(Main()->HasImageRect());
  // A Left of 0 with negative other sides counts as a rectangle; a Left of -1 with positive other
  // sides does not.
  Main()->SetImageRect(0, -1, -1, -1);
  EXPECT_TRUE(Main()->HasImageRect());
  Main()->SetImageRect(-1, 5, 5, 5);
  EXPECT_FALSE(Main()->HasImageRect());
  // 0 is no image as -1 is, but it is another value: the rectangle goes.
  Main()->SetImageRect(1, 1, 1, 1);
  Saved();
  Main()->SetImage(0);
  EXPECT_TRUE(Changed());
  EXPECT_EQ(Main()->GetImage(), -1);
  EXPECT_FALSE(Main()->HasImageRect());
  // Only images the project holds can be chosen; the form's list holds just image 1.
  EXPECT_INVARIANT(Main()->SetImage(2), "MOwner->ContainsImage(ImageID)",
                   "There is no image with ID='2'.");
}

// ---------------------------------------------------------------------------
// Contents

TEST_F(FormTest, ComponentsAreAddedAsCopiesAndFoundWithoutRegardToCase) {
  TComponent Button("OkButton", "TButton");
  Button.SetCaption("", "OK");
  // The form stores a copy: changing Button afterwards leaves the added component unchanged.
  Main()->AddComponent(Button);
  EXPECT_TRUE(Changed());
  Main()->AddComponent(TComponent("Cancel", "TButton"));
  ASSERT_EQ(Main()->ComponentCount(), 2);
  Translation::TComponentPointer Added = Main()->GetComponent(0);
  EXPECT_EQ(Added->GetCaption("").Get(), "OK");
  EXPECT_EQ(Added->GetType(), "TButton");
  // The copy is given its own IDRef of at least 1, distinct from the other component's.
  EXPECT_GE(Added->GetIDRef(), 1);
  EXPECT_NE(Added->GetIDRef(), Main()->GetComponent(1)->GetIDRef());
  Button.SetCaption("", "changed");
  EXPECT_EQ(Added->GetCaption("").Get(), "OK");
  // Look-up ignores case but not spaces: " Cancel" is not found.
  EXPECT_TRUE(Main()->ContainsComponent("OKBUTTON"));
  EXPECT_EQ(Main()->GetComponentIndex("cancel"), 1);
  EXPECT_EQ(Main()->GetComponentIndex(" Cancel"), -1);
  EXPECT_EQ(Main()->GetComponent("okbutton")->GetIDRef(), Added->GetIDRef());
  // Asking for an absent ID breaks an invariant instead of returning an empty handle.
  EXPECT_INVARIANT(Main()->GetComponent("None"), "false", "There is no component with ID='None'.");
  EXPECT_INVARIANT(Main()->AddComponent(TComponent("CANCEL", "TButton")),
                   "!ContainsComponent(Component.GetID())",
                   "The ID='CANCEL' has already been used.");
  TComponent Shown("Shown", "TLabel");
  Shown.SetImage(7);
  // A component may only show an image the project holds.
  EXPECT_INVARIANT(Main()->AddComponent(Shown), "MOwner->ContainsImage(Component.GetImage())",
                   "There is no image with ID='7'.");
}

// The look-up by ID follows every change of the list and of the IDs in it,
// also after earlier look-ups.
TEST_F(FormTest, ComponentsAreFoundByTheirPresentIDsAndPlaces) {
  // The components start as A, B, C at indexes 0 to 2.
  for (const char* ID : {"A", "B", "C"})
    Main()->AddComponent(TComponent(ID, "TEdit"));
  // Each step, then the index of each ID it names ("ID=index").
  const struct {
    const char* Step;
    std::function<void()> Change;
    std::vector<std::pair<std::string, int>> Expected;
  } Steps[] = {
      {"added", [] {}, {{"a", 0}, {"B", 1}, {"c", 2}, {"D", -1}}},
      {"renamed", [&] { Main()->GetComponent(1)->SetID("Renamed"); }, {{"b", -1}, {"RENAMED", 1}}},
      {"swapped", [&] { Main()->SwapComponent(0, 2); }, {{"c", 0}, {"a", 2}, {"renamed", 1}}},
      {"erased", [&] { Main()->EraseComponent(0); }, {{"c", -1}, {"renamed", 0}, {"a", 1}}},
      {"assigned",
       [&] { *Main()->GetComponent(0) = TComponent("Other", "TEdit"); },
       {{"renamed", -1}, {"other", 0}, {"a", 1}}},
      {"added again",
       [&] { Main()->AddComponent(TComponent("Renamed", "TEdit")); },
       {{"renamed", 2}, {"other", 0}}},
  };
  // The steps run in order on the same form, so each sees the previous ones: after the swap the
  // order is C, Renamed, A; erasing index 0 leaves Renamed, A; the assignment turns index 0 into
  // Other; adding Renamed again puts it at 2.
  for (const auto& Step : Steps) {
    Step.Change();
    for (const auto& [ID, Index] : Step.Expected)
      EXPECT_EQ(Main()->GetComponentIndex(ID), Index) << Step.Step << ": " << ID;
  }
  // "OTHER" clashes with the assigned "Other" without regard to case.
  EXPECT_INVARIANT(Main()->AddComponent(TComponent("OTHER", "TButton")),
                   "!ContainsComponent(Component.GetID())",
                   "The ID='OTHER' has already been used.");
}

TEST_F(FormTest, ErasingAComponentResetsEveryLinkToIt) {
  Project->SetAutoIncVersion(true);
  for (const char* ID : {"A", "B", "C"})
    Main()->AddComponent(TComponent(ID, "TEdit"));
  Project->AddForm("Other");
  Project->GetForm(1)->AddComponent(TComponent("D", "TEdit"));
  Translation::TComponentPointer A = Main()->GetComponent(0);
  const int IDRefA = A->GetIDRef();
  // Links to A come from a component of the same form and from one of another form; erasing A must
  // reset both.
  Main()->GetComponent(2)->SetLink(IDRefA);
  Project->GetForm(1)->GetComponent(0)->SetLink(IDRefA);
  Saved();
  Main()->EraseComponent(0);
  EXPECT_TRUE(Changed());
  ASSERT_EQ(Main()->ComponentCount(), 2);
  EXPECT_EQ(Main()->GetComponent(0)->GetID(), "B");
  EXPECT_EQ(Main()->GetComponent(1)->GetLink(), -1);
  EXPECT_EQ(Project->GetForm(1)->GetComponent(0)->GetLink(), -1);
  EXPECT_FALSE(Project->GetImpl()->ContainsIDRef(IDRefA));
  // With auto-increment on, the erase leaves the back version equal to the version.
  EXPECT_EQ(Project->GetBackVersion(), Project->GetVersion());
  // The handle A outlives its component; using it breaks an invariant.
  EXPECT_INVARIANT(A->GetID(), "MValue->Value!=NULL", "Trying to access an deallocated object.");
  // Only two components remain, so index 2 is now out of bounds.
  EXPECT_INVARIANT(Main()->EraseComponent(2), "Index>=0&&Index<ComponentCount()",
                   "Index (2) out of bounds.");
  EXPECT_INVARIANT(Main()->EraseComponent(-1), "Index>=0&&Index<ComponentCount()",
                   "Index (-1) out of bounds.");
}

TEST_F(FormTest, SwapsReportAChangeEvenInPlace) {
  Main()->AddComponent(TComponent("A", "TEdit"));
  Main()->AddComponent(TComponent("B", "TEdit"));
  Main()->AddTextList();
  Main()->AddMessageList();
  Main()->AddMessageList();
  Saved();
  // Swapping a component with itself is still reported as a change.
  Main()->SwapComponent(1, 1);
  EXPECT_TRUE(Changed());
  Main()->SwapComponent(0, 1);
  EXPECT_EQ(Main()->GetComponent(0)->GetID(), "B");
  // The swap moves the lists themselves: the former second list, known by its IDRef, is now first.
  const int Second = Main()->GetMessageList(1)->GetIDRef();
  Main()->SwapMessageList(0, 1);
  EXPECT_EQ(Main()->GetMessageList(0)->GetIDRef(), Second);
  // The form has one text list; swapping it with itself is again a change.
  Main()->SwapTextList(0, 0);
  EXPECT_TRUE(Changed());
  EXPECT_INVARIANT(Main()->SwapComponent(0, 2), "Index2>=0&&Index2<ComponentCount()",
                   "Index (2) out of bounds.");
  EXPECT_INVARIANT(Main()->SwapTextList(1, 0), "Index1>=0&&Index1<TextListCount()",
                   "Index (1) out of bounds.");
  EXPECT_INVARIANT(Main()->SwapMessageList(0, -1), "Index2>=0&&Index2<MessageListCount()",
                   "Index (-1) out of bounds.");
}

TEST_F(FormTest, ListsOfAFormAndTheirErasure) {
  // A new form has no lists or components, so even index 0 is out of bounds.
  EXPECT_INVARIANT(Main()->GetTextList(0), "Index>=0&&Index<TextListCount()",
                   "Index (0) out of bounds.");
  EXPECT_INVARIANT(Main()->GetMessageList(0), "Index>=0&&Index<MessageListCount()",
                   "Index (0) out of bounds.");
  EXPECT_INVARIANT(Main()->GetComponent(0), "Index>=0&&Index<ComponentCount()",
                   "Index (0) out of bounds.");
  Translation::TTextListPointer First = Main()->AddTextList();
  Translation::TTextListPointer Second = Main()->AddTextList();
  EXPECT_NE(First->GetIDRef(), Second->GetIDRef());
  // Each text list comes with its own image list, registered under its own IDRef.
  EXPECT_NE(First->GetImageList()->GetIDRef(), Second->GetImageList()->GetIDRef());
  EXPECT_EQ(Main()->GetTextList(1)->GetIDRef(), Second->GetIDRef());
  First->Add();
  const int Text = First->Get(0)->GetIDRef();
  const int ImageList = First->GetImageList()->GetIDRef();
  Project->AddTextList()->Add();
  // A text of the project's own list links to the form's text, so erasing the form's list must
  // reset that link.
  Project->GetTextList(0)->Get(0)->SetLink(Text);
  Translation::TMessageListPointer Messages = Main()->AddMessageList();
  Messages->Add();
  const int Message = Messages->Get(0)->GetIDRef();
  // With auto-increment off and the back version set to 1, the erase below must leave the back
  // version alone.
  Project->SetAutoIncVersion(false);
  Project->SetBackVersion(1);
  Saved();
  const int Back = Project->GetBackVersion();
  Main()->EraseTextList(1);
  EXPECT_TRUE(Changed());
  EXPECT_EQ(Project->GetBackVersion(), Back);
  Project->SetAutoIncVersion(true);
  Main()->EraseTextList(0);
  EXPECT_EQ(Main()->TextListCount(), 0);
  // Erasing the list reset the link, unregistered its text and image list, and made the First
  // handle null.
  EXPECT_EQ(Project->GetTextList(0)->Get(0)->GetLink(), -1);
  EXPECT_FALSE(Project->GetImpl()->ContainsIDRef(Text));
  EXPECT_FALSE(Project->GetImpl()->ContainsIDRef(ImageList));
  EXPECT_TRUE(First.IsNull());
  Main()->EraseMessageList(0);
  EXPECT_FALSE(Project->GetImpl()->ContainsIDRef(Message));
  // The message was erased with its list, so the project no longer holds its default ID.
  EXPECT_FALSE(Project->ContainsMessage("Message1"));
  EXPECT_INVARIANT(Main()->EraseMessageList(0), "Index>=0&&Index<MessageListCount()",
                   "Index (0) out of bounds.");
}

// Erasing a form unregisters all it holds and resets every link to it.
TEST_F(FormTest, ErasingAFormLeavesNothingOfItBehind) {
  Main()->AddComponent(TComponent("A", "TEdit"));
  Main()->AddTextList()->Add();
  Main()->AddMessageList()->Add();
  ASSERT_EQ(TestSupport::ValueOr(Main()->GetImageList()->Add(Data("x"), "x"), 0), 1);
  Main()->SetImage(1);
  // Every IDRef the form and its contents registered, collected before the form is erased.
  std::vector<int> IDRefs = {Main()->GetIDRef(),
                             Main()->GetComponent(0)->GetIDRef(),
                             Main()->GetTextList(0)->GetIDRef(),
                             Main()->GetTextList(0)->Get(0)->GetIDRef(),
                             Main()->GetTextList(0)->GetImageList()->GetIDRef(),
                             Main()->GetMessageList(0)->GetIDRef(),
                             Main()->GetMessageList(0)->Get(0)->GetIDRef(),
                             Main()->GetImageList()->GetIDRef()};
  Project->AddForm("Other");
  Project->GetForm(1)->AddComponent(TComponent("Linked", "TEdit"));
  Project->GetForm(1)->GetComponent(0)->SetLink(IDRefs[1]);
  // Erasing form 0 makes Other form 0, which is why the link is checked there below.
  Project->EraseForm(0);
  for (const int IDRef : IDRefs)
    EXPECT_FALSE(Project->GetImpl()->ContainsIDRef(IDRef)) << IDRef;
  EXPECT_EQ(Project->GetForm(0)->GetComponent(0)->GetLink(), -1);
  // The form's images stay in the pool.
  EXPECT_TRUE(Project->GetImpl()->ContainsImage(1));
}

// ---------------------------------------------------------------------------
// The element

TEST_F(FormTest, TheElementIsWrittenInItsOrder) {
  Translation::TFormPointer Form = Main();
  const std::string IDRef = std::to_string(Form->GetIDRef());
  const std::string List = std::to_string(Form->GetImageList()->GetIDRef());
  XML::TElement* Element = Form->GetImpl()->GetElement();
  // A second call returns the same element pointer.
  EXPECT_EQ(Form->GetImpl()->GetElement(), Element);
  // A fresh form writes only its IDRef and ID attributes and its empty image list.
  EXPECT_EQ(Text(*Element), "<Form IDRef=\"" + IDRef + "\" ID=\"Main\">\n<ImageList IDRef=\"" +
                                List + "\"/>\n</Form>");
  Form->SetCaption("", "Window");
  Form->SetCaption("en", "Window");
  Form->SetNote("FR", "Note");
  Form->SetVersion("", 2);
  Form->SetVersion("EN", 1);
  // A negative version is left out of the written element below.
  Form->SetVersion("DE", -3);
  Form->SetComment("Comment");
  Form->SetLabel("Label");
  ASSERT_EQ(TestSupport::ValueOr(Form->GetImageList()->Add(Data("x"), "x"), 0), 1);
  Form->SetImage(1);
  // The negative Top is written as 0.
  Form->SetImageRect(4, -2, 8, 9);
  Form->AddComponent(TComponent("A", "TEdit"));
  EXPECT_NE(Form->GetImpl()->GetElement(), nullptr);
  const std::string Written = Text(*Form->GetImpl()->GetElement());
  const std::string Component = Text(*Form->GetComponent(0)->GetImpl()->GetElement());
  // Attributes come in the order IDRef, ID, Label, Image; then components, captions, notes,
  // versions, comment, rectangle and finally the image list.
  EXPECT_EQ(Written,
            "<Form IDRef=\"" + IDRef + "\" ID=\"Main\" Label=\"Label\" Image=\"1\">\n" + Component +
                "\n<Caption>\nWindow\n</Caption>\n<Caption Lang=\"EN\">\nWindow\n</Caption>\n"
                "<Note Lang=\"FR\">\nNote\n</Note>\n<Version Value=\"2\"/>\n"
                "<Version Value=\"1\" Lang=\"EN\"/>\n<Comment>\nComment\n</Comment>\n"
                "<ImageRect Left=\"4\" Top=\"0\" Right=\"8\" Bottom=\"9\"/>\n<ImageList IDRef=\"" +
                List + "\">\n<Image ID=\"1\"/>\n</ImageList>\n</Form>");
}

TEST_F(FormTest, WriterAndReaderAgree) {
  Translation::TFormPointer Form = Main();
  for (const char* ID : {"A", "B", "C"})
    Form->AddComponent(TComponent(ID, "TEdit"));
  Form->SetCaption("", "Two\r\nlines");
  Form->SetNote("de", "Two\r\nlines");
  Form->SetVersion("fr", -1);
  // Stored trimmed, so it is read back as "Padded".
  Form->SetID(" Padded ");
  // An all-zero rectangle still counts as one and must survive the round trip.
  Form->SetImageRect(0, 0, 0, 0);
  Saved();
  // The old project is destroyed before the same path is opened again.
  Project.reset();
  Project = std::make_unique<TTranslationProject>(Path);
  Form = Main();
  EXPECT_EQ(Form->GetID(), "Padded");
  EXPECT_EQ(Form->GetCaption(""), "Two lines");
  EXPECT_EQ(Form->GetNote("DE"), "Two\r\nlines");
  // The -1 was never written, so after reading there is no version: 0.
  EXPECT_EQ(Form->GetVersion("FR"), 0);
  EXPECT_TRUE(Form->HasImageRect());
  ASSERT_EQ(Form->ComponentCount(), 3);
  EXPECT_EQ(Form->GetComponent(2)->GetID(), "C");
  // Each component read back knows the form that owns it.
  EXPECT_EQ(Form->GetComponent(2)->GetOwnerForm()->GetID(), "Padded");
  // Reading reports nothing.
  EXPECT_EQ(State(Path), Translation::SAVED);
  EXPECT_FALSE(Project->IsModified());
}

// A form's block holds an element per component and per value: 600
// components with a caption each make more elements than the reader lets
// nest, which a large form must never be mistaken for.
TEST_F(FormTest, AFormOfSixHundredComponentsComesBackWhole) {
  // Each component carries one caption, so the form's element nests 600 components with a caption
  // element each.
  constexpr int Count = 600;
  Translation::TFormPointer Form = Main();
  for (int Index = 0; Index < Count; ++Index) {
    std::string Name = "C";
    Name += std::to_string(Index);
    TComponent Component(Name, "TButton");
    Component.SetCaption("", "Caption " + std::to_string(Index));
    Form->AddComponent(Component);
  }
  Saved();
  Project.reset();
  Project = std::make_unique<TTranslationProject>(Path);
  Form = Main();
  ASSERT_EQ(Form->ComponentCount(), Count);
  // First, middle and last are checked for ID and caption.
  for (const int Index : {0, Count / 2, Count - 1}) {
    EXPECT_EQ(Form->GetComponent(Index)->GetID(), "C" + std::to_string(Index));
    EXPECT_EQ(Form->GetComponent(Index)->GetCaption(""), "Caption " + std::to_string(Index));
  }
}

// ---------------------------------------------------------------------------
// Damaged forms: every one an invalid file, never a fatal error

class FormFileTest : public ::testing::Test {
protected:
  // Main holds an image so a damaged second form can claim the same image ID. The four-byte value
  // at offset 119 names a block; that block is read as a list of four-byte block numbers, the
  // first two being the blocks of Main and Second.
  FormFileTest() {
    TTranslationProject Project(Path, "en");
    Project.AddForm("Main");
    Project.AddForm("Second");
    EXPECT_TRUE(Project.GetForm(0)->GetImageList()->Add(Data("shot"), "shot"));
    Project.Close();
    Good = TestSupport::ReadWholeFile(Path);
    const std::string List = BlockBytes(Good, static_cast<int>(Load(Good, 119, 4)));
    FirstBlock = static_cast<int>(Load(List, 0, 4));
    SecondBlock = static_cast<int>(Load(List, 4, 4));
    const std::string First = BlockText(Good, FirstBlock);
    // 7 is the length of IDRef=", so the substring starts at Main's number and is cut at the
    // closing quote.
    FirstIDRef = First.substr(First.find("IDRef=\"") + 7);
    FirstIDRef = FirstIDRef.substr(0, FirstIDRef.find('"'));
  }
  // The file with the second form's block holding Form.
  std::string WithSecond(const std::string& Form) {
    // Only the second form's block is replaced, leaving Main unchanged so a damaged form can clash
    // with its IDRef, ID or image.
    return ReplaceBlock(Good, SecondBlock, Compress("<?xml version='1.0'?>" + Form));
  }

  TestSupport::TScratchFolder Folder;
  std::string Path = Folder / "good.ctrprj";
  std::string Good;
  int FirstBlock = 0;
  int SecondBlock = 0;
  std::string FirstIDRef;
};

TEST_F(FormFileTest, EveryDamagedFormIsAnInvalidFile) {
  const std::string List = "<ImageList IDRef=\"91\"/>";
  // A form that is otherwise well-formed, taking attributes and children placed before its image
  // list.
  auto Form = [&List](const std::string& Attributes, const std::string& Children = "") {
    return "<Form IDRef=\"90\" ID=\"F\"" + Attributes + ">" + Children + List + "</Form>";
  };
  struct TCase {
    std::string Form;
    std::string Message;
  };
  // A trailing space makes IDRef not a number, while WhatTheReaderTakes shows a leading space is
  // accepted. " main " clashes with Main once trimmed and regardless of case. Image 0 is out of
  // range and 9 is absent. A list claiming image 1 clashes with Main's list. An empty Message
  // skips the text check and keeps only the exception.
  const std::vector<TCase> Cases = {
      {"<form IDRef=\"90\" ID=\"F\">" + List + "</form>",
       "Form element expected, got 'form' element."},
      {"<Form ID=\"F\">" + List + "</Form>", "Form element is missing IDRef attribute."},
      {"<Form IDRef=\"0\" ID=\"F\">" + List + "</Form>", "IDRef attribute (0) was out of range."},
      {"<Form IDRef=\"90 \" ID=\"F\">" + List + "</Form>",
       "The Form element's IDRef attribute was not a number."},
      {"<Form IDRef=\"" + FirstIDRef + "\" ID=\"F\">" + List + "</Form>",
       "Duplicating IDRef for Form. IDRef='" + FirstIDRef + "'."},
      {"<Form IDRef=\"90\">" + List + "</Form>", "Form element is missing ID attribute."},
      {"<Form IDRef=\"90\" ID=\" \t \">" + List + "</Form>", "Form ID is empty."},
      {"<Form IDRef=\"90\" ID=\" main \">" + List + "</Form>", "Duplicating Form ID. ID='main'."},
      {Form(" Image=\"0\""), "Image attribute (0) was out of range."},
      {Form(" Image=\"one\""), "The Form element's Image attribute was not a number."},
      {Form(" Image=\"9\""), "There is no image with ID='9'."},
      {Form("", "<ImageRect Left=\"x\" Top=\"1\" Right=\"1\"/>"),
       "ImageRect element is missing Bottom attribute."},
      {Form("", "<ImageRect Left=\"1\" Top=\"-1\" Right=\"1\" Bottom=\"1\"/>"),
       "Top attribute (-1) was out of range."},
      {"<Form IDRef=\"90\" ID=\"F\"/>", "Form element is missing ImageList element."},
      {Form("", "<Version Lang=\"DE\"/>"), "Version element is missing Value attribute."},
      {Form("", "<Version Value=\"-1\"/>"), "Value attribute (-1) was out of range."},
      {Form("", "<Caption Lang=\"deu\">x</Caption>"), "'deu' is an invalid language code."},
      {Form("", "<ImageList IDRef=\"92\"><Image ID=\"1\"/></ImageList>"),
       "The image with ID='1' is in two image lists."},
      // An item repeating its form's number, which the form registers last.
      {"<Form IDRef=\"90\" ID=\"F\"><ImageList IDRef=\"90\"/></Form>",
       "Duplicating IDRef for ImageList. IDRef='90'."},
      {Form("", "<Component IDRef=\"90\" ID=\"A\" Type=\"TEdit\"/>"),
       "Duplicating IDRef for Component. IDRef='90'."},
      {Form("", "<Component IDRef=\"93\" ID=\"A\" Type=\"TEdit\"/><Component IDRef=\"94\" ID=\"a\" "
                "Type=\"TEdit\"/>"),
       "Duplicating Component ID. ID='A'."},
      {Form("", "<TextList IDRef=\"95\"><ImageList IDRef=\"96\"/><Text IDRef=\"90\" "
                "ID=\"T\"/></TextList>"),
       "Duplicating IDRef for Text. IDRef='90'."},
      // A failure in the last child read: everything read before it goes.
      {Form("",
            "<Component IDRef=\"93\" ID=\"A\" Type=\"TEdit\"/><TextList IDRef=\"95\"><ImageList "
            "IDRef=\"96\"/><Text IDRef=\"97\" ID=\"T\"/></TextList><MessageList IDRef=\"98\">"
            "<Message IDRef=\"99\" ID=\"M\"/><Message IDRef=\"99\" ID=\"N\"/></MessageList>"),
       ""},
  };
  for (const TCase& Case : Cases) {
    // Each case writes a new bad.ctrprj made from the unchanged good bytes, so cases never stack.
    TestSupport::WriteWholeFile(Folder / "bad.ctrprj", WithSecond(Case.Form));
    bool Thrown = false;
    try {
      // Opening must throw EInvalidFile; any other exception escapes and fails the test.
      TTranslationProject Project(Folder / "bad.ctrprj");
    } catch (const Translation::EInvalidFile& Error) {
      Thrown = true;
      if (!Case.Message.empty()) {
        EXPECT_EQ(std::string(Error.what()), Case.Message) << Case.Form;
      }
    }
    EXPECT_TRUE(Thrown) << Case.Form;
  }
  // The good file still opens after all that.
  TTranslationProject Project(Path);
  // Two forms: none of the failed opens changed the good file.
  EXPECT_EQ(Project.FormCount(), 2);
}

TEST_F(FormFileTest, WhatTheReaderTakes) {
  // A reader-tolerance file: a leading space in IDRef, a padded ID, an empty label, an unknown
  // element, repeated captions and comments, and captions placed between components.
  TestSupport::WriteWholeFile(
      Path,
      WithSecond(
          "<Form IDRef=\" 90\" ID=\" Second \" Label=\"\"><Other/>"
          "<Component IDRef=\"93\" ID=\"A\" Type=\"TEdit\"/><Caption Lang=\"de\">erst</Caption>"
          "<Component IDRef=\"94\" ID=\"B\" Type=\"TEdit\"/><Caption Lang=\"DE\">zweit</Caption>"
          "<Caption Lang=\"fr\">un</Caption><Caption Lang=\"FR\"/><Version Value=\"0\" "
          "Lang=\"DE\"/>"
          "<ImageRect Left=\"0\" Top=\"0\" Right=\"0\" Bottom=\"0\"/><Comment>a</Comment>"
          "<Comment>b</Comment><ImageList IDRef=\"91\"/></Form>"));
  TTranslationProject Project(Path);
  Translation::TFormPointer Form = Project.GetForm(1);
  EXPECT_EQ(Form->GetIDRef(), 90);
  EXPECT_EQ(Form->GetID(), "Second");
  EXPECT_EQ(Form->GetLabel(), "");
  // Of two captions in one language the later wins, so "de" reads "zweit" and "fr" reads the later
  // empty caption.
  EXPECT_EQ(Form->GetCaption("de"), "zweit");
  EXPECT_EQ(Form->GetCaption("fr"), "");
  EXPECT_EQ(Form->GetVersion("de"), 0);
  // Of two comments the first wins.
  EXPECT_EQ(Form->GetComment(), "a");
  EXPECT_TRUE(Form->HasImageRect());
  ASSERT_EQ(Form->ComponentCount(), 2);
  EXPECT_EQ(Form->GetComponent(0)->GetID(), "A");
  EXPECT_EQ(Form->GetImageList()->GetIDRef(), 91);
  // The unknown element Other is not kept in the form's element.
  EXPECT_EQ(Text(*Form->GetImpl()->GetElement()).find("Other"), std::string::npos);
}

// A file of an older format: items without IDRef, forms without image lists.
TEST_F(FormFileTest, OlderFilesDrawTheNumbersTheyLack) {
  // This form lacks IDRef and ImageList, which EveryDamagedFormIsAnInvalidFile rejects; here the
  // file also gets 200602 stored in four bytes at offset 10 before it is written.
  std::string File = WithSecond("<Form ID=\"Old\"><Component ID=\"A\" Type=\"TEdit\"/></Form>");
  Store(File, 10, 200602, 4);
  TestSupport::WriteWholeFile(Path, File);
  TTranslationProject Project(Path);
  Translation::TFormPointer Form = Project.GetForm(1);
  EXPECT_GE(Form->GetIDRef(), 1);
  EXPECT_NE(Form->GetIDRef(), Form->GetComponent(0)->GetIDRef());
  // The reader draws fresh numbers: the form, its component and the made-up image list each get a
  // distinct IDRef, and the list is registered.
  EXPECT_NE(Form->GetImageList()->GetIDRef(), Form->GetIDRef());
  EXPECT_EQ(Form->GetImageList()->Count(), 0);
  EXPECT_TRUE(Project.GetImpl()->ContainsIDRef(Form->GetImageList()->GetIDRef()));
}

// ---------------------------------------------------------------------------
// Whole projects through real files

const char* const KEYS[] = {"", "DE", "FR"};

// One line for each key of KEYS, with the item's note and version in that language.
template <class THandle> std::string PerLanguage(const THandle& Item) {
  std::string Text;
  for (const char* Key : KEYS)
    Text += std::string("[") + Key + "] note=" + std::string(Item->GetNote(Key)) +
            " version=" + std::to_string(Item->GetVersion(Key)) + "\n";
  return Text;
}

// The item's image and rectangle, read through GetImageRect.
template <class THandle> std::string Picture(const THandle& Item) {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  Item->GetImageRect(Left, Top, Right, Bottom);
  return " image=" + std::to_string(Item->GetImage()) + " rect=" + std::to_string(Left) + "," +
         std::to_string(Top) + "," + std::to_string(Right) + "," + std::to_string(Bottom);
}

// Each image's bytes are read whole, so a change in image data shows up in the text.
std::string Describe(const Translation::TConstImageListPointer& Images) {
  std::string Text = "images " + std::to_string(Images->GetIDRef()) + ":";
  for (int Index = 0; Index < Images->Count(); ++Index) {
    Translation::TImageData Data = Images->GetImageData(Index);
    // Sized from GetSize so Read fills the string exactly.
    std::string Bytes(static_cast<std::size_t>(Data->GetSize()), '\0');
    Data->Read(Bytes.data(), 0, Data->GetSize());
    Text +=
        ' ' + std::to_string(Images->GetID(Index)) + '=' + Images->GetLabel(Index) + '/' + Bytes;
  }
  return Text + "\n";
}

std::string Describe(const Translation::TConstTextListPointer& List) {
  std::string Text = "text list " + std::to_string(List->GetIDRef()) + " " +
                     List->GetLabel().Get() + " " + List->GetComment().Get() + "\n" +
                     Describe(List->GetImageList());
  for (int Index = 0; Index < List->Count(); ++Index) {
    const Translation::TConstTextPointer Item = List->Get(Index);
    Text += " text " + std::to_string(Item->GetIDRef()) + " " + Item->GetID() +
            " link=" + std::to_string(Item->GetLink()) + " " + Item->GetLabel().Get() + " " +
            Item->GetComment().Get() + Picture(Item) +
            " enabled=" + std::to_string(Item->GetEnabled()) +
            " multi=" + std::to_string(Item->GetMultiLine()) + "\n" + PerLanguage(Item);
    for (const char* Key : KEYS)
      Text += std::string("  text[") + Key + "]=" + Item->GetText(Key).Get() + "\n";
  }
  return Text;
}

std::string Describe(const Translation::TConstMessageListPointer& List) {
  std::string Text = "message list " + std::to_string(List->GetIDRef()) + " " + List->GetLabel() +
                     " " + List->GetComment() + "\n";
  for (int Index = 0; Index < List->Count(); ++Index) {
    const Translation::TConstMessagePointer Item = List->Get(Index);
    Text += " message " + std::to_string(Item->GetIDRef()) + " " + Item->GetID() +
            " title link=" + std::to_string(Item->GetTitleLink()) +
            " message link=" + std::to_string(Item->GetMessageLink()) + " " +
            Item->GetLabel().Get() + " " + Item->GetComment().Get() + "\n" + PerLanguage(Item);
    for (const char* Key : KEYS)
      Text += std::string("  title[") + Key + "]=" + Item->GetTitle(Key).Get() +
              " message=" + Item->GetMessage(Key).Get() + "\n";
  }
  return Text;
}

// Everything the project holds, as its facades give it.
std::string Describe(const TTranslationProject& Project) {
  std::string Text = "project " + Project.GetID() + " " + Project.GetLabel().Get() + "\n";
  for (int Index = 0; Index < Project.LanguageCount(); ++Index)
    Text += "language " + Project.GetLanguage(Index) + "\n";
  // Forms come first, each with its components and lists, then the project's own text and message
  // lists; any item read back in another order changes the text.
  for (int FormIndex = 0; FormIndex < Project.FormCount(); ++FormIndex) {
    const Translation::TConstFormPointer Form = Project.GetForm(FormIndex);
    Text += "form " + std::to_string(Form->GetIDRef()) + " " + Form->GetID() + " " +
            Form->GetLabel() + " " + Form->GetComment() + Picture(Form) + "\n" + PerLanguage(Form) +
            Describe(Form->GetImageList());
    for (const char* Key : KEYS)
      Text += std::string(" caption[") + Key + "]=" + Form->GetCaption(Key) + "\n";
    for (int Index = 0; Index < Form->ComponentCount(); ++Index) {
      const Translation::TConstComponentPointer Item = Form->GetComponent(Index);
      Text += " component " + std::to_string(Item->GetIDRef()) + " " + Item->GetID() + " " +
              Item->GetType() + " link=" + std::to_string(Item->GetLink()) + " " +
              Item->GetLabel().Get() + " " + Item->GetComment().Get() + Picture(Item) +
              " flags=" + std::to_string(Item->GetEnabled()) +
              std::to_string(Item->GetMultiLineCaption()) + std::to_string(Item->GetShowCaption()) +
              std::to_string(Item->GetShowHint()) + std::to_string(Item->GetHintUsesCaption()) +
              "\n" + PerLanguage(Item);
      for (const char* Key : KEYS)
        Text += std::string("  caption[") + Key + "]=" + Item->GetCaption(Key).Get() +
                " hint=" + Item->GetHint(Key).Get() + "\n";
    }
    for (int Index = 0; Index < Form->TextListCount(); ++Index)
      Text += Describe(Form->GetTextList(Index));
    for (int Index = 0; Index < Form->MessageListCount(); ++Index)
      Text += Describe(Form->GetMessageList(Index));
  }
  for (int Index = 0; Index < Project.TextListCount(); ++Index)
    Text += Describe(Project.GetTextList(Index));
  for (int Index = 0; Index < Project.MessageListCount(); ++Index)
    Text += Describe(Project.GetMessageList(Index));
  return Text;
}

// A project with every kind of item, every field set, several languages,
// links between items, awkward texts and screenshots.
void Fill(TTranslationProject& Project, const TestSupport::TScratchFolder& Folder) {
  // Leading and trailing spaces, a CRLF, a tab, XML special characters, quotes and non-ASCII
  // bytes.
  const TUnicode Awkward(
      "  leading and trailing  \r\n\tline two <&> \"quoted\" \xC3\xA9\xE2\x82\xAC ");
  Project.SetID("RoundTrip");
  Project.SetLabel(Awkward);
  Project.AddLanguage("de");
  Project.AddLanguage("fr");
  std::vector<int> Components, Texts, Messages;
  for (int FormIndex = 0; FormIndex < 3; ++FormIndex) {
    // Form IDs with spaces around them, so the trimmed IDs are what round-trips.
    Project.AddForm(" Form " + std::to_string(FormIndex));
    Translation::TFormPointer Form = Project.GetForm(FormIndex);
    Translation::TImageListPointer Images = Form->GetImageList();
    const std::string Shot = Folder / ("Shot " + std::to_string(FormIndex) + ".jpg");
    // Each form's screenshot gets a different length and pattern, so a swap between forms would
    // show.
    TestSupport::WriteWholeFile(Shot, TestSupport::Pattern(3000 + FormIndex * 1000, FormIndex));
    // The ID the project gave the screenshot, or 0 when Add returned none.
    const int Image = TestSupport::ValueOr(Images->Add(Shot), 0);
    EXPECT_TRUE(Images->Add(Data("second"), Awkward));
    Form->SetLabel(Awkward);
    Form->SetComment(Awkward);
    Form->SetImage(Image);
    Form->SetImageRect(1, 2, 300, 400);
    for (const char* Key : KEYS) {
      Form->SetCaption(Key, std::string("Caption ") + Key);
      Form->SetNote(Key, Awkward);
      Form->SetVersion(Key, FormIndex + 1);
    }
    for (int Index = 0; Index < 4; ++Index) {
      TComponent Component("Component" + std::to_string(Index), "TButton");
      Component.SetLabel(Awkward);
      Component.SetComment(Awkward);
      Component.SetEnabled(Index % 2 == 0);
      Component.SetMultiLineCaption(true);
      Component.SetShowHint(false);
      Component.SetHintUsesCaption(true);
      for (const char* Key : KEYS) {
        Component.SetCaption(Key, TUnicode(std::string("Button ") + Key));
        Component.SetHint(Key, Awkward);
        Component.SetNote(Key, Awkward);
        Component.SetVersion(Key, Index + 2);
      }
      Component.SetImage(Image);
      Component.SetImageRect(Index, Index, Index + 10, Index + 10);
      // Each component links to the previously added one, across forms, so links are checked
      // across form blocks.
      if (!Components.empty())
        Component.SetLink(Components.back());
      Form->AddComponent(Component);
      // The IDRef is read from the form's copy, since the local Component is not the one
      // registered.
      Components.push_back(Form->GetComponent(Index)->GetIDRef());
    }
    Translation::TTextListPointer TextList = Form->AddTextList();
    TextList->SetLabel(Awkward);
    EXPECT_TRUE(TextList->GetImageList()->Add(Data("text list shot"), "t"));
    for (int Index = 0; Index < 3; ++Index) {
      TextList->Add();
      Translation::TTextPointer Text = TextList->Get(Index);
      Text->SetText("", Awkward);
      Text->SetText("de", TUnicode("Text " + std::to_string(Index)));
      Text->SetImage(Image);
      if (!Texts.empty())
        Text->SetLink(Texts.back());
      Texts.push_back(Text->GetIDRef());
    }
    Translation::TMessageListPointer MessageList = Form->AddMessageList();
    MessageList->SetComment(Awkward);
    for (int Index = 0; Index < 2; ++Index) {
      MessageList->Add();
      Translation::TMessagePointer Message = MessageList->Get(Index);
      Message->SetTitle("", Awkward);
      Message->SetMessage("fr", Awkward);
      Message->SetNote("de", Awkward);
      Message->SetVersion("", 5);
      if (!Messages.empty()) {
        // Title links chain to the previous message and message links go to the first one.
        Message->SetTitleLink(Messages.back());
        Message->SetMessageLink(Messages.front());
      }
      Messages.push_back(Message->GetIDRef());
    }
  }
  Translation::TTextListPointer Own = Project.AddTextList();
  Own->Add();
  Own->Get(0)->SetText("fr", Awkward);
  // The project's own text links to the first form's first text.
  Own->Get(0)->SetLink(Texts.front());
  EXPECT_TRUE(Own->GetImageList()->Add(Data("own"), "own"));
  Own->Get(0)->SetImage(Own->GetImageList()->GetID(0));
  Translation::TMessageListPointer OwnMessages = Project.AddMessageList();
  OwnMessages->Add();
  OwnMessages->Get(0)->SetTitleLink(Messages.back());
}

TEST(ProjectRoundTripTest, EverythingComesBackFromARealFile) {
  TestSupport::TScratchFolder Folder;
  const std::string Work = Folder / "work.ctrprj";
  const std::string User = Folder / "user.ctrprj";
  std::string Written;
  {
    TTranslationProject Project(Work, "en");
    Fill(Project, Folder);
    // Taken before Copy and Close, so the description comes from the in-memory project.
    Written = Describe(Project);
    // The copy under another name is what gets reopened and checksum-checked.
    ASSERT_TRUE(Project.Copy(User));
    Project.Close();
  }
  ASSERT_TRUE(TTranslationProject::VerifyCheckSum(User));
  {
    TTranslationProject Project(User);
    // Every value read back from the copy must give the same description.
    EXPECT_EQ(Describe(Project), Written);
    // Written again as a whole, it comes back once more the same.
    Project.GetImpl()->MarkAllChanged();
    // After MarkAllChanged this copy writes the project again, and reading it back must once more
    // give the same description.
    ASSERT_TRUE(Project.Copy(Folder / "again.ctrprj"));
    Project.Close();
  }
  TTranslationProject Again(Folder / "again.ctrprj");
  EXPECT_EQ(Describe(Again), Written);
}

// An open that fails late, in the last item of the last form, frees what it
// had read (the sanitizers see every leak) and leaves nothing behind; the
// same file, mended, opens.
TEST(ProjectRoundTripTest, AnOpenThatFailsMidwayFreesEverything) {
  TestSupport::TScratchFolder Folder;
  const std::string Path = Folder / "p.ctrprj";
  {
    TTranslationProject Project(Path, "en");
    Fill(Project, Folder);
    Project.Close();
  }
  const std::string Good = TestSupport::ReadWholeFile(Path);
  const std::string List = BlockBytes(Good, static_cast<int>(Load(Good, 119, 4)));
  // The last entry of the block list, the block of the third form.
  const int Last = static_cast<int>(Load(List, List.size() - 4, 4));
  std::string Form = BlockText(Good, Last);
  // The last message of the form takes the number of the form's first text.
  const std::size_t Message = Form.rfind("<Message IDRef=\"");
  const std::size_t Text = Form.find("<Text IDRef=\"");
  ASSERT_NE(Message, std::string::npos);
  ASSERT_NE(Text, std::string::npos);
  // 13 is the length of <Text IDRef=", so the substring is the text's number up to its closing
  // quote.
  const std::string TextIDRef = Form.substr(Text + 13, Form.find('"', Text + 13) - Text - 13);
  // 16 is the length of <Message IDRef=", the start of the message's number.
  const std::size_t Number = Message + 16;
  Form.replace(Number, Form.find('"', Number) - Number, TextIDRef);
  TestSupport::WriteWholeFile(Path, ReplaceBlock(Good, Last, Compress(Form)));
  // The duplicate IDRef is met only at the last message, after everything else has been read.
  EXPECT_THROW(TTranslationProject Broken(Path), Translation::EInvalidFile);
  // The good bytes are written back, and the same path opens with all three forms.
  TestSupport::WriteWholeFile(Path, Good);
  TTranslationProject Project(Path);
  EXPECT_EQ(Project.FormCount(), 3);
}

} // namespace
