#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TranslationImpl {

// A set of byte strings, looked up, added and removed, never walked: the
// identifiers of a project's texts and messages. The keys stand one after the
// other in one block (each after its length), and the table holds 4-byte
// offsets into it, open-addressed: tens of thousands of short keys take
// about 10 bytes each in place of a heap node of 64 bytes and a bucket.
// A removed key's bytes stay in the block until the next rebuild, which
// comes when the table grows or the removed bytes outweigh the kept ones.
// THash is a parameter for the test, which makes keys collide.
template <class THash = std::hash<std::string_view>> class TKeySet {
public:
  bool Contains(std::string_view Key) const { return MSlots.empty() ? false : Find(Key).second; }

  // False when the key was there already.
  bool Insert(std::string_view Key) {
    if ((MCount + MErased + 1) * 4 > MSlots.size() * 3)
      Rebuild(MCount + 1);
    const auto [Slot, Found] = Find(Key);
    if (Found)
      return false;
    if (MSlots[Slot] == Erased)
      --MErased;
    MSlots[Slot] = Append(Key);
    ++MCount;
    return true;
  }

  // False when the key was not there.
  bool Erase(std::string_view Key) {
    if (MSlots.empty())
      return false;
    const auto [Slot, Found] = Find(Key);
    if (!Found)
      return false;
    MGarbage += StoredSize(KeyAt(MSlots[Slot]).size());
    MSlots[Slot] = Erased;
    ++MErased;
    --MCount;
    if (MGarbage > MinGarbage && MGarbage * 2 > MBlock.size())
      Rebuild(MCount);
    return true;
  }

  std::size_t Size() const { return MCount; }
  // The bytes of the table and of the block of keys, as taken from the heap.
  std::size_t GetHeldBytes() const {
    return MSlots.capacity() * sizeof(std::uint32_t) + MBlock.capacity();
  }

private:
  // Slot values: none yet, a removed key, and otherwise the key's offset in
  // the block plus First.
  static constexpr std::uint32_t Empty = 0;
  static constexpr std::uint32_t Erased = 1;
  static constexpr std::uint32_t First = 2;
  static constexpr std::size_t MinSlots = 16;
  // Removed bytes below this are not worth a rebuild.
  static constexpr std::size_t MinGarbage = 4096;

  static std::size_t StoredSize(std::size_t Length) {
    std::size_t Size = Length + 1;
    for (; Length >= 0x80; Length >>= 7)
      ++Size;
    return Size;
  }

  std::string_view KeyAt(std::uint32_t Value) const { return KeyIn(MBlock.data(), Value); }

  // The key whose length starts at the slot value's offset in Block: the
  // length in 7-bit groups, lowest first, the high bit set on all but the last.
  static std::string_view KeyIn(const char* Block, std::uint32_t Value) {
    const char* Next = Block + (Value - First);
    std::size_t Length = 0;
    for (int Shift = 0;; Shift += 7) {
      const auto Byte = static_cast<unsigned char>(*Next++);
      Length |= static_cast<std::size_t>(Byte & 0x7F) << Shift;
      if ((Byte & 0x80) == 0)
        break;
    }
    return std::string_view(Next, Length);
  }

  // The key at the end of the block; its slot value.
  std::uint32_t Append(std::string_view Key) {
    const std::size_t Offset = MBlock.size();
    if (Offset + StoredSize(Key.size()) > std::size_t{UINT32_MAX} - First)
      throw std::bad_alloc();
    for (std::size_t Length = Key.size();; Length >>= 7) {
      const auto Byte = static_cast<char>(Length & 0x7F);
      if (Length < 0x80) {
        MBlock.push_back(Byte);
        break;
      }
      MBlock.push_back(static_cast<char>(Byte | 0x80));
    }
    MBlock.append(Key);
    return static_cast<std::uint32_t>(Offset + First);
  }

  // The key's slot and true, or the slot where it would go and false: the
  // first removed one on its way, else the empty one that ends the search.
  // The table has an empty slot.
  std::pair<std::size_t, bool> Find(std::string_view Key) const {
    const std::size_t Mask = MSlots.size() - 1;
    std::size_t Slot = THash{}(Key)&Mask;
    std::size_t FreeSlot = MSlots.size();
    for (;; Slot = (Slot + 1) & Mask) {
      const std::uint32_t Value = MSlots[Slot];
      if (Value == Empty)
        return {FreeSlot < MSlots.size() ? FreeSlot : Slot, false};
      if (Value == Erased) {
        if (FreeSlot == MSlots.size())
          FreeSlot = Slot;
      } else if (KeyAt(Value) == Key) {
        return {Slot, true};
      }
    }
  }

  // A table for Count keys at most half full, and a block of the kept keys
  // only, in their order in the old table.
  void Rebuild(std::size_t Count) {
    std::size_t Size = MinSlots;
    while (Size < Count * 2)
      Size *= 2;
    std::vector<std::uint32_t> Slots(Size, Empty);
    std::string Block;
    Block.reserve(MBlock.size() - MGarbage);
    std::swap(MSlots, Slots);
    std::swap(MBlock, Block);
    const std::size_t Mask = Size - 1;
    for (const std::uint32_t Old : Slots) {
      if (Old < First)
        continue;
      const char* const Start = Block.data() + (Old - First);
      const std::string_view Key = KeyIn(Block.data(), Old);
      std::size_t Slot = THash{}(Key)&Mask;
      while (MSlots[Slot] != Empty)
        Slot = (Slot + 1) & Mask;
      const std::size_t Offset = MBlock.size();
      MBlock.append(Start, static_cast<std::size_t>(Key.data() + Key.size() - Start));
      MSlots[Slot] = static_cast<std::uint32_t>(Offset + First);
    }
    MErased = 0;
    MGarbage = 0;
  }

  std::vector<std::uint32_t> MSlots;
  std::string MBlock;
  std::size_t MCount = 0;
  std::size_t MErased = 0;
  // Bytes of removed keys still in the block.
  std::size_t MGarbage = 0;
};

} // namespace TranslationImpl
