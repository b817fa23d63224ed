/*
 * Tests a block manager that keeps numbered blocks of varying sizes in a file, with a table of ID,
 * position and size for each. Outside an update, each add, insert, delete or resize moves the
 * file's bytes at once. Inside BeginUpdate/EndUpdate the changes stay pending in the table until
 * the outermost EndUpdate commits them, and CancelUpdate undoes them. The tests check table
 * validation, ID numbering, batch deletion, how many copies a commit makes (found by failing file
 * reads after a set count) and behaviour on full disks and failed I/O. The helpers below check
 * raised errors, fatal assertions and whole layouts; fixtures clear injected file failures after
 * each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Include/Cpp/Errors/Exceptions.h"
#include "tests/FileUtils/BlockFixture.h"
#include "tests/support/ExpectRaised.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/Results.h"
#include "tests/support/SmallDisk.h"

using BlockTest::Content;
using BlockTest::MAX_ID;
using BlockTest::Table;
using BlockTest::TBlockFile;
using FileUtils::CheckedBlockInfo;
using FileUtils::EBlockManagerError;
using FileUtils::EFileError;
using FileUtils::TBlockInfo;
using FileUtils::TBlockInfoTable;
using FileUtils::TBlockManager;
using Platform::Testing::TFileService;
using TestSupport::ValueOr;

namespace {

// Passes the expected EBlockManagerError message, with a function name and source path, to
// EXPECT_RAISED, so an error with the right text from elsewhere still fails.
void ExpectBlockError(const std::function<void()>& Statement, const std::string& Message) {
  EXPECT_RAISED(Statement(), EBlockManagerError, Message, "TBlockManagerImpl::InvalidOp",
                "Include/Cpp/FileUtils/BlockManager");
}

// Owner misuse reaches a fatal call, which the test support turns into EFatalCall. A statement
// that returns normally fails the test. Any other exception is not caught here and escapes to the
// test body.
void ExpectAssert(const std::function<void()>& Statement, const std::string& Condition) {
  try {
    Statement();
    ADD_FAILURE() << "no fatal error; expected: " << Condition;
  } catch (const TestSupport::EFatalCall& Fatal) {
    // Only an assertion hook counts; the condition text must match the source expression exactly,
    // e.g. "ID>=0".
    EXPECT_EQ(Fatal.Call().Hook, "_assert");
    EXPECT_EQ(Fatal.Call().Condition, Condition);
    EXPECT_EQ(Fatal.Call().File, "Include/Cpp/FileUtils/BlockManager");
  }
}

// One expected block: its ID, its current position and its current size.
struct TLayout {
  std::int32_t ID;
  std::int64_t Position;
  std::int64_t Size;
};

void ExpectLayout(const TBlockManager& Manager, const std::vector<TLayout>& Layout) {
  // Comparing the count as well means a layout with distinct IDs names every block, so a stray
  // extra block also fails.
  EXPECT_EQ(Manager.GetBlockCount(), static_cast<int>(Layout.size()));
  for (const TLayout& Block : Layout) {
    // ASSERT_TRUE returns from this helper only; the reads below would raise for a missing ID.
    ASSERT_TRUE(Manager.HasBlock(Block.ID)) << "block " << Block.ID;
    EXPECT_EQ(Manager.GetBlockPosition(Block.ID), Block.Position) << "block " << Block.ID;
    // The current size is the pending size during an update and the committed size otherwise.
    EXPECT_EQ(Manager.GetBlockInfo(Block.ID).GetCurrentSize(), Block.Size) << "block " << Block.ID;
  }
}

class BlockManagerTest : public ::testing::Test {
protected:
  // Injected failures persist until cleared, so one left behind by an aborted test would make the
  // next test's file calls fail.
  void TearDown() override { Platform::Testing::ClearFileFailures(); }
};

} // namespace

// --- Entries -----------------------------------------------------------------

TEST(BlockInfo, PendingValuesStartFromTheCommittedOnes) {
  // An entry built from an ID alone works as a lookup key: size 1, position 0, no pending change.
  const TBlockInfo Key(7);
  EXPECT_EQ(Key.GetID(), 7);
  EXPECT_EQ(Key.GetSize(), 1);
  EXPECT_EQ(Key.GetPosition(), 0);
  EXPECT_FALSE(Key.IsChanged());
  EXPECT_FALSE(Key.IsDeleted());

  // Arguments are ID, position and size. SetNewSize marks the entry changed; its new position
  // defaults to the committed 100, and GetSize keeps the committed 20 while GetCurrentSize gives
  // the pending 30.
  TBlockInfo Resized(1, 100, 20);
  Resized.SetNewSize(30);
  EXPECT_TRUE(Resized.IsChanged());
  EXPECT_EQ(Resized.GetNewPosition(), 100);
  EXPECT_EQ(Resized.GetCurrentSize(), 30);
  EXPECT_EQ(Resized.GetSize(), 20);

  TBlockInfo Moved(1, 100, 20);
  Moved.SetNewPosition(150);
  EXPECT_EQ(Moved.GetNewSize(), 20);
  EXPECT_EQ(Moved.GetCurrentPosition(), 150);
  // ClearChanged drops the pending values, so the current position falls back from 150 to the
  // committed 100.
  Moved.ClearChanged();
  EXPECT_EQ(Moved.GetCurrentPosition(), 100);

  // Entries order by ID alone: ID 1 at 500 sorts before ID 2 at 0, and two ID-2 entries are not
  // less than each other whatever their places.
  EXPECT_TRUE(TBlockInfo(1, 500, 1) < TBlockInfo(2, 0, 1));
  EXPECT_FALSE(TBlockInfo(2, 0, 1) < TBlockInfo(2, 500, 9));
}

// Invalid arguments from code are fatal. Asking for pending values of an entry with no pending
// change also fails, on the MChanged assertion.
TEST(BlockInfo, BrokenPreconditionsAreFatal) {
  TBlockInfo Entry(1, 0, 1);
  ExpectAssert([] { TBlockInfo Key(-1); }, "ID>=0");
  ExpectAssert([] { TBlockInfo Bad(1, -1, 1); }, "Position>=0");
  ExpectAssert([] { TBlockInfo Bad(1, 0, 0); }, "Size>=1");
  ExpectAssert([&] { Entry.SetNewSize(0); }, "Size>=1");
  ExpectAssert([&] { Entry.SetNewPosition(-1); }, "Position>=0");
  ExpectAssert([&] { (void)Entry.GetNewSize(); }, "MChanged");
  ExpectAssert([&] { (void)Entry.GetNewPosition(); }, "MChanged");
}

// Values read from a file are refused with a recoverable error, not an assertion. MAX_ID, a 2^40
// position and a 4294967295 size pass, so the checks are 64-bit; 2^31 exceeds the 32-bit ID range.
TEST(BlockInfo, ValuesReadFromAFileAreRefusedWithAnError) {
  const TBlockInfo Good = CheckedBlockInfo(MAX_ID, 1LL << 40, 4294967295LL);
  EXPECT_EQ(Good.GetID(), MAX_ID);
  EXPECT_EQ(Good.GetPosition(), 1LL << 40);
  ExpectBlockError([] { CheckedBlockInfo(2147483648LL, 0, 1); }, "ID(2147483648) out of bounds.");
  ExpectBlockError([] { CheckedBlockInfo(-1, 0, 1); }, "ID(-1) out of bounds.");
  ExpectBlockError([] { CheckedBlockInfo(3, 10, 0); }, "Position(10) or Size(0) is out of bounds.");
  ExpectBlockError([] { CheckedBlockInfo(3, -5, 9); }, "Position(-5) or Size(9) is out of bounds.");
}

// --- Tables given to the manager -------------------------------------------------

struct TTableCase {
  // Used as the gtest parameter name.
  const char* Name;
  // Passed as the manager's third argument, the fixed-last-block mode that keeps block 0 behind
  // every other block.
  bool FixedLastBlock;
  std::vector<TBlockInfo> Entries;
  // A non-empty message marks a table the manager must refuse with exactly that error.
  const char* Message; // empty when the table is valid
};

class BlockTable : public testing::TestWithParam<TTableCase> {};

TEST_P(BlockTable, IsCheckedAgainstTheFile) {
  const TTableCase& Case = GetParam();
  // Every table is checked against a 1000-byte file, so a block may end at offset 1000 but not
  // past it.
  TBlockFile File(std::string(1000, 'x'));
  // The table is allocated on the heap and handed to the manager by pointer in both branches; the
  // test never deletes it.
  auto* Entries = new TBlockInfoTable(Case.Entries);
  if (std::string(Case.Message).empty()) {
    TBlockManager Manager(&File.File(), Entries, Case.FixedLastBlock, false);
    EXPECT_EQ(Manager.GetBlockCount(), static_cast<int>(Case.Entries.size()));
  } else {
    // The refused table is freed by the manager (the leak checker watches).
    ExpectBlockError(
        [&] { TBlockManager Manager(&File.File(), Entries, Case.FixedLastBlock, false); },
        Case.Message);
  }
}

// Entries are listed by ID, with MAX_ID last. Numbers: 900+100 ends exactly at 1000 and passes,
// but 990+11=1001 fails. 10+LLONG_MAX would overflow, and the message shows the check does not
// wrap. In Overlap, block 1 covers 0..50 and block 2 starts at 49. In OverlapsTheHeader, MAX_ID
// covers 0..256 and block 1 starts at 200. In BehindBlockZero, ID 3 at 500 is not before block 0
// at 500.
INSTANTIATE_TEST_SUITE_P(
    Tables, BlockTable,
    testing::Values(
        TTableCase{"Empty", true, {}, ""},
        TTableCase{"LastBlockEndsAtTheEnd",
                   true,
                   {TBlockInfo(0, 900, 100), TBlockInfo(1, 256, 644), TBlockInfo(MAX_ID, 0, 256)},
                   ""},
        TTableCase{"OneBytePastTheEnd",
                   false,
                   {TBlockInfo(0, 0, 10), TBlockInfo(1, 990, 11)},
                   "Position(990) or Size(11) is out of bounds."},
        TTableCase{"PositionPastTheEnd",
                   false,
                   {TBlockInfo(4, 1001, 1)},
                   "Position(1001) or Size(1) is out of bounds."},
        TTableCase{"HugeSizeDoesNotWrap",
                   false,
                   {TBlockInfo(4, 10, LLONG_MAX)},
                   "Position(10) or Size(9223372036854775807) is out of bounds."},
        TTableCase{"Duplicate",
                   false,
                   {TBlockInfo(1, 0, 10), TBlockInfo(2, 10, 10), TBlockInfo(2, 20, 10)},
                   "Duplicating entries, ID=2."},
        TTableCase{"Unsorted",
                   false,
                   {TBlockInfo(1, 0, 10), TBlockInfo(3, 10, 10), TBlockInfo(2, 20, 10)},
                   "BlockInfoTable has not been sorted."},
        TTableCase{"BehindBlockZero",
                   true,
                   {TBlockInfo(0, 500, 10), TBlockInfo(2, 0, 10), TBlockInfo(3, 500, 10)},
                   "Block 0 was not the last block in the file. Violating block ID=3."},
        TTableCase{"FixedWithoutBlockZero",
                   true,
                   {TBlockInfo(1, 500, 10), TBlockInfo(2, 0, 10)},
                   "BlockInfoTable has no block 0."},
        TTableCase{"Overlap",
                   false,
                   {TBlockInfo(0, 100, 50), TBlockInfo(1, 0, 50), TBlockInfo(2, 49, 20)},
                   "Block ID=1 overlaps block ID=2."},
        TTableCase{"OverlapsTheHeader",
                   true,
                   {TBlockInfo(0, 900, 100), TBlockInfo(1, 200, 100), TBlockInfo(MAX_ID, 0, 256)},
                   "Block ID=2147483647 overlaps block ID=1."}),
    [](const testing::TestParamInfo<TTableCase>& Info) { return Info.param.Name; });

// The three-argument form starts with no table. Passing a null file, a null table or an entry
// already marked deleted is owner misuse and fatal.
TEST(BlockManagerTable, MisuseByTheOwnerIsFatal) {
  TBlockFile File(std::string(100, 'x'));
  ExpectAssert([&] { TBlockManager Manager(nullptr, false, false); }, "File!=NULL");
  ExpectAssert([&] { TBlockManager Manager(&File.File(), nullptr, false, false); },
               "BlockInfoTable!=NULL");
  TBlockInfo Deleted(1, 0, 10);
  Deleted.SetDeleted();
  ExpectAssert([&] { TBlockManager Manager(&File.File(), Table({Deleted}), false, false); },
               "!BlockInfo.IsDeleted()");
}

// --- Operations outside an update ------------------------------------------------

TEST_F(BlockManagerTest, ImmediateOperationsChangeTheFileAtOnce) {
  TBlockFile File;
  // Without fixed mode, blocks are appended end to end in the order they are added, and IDs count
  // up from 0.
  TBlockManager Manager(&File.File(), false, false);
  // ValueOr yields -1 when a call gives no ID; these calls must succeed.
  EXPECT_EQ(ValueOr(Manager.AddBlock(10), -1), 0);
  EXPECT_EQ(ValueOr(Manager.AddBlock(20), -1), 1);
  EXPECT_EQ(ValueOr(Manager.AddBlock(30), -1), 2);
  for (std::int32_t ID = 0; ID < 3; ++ID)
    File.WriteBlock(Manager, ID, Content(ID, 10 * (ID + 1)));
  // Offsets: block 0 at 0 (10 bytes), block 1 at 10 (20), block 2 at 10+20=30 (30).
  ExpectLayout(Manager, {{0, 0, 10}, {1, 10, 20}, {2, 30, 30}});

  // Insert in front of block 1: 1 and 2 move by 5, bytes and all.
  EXPECT_EQ(ValueOr(Manager.InsertBlock(1, 5), -1), 3);
  File.WriteBlock(Manager, 3, Content(3, 5));
  // Block 3 takes block 1's old place at 10, so block 1 goes to 15 and block 2 to 30+5=35.
  ExpectLayout(Manager, {{0, 0, 10}, {3, 10, 5}, {1, 15, 20}, {2, 35, 30}});
  EXPECT_EQ(File.Disk(), Content(0, 10) + Content(3, 5) + Content(1, 20) + Content(2, 30));

  // Outside an update, deleting closes the gap at once: block 2 moves back by 20, from 35 to 15.
  Manager.DeleteBlock(1);
  EXPECT_FALSE(Manager.HasBlock(1));
  ExpectLayout(Manager, {{0, 0, 10}, {3, 10, 5}, {2, 15, 30}});
  EXPECT_EQ(File.Disk(), Content(0, 10) + Content(3, 5) + Content(2, 30));

  // Shrinking cuts the end; growing adds room at the end; the same size is a no-op.
  EXPECT_TRUE(Manager.ResizeBlock(0, 4));
  EXPECT_TRUE(Manager.ResizeBlock(3, 8));
  EXPECT_TRUE(Manager.ResizeBlock(2, 30));
  // Block 0 shrinks 10→4, so block 3 moves to 4; block 3 grows 5→8, so block 2 moves to 12; total
  // 4+8+30=42.
  ExpectLayout(Manager, {{0, 0, 4}, {3, 4, 8}, {2, 12, 30}});
  const std::string Disk = File.Disk();
  EXPECT_EQ(Disk.size(), 42u);
  EXPECT_EQ(Disk.substr(0, 4), Content(0, 10).substr(0, 4));
  // Only block 3's first 5 bytes are known; the 3 bytes added by growing are not checked.
  EXPECT_EQ(Disk.substr(4, 5), Content(3, 5));
  EXPECT_EQ(Disk.substr(12), Content(2, 30));
  EXPECT_EQ(ValueOr(Manager.AddBlock(1), -1), 4) << "IDs are never reused while higher ones exist";
}

// In fixed mode, new blocks go in before block 0, which always stays at the end of the file.
TEST_F(BlockManagerTest, FixedLastBlockKeepsBlockZeroBehindEveryOther) {
  TBlockFile File(std::string(256, 'H')); // a header that is not a block
  TBlockManager Manager(&File.File(), true, false);
  EXPECT_EQ(ValueOr(Manager.AddBlock(4), -1), 0);
  // The first block starts after the 256-byte header that the file already held.
  ExpectLayout(Manager, {{0, 256, 4}});
  EXPECT_EQ(ValueOr(Manager.AddBlock(10), -1), 1);
  EXPECT_EQ(ValueOr(Manager.AddBlock(20), -1), 2);
  // Each add pushes block 0 back: 256 → 266 after block 1, then 286 after block 2.
  ExpectLayout(Manager, {{1, 256, 10}, {2, 266, 20}, {0, 286, 4}});
  EXPECT_EQ(ValueOr(Manager.InsertBlock(2, 3), -1), 3);
  // Block 3 takes block 2's place at 266, so block 2 moves to 269 and block 0 to 289.
  ExpectLayout(Manager, {{1, 256, 10}, {3, 266, 3}, {2, 269, 20}, {0, 289, 4}});
  // Block 0 grows at its end, in place.
  EXPECT_TRUE(Manager.ResizeBlock(0, 64));
  ExpectLayout(Manager, {{1, 256, 10}, {3, 266, 3}, {2, 269, 20}, {0, 289, 64}});
  // 289 + 64 = 353: block 0 grew at the file's end and nothing else moved.
  EXPECT_EQ(File->GetSize(), 353);

  // Block 0 cannot be deleted in fixed mode. The DeleteBlocks condition names the sorted list,
  // whose first entry here is 0.
  ExpectAssert([&] { Manager.DeleteBlock(0); }, "ID!=0");
  Manager.BeginUpdate();
  ExpectAssert([&] { Manager.DeleteBlocks({2, 0}); }, "SortedIDList[0]>0");
  Manager.CancelUpdate();
}

// The MAX_ID entry covers the 256-byte header at offset 0. New IDs continue above the highest ID
// below it: 5, then 6 and 7.
TEST_F(BlockManagerTest, MaximumIDEntryStaysLastAndNewIDsStayBelowIt) {
  TBlockFile File(std::string(300, 'x'));
  TBlockManager Manager(
      &File.File(),
      Table({TBlockInfo(0, 290, 10), TBlockInfo(5, 256, 34), TBlockInfo(MAX_ID, 0, 256)}), true,
      false);
  EXPECT_EQ(ValueOr(Manager.AddBlock(8), -1), 6);
  EXPECT_EQ(ValueOr(Manager.InsertBlock(5, 2), -1), 7);
  // Block 7 takes block 5's place, so block 5 moves 256→258. Block 6 lands at 258+34=292, just
  // before block 0, which ends up at 300.
  ExpectLayout(Manager, {{MAX_ID, 0, 256}, {7, 256, 2}, {5, 258, 34}, {6, 292, 8}, {0, 300, 10}});
  const TBlockInfoTable& Entries = *Manager.GetBlockInfoTable();
  std::vector<std::int32_t> IDs;
  for (const TBlockInfo& Entry : Entries)
    IDs.push_back(Entry.GetID());
  // The table stays in ID order with MAX_ID last, not in file order.
  EXPECT_EQ(IDs, (std::vector<std::int32_t>{0, 5, 6, 7, MAX_ID}));
}

TEST_F(BlockManagerTest, NumberingRestartsWhenOnlyTheMaximumIDEntryIsLeft) {
  // Block 3 fills 10..30 behind the 10-byte MAX_ID entry.
  TBlockFile File(std::string(30, 'x'));
  TBlockManager Manager(&File.File(), Table({TBlockInfo(3, 10, 20), TBlockInfo(MAX_ID, 0, 10)}),
                        false, false);
  Manager.DeleteBlock(3);
  // The file closed the gap, so the new block goes to offset 10, right after the MAX_ID entry.
  EXPECT_EQ(ValueOr(Manager.AddBlock(5), -1), 0);
  ExpectLayout(Manager, {{MAX_ID, 0, 10}, {0, 10, 5}});
  EXPECT_EQ(Manager.GetBlockInfoTable()->back().GetID(), MAX_ID);
}

// With MAX_ID-1 in use, the next ID would be MAX_ID itself, so AddBlock raises. The file size and
// the block count show it changed nothing first.
TEST_F(BlockManagerTest, ExhaustedIDsAreAnErrorBeforeAnythingChanges) {
  TBlockFile File(std::string(30, 'x'));
  TBlockManager BelowMax(&File.File(),
                         Table({TBlockInfo(MAX_ID - 1, 10, 20), TBlockInfo(MAX_ID, 0, 10)}), false,
                         false);
  ExpectBlockError([&] { BelowMax.AddBlock(5).Ignore(); }, "Block ID address space used up.");
  EXPECT_EQ(File->GetSize(), 30);
  EXPECT_EQ(BelowMax.GetBlockCount(), 2);

  // The maximum ID stays reserved after its entry is deleted: a new block
  // under it would be taken for that old entry.
  TBlockFile Header(std::string(30, 'x'));
  TBlockManager Deleted(&Header.File(),
                        Table({TBlockInfo(MAX_ID - 2, 10, 20), TBlockInfo(MAX_ID, 0, 10)}), false,
                        false);
  Deleted.DeleteBlock(MAX_ID);
  // The next ID after MAX_ID-2 is MAX_ID-1. The test after it shows MAX_ID is not handed out even
  // though its entry is gone.
  EXPECT_EQ(ValueOr(Deleted.AddBlock(5), -1), MAX_ID - 1);
  ExpectBlockError([&] { Deleted.AddBlock(5).Ignore(); }, "Block ID address space used up.");
  // The MAX_ID-2 block and the new MAX_ID-1 block; the refused add left no trace.
  EXPECT_EQ(Deleted.GetBlockCount(), 2);

  TBlockFile Other(std::string(30, 'x'));
  // With only the MAX_ID entry in the table, inserting before it is refused, and the file keeps
  // its 30 bytes.
  TBlockManager OnlyMax(&Other.File(), Table({TBlockInfo(MAX_ID, 0, 10)}), false, false);
  ExpectBlockError([&] { OnlyMax.InsertBlock(MAX_ID, 5).Ignore(); },
                   "Block ID address space used up.");
  EXPECT_EQ(Other->GetSize(), 30);
}

// Bad sizes, unknown IDs and unmatched EndUpdate/CancelUpdate raise errors. Negative IDs, an
// unknown BeforeID in InsertBlock, DeleteBlocks outside an update, reading the table during an
// update, and touching a block already marked deleted are fatal.
TEST_F(BlockManagerTest, UsageErrors) {
  TBlockFile File;
  TBlockManager Manager(&File.File(), false, false);
  EXPECT_TRUE(Manager.AddBlock(10));
  ExpectBlockError([&] { Manager.AddBlock(0).Ignore(); }, "Size(0) out of bounds.");
  ExpectBlockError([&] { Manager.InsertBlock(0, -3).Ignore(); }, "Size(-3) out of bounds.");
  ExpectBlockError([&] { Manager.ResizeBlock(0, 0).Ignore(); }, "Size(0) out of bounds.");
  ExpectBlockError([&] { Manager.DeleteBlock(9); }, "Doesn't contain block with ID=9.");
  ExpectBlockError([&] { Manager.ResizeBlock(9, 5).Ignore(); }, "Doesn't contain block with ID=9.");
  ExpectBlockError([&] { Manager.GetBlockInfo(9); }, "Doesn't contain block with ID=9.");
  ExpectBlockError([&] { Manager.GetBlockPosition(9); }, "Doesn't contain block with ID=9.");
  ExpectBlockError([&] { Manager.EndUpdate(); },
                   "EndUpdate called with no matching call to BeginUpdate.");
  ExpectBlockError([&] { Manager.CancelUpdate(); },
                   "CancelUpdate called with no call to BeginUpdate.");
  ExpectAssert([&] { Manager.InsertBlock(-1, 5).Ignore(); }, "BeforeID>=0");
  ExpectAssert([&] { Manager.InsertBlock(4, 5).Ignore(); }, "i!=MBlockInfoTable->end()");
  ExpectAssert([&] { Manager.HasBlock(-2); }, "ID>=0");
  ExpectAssert([&] { Manager.DeleteBlocks({0}); }, "IsUpdating()");
  Manager.BeginUpdate();
  ExpectAssert([&] { Manager.GetBlockInfoTable(); }, "!IsUpdating()");
  ExpectAssert([&] { Manager.DeleteBlocks({-1}); }, "SortedIDList[0]>=0");
  Manager.DeleteBlock(0);
  ExpectAssert([&] { Manager.InsertBlock(0, 5).Ignore(); }, "!i->IsDeleted()");
  ExpectAssert([&] { Manager.ResizeBlock(0, 5).Ignore(); }, "!BlockInfo.IsDeleted()");
  ExpectAssert([&] { Manager.DeleteBlocks({0}); }, "!BlockInfo.IsDeleted()");
  Manager.CancelUpdate();
  // CancelUpdate undid the deletion of block 0, so the count is back to 1.
  EXPECT_EQ(Manager.GetBlockCount(), 1);
}

// --- Updates ----------------------------------------------------------------------

TEST_F(BlockManagerTest, DeletedBlocksStayInTheTableUntilTheCommit) {
  // Three 10-byte blocks at 0, 10 and 20.
  TBlockFile File;
  TBlockManager Manager(&File.File(), false, false);
  for (int Block = 0; Block < 3; ++Block)
    EXPECT_TRUE(Manager.AddBlock(10));
  for (std::int32_t ID = 0; ID < 3; ++ID)
    File.WriteBlock(Manager, ID, Content(ID, 10));
  Manager.BeginUpdate();
  Manager.DeleteBlock(1);
  // During an update a deleted entry stays in the table, marked, until the commit; only the count
  // leaves it out.
  EXPECT_TRUE(Manager.HasBlock(1));
  EXPECT_TRUE(Manager.GetBlockInfo(1).IsDeleted());
  EXPECT_EQ(Manager.GetBlockCount(), 2);
  // Block 2's pending position is 10, the gap left by block 1, while its bytes are still at 20.
  EXPECT_EQ(Manager.GetBlockPosition(2), 10);
  ExpectBlockError([&] { Manager.DeleteBlock(1); },
                   "The block with ID=1 has already been deleted.");
  // Nothing has moved yet: the file still holds the old layout.
  EXPECT_EQ(TestSupport::ReadWholeFile(File.Path()),
            Content(0, 10) + Content(1, 10) + Content(2, 10));
  // The commit removes the entry, moves block 2's bytes to 10 and shrinks the file to 20 bytes.
  Manager.EndUpdate();
  EXPECT_FALSE(Manager.HasBlock(1));
  EXPECT_EQ(File.Disk(), Content(0, 10) + Content(2, 10));
}

// Begin/End calls nest; only the EndUpdate that closes the outermost level commits.
TEST_F(BlockManagerTest, OnlyTheOutermostEndUpdateCommits) {
  TBlockFile File;
  TBlockManager Manager(&File.File(), false, false);
  EXPECT_TRUE(Manager.AddBlock(10));
  EXPECT_TRUE(Manager.AddBlock(10));
  File.WriteBlock(Manager, 1, Content(1, 10));
  Manager.BeginUpdate();
  Manager.BeginUpdate();
  Manager.DeleteBlock(0);
  Manager.EndUpdate();
  EXPECT_TRUE(Manager.IsUpdating());
  // After the inner EndUpdate, the committed position of block 1 is still 10.
  EXPECT_EQ(Manager.GetBlockInfo(1).GetPosition(), 10);
  Manager.EndUpdate();
  EXPECT_FALSE(Manager.IsUpdating());
  // The outer EndUpdate moves block 1 to 0 and drops block 0.
  ExpectLayout(Manager, {{1, 0, 10}});
  EXPECT_EQ(File.Disk(), Content(1, 10));
  ExpectBlockError([&] { Manager.EndUpdate(); },
                   "EndUpdate called with no matching call to BeginUpdate.");
}

// A header entry (MAX_ID, 0..10), blocks 1 and 2 after it, and block 0 at 90 ending the 100-byte
// file. The last argument asks the manager to carry block 0's bytes.
TEST_F(BlockManagerTest, CancelEndsEveryLevelAndRestoresTableAndFile) {
  TBlockFile File(std::string(100, 'H'));
  TBlockManager Manager(&File.File(),
                        Table({TBlockInfo(0, 90, 10), TBlockInfo(1, 10, 40), TBlockInfo(2, 50, 40),
                               TBlockInfo(MAX_ID, 0, 10)}),
                        true, true);
  const std::string Before = File.Disk();
  Manager.BeginUpdate();
  Manager.BeginUpdate();
  EXPECT_EQ(ValueOr(Manager.AddBlock(500), -1), 3);
  Manager.DeleteBlock(1);
  EXPECT_TRUE(Manager.ResizeBlock(2, 1000));
  EXPECT_TRUE(Manager.ResizeBlock(0, 3));
  // The update grew the file at once: 500 new bytes and block 2 enlarged to 1000.
  EXPECT_GT(File->GetSize(), 100);
  // One CancelUpdate ends both nesting levels and restores the table, the file's bytes and its
  // length.
  Manager.CancelUpdate();
  EXPECT_FALSE(Manager.IsUpdating());
  ExpectLayout(Manager, {{0, 90, 10}, {1, 10, 40}, {2, 50, 40}, {MAX_ID, 0, 10}});
  for (const TBlockInfo& Entry : *Manager.GetBlockInfoTable()) {
    EXPECT_FALSE(Entry.IsChanged());
    EXPECT_FALSE(Entry.IsDeleted());
  }
  EXPECT_EQ(Manager.GetBlockInfoTable()->back().GetID(), MAX_ID);
  EXPECT_EQ(File.Disk(), Before);
  ExpectBlockError([&] { Manager.EndUpdate(); },
                   "EndUpdate called with no matching call to BeginUpdate.");
  // ID 3 was handed out only inside the cancelled update, so it is free again.
  EXPECT_EQ(ValueOr(Manager.AddBlock(5), -1), 3) << "the cancelled ID is issued again";
}

// BeginUpdate locks the file against other users until the update ends.
TEST_F(BlockManagerTest, TheFileIsLockedForOthersDuringAnUpdate) {
  TBlockFile File(std::string(10, 'x'));
  TBlockManager Manager(&File.File(), false, false);
  EXPECT_TRUE(Manager.AddBlock(5));
  Manager.BeginUpdate();
  char Byte;
  EXPECT_THROW(File->Read(0, &Byte, 1), EFileError);
  // While locked, only the manager's own calls reach the file.
  EXPECT_EQ(ValueOr(Manager.AddBlock(5), -1), 1) << "the manager itself still grows the file";
  Manager.EndUpdate();
  File->Read(0, &Byte, 1);

  // Lock hands back a key that Unlock takes.
  const int Key = File->Lock();
  // If another user already holds the lock, BeginUpdate fails and no update starts.
  EXPECT_THROW(Manager.BeginUpdate(), EFileError);
  EXPECT_FALSE(Manager.IsUpdating());
  File->Unlock(Key);
}

TEST_F(BlockManagerTest, AnUpdateThatChangedNothingTouchesNothing) {
  TBlockFile File(std::string(40000, 'x'));
  TBlockManager Manager(&File.File(), Table({TBlockInfo(0, 0, 40000)}), false, false);
  // A short write stays in the file's buffer until something flushes it.
  ASSERT_TRUE(File->Write(100, std::string("new")));
  // An update with no changes neither flushes nor moves anything.
  Manager.BeginUpdate();
  Manager.EndUpdate();
  // ReadWholeFile reads the path from disk, so the buffered "new" is still missing there;
  // File.Disk() reads through the file object and sees it.
  EXPECT_EQ(TestSupport::ReadWholeFile(File.Path()).substr(100, 3), "xxx");
  EXPECT_EQ(File.Disk().substr(100, 3), "new");
}

// --- DeleteBlocks -----------------------------------------------------------------

struct TDeleteCase {
  // Used as the gtest parameter name.
  const char* Name;
  // IDs passed to DeleteBlocks in the listed order, not sorted.
  std::vector<std::int32_t> IDs;
};

class DeleteBlocks : public testing::TestWithParam<TDeleteCase> {};

// Seven blocks 1..7 of different sizes in ID order, block 0 last.
void MakeSeven(TBlockFile& File, TBlockManager& Manager) {
  // Block 0 gets 3 bytes. Block ID then gets ID*4 bytes (4, 8, …, 28), and each block is filled
  // with its own content. In fixed mode block 0 stays last.
  EXPECT_TRUE(Manager.AddBlock(3));
  for (std::int32_t ID = 1; ID <= 7; ++ID)
    EXPECT_TRUE(Manager.AddBlock(ID * 4));
  for (std::int32_t ID = 0; ID <= 7; ++ID)
    File.WriteBlock(Manager, ID, Content(ID, Manager.GetBlockInfo(ID).GetSize()));
}

// Two managers on identical files; one deletes by DeleteBlocks, the other by repeated DeleteBlock.
// Their pending positions, committed bytes and surviving contents must match.
TEST_P(DeleteBlocks, GivesTheLayoutOfDeletingOneByOne) {
  TBlockFile ListFile, SingleFile;
  TBlockManager List(&ListFile.File(), true, true), Single(&SingleFile.File(), true, true);
  MakeSeven(ListFile, List);
  MakeSeven(SingleFile, Single);
  List.BeginUpdate();
  Single.BeginUpdate();
  List.DeleteBlocks(GetParam().IDs);
  for (const std::int32_t ID : GetParam().IDs)
    Single.DeleteBlock(ID);
  EXPECT_EQ(List.GetBlockCount(), Single.GetBlockCount());
  for (std::int32_t ID = 0; ID <= 7; ++ID) {
    // Deleted entries stay in the table until the commit, so GetBlockInfo works on both sides.
    ASSERT_EQ(List.GetBlockInfo(ID).IsDeleted(), Single.GetBlockInfo(ID).IsDeleted());
    if (!List.GetBlockInfo(ID).IsDeleted()) {
      EXPECT_EQ(List.GetBlockPosition(ID), Single.GetBlockPosition(ID)) << "block " << ID;
    }
  }
  List.EndUpdate();
  Single.EndUpdate();
  EXPECT_EQ(ListFile.Disk(), SingleFile.Disk());
  for (std::int32_t ID = 0; ID <= 7; ++ID)
    if (List.HasBlock(ID)) {
      EXPECT_EQ(ListFile.ReadBlock(List, ID), Content(ID, List.GetBlockInfo(ID).GetSize()));
    }
}

// Lists that are unsorted, a run of adjacent blocks, blocks far apart, and every block except 0,
// which fixed mode keeps.
INSTANTIATE_TEST_SUITE_P(
    Lists, DeleteBlocks,
    testing::Values(TDeleteCase{"Unsorted", {5, 2, 7}}, TDeleteCase{"AdjacentRun", {3, 4, 5}},
                    TDeleteCase{"Apart", {1, 4, 7}}, TDeleteCase{"All", {7, 6, 5, 4, 3, 2, 1}}),
    [](const testing::TestParamInfo<TDeleteCase>& Info) { return Info.param.Name; });

// A list naming an ID that is not live makes DeleteBlocks raise without marking any block.
TEST_F(BlockManagerTest, DeleteBlocksWithAnUnknownIDMarksNothing) {
  TBlockFile File;
  TBlockManager Manager(&File.File(), true, true);
  MakeSeven(File, Manager);
  Manager.BeginUpdate();
  Manager.DeleteBlock(6);
  // Each case pairs a list with the ID the error names. 9 and 8 do not exist. A repeated 3 or 7 is
  // reported with the same message as an unknown ID.
  const std::vector<std::pair<std::vector<std::int32_t>, int>> Cases = {
      {{2, 9, 3}, 9}, {{2, 3, 3}, 3}, {{2, 8}, 8}, {{7, 7}, 7}};
  for (const auto& Case : Cases) {
    const std::vector<std::int32_t>& IDs = Case.first;
    const int Missing = Case.second;
    ExpectBlockError([&] { Manager.DeleteBlocks(IDs); },
                     "Doesn't contain block with ID=" + std::to_string(Missing) + ".");
    // Eight blocks minus the already-deleted block 6; block 2, first in two of the lists, stays
    // unmarked.
    EXPECT_EQ(Manager.GetBlockCount(), 7);
    EXPECT_FALSE(Manager.GetBlockInfo(2).IsDeleted());
  }
  // Only block 6's deletion commits; every other block keeps its bytes.
  Manager.EndUpdate();
  EXPECT_FALSE(Manager.HasBlock(6));
  for (std::int32_t ID = 0; ID <= 7; ++ID)
    if (ID != 6) {
      EXPECT_EQ(File.ReadBlock(Manager, ID), Content(ID, Manager.GetBlockInfo(ID).GetSize()));
    }
}

// --- The commit -------------------------------------------------------------------

TEST_F(BlockManagerTest, BlockZeroIsCarriedOnlyWhenAskedTo) {
  // Carry is the last constructor argument: whether the commit copies block 0's bytes to its new
  // place.
  for (const bool Carry : {true, false}) {
    TBlockFile File(std::string(16, 'H'));
    TBlockManager Manager(&File.File(), true, Carry);
    EXPECT_TRUE(Manager.AddBlock(100));
    File.WriteBlock(Manager, 0, Content(0, 100));
    Manager.BeginUpdate();
    // Block 0 moves from 16 to 46; its new range 46..146 overlaps its old range 16..116.
    EXPECT_EQ(ValueOr(Manager.AddBlock(30), -1), 1); // block 0 moves by 30, overlapping itself
    Manager.EndUpdate();
    ExpectLayout(Manager, {{1, 16, 30}, {0, 46, 100}});
    const std::string Moved = File.ReadBlock(Manager, 0);
    if (Carry)
      EXPECT_EQ(Moved, Content(0, 100));
    else
      EXPECT_EQ(Moved.substr(0, 70), Content(0, 100).substr(30)) << "left for the owner";
  }
}

// Before: 0:3, 1:4, 2:8, 3:12, 4:16, 5:20, 6:24, 7:28, 115 bytes in all.
TEST_F(BlockManagerTest, CommitCarriesEveryBlockToItsNewPlace) {
  // Blocks 1..7 in ID order, block 0 last.
  TBlockFile File;
  TBlockManager Manager(&File.File(), true, true);
  MakeSeven(File, Manager);
  const std::int64_t Before = File->GetSize();
  Manager.BeginUpdate();
  Manager.DeleteBlock(2);                  // a block between two others
  EXPECT_TRUE(Manager.ResizeBlock(4, 5));  // shrinks and moves toward the start
  EXPECT_TRUE(Manager.ResizeBlock(5, 50)); // grows in the middle: 6, 7 and 0 move back
  EXPECT_TRUE(Manager.ResizeBlock(1, 2));
  Manager.EndUpdate();
  // 115 − 8 − 11 + 30 − 2 = 124, which is block 0's new position 121 plus its 3 bytes.
  EXPECT_EQ(File->GetSize(), Before - 8 - 11 + 30 - 2);
  // A shrunk block keeps the start of its old bytes.
  EXPECT_EQ(File.ReadBlock(Manager, 1), Content(1, 4).substr(0, 2));
  EXPECT_EQ(File.ReadBlock(Manager, 4), Content(4, 16).substr(0, 5));
  // Only the first 20 bytes of block 5 are old content; the 30 added bytes are not checked.
  EXPECT_EQ(File.ReadBlock(Manager, 5).substr(0, 20), Content(5, 20));
  for (const std::int32_t ID : {0, 3, 6, 7})
    EXPECT_EQ(File.ReadBlock(Manager, ID), Content(ID, Manager.GetBlockInfo(ID).GetSize()));
  ExpectLayout(
      Manager,
      {{1, 0, 2}, {3, 2, 12}, {4, 14, 5}, {5, 19, 50}, {6, 69, 24}, {7, 93, 28}, {0, 121, 3}});
}

TEST_F(BlockManagerTest, MaximumIDEntryThatMovesIsCarriedToo) {
  // Outside the fixed-last-block mode the maximum-ID entry can move; it
  // existed before the update although its ID is above the new ones.
  TBlockFile File(Content(1, 10) + Content(MAX_ID, 10));
  TBlockManager Manager(&File.File(), Table({TBlockInfo(1, 0, 10), TBlockInfo(MAX_ID, 10, 10)}),
                        false, false);
  Manager.BeginUpdate();
  // Block 2 takes offset 0, so block 1 moves 0→5 and the MAX_ID entry moves 10→15, and both keep
  // their bytes.
  EXPECT_EQ(ValueOr(Manager.InsertBlock(1, 5), -1), 2);
  Manager.EndUpdate();
  ExpectLayout(Manager, {{2, 0, 5}, {1, 5, 10}, {MAX_ID, 15, 10}});
  EXPECT_EQ(File.ReadBlock(Manager, 1), Content(1, 10));
  EXPECT_EQ(File.ReadBlock(Manager, MAX_ID), Content(MAX_ID, 10));
}

// --- How many copies the commit makes ------------------------------------------------

struct TCommitCase {
  const char* Name;
  bool FixedLastBlock;
  bool MoveLastBlockData;
  std::vector<std::int64_t> Sizes;            // blocks added in this order before the update
  // Runs before the update and before the blocks' contents are written.
  std::function<void(TBlockManager&)> Setup;  // more changes before the update
  std::function<void(TBlockManager&)> Update; // what the update does
  int Copies;                                 // the copies the commit must make
};

class CommitCopies : public testing::TestWithParam<TCommitCase> {
protected:
  // Clears injected failures in case a failed expectation left Commit before it cleared them.
  void TearDown() override { Platform::Testing::ClearFileFailures(); }

  // Runs the case on a fresh file whose reads fail after Reads of them; true
  // when the commit went through. Every copy of the commit reads its bytes
  // once (the blocks are too large for the read cache), so the fewest reads
  // that let it through are its copies. A commit that went through is checked:
  // blocks end to end from the file's start, each old block with the bytes
  // that survive its resizing.
  bool Commit(int Reads) {
    const TCommitCase& Case = GetParam();
    TBlockFile File;
    TBlockManager Manager(&File.File(), Case.FixedLastBlock, Case.MoveLastBlockData);
    for (const std::int64_t Size : Case.Sizes)
      EXPECT_TRUE(Manager.AddBlock(Size));
    if (Case.Setup)
      Case.Setup(Manager);
    // The committed layout is copied before the update, to check each old block's bytes after the
    // commit.
    std::vector<TBlockInfo> Before(Manager.GetBlockInfoTable()->begin(),
                                   Manager.GetBlockInfoTable()->end());
    for (const TBlockInfo& Entry : Before)
      File.WriteBlock(Manager, Entry.GetID(), Content(Entry.GetID(), Entry.GetSize()));
    Manager.BeginUpdate();
    Case.Update(Manager);
    // Injected only now, so the setup writes and the checks below are not counted against Reads.
    Platform::Testing::InjectFileFailure(TFileService::Read, EIO, Reads);
    bool Committed = true;
    try {
      Manager.EndUpdate();
    } catch (const EFileError&) {
      Committed = false;
    }
    // Cleared before the checks so that ReadBlock below can read.
    Platform::Testing::ClearFileFailures();
    if (!Committed)
      return false;

    // Committed ranges must tile the file from offset 0, with no holes, no overlaps and nothing
    // past the last block.
    std::vector<std::pair<std::int64_t, std::int64_t>> Ranges;
    for (const TBlockInfo& Entry : *Manager.GetBlockInfoTable())
      Ranges.emplace_back(Entry.GetPosition(), Entry.GetSize());
    std::sort(Ranges.begin(), Ranges.end());
    std::int64_t End = 0;
    for (const auto& [Position, Size] : Ranges) {
      EXPECT_EQ(Position, End) << "a hole or an overlap";
      End = Position + Size;
    }
    EXPECT_EQ(File->GetSize(), End);
    for (const TBlockInfo& Old : Before) {
      // In fixed mode without carrying, block 0's bytes are the owner's to move, so they are not
      // checked.
      const bool LeftToOwner = Case.FixedLastBlock && !Case.MoveLastBlockData && Old.GetID() == 0;
      if (!Manager.HasBlock(Old.GetID()) || LeftToOwner)
        continue;
      // A shrunk block keeps its first new-size bytes; a grown block keeps all its old bytes.
      const std::int64_t Kept =
          std::min(Old.GetSize(), Manager.GetBlockInfo(Old.GetID()).GetSize());
      EXPECT_EQ(File.ReadBlock(Manager, Old.GetID()).substr(0, static_cast<std::size_t>(Kept)),
                Content(Old.GetID(), Old.GetSize()).substr(0, static_cast<std::size_t>(Kept)))
          << "block " << Old.GetID();
    }
    return true;
  }
};

TEST_P(CommitCopies, CarriesContentWithTheFewestCopies) {
  // Tries read budgets 0 to 9 in turn; the first that lets the commit through is its copy count. A
  // result of 10 means no budget up to 9 was enough.
  int Reads = 0;
  while (Reads < 10 && !Commit(Reads))
    ++Reads;
  EXPECT_EQ(Reads, GetParam().Copies);
}

// Copies are the commit's block moves: blocks that shift by the same amount and sit end to end
// move in one copy, and a new block or a block left to its owner adds none.
INSTANTIATE_TEST_SUITE_P(
    Updates, CommitCopies,
    testing::Values(
        TCommitCase{"NothingChanged", false, false, {600, 700}, nullptr, [](TBlockManager&) {}, 0},
        // Two adjacent blocks deleted; the three behind them stay adjacent.
        TCommitCase{"ThreeAdjacentBlocksInOneCopy",
                    false,
                    false,
                    {600, 700, 800, 900, 1000},
                    nullptr,
                    [](TBlockManager& Manager) {
                      // Deleting 600+700 bytes shifts blocks 2, 3 and 4 back by 1300 together.
                      Manager.DeleteBlock(0);
                      Manager.DeleteBlock(1);
                    },
                    1},
        // File order 0 1 4 2 3: the moves of 2 and 3 join in table order,
        // that of 4 joins them in file order.
        TCommitCase{"NeighboursJoinedInFileOrder",
                    false,
                    false,
                    {600, 700, 800, 900},
                    [](TBlockManager& Manager) { EXPECT_TRUE(Manager.InsertBlock(2, 650)); },
                    [](TBlockManager& Manager) {
                      // The list is given out of order; blocks 4, 2 and 3 all shift back by 1300.
                      Manager.DeleteBlocks({1, 0});
                    },
                    1},
        // Blocks 2, 3 and 4 move toward the end as one; block 1 stays.
        TCommitCase{"GrowingInTheMiddle",
                    false,
                    false,
                    {600, 700, 800, 900, 1000},
                    nullptr,
                    [](TBlockManager& Manager) { EXPECT_TRUE(Manager.ResizeBlock(1, 1500)); },
                    1},
        // Block 1 shrinks and moves toward the end: it carries 500 bytes, not
        // 2000, which would overwrite block 2 at its new place.
        TCommitCase{"ShrunkBlockCarriesItsNewSize",
                    false,
                    false,
                    {1000, 2000, 1000},
                    nullptr,
                    [](TBlockManager& Manager) {
                      // Block 1 moves 1000→3000 carrying 500 bytes, and block 2 moves 3000→3500.
                      // The two shifts differ (2000 and 500), so two copies.
                      EXPECT_TRUE(Manager.ResizeBlock(1, 500));
                      EXPECT_TRUE(Manager.ResizeBlock(0, 3000));
                    },
                    2},
        // Runs of deleted blocks: 2 moves by one size, 4 and 5 by two.
        TCommitCase{"OneCopyPerShift",
                    false,
                    false,
                    {600, 700, 800, 900, 1000, 1100},
                    nullptr,
                    [](TBlockManager& Manager) {
                      // Deleting block 1 (700) shifts block 2 by 700; also deleting block 3 (900)
                      // shifts blocks 4 and 5 by 1600.
                      Manager.DeleteBlocks({3, 1});
                    },
                    2},
        // Block 3 is added behind the new block 2, which is deleted again:
        // block 3 gets a pending place but has no content to carry.
        TCommitCase{"NewBlocksAreNeverCarried",
                    false,
                    false,
                    {600, 700},
                    nullptr,
                    [](TBlockManager& Manager) {
                      // Blocks 2 and 3 are new in this update, so the commit has no old bytes of
                      // theirs to carry.
                      EXPECT_EQ(ValueOr(Manager.AddBlock(650), -1), 2);
                      EXPECT_EQ(ValueOr(Manager.AddBlock(700), -1), 3);
                      Manager.DeleteBlock(2);
                      EXPECT_TRUE(Manager.GetBlockInfo(3).IsChanged());
                    },
                    0},
        TCommitCase{"BlockZeroCarriedAlone",
                    true,
                    true,
                    {1000, 600},
                    nullptr,
                    [](TBlockManager& Manager) { EXPECT_TRUE(Manager.AddBlock(700)); },
                    1},
        TCommitCase{"BlockZeroLeftToItsOwner",
                    true,
                    false,
                    {1000, 600},
                    nullptr,
                    [](TBlockManager& Manager) {
                      // Block 0 is pushed back and grown, but its bytes are left to its owner, so
                      // no copies.
                      EXPECT_TRUE(Manager.AddBlock(700));
                      EXPECT_TRUE(Manager.ResizeBlock(0, 1200));
                    },
                    0},
        // The general path: 2 moves toward the start, block 0 with it or not.
        TCommitCase{"GeneralPathBlockZeroJoinsItsNeighbour",
                    true,
                    true,
                    {1000, 600, 700},
                    nullptr,
                    [](TBlockManager& Manager) { Manager.DeleteBlock(1); },
                    1},
        TCommitCase{"GeneralPathBlockZeroLeft",
                    true,
                    false,
                    {1000, 600, 700},
                    nullptr,
                    [](TBlockManager& Manager) { Manager.DeleteBlock(1); },
                    1}),
    [](const testing::TestParamInfo<TCommitCase>& Info) { return Info.param.Name; });

// --- Full disk and failed writes ----------------------------------------------------

TEST_F(BlockManagerTest, AFullDiskDuringAnUpdateChangesNothing) {
  // Grow fails with ENOSPC. The failed add, insert and resize report failure instead of raising
  // and leave the pending layout as it was: block 5 stays at 20 bytes and the file keeps its
  // length.
  TBlockFile File;
  TBlockManager Manager(&File.File(), true, true);
  MakeSeven(File, Manager);
  const std::string Before = File.Disk();
  Manager.BeginUpdate();
  Manager.DeleteBlock(3);
  Platform::Testing::InjectFileFailure(TFileService::Grow, ENOSPC);
  EXPECT_EQ(ValueOr(Manager.AddBlock(1000), -1), -1);
  EXPECT_EQ(ValueOr(Manager.InsertBlock(2, 1000), -1), -1);
  EXPECT_FALSE(Manager.ResizeBlock(5, 1000));
  Platform::Testing::ClearFileFailures();
  EXPECT_EQ(Manager.GetBlockCount(), 7);
  EXPECT_EQ(Manager.GetBlockInfo(5).GetCurrentSize(), 20);
  EXPECT_EQ(File->GetSize(), static_cast<std::int64_t>(Before.size()));
  // The layout's end is where it was: the next block goes there.
  const std::int64_t ZeroPosition = Manager.GetBlockPosition(0);
  // The failed calls used up no ID, so 8 is next. In fixed mode it takes block 0's pending place,
  // pushing block 0 back.
  EXPECT_EQ(ValueOr(Manager.AddBlock(1000), -1), 8);
  EXPECT_EQ(Manager.GetBlockPosition(8), ZeroPosition);
  // Cancelling also restores the block 3 deletion and the added block 8.
  Manager.CancelUpdate();
  EXPECT_EQ(File.Disk(), Before);
}

// Outside an update the same growth failures leave every block and byte as they were.
TEST_F(BlockManagerTest, AFullDiskOutsideAnUpdateChangesNothing) {
  TBlockFile File;
  TBlockManager Manager(&File.File(), false, false);
  MakeSeven(File, Manager);
  const std::string Before = File.Disk();
  Platform::Testing::InjectFileFailure(TFileService::Grow, ENOSPC);
  EXPECT_EQ(ValueOr(Manager.AddBlock(10), -1), -1);
  EXPECT_EQ(ValueOr(Manager.InsertBlock(1, 10), -1), -1);
  EXPECT_FALSE(Manager.ResizeBlock(1, 10));
  Platform::Testing::ClearFileFailures();
  EXPECT_EQ(Manager.GetBlockCount(), 8);
  EXPECT_EQ(File.Disk(), Before);
}

// Runs on a real 256 KiB file system, skipped when it cannot be mounted. The inner scope destroys
// the file and manager before Disk, which was declared first.
TEST_F(BlockManagerTest, ARealFullDiskLeavesTheCommittedStateReadable) {
  TestSupport::TScratchFolder Folder;
  const std::string Mount = Folder / "disk";
  ASSERT_EQ(::mkdir(Mount.c_str(), 0700), 0);
  TestSupport::TSmallDisk Disk(Mount, 256 * 1024);
  if (!Disk.Mounted())
    GTEST_SKIP() << Disk.Reason();
  {
    TBlockFile File(std::string(), Mount + "/");
    TBlockManager Manager(&File.File(), true, false);
    MakeSeven(File, Manager);
    const std::string Before = File.Disk();
    Manager.BeginUpdate();
    // 100 KiB still fits; a further 400 KiB, added or by resizing block 8, does not.
    EXPECT_EQ(ValueOr(Manager.AddBlock(100 * 1024), -1), 8);
    EXPECT_EQ(ValueOr(Manager.AddBlock(400 * 1024), -1), -1);
    EXPECT_FALSE(Manager.ResizeBlock(8, 400 * 1024));
    Manager.CancelUpdate();
    EXPECT_EQ(File.Disk(), Before);
  }
}

// The 40000-byte block is too big to sit in the file's buffer; the short "pending" write at offset
// 10..17 stays buffered.
TEST_F(BlockManagerTest, AFailedFlushBeforeTheCommitDropsTheUpdate) {
  TBlockFile File(std::string(64, 'H'));
  TBlockManager Manager(&File.File(), false, false);
  EXPECT_TRUE(Manager.AddBlock(40000));
  EXPECT_TRUE(Manager.AddBlock(100));
  File.WriteBlock(Manager, 0, Content(0, 40000));
  File.WriteBlock(Manager, 1, Content(1, 100));
  const std::string Before = File.Disk();
  ASSERT_TRUE(File->Write(Manager.GetBlockPosition(0) + 10, std::string("pending"))); // buffered
  Manager.BeginUpdate();
  Manager.DeleteBlock(0);
  EXPECT_EQ(ValueOr(Manager.AddBlock(50), -1), 2);
  Platform::Testing::InjectFileFailure(TFileService::Write, EIO);
  // The flush before the commit fails, the update is dropped and the layout stays committed: block
  // 0 at 64, block 1 at 64+40000.
  EXPECT_THROW(Manager.EndUpdate(), EFileError);
  Platform::Testing::ClearFileFailures();
  EXPECT_FALSE(Manager.IsUpdating());
  ExpectLayout(Manager, {{0, 64, 40000}, {1, 40064, 100}});
  EXPECT_EQ(File->GetSize(), static_cast<std::int64_t>(Before.size()));
  EXPECT_EQ(File.ReadBlock(Manager, 1), Content(1, 100));
  // The first 20 bytes of block 0, which cover the lost "pending" write, are not checked.
  EXPECT_EQ(File.ReadBlock(Manager, 0).substr(20), Content(0, 40000).substr(20));
}

// A write failure during the commit's copies raises, but the commit has already taken effect in
// the table.
TEST_F(BlockManagerTest, AFailedCopyInTheCommitIsReported) {
  TBlockFile File;
  TBlockManager Manager(&File.File(), false, false);
  MakeSeven(File, Manager);
  Manager.BeginUpdate();
  Manager.DeleteBlock(1);
  Platform::Testing::InjectFileFailure(TFileService::Write, EIO);
  EXPECT_THROW(Manager.EndUpdate(), EFileError);
  Platform::Testing::ClearFileFailures();
  EXPECT_FALSE(Manager.IsUpdating());
  // The table is the committed new layout, counted right.
  EXPECT_FALSE(Manager.HasBlock(1));
  // Eight blocks minus block 1, with no pending or deleted marks left.
  EXPECT_EQ(Manager.GetBlockCount(), 7);
  for (const TBlockInfo& Entry : *Manager.GetBlockInfoTable())
    EXPECT_FALSE(Entry.IsChanged() || Entry.IsDeleted());
  Manager.BeginUpdate(); // usable again
  Manager.CancelUpdate();
}

// The read that copies block 0's 40000 bytes fails; the table still holds the new layout, block 1
// at 0 and block 0 at 100, with no pending change.
TEST_F(BlockManagerTest, AFailedCopyOfBlockZeroLeavesItCommitted) {
  TBlockFile File;
  TBlockManager Manager(&File.File(), true, true);
  EXPECT_TRUE(Manager.AddBlock(40000));
  File.WriteBlock(Manager, 0, Content(0, 40000));
  Manager.BeginUpdate();
  EXPECT_EQ(ValueOr(Manager.AddBlock(100), -1), 1);
  Platform::Testing::InjectFileFailure(TFileService::Read, EIO);
  EXPECT_THROW(Manager.EndUpdate(), EFileError);
  Platform::Testing::ClearFileFailures();
  EXPECT_FALSE(Manager.IsUpdating());
  ExpectLayout(Manager, {{1, 0, 100}, {0, 100, 40000}});
  EXPECT_FALSE(Manager.GetBlockInfo(0).IsChanged());
}

// A 10-byte header plus a 10-byte block; the update grows the file by 1000.
TEST_F(BlockManagerTest, DestroyingTheManagerCancelsItsUpdate) {
  TBlockFile File(std::string(10, 'x'));
  {
    TBlockManager Manager(&File.File(), false, false);
    EXPECT_TRUE(Manager.AddBlock(10));
    Manager.BeginUpdate();
    EXPECT_TRUE(Manager.AddBlock(1000));
    EXPECT_EQ(File->GetSize(), 1020);
  }
  // Destroying the manager mid-update cancels it, truncating the file back to 20 bytes and
  // releasing the lock so that the read below works.
  EXPECT_EQ(File->GetSize(), 20);
  char Byte;
  File->Read(0, &Byte, 1); // unlocked again
}
