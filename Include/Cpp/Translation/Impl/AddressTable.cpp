/*
 * Keeps the directory of a project file's blocks on top of a TBlockManager, whose info table is
 * loaded from block 0 and written back to it. A table is either read from an existing file,
 * checked against the file's size, or made for a new file as an empty 4-byte block 0. Layout
 * changes must come between BeginUpdate and EndUpdate. Each insertion or erasure resizes block 0
 * to fit the entry count, and the table is written once no update remains open. Deleted marks live
 * in MDeletedBlocks, are stored with each entry and become erasures in EraseDeletedBlocks.
 */
#include "Include/Cpp/Translation/Impl/AddressTable.h"

#include <algorithm>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Utils/LittleEndian.h"

namespace TranslationImpl {

namespace {

// 4 bytes of ID, 6 of position, 4 of size and 1 deleted flag.
constexpr std::int32_t ENTRY_SIZE = 15;
// The largest number of entries that one 2 MiB write buffer holds.
constexpr std::int32_t ENTRIES_PER_RUN = 139810;
// 4 + 15 * n must stay within a signed 32-bit size.
constexpr std::int64_t MAX_ENTRIES = 143165576;

} // namespace

TAddressTable::TAddressTable(FileUtils::TFile* File, std::int64_t Position,
                             std::int32_t FileHeaderSize)
    : MFile(File), MFileHeaderSize(FileHeaderSize) {
  // A header size above 1 marks a file with a header entry; the new-file constructor uses -1 for
  // none.
  REQUIRE(FileHeaderSize > 1, "FileHeaderSize>1", "Invalid Paramter.",
          "TAddressTable::TAddressTable");
  ReadFromFile(Position);
}

TAddressTable::TAddressTable(FileUtils::TFile* File) : MFile(File), MFileHeaderSize(-1) {
  // A new file has no header entry (MFileHeaderSize -1), so CalculateSize counts none and
  // ExpandFileHeader is refused.
  MBlockManager = std::make_unique<FileUtils::TBlockManager>(MFile, true, false);
  // Block 0 starts at 4 bytes: the count alone, with 0 entries.
  if (const FileUtils::TResult<std::int32_t> Added =
          MBlockManager->AddBlock(CalculateSize(0, false));
      !Added)
    OutOfDiskSpace(Added.Reason());
  // Writes the count 0, so the new block 0 already holds a valid empty table.
  WriteToFile();
}

TAddressTable::~TAddressTable() = default;

void TAddressTable::BeginUpdate() {
  MBlockManager->BeginUpdate();
}

void TAddressTable::EndUpdate() {
  MBlockManager->EndUpdate();
  // EndUpdate may leave an enclosing update open, and then the write waits for that update to end.
  if (!MBlockManager->IsUpdating())
    WriteToFile();
}

void TAddressTable::CancelUpdate() {
  MBlockManager->CancelUpdate();
}

bool TAddressTable::IsUpdating() const {
  return MBlockManager->IsUpdating();
}

// After a deletion: the table only shrinks, which takes no room.
void TAddressTable::ResizeTableBlock() {
  MBlockManager->ResizeBlock(0, CalculateSize()).Ignore();
}

FileUtils::TResult<std::int32_t> TAddressTable::InsertDataBlock(std::int32_t BeforeID,
                                                                std::int64_t Size) {
  REQUIRE(BeforeID != FILE_HEADER_ID, "BeforeID!=FILE_HEADER_ID",
          "Cannot insert anything before the file header.", "TAddressTable::InsertDataBlock");
  REQUIRE(MBlockManager->IsUpdating(), "MBlockManager->IsUpdating()",
          "Block mangager must be in update mode when allocating a data block.",
          "TAddressTable::InsertDataBlock");
  // A failed insertion is returned as it is, before block 0 is touched.
  FileUtils::TResult<std::int32_t> ID = MBlockManager->InsertBlock(BeforeID, Size);
  if (!ID)
    return ID;
  REQUIRE(*ID != FILE_HEADER_ID, "ID!=FILE_HEADER_ID", "Block ID address space used up.",
          "TAddressTable::InsertDataBlock");
  // Block 0 grows by one entry: with 3 data blocks it goes from 49 to 64 bytes. If it cannot grow,
  // the reason is returned in place of the ID.
  if (const FileUtils::TResult<void> Grown = MBlockManager->ResizeBlock(0, CalculateSize()); !Grown)
    return Grown.Reason();
  return ID;
}

void TAddressTable::EraseDataBlock(std::int32_t ID) {
  REQUIRE(ID > 0 && ID < FILE_HEADER_ID, "ID>0&&ID<FILE_HEADER_ID",
          "Cannot delete file header or address table block.", "TAddressTable::EraseDataBlock");
  REQUIRE(MBlockManager->IsUpdating(), "MBlockManager->IsUpdating()",
          "Block mangager must be in update mode when erasing a data block.",
          "TAddressTable::EraseDataBlock");
  // Block 0 shrinks right after, keeping its size at 4 bytes plus 15 per data block.
  MBlockManager->DeleteBlock(ID);
  ResizeTableBlock();
}

void TAddressTable::EraseDataBlocks(const std::vector<std::int32_t>& IDList) {
  REQUIRE(MBlockManager->IsUpdating(), "MBlockManager->IsUpdating()",
          "Block mangager must be in update mode when erasing data blocks.",
          "TAddressTable::EraseDataBlocks");
  // Every ID is checked before any is deleted, so one bad ID stops the call with nothing erased.
  for (std::size_t i = 0; i < IDList.size(); ++i)
    REQUIRE(IDList[i] > 0 && IDList[i] < FILE_HEADER_ID, "IDList[i]>0&&IDList[i]<FILE_HEADER_ID",
            "Method cannot be used on file header or address table block.",
            "TAddressTable::EraseDataBlocks");
  MBlockManager->DeleteBlocks(IDList);
  ResizeTableBlock();
}

FileUtils::TResult<void> TAddressTable::ChangeBlockSize(std::int32_t ID, std::int64_t Size) {
  REQUIRE(ID > 0 && ID < FILE_HEADER_ID, "ID>0&&ID<FILE_HEADER_ID",
          "Method cannot be used on file header or address table block.",
          "TAddressTable::ChangeBlockSize");
  REQUIRE(MBlockManager->IsUpdating(), "MBlockManager->IsUpdating()",
          "Block mangager must be in update mode when changing size of a data block.",
          "TAddressTable::ChangeBlockSize");
  return MBlockManager->ResizeBlock(ID, Size);
}

FileUtils::TResult<void> TAddressTable::ExpandFileHeader(std::int32_t NewSize) {
  REQUIRE(MFileHeaderSize > 1, "MFileHeaderSize>1", "File header block has not been added.",
          "TAddressTable::ExpandFileHeader");
  REQUIRE(NewSize > MFileHeaderSize, "NewSize>MFileHeaderSize",
          "NewSize must be larger than the old size.", "TAddressTable::ExpandFileHeader");
  REQUIRE(MBlockManager->IsUpdating(), "MBlockManager->IsUpdating()",
          "Block mangager must be in update mode when expanding file header.",
          "TAddressTable::ExpandFileHeader");
  return MBlockManager->ResizeBlock(FILE_HEADER_ID, NewSize);
}

void TAddressTable::MarkBlockDeleted(std::int32_t ID) {
  CheckEntry(ID);
  MDeletedBlocks.insert(ID);
}

void TAddressTable::EraseDeletedBlocks() {
  REQUIRE(MBlockManager->IsUpdating(), "MBlockManager->IsUpdating()",
          "Block mangager must be in update mode when erasing deleted blocks.",
          "TAddressTable::EraseDeletedBlocks");
  // The set's order hands the erasures over in ascending ID.
  const std::vector<std::int32_t> IDList(MDeletedBlocks.begin(), MDeletedBlocks.end());
  EraseDataBlocks(IDList);
  MDeletedBlocks.clear();
}

FileUtils::TBlockInfo TAddressTable::GetBlockInfo(std::int32_t ID) const {
  return MBlockManager->GetBlockInfo(ID);
}

bool TAddressTable::HasEntry(std::int32_t ID) const {
  return MBlockManager->HasBlock(ID);
}

bool TAddressTable::IsDataBlock(std::int32_t ID) const {
  return ID > 0 && ID < FILE_HEADER_ID && HasEntry(ID);
}

std::int32_t TAddressTable::CalculateSize() const {
  // The count leaves out block 0 and the header entry when there is one. Example: 5 blocks with a
  // header give 3 entries, so 4 + 45 = 49 bytes.
  const std::int32_t HeaderEntries = MFileHeaderSize > 0 ? 1 : 0;
  return CalculateSize(MBlockManager->GetBlockCount() - 1 - HeaderEntries, false);
}

std::int32_t TAddressTable::CalculateSize(std::int32_t Count, bool EntriesOnly) {
  // EntriesOnly leaves out the 4-byte count: CalculateSize(3, true) is 45, and CalculateSize(3,
  // false) is 49.
  return ENTRY_SIZE * Count + (EntriesOnly ? 0 : 4);
}

void TAddressTable::CheckEntry(std::int32_t ID) const {
  if (!HasEntry(ID))
    InvalidFile("There is no entry with ID=" + IntToString(ID) + ".");
  CheckID(ID);
}

void TAddressTable::CheckID(std::int32_t ID) const {
  // Block 0 (ID 0) and negative IDs fall under ID < 1.
  if (ID < 1 || ID == FILE_HEADER_ID)
    InvalidFile("ID(" + IntToString(ID) + ") out of bounds.");
}

// Every number comes from the file: the table must lie inside it and its
// count must fit the bytes behind it before anything is allocated.
void TAddressTable::ReadFromFile(std::int64_t Position) {
  REQUIRE(MBlockManager == nullptr, "MBlockManager==NULL", "MBlockManager is already initialized.",
          "TAddressTable::ReadFromFile");
  const std::int64_t FileSize = MFile->GetSize();
  // The 4 count bytes must fit, so Position may be at most FileSize - 4, and it may not lie inside
  // the header.
  if (Position < MFileHeaderSize || Position > FileSize - 4)
    InvalidFile("The address table position (" + FileUtils::Int64ToString(Position) +
                ") lies outside the file.");
  unsigned char CountBytes[4];
  MFile->Read(Position, CountBytes, 4);
  const std::int64_t Count = static_cast<std::int64_t>(Utils::LoadLittleEndian(CountBytes, 4));
  // Example: FileSize 1000 and Position 900 leave 96 bytes, room for at most 6 entries; a count of
  // 7 is refused before the entries are allocated.
  if (Count > MAX_ENTRIES || Count > (FileSize - Position - 4) / ENTRY_SIZE)
    InvalidFile("The address table holds more entries (" + FileUtils::Int64ToString(Count) +
                ") than the file has room for.");
  auto Table = std::make_unique<FileUtils::TBlockInfoTable>();
  Table->reserve(static_cast<std::size_t>(Count) + 10000);
  // The manager's table is ordered with block 0 first, then the data entries as stored, then the
  // header last.
  Table->emplace_back(0, Position, CalculateSize(static_cast<std::int32_t>(Count), false));
  if (Count > 0) {
    std::vector<unsigned char> Entries(static_cast<std::size_t>(Count * ENTRY_SIZE));
    MFile->Read(Position + 4, Entries.data(), static_cast<std::int64_t>(Entries.size()));
    for (std::int64_t Index = 0; Index < Count; ++Index) {
      const unsigned char* Entry = Entries.data() + Index * ENTRY_SIZE;
      const std::int64_t ID = static_cast<std::int64_t>(Utils::LoadLittleEndian(Entry, 4));
      const std::int64_t BlockPosition =
          static_cast<std::int64_t>(Utils::LoadLittleEndian(Entry + 4, 6));
      const std::int64_t Size = static_cast<std::int64_t>(Utils::LoadLittleEndian(Entry + 10, 4));
      // Every entry is checked: IDs 0 and FILE_HEADER_ID are reserved, and a size of 0 is refused.
      if (ID < 1 || ID >= FILE_HEADER_ID)
        InvalidFile("ID(" + FileUtils::Int64ToString(ID) + ") out of bounds.");
      if (Size < 1)
        InvalidFile("Size(" + FileUtils::Int64ToString(Size) + ") out of bounds.");
      Table->emplace_back(static_cast<std::int32_t>(ID), BlockPosition, Size);
      // Any nonzero flag byte counts as deleted; WriteToFile stores 1.
      if (Entry[14] != 0)
        MDeletedBlocks.insert(static_cast<std::int32_t>(ID));
    }
  }
  Table->emplace_back(FILE_HEADER_ID, 0, MFileHeaderSize);
  try {
    // The table is handed over with release(); whatever the manager refuses in it is reported as
    // an invalid file.
    MBlockManager = std::make_unique<FileUtils::TBlockManager>(MFile, Table.release(), true, false);
  } catch (const FileUtils::EBlockManagerError& Error) {
    InvalidFile(Error.what());
  }
}

void TAddressTable::WriteToFile() {
  FileUtils::TBlockInfoTable& Table = *MBlockManager->GetBlockInfoTable();
  const std::int32_t HeaderEntries = MFileHeaderSize > 0 ? 1 : 0;
  // Only data-block entries are written, from table index 1 on; block 0 and the header entry are
  // counted out.
  const std::int64_t Count = static_cast<std::int64_t>(Table.size()) - 1 - HeaderEntries;
  // The table is written wherever block 0 currently lies.
  const std::int64_t Position = Table.front().GetCurrentPosition();
  unsigned char CountBytes[4];
  Utils::StoreLittleEndian(CountBytes, static_cast<std::uint64_t>(Count), 4);
  // RequireRoom turns a write that the file did not take into the out-of-disk-space error.
  RequireRoom(MFile->Write(Position, CountBytes, 4));
  std::vector<unsigned char> Buffer(
      static_cast<std::size_t>(std::min<std::int64_t>(Count, ENTRIES_PER_RUN) * ENTRY_SIZE));
  std::int64_t Written = 0;
  while (Written < Count) {
    const std::int64_t Run = std::min<std::int64_t>(Count - Written, ENTRIES_PER_RUN);
    for (std::int64_t Index = 0; Index < Run; ++Index) {
      const FileUtils::TBlockInfo& Entry = Table[static_cast<std::size_t>(1 + Written + Index)];
      unsigned char* Target = Buffer.data() + Index * ENTRY_SIZE;
      Utils::StoreLittleEndian(Target, static_cast<std::uint64_t>(Entry.GetID()), 4);
      Utils::StoreLittleEndian(Target + 4, static_cast<std::uint64_t>(Entry.GetCurrentPosition()),
                               6);
      Utils::StoreLittleEndian(Target + 10, static_cast<std::uint64_t>(Entry.GetCurrentSize()), 4);
      Target[14] = MDeletedBlocks.count(Entry.GetID()) != 0 ? 1 : 0;
    }
    RequireRoom(MFile->Write(Position + 4 + Written * ENTRY_SIZE, Buffer.data(), Run * ENTRY_SIZE));
    Written += Run;
  }
}

} // namespace TranslationImpl
