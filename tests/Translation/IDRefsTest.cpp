// The set of IDRef numbers in use and the registries of items by number:
// numbers near the ones the project hands out and numbers anywhere else that
// a file may carry.
#include <climits>
#include <map>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Impl/IDRefs.h"

namespace {

using TranslationImpl::TIDRefPlaces;
using TranslationImpl::TIDRefRegistry;
using TranslationImpl::TIDRefSet;

TEST(IDRefsTest, HoldsEveryNumberOnceAndOnlyThoseGiven) {
  const int Numbers[] = {1,       2,       63,      64, 65, 1000,   1048575,
                         1048576, 1048577, INT_MAX, 0,  -1, INT_MIN};
  TIDRefSet Set;
  for (const int Number : Numbers) {
    EXPECT_FALSE(Set.Contains(Number)) << Number;
    EXPECT_TRUE(Set.Insert(Number)) << Number;
    EXPECT_FALSE(Set.Insert(Number)) << Number;
    EXPECT_TRUE(Set.Contains(Number)) << Number;
  }
  for (const int Absent : {3, 62, 66, 999, 1048574, 1048578, INT_MAX - 1, -2, INT_MIN + 1})
    EXPECT_FALSE(Set.Contains(Absent)) << Absent;
  for (const int Number : Numbers) {
    Set.Erase(Number);
    EXPECT_FALSE(Set.Contains(Number)) << Number;
    Set.Erase(Number);
    EXPECT_TRUE(Set.Insert(Number)) << Number;
  }
}

// Inserts and erases in any order answer as a tree of the same numbers does.
TEST(IDRefsTest, AnswersAsATreeOfTheSameNumbers) {
  std::mt19937 Random(7);
  std::uniform_int_distribution<int> Near(-3, 5000);
  std::uniform_int_distribution<int> Far(1048000, 1049000);
  std::set<int> Expected;
  TIDRefSet Set;
  for (int Step = 0; Step < 20000; ++Step) {
    const int Number = Step % 4 == 0 ? Far(Random) : Near(Random);
    if (Step % 3 == 0) {
      Set.Erase(Number);
      Expected.erase(Number);
    } else {
      EXPECT_EQ(Set.Insert(Number), Expected.insert(Number).second) << Number;
    }
  }
  for (int Number = -3; Number <= 5000; ++Number)
    ASSERT_EQ(Set.Contains(Number), Expected.count(Number) != 0) << Number;
  for (int Number = 1048000; Number <= 1049000; ++Number)
    ASSERT_EQ(Set.Contains(Number), Expected.count(Number) != 0) << Number;
}

// Two kinds share the places: each finds its own items only, whatever is
// added and erased in between, as trees of the same items would.
TEST(IDRefsTest, RegistriesOfTwoKindsFindTheirOwnItemsOnly) {
  TIDRefPlaces Places;
  TIDRefRegistry<std::string> Texts;
  TIDRefRegistry<std::string> Forms;
  std::map<int, std::string> ExpectedTexts;
  std::map<int, std::string> ExpectedForms;
  std::mt19937 Random(11);
  std::uniform_int_distribution<int> Near(-2, 3000);
  std::uniform_int_distribution<int> Far(INT_MAX - 50, INT_MAX);
  for (int Step = 0; Step < 20000; ++Step) {
    const int IDRef = Step % 5 == 0 ? Far(Random) : Near(Random);
    const bool Used = ExpectedTexts.count(IDRef) != 0 || ExpectedForms.count(IDRef) != 0;
    const bool AsText = Step % 2 == 0;
    auto& Registry = AsText ? Texts : Forms;
    auto& Expected = AsText ? ExpectedTexts : ExpectedForms;
    if (!Used) {
      const std::string Item = (AsText ? "text " : "form ") + std::to_string(IDRef);
      Registry.Add(IDRef, Item, Places);
      Expected[IDRef] = Item;
    } else if (Expected.count(IDRef) != 0) {
      Registry.Erase(IDRef, Places);
      Expected.erase(IDRef);
    }
  }
  ASSERT_FALSE(ExpectedTexts.empty());
  ASSERT_FALSE(ExpectedForms.empty());
  const auto Check = [&](int IDRef) {
    const std::string* Text = Texts.Find(IDRef, Places);
    const std::string* Form = Forms.Find(IDRef, Places);
    const auto ExpectedText = ExpectedTexts.find(IDRef);
    const auto ExpectedForm = ExpectedForms.find(IDRef);
    ASSERT_EQ(Text != nullptr, ExpectedText != ExpectedTexts.end()) << IDRef;
    ASSERT_EQ(Form != nullptr, ExpectedForm != ExpectedForms.end()) << IDRef;
    if (Text != nullptr) {
      ASSERT_EQ(*Text, ExpectedText->second);
    }
    if (Form != nullptr) {
      ASSERT_EQ(*Form, ExpectedForm->second);
    }
  };
  for (int IDRef = -2; IDRef <= 3000; ++IDRef)
    Check(IDRef);
  for (int IDRef = INT_MAX - 50; IDRef < INT_MAX; ++IDRef)
    Check(IDRef);
  Check(INT_MAX);
}

} // namespace
