// Saving into the working file in two phases, the checksum and the copy to
// the user's file.
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"

#include <cerrno>
#include <map>
#include <memory>
#include <vector>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"
#include "Include/Cpp/FileUtils/WorkFiles/WorkFiles.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/AddressTable.h"
#include "Include/Cpp/Translation/Impl/CheckSum.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
#include "Include/Cpp/Translation/Impl/Images.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/ItemWriter.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/SaveFailures.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Include/Cpp/Xml/XMLDocument.h"

namespace TranslationImpl {

namespace {

// The text of an item's block, written straight from the model. Room for
// Expected bytes is taken at once: a text grown by doubling would touch every
// smaller size on its way.
template <class TPointer> std::string BlockText(TPointer& Item, std::int64_t Expected) {
  std::string Text;
  Text.reserve(static_cast<std::size_t>(Expected));
  Text += "<?xml version='1.0'?>";
  TItemWriter Writer(Text, true);
  Item->GetImpl()->Write(Writer);
  return Text;
}

} // namespace

// ---------------------------------------------------------------------------
// Phase 1: size and place every changed block; nothing is written yet

// The text a block held, from its stored size: the coding leaves a text of
// the items at about two thirds of its size, so twice the stored size is
// room enough for the text and for the item grown a little.
std::int64_t TTranslationProjectImpl::ExpectedTextSize(int BlockID) const {
  return 2 * GetBlockInfo(BlockID).GetCurrentSize();
}

// A failed insertion leaves NewID below 1, as before any block was placed.
FileUtils::TResult<void> TTranslationProjectImpl::PlaceNewBlock(int& NewID, std::int64_t Size) {
  FileUtils::TResult<int> ID = InsertDataBlock(Size);
  if (!ID) {
    NewID = -1;
    return ID.Reason();
  }
  NewID = *ID;
  return FileUtils::TResult<void>::Done();
}

FileUtils::TResult<void> TTranslationProjectImpl::PrepareItem(int CurrentID, int& NewID,
                                                              std::string& Data,
                                                              const std::string& Text) {
  NewID = CurrentID;
  Data = CompressItemText(Text);
  const std::int64_t Size = static_cast<std::int64_t>(Data.size());
  if (NewID > 0)
    return ChangeBlockSize(NewID, Size);
  return PlaceNewBlock(NewID, Size);
}

FileUtils::TResult<void> TTranslationProjectImpl::PrepareProjectInfo() {
  if (!MProjectInfoChanged)
    return FileUtils::TResult<void>::Done();
  BuildProjectInfo();
  MNewProjectInfoID = MProjectInfoID;
  if (MNewProjectInfoID > 0)
    return ChangeBlockSize(MNewProjectInfoID, static_cast<std::int64_t>(MProjectInfoData.size()));
  return PlaceNewBlock(MNewProjectInfoID, static_cast<std::int64_t>(MProjectInfoData.size()));
}

template <class TList>
FileUtils::TResult<void> TTranslationProjectImpl::PrepareList(TList& List, bool ListChanged,
                                                              int ListID, int& NewListID) {
  NewListID = ListID;
  if (!ListChanged)
    return FileUtils::TResult<void>::Done();
  for (auto& Entry : List)
    if (Entry.Changed) {
      if (FileUtils::TResult<void> Prepared = PrepareItem(
              Entry.BlockID, Entry.NewBlockID, Entry.Data,
              BlockText(*Entry.Item, Entry.BlockID > 0 ? ExpectedTextSize(Entry.BlockID) : 0));
          !Prepared)
        return Prepared;
    }
  const std::int64_t Size = 4 * static_cast<std::int64_t>(List.Count());
  if (Size > 0) {
    if (NewListID > 0)
      return ChangeBlockSize(NewListID, Size);
    return PlaceNewBlock(NewListID, Size);
  }
  if (NewListID > 0) {
    EraseDataBlock(NewListID);
    NewListID = 0;
  }
  return FileUtils::TResult<void>::Done();
}

FileUtils::TResult<void> TTranslationProjectImpl::PrepareImages() {
  MNewImagesID = MImagesID;
  if (!MImagesChanged)
    return FileUtils::TResult<void>::Done();
  XML::TElement* Element = MImagePool->GetElement();
  if (Element == nullptr) {
    MImagesData.clear();
    if (MNewImagesID > 0) {
      EraseDataBlock(MNewImagesID);
      MNewImagesID = 0;
    }
    return FileUtils::TResult<void>::Done();
  }
  return PrepareItem(MImagesID, MNewImagesID, MImagesData, ItemText(*Element));
}

// ---------------------------------------------------------------------------
// Phase 2: the layout is committed; the bytes go to their places

void TTranslationProjectImpl::WriteAt(std::int64_t Position, const std::string& Data) {
  if (Data.empty())
    return;
  RequireRoom(MFile->Write(Position, Data));
  // On its way to the device while the next blocks are written: the sync
  // before the INVALID mark is cleared waits for less.
  MFile->StartWriting(Position, static_cast<std::int64_t>(Data.size()));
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
    // Images are placed in front of the project information.
    if (MImagePool != nullptr)
      MImagePool->SetDataID(MProjectInfoID);
    MHeader->Write_uint32(ProjectHeader::PROJECT_INFO_OFFSET, MProjectInfoID);
    WriteHeader();
  }
  MProjectInfoChanged = false;
}

template <class TList>
void TTranslationProjectImpl::WriteList(TList& List, bool& ListChanged, int& ListID, int NewListID,
                                        int CountOffset, int BlockOffset) {
  if (!ListChanged)
    return;
  for (auto& Entry : List)
    if (Entry.Changed) {
      CommitItem(Entry.BlockID, Entry.NewBlockID, Entry.Data);
      Entry.Changed = false;
    }
  if (NewListID > 0) {
    const FileUtils::TBlockInfo Info = GetBlockInfo(NewListID);
    FileUtils::TDataBuffer Blocks(static_cast<std::int32_t>(Info.GetCurrentSize()));
    for (int Index = 0; Index < List.Count(); ++Index)
      Blocks.Write_uint32(4 * Index, List[Index].BlockID);
    RequireRoom(Blocks.WriteToFile(*MFile, Info.GetCurrentPosition()));
  }
  MHeader->Write_uint16(CountOffset, List.Count());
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
//
// The order in which a save and the copy to the user's file reach the disk,
// so that a crash at any moment leaves the work file whole or refused and the
// user's file old or new, never mixed; no other sync is made:
//   1. the header marked INVALID is written and synced before a block moves;
//   2. the blocks move and are written, and are synced while the mark stands;
//   3. the header with the mark cleared is written (WriteFileState), with no
//      sync of its own: until it reaches the disk the file is refused;
//   4. the copy is written beside the user's file and synced before it is
//      renamed over it (Copy);
//   5. the folder is synced after the rename (TFileReplacement::Commit).
//
// The first failure of a save is the one the user is told of: each step
// gives its own back, and what is tidied up after it keeps quiet.
Translation::TSaveResult TTranslationProjectImpl::Save() {
  TRACK("TTranslationProjectImpl::Save");
  // A work file removed under the editor would take the save's bytes to no
  // file at all: the project is whole in memory, and goes to a fresh one.
  if (!MDamaged && !MFile->HasName())
    MDamaged = true;
  if (MDamaged) {
    if (Translation::TSaveResult Rebuilt = RebuildWorkFile(); !Rebuilt)
      return Rebuilt;
  }
  if (MUnsaved) {
    if (Translation::TSaveResult Saved = SaveChanges(); !Saved)
      return Saved;
  }
  if (MFreshFile) {
    // The fresh file was INVALID until every item was in it.
    try {
      DecInvalid();
    } catch (const Exceptions::EException& Error) {
      return SaveFailureOf(Error);
    }
    MFreshFile = false;
  }
  return Translation::TSaveResult::Done();
}

Translation::TSaveResult TTranslationProjectImpl::SaveChanges() {
  try {
    BeginUpdate();
  } catch (const Exceptions::EException& Error) {
    return SaveFailureOf(Error);
  }
  if (Translation::TSaveResult Prepared = PrepareBlocks(); !Prepared) {
    CancelUpdateQuietly();
    return Prepared;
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
  } catch (const Exceptions::EException& Error) {
    // The layout has moved and not every byte is in place: the file keeps
    // its INVALID mark, which the open checks refuse, and the next save
    // writes a fresh one.
    MDamaged = true;
    return SaveFailureOf(Error);
  }
  MUnsaved = false;
  try {
    DecInvalid();
  } catch (const Exceptions::EException& Error) {
    return SaveFailureOf(Error);
  }
  return Translation::TSaveResult::Done();
}

Translation::TSaveResult TTranslationProjectImpl::PrepareBlocks() {
  try {
    FileUtils::TResult<void> Placed = PrepareProjectInfo();
    if (Placed)
      Placed = PrepareList(MForms, MFormListChanged, MFormListID, MNewFormListID);
    if (Placed)
      Placed = PrepareList(MTextLists, MTextListListChanged, MTextListListID, MNewTextListListID);
    if (Placed)
      Placed = PrepareList(MMessageLists, MMessageListListChanged, MMessageListListID,
                           MNewMessageListListID);
    if (Placed)
      Placed = PrepareImages();
    if (Placed)
      return Translation::TSaveResult::Done();
    return FileFailure(Placed.Reason(), "Could not make room in the file \"" +
                                            MFile->GetFileName().GetFileName() + "\".");
  } catch (const Exceptions::EException& Error) {
    return SaveFailureOf(Error);
  }
}

// Only ever after a failure, which is the one the user is told of.
void TTranslationProjectImpl::CancelUpdateQuietly() {
  try {
    CancelUpdate();
  } catch (const Exceptions::EException&) {
    MDamaged = true;
  }
}

void TTranslationProjectImpl::SaveImages() {
  TRACK("TTranslationProjectImpl::SaveImages");
  if (MDamaged)
    return;
  BeginUpdate();
  if (const FileUtils::TResult<void> Prepared = PrepareImages(); !Prepared) {
    CancelUpdate();
    return;
  }
  IncInvalid();
  EndUpdate();
  WriteImages();
  DecInvalid();
}

FileUtils::TResult<void> TTranslationProjectImpl::RepairWorkFile() {
  if (!MDamaged)
    return FileUtils::TResult<void>::Done();
  // Every item is marked: the next save writes them into the fresh file,
  // which stays INVALID until then.
  const Translation::TSaveResult Rebuilt = RebuildWorkFile();
  if (Rebuilt)
    return FileUtils::TResult<void>::Done();
  // A work copy that cannot be saved any more has no reason of the system.
  const FileUtils::TFileError& Reason = Rebuilt.Reason().Error;
  return Reason.Code() != 0 ? Reason : FileUtils::TFileError(EIO);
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
  // Called once the user's file stands: a working file that cannot take the
  // mark is rebuilt by the next save.
  WriteFileStateQuietly();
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
// it is copied to a new file beside it, synced and renamed over it, so the
// user's file is the old one or the new one at every moment. Every failure
// gives its reason back.
//
// The save leaves its INVALID mark in the file (MHoldClear): the copy is made,
// and its checksum summed, while the device writes the saved data, and only
// then is the data synced and the mark cleared (WriteHeader). The copy gets
// the header from memory, so it never carries the mark.
Translation::TSaveResult TTranslationProjectImpl::Copy(
    const FileUtils::TFileName& FileName, std::unique_ptr<FileUtils::TFile>* Holder,
    const FileUtils::TAgreedTarget& Agreed, std::optional<FileUtils::TWrittenFile>* Written) {
  static constexpr char Function[] = "TTranslationProjectImpl::Copy";
  TRACK(Function);
  REQUIRE(FileUtils::PathExists(FileName), "PathExists(FileName)",
          "The path \"" + FileName.GetFolder() + "\" doesn't exists.", Function);
  if (Translation::TSaveResult Saved = SaveForCopy(); !Saved)
    return Saved;
  // The copy is written beside the user's file and takes its place once it
  // is complete and written through.
  FileUtils::TFileReplacement Replacement(FileName);
  if (const FileUtils::TResult<void> Created = Replacement.Create(); !Created) {
    SettleHeader().Ignore();
    return FileFailure(Created.Reason(),
                       "Could not create a file in the folder \"" + FileName.GetFolder() + "\".");
  }
  Translation::TSaveResult Copied = WriteCopy(Replacement, FileName);
  // Needed after a copy that failed, whose failure is the one told; one that
  // succeeded has settled the header itself.
  SettleHeader().Ignore();
  if (Copied)
    Copied = CommitReplacement(Replacement, FileName, Agreed, Written);
  // Held from before the rename, the new file goes to the caller's hold, so
  // that nobody finds the user's file free at any moment.
  if (Holder != nullptr && Replacement.Replaced())
    *Holder = Replacement.TakePlacedFile();
  return Copied;
}

Translation::TSaveResult
TTranslationProjectImpl::WriteCopy(FileUtils::TFileReplacement& Replacement,
                                   const FileUtils::TFileName& FileName) {
  try {
    if (const FileUtils::TResult<void> Written = CopyWithCheckSum(Replacement.File()); !Written)
      return FileFailure(Written.Reason(),
                         "Could not write the file \"" + FileName.GetFileName() + "\".");
    Replacement.Sync();
    return Translation::TSaveResult::Done();
  } catch (const Exceptions::EException& Error) {
    Translation::TSaveFailure Failure = SaveFailureOf(Error);
    // The user knows the file by the name chosen, not by the one beside it.
    Failure.Reason = Replacement.Named(Failure.Reason);
    return Failure;
  }
}

void TTranslationProjectImpl::MarkDamaged() {
  MDamaged = true;
  if (MClearPending)
    MHeader->Write_uint8(ProjectHeader::STATE_OFFSET, Translation::INVALID);
  MClearPending = false;
}

Translation::TSaveResult TTranslationProjectImpl::SettleHeader() {
  if (!MClearPending)
    return Translation::TSaveResult::Done();
  try {
    WriteHeader();
    FlushFile();
  } catch (const Exceptions::EException& Error) {
    MarkDamaged();
    return SaveFailureOf(Error);
  }
  return Translation::TSaveResult::Done();
}

Translation::TSaveResult TTranslationProjectImpl::SaveForCopy() {
  MHoldClear = true;
  Translation::TSaveResult Saved = Save();
  MHoldClear = false;
  if (!Saved) {
    SettleHeader().Ignore();
    return Saved;
  }
  try {
    EraseDeletedBlocks();
    // The copy carries the project's own state (SAVED or MODIFIED), not the
    // one of the file it was opened from. Where the header holds it already
    // (the usual save, whose commit cleared the INVALID mark to it), it is
    // not written again.
    if (MHeader->Read_uint8(ProjectHeader::STATE_OFFSET) != CurrentFileState())
      WriteFileState();
    FlushFile();
  } catch (const Exceptions::EException& Error) {
    MarkDamaged();
    return SaveFailureOf(Error);
  }
  // Never a file that its own header calls damaged.
  if (MInvalidCounter != 0 ||
      MHeader->Read_uint8(ProjectHeader::STATE_OFFSET) == Translation::INVALID) {
    MarkDamaged();
    return FileFailure(FileUtils::TFileError(), "The project could not be made ready for saving.");
  }
  return Translation::TSaveResult::Done();
}

FileUtils::TResult<void> TTranslationProjectImpl::CopyWithCheckSum(FileUtils::TFile& Copy) {
  const std::int64_t Size = MFile->GetSize();
  // The size is taken first, so a full disk is found before a byte moves.
  // The device takes each piece while the next is copied and the checksum
  // is summed; the syncs wait only for the rest.
  if (FileUtils::TResult<void> Sized = Copy.SetSize(Size); !Sized)
    return Sized;
  std::int64_t Done = 0;
  if (FileUtils::TResult<void> Copied = FileUtils::CopyFileData(*MFile, 0, Copy, 0, Size,
                                                                [&](std::int64_t Piece) {
                                                                  Copy.StartWriting(Done, Piece);
                                                                  Done += Piece;
                                                                });
      !Copied)
    return Copied;
  // The header's part of the checksum from memory, the rest from the copy's
  // own bytes, what the user gets; then the header, with the checksum, into
  // both files.
  unsigned char Header[ProjectHeader::SIZE];
  MHeader->Read(Header, 0, ProjectHeader::SIZE);
  MCheckSum = AddToCheckSum(0, Header + ProjectHeader::CHECKSUM_START,
                            ProjectHeader::SIZE - ProjectHeader::CHECKSUM_START) +
              CalculateCheckSum(Copy, ProjectHeader::SIZE);
  MHeader->Write_uint64(ProjectHeader::CHECKSUM_OFFSET, static_cast<std::int64_t>(MCheckSum));
  MHeader->Read(Header, 0, ProjectHeader::SIZE);
  try {
    WriteHeader();
    FlushFile();
  } catch (const Exceptions::EException&) {
    MarkDamaged();
    throw;
  }
  return Copy.Write(0, Header, ProjectHeader::SIZE);
}

// ---------------------------------------------------------------------------
// Failures and the fresh working file

Translation::TSaveFailure
TTranslationProjectImpl::SaveFailureOf(const Exceptions::EException& Error) const {
  const FileUtils::TFileError Reason(Error.GetSystemError());
  if (dynamic_cast<const Translation::EOutOfDiskSpace*>(&Error) != nullptr) {
    // Raised right after the failed call, whose reason it carries.
    return FileFailure(Reason,
                       "Could not write the file \"" + MFile->GetFileName().GetFileName() + "\".");
  }
  if (Reason.IsDiskFull())
    return FileFailure(Reason, std::string());
  // The text is the exception's own; its number goes with it.
  Translation::TSaveFailure Failure = FileFailure(FileUtils::TFileError(), Error.what());
  Failure.Error = Reason;
  return Failure;
}

Translation::TSaveFailure TTranslationProjectImpl::CannotSave() {
  MCannotSave = true;
  return Translation::TSaveFailure{
      Translation::TSaveFailure::CANNOT_SAVE,
      "The work copy of the project was damaged and its images cannot be read back, so the "
      "changes of this session cannot be saved.",
      FileUtils::TFileError()};
}

// The fresh work file, made under the old name while that is free (the file
// was removed under us), else as a new work file beside it: a name that the
// start-up removal of a killed editor's work files knows. A name that
// another program takes meanwhile is passed over.
FileUtils::TResult<FileUtils::TFileName> TTranslationProjectImpl::CreateFreshWorkFile() const {
  const FileUtils::TFileName Old = MFile->GetFileName();
  const FileUtils::TResult<void> Created = FileUtils::CreateNewFile(Old);
  if (Created)
    return Old;
  if (!Created.Reason().AlreadyExists())
    return Created.Reason();
  return FileUtils::CreateWorkFile(Old);
}

// Everything but the images' bytes is in memory: a new file gets the header
// fields, the bytes of every image, read from the old file, and every item
// marked for the save that follows. The new file is INVALID until that save
// has written its last item. The old file is removed once the new one has
// the images; where a failed commit was moving them, nothing more can be
// saved.
Translation::TSaveResult TTranslationProjectImpl::RebuildWorkFile() {
  if (MCannotSave)
    return CannotSave();
  const std::vector<int> ImageBlocks = MImagePool->GetBlocks();
  if (MImagesAtRisk && !ImageBlocks.empty())
    return CannotSave();
  const FileUtils::TFileName OldName = MFile->GetFileName();
  FileUtils::TFileName Aside;
  if (Translation::TSaveResult PutAside = PutAsideWorkFile(Aside); !PutAside)
    return PutAside;
  const FileUtils::TResult<FileUtils::TFileName> Created = CreateFreshWorkFile();
  if (!Created) {
    PutBackWorkFile(Aside, OldName);
    // The folder refused, not the user's file: it is named, and the file
    // that was not made is not, as the user knows no such file.
    return FileFailure(Created.Reason(),
                       "Could not create a file in the folder \"" + OldName.GetFolder() + "\".");
  }
  const FileUtils::TFileName Name = *Created;
  TFreshFile Fresh;
  try {
    LayOutFreshFile(Name, ImageBlocks, Fresh);
  } catch (const Exceptions::EException& Error) {
    Translation::TSaveFailure Failure = SaveFailureOf(Error);
    Fresh.Table.reset();
    Fresh.File.reset();
    FileUtils::DeleteFile(Name);
    PutBackWorkFile(Aside, OldName);
    return Failure;
  }
  // The new file takes the old one's place in the project.
  MAddressTable = std::move(Fresh.Table);
  MFile.swap(Fresh.File);
  MHeader = std::move(Fresh.Header);
  Fresh.File.reset();
  if (!Aside.IsEmpty())
    FileUtils::DeleteFile(Aside);
  MImagePool->Renumber(Fresh.NewBlocks);
  MarkAllForFreshFile();
  return Translation::TSaveResult::Done();
}

// The fresh file takes the work file's name, which the editor knows: our own
// old file is put aside meanwhile, under a work file's name of its own (in
// Aside), and goes once the new one stands. A file that someone else put
// under the name is left alone, and Aside stays empty.
Translation::TSaveResult TTranslationProjectImpl::PutAsideWorkFile(FileUtils::TFileName& Aside) {
  const FileUtils::TFileName OldName = MFile->GetFileName();
  if (!MFile->IsNamedBy(OldName))
    return Translation::TSaveResult::Done();
  const std::string Refused =
      "Could not create a file in the folder \"" + OldName.GetFolder() + "\".";
  const FileUtils::TResult<FileUtils::TFileName> Free = FileUtils::CreateWorkFile(OldName);
  if (!Free)
    return FileFailure(Free.Reason(), Refused);
  if (const FileUtils::TResult<void> Renamed = FileUtils::RenameFile(OldName, *Free); !Renamed) {
    FileUtils::DeleteFile(*Free);
    return FileFailure(Renamed.Reason(), Refused);
  }
  Aside = *Free;
  return Translation::TSaveResult::Done();
}

void TTranslationProjectImpl::PutBackWorkFile(const FileUtils::TFileName& Aside,
                                              const FileUtils::TFileName& OldName) {
  // Nothing more can be done where the way back fails too: the failure
  // that led here is the one the user hears of.
  if (!Aside.IsEmpty() && !FileUtils::RenameFile(Aside, OldName))
    return;
}

void TTranslationProjectImpl::LayOutFreshFile(const FileUtils::TFileName& Name,
                                              const std::vector<int>& ImageBlocks,
                                              TFreshFile& Fresh) const {
  Fresh.File = std::make_unique<FileUtils::TFile>(Name, FileUtils::TFile::OPEN_READ_WRITE,
                                                  FileUtils::TFile::SHARE_NONE);
  FileUtils::TFile& File = *Fresh.File;
  RequireRoom(File.SetSize(ProjectHeader::SIZE));
  Fresh.Header = FreshHeader();
  FileUtils::TDataBuffer& Header = *Fresh.Header;
  RequireRoom(Header.WriteToFile(File, 0));
  Fresh.Table = std::make_unique<TAddressTable>(&File);
  TAddressTable& Table = *Fresh.Table;
  for (const int Block : ImageBlocks) {
    const FileUtils::TBlockInfo Info = MAddressTable->GetBlockInfo(Block);
    const std::string Bytes = MFile->ReadString(Info.GetCurrentPosition(), Info.GetCurrentSize());
    Table.BeginUpdate();
    const FileUtils::TResult<std::int32_t> Inserted =
        Table.InsertDataBlock(0, static_cast<std::int64_t>(Bytes.size()));
    if (!Inserted) {
      Table.CancelUpdate();
      OutOfDiskSpace(Inserted.Reason());
    }
    const int NewBlock = *Inserted;
    Table.EndUpdate();
    RequireRoom(File.Write(Table.GetBlockInfo(NewBlock).GetCurrentPosition(), Bytes));
    Fresh.NewBlocks[Block] = NewBlock;
  }
  Header.Write_uint48(ProjectHeader::ADDRESS_TABLE_OFFSET,
                      Table.GetBlockInfo(0).GetCurrentPosition());
  Header.Write_uint48(ProjectHeader::FILE_SIZE_OFFSET, File.GetSize());
  RequireRoom(Header.WriteToFile(File, 0));
}

// The fields of the project, marked INVALID; the layout's are filled in as
// the fresh file grows.
std::unique_ptr<FileUtils::TDataBuffer> TTranslationProjectImpl::FreshHeader() const {
  auto Header = std::make_unique<FileUtils::TDataBuffer>(ProjectHeader::SIZE);
  for (std::int32_t Offset = 0; Offset < ProjectHeader::SIZE; ++Offset)
    Header->Write_uint8(Offset, MHeader->Read_uint8(Offset));
  Header->Write_uint48(ProjectHeader::FILE_SIZE_OFFSET, 0);
  Header->Write_uint64(ProjectHeader::CHECKSUM_OFFSET, 0);
  Header->Write_uint8(ProjectHeader::STATE_OFFSET, Translation::INVALID);
  for (const int Offset : {ProjectHeader::PROJECT_INFO_OFFSET, ProjectHeader::IMAGES_OFFSET,
                           ProjectHeader::FORM_LIST_OFFSET, ProjectHeader::TEXT_LIST_LIST_OFFSET,
                           ProjectHeader::MESSAGE_LIST_LIST_OFFSET})
    Header->Write_uint32(Offset, 0);
  for (const int Offset : {ProjectHeader::FORM_COUNT_OFFSET, ProjectHeader::TEXT_LIST_COUNT_OFFSET,
                           ProjectHeader::MESSAGE_LIST_COUNT_OFFSET})
    Header->Write_uint16(Offset, 0);
  return Header;
}

// Every item, list and the images are marked for the save that follows, which
// writes them into the fresh file, INVALID until then.
void TTranslationProjectImpl::MarkAllForFreshFile() {
  MImagePool->SetDataID(0);
  MProjectInfoID = 0;
  MProjectInfoChanged = true;
  auto MarkList = [](auto& List, int& ListID, bool& ListChanged) {
    for (auto& Entry : List) {
      Entry.BlockID = 0;
      Entry.Changed = true;
    }
    ListID = 0;
    ListChanged = true;
  };
  MarkList(MForms, MFormListID, MFormListChanged);
  MarkList(MTextLists, MTextListListID, MTextListListChanged);
  MarkList(MMessageLists, MMessageListListID, MMessageListListChanged);
  MImagesID = 0;
  MImagesChanged = true;
  MCheckSum = 0;
  MUnsaved = true;
  MInvalidCounter = 1;
  MFreshFile = true;
  MClearPending = false;
  MDamaged = false;
  MImagesAtRisk = false;
}

} // namespace TranslationImpl
