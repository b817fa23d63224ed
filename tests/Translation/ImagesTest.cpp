// The project's image pool and the image lists: storing image files in the
// project file, identifiers, labels, erasing and the references to erased
// images, the index and list elements, and files whose images are damaged.
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ImageListImpl.h"
#include "Include/Cpp/Translation/Impl/Images.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLParser.h"
#include "Platform/System/Files.h"
#include "tests/Translation/ParsedElement.h"
#include "tests/Translation/ProjectFiles.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"

using namespace ProjectFiles;
using Translation::EImageFileError;
using Translation::TTranslationProject;

namespace {

// Copies the whole image into a string by reading GetSize bytes from offset 0, so stored images
// can be compared with the bytes that went in.
std::string Bytes(const Translation::TImageData& Data) {
  std::string Result(static_cast<std::size_t>(Data->GetSize()), '\0');
  Data->Read(Result.data(), 0, Data->GetSize());
  return Result;
}

// Builds in-memory image data the size of Contents and writes each character as an unsigned byte
// at its own index.
Translation::TImageData Data(const std::string& Contents) {
  Translation::TImageData Result(
      new FileUtils::TDataBuffer(static_cast<std::int32_t>(Contents.size())));
  for (std::size_t Index = 0; Index < Contents.size(); ++Index)
    Result->Write_uint8(static_cast<std::int32_t>(Index),
                        static_cast<unsigned char>(Contents[Index]));
  return Result;
}

// Serialises an element into a string, which the tests compare with the expected XML text.
std::string Text(const XML::TElement& Element) {
  std::ostringstream Stream;
  Element.Write(Stream, "", true, true);
  return Stream.str();
}

ItemTests::TParsed Parse(const std::string& Text) {
  return ItemTests::TParsed(Text);
}

// Reads one byte at a fixed offset of the project file. The tests compare it with
// Translation::SAVED and Translation::UNSAVED.
int State(const std::string& Path) {
  return TestSupport::ReadWholeFile(Path)[102];
}

// The numbers of the blocks of the file that hold Size bytes.
std::vector<int> BlocksOfSize(const std::string& FileBytes, std::int64_t Size) {
  // Sizes are matched exactly, so the tests give each image a distinctive size (5000, 777, 300,
  // 100, 200 bytes) in order to find its block. Blocks numbered 0 and 0x7FFFFFFF are never
  // returned.
  std::vector<int> IDs;
  for (const auto& [ID, Entry] : Table(FileBytes))
    if (Entry.Size == Size && ID != 0 && ID != 0x7FFFFFFF)
      IDs.push_back(ID);
  return IDs;
}

// A project with a form ("Main", two components, a text list with a text)
// and a text list of its own with a text; saved and marked saved.
class ImagesTest : public ::testing::Test {
protected:
  // Save at the end of the constructor means each test starts from a file that is already written
  // and marked saved. Checks of State and byte-for-byte comparisons depend on that.
  ImagesTest() {
    Project = std::make_unique<TTranslationProject>(Path, "en");
    Project->AddForm("Main");
    Project->GetForm(0)->AddComponent(Translation::TComponent("Button", "TButton"));
    Project->GetForm(0)->AddComponent(Translation::TComponent("Label", "TButton"));
    Project->GetForm(0)->AddTextList()->Add();
    Project->AddTextList()->Add();
    Save();
  }
  // Failures injected by a test are cleared even when the test ends early on a failed assertion,
  // so they cannot reach the next test.
  ~ImagesTest() override { Platform::Testing::ClearFileFailures(); }

  // Tests read the project file right after Save, so Close is what brings the file on disk up to
  // date. ClearModified then marks it saved.
  void Save() {
    Project->Close();
    Project->ClearModified();
  }
  // Reopen saves first and destroys the old project before building a new one from Path. The new
  // project therefore reads only what was written.
  void Reopen() {
    Save();
    Project.reset();
    Project = std::make_unique<TTranslationProject>(Path);
  }
  Translation::TImageListPointer FormImages() { return Project->GetForm(0)->GetImageList(); }
  // Reaches the project's image pool, which all image lists share. Identifiers therefore count up
  // across lists.
  TranslationImpl::TImages& Pool() { return *Project->GetImpl()->GetImages(); }
  std::string ImageFile(const std::string& Name, const std::string& Contents) {
    const std::string File = Folder / Name;
    TestSupport::WriteWholeFile(File, Contents);
    return File;
  }

  TestSupport::TScratchFolder Folder;
  std::string Path = Folder / "work.ctrprj";
  std::unique_ptr<TTranslationProject> Project;
};

// Identifiers start at 1. A label is the file name without its last extension, so "big.x.jpg"
// becomes "big.x". The second file, 0x100000 bytes, is the largest that the pool accepts.
TEST_F(ImagesTest, AddStoresTheFileUnchangedUnderItsName) {
  const std::string First = TestSupport::Pattern(5000, 1);
  const std::string Largest = TestSupport::Pattern(0x100000, 2);
  EXPECT_EQ(TestSupport::ValueOr(FormImages()->Add(ImageFile("Main window.jpg", First)), 0), 1);
  // One addition is enough to mark the file unsaved.
  EXPECT_EQ(State(Path), Translation::UNSAVED);
  EXPECT_EQ(TestSupport::ValueOr(FormImages()->Add(ImageFile("big.x.jpg", Largest)), 0), 2);
  ASSERT_EQ(FormImages()->Count(), 2);
  EXPECT_EQ(FormImages()->GetLabel(0), "Main window");
  EXPECT_EQ(FormImages()->GetLabel(1), "big.x");
  EXPECT_EQ(FormImages()->IndexOf(2), 1);
  EXPECT_EQ(Bytes(FormImages()->GetImageData(0)), First);
  EXPECT_EQ(Bytes(FormImages()->GetImageData(1)), Largest);
  // Bytes from memory, with a label of their own, in another list.
  Translation::TImageListPointer TextImages = Project->GetTextList(0)->GetImageList();
  // The text list gets identifier 3, not 1, because it draws from the same pool as the form's
  // list, which already used 1 and 2.
  EXPECT_EQ(TestSupport::ValueOr(TextImages->Add(Data("abc"), "Copied"), 0), 3);
  EXPECT_EQ(TextImages->GetLabel(0), "Copied");
  // The blocks hold the bytes as they were, ahead of the project information.
  Reopen();
  const std::string File = TestSupport::ReadWholeFile(Path);
  // Exactly one block holds 5000 bytes, and its position comes before that of the block whose
  // number is stored at offset 109 of the file.
  ASSERT_EQ(BlocksOfSize(File, 5000).size(), 1u);
  EXPECT_EQ(BlockBytes(File, BlocksOfSize(File, 5000)[0]), First);
  EXPECT_LT(Table(File).at(BlocksOfSize(File, 5000)[0]).Position,
            Table(File).at(static_cast<int>(Load(File, 109, 4))).Position);
  EXPECT_EQ(Bytes(FormImages()->GetImageData(1)), Largest);
  EXPECT_EQ(Bytes(Project->GetTextList(0)->GetImageList()->GetImageData(0)), "abc");
}

// A file that cannot be stored says why and changes nothing: not the pool,
// not its next identifier, not the project file.
TEST_F(ImagesTest, RefusedFilesChangeNothing) {
  const std::string Good = ImageFile("good.jpg", "good bytes");
  ASSERT_EQ(TestSupport::ValueOr(FormImages()->Add(Good), 0), 1);
  Save();
  // A folder and a FIFO named like images are not regular files. The held file is opened with
  // SHARE_NONE, so opening it again is refused with a sharing violation.
  mkdir((Folder / "folder.jpg").c_str(), 0700);
  mkfifo((Folder / "pipe.jpg").c_str(), 0600);
  const std::string Held = ImageFile("held.jpg", "held");
  FileUtils::TFile Holder(Held, FileUtils::TFile::OPEN_READ_WRITE, FileUtils::TFile::SHARE_NONE);
  struct TCase {
    std::string File;
    EImageFileError::TReason Reason;
    std::string Message;
    int SystemError = 0; // the system's reason, where it refused
  };
  // The huge file is 0x100001 bytes, one more than the 0x100000 bytes that
  // AddStoresTheFileUnchangedUnderItsName stores successfully.
  const std::vector<TCase> Cases = {
      {Folder / "missing.jpg", EImageFileError::FILE_MISSING, "File doesn't exist."},
      {Folder / "folder.jpg", EImageFileError::FILE_NOT_REGULAR, "File is not a regular file."},
      {Folder / "pipe.jpg", EImageFileError::FILE_NOT_REGULAR, "File is not a regular file."},
      {Held, EImageFileError::FILE_UNREADABLE, "Cannot open file.", Platform::SHARING_VIOLATION},
      {ImageFile("empty.jpg", ""), EImageFileError::FILE_EMPTY, "File is empty."},
      {ImageFile("huge.jpg", std::string(0x100001, 'x')), EImageFileError::FILE_TOO_LARGE,
       "File is too large."},
  };
  // The file is captured after Save, so each refusal can be checked byte for byte against it.
  const std::string Before = TestSupport::ReadWholeFile(Path);
  // Adding, replacing, and the reading they share, which the editor asks
  // before either.
  const std::function<void(const std::string&)> Ways[] = {
      [&](const std::string& File) { FormImages()->Add(File).Ignore(); },
      [&](const std::string& File) { FormImages()->ReplaceImage(0, File).Ignore(); },
      [&](const std::string& File) { Translation::ReadImageFile(File); },
  };
  // Every case goes through all three ways. Each must throw EImageFileError with the expected
  // reason, message and system error (0 unless the system refused the open) and leave the project
  // file unchanged.
  for (const TCase& Case : Cases)
    for (const auto& Way : Ways) {
      bool Refused = false;
      try {
        Way(Case.File);
      } catch (const EImageFileError& Error) {
        Refused = true;
        EXPECT_EQ(Error.GetReason(), Case.Reason) << Case.File;
        EXPECT_EQ(std::string(Error.what()), Case.Message) << Case.File;
        EXPECT_EQ(Error.GetSystemError(), Case.SystemError) << Case.File;
      }
      EXPECT_TRUE(Refused) << Case.File;
      EXPECT_EQ(TestSupport::ReadWholeFile(Path), Before) << Case.File;
    }
  // After all the refusals the pool still holds only the good image, and the next addition gets 2.
  // No refused call used up an identifier.
  EXPECT_EQ(FormImages()->Count(), 1);
  EXPECT_EQ(Bytes(FormImages()->GetImageData(0)), "good bytes");
  EXPECT_EQ(TestSupport::ValueOr(FormImages()->Add(Good), 0), 2);
}

// Reading exactly MAX_IMAGE_SIZE bytes returns them all, so the limit itself is accepted.
TEST_F(ImagesTest, AnImageFileOfTheLargestSizeIsReadWhole) {
  const std::string Largest =
      TestSupport::Pattern(static_cast<std::size_t>(Translation::MAX_IMAGE_SIZE), 3);
  EXPECT_EQ(Bytes(Translation::ReadImageFile(ImageFile("largest.jpg", Largest))), Largest);
}

// Erase takes a list index, not an identifier. Erase(2) removes image 3 from [1,2,3], and the next
// addition gets 4, so 3 is not given again. The second Erase(2) removes 4, leaving [1,2]. After
// reopening, counting resumes at 3.
TEST_F(ImagesTest, IdentifiersAreNotGivenTwiceWhileThePoolLives) {
  const std::string File = ImageFile("a.jpg", "a");
  for (int Expected = 1; Expected <= 3; ++Expected)
    EXPECT_EQ(TestSupport::ValueOr(FormImages()->Add(File), 0), Expected);
  FormImages()->Erase(2);
  EXPECT_FALSE(Pool().Contains(3));
  EXPECT_EQ(TestSupport::ValueOr(FormImages()->Add(File), 0), 4);
  FormImages()->Erase(2);
  // Read again, counting resumes behind the largest identifier left.
  Reopen();
  EXPECT_EQ(TestSupport::ValueOr(FormImages()->Add(File), 0), 3);
}

// Image 1 is shown by the form, component 0, a text in the form's list and a text in the project's
// own list. Component 1 shows image 2.
TEST_F(ImagesTest, ErasingAnImageTakesItFromEveryItemThatShowsIt) {
  ASSERT_EQ(
      TestSupport::ValueOr(FormImages()->Add(ImageFile("shot.jpg", std::string(777, 's'))), 0), 1);
  ASSERT_EQ(TestSupport::ValueOr(FormImages()->Add(ImageFile("other.jpg", "other")), 0), 2);
  Translation::TFormPointer Form = Project->GetForm(0);
  Form->SetImage(1);
  Form->GetComponent(0)->SetImage(1);
  Form->GetComponent(1)->SetImage(2);
  Form->GetTextList(0)->Get(0)->SetImage(1);
  Project->GetTextList(0)->Get(0)->SetImage(1);
  Save();
  const std::string Before = TestSupport::ReadWholeFile(Path);
  // The 777-byte block is image 1's data. Its number is kept to check when the block leaves the
  // file.
  const int Block = BlocksOfSize(Before, 777).at(0);
  // Erasing list index 0 removes image 1. Every item showing image 1 falls back to -1, and the
  // item showing image 2 keeps it.
  FormImages()->Erase(0);
  EXPECT_EQ(FormImages()->Count(), 1);
  EXPECT_EQ(FormImages()->GetID(0), 2);
  EXPECT_EQ(Form->GetImage(), -1);
  EXPECT_EQ(Form->GetComponent(0)->GetImage(), -1);
  EXPECT_EQ(Form->GetComponent(1)->GetImage(), 2);
  EXPECT_EQ(Form->GetTextList(0)->Get(0)->GetImage(), -1);
  EXPECT_EQ(Project->GetTextList(0)->Get(0)->GetImage(), -1);
  // The block stays until the save.
  EXPECT_EQ(Table(TestSupport::ReadWholeFile(Path)).count(Block), 1u);
  // Reopen saves first, so the erased image's block is gone from the table and image 1 is not read
  // back into the pool.
  Reopen();
  EXPECT_EQ(Table(TestSupport::ReadWholeFile(Path)).count(Block), 0u);
  EXPECT_FALSE(Pool().Contains(1));
  EXPECT_EQ(Project->GetForm(0)->GetComponent(1)->GetImage(), 2);
}

// The index block's number is stored at offset 113 and is 0 while the pool is empty. Entries are
// written in ascending ID order whichever list added them. Every label is written, including an
// empty one.
TEST_F(ImagesTest, TheIndexIsWrittenAscendingWithEveryLabel) {
  // A pool without images has no index block.
  EXPECT_EQ(Load(TestSupport::ReadWholeFile(Path), 113, 4), 0u);
  Translation::TImageListPointer TextImages = Project->GetTextList(0)->GetImageList();
  ASSERT_EQ(TestSupport::ValueOr(TextImages->Add(Data(std::string(11, 'a')), "Two words"), 0), 1);
  ASSERT_EQ(
      TestSupport::ValueOr(FormImages()->Add(Data(std::string(12, 'b')), "x<\"&\t\ny\x01"), 0), 2);
  ASSERT_EQ(TestSupport::ValueOr(TextImages->Add(Data(std::string(13, 'c')), ""), 0), 3);
  Save();
  const std::string File = TestSupport::ReadWholeFile(Path);
  const int Index = static_cast<int>(Load(File, 113, 4));
  ASSERT_NE(Index, 0);
  // Finds the data block of an image by its unique size of 11, 12 or 13 bytes.
  auto DataID = [&](std::int64_t Size) { return std::to_string(BlocksOfSize(File, Size).at(0)); };
  EXPECT_EQ(BlockText(File, Index),
            "<?xml version='1.0'?><Images>\n<Image ID=\"1\" DataID=\"" + DataID(11) +
                "\" Label=\"Two words\"/>\n<Image ID=\"2\" DataID=\"" + DataID(12) +
                "\" Label=\"x&lt;&quot;&amp;&#9;&#13;&#10;y\"/>\n<Image ID=\"3\" DataID=\"" +
                DataID(13) + "\" Label=\"\"/>\n</Images>");
  Reopen();
  // Labels are held as the model holds texts: XML characters, CR LF line ends.
  EXPECT_EQ(FormImages()->GetLabel(0), "x<\"&\t\r\ny");
  // Erasing the last images erases the index block with the next save.
  FormImages()->Erase(0);
  // The higher index is erased first, so index 0 still refers to an image when it is erased next.
  Project->GetTextList(0)->GetImageList()->Erase(1);
  Project->GetTextList(0)->GetImageList()->Erase(0);
  Reopen();
  EXPECT_EQ(Load(TestSupport::ReadWholeFile(Path), 113, 4), 0u);
  // The old index block number is no longer in the block table.
  EXPECT_EQ(Table(TestSupport::ReadWholeFile(Path)).count(Index), 0u);
}

// Replacing the bytes keeps the image's identifier 1, its 300-byte block (rewritten with the 7000
// new bytes) and the label "Old name" taken from the first file. It marks the file unsaved.
TEST_F(ImagesTest, ReplaceKeepsIdentifierBlockAndLabel) {
  ASSERT_EQ(
      TestSupport::ValueOr(FormImages()->Add(ImageFile("Old name.jpg", std::string(300, 'o'))), 0),
      1);
  Save();
  const int Block = BlocksOfSize(TestSupport::ReadWholeFile(Path), 300).at(0);
  const std::string New = TestSupport::Pattern(7000, 3);
  EXPECT_TRUE(FormImages()->ReplaceImage(0, ImageFile("new.jpg", New)));
  EXPECT_EQ(State(Path), Translation::UNSAVED);
  EXPECT_EQ(Bytes(FormImages()->GetImageData(0)), New);
  Reopen();
  EXPECT_EQ(FormImages()->GetID(0), 1);
  EXPECT_EQ(FormImages()->GetLabel(0), "Old name");
  EXPECT_EQ(BlockBytes(TestSupport::ReadWholeFile(Path), Block), New);
}

TEST_F(ImagesTest, NoRoomInTheProjectFileChangesNothing) {
  ASSERT_EQ(TestSupport::ValueOr(FormImages()->Add(ImageFile("a.jpg", "first")), 0), 1);
  Save();
  const std::string Before = TestSupport::ReadWholeFile(Path);
  // Every growth of the project file fails with ENOSPC from here on. Adding from a file, adding
  // from memory and replacing must each report a full disk and leave the count, the bytes, the
  // saved state and the file exactly as before.
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Grow, ENOSPC);
  EXPECT_TRUE(TestSupport::FailureOf(FormImages()->Add(ImageFile("b.jpg", std::string(5000, 'b'))))
                  .IsDiskFull());
  EXPECT_TRUE(TestSupport::FailureOf(FormImages()->Add(Data("memory"), "m")).IsDiskFull());
  EXPECT_TRUE(TestSupport::FailureOf(
                  FormImages()->ReplaceImage(0, ImageFile("c.jpg", std::string(5000, 'c'))))
                  .IsDiskFull());
  EXPECT_EQ(FormImages()->Count(), 1);
  EXPECT_EQ(Bytes(FormImages()->GetImageData(0)), "first");
  EXPECT_EQ(State(Path), Translation::SAVED);
  EXPECT_EQ(TestSupport::ReadWholeFile(Path), Before);
  Platform::Testing::ClearFileFailures();
  // The next addition gets the identifier the refused ones would have had.
  EXPECT_EQ(TestSupport::ValueOr(FormImages()->Add(Data("memory"), "m"), 0), 2);
}

// Whichever write of an addition fails, no image is added whose bytes were
// not all written: the addition fails with the write's reason or raises, and
// the list stays empty.
// Each attempt runs on a fresh copy of the file, until one gets through.
TEST_F(ImagesTest, NoImageIsAddedWhoseBytesWereNotWritten) {
  // The image is 100000 bytes, large enough to be written in more than one write. Work is rebuilt
  // from Saved before each attempt, so every attempt starts from the same file.
  const std::string Image = TestSupport::Pattern(100000, 4);
  const std::string File = ImageFile("a.jpg", Image);
  const std::string Saved = TestSupport::ReadWholeFile(Path);
  // Releasing the fixture's project leaves Attempt as the only open project. Its destructor runs
  // at the end of each attempt.
  Project.reset();
  const std::string Work = Folder / "attempt.ctrprj";
  int Failed = 0;
  for (int Skip = 0; Skip < 100; ++Skip) {
    TestSupport::WriteWholeFile(Work, Saved);
    TTranslationProject Attempt(Work);
    Translation::TImageListPointer Images = Attempt.GetForm(0)->GetImageList();
    // Skip is passed as the third argument, so the failing write moves with each attempt. Once
    // Skip passes the number of writes that an addition makes, the addition gets through.
    Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Write, EIO, Skip);
    int ID = -1;
    // A failure may come back either as a failed result, which must carry EIO, or as an exception.
    // Both count as a failed attempt.
    try {
      const FileUtils::TResult<int> Added = Images->Add(File);
      if (Added) {
        ID = *Added;
      } else {
        EXPECT_EQ(Added.Reason().Code(), EIO) << "failing write " << Skip;
      }
    } catch (const Exceptions::EException&) {
    }
    Platform::Testing::ClearFileFailures();
    // An addition that succeeds must have stored every byte. The loop then ends.
    if (ID > 0) {
      EXPECT_EQ(Bytes(Images->GetImageData(0)), Image);
      break;
    }
    ++Failed;
    EXPECT_EQ(Images->Count(), 0) << "failing write " << Skip;
  }
  // At least one attempt must have failed, or the injected failure never hit a write of the
  // addition.
  EXPECT_GT(Failed, 0);
}

TEST_F(ImagesTest, LabelsAndTheirChanges) {
  ASSERT_EQ(TestSupport::ValueOr(FormImages()->Add(ImageFile("shot.jpg", "x")), 0), 1);
  Save();
  // The pool tells of a new label only; the list tells its owner always.
  Pool().SetLabel(1, "shot");
  EXPECT_EQ(State(Path), Translation::SAVED);
  Pool().SetLabel(1, "Shot");
  EXPECT_EQ(State(Path), Translation::UNSAVED);
  // Through the list, the 0x02 control byte is dropped and the two-byte UTF-8 character is kept.
  // The change is made and kept across a reopen.
  FormImages()->SetLabel(0, "Anmeldung \xC3\xBC\x02");
  EXPECT_EQ(State(Path), Translation::UNSAVED);
  EXPECT_EQ(FormImages()->GetLabel(0), "Anmeldung \xC3\xBC");
  Reopen();
  EXPECT_EQ(FormImages()->GetLabel(0), "Anmeldung \xC3\xBC");
  // Two reads give two buffers.
  Translation::TImageData One = FormImages()->GetImageData(0);
  Translation::TImageData Two = FormImages()->GetImageData(0);
  // Writing into one buffer leaves the other as read, so each GetImageData call returns data of
  // its own.
  One->Write_uint8(0, 'y');
  EXPECT_EQ(Bytes(Two), "x");
}

// ---------------------------------------------------------------------------
// The image list against an owner of the test's own

class TOwner : public TranslationImpl::TImageListManager {
public:
  // A minimal owner that counts ImageListChanged calls and gives the list the project
  // implementation to work with.
  explicit TOwner(TranslationImpl::TTranslationProjectImpl* Project) : MProject(Project) {}
  void ImageListChanged() override { ++Changes; }
  TranslationImpl::TTranslationProjectImpl* GetTranslationProjectImpl() override {
    return MProject;
  }
  const TranslationImpl::TTranslationProjectImpl* GetTranslationProjectImpl() const override {
    return MProject;
  }
  int Changes = 0;

private:
  TranslationImpl::TTranslationProjectImpl* MProject;
};

// A new list takes an IDRef of at least 1 that the project does not contain. Add, Erase and
// SetLabel each report one change. ReplaceImage leaves Changes at 5, and a refused Add reports
// none and leaves the count unchanged.
TEST_F(ImagesTest, ImageListOperationsAndTheirChangeReports) {
  TOwner Owner(Project->GetImpl());
  TranslationImpl::TImageListImpl List(&Owner);
  EXPECT_GE(List.GetIDRef(), 1);
  EXPECT_FALSE(Project->GetImpl()->ContainsIDRef(List.GetIDRef()));
  for (const char* Name : {"A", "B", "C"})
    ASSERT_TRUE(List.Add(Data(Name), Name));
  EXPECT_EQ(Owner.Changes, 3);
  XML::TElement* Element = List.GetElement();
  // GetElement returns the same element on every call. Its text lists only the image IDs, with
  // labels left to the pool.
  EXPECT_EQ(List.GetElement(), Element);
  EXPECT_EQ(Text(*Element),
            "<ImageList IDRef=\"" + std::to_string(List.GetIDRef()) +
                "\">\n<Image ID=\"1\"/>\n<Image ID=\"2\"/>\n<Image ID=\"3\"/>\n</ImageList>");
  List.Erase(0);
  EXPECT_EQ(Owner.Changes, 4);
  EXPECT_EQ(List.Count(), 2);
  EXPECT_EQ(List.IndexOf(2), 0);
  // Erasing from the list also removes image 1 from the pool.
  EXPECT_FALSE(Pool().Contains(1));
  List.SetLabel(0, "B");
  EXPECT_EQ(Owner.Changes, 5);
  EXPECT_TRUE(List.ReplaceImage(0, ImageFile("b.jpg", "bb")));
  EXPECT_EQ(Owner.Changes, 5);
  EXPECT_EQ(Bytes(List.GetImageData(0)), "bb");
  // The disk's own reason comes back with the refusal.
  Platform::Testing::InjectFileFailure(Platform::Testing::TFileService::Grow, EIO);
  const FileUtils::TResult<int> Refused = List.Add(Data("D"), "D");
  Platform::Testing::ClearFileFailures();
  ASSERT_FALSE(Refused);
  EXPECT_EQ(Refused.Reason().Code(), EIO);
  EXPECT_EQ(List.Count(), 2);
  EXPECT_EQ(Owner.Changes, 5);

  // Each of these calls breaks a precondition: an index out of bounds, an ID that is not in the
  // list or the pool, data over MAX_IMAGE_SIZE, or a null owner or implementation.
  EXPECT_INVARIANT(List.GetID(2), "Index>=0&&Index<Count()", "Index (2) out of bounds.");
  EXPECT_INVARIANT(List.Erase(-1), "Index>=0&&Index<Count()", "Index (-1) out of bounds.");
  EXPECT_INVARIANT(List.IndexOf(1), "false", "ID (1) was not found in image list.");
  EXPECT_INVARIANT(Pool().GetLabel(1), "it!=MImages.end()", "No image exists with ID=1.");
  // The cast discards Add's result, so only the invariant failure is checked.
  EXPECT_INVARIANT(static_cast<void>(Pool().Add(Data(std::string(0x100001, 'x')), "x")),
                   "ImageData->GetSize()<=MAX_IMAGE_SIZE", "ImageData is too large.");
  EXPECT_INVARIANT(TranslationImpl::TImageListImpl(nullptr), "Owner!=NULL", "Invalid parameter.");
  EXPECT_INVARIANT(Translation::TImageList(nullptr), "Impl!=NULL", "Invalid parameter value.");
}

TEST_F(ImagesTest, ImageListElementsAreReadInOrderAndStrictly) {
  const std::string File = ImageFile("a.jpg", "a");
  for (int Index = 0; Index < 3; ++Index)
    ASSERT_EQ(TestSupport::ValueOr(FormImages()->Add(File), 0), Index + 1);
  TOwner Owner(Project->GetImpl());
  {
    // Reading keeps the order 3 then 1 and skips the non-Image child. It reports no change to the
    // owner, and the element written back lists only the two images.
    TranslationImpl::TImageListImpl List(
        &Owner,
        Parse("<ImageList IDRef=\"500\"><Image ID=\"3\"/><Other/><Image ID=\"1\"/></ImageList>"));
    EXPECT_EQ(List.GetIDRef(), 500);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(List.GetID(0), 3);
    EXPECT_EQ(Text(*List.GetElement()),
              "<ImageList IDRef=\"500\">\n<Image ID=\"3\"/>\n<Image ID=\"1\"/>\n</ImageList>");
    EXPECT_EQ(Owner.Changes, 0);
  }
  // The form's own IDRef is already registered, so a list claiming it must be refused as a
  // duplicate.
  const std::string Used = std::to_string(Project->GetForm(0)->GetIDRef());
  struct TCase {
    std::string Text;
    std::string Message;
  };
  // Each text must be refused with EInvalidFile. The refusals cover a wrong element name, a
  // missing or non-numeric IDRef (a trailing space counts as non-numeric), IDRef 0, a duplicate
  // IDRef, and bad, zero, repeated, unknown or already-listed image IDs.
  const std::vector<TCase> Cases = {
      {"<Image/>", "ImageList element expected, got 'Image' element."},
      {"<ImageList/>", "ImageList element is missing IDRef attribute."},
      {"<ImageList IDRef=\"7 \"/>", "The ImageList element's IDRef attribute was not a number."},
      {"<ImageList IDRef=\"0\"/>", "IDRef attribute (0) was out of range."},
      {"<ImageList IDRef=\"" + Used + "\"/>",
       "Duplicating IDRef for ImageList. IDRef='" + Used + "'."},
      {"<ImageList IDRef=\"600\"><Image/></ImageList>", "Image element is missing ID attribute."},
      {"<ImageList IDRef=\"600\"><Image ID=\"x\"/></ImageList>", "ID was not a number."},
      {"<ImageList IDRef=\"600\"><Image ID=\"0\"/></ImageList>", "ID (0) was out of range."},
      {"<ImageList IDRef=\"600\"><Image ID=\"2\"/><Image ID=\"2\"/></ImageList>",
       "Multiple occurences of ID (2)."},
      {"<ImageList IDRef=\"600\"><Image ID=\"9\"/></ImageList>", "There is no image with ID='9'."},
      // Images 3 and 1 belong to the list read above.
      {"<ImageList IDRef=\"600\"><Image ID=\"1\"/></ImageList>",
       "The image with ID='1' is in two image lists."},
  };
  // Each list is built only to throw. A case that constructs without throwing fails the Thrown
  // check.
  for (const TCase& Case : Cases) {
    bool Thrown = false;
    try {
      TranslationImpl::TImageListImpl List(&Owner, Parse(Case.Text));
    } catch (const Translation::EInvalidFile& Error) {
      Thrown = true;
      EXPECT_EQ(std::string(Error.what()), Case.Message) << Case.Text;
    }
    EXPECT_TRUE(Thrown) << Case.Text;
  }
}

// ---------------------------------------------------------------------------
// Files whose pool or image lists are damaged

class DamagedImagesTest : public ::testing::Test {
protected:
  // Writes a project whose form list holds two images, of 100 and 200 bytes, and keeps the good
  // file bytes and both data block numbers for building damaged copies.
  DamagedImagesTest() {
    TTranslationProject Project(Path, "en");
    Project.AddForm("Main");
    Translation::TImageListPointer Images = Project.GetForm(0)->GetImageList();
    EXPECT_TRUE(Images->Add(Data(std::string(100, 'a')), "one"));
    EXPECT_TRUE(Images->Add(Data(std::string(200, 'b')), "two"));
    Project.Close();
    Good = TestSupport::ReadWholeFile(Path);
    ImageBlocks = {BlocksOfSize(Good, 100).at(0), BlocksOfSize(Good, 200).at(0)};
  }
  // The file with the pool's index holding Images.
  std::string WithIndex(const std::string& Images) {
    // The block whose number is stored at offset 113 is replaced with the compressed XML
    // declaration followed by Images. All other blocks stay as in the good file.
    return ReplaceBlock(Good, static_cast<int>(Load(Good, 113, 4)),
                        Compress("<?xml version='1.0'?>" + Images));
  }
  std::string Image(const std::string& ID, const std::string& DataID) {
    return "<Image ID=\"" + ID + "\" DataID=\"" + DataID + "\"/>";
  }

  TestSupport::TScratchFolder Folder;
  std::string Path = Folder / "good.ctrprj";
  std::string Good;
  std::vector<int> ImageBlocks;
};

TEST_F(DamagedImagesTest, EveryDamagedIndexIsAnInvalidFile) {
  const std::string A = std::to_string(ImageBlocks[0]);
  const std::string B = std::to_string(ImageBlocks[1]);
  // These are the numbers of the blocks named at offsets 109, 113 and 119 of the good file. The
  // cases use them as DataIDs, and each such block is then used twice.
  const std::string Info = std::to_string(Load(Good, 109, 4));
  const std::string Index = std::to_string(Load(Good, 113, 4));
  const std::string FormList = std::to_string(Load(Good, 119, 4));
  const std::string Second = Image("2", B);
  struct TCase {
    std::string Images;
    std::string Message;
  };
  // 2147483647 is refused as an ID, as 0 is. A DataID that is not a number, is 0, names no block,
  // or names a block another entry or the file already uses makes the whole file invalid.
  const std::vector<TCase> Cases = {
      {"<Images><Image DataID=\"" + A + "\"/>" + Second + "</Images>",
       "Image element is missing ID attribute."},
      {"<Images><Image ID=\"1\"/>" + Second + "</Images>",
       "Image element is missing DataID attribute."},
      {"<Images>" + Image("one", A) + Second + "</Images>", "ID was not a number."},
      {"<Images>" + Image("1 ", A) + Second + "</Images>", "ID was not a number."},
      {"<Images>" + Image("0", A) + Second + "</Images>", "ID (0) was out of range."},
      {"<Images>" + Image("2147483647", A) + Second + "</Images>",
       "ID (2147483647) was out of range."},
      {"<Images>" + Image("2", A) + Second + "</Images>", "Multiple occurences of ID (2)."},
      {"<Images>" + Image("1", "x") + Second + "</Images>", "DataID was not a number."},
      {"<Images>" + Image("1", "0") + Second + "</Images>", "DataID (0) was out of range."},
      {"<Images>" + Image("1", "999") + Second + "</Images>", "Doesn't contain block with ID=999."},
      {"<Images>" + Image("1", B) + Second + "</Images>",
       "The block with ID=" + B + " is used twice."},
      {"<Images>" + Image("1", Info) + Second + "</Images>",
       "The block with ID=" + Info + " is used twice."},
      {"<Images>" + Image("1", Index) + Second + "</Images>",
       "The block with ID=" + Index + " is used twice."},
      // The form list names its block again after the pool has.
      {"<Images>" + Image("1", A) + Second + Image("3", FormList) + "</Images>",
       "The block with ID=" + FormList + " is used twice."},
      // The form's image list names image 1, which the pool lacks.
      {"<Images>" + Second + "</Images>", "There is no image with ID='1'."},
  };
  // Each damaged index is written to its own file, and opening that file must throw EInvalidFile
  // with the expected message.
  for (const TCase& Case : Cases) {
    TestSupport::WriteWholeFile(Folder / "bad.ctrprj", WithIndex(Case.Images));
    bool Thrown = false;
    try {
      TTranslationProject Project(Folder / "bad.ctrprj");
    } catch (const Translation::EInvalidFile& Error) {
      Thrown = true;
      EXPECT_EQ(std::string(Error.what()), Case.Message) << Case.Images;
    }
    EXPECT_TRUE(Thrown) << Case.Images;
  }
}

// Any name for the index, other children skipped, a missing label empty.
TEST_F(DamagedImagesTest, TheIndexIsReadWhateverItsName) {
  // The index root is named Pool and holds an unknown child. Image 1 has no Label attribute, so it
  // reads as an empty label.
  TestSupport::WriteWholeFile(
      Path, WithIndex("<Pool><Other/>" + Image("1", std::to_string(ImageBlocks[0])) +
                      "<Image ID=\"2\" DataID=\"" + std::to_string(ImageBlocks[1]) +
                      "\" Label=\"two\"/></Pool>"));
  std::string Result;
  {
    TTranslationProject Project(Path);
    TranslationImpl::TImages& Pool = *Project.GetImpl()->GetImages();
    EXPECT_EQ(Pool.GetLabel(1), "");
    EXPECT_EQ(Pool.GetLabel(2), "two");
    EXPECT_FALSE(Pool.Contains(3));
    EXPECT_EQ(Bytes(Pool.GetImageData(2)), std::string(200, 'b'));
    // Image 2 is the largest identifier read, so the next addition gets 3.
    EXPECT_EQ(TestSupport::ValueOr(Project.GetForm(0)->GetImageList()->Add(Data("c"), "c"), 0), 3);
  }
}

} // namespace
