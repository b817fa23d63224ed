/*
 * Checks the page helpers against small inputs. They turn identifiers into labels and labels into
 * upper-case identifiers, find texts and messages in a project by identifier, hand a form's first
 * screenshot to the form and its components, and draw the highlight frame onto a QImage through a
 * ClassLib canvas. The project tests share a fixture that builds a fresh project in a scratch
 * folder for each test.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>

#include "Glossdesk/Forms/PageHelpers.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Platform/ClassLib/Graphics.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/GuiTest.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Glossdesk::MakeIdentifier;

// Upper-case identifiers become title case with underscores turned into blanks, while any
// lower-case letter keeps the case as it stands ("my_id" gives "my id"). Outer blanks are dropped
// first, and only then does each other character that is no letter or digit become a blank. So
// "SAVE_AS..." ends in three blanks, and in the last case the two non-ASCII bytes plus the
// underscore give the three blanks inside.
TEST(PageHelpers, MakeIdentifierTurnsAnIdentifierIntoALabel) {
  const struct {
    const char* Identifier;
    const char* Label;
  } Cases[] = {
      {"FILE_NOT_FOUND", "File Not Found"},
      {"ERROR2_X", "Error2 X"},
      {"123_ABC", "123 Abc"},
      {"A", "A"},
      {"", ""},
      {"SAVE_AS...", "Save As   "},
      {"  OK  ", "Ok"},
      {"Save_as", "Save as"},
      {"fileNotFound", "fileNotFound"},
      {"my_id", "my id"},
      {"CAF\xC3\x89_BAR", "Caf   Bar"},
  };
  // The identifier is streamed after a failure, so the message names the case that broke.
  for (const auto& Case : Cases)
    EXPECT_EQ(MakeIdentifier(Case.Identifier), Case.Label) << Case.Identifier;
}

// Only the blank becomes an underscore, and the tab passes through unchanged. HasLowerCase looks
// at ASCII letters only, so the two non-ASCII bytes count as no lower case, and an empty string
// has none.
TEST(PageHelpers, UpperCaseIdentifiersHaveUnderscoresForBlanksOnly) {
  EXPECT_EQ(Glossdesk::ToUpperCaseUnderscoreID("main window title"), "MAIN_WINDOW_TITLE");
  EXPECT_EQ(Glossdesk::ToUpperCaseUnderscoreID("a\tb c"), "A\tB_C");
  EXPECT_TRUE(Glossdesk::HasLowerCase("ABc"));
  EXPECT_FALSE(Glossdesk::HasLowerCase("AB_1\xC3\xA9"));
  EXPECT_FALSE(Glossdesk::HasLowerCase(""));
}

class PageHelpersProject : public ::testing::Test {
protected:
  // Declared before Project because members are built in declaration order, so the folder exists
  // when Project is built from a path inside it.
  TestSupport::TScratchFolder Scratch;
  Translation::TTranslationProject Project{Scratch / "p.ctrprj", "EN"};
};

// Lookups ignore case but not blanks. "other" finds "Other" and "ABC" finds "abc", while " ABC"
// fails the invariant with the identifier quoted in the message.
TEST_F(PageHelpersProject, TextsAndMessagesAreFoundByIdentifierProjectListsFirst) {
  Project.AddForm("Main");
  Translation::TFormPointer Form = Project.GetForm(0);
  Translation::TTextListPointer InForm = Form->AddTextList();
  InForm->Add();
  InForm->Get(0)->SetID("abc");
  Translation::TTextListPointer Own = Project.AddTextList();
  Own->Add();
  Own->Add();
  Own->Get(1)->SetID("Other");
  // The project's own lists, then the forms' (the model keeps identifiers
  // unique without regard to case, so one text matches).
  EXPECT_EQ(Glossdesk::GetTextFromID(Project, "other")->GetIDRef(), Own->Get(1)->GetIDRef());
  EXPECT_EQ(Glossdesk::GetTextFromID(Project, "ABC")->GetIDRef(), InForm->Get(0)->GetIDRef());
  EXPECT_INVARIANT(Glossdesk::GetTextFromID(Project, " ABC"), "false",
                   "Could not find a text with ID ' ABC'.");

  Translation::TMessageListPointer Messages = Form->AddMessageList();
  Messages->Add();
  Messages->Get(0)->SetID("Hello");
  EXPECT_EQ(Glossdesk::GetMessageFromID(Project, "HELLO")->GetIDRef(),
            Messages->Get(0)->GetIDRef());
  EXPECT_INVARIANT(Glossdesk::GetMessageFromID(Project, "Bye"), "false",
                   "Could not find a Message with ID 'Bye'.");
}

// AssignNewImage gives the form's first image to the form and to each component that is enabled
// and has no link. The linked and the disabled components keep -1, and the change marks the
// project modified.
TEST_F(PageHelpersProject, TheFirstScreenshotGoesToTheFormAndItsPlainComponentsWithoutOne) {
  Project.AddForm("Main");
  Translation::TFormPointer Form = Project.GetForm(0);
  Form->AddComponent(Translation::TComponent("Plain", "TLabel"));
  Form->AddComponent(Translation::TComponent("Linked", "TLabel"));
  Form->AddComponent(Translation::TComponent("Disabled", "TLabel"));
  Form->GetComponent(1)->SetLink(Form->GetComponent(0)->GetIDRef());
  Form->GetComponent(2)->SetEnabled(false);
  const std::string Jpeg = Scratch / "shot.jpg";
  TestSupport::WriteWholeFile(Jpeg, TestSupport::EncodeJpeg(40, 30));
  // ValueOr falls back to 0 when Add fails, which the ASSERT below turns into a stop before
  // AssignNewImage runs.
  const int ImageID =
      TestSupport::ValueOr(Form->GetImageList()->Add(FileUtils::TFileName(Jpeg)), 0);
  ASSERT_GT(ImageID, 0);
  Glossdesk::AssignNewImage(Form);
  EXPECT_EQ(Form->GetImage(), ImageID);
  EXPECT_EQ(Form->GetComponent(0)->GetImage(), ImageID);
  EXPECT_EQ(Form->GetComponent(1)->GetImage(), -1);
  EXPECT_EQ(Form->GetComponent(2)->GetImage(), -1);
  EXPECT_TRUE(Project.IsModified());
}

using PageHelpersCanvas = TestSupport::TGuiTest;

// The frame from (10,10) to (90,30) is drawn with a 2-pixel red pen and a clear brush. So the left
// edge at (10,20) turns red, while the middle at (50,20) and the point (5,5) outside stay white.
TEST_F(PageHelpersCanvas, TheHighlightFrameIsTwoRedPixelsAndLeavesTheInsideVisible) {
  QImage Image(100, 40, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    QPainter Painter(&Image);
    ClassLib::TCanvas Canvas;
    Canvas.SetPainter(&Painter);
    Glossdesk::DrawHighlightFrame(&Canvas, 10, 10, 90, 30);
    EXPECT_EQ(Canvas.GetPen()->Width, 2);
    EXPECT_EQ(Canvas.GetPen()->Color, ClassLib::clRed);
    EXPECT_EQ(Canvas.GetBrush()->Style, ClassLib::bsClear);
    // The canvas lets go of the painter before the block ends and destroys the painter, and the
    // pixels are read only after that, once all drawing is done.
    Canvas.SetPainter(nullptr);
  }
  EXPECT_EQ(QColor(Image.pixel(10, 20)), QColor(Qt::red));
  EXPECT_EQ(QColor(Image.pixel(50, 20)), QColor(Qt::white));
  EXPECT_EQ(QColor(Image.pixel(5, 5)), QColor(Qt::white));
}

} // namespace
