// A block table read from a file, as hostile as the file: the manager either
// refuses it with its error or works on it, and then an update over the table
// (add, grow, shrink, delete, commit) keeps every block inside the file,
// apart from every other, and with the bytes it held.
//
// Input: flags (bit 0 fixed last block, bit 1 carry block 0), file size
// (u16), entry count n (u32), n entries of 15 bytes as a table block stores
// them (ID u32, position u48, size u32, flag u8), then bytes that pick the
// operations.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Include/Cpp/FileUtils/BlockManager.h"
#include "Include/Cpp/FileUtils/File.h"
#include "tests/support/ScratchFile.h"

namespace {

std::uint64_t Little(const std::uint8_t* Data, int Bytes) {
  std::uint64_t Value = 0;
  for (int Byte = Bytes - 1; Byte >= 0; --Byte)
    Value = Value << 8 | Data[Byte];
  return Value;
}

const std::string& ScratchFile() {
  static const TestSupport::TScratchFile Scratch("blocktable-fuzz-");
  return Scratch.Path();
}

char ByteOf(std::int32_t ID, std::int64_t Offset) {
  return static_cast<char>((std::int64_t(ID) * 131 + Offset * 7 + Offset / 251) & 0xFF);
}

std::string Pattern(std::int32_t ID, std::int64_t Size) {
  std::string Bytes(static_cast<std::size_t>(Size), '\0');
  for (std::int64_t Offset = 0; Offset < Size; ++Offset)
    Bytes[static_cast<std::size_t>(Offset)] = ByteOf(ID, Offset);
  return Bytes;
}

void Require(bool Condition) {
  if (!Condition)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 7)
    return 0;
  const bool Fixed = Data[0] & 1;
  const bool Carry = Data[0] & 2;
  const std::int64_t FileSize = static_cast<std::int64_t>(Little(Data + 1, 2));
  const std::uint64_t Count = Little(Data + 3, 4);
  std::size_t At = 7;
  // A reader bounds the count by the bytes that can hold the entries.
  if (Count > (Size - At) / 15)
    return 0;

  std::remove(ScratchFile().c_str());
  FileUtils::TFile File(FileUtils::TFileName(ScratchFile()), FileUtils::TFile::OPEN_READ_WRITE,
                        FileUtils::TFile::SHARE_NONE);
  if (FileSize > 0)
    Require(static_cast<bool>(File.SetSize(FileSize)));

  std::unique_ptr<FileUtils::TBlockInfoTable> Table(new FileUtils::TBlockInfoTable);
  Table->reserve(static_cast<std::size_t>(Count));
  try {
    for (std::uint64_t Entry = 0; Entry < Count; ++Entry, At += 15)
      Table->push_back(
          FileUtils::CheckedBlockInfo(static_cast<std::int64_t>(Little(Data + At, 4)),
                                      static_cast<std::int64_t>(Little(Data + At + 4, 6)),
                                      static_cast<std::int64_t>(Little(Data + At + 10, 4))));
  } catch (const FileUtils::EBlockManagerError&) {
    return 0;
  }
  std::vector<FileUtils::TBlockInfo> Before(Table->begin(), Table->end());

  std::unique_ptr<FileUtils::TBlockManager> Manager;
  try {
    Manager = std::make_unique<FileUtils::TBlockManager>(&File, Table.release(), Fixed, Carry);
  } catch (const FileUtils::EBlockManagerError&) {
    return 0;
  }

  // The owner's bytes in every block.
  for (const FileUtils::TBlockInfo& Entry : Before)
    Require(static_cast<bool>(
        File.Write(Entry.GetPosition(), Pattern(Entry.GetID(), Entry.GetSize()))));

  const auto Pick = [&](std::size_t Index) { return At + Index < Size ? Data[At + Index] : 0; };
  const auto Live = [&](std::size_t Choice, bool MayBeZero) -> std::int32_t {
    std::vector<std::int32_t> IDs;
    for (const FileUtils::TBlockInfo& Entry : Before)
      if (Manager->HasBlock(Entry.GetID()) && !Manager->GetBlockInfo(Entry.GetID()).IsDeleted() &&
          (MayBeZero || !Fixed || Entry.GetID() != Before.front().GetID()))
        IDs.push_back(Entry.GetID());
    return IDs.empty() ? -1 : IDs[Choice % IDs.size()];
  };

  std::vector<std::int64_t> Kept(Before.size());
  for (std::size_t Index = 0; Index < Before.size(); ++Index)
    Kept[Index] = Before[Index].GetSize();
  const auto KeepAtMost = [&](std::int32_t ID, std::int64_t Bytes) {
    for (std::size_t Index = 0; Index < Before.size(); ++Index)
      if (Before[Index].GetID() == ID)
        Kept[Index] = std::min(Kept[Index], Bytes);
  };

  try {
    Manager->BeginUpdate();
    Manager->AddBlock(1 + Pick(0) % 64).Ignore();
    if (const std::int32_t Grown = Live(Pick(1), true); Grown >= 0)
      Manager->ResizeBlock(Grown, Manager->GetBlockInfo(Grown).GetCurrentSize() + 1 + Pick(2))
          .Ignore();
    if (const std::int32_t Shrunk = Live(Pick(3), true); Shrunk >= 0) {
      const std::int64_t NewSize = 1 + Manager->GetBlockInfo(Shrunk).GetCurrentSize() / 2;
      Manager->ResizeBlock(Shrunk, NewSize).Ignore();
      KeepAtMost(Shrunk, NewSize);
    }
    if (const std::int32_t Deleted = Live(Pick(4), false); Deleted >= 0 && Pick(5) % 2 == 0)
      Manager->DeleteBlock(Deleted);
    Manager->EndUpdate();
  } catch (const FileUtils::EBlockManagerError&) {
    // Only the IDs may run out: "Block ID address space used up."
    return 0;
  }

  // Every block inside the file, no two sharing a byte, old bytes carried.
  std::vector<std::pair<std::int64_t, std::int64_t>> Ranges;
  for (const FileUtils::TBlockInfo& Entry : *Manager->GetBlockInfoTable()) {
    Require(!Entry.IsChanged() && !Entry.IsDeleted());
    Require(Entry.GetPosition() >= 0 && Entry.GetSize() >= 1 &&
            Entry.GetPosition() + Entry.GetSize() <= File.GetSize());
    Ranges.emplace_back(Entry.GetPosition(), Entry.GetSize());
  }
  std::sort(Ranges.begin(), Ranges.end());
  for (std::size_t Index = 1; Index < Ranges.size(); ++Index)
    Require(Ranges[Index - 1].first + Ranges[Index - 1].second <= Ranges[Index].first);
  for (std::size_t Index = 0; Index < Before.size(); ++Index) {
    const std::int32_t ID = Before[Index].GetID();
    if (!Manager->HasBlock(ID) || (Fixed && !Carry && Index == 0))
      continue;
    const std::string Bytes = File.ReadString(Manager->GetBlockPosition(ID), Kept[Index]);
    Require(Bytes == Pattern(ID, Kept[Index]));
  }
  return 0;
}
