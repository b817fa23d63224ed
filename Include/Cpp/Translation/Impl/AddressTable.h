#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Include/Cpp/FileUtils/BlockManager.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace FileUtils {
class TFile;
}

namespace TranslationImpl {

// The directory of the numbered blocks of a project file. Block 0 holds the
// table itself and is always the last block of the file; FILE_HEADER_ID is
// the header at position 0; data blocks have the numbers between. Every
// change of the layout happens inside an update; EndUpdate writes the table
// into block 0. Blocks marked deleted keep their bytes until the next
// EraseDeletedBlocks, and the mark is stored with the table.
//
// On file, block 0 holds the entry count (uint32) and 15 bytes per data block
// in ascending ID: ID (uint32), position (uint48), size (uint32), deleted
// flag (uint8).
class TAddressTable : public TCopyProtected {
public:
  static constexpr std::int32_t FILE_HEADER_ID = 0x7FFFFFFF;

  // Reads the table of an existing file from Position; the header block
  // spans FileHeaderSize bytes at 0. A table that does not fit the file
  // raises Translation::EInvalidFile.
  TAddressTable(FileUtils::TFile* File, std::int64_t Position, std::int32_t FileHeaderSize);
  // The table of a new file: an empty block 0 at the file's end. Raises
  // Translation::EOutOfDiskSpace when the file cannot grow.
  explicit TAddressTable(FileUtils::TFile* File);
  // Writes nothing; an update still open is dropped.
  ~TAddressTable() override;

  void BeginUpdate();
  // Commits the layout, then writes the table. A write the file does not
  // take raises Translation::EOutOfDiskSpace.
  void EndUpdate();
  void CancelUpdate();
  bool IsUpdating() const;

  // The new block's ID, or why the file cannot grow. BeforeID 0 places it
  // behind every data block.
  FileUtils::TResult<std::int32_t> InsertDataBlock(std::int32_t BeforeID, std::int64_t Size);
  void EraseDataBlock(std::int32_t ID);
  void EraseDataBlocks(const std::vector<std::int32_t>& IDList);
  FileUtils::TResult<void> ChangeBlockSize(std::int32_t ID, std::int64_t Size);
  FileUtils::TResult<void> ExpandFileHeader(std::int32_t NewSize);

  // A reference read from a file that names no data block of the table
  // raises Translation::EInvalidFile.
  void MarkBlockDeleted(std::int32_t ID);
  void EraseDeletedBlocks();
  const std::set<std::int32_t>& GetDeletedBlocks() const { return MDeletedBlocks; }

  FileUtils::TBlockInfo GetBlockInfo(std::int32_t ID) const;
  bool HasEntry(std::int32_t ID) const;
  // Whether ID names a data block (not block 0, not the header) of the table.
  bool IsDataBlock(std::int32_t ID) const;
  std::int32_t CalculateSize() const;
  static std::int32_t CalculateSize(std::int32_t Count, bool EntriesOnly);
  void CheckEntry(std::int32_t ID) const;
  void CheckID(std::int32_t ID) const;

private:
  void ReadFromFile(std::int64_t Position);
  void WriteToFile();
  void ResizeTableBlock();

  FileUtils::TFile* MFile;
  std::int32_t MFileHeaderSize;
  std::unique_ptr<FileUtils::TBlockManager> MBlockManager;
  std::set<std::int32_t> MDeletedBlocks;
};

} // namespace TranslationImpl
