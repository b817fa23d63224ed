// The address table of a project file on its own.
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/Impl/AddressTable.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "tests/Translation/ProjectFiles.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"

using namespace ProjectFiles;
using TranslationImpl::TAddressTable;

namespace {

// Each test gets a scratch file of 256 'H' bytes opened read-write without sharing; a new table is
// placed after those bytes and must leave them untouched.
class AddressTableTest : public ::testing::Test {
protected:
  AddressTableTest() {
    TestSupport::WriteWholeFile(Folder / "f", std::string(256, 'H'));
    File = std::make_unique<FileUtils::TFile>(Folder / "f", FileUtils::TFile::OPEN_READ_WRITE,
                                              FileUtils::TFile::SHARE_NONE);
  }
  // Flushing first makes the separate whole-file read see what the table wrote through File.
  std::string Bytes() {
    File->Flush();
    return TestSupport::ReadWholeFile(Folder / "f");
  }
  TestSupport::TScratchFolder Folder;
  std::unique_ptr<FileUtils::TFile> File;
};

TEST_F(AddressTableTest, NewTableAndItsFirstBlock) {
  TAddressTable Table(File.get());
  // A new table starts right after the 256 bytes and takes 4 zero bytes of its own.
  EXPECT_EQ(Table.GetBlockInfo(0).GetCurrentPosition(), 256);
  EXPECT_EQ(Table.CalculateSize(), 4);
  EXPECT_EQ(Bytes(), std::string(256, 'H') + std::string(4, '\0'));
  Table.BeginUpdate();
  const int ID = TestSupport::ValueOr(Table.InsertDataBlock(0, 10), -1);
  EXPECT_EQ(ID, 1);
  Table.EndUpdate();
  // After EndUpdate the 10-byte data block takes position 256 and the table, block 0, moves behind
  // it to 266 and grows to 19 bytes.
  EXPECT_EQ(Table.GetBlockInfo(1).GetCurrentPosition(), 256);
  EXPECT_EQ(Table.GetBlockInfo(0).GetCurrentPosition(), 266);
  EXPECT_EQ(Table.GetBlockInfo(0).GetCurrentSize(), 19);
  // The expected table bytes hold the values 256 and 10, block 1's position and size, and the
  // table byte at offset 18 stays zero.
  std::string Expected(19, '\0');
  Store(Expected, 0, 1, 4);
  Store(Expected, 4, 1, 4);
  Store(Expected, 8, 256, 6);
  Store(Expected, 14, 10, 4);
  EXPECT_EQ(Bytes().substr(266), Expected);
}

TEST_F(AddressTableTest, MarksOfDeletedBlocksAreStoredAndRead) {
  {
    TAddressTable Table(File.get());
    Table.BeginUpdate();
    EXPECT_TRUE(Table.InsertDataBlock(0, 5));
    EXPECT_TRUE(Table.InsertDataBlock(0, 6));
    Table.EndUpdate();
    Table.MarkBlockDeleted(2);
    // Marking the same block twice leaves a single entry in the deleted set.
    Table.MarkBlockDeleted(2);
    EXPECT_EQ(Table.GetDeletedBlocks().size(), 1u);
    Table.BeginUpdate();
    Table.EndUpdate();
  }
  std::string Contents = Bytes();
  // Blocks of 5 and 6 bytes sit from 256, so the table now starts at 256 + 11.
  const std::size_t Position = 256 + 11;
  // The flag of block 2 lies 15 bytes past that of block 1 at Position + 4 + 14.
  EXPECT_EQ(Contents[Position + 4 + 15 + 14], 1);
  // Any non-zero flag counts, and is written back as 1.
  Contents[Position + 4 + 14] = 2;
  // The file is closed before its contents are replaced and then reopened, so the table at 734
  // reads the altered flag from disk.
  File.reset();
  TestSupport::WriteWholeFile(Folder / "f", Contents);
  File = std::make_unique<FileUtils::TFile>(Folder / "f", FileUtils::TFile::OPEN_READ_WRITE,
                                            FileUtils::TFile::SHARE_NONE);
  TAddressTable Table(File.get(), Position, 256);
  EXPECT_EQ(Table.GetDeletedBlocks(), (std::set<int>{1, 2}));
  Table.BeginUpdate();
  Table.EraseDeletedBlocks();
  Table.EndUpdate();
  EXPECT_FALSE(Table.HasEntry(1));
  EXPECT_FALSE(Table.HasEntry(2));
  EXPECT_EQ(Table.GetBlockInfo(0).GetCurrentPosition(), 256);
  // The highest number is given again once its block is gone.
  Table.BeginUpdate();
  // With blocks 1 and 2 erased, ID 1 is given out again.
  EXPECT_EQ(TestSupport::ValueOr(Table.InsertDataBlock(0, 3), -1), 1);
  Table.EndUpdate();
}

TEST_F(AddressTableTest, ReferencesToNoDataBlockAreInvalid) {
  TAddressTable NewTable(File.get());
  struct TCase {
    int ID;
    std::string Message;
  };
  // ID 0 is refused as out of bounds, while any positive ID without an entry, the largest int
  // among them, gets the "no entry" message.
  for (const TCase& Case : {TCase{0, "ID(0) out of bounds."},
                            TCase{2147483647, "There is no entry with ID=2147483647."},
                            TCase{7, "There is no entry with ID=7."}}) {
    try {
      NewTable.MarkBlockDeleted(Case.ID);
      ADD_FAILURE() << Case.ID;
    } catch (const Translation::EInvalidFile& Error) {
      EXPECT_EQ(std::string(Error.what()), Case.Message);
    }
  }
  NewTable.BeginUpdate();
  EXPECT_INVARIANT(NewTable.ChangeBlockSize(0, 5).Ignore(), "ID>0&&ID<FILE_HEADER_ID",
                   "Method cannot be used on file header or address table block.");
  // After CancelUpdate the table is out of update mode, so InsertDataBlock trips the update-mode
  // invariant.
  NewTable.CancelUpdate();
  EXPECT_INVARIANT(NewTable.InsertDataBlock(0, 5).Ignore(), "MBlockManager->IsUpdating()",
                   "Block mangager must be in update mode when allocating a data block.");
}

TEST_F(AddressTableTest, HeaderExpansionMovesEveryBlock) {
  std::size_t Position;
  {
    TAddressTable Table(File.get());
    Table.BeginUpdate();
    EXPECT_TRUE(Table.InsertDataBlock(0, 4));
    Table.EndUpdate();
    // "DATA" is written into block 1 so the move at 790 can be seen in the bytes.
    EXPECT_TRUE(File->Write(256, std::string("DATA")));
    Position = static_cast<std::size_t>(Table.GetBlockInfo(0).GetCurrentPosition());
  }
  TAddressTable Table(File.get(), static_cast<std::int64_t>(Position), 129);
  EXPECT_INVARIANT(Table.ExpandFileHeader(256).Ignore(), "MBlockManager->IsUpdating()",
                   "Block mangager must be in update mode when expanding file header.");
  Table.BeginUpdate();
  EXPECT_INVARIANT(Table.ExpandFileHeader(129).Ignore(), "NewSize>MFileHeaderSize",
                   "NewSize must be larger than the old size.");
  EXPECT_TRUE(Table.ExpandFileHeader(256));
  Table.EndUpdate();
  // Growing the header from 129 to 256 adds 127 bytes, moving block 1 from 256 to 383, and its
  // contents move with it.
  EXPECT_EQ(Table.GetBlockInfo(1).GetCurrentPosition(), 256 + 127);
  EXPECT_EQ(Bytes().substr(256 + 127, 4), "DATA");
}

} // namespace
