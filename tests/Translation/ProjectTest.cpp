// Properties, languages, the lists of the project, identifiers, IDRef numbers
// and registries, link reset, link validation and the erasure of a language.
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/Translation/ProjectFiles.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/ScratchFolder.h"

using namespace ProjectFiles;
using Translation::TTranslationProject;

namespace {

class ProjectTest : public ::testing::Test {
protected:
  // Members are built in declaration order, so Folder exists before this initializer uses it to
  // name the file; each test thus starts from a new project file p.ctrprj whose language is "en".
  ProjectTest() : Project(std::make_unique<TTranslationProject>(Folder / "p.ctrprj", "en")) {}
  // The reference points into the current Project object, so it must be fetched again after Reopen
  // replaces that object.
  TranslationImpl::TTranslationProjectImpl& Impl() { return *Project->GetImpl(); }
  // Reads the first 256 bytes from disk rather than from memory, so a check on it shows what has
  // actually been written to the file.
  std::string Header() { return TestSupport::ReadWholeFile(Folder / "p.ctrprj").substr(0, 256); }
  // Close writes the project, and reset destroys the old object before the one-argument
  // constructor opens the same path as an existing file. Pointers taken from the old object are
  // left behind, which is why tests fetch lists and forms again afterwards.
  void Reopen() {
    Project->Close();
    Project.reset();
    Project = std::make_unique<TTranslationProject>(Folder / "p.ctrprj");
  }

  // Declared before Project so that it is constructed first.
  TestSupport::TScratchFolder Folder;
  std::unique_ptr<TTranslationProject> Project;
};

// The setters write into the header at once, with no Close. The ID field is 64 bytes at offset 28,
// so 70 'x' come back as 64. The byte at 102 is the modified flag, Version and Back Version are 4
// bytes at 92 and 96, and the auto-increment flag is at 100.
TEST_F(ProjectTest, HeaderPropertiesGoToTheFileAtOnce) {
  Project->SetID(std::string(70, 'x'));
  EXPECT_EQ(Project->GetID(), std::string(64, 'x'));
  EXPECT_EQ(Header().substr(28, 64), std::string(64, 'x'));
  EXPECT_EQ(Header()[102], Translation::MODIFIED);
  // A character that would be cut in two is left out whole.
  std::string CutInTwo(63, 'y');
  // 63 'y' fill all but one byte of the field. The two-byte sequence would start at byte 64 and
  // lose its second half, so both of its bytes are dropped, and the 'z' after it goes too, leaving
  // 63 'y'.
  CutInTwo += "\xC3\xA9z";
  Project->SetID(CutInTwo);
  EXPECT_EQ(Project->GetID(), std::string(63, 'y'));
  Project->SetVersion(7);
  Project->SetBackVersion(5);
  Project->SetAutoIncVersion(false);
  EXPECT_EQ(Load(Header(), 92, 4), 7u);
  EXPECT_EQ(Load(Header(), 96, 4), 5u);
  EXPECT_EQ(Header()[100], 0);
  // Reading the file back shows that every value written to the header survives closing and
  // opening.
  Reopen();
  EXPECT_EQ(Project->GetID(), std::string(63, 'y'));
  EXPECT_EQ(Project->GetVersion(), 7);
  EXPECT_EQ(Project->GetBackVersion(), 5);
  EXPECT_FALSE(Project->GetAutoIncVersion());
}

// Writing back the values a new project already holds changes nothing: the file is byte for byte
// the same and IsModified stays false. Setting the ID to "" is counted as unchanged here.
TEST_F(ProjectTest, UnchangedValuesMarkNothing) {
  const std::string Before = TestSupport::ReadWholeFile(Folder / "p.ctrprj");
  Project->SetVersion(Project->GetVersion());
  Project->SetLabel(Project->GetLabel());
  Project->SetID("");
  EXPECT_FALSE(Project->IsModified());
  EXPECT_EQ(TestSupport::ReadWholeFile(Folder / "p.ctrprj"), Before);
}

TEST_F(ProjectTest, Languages) {
  // Lookup ignores case, so the project language "en" matches "EN".
  EXPECT_TRUE(Project->ContainsLanguage("EN"));
  EXPECT_INVARIANT(Project->AddLanguage("En"), "!ContainsLanguage(LanguageCode)",
                   "Language 'En' already exist in the translation project.");
  EXPECT_INVARIANT(Project->AddLanguage("eng"), "LanguageCode.length()==2",
                   "'eng' is an invalid language code.");
  // The indexed list holds only the added languages, de then fr. Erasing index 0 removes "de",
  // which leaves one entry, "fr".
  Project->AddLanguage("de");
  Project->AddLanguage("fr");
  Project->SetLanguageSelected(0, false);
  EXPECT_FALSE(Project->IsLanguageSelected(0));
  Project->EraseLanguage(0);
  EXPECT_EQ(Project->LanguageCount(), 1);
  EXPECT_EQ(Project->GetLanguage(0), "fr");
  // Once "de" is gone it can be added again; it goes to the end, at index 1, and a newly added
  // language starts out selected.
  Project->AddLanguage("DE");
  EXPECT_TRUE(Project->IsLanguageSelected(1));
  EXPECT_INVARIANT(Project->GetLanguage(2), "Index>=0&&Index<LanguageCount()",
                   "Index(2) out of bounds.");
  // A translator's file, made with two languages, refuses to add or erase a language, yet it still
  // lets a language be selected or deselected.
  TTranslationProject Translators(Folder / "t.ctrf", "en", "de");
  EXPECT_INVARIANT(Translators.AddLanguage("fr"), "MType!=TTranslationProject::TRANSLATORS_FILE",
                   "Method cannot be used on translator's files.");
  EXPECT_INVARIANT(Translators.EraseLanguage(0), "MType!=TTranslationProject::TRANSLATORS_FILE",
                   "Method cannot be used on translator's files.");
  Translators.SetLanguageSelected(0, false);
  EXPECT_FALSE(Translators.IsLanguageSelected(0));
}

// Form IDs ignore case for duplicates and lookups. GetFormIndex returns -1 for a missing ID, while
// GetForm with that ID breaks an invariant.
TEST_F(ProjectTest, FormsByIndexAndID) {
  Project->AddForm("Main");
  Project->AddForm("Other");
  EXPECT_INVARIANT(Project->AddForm("main"), "!ContainsForm(ID)",
                   "A form with ID 'main' already exist in the translation project.");
  EXPECT_EQ(Project->GetFormIndex("OTHER"), 1);
  EXPECT_EQ(Project->GetFormIndex("none"), -1);
  EXPECT_EQ(Project->GetForm("main")->GetID(), "Main");
  EXPECT_INVARIANT(Project->GetForm("none"), "false", "There is no form with ID=none.");
  // First refers to "Main". After the swap "Main" is at index 1, and erasing index 1 turns this
  // pointer null.
  Translation::TFormPointer First = Project->GetForm(0);
  Project->SwapForm(0, 1);
  EXPECT_EQ(Project->GetForm(1)->GetID(), "Main");
  EXPECT_INVARIANT(Project->SwapForm(0, 2), "Index2>=0&&Index2<FormCount()",
                   "Index2(2) out of bounds.");
  Project->EraseForm(1);
  EXPECT_TRUE(First.IsNull());
  EXPECT_EQ(Project->FormCount(), 1);
  EXPECT_INVARIANT(Project->GetForm(1), "Index>=0&&Index<FormCount()", "Index(1) out of bounds.");
  // After closing and opening, only "Other" remains, so the erase and the swap were both saved.
  Reopen();
  ASSERT_EQ(Project->FormCount(), 1);
  EXPECT_EQ(Project->GetForm(0)->GetID(), "Other");
}

// The items must be saved before they are erased so that they own blocks in the file.
TEST_F(ProjectTest, ErasingASavedItemMarksItsBlock) {
  Project->AddForm("Main");
  Project->AddTextList();
  Project->AddMessageList();
  Reopen();
  // The header field at 119 holds the block ID of the form index block, and the first 4 bytes of
  // that block are the block ID of the first form.
  const int FormBlock =
      static_cast<int>(Load(BlockBytes(TestSupport::ReadWholeFile(Folder / "p.ctrprj"),
                                       static_cast<int>(Load(Header(), 119, 4))),
                            0, 4));
  Project->EraseForm(0);
  Project->EraseTextList(0);
  Project->EraseMessageList(0);
  Reopen();
  const std::string Bytes = TestSupport::ReadWholeFile(Folder / "p.ctrprj");
  // The erased form's block must be dropped from the address table.
  EXPECT_EQ(Table(Bytes).count(FormBlock), 0u);
  // The header fields at a stride of 6, starting at 117 with 2 bytes and at 119 with 4 bytes, must
  // all return to zero once the forms, text lists and message lists are empty.
  for (int Offset : {117, 123, 129})
    EXPECT_EQ(Load(Bytes, Offset, 2), 0u) << Offset;
  for (int Offset : {119, 125, 131})
    EXPECT_EQ(Load(Bytes, Offset, 4), 0u) << Offset;
  // Only the project information block and the table remain.
  EXPECT_EQ(Table(Bytes).size(), 1u);
}

// With auto-increment on, every erase leaves the Back Version at the
// Version: a database of the old version no longer fits the project.
TEST_F(ProjectTest, EveryEraseRaisesTheBackVersion) {
  // These lambdas capture nothing, so they convert to plain function pointers and fit a const
  // table.
  const struct {
    const char* Name;
    void (*Erase)(TTranslationProject&);
  } Cases[] = {
      // The items first, then the lists that held them.
      {"component", [](TTranslationProject& P) { P.GetForm(0)->EraseComponent(0); }},
      {"text", [](TTranslationProject& P) { P.GetTextList(0)->Erase(0); }},
      {"message", [](TTranslationProject& P) { P.GetMessageList(0)->Erase(0); }},
      {"form", [](TTranslationProject& P) { P.EraseForm(1); }},
      {"text list", [](TTranslationProject& P) { P.EraseTextList(0); }},
      {"message list", [](TTranslationProject& P) { P.EraseMessageList(0); }},
  };
  // The component goes in form 0, "Main", so the form case can erase form 1 without touching it.
  // The text and message lists are the project's own, at index 0.
  Project->AddForm("Main");
  Project->AddForm("Other");
  Project->GetForm(0)->AddComponent(Translation::TComponent("Button", "TButton"));
  // A text or a message raises it as its identifier goes.
  Project->AddTextList()->Add(Translation::TText("Greeting"));
  Project->AddMessageList()->Add(Translation::TMessage("Warning"));
  // Each case closes and clears the modified flag first, so its erase is the first edit after a
  // save. Version must then rise by exactly one, and Back Version must match the new Version.
  for (const auto& Case : Cases) {
    Project->Close();
    Project->ClearModified();
    const int Version = Project->GetVersion();
    Case.Erase(*Project);
    EXPECT_EQ(Project->GetVersion(), Version + 1) << Case.Name;
    EXPECT_EQ(Project->GetBackVersion(), Project->GetVersion()) << Case.Name;
  }
}

// Swapping two forms, lists or a form's lists is an edit of its own: it
// marks the project, and the order survives closing and opening.
TEST_F(ProjectTest, ASwapAloneIsKept) {
  // Order joins the IDs or labels at indices 0 and 1, so a pair reads "AB" before its swap and
  // "BA" after it.
  const struct {
    const char* Name;
    void (*Swap)(TTranslationProject&);
    std::string (*Order)(TTranslationProject&);
  } Cases[] = {
      {"forms", [](TTranslationProject& P) { P.SwapForm(0, 1); },
       [](TTranslationProject& P) { return P.GetForm(0)->GetID() + P.GetForm(1)->GetID(); }},
      {"text lists", [](TTranslationProject& P) { P.SwapTextList(0, 1); },
       [](TTranslationProject& P) {
         // Text list labels are TUnicode, so .Get() turns them into strings; message list labels
         // join as they are.
         return P.GetTextList(0)->GetLabel().Get() + P.GetTextList(1)->GetLabel().Get();
       }},
      {"message lists", [](TTranslationProject& P) { P.SwapMessageList(0, 1); },
       [](TTranslationProject& P) {
         return P.GetMessageList(0)->GetLabel() + P.GetMessageList(1)->GetLabel();
       }},
      {"a form's text lists", [](TTranslationProject& P) { P.GetForm("A")->SwapTextList(0, 1); },
       [](TTranslationProject& P) {
         return P.GetForm("A")->GetTextList(0)->GetLabel().Get() +
                P.GetForm("A")->GetTextList(1)->GetLabel().Get();
       }},
      {"a form's message lists",
       [](TTranslationProject& P) { P.GetForm("A")->SwapMessageList(0, 1); },
       [](TTranslationProject& P) {
         return P.GetForm("A")->GetMessageList(0)->GetLabel() +
                P.GetForm("A")->GetMessageList(1)->GetLabel();
       }},
  };
  Project->AddForm("A");
  Project->AddForm("B");
  // Building in the order A then B gives the project and form "A" two text lists and two message
  // lists each, all starting in the order "AB".
  for (const char* Label : {"A", "B"}) {
    Project->AddTextList()->SetLabel(TUnicode(Label));
    Project->AddMessageList()->SetLabel(Label);
    Project->GetForm("A")->AddTextList()->SetLabel(TUnicode(Label));
    Project->GetForm("A")->AddMessageList()->SetLabel(Label);
  }
  // A case starts saved and unmodified, so IsModified can only come from its swap. The second swap
  // puts the order back, and the next pass's Close saves it.
  for (const auto& Case : Cases) {
    Project->Close();
    Project->ClearModified();
    ASSERT_EQ(Case.Order(*Project), "AB") << Case.Name;
    Case.Swap(*Project);
    EXPECT_TRUE(Project->IsModified()) << Case.Name;
    Reopen();
    EXPECT_EQ(Case.Order(*Project), "BA") << Case.Name;
    Case.Swap(*Project);
  }
}

// At the largest Version the header holds, auto-increment stops there: the
// first edit after a save goes on without it.
TEST_F(ProjectTest, TheLargestVersionStaysOnEdits) {
  // 2147483647 is the largest 32-bit signed value. After the save, AddForm is the first edit and
  // would raise Version, but Version stays put and the form is still stored.
  Project->SetVersion(2147483647);
  Project->Close();
  Project->ClearModified();
  Project->AddForm("Main");
  EXPECT_EQ(Project->GetVersion(), 2147483647);
  Reopen();
  EXPECT_EQ(Project->GetVersion(), 2147483647);
  EXPECT_EQ(Project->FormCount(), 1);
}

// Text IDs ignore case and surrounding spaces. With "TEXT1" and "text2" taken, the first unused ID
// is "Text3".
TEST_F(ProjectTest, TextAndMessageIdentifiers) {
  Translation::TTextListPointer List = Project->AddTextList();
  EXPECT_EQ(Impl().GetUnusedTextID(), "Text1");
  Impl().AddTextID("TEXT1");
  Impl().AddTextID("text2");
  EXPECT_EQ(Impl().GetUnusedTextID(), "Text3");
  EXPECT_TRUE(Project->ContainsText(" Text1 "));
  EXPECT_INVARIANT(Impl().AddTextID("Text1"), "!ContainsText(ID)",
                   "The ID 'Text1' has already been used.");
  EXPECT_INVARIANT(Impl().AddTextID(" text1"), "!ContainsText(ID)",
                   "The ID ' text1' has already been used.");
  // Renaming an ID to itself is allowed. Changing only its case is refused, because the new ID
  // already counts as in use.
  Impl().ChangeTextID("TEXT1", "TEXT1");
  EXPECT_INVARIANT(Impl().ChangeTextID("TEXT1", "Text1"), "!ContainsText(NewID)",
                   "The ID 'Text1' has already been used.");
  EXPECT_INVARIANT(Impl().ChangeTextID("none", "x"), "ContainsText(OldID)",
                   "There is no ID='none'.");
  Impl().ChangeTextID(" text2 ", "Renamed");
  EXPECT_FALSE(Project->ContainsText("text2"));
  EXPECT_TRUE(Project->ContainsText("RENAMED"));
  EXPECT_INVARIANT(Impl().EraseTextID("none"), "ContainsText(ID)", "There is no ID='none'.");
  // SetVersion has already marked the project, so the erase is not the first edit after a save.
  // Version stays at 4 and only Back Version is brought up to it.
  Project->SetVersion(4);
  Impl().EraseTextID("renamed ");
  EXPECT_EQ(Project->GetBackVersion(), 4);
  Impl().AddMessageID("Message1");
  EXPECT_EQ(Impl().GetUnusedMessageID(), "Message2");
  EXPECT_INVARIANT(Impl().EraseMessageID("x"), "ContainsMessage(ID)", "There is no ID='x'.");
}

// Each call to GetFreeIDRef uses up a number, so two calls return 1 and then 2.
TEST_F(ProjectTest, IDRefNumbersAndLookups) {
  EXPECT_EQ(Impl().GetFreeIDRef(), 1);
  EXPECT_EQ(Impl().GetFreeIDRef(), 2);
  Project->AddForm("Main");
  Translation::TFormPointer Form = Project->GetForm(0);
  Form->AddComponent(Translation::TComponent("Button", "TButton"));
  Translation::TTextListPointer FormList = Form->AddTextList();
  FormList->Add();
  Translation::TTextPointer Text = FormList->Get(0);
  Translation::TComponentPointer Component = Form->GetComponent(0);
  // Each registry holds only its own kind: a component's IDRef is not found as a text.
  EXPECT_TRUE(Impl().ContainsText(Text->GetIDRef()));
  EXPECT_FALSE(Impl().ContainsText(Component->GetIDRef()));
  EXPECT_TRUE(Impl().ContainsComponent(Component->GetIDRef()));
  EXPECT_EQ(Project->GetTextFromIDRef(Text->GetIDRef())->GetID(), "Text1");
  EXPECT_EQ(Project->GetFormFromIDRef(Form->GetIDRef())->GetID(), "Main");
  const TTranslationProject& Const = *Project;
  EXPECT_EQ(Const.GetComponentFromIDRef(Component->GetIDRef())->GetID(), "Button");
  const int ComponentIDRef = Component->GetIDRef();
  EXPECT_INVARIANT(Project->GetTextFromIDRef(ComponentIDRef), "it!=MTextIDRefMap.end()",
                   "There is no Text with IDRef '" + std::to_string(ComponentIDRef) + "'.");
  EXPECT_INVARIANT(Project->GetFormFromIDRef(999), "it!=MFormIDRefMap.end()",
                   "There is no form with IDRef '999'.");
  // A number freed by an erase is not handed out again while the project is open.
  Form->EraseComponent(0);
  EXPECT_FALSE(Impl().ContainsIDRef(ComponentIDRef));
  EXPECT_GT(Impl().GetFreeIDRef(), ComponentIDRef);
  const int TextIDRef = Text->GetIDRef();
  // A text keeps its IDRef in the file through closing and opening.
  Reopen();
  EXPECT_EQ(Project->GetForm(0)->GetTextList(0)->Get(0)->GetIDRef(), TextIDRef);
  // After opening again, the numbers in the file are in use and the free ones come first.
  const int First = Impl().GetFreeIDRef();
  EXPECT_FALSE(Impl().ContainsIDRef(First));
  EXPECT_LE(First, ComponentIDRef);
}

// The registry methods are called directly so each precondition can be broken alone. Each removal
// is then undone with an add, so the project stays consistent for the fixture's Close.
TEST_F(ProjectTest, RegistriesRefuseBrokenPreconditions) {
  Project->AddForm("Main");
  Translation::TFormPointer Form = Project->GetForm(0);
  const int IDRef = Form->GetIDRef();
  EXPECT_INVARIANT(Impl().AddFormPointer(Form), "it==MFormIDRefMap.end()",
                   "Form with IDRef '" + std::to_string(IDRef) +
                       "' has already been added to FormIDRefMap.");
  Translation::TTextListPointer List = Project->AddTextList();
  Impl().EraseTextListPointer(List);
  EXPECT_INVARIANT(Impl().EraseTextListPointer(List), "it!=MTextListIDRefMap.end()",
                   "There is no TextList with IDRef '" + std::to_string(List->GetIDRef()) + "'.");
  Impl().AddTextListPointer(List);
  List->Add();
  Translation::TTextPointer Text = List->Get(0);
  // Taking a text out of the registry drops its IDRef but leaves the pointer's object alive.
  Impl().EraseTextPointer(Text);
  EXPECT_FALSE(Impl().ContainsIDRef(Text->GetIDRef()));
  EXPECT_FALSE(Text.IsNull());
  Impl().AddTextPointer(Text);
  // A default-made pointer refers to no object, so registering it breaks the deallocated-object
  // invariant.
  Translation::TFormPointer Gone;
  EXPECT_INVARIANT(Impl().AddFormPointer(Gone), "MValue->Value!=NULL",
                   "Trying to access an deallocated object.");
}

TEST_F(ProjectTest, ErasingAnItemResetsEveryLinkToIt) {
  Translation::TTextListPointer ProjectList = Project->AddTextList();
  ProjectList->Add();
  ProjectList->Add();
  ProjectList->Add();
  Project->AddForm("Main");
  Translation::TFormPointer Form = Project->GetForm(0);
  Translation::TTextListPointer FormList = Form->AddTextList();
  FormList->Add();
  // Texts 1 and the form's text link to text 0, and text 2 links to text 1, so erasing text 0
  // resets only the links that name it.
  const int Target = ProjectList->Get(0)->GetIDRef();
  ProjectList->Get(1)->SetLink(Target);
  FormList->Get(0)->SetLink(Target);
  ProjectList->Get(2)->SetLink(ProjectList->Get(1)->GetIDRef());
  Translation::TMessageListPointer Messages = Project->AddMessageList();
  Messages->Add();
  Messages->Add();
  Messages->Add();
  const int MessageTarget = Messages->Get(0)->GetIDRef();
  Messages->Get(1)->SetTitleLink(MessageTarget);
  Messages->Get(1)->SetMessageLink(MessageTarget);
  Messages->Get(2)->SetTitleLink(MessageTarget);
  Messages->Get(2)->SetMessageLink(Messages->Get(1)->GetIDRef());
  Form->AddComponent(Translation::TComponent("A", "TButton"));
  Form->AddComponent(Translation::TComponent("B", "TButton"));
  Form->GetComponent(1)->SetLink(Form->GetComponent(0)->GetIDRef());
  // Reopening means the erase acts on items loaded from the file, not on the ones just built.
  Reopen();
  ProjectList = Project->GetTextList(0);
  Form = Project->GetForm(0);
  Messages = Project->GetMessageList(0);
  // After the erase, old texts 1 and 2 sit at indices 0 and 1. The link to text 0 becomes -1,
  // while text 2's link to text 1 stays.
  ProjectList->Erase(0);
  EXPECT_EQ(ProjectList->Get(0)->GetLink(), -1);
  EXPECT_EQ(Form->GetTextList(0)->Get(0)->GetLink(), -1);
  EXPECT_EQ(ProjectList->Get(1)->GetLink(), ProjectList->Get(0)->GetIDRef());
  // Old message 1 loses both links; old message 2 loses only its title link, while its message
  // link to old message 1 stays.
  Messages->Erase(0);
  EXPECT_EQ(Messages->Get(0)->GetTitleLink(), -1);
  EXPECT_EQ(Messages->Get(0)->GetMessageLink(), -1);
  EXPECT_EQ(Messages->Get(1)->GetTitleLink(), -1);
  EXPECT_EQ(Messages->Get(1)->GetMessageLink(), Messages->Get(0)->GetIDRef());
  Form->EraseComponent(0);
  EXPECT_EQ(Form->GetComponent(0)->GetLink(), -1);
  // A number no link holds changes nothing.
  Reopen();
  const std::string Before = TestSupport::ReadWholeFile(Folder / "p.ctrprj");
  // No item links to 99999, so nothing may be marked or written.
  Impl().ClearLinksTo(99999);
  EXPECT_FALSE(Project->IsModified());
  EXPECT_EQ(TestSupport::ReadWholeFile(Folder / "p.ctrprj"), Before);
}

TEST_F(ProjectTest, ErasingALanguageClearsItsValuesEverywhere) {
  // The indexed languages are de then fr, so EraseLanguage(0) removes "de". The setters below
  // spell it "DE", "de" and "De", since language codes ignore case.
  Project->AddLanguage("de");
  Project->AddLanguage("fr");
  Project->AddForm("Main");
  Translation::TFormPointer Form = Project->GetForm(0);
  Form->SetCaption("DE", "Fenster");
  Form->AddComponent(Translation::TComponent("Button", "TButton"));
  Form->GetComponent(0)->SetCaption("de", "Knopf");
  Form->GetComponent(0)->SetHint("De", "Hinweis");
  Form->GetComponent(0)->SetCaption("fr", "Bouton");
  Form->AddTextList()->Add();
  Form->GetTextList(0)->Get(0)->SetText("de", "Text");
  Form->AddMessageList()->Add();
  Form->GetMessageList(0)->Get(0)->SetTitle("de", "Titel");
  Project->AddTextList()->Add();
  Project->GetTextList(0)->Get(0)->SetText("DE", "Wort");
  // A value stored under the empty code is not tied to any listed language, so it survives the
  // erase.
  Project->GetTextList(0)->Get(0)->SetText("", "Word");
  Project->AddMessageList()->Add();
  Project->GetMessageList(0)->Get(0)->SetMessage("de", "Meldung");
  Reopen();
  Project->EraseLanguage(0);
  Form = Project->GetForm(0);
  EXPECT_EQ(Form->GetCaption("de"), "");
  EXPECT_EQ(Form->GetComponent(0)->GetCaption("de").Get(), "");
  EXPECT_EQ(Form->GetComponent(0)->GetHint("de").Get(), "");
  EXPECT_EQ(Form->GetComponent(0)->GetCaption("fr").Get(), "Bouton");
  EXPECT_EQ(Form->GetTextList(0)->Get(0)->GetText("de").Get(), "");
  EXPECT_EQ(Form->GetMessageList(0)->Get(0)->GetTitle("de").Get(), "");
  EXPECT_EQ(Project->GetTextList(0)->Get(0)->GetText("de").Get(), "");
  EXPECT_EQ(Project->GetTextList(0)->Get(0)->GetText("").Get(), "Word");
  EXPECT_EQ(Project->GetMessageList(0)->Get(0)->GetMessage("de").Get(), "");
  // After reopening, the cleared values stay empty and the fr values stay in place, so the erase
  // was written into the item blocks.
  Reopen();
  EXPECT_EQ(Project->LanguageCount(), 1);
  EXPECT_EQ(Project->GetForm(0)->GetComponent(0)->GetCaption("fr").Get(), "Bouton");
  EXPECT_EQ(Project->GetTextList(0)->Get(0)->GetText("de").Get(), "");
}

// Links are checked after loading: the first one that names no item of its
// kind refuses the file.
TEST_F(ProjectTest, LinksThatNameNothingRefuseTheFile) {
  Translation::TTextListPointer List = Project->AddTextList();
  List->Add();
  List->Add();
  Project->AddForm("Main");
  Project->GetForm(0)->AddComponent(Translation::TComponent("C", "TButton"));
  const int ComponentIDRef = Project->GetForm(0)->GetComponent(0)->GetIDRef();
  List->Get(1)->SetLink(List->Get(0)->GetIDRef());
  Project->Close();
  // The object is destroyed so the file can be rewritten; the fixture later finds Project empty.
  Project.reset();
  // The link is rewritten in the text list's block to the component's number.
  std::string Bytes = TestSupport::ReadWholeFile(Folder / "p.ctrprj");
  // The field at 125 names the text list index block, whose first 4 bytes give the first text
  // list's block ID.
  const int ListBlock =
      static_cast<int>(Load(BlockBytes(Bytes, static_cast<int>(Load(Bytes, 125, 4))), 0, 4));
  std::string Text = BlockText(Bytes, ListBlock);
  // The first Link attribute found is rewritten. At+6 is the start of its value and End is its
  // closing quote, so only the digits between them are replaced.
  const std::size_t At = Text.find("Link=\"");
  ASSERT_NE(At, std::string::npos);
  const std::size_t End = Text.find('"', At + 6);
  Text.replace(At + 6, End - At - 6, std::to_string(ComponentIDRef));
  // The recompressed block goes where the table was and the table moves behind it; ReplaceBlock
  // updates the header positions to match.
  Bytes = ReplaceBlock(Bytes, ListBlock, Compress(Text));
  TestSupport::WriteWholeFile(Folder / "p.ctrprj", Bytes);
  // Constructing from the damaged file must throw. Reaching the next line means it opened, and an
  // exception of another type escapes and fails the test.
  try {
    TTranslationProject Opened(Folder / "p.ctrprj");
    ADD_FAILURE() << "opened";
  } catch (const Translation::EInvalidFile& Error) {
    EXPECT_EQ(std::string(Error.what()),
              "Invalid Text link. Link='" + std::to_string(ComponentIDRef) + "'.");
  }
}

} // namespace
