// Screenshots in the main window: adding, replacing and deleting them on the
// image lists page, choosing one for a form, a component or a text, and the
// highlight rectangle drawn on it with the mouse or the keys.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include <QAccessible>
#include <QImage>
#include <QScrollArea>

#include "Include/Cpp/FileUtils/FileName.h"
#include "Platform/ClassLib/Jpeg.h"
#include "Platform/ClassLib/Messages.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/ClassLib/Testing.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "Platform/System/Files.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/AccessibleControls.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/Results.h"
#include "tests/support/SmallDisk.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;
using TestSupport::EncodeJpeg;
using TestSupport::TJpegOptions;

// Shared ground for the screenshot tests. Pictures are written as files into the fixture's Files
// folder and reach the project in one of two ways: straight into an image list's model, or through
// the window's commands with the file dialog scripted. The helpers read back what the list box
// shows, so expectations compare what the user sees.
class Screenshots : public TProjectTreeTest {
protected:
  // A JPEG file of Width x Height in the files folder; its full name.
  std::string Jpeg(const std::string& Name, int Width, int Height,
                   const TJpegOptions& Options = {}) {
    // The label that the window gives an added file is its name without ".jpg": "c" added by the
    // Add command shows as the line "c" in the tests below.
    return Write(Name + ".jpg", EncodeJpeg(Width, Height, Options));
  }
  std::string Write(const std::string& Name, const std::string& Bytes) {
    // The full path is returned because the refusal messages below quote it exactly as the dialog
    // handed it over.
    const std::string Path = Files + "/" + Name;
    TestSupport::WriteWholeFile(Path, Bytes);
    return Path;
  }
  // Adds through the image list's own list, as another window would.
  int AddToModel(Translation::TImageListPointer List, const std::string& Path) {
    // A failed Add gives no value, and ValueOr turns that into 0. The EXPECT_GT then reports it,
    // since every ID that a list hands out is positive.
    const int ID = TestSupport::ValueOr(List->Add(FileUtils::TFileName(Path)), 0);
    EXPECT_GT(ID, 0);
    return ID;
  }
  // The Add command with these files chosen in its dialog.
  void AddFiles(const std::vector<std::string>& Paths) {
    // The dialog's answer must be scripted before Execute runs, because the command reads it from
    // the script. RunIdle lets the actions take their enabled state from the current selection; a
    // disabled action does nothing when executed.
    Dialogs().Expect("Select image file", Paths);
    Testing::RunIdle();
    Window->AddImageAction->Execute();
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> Result;
    // Reads the list box's items, not the model, so a line the window forgot to add or refresh
    // shows up as a difference.
    for (int Index = 0; Index < Window->ImageListLB->GetItems()->GetCount(); ++Index)
      Result.push_back(Window->ImageListLB->GetItems()->Get(Index));
    return Result;
  }
  // Form 0 is the one whose components are named "MainForm:..." in the new-component marks below.
  Translation::TFormPointer MainForm() { return Project()->GetForm(0); }
  // Saving clears the modified flag, so a later IsModified check sees only the change made after
  // it. The ASSERT leaves only this helper.
  void MarkSaved() { ASSERT_TRUE(Window->SaveProject()); }
  Translation::TImageListPointer MainImages() { return MainForm()->GetImageList(); }
  // The width of the picture on the Images page tells which file is shown: every test gives its
  // files distinct widths.
  int PictureWidth() { return Window->ImageListImage->GetPicture()->GetWidth(); }
};

// Two images already in the list, then three chosen at once in the order c, a, b. They are
// appended in the dialog's order, not sorted, and the first new one (index 2) is selected and
// shown.
TEST_F(Screenshots, SeveralFilesAreAppendedInTheDialogsOrderAndTheFirstNewOneIsShown) {
  OpenTreeProject();
  AddToModel(MainImages(), Jpeg("one", 10, 10));
  AddToModel(MainImages(), Jpeg("two", 10, 10));
  // The node {0, 0, 0} is the images node of the main form, the list that MainImages returns.
  Select(At({0, 0, 0}));
  MarkSaved();
  AddFiles({Jpeg("c", 30, 20), Jpeg("a", 12, 12), Jpeg("b", 8, 8)});
  EXPECT_EQ(Lines(), (std::vector<std::string>{"one", "two", "c", "a", "b"}));
  // Index 2 is "c": the two old lines come first, then the new ones in the order they were chosen.
  EXPECT_EQ(Window->ImageListLB->GetItemIndex(), 2);
  EXPECT_EQ(Window->ImageLabelEdit->GetText(), "c");
  // 30 is the width of c.jpg, so the picture on show belongs to the selected line and not to "b",
  // the last one added.
  EXPECT_EQ(PictureWidth(), 30);
  ASSERT_EQ(MainImages()->Count(), 5);
  EXPECT_EQ(MainImages()->GetLabel(4), "b");
  EXPECT_TRUE(Project()->IsModified());
  // The page is no longer marked as being filled once the command has ended, so later edits to its
  // controls are stored again.
  EXPECT_FALSE(Window->GetFillingPage());
  const TFileDialogRequest& Request = Dialogs().GetShown().at(0);
  // The Add dialog allows several files; the Replace dialog does not, as the folder test below
  // checks.
  EXPECT_TRUE(Request.Options.Contains(ofAllowMultiSelect));
  EXPECT_EQ(Request.Filter, "JPEG Image (*jpg)|*.jpg");
}

// A form's first screenshot goes only to the form itself and to components that have none yet and
// are not linked. Nothing is assigned when two files come at once or when the list belongs to a
// text list.
TEST_F(Screenshots, TheFirstScreenshotOfAFormGoesToTheFormAndItsFreeComponentsOnly) {
  OpenTreeProject();
  // NameLabel already shows a screenshot of the other form's list.
  const int Other = AddToModel(Project()->GetForm(1)->GetImageList(), Jpeg("other", 10, 10));
  // Other comes from form 1's list, so NameLabel already shows an image before any case runs.
  MainForm()->GetComponent(2)->SetImage(Other);
  struct TCase {
    const char* Name;
    std::initializer_list<int> ImagesNode;
    int Files;
    bool FormAndOKGetIt;
  };
  // The cases run in this order on purpose. The third needs the form's list empty, which the
  // clearing at the end of each round gives.
  const TCase Cases[] = {
      {"two files at once", {0, 0, 0}, 2, false},
      {"a text list's first", {1, 0, 0}, 1, false},
      {"one file to the form's empty list", {0, 0, 0}, 1, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select(At(Case.ImagesNode));
    std::vector<std::string> Paths;
    for (int Index = 0; Index < Case.Files; ++Index)
      Paths.push_back(Jpeg(std::string("shot") + std::to_string(Index), 10, 10));
    AddFiles(Paths);
    // The ID of the first line of whichever list the case selected; only the third case expects it
    // to be assigned.
    const int First = Window->GetSelectedImageList()->GetID(0);
    // After the first two cases the form's list holds two images; empty it.
    EXPECT_EQ(MainForm()->GetImage(), Case.FormAndOKGetIt ? First : -1);
    EXPECT_EQ(MainForm()->GetComponent(0)->GetImage(), Case.FormAndOKGetIt ? First : -1);
    // Component 1 never takes the image, whatever the case.
    EXPECT_EQ(MainForm()->GetComponent(1)->GetImage(), -1) << "disabled and linked";
    EXPECT_EQ(MainForm()->GetComponent(2)->GetImage(), Other) << "shows one already";
    // An image added to the text list in the second case is not given to the text either.
    EXPECT_EQ(Project()->GetTextList(0)->Get(0)->GetImage(), -1);
    while (MainImages()->Count() > 0)
      MainImages()->Erase(0);
  }
}

// Each refused file gets its own failure box, in the order the files were chosen. The rest are
// added all the same.
TEST_F(Screenshots, EachRefusedFileIsNamedWithItsReasonAndTheOthersAreAdded) {
  OpenTreeProject();
  Select(At({0, 0, 0}));
  // A picture padded to exactly the limit is taken: the decoder stops at its
  // end marker.
  std::string AtLimit = EncodeJpeg(16, 16);
  // 0x100000 is 1,048,576 bytes, the limit named in the message. The zero padding lies after the
  // JPEG's end marker, so the picture still decodes.
  AtLimit.resize(0x100000, '\0');
  // One byte more than the limit is refused for its size alone.
  std::string OverLimit = AtLimit + '\0';
  const std::string Folder = Files + "/folder.jpg";
  // A folder and a FIFO with a .jpg name: neither is a regular file. The FIFO is never opened for
  // reading, so the command cannot hang on it.
  std::filesystem::create_directory(Folder);
  const std::string Pipe = Files + "/pipe.jpg";
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
  struct TFile {
    std::string Path;
    const char* Refusal; // null: added
  };
  // Picture limits: 20,000 is above 16,384 on one side. 8,193 x 4,096 keeps both sides within
  // 16,384, but 8,193 * 4,096 = 33,558,528 pixels, just over 33,554,432 (8,192 * 4,096).
  const std::vector<TFile> Chosen = {
      {Jpeg("first", 10, 10), nullptr},
      {Folder, "The file is not a regular file."},
      {Pipe, "The file is not a regular file."},
      {Write("empty.jpg", ""), "The file is empty."},
      {Write("large.jpg", OverLimit), "The file is larger than 1,048,576 bytes."},
      {Write("text.jpg", "this is no picture"),
       "The file holds no JPEG picture that can be shown."},
      {Write("cut.jpg", EncodeJpeg(16, 16).substr(0, 20)),
       "The file holds no JPEG picture that can be shown."},
      {Write("scan.jpg", TestSupport::WithBrokenSecondScan(EncodeJpeg(16, 16, {true}))),
       "The file holds no JPEG picture that can be shown."},
      {Write("wide.jpg", TestSupport::WithDeclaredSize(EncodeJpeg(16, 16), 20000, 16)),
       "The picture of 20,000 x 16 pixels is too large: a picture can have at most 16,384 "
       "pixels on a side and 33,554,432 pixels in all."},
      {Write("many.jpg", TestSupport::WithDeclaredSize(EncodeJpeg(16, 16), 8193, 4096)),
       "The picture of 8,193 x 4,096 pixels is too large: a picture can have at most 16,384 "
       "pixels on a side and 33,554,432 pixels in all."},
      {Jpeg("cmyk", 12, 8, {false, false, 95, 0, true, false}), nullptr},
      {Write("limit.jpg", AtLimit), nullptr},
  };
  std::vector<std::string> Paths;
  std::vector<std::string> Added;
  // Paths keeps every file in the dialog's order. The expected boxes are queued in that same
  // order, and Added collects the lines expected for accepted files.
  for (const TFile& File : Chosen) {
    Paths.push_back(File.Path);
    if (File.Refusal != nullptr)
      Boxes->Expect("Add Image failed",
                    "Was unable to add the image '" + File.Path + "'. " + File.Refusal,
                    Utils::IDOK);
    else
      Added.push_back(FileUtils::TFileName(File.Path).GetName());
  }
  AddFiles(Paths);
  // No scripted box is left over, so each refusal was shown exactly once.
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
  EXPECT_EQ(Lines(), Added);
  // Three files pass: first, cmyk and limit.
  EXPECT_EQ(MainImages()->Count(), 3);
  // After refusals the first accepted file, at index 0, is the one selected.
  EXPECT_EQ(Window->ImageListLB->GetItemIndex(), 0);
  // limit.jpg is stored with all 0x100000 bytes, padding included, and not cut down to the decoded
  // picture.
  EXPECT_EQ(MainImages()->GetImageData(2)->GetSize(), 0x100000);
  // The CMYK picture shows.
  Window->ImageListLB->SetItemIndex(1);
  // The index is set first and then the click event is raised, as a user's click on the line would
  // do, so the page loads that line's picture.
  RaiseEvent(Window->ImageListLB, Window->ImageListLB->OnClick, Window->ImageListLB);
  // 12 is the CMYK picture's width.
  EXPECT_EQ(PictureWidth(), 12);
}

TEST_F(Screenshots, AFileThatCannotBeReadIsRefused) {
  OpenTreeProject();
  Select(At({0, 0, 0}));
  const std::string Locked = Jpeg("locked", 10, 10);
  // With mode 0 the file can be read only by a process that ignores permissions.
  ASSERT_EQ(chmod(Locked.c_str(), 0), 0);
  TestSupport::TWithoutFilePermissionPrivileges Unprivileged;
  // Checks after privileges are dropped. If reading still works, the refusal cannot be produced
  // and the test is skipped.
  if (!TestSupport::CannotRead(Locked.c_str()))
    GTEST_SKIP() << "this process reads files without permission";
  // The reason ends with the system's text for EACCES, whatever the platform's wording is.
  Boxes->Expect("Add Image failed",
                "Was unable to add the image '" + Locked + "'. The file cannot be read. " +
                    std::strerror(EACCES),
                Utils::IDOK);
  AddFiles({Locked});
  // Nothing is added and no line is selected.
  EXPECT_EQ(MainImages()->Count(), 0);
  EXPECT_EQ(Window->ImageListLB->GetItemIndex(), -1);
}

// The work copy on a small disk: the pool finds no room for the second of
// three files; the first stays, the third is not tried.
TEST_F(Screenshots, ADiskWithoutRoomStopsTheAddingAfterWhatFitted) {
  // A 320 KiB disk mounted at Temp holds the project's work copy; where it cannot be mounted the
  // test is skipped with the reason.
  TestSupport::TSmallDisk Disk(Temp, 320 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  OpenTreeProject();
  Select(At({0, 0, 0}));
  // Zero padding after the end marker gives a valid picture of any size wanted.
  auto Padded = [this](const std::string& Name, std::size_t Size) {
    std::string Bytes = EncodeJpeg(16, 16);
    Bytes.resize(Size, '\0');
    return Write(Name, Bytes);
  };
  // Only one box is expected. 900 KiB is under the 1 MiB size limit, so the refusal comes from the
  // space alone, and the adding stops there.
  Boxes->Expect("Add Image failed",
                "Was unable to add the image because there was not enough free disk space.",
                Utils::IDOK);
  AddFiles(
      {Padded("small.jpg", 20 * 1024), Padded("huge.jpg", 900 * 1024), Padded("after.jpg", 1024)});
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
  // Only the file that fitted is listed and selected.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"small"}));
  EXPECT_EQ(Window->ImageListLB->GetItemIndex(), 0);
  EXPECT_EQ(MainImages()->Count(), 1);
}

// A project file that takes no image: no room is told in the words of a full
// disk, any other failure with the system's reason; the list stays.
TEST_F(Screenshots, AStoreThatFailsTellsWhy) {
  // Failures are injected into the file service's Grow step with ENOSPC and EIO. ENOSPC gets the
  // full-disk wording without a path; EIO names the file and adds the system's text.
  OpenTreeProject();
  AddToModel(MainImages(), Jpeg("shot", 10, 10));
  Select(At({0, 0, 0}));
  const std::string Bigger = Jpeg("bigger", 80, 60);
  struct TCase {
    int Error;
    bool Replace;
    std::string Text;
  };
  // Replace first: the line it needs stays selected after a failure.
  const TCase Cases[] = {
      {ENOSPC, true,
       "Was unable to replace the image because there was not enough free disk space."},
      {EIO, true, "Was unable to replace the image with '" + Bigger + "'. " + std::strerror(EIO)},
      {ENOSPC, false, "Was unable to add the image because there was not enough free disk space."},
      {EIO, false, "Was unable to add the image '" + Bigger + "'. " + std::strerror(EIO)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    // Replace asks for confirmation first, answered Yes, before its own failure box.
    if (Case.Replace)
      Boxes->Expect("Replace Image", Utils::IDYES);
    Boxes->Expect(Case.Replace ? "Replace Image failed" : "Add Image failed", Case.Text,
                  Utils::IDOK);
    Dialogs().Expect("Select image file", {Bigger});
    Testing::RunIdle();
    // The failure is injected only around Execute, so scripting before it and the checks after it
    // work normally.
    Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Grow, Case.Error);
    (Case.Replace ? Window->ReplaceImageAction : Window->AddImageAction)->Execute();
    // Cleared each round so the next case starts with no failure pending.
    Platform::Testing::ClearFileFailures();
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
    // The list and its single image are unchanged after every failure.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"shot"}));
    ASSERT_EQ(MainImages()->Count(), 1);
    // A fresh 10 x 10 encoding has the same size as the image added at the start, so the stored
    // bytes are still the original's.
    EXPECT_EQ(MainImages()->GetImageData(0)->GetSize(),
              static_cast<std::int32_t>(EncodeJpeg(10, 10).size()));
  }
}

// The first Add opens in the Documents folder. The next file dialog, for Replace, opens in the
// folder of the last file added, and that folder is also written to the registry.
TEST_F(Screenshots, AddAndReplaceRememberTheirFolder) {
  OpenTreeProject();
  Select(At({0, 0, 0}));
  const std::string Shots = MakeFolder(Files + "/shots");
  TestSupport::WriteWholeFile(Shots + "/a.jpg", EncodeJpeg(10, 10));
  AddFiles({Shots + "/a.jpg"});
  EXPECT_EQ(Dialogs().GetShown().at(0).InitialDir, Documents + "/");
  Boxes->Expect("Replace Image", Utils::IDYES);
  // The Replace dialog is cancelled, so only its request is checked and nothing is replaced.
  Dialogs().ExpectCancel("Select image file");
  Testing::RunIdle();
  Window->ReplaceImageAction->Execute();
  EXPECT_EQ(Dialogs().GetShown().at(1).InitialDir, Shots);
  // Replace takes a single file.
  EXPECT_FALSE(Dialogs().GetShown().at(1).Options.Contains(ofAllowMultiSelect));
  TRegistry Values;
  ASSERT_TRUE(Values.OpenKey("Software\\Calmora\\Glossdesk\\Last Dir", false));
  // The Add command stores its folder under the value named "Add Image".
  EXPECT_EQ(Values.ReadString("Add Image"), Shots);
}

TEST_F(Screenshots, ReplaceKeepsIDLabelLineAndRectanglesAndRefusesABadFile) {
  OpenTreeProject();
  // A form with an image and a rectangle, to show that Replace keeps both.
  const int ID = AddToModel(MainImages(), Jpeg("shot", 10, 10));
  MainForm()->SetImage(ID);
  MainForm()->SetImageRect(1, 2, 3, 4);
  Select(At({0, 0, 0}));
  const std::string Bigger = Jpeg("bigger", 50, 40);
  // No: nothing asked further.
  Boxes->Expect("Replace Image", "Are you sure you want to replace the image 'shot'?", Utils::IDNO);
  Testing::RunIdle();
  Window->ReplaceImageAction->Execute();
  // After No, no file dialog is shown.
  EXPECT_TRUE(Dialogs().GetShown().empty());
  // A file that is no picture: the old bytes stay.
  const std::string Text = Write("text.jpg", "no picture");
  // The confirmation and the failure box are chained and expected in this order.
  Boxes->Expect("Replace Image", Utils::IDYES)
      .Expect("Replace Image failed",
              "Was unable to replace the image with '" + Text +
                  "'. The file holds no JPEG picture that can be shown.",
              Utils::IDOK);
  Dialogs().Expect("Select image file", {Text});
  Window->ReplaceImageAction->Execute();
  // A refused file leaves the old 10-pixel-wide picture on show.
  EXPECT_EQ(PictureWidth(), 10);
  // Yes and a picture.
  Boxes->Expect("Replace Image", Utils::IDYES);
  Dialogs().Expect("Select image file", {Bigger});
  Window->ReplaceImageAction->Execute();
  EXPECT_EQ(PictureWidth(), 50);
  // Replace keeps the ID, so every item that refers to it still shows the image.
  EXPECT_EQ(MainImages()->GetID(0), ID);
  // The label stays "shot"; it is not taken from bigger.jpg.
  EXPECT_EQ(MainImages()->GetLabel(0), "shot");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"shot"}));
  EXPECT_EQ(Window->ImageListLB->GetItemIndex(), 0);
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  MainForm()->GetImageRect(Left, Top, Right, Bottom);
  // The form's rectangle survives a picture of a different size.
  EXPECT_EQ((std::vector<int>{Left, Top, Right, Bottom}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(MainImages()->GetImageData(0)->GetSize(),
            static_cast<std::int32_t>(std::filesystem::file_size(Bigger)));
}

// After a delete, the line that takes the deleted one's place is selected. When the last line was
// deleted, the one before it is. When the list is empty, none is.
TEST_F(Screenshots, DeleteSelectsTheLineThatTakesItsPlaceOrTheOneBefore) {
  struct TCase {
    int Count;
    int Selected;
    int After;
    std::vector<std::string> Left;
  };
  // For example, 3 lines with s1 selected: s2 moves into index 1 and is selected. With s2, the
  // last line, selected, index 1 (s1) is selected. A single line leaves -1.
  const TCase Cases[] = {
      {3, 1, 1, {"s0", "s2"}},
      {3, 2, 1, {"s0", "s1"}},
      {3, 0, 0, {"s1", "s2"}},
      {1, 0, -1, {}},
  };
  OpenTreeProject();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Count) + "/" + std::to_string(Case.Selected));
    // Each case starts from an empty list, since the cases share one project.
    while (MainImages()->Count() > 0)
      MainImages()->Erase(0);
    for (int Index = 0; Index < Case.Count; ++Index)
      AddToModel(MainImages(), Jpeg('s' + std::to_string(Index), 10 + Index, 10));
    // Selecting the root first makes the images node a fresh selection, so its page is filled from
    // the list as it now is.
    Select(Root());
    Select(At({0, 0, 0}));
    Window->ImageListLB->SetItemIndex(Case.Selected);
    // The confirmation names the selected line's label.
    Boxes->Expect("Delete Image",
                  "Are you sure you want to delete the image 's" + std::to_string(Case.Selected) +
                      "'?",
                  Utils::IDYES);
    Testing::RunIdle();
    Window->DeleteImageAction->Execute();
    EXPECT_EQ(Lines(), Case.Left);
    EXPECT_EQ(MainImages()->Count(), Case.Count - 1);
    EXPECT_EQ(Window->ImageListLB->GetItemIndex(), Case.After);
    EXPECT_EQ(Window->ImageLabelEdit->GetText(), Case.After < 0 ? "" : Case.Left[Case.After]);
    // The picture is empty exactly when no line is left.
    EXPECT_EQ(Window->ImageListImage->GetPicture()->GetGraphic() == nullptr, Case.After < 0);
    // The page is not left marked as being filled.
    EXPECT_FALSE(Window->GetFillingPage());
  }
}

// Deleting an image clears it and its rectangle from every item of that list that showed it. A
// text that shows an image of another list keeps both.
TEST_F(Screenshots, DeletingAShownImageLeavesItsItemsWithoutImageOrRectangle) {
  OpenTreeProject();
  const int ID = AddToModel(MainImages(), Jpeg("shot", 10, 10));
  const int TextsID = AddToModel(Project()->GetTextList(0)->GetImageList(), Jpeg("texts", 10, 10));
  MainForm()->SetImage(ID);
  MainForm()->SetImageRect(1, 1, 5, 5);
  MainForm()->GetComponent(0)->SetImage(ID);
  MainForm()->GetComponent(0)->SetImageRect(1, 1, 5, 5);
  // The first text of text list 0 shows an image of its own list, not the main one.
  Translation::TTextPointer Disk = Project()->GetTextList(0)->Get(0);
  Disk->SetImage(TextsID);
  Disk->SetImageRect(2, 2, 6, 6);
  Select(At({0, 0, 0}));
  // No keeps the image.
  Boxes->Expect("Delete Image", Utils::IDNO);
  Testing::RunIdle();
  Window->DeleteImageAction->Execute();
  EXPECT_EQ(MainImages()->Count(), 1);
  // No RunIdle is needed here: the action is still enabled from before the No.
  Boxes->Expect("Delete Image", Utils::IDYES);
  Window->DeleteImageAction->Execute();
  // The form and component 0 both showed the deleted ID; neither keeps a rectangle.
  EXPECT_EQ(MainForm()->GetImage(), -1);
  EXPECT_FALSE(MainForm()->HasImageRect());
  EXPECT_EQ(MainForm()->GetComponent(0)->GetImage(), -1);
  EXPECT_FALSE(MainForm()->GetComponent(0)->HasImageRect());
  // The text's image lives in another list, so it is untouched.
  EXPECT_EQ(Disk->GetImage(), TextsID) << "another list's image";
  EXPECT_TRUE(Disk->HasImageRect());
}

// Add needs an images node. Replace and Delete also need a line. Once the project is closed, none
// of them is enabled.
TEST_F(Screenshots, TheCommandsAreEnabledOnAnImageListNodeAndReplaceAndDeleteOnALine) {
  OpenTreeProject();
  AddToModel(MainImages(), Jpeg("shot", 10, 10));
  // RunIdle first, so the actions have taken their enabled state from the current selection before
  // it is read.
  auto States = [this] {
    Testing::RunIdle();
    return std::vector<bool>{Window->AddImageAction->GetEnabled(),
                             Window->ReplaceImageAction->GetEnabled(),
                             Window->DeleteImageAction->GetEnabled()};
  };
  // The form node is not an images node: everything is off.
  Select(At({0, 0}));
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
  Select(At({1, 0, 0}));
  // The text list's images node: Add only, since it has no line.
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false})) << "an empty list";
  Select(At({0, 0, 0}));
  EXPECT_EQ(States(), (std::vector<bool>{true, true, true}));
  // A disabled command does nothing, even when run.
  Select(At({0, 0}));
  Testing::RunIdle();
  Window->DeleteImageAction->Execute();
  Window->AddImageAction->Execute();
  // The disabled Delete and Add left the list as it was.
  EXPECT_EQ(MainImages()->Count(), 1);
  Window->CloseProject();
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
}

// The label is stored and shown exactly as typed, and the list line follows each edit. Showing
// another line stores nothing, and neither does typing with no line selected.
TEST_F(Screenshots, TheLabelIsStoredAsTypedAndShownInTheLine) {
  OpenTreeProject();
  AddToModel(MainImages(), Jpeg("shot", 10, 10));
  AddToModel(MainImages(), Jpeg("other", 10, 10));
  Select(At({0, 0, 0}));
  MarkSaved();
  // Non-ASCII bytes come back unchanged in the model and in the line.
  Window->ImageLabelEdit->SetText("Main window \xC3\xA4");
  EXPECT_EQ(MainImages()->GetLabel(0), "Main window \xC3\xA4");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Main window \xC3\xA4", "other"}));
  EXPECT_EQ(Window->ImageListLB->GetItemIndex(), 0);
  // An empty label is stored as empty, with no default put in its place.
  Window->ImageLabelEdit->SetText("");
  EXPECT_EQ(MainImages()->GetLabel(0), "");
  EXPECT_TRUE(Project()->IsModified());
  // A click on another line shows its label and stores nothing.
  MarkSaved();
  Window->ImageListLB->SetItemIndex(1);
  RaiseEvent(Window->ImageListLB, Window->ImageListLB->OnClick, Window->ImageListLB);
  EXPECT_EQ(Window->ImageLabelEdit->GetText(), "other");
  // Filling the edit with the other line's label is no user edit, so the project stays saved.
  EXPECT_FALSE(Project()->IsModified());
  // With no line selected nothing is stored.
  Window->ImageListLB->SetItemIndex(-1);
  Window->ImageLabelEdit->SetText("lost");
  EXPECT_EQ(MainImages()->GetLabel(1), "other");
  EXPECT_FALSE(Project()->IsModified());
}

// ---- The screenshot of an item ------------------------------------------------------

TEST_F(Screenshots, ChoosingAnImageStoresItAndAnotherOneResetsTheRectangle) {
  // Entry 0 of each image box is the empty choice, and entries 1 and on follow the list's order.
  // Picking a different image drops the rectangle; picking the same one keeps it.
  OpenTreeProject();
  const int First = AddToModel(MainImages(), Jpeg("first", 30, 20));
  const int Second = AddToModel(MainImages(), Jpeg("second", 40, 10));
  // OKButton is marked as a new component, and the first choice of an image drops that mark.
  Window->GetNewComponents() = {"MainForm:OKButton"};
  Select(At({0, 0, 3, 0}));
  Translation::TComponentPointer OK = MainForm()->GetComponent(0);
  auto Choose = [this](int Entry) {
    Window->ComponentImageCB->SetItemIndex(Entry);
    Window->ComponentImageCB->Click();
  };
  Choose(1);
  EXPECT_EQ(OK->GetImage(), First);
  // The paint box takes the picture's size, 30 x 20.
  EXPECT_EQ(Window->ComponentPB->GetWidth(), 30);
  EXPECT_EQ(Window->ComponentPB->GetHeight(), 20);
  EXPECT_TRUE(Window->GetNewComponents().empty());
  OK->SetImageRect(1, 2, 3, 4);
  Choose(1);
  // Choosing the image the item already has is no change of image, so the rectangle stays.
  EXPECT_TRUE(OK->HasImageRect()) << "the same image again";
  Choose(2);
  EXPECT_EQ(OK->GetImage(), Second);
  EXPECT_FALSE(OK->HasImageRect());
  EXPECT_EQ(Window->ComponentImage->GetWidth(), 40);
  Choose(0);
  EXPECT_EQ(OK->GetImage(), -1);
  EXPECT_EQ(Window->ComponentImage->GetPicture()->GetGraphic(), nullptr);
  // With no image the paint box has a width of 20, not a picture's width.
  EXPECT_EQ(Window->ComponentPB->GetWidth(), 20);
  // The form and the text choose from their own lists.
  const int TextsImage =
      AddToModel(Project()->GetTextList(0)->GetImageList(), Jpeg("texts", 10, 10));
  // The text's page offers only its own list: the empty entry and "texts".
  Select(At({1, 0, 1}));
  ASSERT_EQ(Window->TextImageCB->GetItems()->GetCount(), 2);
  Window->TextImageCB->SetItemIndex(1);
  Window->TextImageCB->Click();
  EXPECT_EQ(Project()->GetTextList(0)->Get(0)->GetImage(), TextsImage);
  Select(At({0, 0}));
  // Entry 2 of the form's box is Second, so FormPB takes its width of 40.
  Window->FormImageCB->SetItemIndex(2);
  Window->FormImageCB->Click();
  EXPECT_EQ(MainForm()->GetImage(), Second);
  EXPECT_EQ(Window->FormPB->GetWidth(), 40);
}

// An item without an image, whether it never had one or was given none and
// saved, has the empty first entry chosen on every page: a screen reader
// hears "(none)" as the box's text and as its list's selected item, as when
// the user chooses it.
TEST_F(Screenshots, AnItemWithoutImageShowsTheEmptyEntryChosenAndIsHeardAsNone) {
  // Each page's box is reached through a pointer to member, so one loop checks the form, component
  // and text pages alike.
  struct TPage {
    const char* Name;
    std::vector<int> Node;
    TComboBox* Glossdesk::TMainForm::*Box;
    std::function<Translation::TImageListPointer()> Images;
  };
  const TPage Pages[] = {
      {"form", {0, 0}, &Glossdesk::TMainForm::FormImageCB, [this] { return MainImages(); }},
      {"component",
       {0, 0, 3, 0},
       &Glossdesk::TMainForm::ComponentImageCB,
       [this] { return MainImages(); }},
      {"text",
       {1, 0, 1},
       &Glossdesk::TMainForm::TextImageCB,
       [this] { return Project()->GetTextList(0)->GetImageList(); }},
  };
  // What the box shows and a reader hears: its entry, the text of its
  // interface, its value and its list's selected items.
  const auto Heard = [this](const TPage& Page) {
    TComboBox* Box = Window->*Page.Box;
    QAccessibleInterface* Interface = TestSupport::Told(Box);
    QAccessibleTextInterface* Text = Interface->textInterface();
    // One string holds the box's index, the accessible text, the Value and each selected item, so
    // a single comparison shows any part that differs.
    std::string Said = std::to_string(Box->GetItemIndex()) + " " +
                       Text->text(0, Text->characterCount()).toStdString() + " / " +
                       Interface->text(QAccessible::Value).toStdString();
    for (const std::string& Item : TestSupport::ToldSelectedItems(Box))
      Said += " [" + Item + "]";
    return Said;
  };
  OpenTreeProject();
  // The tree project's file, reopened after saving to check what was stored.
  const std::string Path = Files + "/Tree.ctrprj";
  for (const TPage& Page : Pages) {
    SCOPED_TRACE(Page.Name);
    Select(At(Page.Node));
    EXPECT_EQ(Heard(Page), "0 (none) / (none) [(none)]") << "never had an image";
    EXPECT_EQ((Window->*Page.Box)->GetText(), "") << "the entry holds no text of the name";
    // An image chosen, then none again by the box, saved and opened anew.
    AddToModel(Page.Images(), Jpeg(std::string(Page.Name) + "-shot", 10, 10));
    Select(At(Page.Node));
    for (const int Entry : {1, 0}) {
      (Window->*Page.Box)->SetItemIndex(Entry);
      (Window->*Page.Box)->Click();
    }
    MarkSaved();
    Window->CloseProject();
    Open(Path);
    Select(At(Page.Node));
    EXPECT_EQ(Heard(Page), "0 (none) / (none) [(none)]") << "none chosen, saved and reopened";
  }
}

// An image from another form's list is not among the offered entries. The box selects nothing and
// shows no picture, and filling the page leaves the item's image as it was.
TEST_F(Screenshots, AnImageThatTheOfferedListLacksSelectsNoEntryAndShowsNothing) {
  OpenTreeProject();
  AddToModel(MainImages(), Jpeg("mine", 10, 10));
  const int Foreign = AddToModel(Project()->GetForm(1)->GetImageList(), Jpeg("foreign", 30, 30));
  MainForm()->GetComponent(0)->SetImage(Foreign);
  Select(At({0, 0, 3, 0}));
  // The offered entries are the empty one and "mine".
  EXPECT_EQ(Window->ComponentImageCB->GetItems()->GetCount(), 2);
  EXPECT_EQ(Window->ComponentImageCB->GetItemIndex(), -1);
  EXPECT_EQ(Window->ComponentImage->GetPicture()->GetGraphic(), nullptr);
  // The paint box falls back to its width of 20 for no picture.
  EXPECT_EQ(Window->ComponentPB->GetWidth(), 20);
  EXPECT_EQ(MainForm()->GetComponent(0)->GetImage(), Foreign) << "filling stores nothing";
}

// A page's screenshot is decoded while the page shows it, and not after;
// what a closed project showed goes with it.
TEST_F(Screenshots, AScreenshotStaysDecodedOnlyWhileItsPageShowsAndGoesWithTheProject) {
  // Decoded memory follows the page on show. grab paints the image, which decodes it, and leaving
  // the page frees it again.
  OpenTreeProject();
  MainForm()->SetImage(AddToModel(MainImages(), Jpeg("form", 300, 200)));
  Select(At({0, 0}));
  WidgetOf(Window->FormImage)->grab();
  // 300 * 200 * 4 = 240,000 bytes: four bytes a pixel for the form's picture.
  EXPECT_EQ(Testing::DecodedJpegBytes(), 300u * 200 * 4);
  Select(At({0, 0, 0}));
  EXPECT_EQ(Testing::DecodedJpegBytes(), 0u) << "the form page's screenshot stayed decoded";
  WidgetOf(Window->ImageListImage)->grab();
  // Only more than zero is checked for the Images page's picture.
  EXPECT_GT(Testing::DecodedJpegBytes(), 0u);
  Select(Root());
  EXPECT_EQ(Testing::DecodedJpegBytes(), 0u) << "the Images page's screenshot stayed decoded";
  Select(At({0, 0, 0}));
  Window->CloseProject();
  // After closing, no image control keeps a picture of the closed project.
  for (TImage* Image :
       {Window->FormImage, Window->ComponentImage, Window->TextImage, Window->ImageListImage})
    EXPECT_EQ(Image->GetPicture()->GetGraphic(), nullptr) << Image->GetName() << " kept it";
  EXPECT_EQ(Testing::DecodedJpegBytes(), 0u);
}

// ---- Highlight rectangles -------------------------------------------------------------

struct TClick {
  // The mouse message sent to the paint box.
  unsigned Message;
  // Button and modifier flags, passed as the message's first parameter.
  std::uintptr_t Keys;
  int X, Y;
  // The item's rectangle expected after this click; {-1, -1, -1, -1} means none.
  std::vector<int> Rect; // after the click
};

class Rectangles : public Screenshots {
protected:
  void Click(TPaintBox* Box, const TClick& Step) {
    // MakeLParam packs X and Y in paint-box pixels as the mouse message expects, and Perform
    // delivers it straight to the box.
    Box->Perform(Step.Message, Step.Keys, MakeLParam(Step.X, Step.Y));
  }
  // The form, a component and a text all give their rectangle through GetImageRect, so one
  // template reads each.
  template <class TItemPointer> static std::vector<int> RectOf(const TItemPointer& Item) {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    Item->GetImageRect(Left, Top, Right, Bottom);
    return {Left, Top, Right, Bottom};
  }
  // Whether the paint box shows pure red at (X, Y), give or take a pixel.
  static bool RedNear(TPaintBox* Box, int X, int Y) {
    // Only the row Y is searched, from X - 1 to X + 1, so a frame drawn one pixel off still
    // counts.
    const QImage Image = WidgetOf(Box)->grab().toImage();
    for (int DX = -1; DX <= 1; ++DX)
      if (Image.pixelColor(X + DX, Y) == QColor(255, 0, 0))
        return true;
    return false;
  }
};

TEST_F(Rectangles, TheMouseSetsMovesAndRemovesTheRectangleOnEveryPage) {
  // Left with no rectangle makes an 80 x 20 one at the click: (10, 30) gives (10, 30, 90, 50).
  // After that, a left click, shifted or not, moves only the top left corner, even past the bottom
  // right. Right or middle sets the bottom right two pixels past the click: (200, 100) gives (202,
  // 102). Ctrl removes the rectangle.
  const std::vector<TClick> Clicks = {
      {WM_RBUTTONDOWN, MK_RBUTTON, 5, 5, {-1, -1, -1, -1}},
      {WM_LBUTTONDOWN, MK_LBUTTON, 10, 30, {10, 30, 90, 50}},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 40, 35, {40, 35, 90, 50}},
      {WM_LBUTTONDOWN, MK_LBUTTON, 120, 70, {120, 70, 90, 50}},
      {WM_LBUTTONDOWN, MK_LBUTTON, 10, 30, {10, 30, 90, 50}},
      {WM_RBUTTONDOWN, MK_RBUTTON, 200, 100, {10, 30, 202, 102}},
      {WM_MBUTTONDOWN, MK_MBUTTON, 60, 45, {10, 30, 62, 47}},
      {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, 7, 7, {-1, -1, -1, -1}},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 7, 7, {-1, -1, -1, -1}},
  };
  OpenTreeProject();
  const int FormShot = AddToModel(MainImages(), Jpeg("form", 150, 120, {false, true, 95, 0}));
  const int TextShot = AddToModel(Project()->GetTextList(0)->GetImageList(),
                                  Jpeg("text", 150, 120, {false, true, 95, 0}));
  MainForm()->SetImage(FormShot);
  MainForm()->GetComponent(0)->SetImage(FormShot);
  Project()->GetTextList(0)->Get(0)->SetImage(TextShot);
  struct TPage {
    const char* Name;
    std::initializer_list<int> Node;
    TPaintBox* Glossdesk::TMainForm::*Box;
    std::function<std::vector<int>()> Rect;
  };
  const TPage Pages[] = {
      {"form", {0, 0}, &Glossdesk::TMainForm::FormPB, [this] { return RectOf(MainForm()); }},
      {"component",
       {0, 0, 3, 0},
       &Glossdesk::TMainForm::ComponentPB,
       [this] { return RectOf(MainForm()->GetComponent(0)); }},
      {"text",
       {1, 0, 1},
       &Glossdesk::TMainForm::TextPB,
       [this] { return RectOf(Project()->GetTextList(0)->Get(0)); }},
  };
  for (const TPage& Page : Pages) {
    SCOPED_TRACE(Page.Name);
    Select(At(Page.Node));
    TPaintBox* Box = Window->*Page.Box;
    // The paint box is the picture's width of 150.
    ASSERT_EQ(Box->GetWidth(), 150);
    for (const TClick& Step : Clicks) {
      SCOPED_TRACE(std::to_string(Step.X) + "," + std::to_string(Step.Y));
      Click(Box, Step);
      EXPECT_EQ(Page.Rect(), Step.Rect);
      // Only the first 10, 30 to 90, 50 is drawn and checked. Row 40 lies between its top and
      // bottom, so x = 10 and x = 90 are on its edges and x = 50 is inside.
      if (Step.Rect == std::vector<int>{10, 30, 90, 50}) {
        EXPECT_TRUE(RedNear(Box, 10, 40)) << "left edge";
        EXPECT_TRUE(RedNear(Box, 90, 40)) << "right edge";
        EXPECT_FALSE(RedNear(Box, 50, 40)) << "inside";
      }
    }
    // The clicks end with Ctrl, so no frame is left.
    EXPECT_FALSE(RedNear(Box, 10, 40)) << "removed";
  }
}

TEST_F(Rectangles, ARightClickWithoutRectangleChangesNothingAndCtrlAlwaysStores) {
  OpenTreeProject();
  MainForm()->SetImage(AddToModel(MainImages(), Jpeg("form", 50, 50)));
  Select(At({0, 0}));
  MarkSaved();
  // A right click with no rectangle has no corner to move, so the project stays saved.
  Click(Window->FormPB, {WM_RBUTTONDOWN, MK_RBUTTON, 5, 5, {}});
  EXPECT_FALSE(Project()->IsModified());
  // Ctrl+left stores a removal even when there is nothing to remove.
  Click(Window->FormPB, {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 5, 5, {}});
  EXPECT_TRUE(Project()->IsModified()) << "removing none is a change all the same";
}

// Cancel is linked to OK and NameLabel has no screenshot, so clicks on their pages change nothing
// and keep their new marks. Cancel's page draws OK's frame. A click on OK's own page drops only
// OK's mark.
TEST_F(Rectangles, ALinkedItemOrOneWithoutScreenshotTakesNoClickAndALinkShowsItsTargetsFrame) {
  OpenTreeProject();
  const int Shot = AddToModel(MainImages(), Jpeg("shot", 150, 120, {false, true, 95, 0}));
  Translation::TComponentPointer OK = MainForm()->GetComponent(0);
  Translation::TComponentPointer Cancel = MainForm()->GetComponent(1); // links OK
  Translation::TComponentPointer Name = MainForm()->GetComponent(2);   // no screenshot
  OK->SetImage(Shot);
  OK->SetImageRect(10, 30, 90, 50);
  Cancel->SetImage(Shot);
  Window->GetNewComponents() = {"MainForm:CancelButton", "MainForm:NameLabel", "MainForm:OKButton"};
  MarkSaved();
  for (int Index : {1, 2}) {
    // Index 1 is CancelButton and 2 is NameLabel, the same components as GetComponent(1) and (2).
    Select(At({0, 0, 3, Index}));
    Click(Window->ComponentPB, {WM_LBUTTONDOWN, MK_LBUTTON, 20, 20, {}});
    Click(Window->ComponentPB, {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 20, 20, {}});
  }
  EXPECT_FALSE(Cancel->HasImageRect());
  EXPECT_FALSE(Name->HasImageRect());
  EXPECT_FALSE(Project()->IsModified());
  EXPECT_EQ(Window->GetNewComponents().size(), 3u);
  // CancelButton's page shows OKButton's screenshot and frame.
  Select(At({0, 0, 3, 1}));
  // Red at (10, 40) is on the left edge of OK's 10, 30 to 90, 50 frame.
  EXPECT_TRUE(RedNear(Window->ComponentPB, 10, 40));
  // A click that gets through drops the new-component mark, even one that
  // changes nothing.
  Select(At({0, 0, 3, 0}));
  Click(Window->ComponentPB, {WM_MBUTTONDOWN, MK_MBUTTON, 50, 50, {}});
  EXPECT_EQ(Window->GetNewComponents(),
            (std::set<std::string>{"MainForm:CancelButton", "MainForm:NameLabel"}));
}

// ---- Highlight rectangles by keys ------------------------------------------------------

struct TKey {
  WORD Key;
  TShiftState Shift;
};

class RectanglesByKeys : public Rectangles {
protected:
  // Screenshots of Width x Height for the form, the OK button and the first
  // project text.
  void GiveScreenshots(int Width, int Height) {
    const int FormShot =
        AddToModel(MainImages(), Jpeg("form", Width, Height, {false, true, 95, 0}));
    const int TextShot = AddToModel(Project()->GetTextList(0)->GetImageList(),
                                    Jpeg("text", Width, Height, {false, true, 95, 0}));
    MainForm()->SetImage(FormShot);
    MainForm()->GetComponent(0)->SetImage(FormShot);
    Project()->GetTextList(0)->Get(0)->SetImage(TextShot);
  }
  // Keys go to the window, which hands them to the focused control: the tests check that the
  // scroll box keeps the focus.
  void Press(const std::vector<TKey>& Keys) {
    for (const TKey& Key : Keys)
      Testing::PressKey(Window, Key.Key, Key.Shift);
  }
  static std::vector<TKey> Times(int Count, TKey Key) { return std::vector<TKey>(Count, Key); }
  // Keys is taken by value and extended, so calls can nest: Then(A, Then(B, C)) gives A, B, C.
  static std::vector<TKey> Then(std::vector<TKey> Keys, const std::vector<TKey>& More) {
    Keys.insert(Keys.end(), More.begin(), More.end());
    return Keys;
  }
  // Whether the point's mark shows at (X, Y) of Box: white arms lined with
  // black to the right of and below the point.
  static bool MarkAt(TPaintBox* Box, int X, int Y) {
    const QImage Image = WidgetOf(Box)->grab().toImage();
    const QColor White(255, 255, 255), Black(0, 0, 0);
    return Image.pixelColor(X + 5, Y) == White && Image.pixelColor(X + 5, Y + 1) == Black &&
           Image.pixelColor(X, Y + 5) == White && Image.pixelColor(X + 1, Y + 5) == Black;
  }
};

TEST_F(RectanglesByKeys, TheKeysMoveThePointAndClickThereAsTheMouseOnEveryPage) {
  // Enter acts as a left click, Shift+Enter as a right click and Ctrl+Enter as a Ctrl click, all
  // at the point.
  const TKey Enter{VK_RETURN, {}}, ShiftEnter{VK_RETURN, {ssShift}}, CtrlEnter{VK_RETURN, {ssCtrl}};
  const TKey Right{VK_RIGHT, {}}, Down{VK_DOWN, {}}, Left{VK_LEFT, {}}, Up{VK_UP, {}};
  // Shift moves 10 pixels, a plain arrow 1: one FarRight and three FarDown take (0, 0) to (10,
  // 30).
  const TKey FarRight{VK_RIGHT, {ssShift}}, FarDown{VK_DOWN, {ssShift}},
      FarLeft{VK_LEFT, {ssShift}}, FarUp{VK_UP, {ssShift}};
  struct TStep {
    const char* Name;
    std::vector<TKey> Keys;
    TPoint Point;          // afterwards
    std::vector<int> Rect; // afterwards
    bool Stores;           // the project becomes modified
    const char* Heard;     // what a screen reader says of the screenshot besides its name
  };
  // The picture is 150 x 120; the point starts at (0, 0).
  const std::vector<TStep> Steps = {
      {"Shift+Enter without a rectangle",
       {ShiftEnter},
       {0, 0},
       {-1, -1, -1, -1},
       false,
       "Cross at 0, 0; no rectangle"},
      {"to (10, 30) and Enter",
       Then({FarRight}, Then(Times(3, FarDown), {Enter})),
       {10, 30},
       {10, 30, 90, 50},
       true,
       "Cross at 10, 30; rectangle 10, 30 to 90, 50"},
      {"arrows alone store nothing",
       Then(Times(30, Right), Times(5, Down)),
       {40, 35},
       {10, 30, 90, 50},
       false,
       "Cross at 40, 35; rectangle 10, 30 to 90, 50"},
      {"Enter moves the top left corner",
       {Enter},
       {40, 35},
       {40, 35, 90, 50},
       true,
       "Cross at 40, 35; rectangle 40, 35 to 90, 50"},
      {"past the bottom right corner",
       Then(Times(8, FarRight), Then(Times(35, Down), {Enter})),
       {120, 70},
       {120, 70, 90, 50},
       true,
       "Cross at 120, 70; rectangle 120, 70 to 90, 50"},
      {"the picture's edge stops the point",
       Then(Times(5, FarRight), Times(6, FarDown)),
       {149, 119},
       {120, 70, 90, 50},
       false,
       "Cross at 149, 119; rectangle 120, 70 to 90, 50"},
      {"Shift+Enter moves the bottom right corner",
       {ShiftEnter},
       {149, 119},
       {120, 70, 151, 121},
       true,
       "Cross at 149, 119; rectangle 120, 70 to 151, 121"},
      {"Ctrl+Enter removes it",
       {CtrlEnter},
       {149, 119},
       {-1, -1, -1, -1},
       true,
       "Cross at 149, 119; no rectangle"},
      {"Ctrl+Enter without one stores all the same",
       {CtrlEnter},
       {149, 119},
       {-1, -1, -1, -1},
       true,
       "Cross at 149, 119; no rectangle"},
      {"back to the top left corner",
       Then(Times(20, FarLeft), Then(Times(20, FarUp), Then({Left, Up}, {Enter}))),
       {0, 0},
       {0, 0, 80, 20},
       true,
       "Cross at 0, 0; rectangle 0, 0 to 80, 20"},
      {"Ctrl+Shift+Enter removes it too",
       {{VK_RETURN, {ssCtrl, ssShift}}},
       {0, 0},
       {-1, -1, -1, -1},
       true,
       "Cross at 0, 0; no rectangle"},
      {"Alt+Enter is no click",
       {{VK_RETURN, {ssAlt}}},
       {0, 0},
       {-1, -1, -1, -1},
       false,
       "Cross at 0, 0; no rectangle"},
  };
  OpenTreeProject();
  GiveScreenshots(150, 120);
  struct TPage {
    const char* Name;
    std::initializer_list<int> Node;
    TScrollBox* Glossdesk::TMainForm::*Area;
    TPaintBox* Glossdesk::TMainForm::*Box;
    std::function<std::vector<int>()> Rect;
  };
  const TPage Pages[] = {
      {"form",
       {0, 0},
       &Glossdesk::TMainForm::FormImageSB,
       &Glossdesk::TMainForm::FormPB,
       [this] { return RectOf(MainForm()); }},
      {"component",
       {0, 0, 3, 0},
       &Glossdesk::TMainForm::ComponentImageSB,
       &Glossdesk::TMainForm::ComponentPB,
       [this] { return RectOf(MainForm()->GetComponent(0)); }},
      {"text",
       {1, 0, 1},
       &Glossdesk::TMainForm::TextImageSB,
       &Glossdesk::TMainForm::TextPB,
       [this] { return RectOf(Project()->GetTextList(0)->Get(0)); }},
  };
  // The steps run in order on each page, each starting from the point and rectangle the one before
  // it left.
  for (const TPage& Page : Pages) {
    SCOPED_TRACE(Page.Name);
    Select(At(Page.Node));
    (Window->*Page.Area)->SetFocus();
    for (const TStep& Step : Steps) {
      SCOPED_TRACE(Step.Name);
      // Saved before each step, so Stores reflects that step alone.
      MarkSaved();
      Press(Step.Keys);
      EXPECT_TRUE((Window->*Page.Area)->Focused()) << "the keys stay on the screenshot";
      EXPECT_EQ(Window->GetImagePoint(Window->*Page.Box), Step.Point);
      EXPECT_EQ(Page.Rect(), Step.Rect);
      EXPECT_EQ(Project()->IsModified(), Step.Stores);
      // The scroll box's accessible description tells the point and the rectangle as the Heard
      // strings spell them.
      EXPECT_EQ(TestSupport::ToldText(Window->*Page.Area, QAccessible::Description), Step.Heard);
    }
  }
}

// Tab reaches the scroll box, which then shows the point's mark; with the focus gone the mark
// goes, but the frame stays. Four FarDown and two FarRight take (0, 0) to (20, 40).
TEST_F(RectanglesByKeys, TabReachesTheScreenshotWhichShowsThePointAndTheFrameWhileFocused) {
  OpenTreeProject();
  GiveScreenshots(150, 120);
  MainForm()->SetImageRect(10, 30, 90, 50);
  Select(At({0, 0}));
  Window->FormImageCB->SetFocus();
  Testing::PressKey(Window, VK_TAB);
  ASSERT_TRUE(Window->FormImageSB->Focused()) << "Tab passes the screenshot by";
  EXPECT_TRUE(MarkAt(Window->FormPB, 0, 0));
  Press(Then(Times(4, TKey{VK_DOWN, {ssShift}}), {{VK_RIGHT, {ssShift}}, {VK_RIGHT, {ssShift}}}));
  EXPECT_TRUE(MarkAt(Window->FormPB, 20, 40));
  EXPECT_FALSE(MarkAt(Window->FormPB, 0, 0));
  // x = 10 on row 40 is on the left edge of the 10, 30 to 90, 50 frame.
  EXPECT_TRUE(RedNear(Window->FormPB, 10, 40)) << "the frame stays with the mark";
  Testing::PressKey(Window, VK_TAB, {ssShift});
  EXPECT_TRUE(Window->FormImageCB->Focused());
  EXPECT_FALSE(MarkAt(Window->FormPB, 20, 40)) << "the mark goes with the focus";
  EXPECT_TRUE(RedNear(Window->FormPB, 10, 40));
  // A click moves the point to where it was made.
  Click(Window->FormPB, {WM_LBUTTONDOWN, MK_LBUTTON, 60, 45, {}});
  // A mouse click moves the key point to where it was made.
  EXPECT_EQ(Window->GetImagePoint(Window->FormPB), (TPoint{60, 45}));
}

TEST_F(RectanglesByKeys, TheScrollBoxFollowsThePoint) {
  OpenTreeProject();
  // A 900 x 700 picture is larger than the visible room checked below, so the point must scroll
  // into view.
  GiveScreenshots(900, 700);
  Select(At({0, 0}));
  TScrollBox* Area = Window->FormImageSB;
  Area->SetFocus();
  // The viewport's size in logical pixels, the room that InSight compares against.
  const QSize Room = static_cast<QScrollArea*>(WidgetOf(Area))->viewport()->size();
  ASSERT_LT(Room.width(), 800);
  ASSERT_LT(Room.height(), 600);
  // The point in the scroll box's surface, where the paint box stands at (5, 5).
  auto InSight = [&] {
    const TPoint Point = Window->GetImagePoint(Window->FormPB);
    const TPoint Scrolled = Area->GetScrollPosition();
    const int X = 5 + Point.X - Scrolled.X;
    const int Y = 5 + Point.Y - Scrolled.Y;
    return X >= 0 && X < Room.width() && Y >= 0 && Y < Room.height();
  };
  Press(Times(80, TKey{VK_RIGHT, {ssShift}}));
  // 80 FarRight steps of 10 take the point to x = 800.
  EXPECT_EQ(Window->GetImagePoint(Window->FormPB), (TPoint{800, 0}));
  EXPECT_GT(Area->GetScrollPosition().X, 0);
  EXPECT_TRUE(InSight());
  Press(Times(65, TKey{VK_DOWN, {ssShift}}));
  EXPECT_EQ(Window->GetImagePoint(Window->FormPB), (TPoint{800, 650}));
  EXPECT_GT(Area->GetScrollPosition().Y, 0);
  EXPECT_TRUE(InSight());
  Testing::PressKey(Window, VK_RETURN);
  // Enter with no rectangle makes the 80 x 20 one at the point: 800, 650 to 880, 670.
  EXPECT_EQ(RectOf(MainForm()), (std::vector<int>{800, 650, 880, 670}));
  Press(Times(80, TKey{VK_LEFT, {ssShift}}));
  Press(Times(65, TKey{VK_UP, {ssShift}}));
  // Going back to (0, 0) scrolls back to the origin.
  EXPECT_EQ(Area->GetScrollPosition(), (TPoint{0, 0}));
  EXPECT_TRUE(InSight());
}

// Enter in any form does nothing on the pages of a linked component or of one without a
// screenshot. On OK's page, Shift+Enter with no rectangle stores nothing, yet it still drops OK's
// new mark.
TEST_F(RectanglesByKeys, ALinkedItemOrOneWithoutScreenshotTakesNoKeyClickAndEnterDropsTheNewMark) {
  OpenTreeProject();
  const int Shot = AddToModel(MainImages(), Jpeg("shot", 150, 120, {false, true, 95, 0}));
  Translation::TComponentPointer OK = MainForm()->GetComponent(0);
  Translation::TComponentPointer Cancel = MainForm()->GetComponent(1); // links OK
  OK->SetImage(Shot);
  Cancel->SetImage(Shot);
  Window->GetNewComponents() = {"MainForm:CancelButton", "MainForm:NameLabel", "MainForm:OKButton"};
  MarkSaved();
  for (int Index : {1, 2}) {
    Select(At({0, 0, 3, Index}));
    Window->ComponentImageSB->SetFocus();
    // Enter, Ctrl+Enter and Shift+Enter: none of them stores anything here, and no mark drops.
    Press({{VK_RETURN, {}}, {VK_RETURN, {ssCtrl}}, {VK_RETURN, {ssShift}}});
  }
  EXPECT_FALSE(Project()->IsModified());
  EXPECT_EQ(Window->GetNewComponents().size(), 3u);
  Select(At({0, 0, 3, 0}));
  Window->ComponentImageSB->SetFocus();
  Testing::PressKey(Window, VK_RETURN, {ssShift});
  EXPECT_FALSE(OK->HasImageRect());
  EXPECT_EQ(Window->GetNewComponents(),
            (std::set<std::string>{"MainForm:CancelButton", "MainForm:NameLabel"}));
}

// The screen's scale: Qt's factor.
class RectanglesOnTiles : public RectanglesByKeys,
                          public ::testing::WithParamInterface<const char*> {
protected:
  // Sets QT_SCALE_FACTOR from the parameter, "1" or "2", for as long as the fixture lives.
  TestSupport::TEnvironmentVariable MScale{"QT_SCALE_FACTOR", GetParam()};
};

// A screenshot larger than the tiles that it is decoded in (256 pixels a
// side), shown at any scale of the screen: the screenshot box shows the
// frame and the point's mark on the picture's pixels that they name, and the
// picture's own pixels around them, across the tiles' edges.
TEST_P(RectanglesOnTiles, TheFrameAndThePointsMarkLieOnThePixelsThatTheyName) {
  OpenTreeProject();
  // 700 x 600 crosses the 256 pixel tiles at 256 and 512 in both directions.
  const std::string Bytes = EncodeJpeg(700, 600, {.Detailed = true});
  MainForm()->SetImage(AddToModel(MainImages(), Write("tiles.jpg", Bytes)));
  TJPEGImage Picture;
  // The same bytes decoded apart from the window give the colour each picture pixel should show.
  Picture.LoadFromBytes(Bytes.data(), Bytes.size());
  const QImage Pixels = Picture.GetImage();
  Select(At({0, 0}));
  Click(Window->FormPB, {WM_LBUTTONDOWN, MK_LBUTTON, 250, 500, {}});
  Click(Window->FormPB, {WM_RBUTTONDOWN, MK_RBUTTON, 520, 530, {}});
  // Left at (250, 500) starts the rectangle and right at (520, 530) sets the bottom right two
  // pixels on, to 522, 532. The right click also leaves the point at (520, 530).
  ASSERT_EQ(RectOf(MainForm()), (std::vector<int>{250, 500, 522, 532}));
  // The point from (520, 530) to (260, 480), just right of a tiles' edge.
  Window->FormImageSB->SetFocus();
  // Five FarUp: 530 - 50 = 480. Twenty-six FarLeft: 520 - 260 = 260.
  Press(Then(Times(5, {VK_UP, {ssShift}}), Times(26, {VK_LEFT, {ssShift}})));
  // Scrolls so that every spot below lies in the viewport, whatever the scale.
  Window->FormImageSB->ScrollInView(Rect(240, 470, 540, 545));
  auto* Area = static_cast<QScrollArea*>(WidgetOf(Window->FormImageSB));
  const QImage Shown = Area->viewport()->grab().toImage();
  const double Scale = Shown.devicePixelRatio();
  // The grab's device pixel ratio equals the scale factor that was set.
  EXPECT_EQ(Scale, std::atof(GetParam()));
  // The colour that the box shows at pixel (X, Y) of the picture.
  const auto At = [&](int X, int Y) {
    // Maps the picture pixel to the viewport's logical coordinates; times Scale gives the device
    // pixel in the grab.
    const QPoint Logical = WidgetOf(Window->FormImage)->mapTo(Area->viewport(), QPoint(X, Y));
    return Shown.pixelColor(static_cast<int>(Logical.x() * Scale),
                            static_cast<int>(Logical.y() * Scale));
  };
  const QColor Red(255, 0, 0), White(255, 255, 255), Black(0, 0, 0);
  struct TSpot {
    int X, Y;
    QColor Expected; // invalid: the picture's own
  };
  // For the rectangle 250, 500 to 522, 532, the frame's two-pixel lines are x 249-250, y 499-500,
  // x 520-521 and y 530-531. The mark at (260, 480) leaves the point itself alone. Its right arm
  // is white from 263 to 267, black at 268, then the picture again at 269.
  const TSpot Spots[] = {
      // The frame's two-pixel edges on the rectangle's lines.
      {249, 515, Red},
      {250, 515, Red},
      {400, 499, Red},
      {400, 500, Red},
      {520, 515, Red},
      {521, 515, Red},
      {400, 530, Red},
      {400, 531, Red},
      // The picture inside and outside it, on both sides of the tiles' edges
      // at 256 and 512.
      {251, 515, {}},
      {255, 515, {}},
      {256, 515, {}},
      {511, 510, {}},
      {512, 510, {}},
      {519, 529, {}},
      {248, 515, {}},
      {400, 533, {}},
      {523, 525, {}},
      // The mark: the point itself shows, its arms start 3 pixels off.
      {260, 480, {}},
      {263, 480, White},
      {267, 480, White},
      {265, 481, Black},
      {254, 480, White},
      {256, 480, White},
      {260, 475, White},
      {261, 475, Black},
      {260, 485, White},
      {268, 480, Black},
      {269, 480, {}},
  };
  for (const TSpot& Spot : Spots) {
    // An Expected left invalid stands for the decoded picture's own colour at that pixel.
    const QColor Expected =
        Spot.Expected.isValid() ? Spot.Expected : Pixels.pixelColor(Spot.X, Spot.Y);
    EXPECT_EQ(At(Spot.X, Spot.Y), Expected) << Spot.X << ", " << Spot.Y;
  }
}
// Scales 1 and 2.
INSTANTIATE_TEST_SUITE_P(Scales, RectanglesOnTiles, ::testing::Values("1", "2"));

} // namespace
} // namespace MainWindowTests
