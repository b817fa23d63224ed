/*
 * Keeps a table of blocks, each an ID with a position and size in one file, sorted by ID, and
 * keeps the file's bytes in step with it. Outside an update each add, insert, delete or resize
 * inserts or erases bytes in place at once and shifts the positions of the blocks behind. Between
 * BeginUpdate and EndUpdate the changes are only recorded as pending positions, sizes and deleted
 * marks, and the file is only lengthened. EndUpdate then flushes, and Commit carries the content
 * to its new places and cuts the file to size; CancelUpdate drops the pending layout instead. In
 * the fixed-last-block mode block 0 must lie highest in the file and additions go in front of it;
 * TBlockManager forwards every call to TBlockManagerImpl, which owns the table.
 */
#include "Include/Cpp/FileUtils/BlockManager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"

namespace FileUtils {

namespace {

// NextID never issues this ID while the table came with an entry carrying it; without such an
// entry it may be issued as the last ID of all.
constexpr std::int32_t MAX_ID = INT32_MAX;

// BLOCK_CHECK passes __LINE__, so a failed check is reported through _assert with the line of the
// check rather than this one.
void Check(bool Condition, const char* Expression, int Line) {
  if (!Condition)
    _assert(Expression, SOURCE_MODULE_NAME, Line);
}

#define BLOCK_CHECK(Condition, Text) Check((Condition), Text, __LINE__)

std::string IDText(std::int64_t ID) {
  return Int64ToString(ID);
}

// A run of removed bytes and, once summed up, the shift of everything behind it.
struct TIncPosInfo {
  std::int64_t Position;
  // While a run is being built this holds its positive length; stored runs hold the negative
  // length, later turned into a running sum. Ordering is by Position alone, for sort and
  // upper_bound.
  std::int64_t Increment;
  bool operator<(const TIncPosInfo& Other) const { return Position < Other.Position; }
};
typedef std::vector<TIncPosInfo> TIncPosInfoList;

// One content move of the commit.
struct TCopyInfo {
  std::int64_t From;
  std::int64_t To;
  std::int64_t Size;
  // Ordered by source alone, so sorting puts the moves in file order of their sources.
  bool operator<(const TCopyInfo& Other) const { return From < Other.From; }
};
typedef std::vector<TCopyInfo> TCopyInfoList;

} // namespace

// ---------------------------------------------------------------------------
// TBlockInfo

TBlockInfo::TBlockInfo(std::int32_t ID) : MID(ID), MSize(1), MPosition(0) {
  // Find builds its search key with this form; only the ID is taken from the caller.
  BLOCK_CHECK(ID >= 0, "ID>=0");
}

TBlockInfo::TBlockInfo(std::int32_t ID, std::int64_t Position, std::int64_t Size)
    : MID(ID), MSize(1), MPosition(0) {
  BLOCK_CHECK(ID >= 0, "ID>=0");
  SetPosition(Position);
  SetSize(Size);
}

void TBlockInfo::SetSize(std::int64_t Size) {
  BLOCK_CHECK(Size >= 1, "Size>=1");
  MSize = Size;
}

void TBlockInfo::SetPosition(std::int64_t Position) {
  BLOCK_CHECK(Position >= 0, "Position>=0");
  MPosition = Position;
}

// The first pending change also copies the other current value into its pending slot, so a resize
// alone leaves the new position equal to the old one, and a move alone leaves the new size equal
// to the old one.
void TBlockInfo::SetNewSize(std::int64_t Size) {
  BLOCK_CHECK(Size >= 1, "Size>=1");
  if (!MChanged) {
    MNewPosition = MPosition;
    MChanged = true;
  }
  MNewSize = Size;
}

void TBlockInfo::SetNewPosition(std::int64_t Position) {
  BLOCK_CHECK(Position >= 0, "Position>=0");
  if (!MChanged) {
    MNewSize = MSize;
    MChanged = true;
  }
  MNewPosition = Position;
}

// Pending values exist only after SetNewSize or SetNewPosition; asking for them on an unchanged
// entry fails the check.
std::int64_t TBlockInfo::GetNewSize() const {
  BLOCK_CHECK(MChanged, "MChanged");
  return MNewSize;
}

std::int64_t TBlockInfo::GetNewPosition() const {
  BLOCK_CHECK(MChanged, "MChanged");
  return MNewPosition;
}

// ---------------------------------------------------------------------------
// TBlockManagerImpl

class TBlockManagerImpl : public TCopyProtected {
public:
  // Takes ownership of BlockInfoTable, which must pass Validate against the file.
  TBlockManagerImpl(TFile* File, TBlockInfoTable* BlockInfoTable, bool FixedLastBlock,
                    bool MoveLastBlockData);
  ~TBlockManagerImpl() override;

  [[noreturn]] static void InvalidOp(const std::string& Message);

  TResult<std::int32_t> AddBlock(std::int64_t Size);
  TResult<std::int32_t> InsertBlock(std::int32_t BeforeID, std::int64_t Size);
  void DeleteBlock(std::int32_t ID);
  void DeleteBlocks(const std::vector<std::int32_t>& IDList);
  TResult<void> ResizeBlock(std::int32_t ID, std::int64_t NewSize);
  void BeginUpdate();
  void EndUpdate();
  void CancelUpdate();

  // Entries marked deleted during an update stay in the table until Commit, so they are subtracted
  // here.
  int GetBlockCount() const { return static_cast<int>(MBlockInfoTable->size()) - MDeletedCount; }
  bool HasBlock(std::int32_t ID) const { return Find(ID) != MBlockInfoTable->end(); }
  TBlockInfo GetBlockInfo(std::int32_t ID) const;
  TBlockInfoTable* GetBlockInfoTable();
  bool IsUpdating() const { return MUpdateCount > 0; }

private:
  TFile* MFile;
  TBlockInfoTable* MBlockInfoTable;
  // Set once in the constructor and kept after that entry is deleted, so the maximum ID stays
  // reserved for the rest of the manager's life.
  bool MHasMaxIDEntry;
  std::int32_t MDeletedCount = 0;
  bool MFixedLastBlock;
  bool MMoveLastBlockData;
  // Stays true while every change of the update was an insertion before ID 0 or a resize of ID 0,
  // which lets Commit in fixed-last-block mode skip the general move.
  bool MOnlyLastBlockChanged = true;
  bool MModified = false;
  // File size at the outermost BeginUpdate; MNewFileSize is the size the pending layout needs.
  std::int64_t MOldFileSize = 0;
  std::int64_t MNewFileSize = 0;
  // First ID issued during the update, or -1; entries from it on are new and have no content to
  // carry, the maximum-ID entry excepted.
  std::int32_t MFirstNewID = -1;
  std::int32_t MUpdateCount = 0;
  // Key from MFile->Lock held for the whole update, 0 when none is held.
  std::int32_t MLockKey = 0;

  void Validate();
  TBlockInfoTable::iterator Find(std::int32_t ID);
  TBlockInfoTable::const_iterator Find(std::int32_t ID) const;
  TBlockInfoTable::iterator FindExisting(std::int32_t ID);
  // The entry with ID 0x7FFFFFFF that is kept last, if the table has one.
  bool HasMaxIDEntry() const {
    return MHasMaxIDEntry && !MBlockInfoTable->empty() && MBlockInfoTable->back().GetID() == MAX_ID;
  }
  std::int32_t NextID() const;
  void CheckSize(std::int64_t Size) const;
  void MoveEntry(TBlockInfo& Entry, std::int64_t Position) const;
  void ShiftPositions(std::int64_t From, std::int64_t By);
  TResult<void> GrowFile(std::int64_t Growth);
  TResult<std::int32_t> DoInsertBlock(std::int32_t BeforeID, std::int64_t Size);
  void RestoreTable();
  void Commit();
  bool IsOld(const TBlockInfo& Entry) const;
  bool Qualifies(const TBlockInfo& Entry) const;
};

TBlockManagerImpl::TBlockManagerImpl(TFile* File, TBlockInfoTable* BlockInfoTable,
                                     bool FixedLastBlock, bool MoveLastBlockData)
    : MFile(File), MBlockInfoTable(BlockInfoTable), MHasMaxIDEntry(false),
      MFixedLastBlock(FixedLastBlock), MMoveLastBlockData(MoveLastBlockData) {
  // The table is ours from here on, also when it is refused.
  std::unique_ptr<TBlockInfoTable> Owner(BlockInfoTable);
  BLOCK_CHECK(File != nullptr, "File!=NULL");
  BLOCK_CHECK(BlockInfoTable != nullptr, "BlockInfoTable!=NULL");
  // Needs more than one entry: a lone entry with MAX_ID is not taken as the reserved one.
  MHasMaxIDEntry = MBlockInfoTable->size() > 1 && MBlockInfoTable->back().GetID() == MAX_ID;
  Validate();
  // Released only once Validate has passed; a throw from a check above deletes the table through
  // Owner.
  Owner.release();
}

// An update still open is cancelled, so the file is cut back and the lock given up before the
// table goes.
TBlockManagerImpl::~TBlockManagerImpl() {
  if (IsUpdating()) {
    try {
      CancelUpdate();
    } catch (...) {
      // A destructor reports nothing; the table is restored before the file
      // is touched, and a file that stays longer only keeps unused bytes.
    }
  }
  delete MBlockInfoTable;
}

void TBlockManagerImpl::InvalidOp(const std::string& Message) {
  THROW_EXCEPTION(EBlockManagerError, Message, "TBlockManagerImpl::InvalidOp");
}

// A table may come from a file: every entry must lie inside the file, in ID
// order, and no two may share a byte, since the commit moves content on that
// assumption.
void TBlockManagerImpl::Validate() {
  const TBlockInfoTable& Table = *MBlockInfoTable;
  if (Table.empty())
    return;
  const std::int64_t FileSize = MFile->GetSize();
  const std::int64_t FirstPosition = Table.front().GetCurrentPosition();
  std::int64_t PreviousID = -1;
  for (std::size_t Index = 0; Index < Table.size(); ++Index) {
    const TBlockInfo& BlockInfo = Table[Index];
    BLOCK_CHECK(!BlockInfo.IsDeleted(), "!BlockInfo.IsDeleted()");
    const std::int32_t ID = BlockInfo.GetID();
    if (ID == PreviousID)
      InvalidOp("Duplicating entries, ID=" + IDText(ID) + ".");
    if (ID < PreviousID)
      InvalidOp("BlockInfoTable has not been sorted.");
    const std::int64_t Position = BlockInfo.GetCurrentPosition();
    const std::int64_t Size = BlockInfo.GetCurrentSize();
    // Position is checked against FileSize first, so FileSize - Position is never negative and the
    // sum Position + Size is never formed.
    if (Position > FileSize || Size > FileSize - Position)
      InvalidOp("Position(" + Int64ToString(Position) + ") or Size(" + Int64ToString(Size) +
                ") is out of bounds.");
    // Every later entry must start before block 0, e.g. block 0 at 100 and another entry at 100 is
    // refused.
    if (MFixedLastBlock && Index > 0 && Position >= FirstPosition)
      InvalidOp("Block 0 was not the last block in the file. Violating block ID=" + IDText(ID) +
                ".");
    PreviousID = ID;
  }
  // Block 0 is the first entry of this mode: every addition goes in front of it.
  if (MFixedLastBlock && Table.front().GetID() != 0)
    InvalidOp("BlockInfoTable has no block 0.");
  std::vector<const TBlockInfo*> InFileOrder;
  InFileOrder.reserve(Table.size());
  for (const TBlockInfo& BlockInfo : Table)
    InFileOrder.push_back(&BlockInfo);
  std::sort(InFileOrder.begin(), InFileOrder.end(), [](const TBlockInfo* A, const TBlockInfo* B) {
    return A->GetCurrentPosition() < B->GetCurrentPosition();
  });
  // Sorted by position, each block must end at or before the next one starts, e.g. ID 2 at 0 size
  // 10 and ID 5 at 8 are refused, since 10 > 8.
  for (std::size_t Index = 1; Index < InFileOrder.size(); ++Index) {
    const TBlockInfo& Front = *InFileOrder[Index - 1];
    const TBlockInfo& Behind = *InFileOrder[Index];
    if (Front.GetCurrentPosition() + Front.GetCurrentSize() > Behind.GetCurrentPosition())
      InvalidOp("Block ID=" + IDText(Front.GetID()) +
                " overlaps block ID=" + IDText(Behind.GetID()) + ".");
  }
}

// Binary search in the ID-sorted table; end() both when lower_bound reaches the end and when it
// lands on a larger ID. Entries marked deleted are found as well.
TBlockInfoTable::iterator TBlockManagerImpl::Find(std::int32_t ID) {
  const TBlockInfo Key(ID);
  const auto Entry = std::lower_bound(MBlockInfoTable->begin(), MBlockInfoTable->end(), Key);
  return Entry != MBlockInfoTable->end() && Entry->GetID() == ID ? Entry : MBlockInfoTable->end();
}

TBlockInfoTable::const_iterator TBlockManagerImpl::Find(std::int32_t ID) const {
  return const_cast<TBlockManagerImpl*>(this)->Find(ID);
}

TBlockInfoTable::iterator TBlockManagerImpl::FindExisting(std::int32_t ID) {
  const auto Entry = Find(ID);
  if (Entry == MBlockInfoTable->end())
    InvalidOp("Doesn't contain block with ID=" + IDText(ID) + ".");
  return Entry;
}

// Gaps are never refilled: IDs 0, 5 and MAX_ID give 6.
std::int32_t TBlockManagerImpl::NextID() const {
  const TBlockInfoTable& Table = *MBlockInfoTable;
  const bool MaxIDEntry = HasMaxIDEntry();
  // With the maximum-ID entry alone in the table, numbering starts afresh.
  if (Table.empty() || (MaxIDEntry && Table.size() == 1))
    return 0;
  const std::int32_t Last = Table[Table.size() - (MaxIDEntry ? 2 : 1)].GetID();
  // The next ID must neither overflow nor take the maximum-ID entry's, which
  // stays reserved after that entry is deleted: an entry issued under it would
  // be taken for the old one and its undefined bytes carried over others.
  if (Last >= MAX_ID - (MHasMaxIDEntry ? 1 : 0))
    InvalidOp("Block ID address space used up.");
  return Last + 1;
}

// Throws instead of failing a check, since sizes come from callers.
void TBlockManagerImpl::CheckSize(std::int64_t Size) const {
  if (Size < 1)
    InvalidOp("Size(" + Int64ToString(Size) + ") out of bounds.");
}

// During an update a position goes to the pending slot, so the current one still names where the
// content lies until Commit.
void TBlockManagerImpl::MoveEntry(TBlockInfo& Entry, std::int64_t Position) const {
  if (IsUpdating())
    Entry.SetNewPosition(Position);
  else
    Entry.SetPosition(Position);
}

// Everything from From on moves by By; in the fixed-last-block mode room made
// or removed right at block 0 moves block 0 alone, and room behind it none.
void TBlockManagerImpl::ShiftPositions(std::int64_t From, std::int64_t By) {
  TBlockInfoTable& Table = *MBlockInfoTable;
  if (Table.empty())
    return;
  if (MFixedLastBlock) {
    TBlockInfo& BlockZero = Table.front();
    const std::int64_t ZeroPosition = BlockZero.GetCurrentPosition();
    // E.g. block 0 at 500: inserting 20 bytes at 500 moves block 0 to 520 and nothing else, while
    // a change at 600 moves nothing.
    if (From == ZeroPosition) {
      MoveEntry(BlockZero, ZeroPosition + By);
      return;
    }
    if (From > ZeroPosition)
      return;
  }
  for (TBlockInfo& Entry : Table) {
    if (!Entry.IsDeleted()) {
      const std::int64_t Position = Entry.GetCurrentPosition();
      // A block that starts exactly at From moves too, as the new bytes go in front of it.
      if (Position >= From)
        MoveEntry(Entry, Position + By);
    }
  }
}

// During an update the file is only lengthened, and only when the new layout
// outgrows it; the lock is set aside for the manager's own resizing.
TResult<void> TBlockManagerImpl::GrowFile(std::int64_t Growth) {
  // Refuses a sum past LLONG_MAX as a file error returned, not thrown.
  if (Growth > LLONG_MAX - MNewFileSize)
    return TFileError(EFBIG);
  const std::int64_t NewFileSize = MNewFileSize + Growth;
  // Bytes freed earlier in the update are used first: old size 1000, 100 bytes deleted gives 900,
  // and growing by 50 gives 950 without touching the file.
  if (NewFileSize > MOldFileSize && NewFileSize > MFile->GetSize()) {
    MFile->Unlock(MLockKey);
    MLockKey = 0;
    std::optional<TResult<void>> Grown;
    try {
      Grown.emplace(MFile->SetSize(NewFileSize));
    } catch (...) {
      MLockKey = MFile->Lock();
      throw;
    }
    MLockKey = MFile->Lock();
    // On failure MNewFileSize stays as it was, so the layout does not count the refused bytes.
    if (!*Grown)
      return std::move(*Grown);
  }
  MNewFileSize = NewFileSize;
  return TResult<void>::Done();
}

TResult<std::int32_t> TBlockManagerImpl::AddBlock(std::int64_t Size) {
  // Size is checked in DoInsertBlock.
  return DoInsertBlock(MFixedLastBlock && !MBlockInfoTable->empty() ? 0 : -1, Size);
}

TResult<std::int32_t> TBlockManagerImpl::InsertBlock(std::int32_t BeforeID, std::int64_t Size) {
  CheckSize(Size);
  BLOCK_CHECK(BeforeID >= 0, "BeforeID>=0");
  return DoInsertBlock(BeforeID, Size);
}

// BeforeID -1 appends at the end of the layout.
TResult<std::int32_t> TBlockManagerImpl::DoInsertBlock(std::int32_t BeforeID, std::int64_t Size) {
  CheckSize(Size);
  std::int64_t Position;
  if (BeforeID == -1) {
    BLOCK_CHECK(!(MFixedLastBlock && !MBlockInfoTable->empty()), "!MFixedLastBlock");
    // During an update the file may be longer than the layout, so the append point is the pending
    // end, not the file size.
    Position = IsUpdating() ? MNewFileSize : MFile->GetSize();
  } else {
    const auto i = Find(BeforeID);
    BLOCK_CHECK(i != MBlockInfoTable->end(), "i!=MBlockInfoTable->end()");
    BLOCK_CHECK(!i->IsDeleted(), "!i->IsDeleted()");
    Position = i->GetCurrentPosition();
  }
  // The ID is taken before the file changes, so a used-up ID space throws with the file untouched.
  const std::int32_t ID = NextID();
  // During an update only the file end grows; the room at Position is made by Commit's moves.
  // Outside one the bytes go in at Position at once.
  if (const TResult<void> Grown = IsUpdating() ? GrowFile(Size) : MFile->Insert(Position, Size);
      !Grown)
    return Grown.Reason();
  // Shifting comes before push_back, so the new entry itself is not moved.
  ShiftPositions(Position, Size);
  if (IsUpdating() && MFirstNewID == -1)
    MFirstNewID = ID;
  // Taken before push_back, after which the new entry is last. The new ID is above every other
  // below MAX_ID, so appending keeps ID order: IDs 0, 1, MAX_ID plus 2 become 0, 1, 2, MAX_ID.
  const bool KeepMaxIDEntryLast = HasMaxIDEntry();
  MBlockInfoTable->push_back(TBlockInfo(ID, Position, Size));
  if (KeepMaxIDEntryLast)
    std::iter_swap(MBlockInfoTable->end() - 1, MBlockInfoTable->end() - 2);
  if (IsUpdating()) {
    // Only an insertion before ID 0 keeps the fast path of Commit.
    if (BeforeID != 0)
      MOnlyLastBlockChanged = false;
    MModified = true;
  }
  return ID;
}

void TBlockManagerImpl::DeleteBlock(std::int32_t ID) {
  if (MFixedLastBlock)
    BLOCK_CHECK(ID != 0, "ID!=0");
  const auto Entry = FindExisting(ID);
  // Only possible during an update, where deleted entries stay in the table.
  if (Entry->IsDeleted())
    InvalidOp("The block with ID=" + IDText(ID) + " has already been deleted.");
  const std::int64_t Position = Entry->GetCurrentPosition();
  const std::int64_t Size = Entry->GetCurrentSize();
  if (IsUpdating()) {
    // The bytes stay in the file until Commit; only the pending layout shrinks, and the marked
    // entry is skipped by ShiftPositions.
    Entry->SetDeleted();
    ++MDeletedCount;
    MNewFileSize -= Size;
    MOnlyLastBlockChanged = false;
    MModified = true;
    ShiftPositions(Position, -Size);
  } else {
    // The file changes before the table, and the entry is erased before shifting, so it is not
    // moved with the blocks behind it.
    MFile->Erase(Position, Size);
    MBlockInfoTable->erase(Entry);
    ShiftPositions(Position, -Size);
  }
}

void TBlockManagerImpl::DeleteBlocks(const std::vector<std::int32_t>& IDList) {
  // Only allowed during an update, as entries are only marked.
  BLOCK_CHECK(IsUpdating(), "IsUpdating()");
  if (IDList.empty())
    return;
  std::vector<std::int32_t> SortedIDList(IDList);
  // Sorted so that one pass over the ID-sorted table matches every ID.
  std::sort(SortedIDList.begin(), SortedIDList.end());
  if (MFixedLastBlock)
    BLOCK_CHECK(SortedIDList[0] > 0, "SortedIDList[0]>0");
  else
    BLOCK_CHECK(SortedIDList[0] >= 0, "SortedIDList[0]>=0");

  // Every listed ID is matched before anything is marked, so a refused list
  // leaves the update as it was.
  TBlockInfoTable& Table = *MBlockInfoTable;
  std::vector<std::size_t> Matched;
  Matched.reserve(SortedIDList.size());
  std::size_t Cursor = 0;
  // A table ID above the sought one means it is absent. A repeated ID in the list matches once,
  // then the cursor seeks it past its entry and the list is refused.
  for (std::size_t Index = 0; Index < Table.size() && Cursor < SortedIDList.size(); ++Index) {
    const TBlockInfo& BlockInfo = Table[Index];
    if (BlockInfo.GetID() < SortedIDList[Cursor])
      continue;
    if (BlockInfo.GetID() > SortedIDList[Cursor])
      break;
    BLOCK_CHECK(!BlockInfo.IsDeleted(), "!BlockInfo.IsDeleted()");
    Matched.push_back(Index);
    ++Cursor;
  }
  if (Cursor < SortedIDList.size())
    InvalidOp("Doesn't contain block with ID=" + IDText(SortedIDList[Cursor]) + ".");

  TIncPosInfoList Runs;
  std::optional<TIncPosInfo> Run; // start and (positive) length while open
  for (const std::size_t Index : Matched) {
    TBlockInfo& BlockInfo = Table[Index];
    const std::int64_t Position = BlockInfo.GetCurrentPosition();
    const std::int64_t Size = BlockInfo.GetCurrentSize();
    BlockInfo.SetDeleted();
    ++MDeletedCount;
    MNewFileSize -= Size;
    // Adjacent blocks merge into one run: blocks at 10 of size 5 and at 15 of size 3 form the run
    // {10, 8}, stored as {10, -8}. Matched is in ID order, so only blocks next to the previous
    // match are merged here.
    if (Run && Position == Run->Position + Run->Increment) {
      Run->Increment += Size;
    } else {
      if (Run)
        Runs.push_back(TIncPosInfo{Run->Position, -Run->Increment});
      Run = TIncPosInfo{Position, Size};
    }
  }
  // Run is always set here, since the list is not empty and every ID matched.
  Runs.push_back(TIncPosInfo{Run->Position, -Run->Increment});
  MOnlyLastBlockChanged = false;
  MModified = true;

  // Sorted by position and summed, each Increment becomes the total shift behind its run: {10, -8}
  // and {40, -5} become {10, -8} and {40, -13}.
  std::sort(Runs.begin(), Runs.end());
  for (std::size_t Index = 1; Index < Runs.size(); ++Index)
    Runs[Index].Increment += Runs[Index - 1].Increment;
  for (TBlockInfo& Entry : Table) {
    if (Entry.IsDeleted())
      continue;
    const std::int64_t Position = Entry.GetCurrentPosition();
    if (Position < Runs.front().Position)
      continue;
    // upper_bound finds the first run starting after Position, so the one before it is the last
    // run in front: an entry at 50 moves to 37, one at 30 moves to 22.
    const auto Behind = std::upper_bound(Runs.begin(), Runs.end(), TIncPosInfo{Position, 0});
    Entry.SetNewPosition(Position + (Behind - 1)->Increment);
  }
}

TResult<void> TBlockManagerImpl::ResizeBlock(std::int32_t ID, std::int64_t NewSize) {
  CheckSize(NewSize);
  const auto Entry = FindExisting(ID);
  BLOCK_CHECK(!Entry->IsDeleted(), "!BlockInfo.IsDeleted()");
  const std::int64_t Size = Entry->GetCurrentSize();
  const std::int64_t Position = Entry->GetCurrentPosition();
  // An unchanged size leaves the update unmodified.
  if (NewSize == Size)
    return TResult<void>::Done();
  if (NewSize < Size) {
    // The tail is cut and entries from the old end on move back by Shrink. During an update the
    // tail bytes stay until Commit, which copies only the bytes that remain.
    const std::int64_t Shrink = Size - NewSize;
    if (IsUpdating()) {
      Entry->SetNewSize(NewSize);
      ShiftPositions(Position + Size, -Shrink);
      MNewFileSize -= Shrink;
    } else {
      MFile->Erase(Position + NewSize, Shrink);
      Entry->SetSize(NewSize);
      ShiftPositions(Position + Size, -Shrink);
    }
  } else {
    // Growth goes in at the block's end, so its bytes keep their offsets. The size is set only
    // after the file has grown, so a failed growth leaves the entry as it was.
    const std::int64_t Growth = NewSize - Size;
    if (TResult<void> Grown =
            IsUpdating() ? GrowFile(Growth) : MFile->Insert(Position + Size, Growth);
        !Grown)
      return Grown;
    if (IsUpdating())
      Entry->SetNewSize(NewSize);
    else
      Entry->SetSize(NewSize);
    ShiftPositions(Position + Size, Growth);
  }
  if (IsUpdating()) {
    // Only a resize of ID 0 keeps the fast path of Commit.
    if (ID != 0)
      MOnlyLastBlockChanged = false;
    MModified = true;
  }
  return TResult<void>::Done();
}

void TBlockManagerImpl::BeginUpdate() {
  // Only the outermost call resets the update state, records the file size and takes the lock;
  // nested calls only count.
  if (!IsUpdating()) {
    MModified = false;
    MOnlyLastBlockChanged = true;
    MFirstNewID = -1;
    MDeletedCount = 0;
    MOldFileSize = MNewFileSize = MFile->GetSize();
    MLockKey = MFile->Lock();
  }
  ++MUpdateCount;
}

void TBlockManagerImpl::EndUpdate() {
  if (!IsUpdating())
    InvalidOp("EndUpdate called with no matching call to BeginUpdate.");
  if (--MUpdateCount > 0)
    return;
  // The lock is given up before Commit, which itself copies and resizes the file.
  MFile->Unlock(MLockKey);
  MLockKey = 0;
  if (!MModified)
    return;
  // Bytes the owner wrote before the update reach the disk before any
  // content moves: when they cannot, the update is dropped and the state
  // before it stays as it was.
  try {
    MFile->Flush();
  } catch (...) {
    RestoreTable();
    if (MFile->GetSize() > MOldFileSize)
      MFile->SetSize(MOldFileSize).Ignore();
    throw;
  }
  // The count is already zero, so a throw from Commit leaves an idle manager that the destructor
  // does not cancel.
  Commit();
}

void TBlockManagerImpl::CancelUpdate() {
  if (!IsUpdating())
    InvalidOp("CancelUpdate called with no call to BeginUpdate.");
  // The table is restored first, so if the file cannot be cut back the exception leaves an idle
  // manager with its old table and only surplus bytes at the file end. Every nesting level is
  // closed at once.
  RestoreTable();
  MUpdateCount = 0;
  MFile->Unlock(MLockKey);
  MLockKey = 0;
  if (MFile->GetSize() > MOldFileSize && !MFile->SetSize(MOldFileSize))
    InvalidOp("The file could not be cut back to its size before the update.");
}

// The table as it was at the outermost BeginUpdate.
void TBlockManagerImpl::RestoreTable() {
  TBlockInfoTable& Table = *MBlockInfoTable;
  if (MFirstNewID != -1) {
    const bool MaxIDEntry = HasMaxIDEntry();
    // New entries are those from MFirstNewID on; the maximum-ID entry is kept though its ID is
    // larger.
    Table.erase(std::remove_if(Table.begin(), Table.end(),
                               [&](const TBlockInfo& Entry) {
                                 return Entry.GetID() >= MFirstNewID &&
                                        !(MaxIDEntry && Entry.GetID() == MAX_ID);
                               }),
                Table.end());
    MFirstNewID = -1;
  }
  // Survivors lose their deleted marks and their pending positions and sizes.
  for (TBlockInfo& Entry : Table) {
    Entry.ClearDeleted();
    Entry.ClearChanged();
  }
  MDeletedCount = 0;
}

// Entries that existed before the update have content to carry. The
// maximum-ID entry always existed before, though its ID is above every new one.
bool TBlockManagerImpl::IsOld(const TBlockInfo& Entry) const {
  return MFirstNewID == -1 || Entry.GetID() < MFirstNewID ||
         (MHasMaxIDEntry && Entry.GetID() == MAX_ID);
}

bool TBlockManagerImpl::Qualifies(const TBlockInfo& Entry) const {
  // In fixed-last-block mode without MoveLastBlockData block 0 gets its new place in the table,
  // but its bytes are not copied.
  const bool OwnerRewritesBlockZero =
      MFixedLastBlock && !MMoveLastBlockData && &Entry == &MBlockInfoTable->front();
  return IsOld(Entry) && !OwnerRewritesBlockZero;
}

namespace {

// Needs a pending change, since GetNewPosition and GetNewSize check for one.
void CommitEntry(TBlockInfo& Entry) {
  Entry.SetPosition(Entry.GetNewPosition());
  Entry.SetSize(Entry.GetNewSize());
  Entry.ClearChanged();
}

// The move of a changed entry: only the bytes that survive its resizing.
TCopyInfo MoveOf(const TBlockInfo& Entry) {
  // E.g. a block at 100 of size 40, shrunk to 30 and moved to 60, gives {100, 60, 30}; a grown
  // block carries its old size.
  return TCopyInfo{Entry.GetPosition(), Entry.GetNewPosition(),
                   std::min(Entry.GetSize(), Entry.GetNewSize())};
}

void CarryOut(TFile& File, const TCopyInfo& Move) {
  if (Move.From != Move.To)
    File.Copy(Move.From, Move.To, Move.Size);
}

} // namespace

// Moves every block's content to its new place, each byte at most once, in an
// order in which no copy overwrites bytes that are still to be carried: all
// moves toward the start of the file in ascending source order, then all
// moves toward the end in descending source order.
void TBlockManagerImpl::Commit() {
  TBlockInfoTable& Table = *MBlockInfoTable;
  // Only block 0 changed, so no other block's content has to move.
  if (MOnlyLastBlockChanged && MFixedLastBlock) {
    if (!Table.empty() && Table.front().IsChanged()) {
      // Committed before the copy, as every entry of the general path is, so
      // that a failed copy leaves no pending change on an idle manager.
      TBlockInfo& BlockZero = Table.front();
      const TCopyInfo Move = MoveOf(BlockZero);
      CommitEntry(BlockZero);
      if (MMoveLastBlockData)
        CarryOut(*MFile, Move);
    }
  } else {
    // Deleted entries go first; their bytes are overwritten by moves or cut off below.
    Table.erase(std::remove_if(Table.begin(), Table.end(),
                               [](const TBlockInfo& Entry) { return Entry.IsDeleted(); }),
                Table.end());
    // The marked entries are gone: the count must not go on subtracting them
    // when a copy below fails.
    MDeletedCount = 0;

    TCopyInfoList TowardStart;
    std::optional<TCopyInfo> Pending;
    // Each changed entry moving toward the start is committed here. A move merges with the pending
    // one when it continues it at both source and target: {100, 60, 20} and {120, 80, 10} become
    // {100, 60, 30}.
    for (TBlockInfo& Entry : Table) {
      if (!Entry.IsChanged() || Entry.GetNewPosition() >= Entry.GetPosition())
        continue;
      if (Qualifies(Entry)) {
        const TCopyInfo Move = MoveOf(Entry);
        if (Pending && Pending->From + Pending->Size == Move.From &&
            Pending->To + Pending->Size == Move.To) {
          Pending->Size += Move.Size;
        } else {
          if (Pending)
            TowardStart.push_back(*Pending);
          Pending = Move;
        }
      }
      CommitEntry(Entry);
    }
    if (Pending)
      TowardStart.push_back(*Pending);
    Pending.reset();

    TCopyInfoList TowardEnd;
    // What is still pending stays in place or moves toward the end; this walk goes backward, so a
    // merge extends the pending move at its front.
    for (auto Entry = Table.rbegin(); Entry != Table.rend(); ++Entry) {
      if (!Entry->IsChanged())
        continue;
      if (Qualifies(*Entry) && Entry->GetPosition() < Entry->GetNewPosition()) {
        const TCopyInfo Move = MoveOf(*Entry);
        if (Pending && Move.From + Move.Size == Pending->From &&
            Move.To + Move.Size == Pending->To) {
          Pending = TCopyInfo{Move.From, Move.To, Pending->Size + Move.Size};
        } else {
          if (Pending)
            TowardEnd.push_back(*Pending);
          Pending = Move;
        }
      }
      CommitEntry(*Entry);
    }
    if (Pending)
      TowardEnd.push_back(*Pending);
    Pending.reset();

    // ID order need not be file order, so both lists are sorted by source and merged again, as
    // sorting may bring touching moves together.
    std::sort(TowardStart.begin(), TowardStart.end());
    std::sort(TowardEnd.begin(), TowardEnd.end());
    for (const TCopyInfo& Move : TowardStart) {
      if (Pending && Pending->From + Pending->Size == Move.From &&
          Pending->To + Pending->Size == Move.To) {
        Pending->Size += Move.Size;
      } else {
        if (Pending)
          CarryOut(*MFile, *Pending);
        Pending = Move;
      }
    }
    if (Pending)
      CarryOut(*MFile, *Pending);
    Pending.reset();
    for (auto Move = TowardEnd.rbegin(); Move != TowardEnd.rend(); ++Move) {
      if (Pending && Move->From + Move->Size == Pending->From &&
          Move->To + Move->Size == Pending->To) {
        Pending = TCopyInfo{Move->From, Move->To, Pending->Size + Move->Size};
      } else {
        if (Pending)
          CarryOut(*MFile, *Pending);
        Pending = *Move;
      }
    }
    if (Pending)
      CarryOut(*MFile, *Pending);
  }
  // The file is cut to the layout's size, dropping the bytes of deleted blocks, cut tails and
  // growth no longer used.
  if (MFile->GetSize() > MNewFileSize && !MFile->SetSize(MNewFileSize))
    InvalidOp("The file could not be cut to its new size.");
  MFile->Flush();
  MDeletedCount = 0;
}

TBlockInfo TBlockManagerImpl::GetBlockInfo(std::int32_t ID) const {
  return *const_cast<TBlockManagerImpl*>(this)->FindExisting(ID);
}

// Handed out only outside an update.
TBlockInfoTable* TBlockManagerImpl::GetBlockInfoTable() {
  BLOCK_CHECK(!IsUpdating(), "!IsUpdating()");
  return MBlockInfoTable;
}

// ---------------------------------------------------------------------------
// Free functions and the facade

TBlockInfo CheckedBlockInfo(std::int64_t ID, std::int64_t Position, std::int64_t Size) {
  // Values come from outside, so they are refused with an exception, and the ID is range-checked
  // before it is narrowed to 32 bits.
  if (ID < 0 || ID > MAX_ID)
    TBlockManagerImpl::InvalidOp("ID(" + IDText(ID) + ") out of bounds.");
  if (Position < 0 || Size < 1)
    TBlockManagerImpl::InvalidOp("Position(" + Int64ToString(Position) + ") or Size(" +
                                 Int64ToString(Size) + ") is out of bounds.");
  return TBlockInfo(static_cast<std::int32_t>(ID), Position, Size);
}

// Starts with an empty table owned by the manager.
TBlockManager::TBlockManager(TFile* File, bool FixedLastBlock, bool MoveLastBlockData)
    : MImpl(new TBlockManagerImpl(File, new TBlockInfoTable, FixedLastBlock, MoveLastBlockData)) {}

// The manager owns BlockInfoTable from here on, also when Validate refuses it.
TBlockManager::TBlockManager(TFile* File, TBlockInfoTable* BlockInfoTable, bool FixedLastBlock,
                             bool MoveLastBlockData)
    : MImpl(new TBlockManagerImpl(File, BlockInfoTable, FixedLastBlock, MoveLastBlockData)) {}

TBlockManager::~TBlockManager() = default;

TResult<std::int32_t> TBlockManager::AddBlock(std::int64_t Size) {
  return MImpl->AddBlock(Size);
}
TResult<std::int32_t> TBlockManager::InsertBlock(std::int32_t BeforeID, std::int64_t Size) {
  return MImpl->InsertBlock(BeforeID, Size);
}
void TBlockManager::DeleteBlock(std::int32_t ID) {
  MImpl->DeleteBlock(ID);
}
void TBlockManager::DeleteBlocks(const std::vector<std::int32_t>& IDList) {
  MImpl->DeleteBlocks(IDList);
}
TResult<void> TBlockManager::ResizeBlock(std::int32_t ID, std::int64_t NewSize) {
  return MImpl->ResizeBlock(ID, NewSize);
}
void TBlockManager::BeginUpdate() {
  MImpl->BeginUpdate();
}
void TBlockManager::EndUpdate() {
  MImpl->EndUpdate();
}
void TBlockManager::CancelUpdate() {
  MImpl->CancelUpdate();
}
int TBlockManager::GetBlockCount() const {
  return MImpl->GetBlockCount();
}
bool TBlockManager::HasBlock(std::int32_t ID) const {
  return MImpl->HasBlock(ID);
}
TBlockInfo TBlockManager::GetBlockInfo(std::int32_t ID) const {
  return MImpl->GetBlockInfo(ID);
}
std::int64_t TBlockManager::GetBlockPosition(std::int32_t ID) const {
  return MImpl->GetBlockInfo(ID).GetCurrentPosition();
}
TBlockInfoTable* TBlockManager::GetBlockInfoTable() {
  return MImpl->GetBlockInfoTable();
}
bool TBlockManager::IsUpdating() const {
  return MImpl->IsUpdating();
}

} // namespace FileUtils
