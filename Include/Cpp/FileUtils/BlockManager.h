#pragma once

#include <cstdint>
#include <vector>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FileUtils/Result.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace FileUtils {

class TFile;

DECLARE_EXCEPTION_CLASS(EBlockManagerError, "FileUtils::EBlockManagerError");

// One entry of a block table: where a numbered block lies in the file and how
// long it is, and, during an update of the manager, where it will lie and how
// long it will be (the pending values, valid while changed).
class TBlockInfo {
public:
  // A search key: size 1 at position 0.
  explicit TBlockInfo(std::int32_t ID);
  TBlockInfo(std::int32_t ID, std::int64_t Position, std::int64_t Size);

  void SetSize(std::int64_t Size);
  void SetPosition(std::int64_t Position);
  // The first pending change takes the other pending value from the committed one.
  void SetNewSize(std::int64_t Size);
  void SetNewPosition(std::int64_t Position);
  void ClearChanged() { MChanged = false; }
  void SetDeleted() { MDeleted = true; }
  void ClearDeleted() { MDeleted = false; }

  std::int32_t GetID() const { return MID; }
  std::int64_t GetSize() const { return MSize; }
  std::int64_t GetPosition() const { return MPosition; }
  std::int64_t GetNewSize() const;
  std::int64_t GetNewPosition() const;
  // The pending values while changed, else the committed ones.
  std::int64_t GetCurrentSize() const { return MChanged ? MNewSize : MSize; }
  std::int64_t GetCurrentPosition() const { return MChanged ? MNewPosition : MPosition; }
  bool IsChanged() const { return MChanged; }
  bool IsDeleted() const { return MDeleted; }

  // Orders by ID only.
  bool operator<(const TBlockInfo& Other) const { return MID < Other.MID; }

private:
  std::int32_t MID;
  std::int64_t MSize;
  std::int64_t MPosition;
  std::int64_t MNewSize = 0;
  std::int64_t MNewPosition = 0;
  bool MChanged = false;
  bool MDeleted = false;
};

// Entries in ascending ID, no ID twice.
typedef std::vector<TBlockInfo> TBlockInfoTable;

// An entry made from values read from a file, which may hold anything: an ID
// outside 0 to 0x7FFFFFFF, a negative position or a size below 1 raises
// EBlockManagerError instead of failing fatally as TBlockInfo does. The
// manager's constructor checks the table as a whole.
TBlockInfo CheckedBlockInfo(std::int64_t ID, std::int64_t Position, std::int64_t Size);

class TBlockManagerImpl;

// Keeps numbered blocks of bytes inside one file without overlaps or holes.
// Outside an update every operation changes the file at once; between
// BeginUpdate and the outermost EndUpdate operations only record the new
// layout (the file is merely lengthened where needed and locked against other
// users), and EndUpdate moves all content at once; CancelUpdate drops it all.
//
// With FixedLastBlock, block 0 stays behind every other block: new blocks go
// in front of it and it cannot be deleted. MoveLastBlockData tells whether
// block 0's content is carried when it moves; otherwise its owner rewrites it
// after the update. A table whose last entry has ID 0x7FFFFFFF keeps that
// entry last; new IDs are issued below it.
//
// Block contents belong to the owner, who reads and writes them at
// GetBlockPosition between updates. AddBlock, InsertBlock and ResizeBlock
// fail, with the system's reason, when the file cannot grow (a full disk:
// IsDiskFull); nothing has changed then.
class TBlockManager : public TCopyProtected {
public:
  // Over a new, empty table of its own.
  TBlockManager(TFile* File, bool FixedLastBlock, bool MoveLastBlockData);
  // Over BlockInfoTable, which it takes over (also when the table is refused):
  // the table is checked against the file (order, bounds, overlaps, block 0
  // last) and a bad one raises EBlockManagerError.
  TBlockManager(TFile* File, TBlockInfoTable* BlockInfoTable, bool FixedLastBlock,
                bool MoveLastBlockData);
  // Cancels an update in progress.
  ~TBlockManager() override;

  // The new block's ID.
  TResult<std::int32_t> AddBlock(std::int64_t Size);
  TResult<std::int32_t> InsertBlock(std::int32_t BeforeID, std::int64_t Size);
  void DeleteBlock(std::int32_t ID);
  // During an update only.
  void DeleteBlocks(const std::vector<std::int32_t>& IDList);
  TResult<void> ResizeBlock(std::int32_t ID, std::int64_t NewSize);

  void BeginUpdate();
  void EndUpdate();
  void CancelUpdate();

  int GetBlockCount() const;
  bool HasBlock(std::int32_t ID) const;
  TBlockInfo GetBlockInfo(std::int32_t ID) const;
  std::int64_t GetBlockPosition(std::int32_t ID) const;
  // For the owner to store the table; not during an update.
  TBlockInfoTable* GetBlockInfoTable();
  bool IsUpdating() const;

private:
  Memory::TImplPointer<TBlockManagerImpl> MImpl;
};

} // namespace FileUtils
