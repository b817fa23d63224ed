// The flat set of text and message identifiers: inserts, look-ups and
// removals answer as a tree of the same keys does, through growth, colliding
// hashes, removed slots and rebuilds of the block of keys.
#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Impl/KeySet.h"

namespace {

using TranslationImpl::TKeySet;

// Every key in one chain.
struct TSameHash {
  std::size_t operator()(std::string_view) const { return 5; }
};
// Keys in few chains that run into one another.
struct TFewHashes {
  std::size_t operator()(std::string_view Key) const { return Key.size() % 3; }
};

enum class TStep { Insert, Erase, Contains };
struct TCase {
  TStep Step;
  std::string Key;
  bool Expected;
};

template <class TSet> void RunSteps(const std::vector<TCase>& Cases) {
  TSet Set;
  std::size_t Count = 0;
  for (const TCase& Case : Cases) {
    switch (Case.Step) {
    case TStep::Insert:
      EXPECT_EQ(Set.Insert(Case.Key), Case.Expected) << "insert " << Case.Key;
      Count += Case.Expected ? 1 : 0;
      break;
    case TStep::Erase:
      EXPECT_EQ(Set.Erase(Case.Key), Case.Expected) << "erase " << Case.Key;
      Count -= Case.Expected ? 1 : 0;
      break;
    case TStep::Contains:
      EXPECT_EQ(Set.Contains(Case.Key), Case.Expected) << "contains " << Case.Key;
      break;
    }
    EXPECT_EQ(Set.Size(), Count);
  }
}

const std::string MiddleKey(200, 'M');
const std::string LongKey(300, 'K');
const std::string LongerKey = std::string(300, 'K') + "2";

const std::vector<TCase> Steps = {
    {TStep::Contains, "TEXT1", false},
    {TStep::Erase, "TEXT1", false},
    {TStep::Insert, "TEXT1", true},
    {TStep::Insert, "TEXT1", false},
    {TStep::Contains, "TEXT1", true},
    {TStep::Contains, "TEXT", false},
    {TStep::Contains, "TEXT11", false},
    {TStep::Contains, "text1", false},
    {TStep::Insert, "", true},
    {TStep::Contains, "", true},
    {TStep::Insert, LongKey, true},
    {TStep::Contains, LongKey, true},
    {TStep::Contains, LongerKey, false},
    {TStep::Insert, LongerKey, true},
    {TStep::Insert, MiddleKey, true},
    {TStep::Contains, MiddleKey, true},
    {TStep::Contains, std::string(128, 'M'), false},
    {TStep::Insert, std::string("A\0B", 3), true},
    {TStep::Contains, "A", false},
    {TStep::Contains, std::string("A\0B", 3), true},
    {TStep::Erase, "TEXT1", true},
    {TStep::Contains, "TEXT1", false},
    {TStep::Erase, "TEXT1", false},
    {TStep::Insert, "TEXT2", true},
    {TStep::Insert, "TEXT1", true},
    {TStep::Contains, "TEXT2", true},
    {TStep::Erase, "", true},
    {TStep::Contains, "", false},
    {TStep::Erase, LongKey, true},
    {TStep::Contains, LongerKey, true},
    {TStep::Contains, LongKey, false},
};

TEST(KeySetTest, AnswersEachStepWithAnyHash) {
  RunSteps<TKeySet<>>(Steps);
  RunSteps<TKeySet<TSameHash>>(Steps);
  RunSteps<TKeySet<TFewHashes>>(Steps);
}

// Keys whose lengths lie on each side of where a stored length takes one
// more byte (128 and 16,384 bytes): each is found by its own bytes only, a
// second insert of it is refused, and so it stays after the table grows and
// its block is rebuilt, and after the keys beside it in the block are gone.
template <class TSet> void KeysAtLengthBoundaries() {
  const std::size_t Lengths[] = {0, 1, 127, 128, 129, 16383, 16384, 16385};
  std::vector<std::string> Keys;
  for (const std::size_t Length : Lengths) {
    std::string Key(Length, 'k');
    for (std::size_t Index = 0; Index < Length; ++Index)
      Key[Index] = static_cast<char>('a' + (Index * 7 + Length) % 26);
    Keys.push_back(Key);
  }
  TSet Set;
  for (const std::string& Key : Keys)
    ASSERT_TRUE(Set.Insert(Key)) << Key.size();
  const auto AllFound = [&](const char* When) {
    for (const std::string& Key : Keys) {
      EXPECT_TRUE(Set.Contains(Key)) << Key.size() << " " << When;
      EXPECT_FALSE(Set.Insert(Key)) << Key.size() << " " << When;
      if (Key.empty())
        continue;
      // The same length with its last byte changed, and one byte shorter.
      std::string Other = Key;
      Other.back() = Other.back() == 'z' ? 'y' : 'z';
      EXPECT_FALSE(Set.Contains(Other)) << Key.size() << " " << When;
      // (No key is another's start: each length begins its letters elsewhere.)
      if (Key.size() > 1) {
        EXPECT_FALSE(Set.Contains(std::string_view(Key).substr(0, Key.size() - 1)))
            << Key.size() << " " << When;
      }
    }
    EXPECT_EQ(Set.Size(), Keys.size()) << When;
  };
  AllFound("after the inserts");
  // Enough further keys for the table to grow: the block is rebuilt.
  for (int Number = 0; Number < 200; ++Number)
    ASSERT_TRUE(Set.Insert("TEXT" + std::to_string(Number)));
  for (int Number = 0; Number < 200; ++Number)
    ASSERT_TRUE(Set.Erase("TEXT" + std::to_string(Number)));
  AllFound("after a rebuild");
  // Every other key removed and all inserted again.
  for (std::size_t Index = 0; Index < Keys.size(); Index += 2)
    ASSERT_TRUE(Set.Erase(Keys[Index])) << Keys[Index].size();
  for (std::size_t Index = 0; Index < Keys.size(); Index += 2)
    EXPECT_FALSE(Set.Contains(Keys[Index])) << Keys[Index].size();
  for (std::size_t Index = 0; Index < Keys.size(); Index += 2)
    ASSERT_TRUE(Set.Insert(Keys[Index])) << Keys[Index].size();
  AllFound("after removals");
}

TEST(KeySetTest, KeysOnEachSideOfALengthsByteBoundary) {
  KeysAtLengthBoundaries<TKeySet<>>();
  KeysAtLengthBoundaries<TKeySet<TSameHash>>();
}

// Many keys inserted, some removed and inserted again, with any hash: the
// table grows, removed slots are taken again, and the block of keys is
// rebuilt once removed keys outweigh the kept ones; a tree of the same keys
// gives every answer.
template <class TSet> void CompareWithTree(int Keys, unsigned Seed) {
  std::mt19937 Random(Seed);
  std::uniform_int_distribution<int> Number(0, Keys * 2);
  std::uniform_int_distribution<int> Action(0, 2);
  TSet Set;
  std::set<std::string> Expected;
  for (int Step = 0; Step < Keys * 6; ++Step) {
    const std::string Key = "MESSAGE" + std::to_string(Number(Random));
    if (Action(Random) == 0)
      ASSERT_EQ(Set.Erase(Key), Expected.erase(Key) == 1) << Key;
    else
      ASSERT_EQ(Set.Insert(Key), Expected.insert(Key).second) << Key;
    ASSERT_EQ(Set.Size(), Expected.size());
  }
  for (int Value = -1; Value <= Keys * 2 + 1; ++Value) {
    const std::string Key = "MESSAGE" + std::to_string(Value);
    EXPECT_EQ(Set.Contains(Key), Expected.count(Key) == 1) << Key;
  }
  // Everything removed: nothing is found, and the set fills again.
  for (const std::string& Key : Expected)
    ASSERT_TRUE(Set.Erase(Key)) << Key;
  EXPECT_EQ(Set.Size(), 0u);
  for (const std::string& Key : Expected)
    EXPECT_FALSE(Set.Contains(Key)) << Key;
  for (const std::string& Key : Expected)
    EXPECT_TRUE(Set.Insert(Key)) << Key;
  EXPECT_EQ(Set.Size(), Expected.size());
}

TEST(KeySetTest, AnswersAsATreeOfTheSameKeys) {
  CompareWithTree<TKeySet<>>(20000, 1);
  CompareWithTree<TKeySet<TFewHashes>>(600, 2);
  CompareWithTree<TKeySet<TSameHash>>(300, 3);
}

// Removing and inserting keys again and again holds no more than the keys in
// the set need: removed keys' bytes go at a rebuild.
TEST(KeySetTest, RemovedKeysDoNotAccumulate) {
  TKeySet<> Set;
  for (int Number = 0; Number < 1000; ++Number)
    Set.Insert("TEXT" + std::to_string(Number));
  const std::size_t Held = Set.GetHeldBytes();
  for (int Round = 1; Round <= 200; ++Round) {
    for (int Number = 0; Number < 1000; Number += 10) {
      ASSERT_TRUE(Set.Erase("TEXT" + std::to_string(Number + (Round - 1) * 1000)));
      ASSERT_TRUE(Set.Insert("TEXT" + std::to_string(Number + Round * 1000)));
    }
  }
  EXPECT_EQ(Set.Size(), 1000u);
  EXPECT_LE(Set.GetHeldBytes(), Held * 3);
  // One key removed and put back again and again takes its removed slot
  // each time, while its bytes go to the end of the block.
  for (int Round = 0; Round < 100000; ++Round) {
    ASSERT_TRUE(Set.Erase("TEXT200500"));
    ASSERT_TRUE(Set.Insert("TEXT200500"));
  }
  EXPECT_EQ(Set.Size(), 1000u);
  EXPECT_TRUE(Set.Contains("TEXT200500"));
  EXPECT_LE(Set.GetHeldBytes(), Held * 3);
}

// Twenty thousand identifiers as a project holds them take a small part of
// what a set of strings in nodes of the heap takes (about 72 bytes each).
TEST(KeySetTest, HoldsIdentifiersCompactly) {
  TKeySet<> Set;
  for (int Number = 1; Number <= 20000; ++Number)
    ASSERT_TRUE(Set.Insert("TEXT" + std::to_string(Number)));
  EXPECT_LE(Set.GetHeldBytes(), std::size_t{20000} * 24);
}

} // namespace
