// The owning list of the model's items: what it deletes and when, and that
// an entry's bookkeeping stays with its item.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Impl/ItemList.h"

namespace {

// An item that records, as it goes, its name and how many entries its list
// still had.
struct TProbe;
// The typedef comes before TProbe's definition because each probe holds a reference to its own
// list type.
typedef TranslationImpl::TItemList<TProbe> TProbeList;

struct TProbe {
  TProbe(std::string Name, std::vector<std::string>& Log, const TProbeList& List)
      : Name(std::move(Name)), Log(Log), List(List) {}
  // Logs the name together with the list's count at the moment of deletion, so the log shows
  // whether the entry left the list before its item was deleted.
  ~TProbe() { Log.push_back(Name + "/" + std::to_string(List.Count())); }
  std::string Name;
  std::vector<std::string>& Log;
  const TProbeList& List;
};

std::vector<std::string> Names(const TProbeList& List) {
  std::vector<std::string> Result;
  for (int Index = 0; Index < List.Count(); ++Index)
    Result.push_back(List.Get(Index)->Name);
  return Result;
}

struct TNumbered {
  int Number = -1;
};

// "b/2" in the log means the list already had two entries when b was deleted, so the entry was
// removed first. The safe copy taken earlier then reads as null.
TEST(ItemListTest, ErasingDeletesTheItemAfterItsEntryLeftAndCopiesSeeItGo) {
  std::vector<std::string> Log;
  TProbeList List;
  for (const char* Name : {"a", "b", "c"})
    List.Append(new TProbe(Name, Log, List));
  // Copy is taken before Erase, so it shows whether outstanding pointers see the deletion.
  const Memory::TSafePointer<TProbe> Copy = List.Get(1);

  List.Erase(1);

  EXPECT_EQ(Log, std::vector<std::string>{"b/2"});
  EXPECT_TRUE(Copy.IsNull());
  EXPECT_EQ(Names(List), (std::vector<std::string>{"a", "c"}));
}

TEST(ItemListTest, ClearingAndEndingDeleteEveryItemInOrderFromAnEmptiedList) {
  std::vector<std::string> Log;
  {
    TProbeList List;
    for (const char* Name : {"a", "b"})
      List.Append(new TProbe(Name, Log, List));
    // Both log entries end in "/0": every entry is removed before any item is deleted, and items
    // are deleted in list order.
    List.Clear();
    EXPECT_EQ(Log, (std::vector<std::string>{"a/0", "b/0"}));
    EXPECT_TRUE(List.IsEmpty());
    for (const char* Name : {"c", "d"})
      List.Append(new TProbe(Name, Log, List));
  }
  // c and d are logged with count 0 when List goes out of scope, so destruction empties the list
  // first just as Clear does.
  EXPECT_EQ(Log, (std::vector<std::string>{"a/0", "b/0", "c/0", "d/0"}));
}

TEST(ItemListTest, InsertingSwappingAndReversingCarryTheBookkeepingWithItsItem) {
  // The second template argument adds fields to each entry. A fresh entry's Number is the -1
  // default of TNumbered.
  TranslationImpl::TItemList<std::string, TNumbered> List;
  List.Append(new std::string("one")).Number = 1;
  List.Append(new std::string("three")).Number = 3;
  TranslationImpl::TItemList<std::string, TNumbered>::TEntry& Inserted =
      List.Insert(1, new std::string("two"));
  EXPECT_EQ(Inserted.Number, -1);
  Inserted.Number = 2;
  List.Insert(0, new std::string("zero")).Number = 0;

  // Before the swap the order is zero=0, one=1, two=2, three=3. Swap(0, 3) gives three, one, two,
  // zero, and reversing from index 1 gives three, zero, two, one, each with its own Number.
  List.Swap(0, 3);
  std::reverse(List.begin() + 1, List.end());

  std::vector<std::string> Seen;
  for (const auto& Entry : List)
    Seen.push_back(**Entry.Item + "=" + std::to_string(Entry.Number));
  EXPECT_EQ(Seen, (std::vector<std::string>{"three=3", "zero=0", "two=2", "one=1"}));
  EXPECT_EQ(*List.Back(), "one");
}

} // namespace
