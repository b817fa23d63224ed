// Long random sequences of block operations, immediate and in (nested)
// updates that are committed or cancelled, against a plain model of the file:
// an unmanaged prefix followed by the live blocks in file order, each with the
// bytes its owner wrote. After every step the manager's table and, where the
// file is readable, every byte of the file are compared with the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/FileUtils/BlockFixture.h"
#include "tests/support/Results.h"

using BlockTest::MAX_ID;
using BlockTest::TBlockFile;
using FileUtils::EBlockManagerError;
using FileUtils::TBlockInfo;
using FileUtils::TBlockInfoTable;
using FileUtils::TBlockManager;
using Platform::Testing::TFileService;
using TestSupport::ValueOr;

namespace {

// A setup mode of the block manager, the size of the unmanaged or header prefix, and the random
// seed that makes each run reproducible.
struct TConfig {
  const char* Name;
  bool FixedLastBlock;
  bool MoveLastBlockData;
  std::int64_t Prefix;     // bytes in front of the first block that no block holds
  std::int64_t HeaderSize; // > 0: the prefix is the maximum-ID entry of a given table
  unsigned Seed;
};

// One live block as its owner sees it; bytes past Defined are unknown until FillUndefined writes
// them.
struct TBlock {
  std::int32_t ID;
  std::int64_t Size;
  std::string Bytes;    // what the owner wrote; valid up to Defined
  std::int64_t Defined; // bytes at the front whose content is known
};

// Order gives positions by summing sizes from the prefix, so the model has no stored positions to
// go stale.
struct TModel {
  std::vector<TBlock> Order;      // live blocks in file order
  std::set<std::int32_t> Table;   // every ID in the manager's table, deleted ones included
  // During an update, deleted IDs stay in Table and leave it only at the outermost commit, so they
  // cannot be handed out again before then.
  std::set<std::int32_t> Deleted; // deleted in the running update
  std::string Prefix;
};

class BlockModel : public testing::TestWithParam<TConfig> {
protected:
  void SetUp() override {
    const TConfig& Config = GetParam();
    MRandom.seed(Config.Seed);
    MModel.Prefix = RandomBytes(static_cast<std::size_t>(Config.Prefix));
    if (Config.HeaderSize > 0) {
      // An opened project file: the header is the maximum-ID entry at 0 and
      // block 0 lies behind it.
      const std::string BlockZero = RandomBytes(4);
      // The header becomes a block in the model, and Prefix is cleared below so Base is 0 and the
      // header's bytes are checked as block MAX_ID.
      MModel.Order.push_back(TBlock{MAX_ID, Config.HeaderSize, MModel.Prefix, Config.HeaderSize});
      MModel.Order.push_back(TBlock{0, 4, BlockZero, 4});
      MModel.Table = {0, MAX_ID};
      MFile = std::make_unique<TBlockFile>(MModel.Prefix + BlockZero);
      MModel.Prefix.clear();
      MHasMaxIDEntry = true;
      // The given table places the header at 0 with HeaderSize bytes and block 0 right behind it
      // with 4 bytes, matching the file written above.
      MManager = std::make_unique<TBlockManager>(
          &MFile->File(),
          new TBlockInfoTable{TBlockInfo(0, Config.HeaderSize, 4),
                              TBlockInfo(MAX_ID, 0, Config.HeaderSize)},
          Config.FixedLastBlock, Config.MoveLastBlockData);
    } else {
      MFile = std::make_unique<TBlockFile>(MModel.Prefix);
      MManager = std::make_unique<TBlockManager>(&MFile->File(), Config.FixedLastBlock,
                                                 Config.MoveLastBlockData);
      // In fixed-last-block mode the first block added gets ID 0 and stays last from then on.
      if (Config.FixedLastBlock)
        Add(RandomSize());
    }
  }

  // Clears any injected failure a fatal assertion left in place, so it cannot leak into the next
  // test.
  void TearDown() override { Platform::Testing::ClearFileFailures(); }

  // --- The model's rules --------------------------------------------------------------

  std::int64_t Base() const { return static_cast<std::int64_t>(MModel.Prefix.size()); }

  std::int64_t LayoutEnd() const {
    std::int64_t End = Base();
    for (const TBlock& Block : MModel.Order)
      End += Block.Size;
    return End;
  }

  std::int64_t PositionOf(std::size_t Index) const {
    std::int64_t Position = Base();
    for (std::size_t Before = 0; Before < Index; ++Before)
      Position += MModel.Order[Before].Size;
    return Position;
  }

  std::size_t IndexOf(std::int32_t ID) const {
    for (std::size_t Index = 0; Index < MModel.Order.size(); ++Index)
      if (MModel.Order[Index].ID == ID)
        return Index;
    ADD_FAILURE() << "block " << ID << " is not in the model";
    return 0;
  }

  bool HasMaxIDEntry() const {
    // The header entry counts only in the opened-project modes and only while MAX_ID is still the
    // largest ID in the table.
    return MHasMaxIDEntry && !MModel.Table.empty() && *MModel.Table.rbegin() == MAX_ID;
  }

  std::int32_t ExpectedNextID() const {
    // With table {0, 3, MAX_ID}, Last starts at MAX_ID, steps to 3 and gives 4; an empty table or
    // one holding only the header gives 0.
    if (MModel.Table.empty() || (HasMaxIDEntry() && MModel.Table.size() == 1))
      return 0;
    auto Last = MModel.Table.rbegin();
    if (HasMaxIDEntry())
      ++Last;
    return *Last + 1;
  }

  // Whether making Growth more bytes of room needs the file to grow.
  bool NeedsGrowth(std::int64_t Growth) {
    // Outside an update every growth request resizes the file, so any injected failure fails it.
    if (!MManager->IsUpdating())
      return true;
    // Inside an update the file only needs to grow past the larger of its size at BeginUpdate and
    // its current size.
    return LayoutEnd() + Growth > std::max(MOldFileSize, MFile->File().GetSize());
  }

  // --- Random choices -------------------------------------------------------------------

  std::string RandomBytes(std::size_t Size) {
    std::string Bytes(Size, '\0');
    for (char& Byte : Bytes)
      Byte = static_cast<char>(MRandom());
    return Bytes;
  }

  std::int64_t RandomSize() {
    // About 5% of sizes are 1 byte, 5% are 1000 to 3999 bytes, and the rest are 1 to 200 bytes.
    const unsigned Kind = MRandom() % 20;
    if (Kind == 0)
      return 1;
    if (Kind == 1)
      return 1000 + MRandom() % 3000;
    return 1 + MRandom() % 200;
  }

  bool Chance(unsigned Percent) { return MRandom() % 100 < Percent; }

  // A live block, or -1. Block 0 of the fixed-last-block mode and the
  // maximum-ID entry (a header, which its owner never removes) only when allowed.
  std::int32_t RandomBlock(bool ForRemoval) {
    // The header may be resized or written over but never removed, so it is offered only when the
    // block is not for removal.
    if (!ForRemoval && MModel.Table.count(MAX_ID) != 0 && Chance(10))
      return MAX_ID;
    std::vector<std::int32_t> IDs;
    for (const TBlock& Block : MModel.Order)
      if (!ForRemoval || (Block.ID != MAX_ID && !(GetParam().FixedLastBlock && Block.ID == 0)))
        IDs.push_back(Block.ID);
    return IDs.empty() ? -1 : IDs[MRandom() % IDs.size()];
  }

  // --- Operations, each applied to the manager and the model ------------------------------

  // The owner writes every byte whose content is not known.
  void FillUndefined() {
    // Writes go to each block's current model position, so this must run only when the file layout
    // matches the model.
    for (std::size_t Index = 0; Index < MModel.Order.size(); ++Index) {
      TBlock& Block = MModel.Order[Index];
      if (Block.Defined == Block.Size)
        continue;
      const std::string Fresh = RandomBytes(static_cast<std::size_t>(Block.Size - Block.Defined));
      ASSERT_TRUE(MFile->File().Write(PositionOf(Index) + Block.Defined, Fresh));
      Block.Bytes = Block.Bytes.substr(0, static_cast<std::size_t>(Block.Defined)) + Fresh;
      Block.Defined = Block.Size;
    }
  }

  void Place(std::size_t Index, std::int64_t Size) {
    const std::int32_t ID = ExpectedNextID();
    MModel.Order.insert(MModel.Order.begin() + static_cast<std::ptrdiff_t>(Index),
                        TBlock{ID, Size, std::string(), 0});
    MModel.Table.insert(ID);
    // During an update the bytes are left unknown, because writing them would change the file
    // before the commit, which CheckUntouched forbids.
    if (!MManager->IsUpdating())
      FillUndefined();
  }

  void Add(std::int64_t Size) {
    // Once block 0 exists in fixed-last-block mode, new blocks go in front of it so it stays last.
    const bool BeforeBlockZero = GetParam().FixedLastBlock && !MModel.Table.empty();
    const bool Fails = MFailGrowth && NeedsGrowth(Size);
    const std::int32_t Expected = Fails ? -1 : ExpectedNextID();
    // A failed add returns no ID, which ValueOr maps to -1, and then the model is left unchanged.
    ASSERT_EQ(ValueOr(MManager->AddBlock(Size), -1), Expected) << "AddBlock(" << Size << ")";
    if (!Fails)
      Place(BeforeBlockZero ? IndexOf(0) : MModel.Order.size(), Size);
  }

  void Insert(std::int32_t BeforeID, std::int64_t Size) {
    const bool Fails = MFailGrowth && NeedsGrowth(Size);
    const std::int32_t Expected = Fails ? -1 : ExpectedNextID();
    ASSERT_EQ(ValueOr(MManager->InsertBlock(BeforeID, Size), -1), Expected)
        << "InsertBlock(" << BeforeID << ", " << Size << ")";
    if (!Fails)
      Place(IndexOf(BeforeID), Size);
  }

  void Delete(std::int32_t ID) {
    MManager->DeleteBlock(ID);
    // Outside an update the ID leaves the table at once, so the next add can reuse it.
    MModel.Order.erase(MModel.Order.begin() + static_cast<std::ptrdiff_t>(IndexOf(ID)));
    if (MManager->IsUpdating())
      MModel.Deleted.insert(ID);
    else
      MModel.Table.erase(ID);
  }

  void DeleteList() {
    std::vector<std::int32_t> IDs;
    for (const TBlock& Block : MModel.Order)
      if (Block.ID != MAX_ID && (Block.ID != 0 || !GetParam().FixedLastBlock))
        if (Chance(30))
          IDs.push_back(Block.ID);
    std::shuffle(IDs.begin(), IDs.end(), MRandom);
    if (Chance(15)) {
      // A repeated or absent ID refuses the whole list.
      std::int32_t Bad = IDs.empty() || Chance(50) ? ExpectedNextID() + 7 : IDs.front();
      if (!MModel.Deleted.empty() && Chance(30))
        Bad = ExpectedNextID() + 3;
      IDs.insert(IDs.begin() + static_cast<std::ptrdiff_t>(MRandom() % (IDs.size() + 1)), Bad);
      EXPECT_THROW(MManager->DeleteBlocks(IDs), EBlockManagerError);
      return;
    }
    MManager->DeleteBlocks(IDs);
    for (const std::int32_t ID : IDs) {
      MModel.Order.erase(MModel.Order.begin() + static_cast<std::ptrdiff_t>(IndexOf(ID)));
      MModel.Deleted.insert(ID);
    }
  }

  void Resize(std::int32_t ID, std::int64_t NewSize) {
    TBlock& Block = MModel.Order[IndexOf(ID)];
    // Only growth can fail; shrinking always succeeds and keeps the block's front bytes.
    const bool Fails = MFailGrowth && NewSize > Block.Size && NeedsGrowth(NewSize - Block.Size);
    ASSERT_EQ(static_cast<bool>(MManager->ResizeBlock(ID, NewSize)), !Fails)
        << "ResizeBlock(" << ID << ", " << NewSize << ")";
    if (Fails)
      return;
    Block.Size = NewSize;
    // Growing leaves the new tail unknown, and shrinking clips the known part to the new size.
    Block.Defined = std::min(Block.Defined, NewSize);
    if (!MManager->IsUpdating())
      FillUndefined();
  }

  void Overwrite() {
    const std::int32_t ID = RandomBlock(false);
    if (ID < 0)
      return;
    const std::size_t Index = IndexOf(ID);
    TBlock& Block = MModel.Order[Index];
    // From is in [0, Size) and Length in [1, Size - From], so with Size 10 and From 7 the length
    // is 1 to 3.
    const std::int64_t From = MRandom() % Block.Size;
    const std::int64_t Length = 1 + MRandom() % (Block.Size - From);
    const std::string Bytes = RandomBytes(static_cast<std::size_t>(Length));
    ASSERT_TRUE(MFile->File().Write(PositionOf(Index) + From, Bytes));
    Block.Bytes.replace(static_cast<std::size_t>(From), static_cast<std::size_t>(Length), Bytes);
  }

  void Begin() {
    // Only the outermost BeginUpdate takes the snapshot, disk copy, file size and block-0 position
    // that later checks compare against.
    if (!MManager->IsUpdating()) {
      MSnapshot = MModel;
      MSnapshotDisk = MFile->Disk();
      MOldFileSize = MFile->File().GetSize();
      MBlockZeroPosition = GetParam().FixedLastBlock ? PositionOf(IndexOf(0)) : std::int64_t(-1);
    }
    MManager->BeginUpdate();
    ++MDepth;
  }

  void End() {
    MManager->EndUpdate();
    // Nested ends only lower the depth; the model applies deletions and the layout at the
    // outermost end only.
    if (--MDepth > 0)
      return;
    for (const std::int32_t ID : MModel.Deleted)
      MModel.Table.erase(ID);
    MModel.Deleted.clear();
    if (GetParam().FixedLastBlock && !GetParam().MoveLastBlockData) {
      // Block 0 is left for its owner: when it moved, its bytes stayed behind.
      if (PositionOf(IndexOf(0)) != MBlockZeroPosition)
        MModel.Order[IndexOf(0)].Defined = 0;
    }
    // Only bytes known before the commit can be checked; FillUndefined then writes the rest so
    // later checks can cover the whole file.
    CheckFile(/*OnlyDefined=*/true);
    FillUndefined();
  }

  void Cancel() {
    MManager->CancelUpdate();
    // A cancel at any depth is modelled as ending the whole update and returning to the outermost
    // snapshot.
    MDepth = 0;
    MModel = MSnapshot;
  }

  // --- Checks ------------------------------------------------------------------------------

  void CheckTable() {
    ASSERT_EQ(MManager->GetBlockCount(), static_cast<int>(MModel.Order.size()));
    std::int64_t Position = Base();
    for (const TBlock& Block : MModel.Order) {
      ASSERT_TRUE(MManager->HasBlock(Block.ID));
      const TBlockInfo Info = MManager->GetBlockInfo(Block.ID);
      ASSERT_FALSE(Info.IsDeleted()) << "block " << Block.ID;
      // Live blocks must lie back to back from Base in model order, with no gaps.
      ASSERT_EQ(Info.GetCurrentPosition(), Position) << "block " << Block.ID;
      ASSERT_EQ(Info.GetCurrentSize(), Block.Size) << "block " << Block.ID;
      Position += Block.Size;
    }
    for (const std::int32_t ID : MModel.Deleted) {
      ASSERT_TRUE(MManager->HasBlock(ID));
      ASSERT_TRUE(MManager->GetBlockInfo(ID).IsDeleted());
    }
    if (!MManager->IsUpdating()) {
      std::vector<std::int32_t> IDs;
      for (const TBlockInfo& Entry : *MManager->GetBlockInfoTable()) {
        // After a commit no entry may still be marked changed.
        ASSERT_FALSE(Entry.IsChanged());
        IDs.push_back(Entry.GetID());
      }
      // The table must list its IDs in ascending order, matching the model's sorted set.
      ASSERT_EQ(IDs, std::vector<std::int32_t>(MModel.Table.begin(), MModel.Table.end()));
    }
  }

  void CheckFile(bool OnlyDefined = false) {
    const std::string Disk = MFile->Disk();
    // The file is always exactly as long as the layout, so it shrinks once blocks are removed.
    ASSERT_EQ(static_cast<std::int64_t>(Disk.size()), LayoutEnd());
    ASSERT_EQ(Disk.substr(0, MModel.Prefix.size()), MModel.Prefix);
    std::size_t Position = MModel.Prefix.size();
    for (const TBlock& Block : MModel.Order) {
      const std::size_t Known = static_cast<std::size_t>(OnlyDefined ? Block.Defined : Block.Size);
      ASSERT_TRUE(Disk.compare(Position, Known, Block.Bytes, 0, Known) == 0)
          << "content of block " << Block.ID;
      Position += static_cast<std::size_t>(Block.Size);
    }
  }

  // During an update nothing has moved: the file still begins with what it
  // held at BeginUpdate (it can only have grown).
  void CheckUntouched() {
    const std::string Disk = TestSupport::ReadWholeFile(MFile->Path());
    ASSERT_GE(Disk.size(), MSnapshotDisk.size());
    ASSERT_TRUE(Disk.compare(0, MSnapshotDisk.size(), MSnapshotDisk) == 0)
        << "content moved before the commit";
  }

  void Step() {
    const unsigned Choice = MRandom() % 100;
    // In about 4% of steps the next file growth fails with ENOSPC, and the operation must fail
    // exactly when NeedsGrowth says it grows the file.
    MFailGrowth = Chance(4);
    if (MFailGrowth)
      Platform::Testing::InjectFileFailure(TFileService::Grow, ENOSPC);
    const bool Updating = MManager->IsUpdating();
    // The shares are: add 18%, insert 12%, delete 12%, resize 16%, a delete list or write-over 6%,
    // write-over outside updates 6%, begin 10%, end 14% and cancel 6%.
    if (Choice < 18) {
      Add(RandomSize());
    } else if (Choice < 30) {
      const std::int32_t Before = RandomBlock(false);
      if (Before >= 0)
        Insert(Before, RandomSize());
    } else if (Choice < 42) {
      const std::int32_t ID = RandomBlock(true);
      if (ID >= 0)
        Delete(ID);
    } else if (Choice < 58) {
      const std::int32_t ID = RandomBlock(false);
      if (ID >= 0)
        Resize(ID, RandomSize());
    } else if (Choice < 64) {
      if (Updating)
        DeleteList();
      else
        Overwrite();
    } else if (Choice < 70) {
      if (!Updating)
        Overwrite();
    } else if (Choice < 80) {
      Begin();
    } else if (Choice < 94) {
      if (Updating)
        End();
    } else {
      if (Updating)
        Cancel();
    }
    // The failure must be cleared before the checks, or reading the file back could hit it.
    Platform::Testing::ClearFileFailures();
    MFailGrowth = false;
    CheckTable();
    if (MManager->IsUpdating())
      CheckUntouched();
    else
      CheckFile();
  }

  std::mt19937 MRandom;
  std::unique_ptr<TBlockFile> MFile;
  std::unique_ptr<TBlockManager> MManager;
  TModel MModel, MSnapshot;
  std::string MSnapshotDisk;
  // File size at the outermost BeginUpdate, the floor NeedsGrowth uses during the update.
  std::int64_t MOldFileSize = 0;
  std::int64_t MBlockZeroPosition = -1;
  bool MHasMaxIDEntry = false;
  bool MFailGrowth = false;
  // Nesting depth of BeginUpdate calls not yet ended.
  int MDepth = 0;
};

TEST_P(BlockModel, LongRandomSequencesKeepTheFileAsTheModelSays) {
  // The loop stops at the first fatal failure, since later steps would run on a model that no
  // longer matches.
  for (int Index = 0; Index < 1500 && !HasFatalFailure(); ++Index) {
    SCOPED_TRACE("step " + std::to_string(Index));
    Step();
  }
  // Any update still open is committed so the final checks see the settled file.
  while (MManager->IsUpdating() && !HasFatalFailure())
    End();
  CheckTable();
  CheckFile();
}

// Each mode runs under its own seed; the 129-byte header tests a size that does not divide evenly.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlockModel,
    testing::Values(TConfig{"Plain", false, false, 0, 0, 1},
                    TConfig{"PlainWithPrefix", false, false, 100, 0, 2},
                    TConfig{"NewProjectFile", true, false, 256, 0, 3},
                    TConfig{"NewProjectFileCarried", true, true, 256, 0, 4},
                    TConfig{"OpenedProjectFile", true, false, 256, 256, 5},
                    TConfig{"OpenedProjectFileCarried", true, true, 129, 129, 6},
                    TConfig{"PlainWithHeaderEntry", false, false, 40, 40, 7},
                    TConfig{"PlainSecondSeed", false, false, 0, 0, 8}),
    [](const testing::TestParamInfo<TConfig>& Info) { return Info.param.Name; });

} // namespace
