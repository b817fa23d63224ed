#include <gtest/gtest.h>

#include <string>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Platform/System/Process.h"
#include "tests/Glossdesk/Forms/MainWindowFixture.h"

namespace MainWindowTests {
namespace {

using SampleProject = TMainWindowTest;

// The committed sample is what its sources make now: a change of the sources
// or of the file format without a new sample fails here.
TEST_F(SampleProject, IsWhatItsSourcesMake) {
  const std::string Made = Files + "/Notepad.ctrprj";
  const int Pid = Platform::StartProcess(EXAMPLE_PROJECT_PROGRAM, {EXAMPLE_SOURCES, Made});
  ASSERT_GT(Pid, 0);
  ASSERT_EQ(Platform::WaitForProcess(Pid), 0);
  EXPECT_EQ(TestSupport::ReadWholeFile(Made), TestSupport::ReadWholeFile(EXAMPLE_PROJECT))
      << "run scripts/make-example.sh";
}

TEST_F(SampleProject, OpensWithTwoFormsATextListTwoLanguagesAndAScreenshot) {
  ASSERT_TRUE(Window->OpenProject(std::string(EXAMPLE_PROJECT)));
  EXPECT_EQ(Window->GetCaption(), "Glossdesk v1.04 - [Notepad]");
  EXPECT_EQ(Window->ProjectView->GetSelected()->GetText(), "Pocket Notes");
  ASSERT_EQ(Project()->FormCount(), 2);
  EXPECT_EQ(Project()->GetForm(0)->GetID(), "NoteForm");
  EXPECT_EQ(Project()->GetForm(1)->GetID(), "FindForm");
  EXPECT_EQ(Project()->TextListCount(), 1);
  EXPECT_GT(Project()->GetTextList(0)->Count(), 3);
  EXPECT_EQ(Project()->GetDefaultLanguage(), "EN");
  ASSERT_EQ(Project()->LanguageCount(), 1);
  EXPECT_EQ(Project()->GetLanguage(0), "DE");
  Translation::TFormPointer Note = Project()->GetForm(0);
  EXPECT_EQ(Note->GetImageList()->Count(), 1);
  EXPECT_EQ(Note->GetImage(), Note->GetImageList()->GetID(0));
  EXPECT_EQ(Note->GetCaption("DE"), "Taschennotizen");
  // Opening it changes nothing: the committed file is only read.
  EXPECT_FALSE(Project()->IsModified());
}

} // namespace
} // namespace MainWindowTests
