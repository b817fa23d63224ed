// The validation of a returned translator's file: which items are compared
// with which, and the version rule, over a file exported from the sample
// project and changed through the model.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/TranslatorsFile.h"
#include "Include/Cpp/Translation/TranslatorsFile_p.h"
#include "tests/Translation/Exchange/TranslatorsFileFixture.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/ScratchFolder.h"

using namespace TranslatorsFileTests;
using Translation::TranslatorsFile::ExportTranslatorsFile;
using Translation::TranslatorsFile::ValidateTranslatorsFile;

namespace {

// The sample project and a German translator's file exported from it.
class TranslatorsFileValidate : public ::testing::Test {
protected:
  // Folder is declared before Sample, so it exists when this initializer builds the sample project
  // inside it; reordering the fields would hand the sample an unbuilt folder. Every test of the
  // fixture then starts from a German export that File reopens as a second project.
  TranslatorsFileValidate() : Sample(Folder / "p.ctrprj") {
    // EXPECT rather than ASSERT: a failed export is recorded, and File still opens whatever t.ctrf
    // then holds.
    EXPECT_TRUE(ExportTranslatorsFile("de", *Sample.Project, Folder / "t.ctrf"));
    File = std::make_unique<TTranslationProject>(Folder / "t.ctrf");
  }

  TestSupport::TScratchFolder Folder;
  TSampleProject Sample;
  // The returned translator's file, opened separately so tests can change it without touching
  // Sample.Project.
  std::unique_ptr<TTranslationProject> File;
};

// One row of Cases: Name is streamed with a failed check, Change edits the project, the file or
// both after export, and Expected is what ValidateTranslatorsFile must then return.
struct TCase {
  const char* Name;
  std::function<void(TTranslationProject& Project, TTranslationProject& File)> Change;
  bool Expected;
};

// Each row runs on a fresh export, so no change carries over to the next row. The project's German
// versions can be read off the rows: Greeting is 1, since 0 fails and ChangesNothing reads 1 back;
// Main is 2, since 1 fails and 2 passes in TheFirstFailureEndsTheWalk.
const TCase Cases[] = {
    {"as exported", [](TTranslationProject&, TTranslationProject&) {}, true},
    // The rule: strictly lower fails, equal and higher pass.
    {"text one lower", [](auto&, auto& F) { Greeting(F)->SetVersion("de", 0); }, false},
    {"text higher", [](auto&, auto& F) { Hello(F)->SetVersion("de", 3); }, true},
    {"form lower", [](auto&, auto& F) { Main(F)->SetVersion("de", 1); }, false},
    {"component lower", [](auto&, auto& F) { OKBtn(F)->SetVersion("de", 2); }, false},
    {"message of a form lower", [](auto&, auto& F) { Saved(F)->SetVersion("de", 5); }, false},
    {"project message newer in the project", [](auto& P, auto&) { NoFile(P)->SetVersion("de", 1); },
     false},
    {"one lower among newer items",
     [](auto&, auto& F) {
       // Every other compared item is raised far above the project, and the result is still false:
       // one lower item fails the whole file.
       Main(F)->SetVersion("de", 50);
       OKBtn(F)->SetVersion("de", 50);
       Saved(F)->SetVersion("de", 50);
       // 1 is below Hello's project version, while 3 (the "text higher" row) is not.
       Hello(F)->SetVersion("de", 1);
     },
     false},
    // Only the second language's versions count.
    {"source version lower", [](auto&, auto& F) { Greeting(F)->SetVersion("", 0); }, true},
    {"other language newer in the project",
     [](auto& P, auto&) { Greeting(P)->SetVersion("fr", 9); }, true},
    // No version on either side counts as 0.
    {"no version in file and project",
     [](auto&, auto& F) { F.GetForm(0)->GetComponent(1)->SetVersion("de", 0); }, true},
    {"project item without a version", [](auto& P, auto&) { Greeting(P)->SetVersion("de", 0); },
     true},
    // Items without a counterpart are passed over.
    {"form the project lacks",
     [](auto& P, auto& F) {
       // Lowered to 0, OKBtn would fail if it were compared; with the project's form 0 erased it
       // has no counterpart and passes.
       OKBtn(F)->SetVersion("de", 0);
       P.EraseForm(0);
     },
     true},
    {"component the project's form lacks",
     [](auto& P, auto& F) {
       OKBtn(F)->SetVersion("de", 0);
       // The project's form keeps its ID, so the form itself is still compared; only the lowered
       // component loses its match.
       Main(P)->EraseComponent(0);
     },
     true},
    {"file's own text only in a project form",
     [](auto&, auto& F) {
       // Greeting moves from the form into the file's own list at version 0 and passes: the file's
       // own texts are looked up only in the project's own lists, never inside forms.
       Main(F)->GetTextList(0)->Erase(0);
       AddText(F.GetTextList(0), "Greeting")->SetVersion("de", 0);
     },
     true},
    {"form text only in the project's own lists",
     [](auto&, auto& F) {
       // The reverse move: Hello leaves the file's own list for the form and is no longer
       // compared, since a form's texts are looked up only in that same form of the project.
       F.GetTextList(0)->Erase(0);
       AddText(Main(F)->GetTextList(0), "Hello")->SetVersion("de", 0);
     },
     true},
    {"form message only in the project's own lists",
     [](auto& P, auto& F) {
       // The project's NoFile is raised to 4; the file's copy passes once it sits in a form,
       // because the form has no such message in the project.
       NoFile(P)->SetVersion("de", 4);
       F.GetMessageList(0)->Erase(0);
       AddMessage(Main(F)->GetMessageList(0), "NoFile");
     },
     true},
    {"text the project moved to another list of the form",
     [](auto& P, auto& F) {
       // A copy is taken first because Greeting(P) can no longer find the text once it is erased.
       // The result is false: texts of a form match by ID across every list of that form, not by
       // list or position.
       const TText Moved(*Greeting(P));
       Main(P)->GetTextList(0)->Erase(0);
       Main(P)->AddTextList()->Add(Moved);
       Greeting(F)->SetVersion("de", 0);
     },
     false},
    // Forms and components match without regard to case, texts and messages
    // with regard to it.
    {"form ID in other case",
     [](auto&, auto& F) {
       // The upper-case form ID still finds MainForm, and 1 is below its version 2, hence false.
       Main(F)->SetID("MAINFORM");
       Main(F)->SetVersion("de", 1);
     },
     false},
    {"component ID in other case",
     [](auto&, auto& F) {
       Recase(OKBtn(F), "okbtn");
       OKBtn(F)->SetVersion("de", 1);
     },
     false},
    {"text ID in other case",
     [](auto&, auto& F) {
       // The recased text finds no counterpart, so its version 0 is never compared and the file
       // passes.
       Recase(Greeting(F), "GREETING");
       Greeting(F)->SetVersion("de", 0);
     },
     true},
    {"message ID in other case",
     [](auto&, auto& F) {
       Recase(Saved(F), "saved");
       Saved(F)->SetVersion("de", 0);
     },
     true},
};

// Builds its own folder, project and export for each row instead of using the fixture, so each
// Change starts from an unchanged export; a failed export stops the whole loop through ASSERT.
TEST(TranslatorsFileValidation, VersionRuleAndMatching) {
  for (const TCase& Case : Cases) {
    TestSupport::TScratchFolder Folder;
    TSampleProject Sample(Folder / "p.ctrprj");
    ASSERT_TRUE(ExportTranslatorsFile("de", *Sample.Project, Folder / "t.ctrf"));
    TTranslationProject File(Folder / "t.ctrf");
    Case.Change(*Sample.Project, File);
    // Case.Name identifies the row in a failure message.
    EXPECT_EQ(ValidateTranslatorsFile(*Sample.Project, File), Case.Expected) << Case.Name;
  }
}

TEST_F(TranslatorsFileValidate, ChangesNothing) {
  // Closing and clearing the flag first means any modification seen afterwards can only come from
  // the validation.
  Sample.Project->Close();
  Sample.Project->ClearModified();
  // Lowering Greeting makes the validation fail, so the failing path is the one checked for side
  // effects.
  Greeting(*File)->SetVersion("de", 0);
  // Taken after SetVersion, which may itself mark the file; the validation must leave that flag as
  // it found it.
  const bool Modified = File->IsModified();
  EXPECT_FALSE(ValidateTranslatorsFile(*Sample.Project, *File));
  EXPECT_FALSE(Sample.Project->IsModified());
  EXPECT_EQ(File->IsModified(), Modified);
  // The project's own version is still 1 after it was compared with the file's 0.
  EXPECT_EQ(Greeting(*Sample.Project)->GetVersion("de"), 1);
}

TEST_F(TranslatorsFileValidate, EmptyFileAndEmptyListsPass) {
  // A file with languages but no items; its ID must equal the sample's, as the next test shows a
  // differing ID is a broken precondition.
  TTranslationProject Empty(Folder / "empty.ctrf", "en", "de");
  Empty.SetID("Demo");
  EXPECT_TRUE(ValidateTranslatorsFile(*Sample.Project, Empty));
  // Version 2 equals the project's MainForm, so the form passes; its empty lists and the file's
  // empty own lists add nothing to compare.
  AddForm(Empty, "MainForm")->AddTextList();
  Empty.GetForm(0)->SetVersion("de", 2);
  Empty.GetForm(0)->AddMessageList();
  Empty.AddTextList();
  Empty.AddMessageList();
  EXPECT_TRUE(ValidateTranslatorsFile(*Sample.Project, Empty));
}

TEST_F(TranslatorsFileValidate, FilesOfDifferentProjectsAreABrokenPrecondition) {
  // The ID differs from the sample's only in case, yet it breaks the precondition: project IDs are
  // compared with regard to case.
  File->SetID("demo");
  EXPECT_INVARIANT(ValidateTranslatorsFile(*Sample.Project, *File),
                   "TranslationProject.GetID()==TranslatorsFile.GetID()",
                   "Files doesn't have a matching identifier.");
}

// A failing form ends the walk: the project's own lists are not mapped.
TEST_F(TranslatorsFileValidate, TheFirstFailureEndsTheWalk) {
  // Main at 1 is below the project's 2, so the trace ends after the form's own check and no
  // component, list or map step runs.
  Main(*File)->SetVersion("de", 1);
  MarkTrace("ValidateMark");
  EXPECT_FALSE(ValidateTranslatorsFile(*Sample.Project, *File));
  EXPECT_EQ(TracedSince("ValidateMark"),
            (std::vector<std::string>{"ValidateTranslatorsFile", "ValidateForm"}));

  // Equal versions pass, and the trace must then show every kind of step, the map builders
  // included.
  Main(*File)->SetVersion("de", 2);
  MarkTrace("ValidateMark");
  EXPECT_TRUE(ValidateTranslatorsFile(*Sample.Project, *File));
  const std::vector<std::string> Names = TracedSince("ValidateMark");
  for (const char* Step : {"ValidateComponent", "ValidateTextList", "ValidateMessageList",
                           "BuildTextMap<TContainer>", "BuildMessageMap<TContainer>"})
    EXPECT_NE(std::find(Names.begin(), Names.end(), Step), Names.end()) << Step;
}

// An ordinary project in the place of a translator's file: its "second"
// language is its default language.
TEST_F(TranslatorsFileValidate, OrdinaryProjectComparesItsDefaultLanguage) {
  // An ordinary project with only the language en, given the sample's ID so the precondition
  // holds.
  TTranslationProject Other(Folder / "other.ctrprj", "en");
  Other.SetID("Demo");
  // A German version on this project is never read: the compared language is en, and both sides
  // still have no en version, so both count as 0.
  AddForm(Other, "MainForm")->SetVersion("de", 0);
  EXPECT_TRUE(ValidateTranslatorsFile(*Sample.Project, Other));
  // Raising the project's en version to 1 puts the other project's 0 below it, hence false.
  Main(*Sample.Project)->SetVersion("en", 1);
  EXPECT_FALSE(ValidateTranslatorsFile(*Sample.Project, Other));
}

// A map addresses each text or message of its container by list and position.
TEST_F(TranslatorsFileValidate, LocationMapsAddressEveryItemOfTheirContainer) {
  using namespace Translation::TranslatorsFile;
  // BuildTextMap is tried on the sample's MainForm after a second text list holding one text is
  // added to it.
  TFormPointer Form = Main(*Sample.Project);
  TTextListPointer Second = Form->AddTextList();
  AddText(Second, "Second");
  TTextLocationMap Texts;
  BuildTextMap(*Form, Texts);
  // Two entries: Greeting from the form's first list and Second from the new one.
  ASSERT_EQ(Texts.size(), 2u);
  // MIndex is the text's position within its own list, so the only text of the new list is at 0.
  EXPECT_EQ(Texts.at("Second").MIndex, 0);
  EXPECT_EQ(Texts.at("Second").MTextList->GetIDRef(), Second->GetIDRef());
  EXPECT_EQ(Texts.at("Greeting").MTextList->GetIDRef(), Form->GetTextList(0)->GetIDRef());
  // The project's own lists only.
  TTextLocationMap ProjectTexts;
  // Built from the project, the map takes only the project's own lists and none of its forms'
  // texts.
  BuildTextMap(*Sample.Project, ProjectTexts);
  EXPECT_EQ(ProjectTexts.size(), 2u);
  // Bye sits at position 1 of the project's own list, after Hello.
  EXPECT_EQ(ProjectTexts.at("Bye").MIndex, 1);
  TMessageLocationMap Messages;
  BuildMessageMap(*Sample.Project, Messages);
  EXPECT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages.at("Both").MIndex, 1);
  // A builder adds to what the map holds.
  TTextLocationMap Both;
  // Filled from the form and then from the project without being cleared: 2 + 2 distinct IDs give
  // 4 entries.
  BuildTextMap(*Form, Both);
  BuildTextMap(*Sample.Project, Both);
  EXPECT_EQ(Both.size(), 4u);
}

} // namespace
