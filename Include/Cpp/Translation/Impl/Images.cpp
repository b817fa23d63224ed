#include "Include/Cpp/Translation/Impl/Images.h"

#include <climits>
#include <cstdint>
#include <optional>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"
#include "Include/Cpp/Xml/XMLUtils.h"

namespace TranslationImpl {

namespace {

using Translation::EImageFileError;
using Translation::MAX_IMAGE_SIZE;

// An image file opened for reading, after the tests that need no identifier:
// it exists, is a regular file (never a device or a pipe, whose open or read
// could wait for ever), opens for reading with read sharing and is not empty.
// The file is opened read-only and without waiting; its size is taken from the
// open file, so the file tested is the file read.
std::unique_ptr<FileUtils::TFile> OpenImageFile(const FileUtils::TFileName& FileName) {
  if (!FileUtils::FileExists(FileName))
    ImageFileError(EImageFileError::FILE_MISSING);
  if (!FileUtils::IsRegularFile(FileName))
    ImageFileError(EImageFileError::FILE_NOT_REGULAR);
  std::unique_ptr<FileUtils::TFile> File;
  try {
    File = std::make_unique<FileUtils::TFile>(FileName, FileUtils::TFile::OPEN_READ,
                                              FileUtils::TFile::SHARE_READ);
  } catch (const Exceptions::EException& Error) {
    ImageFileError(EImageFileError::FILE_UNREADABLE, FileUtils::TFileError(Error.GetSystemError()));
  }
  if (File->GetSize() <= 0)
    ImageFileError(EImageFileError::FILE_EMPTY);
  return File;
}

// All bytes of the open image file; refused when there are too many of them or
// they cannot be read.
Translation::TImageData ReadImageFile(FileUtils::TFile& File) {
  const std::int64_t Size = File.GetSize();
  if (Size > MAX_IMAGE_SIZE)
    ImageFileError(EImageFileError::FILE_TOO_LARGE);
  try {
    return Translation::TImageData(
        new FileUtils::TDataBuffer(File, 0, static_cast<std::int32_t>(Size)));
  } catch (const Exceptions::EException& Error) {
    ImageFileError(EImageFileError::FILE_UNREADABLE, FileUtils::TFileError(Error.GetSystemError()));
  }
}

} // namespace

namespace {

std::string NoImage(int ID) {
  return "No image exists with ID=" + IntToString(ID) + ".";
}

} // namespace

Translation::TImageData ReadImageFile(const FileUtils::TFileName& FileName) {
  const std::unique_ptr<FileUtils::TFile> File = OpenImageFile(FileName);
  return ReadImageFile(*File);
}

// ---------------------------------------------------------------------------
// Construction and reading

TImages::TImages(TTranslationProjectImpl* Owner, int DataID)
    : MDataID(DataID), MOwner(Owner), MInitializing(false), MNextID(1) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", "TImages::TImages");
  REQUIRE(DataID > 0, "DataID>0", "Invalid parameter.", "TImages::TImages");
}

TImages::TImages(TTranslationProjectImpl* Owner, int DataID, const XML::TIndexedElement& Element)
    : MDataID(DataID), MOwner(Owner), MInitializing(false), MNextID(1) {
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", "TImages::TImages");
  REQUIRE(DataID > 0, "DataID>0", "Invalid parameter.", "TImages::TImages");
  Initialize(Element);
}

TImages::~TImages() = default;

// The pool is read before every other item, so its blocks are the first that
// the file names after the project information: each must be a live data
// block that nothing else names and that can hold an image.
void TImages::Initialize(const XML::TIndexedElement& Element) {
  TRACK("TImages::Initialize");
  MInitializing = true;
  MNextID = 0;
  const int Count = Element.GetElementCount();
  for (int Index = 0; Index < Count; ++Index) {
    const XML::TIndexedElement Child = Element.GetElement(Index);
    if (Child.GetName() != "Image")
      continue;
    if (!Child.HasAttribute("ID"))
      InvalidFile("Image element is missing ID attribute.");
    if (!Child.HasAttribute("DataID"))
      InvalidFile("Image element is missing DataID attribute.");
    std::int32_t ID = 0;
    if (!StringToInt(Child.GetAttribute("ID"), ID))
      InvalidFile("ID was not a number.");
    // The largest number is refused too: the next identifier must not overflow.
    if (ID < 1 || ID == INT_MAX)
      InvalidFile("ID (" + IntToString(ID) + ") was out of range.");
    if (MImages.count(ID) != 0)
      InvalidFile("Multiple occurences of ID (" + IntToString(ID) + ").");
    std::int32_t DataID = 0;
    if (!StringToInt(Child.GetAttribute("DataID"), DataID))
      InvalidFile("DataID was not a number.");
    if (DataID < 1)
      InvalidFile("DataID (" + IntToString(DataID) + ") was out of range.");
    MOwner->CheckReference(DataID);
    const std::int64_t Size = MOwner->GetBlockInfo(DataID).GetCurrentSize();
    if (Size < 1 || Size > MAX_IMAGE_SIZE)
      InvalidFile("The image block with DataID (" + IntToString(DataID) + ") has " +
                  FileUtils::Int64ToString(Size) + " bytes.");
    const std::string Label =
        Child.HasAttribute("Label") ? Child.GetAttribute("Label") : std::string();
    MImages[ID] = TImageInfo{DataID, Label};
    if (ID > MNextID)
      MNextID = ID;
  }
  ++MNextID;
  MInitializing = false;
}

void TImages::ClaimForList(int ID) {
  if (!Contains(ID))
    InvalidFile("There is no image with ID='" + IntToString(ID) + "'.");
  if (!MListed.insert(ID).second)
    InvalidFile("The image with ID='" + IntToString(ID) + "' is in two image lists.");
}

// ---------------------------------------------------------------------------
// Adding, replacing and erasing

FileUtils::TResult<int> TImages::Add(const FileUtils::TFileName& FileName) {
  TRACK("TImages::Add");
  const Translation::TImageData ImageData = ReadImageFile(FileName);
  return Store(ImageData, Unicode::AnsiToUTF8(FileName.GetName()));
}

FileUtils::TResult<int> TImages::Add(Translation::TImageData ImageData, const std::string& Label) {
  TRACK("TImages::Add");
  REQUIRE(ImageData->GetSize() > 0, "ImageData->GetSize()>0", "ImageData is empty.",
          "TImages::Add");
  REQUIRE(ImageData->GetSize() <= MAX_IMAGE_SIZE, "ImageData->GetSize()<=MAX_IMAGE_SIZE",
          "ImageData is too large.", "TImages::Add");
  return Store(ImageData, ModelText(Label));
}

// The bytes are in memory before anything changes, so a file that fails while
// it is read leaves the pool and the project file as they were. The file is
// marked invalid from before the new block takes its place until its bytes
// are written, so a crash in between leaves a file that is refused, never one
// with an image of stale bytes.
FileUtils::TResult<int> TImages::Store(const Translation::TImageData& ImageData,
                                       const std::string& Label) {
  // Identifiers are never given twice; the last one is never given at all:
  // a pool without one has no more room than a full disk.
  if (MNextID >= INT_MAX)
    return FileUtils::TFileError(ENOSPC);
  const std::int32_t Size = ImageData->GetSize();
  if (const FileUtils::TResult<void> Repaired = MOwner->RepairWorkFile(); !Repaired)
    return Repaired.Reason();
  MOwner->BeginUpdate();
  const FileUtils::TResult<int> Inserted = MOwner->InsertDataBlock(MDataID, Size);
  if (!Inserted) {
    MOwner->CancelUpdate();
    return Inserted.Reason();
  }
  const int BlockID = *Inserted;
  MOwner->IncInvalid();
  MOwner->EndUpdate();
  if (const FileUtils::TResult<void> Written = ImageData->WriteToFile(
          *MOwner->GetFile(), MOwner->GetBlockInfo(BlockID).GetCurrentPosition());
      !Written) {
    // Nothing names the block: it goes with the next save.
    MOwner->MarkBlockDeleted(BlockID);
    MOwner->DecInvalid();
    return Written.Reason();
  }
  const int ID = MNextID++;
  MImages[ID] = TImageInfo{BlockID, Label};
  MOwner->SaveImages();
  MOwner->DecInvalid();
  Changed();
  return ID;
}

FileUtils::TResult<void> TImages::Replace(int ID, const FileUtils::TFileName& FileName) {
  TRACK("TImages::Replace");
  std::unique_ptr<FileUtils::TFile> File = OpenImageFile(FileName);
  const auto It = Find(ID, "TImages::Replace");
  const Translation::TImageData ImageData = ReadImageFile(*File);
  File.reset();
  if (FileUtils::TResult<void> Repaired = MOwner->RepairWorkFile(); !Repaired)
    return Repaired;
  const int BlockID = It->second.DataID;
  MOwner->BeginUpdate();
  if (FileUtils::TResult<void> Resized = MOwner->ChangeBlockSize(BlockID, ImageData->GetSize());
      !Resized) {
    MOwner->CancelUpdate();
    return Resized;
  }
  MOwner->IncInvalid();
  MOwner->EndUpdate();
  // The reason is taken before the calls that may raise.
  std::optional<FileUtils::TFileError> Failure;
  if (const FileUtils::TResult<void> Written = ImageData->WriteToFile(
          *MOwner->GetFile(), MOwner->GetBlockInfo(BlockID).GetCurrentPosition());
      !Written)
    Failure = Written.Reason();
  MOwner->DecInvalid();
  Changed();
  if (Failure)
    return *Failure;
  return FileUtils::TResult<void>::Done();
}

void TImages::Erase(int ID) {
  TRACK("TImages::Erase");
  const auto It = Find(ID, "TImages::Erase");
  ClearImageReferences(ID);
  MOwner->MarkBlockDeleted(It->second.DataID);
  MImages.erase(It);
  MListed.erase(ID);
  Changed();
}

// Sets every form, component and text that shows the image to none; each
// reports its own change. Image lists take the identifier out themselves.
void TImages::ClearImageReferences(int ID) {
  auto ClearTexts = [ID](Translation::TTextListPointer TextList) {
    const int Count = TextList->Count();
    for (int Index = 0; Index < Count; ++Index) {
      Translation::TTextPointer Text = TextList->Get(Index);
      if (Text->GetImage() == ID)
        Text->SetImage(-1);
    }
  };
  const int Forms = MOwner->FormCount();
  for (int FormIndex = 0; FormIndex < Forms; ++FormIndex) {
    Translation::TFormPointer Form = MOwner->GetForm(FormIndex);
    if (Form->GetImage() == ID)
      Form->SetImage(-1);
    const int Components = Form->ComponentCount();
    for (int Index = 0; Index < Components; ++Index) {
      Translation::TComponentPointer Component = Form->GetComponent(Index);
      if (Component->GetImage() == ID)
        Component->SetImage(-1);
    }
    const int TextLists = Form->TextListCount();
    for (int Index = 0; Index < TextLists; ++Index)
      ClearTexts(Form->GetTextList(Index));
  }
  const int TextLists = MOwner->TextListCount();
  for (int Index = 0; Index < TextLists; ++Index)
    ClearTexts(MOwner->GetTextList(Index));
}

// ---------------------------------------------------------------------------
// Labels, bytes and the index

void TImages::SetLabel(int ID, const std::string& Label) {
  const auto It = Find(ID, "TImages::SetLabel");
  const std::string Filtered = ModelText(Label);
  if (!StringsDiffer(It->second.Label, Filtered))
    return;
  It->second.Label = Filtered;
  Changed();
}

std::string TImages::GetLabel(int ID) const {
  return Find(ID, "TImages::GetLabel")->second.Label;
}

bool TImages::Contains(int ID) const {
  return MImages.count(ID) != 0;
}

Translation::TImageData TImages::GetImageData(int ID) const {
  const auto It = Find(ID, "TImages::GetImageData");
  const FileUtils::TBlockInfo Info = MOwner->GetBlockInfo(It->second.DataID);
  return Translation::TImageData(
      new FileUtils::TDataBuffer(*MOwner->GetFile(), Info.GetCurrentPosition(),
                                 static_cast<std::int32_t>(Info.GetCurrentSize())));
}

std::vector<int> TImages::GetBlocks() const {
  std::vector<int> Blocks;
  Blocks.reserve(MImages.size());
  for (const auto& Entry : MImages)
    Blocks.push_back(Entry.second.DataID);
  return Blocks;
}

void TImages::Renumber(const std::map<int, int>& NewBlocks) {
  for (auto& Entry : MImages)
    Entry.second.DataID = NewBlocks.at(Entry.second.DataID);
  MElement.reset();
}

XML::TElement* TImages::GetElement() {
  BuildElement();
  return MElement.get();
}

void TImages::BuildElement() {
  if (MElement != nullptr || MImages.empty())
    return;
  auto Element = std::make_unique<XML::TElement>("Images");
  for (const auto& [ID, Info] : MImages) {
    XML::TElement* Image = Element->AddElement("Image");
    Image->AddAttribute("ID", IntToString(ID));
    Image->AddAttribute("DataID", IntToString(Info.DataID));
    Image->AddAttribute("Label", Info.Label);
  }
  MElement = std::move(Element);
}

void TImages::Changed() {
  if (DropCachedElement(MInitializing, MElement))
    MOwner->ImagesChanged();
}

std::map<int, TImages::TImageInfo>::iterator TImages::Find(int ID, const char* Function) {
  const auto It = MImages.find(ID);
  REQUIRE(It != MImages.end(), "it!=MImages.end()", NoImage(ID), Function);
  return It;
}

std::map<int, TImages::TImageInfo>::const_iterator TImages::Find(int ID,
                                                                 const char* Function) const {
  const auto It = MImages.find(ID);
  REQUIRE(It != MImages.end(), "it!=MImages.end()", NoImage(ID), Function);
  return It;
}

} // namespace TranslationImpl
