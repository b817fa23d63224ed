// Saving into the working file in two phases, the checksum and the copy to
// the user's file.
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <vector>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/AddressTable.h"
#include "Include/Cpp/Translation/Impl/CheckSum.h"
#include "Include/Cpp/Translation/Impl/FileReplacement.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
#include "Include/Cpp/Translation/Impl/Images.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Platform/System/Files.h"

namespace TranslationImpl {

namespace {

constexpr std::int64_t COPY_CHUNK_SIZE = 2097152;

XML::TElement* ElementOf(Translation::TFormPointer& Form) {
  return Form->GetImpl()->GetElement();
}
XML::TElement* ElementOf(Translation::TTextListPointer& TextList) {
  return TextList->GetImpl()->GetElement();
}
XML::TElement* ElementOf(Translation::TMessageListPointer& MessageList) {
  return MessageList->GetImpl()->GetElement();
}

} // namespace

// ---------------------------------------------------------------------------
// Phase 1: size and place every changed block; nothing is written yet

bool TTranslationProjectImpl::PrepareItem(int CurrentID, int& NewID, std::string& Data,
                                          const XML::TElement& Element) {
  NewID = CurrentID;
  Data = CompressElementToString(Element);
  const std::int64_t Size = static_cast<std::int64_t>(Data.size());
  if (NewID > 0)
    return ChangeBlockSize(NewID, Size);
  NewID = InsertDataBlock(Size);
  return NewID >= 1;
}

bool TTranslationProjectImpl::PrepareProjectInfo() {
  if (!MProjectInfoChanged)
    return true;
  BuildProjectInfo();
  MNewProjectInfoID = MProjectInfoID;
  if (MNewProjectInfoID > 0)
    return ChangeBlockSize(MNewProjectInfoID, static_cast<std::int64_t>(MProjectInfoData.size()));
  MNewProjectInfoID = InsertDataBlock(static_cast<std::int64_t>(MProjectInfoData.size()));
  return MNewProjectInfoID >= 1;
}

template <class TInfo>
bool TTranslationProjectImpl::PrepareList(std::vector<TInfo>& List, bool ListChanged, int ListID,
                                          int& NewListID) {
  NewListID = ListID;
  if (!ListChanged)
    return true;
  for (TInfo& Entry : List)
    if (Entry.Changed && !PrepareItem(Entry.BlockID, Entry.NewBlockID, Entry.Data,
                                      *ElementOf(*Entry.Item)))
      return false;
  const std::int64_t Size = 4 * static_cast<std::int64_t>(List.size());
  if (Size > 0) {
    if (NewListID > 0)
      return ChangeBlockSize(NewListID, Size);
    NewListID = InsertDataBlock(Size);
    return NewListID >= 1;
  }
  if (NewListID > 0) {
    EraseDataBlock(NewListID);
    NewListID = 0;
  }
  return true;
}

bool TTranslationProjectImpl::PrepareImages() {
  MNewImagesID = MImagesID;
  if (!MImagesChanged)
    return true;
  XML::TElement* Element = MImagePool->GetElement();
  if (Element == nullptr) {
    MImagesData.clear();
    if (MNewImagesID > 0) {
      EraseDataBlock(MNewImagesID);
      MNewImagesID = 0;
    }
    return true;
  }
  return PrepareItem(MImagesID, MNewImagesID, MImagesData, *Element);
}

// ---------------------------------------------------------------------------
// Phase 2: the layout is committed; the bytes go to their places

void TTranslationProjectImpl::WriteAt(std::int64_t Position, const std::string& Data) {
  if (!Data.empty() && !MFile->Write(Position, Data))
    OutOfDiskSpace();
}

void TTranslationProjectImpl::CommitItem(int& CurrentID, int NewID, std::string& Data) {
  WriteAt(GetBlockInfo(NewID).GetCurrentPosition(), Data);
  CurrentID = NewID;
  std::string().swap(Data);
}

void TTranslationProjectImpl::WriteProjectInfo() {
  if (!MProjectInfoChanged)
    return;
  const int OldID = MProjectInfoID;
  CommitItem(MProjectInfoID, MNewProjectInfoID, MProjectInfoData);
  if (MProjectInfoID != OldID) {
    MHeader->Write_uint32(ProjectHeader::PROJECT_INFO_OFFSET, MProjectInfoID);
    WriteHeader();
  }
  MProjectInfoChanged = false;
}

template <class TInfo>
void TTranslationProjectImpl::WriteList(std::vector<TInfo>& List, bool& ListChanged, int& ListID,
                                        int NewListID, int CountOffset, int BlockOffset) {
  if (!ListChanged)
    return;
  for (TInfo& Entry : List)
    if (Entry.Changed) {
      CommitItem(Entry.BlockID, Entry.NewBlockID, Entry.Data);
      Entry.Changed = false;
    }
  if (NewListID > 0) {
    const FileUtils::TBlockInfo Info = GetBlockInfo(NewListID);
    FileUtils::TDataBuffer Blocks(static_cast<std::int32_t>(Info.GetCurrentSize()));
    for (std::size_t Index = 0; Index < List.size(); ++Index)
      Blocks.Write_uint32(static_cast<std::int32_t>(4 * Index), List[Index].BlockID);
    if (!Blocks.WriteToFile(*MFile, Info.GetCurrentPosition()))
      OutOfDiskSpace();
  }
  MHeader->Write_uint16(CountOffset, static_cast<std::int64_t>(List.size()));
  MHeader->Write_uint32(BlockOffset, NewListID);
  WriteHeader();
  ListID = NewListID;
  ListChanged = false;
}

void TTranslationProjectImpl::WriteImages() {
  if (!MImagesChanged)
    return;
  if (!MImagesData.empty())
    WriteAt(GetBlockInfo(MNewImagesID).GetCurrentPosition(), MImagesData);
  if (MNewImagesID != MImagesID) {
    MHeader->Write_uint32(ProjectHeader::IMAGES_OFFSET, MNewImagesID);
    WriteHeader();
    MImagesID = MNewImagesID;
  }
  std::string().swap(MImagesData);
  MImagesChanged = false;
}

// The file stays marked INVALID from before the first block moves until the
// last byte is written (the count is raised before EndUpdate commits), so an
// interrupted save is refused when the file is opened, never read half-done.
bool TTranslationProjectImpl::Save() {
  TRACK("TTranslationProjectImpl::Save");
  if (!MUnsaved)
    return true;
  if (MDamaged)
    return false;
  BeginUpdate();
  bool Prepared = false;
  try {
    Prepared = PrepareProjectInfo() &&
               PrepareList(MForms, MFormListChanged, MFormListID, MNewFormListID) &&
               PrepareList(MTextLists, MTextListListChanged, MTextListListID,
                           MNewTextListListID) &&
               PrepareList(MMessageLists, MMessageListListChanged, MMessageListListID,
                           MNewMessageListListID) &&
               PrepareImages();
  } catch (...) {
    CancelUpdate();
    throw;
  }
  if (!Prepared) {
    CancelUpdate();
    return false;
  }
  try {
    EraseDeletedBlocks();
    IncInvalid();
    EndUpdate();
    WriteProjectInfo();
    WriteList(MForms, MFormListChanged, MFormListID, MNewFormListID,
              ProjectHeader::FORM_COUNT_OFFSET, ProjectHeader::FORM_LIST_OFFSET);
    WriteList(MTextLists, MTextListListChanged, MTextListListID, MNewTextListListID,
              ProjectHeader::TEXT_LIST_COUNT_OFFSET, ProjectHeader::TEXT_LIST_LIST_OFFSET);
    WriteList(MMessageLists, MMessageListListChanged, MMessageListListID, MNewMessageListListID,
              ProjectHeader::MESSAGE_LIST_COUNT_OFFSET, ProjectHeader::MESSAGE_LIST_LIST_OFFSET);
    WriteImages();
    MFile->Flush();
  } catch (const Exceptions::EException&) {
    // The layout has moved and not every byte is in place: the file keeps
    // its INVALID mark, which the open checks refuse.
    MDamaged = true;
    return false;
  }
  MUnsaved = false;
  DecInvalid();
  return true;
}

void TTranslationProjectImpl::SaveImages() {
  TRACK("TTranslationProjectImpl::SaveImages");
  if (MDamaged)
    return;
  BeginUpdate();
  if (!PrepareImages()) {
    CancelUpdate();
    return;
  }
  IncInvalid();
  EndUpdate();
  WriteImages();
  DecInvalid();
}

// ---------------------------------------------------------------------------
// Saved state, checksum and the copy to the user's file

void TTranslationProjectImpl::ClearModified() {
  const char* const Function = "TTranslationProjectImpl::ClearModified";
  REQUIRE(MInvalidCounter == 0, "MInvalidCounter==0",
          "Cannot call ClearModified when InvalidCounter>0.", Function);
  REQUIRE(!MUnsaved, "!MUnsaved", "Cannot call ClearModified before unsaved data has been saved.",
          Function);
  MModified = false;
  WriteFileState();
}

void TTranslationProjectImpl::CreateCheckSum() {
  REQUIRE(!MUnsaved, "!MUnsaved", "Cannot call CreateCheckSum before unsaved data has been saved.",
          "TTranslationProjectImpl::CreateCheckSum");
  MFile->Flush();
  MCheckSum = CalculateCheckSum(*MFile, ProjectHeader::CHECKSUM_START);
  MHeader->Write_uint64(ProjectHeader::CHECKSUM_OFFSET, static_cast<std::int64_t>(MCheckSum));
  WriteHeader();
}

// The working file, saved and with its checksum, replaces FileName as a whole:
// it is written to a new file beside it, synced and renamed over it, so the
// user's file is the old one or the new one at every moment.
bool TTranslationProjectImpl::Copy(const FileUtils::TFileName& FileName) {
  const char* const Function = "TTranslationProjectImpl::Copy";
  TRACK(Function);
  REQUIRE(FileUtils::PathExists(FileName), "PathExists(FileName)",
          "The path \"" + FileName.GetFolder() + "\" doesn't exists.", Function);
  if (!Save())
    return false;
  try {
    EraseDeletedBlocks();
    CreateCheckSum();
    MFile->Flush();
  } catch (const Exceptions::EException&) {
    return false;
  }
  const std::string Target = ResolvedTarget(FileName.GetFileName());
  const std::string Temporary = CreateSibling(Target);
  if (Temporary.empty())
    return false;
  bool Copied = false;
  try {
    FileUtils::TFile Copy(Temporary, FileUtils::TFile::OPEN_READ_WRITE,
                          FileUtils::TFile::SHARE_NONE);
    const std::int64_t Size = MFile->GetSize();
    if (Copy.SetSize(Size)) {
      std::vector<char> Buffer(static_cast<std::size_t>(std::min(Size, COPY_CHUNK_SIZE)));
      std::int64_t Position = 0;
      Copied = true;
      while (Copied && Position < Size) {
        const std::int64_t Count = std::min(Size - Position, COPY_CHUNK_SIZE);
        MFile->Read(Position, Buffer.data(), Count);
        Copied = Copy.Write(Position, Buffer.data(), Count);
        Position += Count;
      }
      if (Copied)
        Copy.Sync();
    }
  } catch (const Exceptions::EException&) {
    Copied = false;
  }
  // The user's file keeps its permissions; a new one gets the usual ones.
  if (!Copied || !PutInPlace(Temporary, Target)) {
    FileUtils::DeleteFile(Temporary);
    return false;
  }
  return true;
}

} // namespace TranslationImpl
