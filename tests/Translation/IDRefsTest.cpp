// The places of IDRef numbers in use and the registries of items by number:
// numbers near the ones the project hands out and numbers anywhere else that
// a file may carry.
#include <climits>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Impl/IDRefs.h"

namespace {

using TranslationImpl::TIDRefPlaces;
using TranslationImpl::TIDRefRegistry;

TEST(IDRefsTest, HoldsEveryNumberOnceAndOnlyThoseGiven) {
  const int Numbers[] = {1,       2,       63,      64, 65, 1000,   1048575,
                         1048576, 1048577, INT_MAX, 0,  -1, INT_MIN};
  TIDRefPlaces Places;
  int Place = 0;
  for (const int Number : Numbers) {
    EXPECT_FALSE(Places.Contains(Number)) << Number;
    Places.Set(Number, Place);
    EXPECT_TRUE(Places.Contains(Number)) << Number;
    EXPECT_EQ(Places.Get(Number), Place++) << Number;
  }
  // Each absent number sits one away from a number that was set, so a lookup that also matched a
  // nearby number would report it as present.
  for (const int Absent : {3, 62, 66, 999, 1048574, 1048578, INT_MAX - 1, -2, INT_MIN + 1})
    EXPECT_FALSE(Places.Contains(Absent)) << Absent;
  for (const int Number : Numbers) {
    Places.Erase(Number);
    EXPECT_FALSE(Places.Contains(Number)) << Number;
    // Erasing a number that is already gone must do nothing, and Get then answers -1, the value it
    // gives for any number without a place.
    Places.Erase(Number);
    EXPECT_EQ(Places.Get(Number), -1) << Number;
  }
}

// Places set and erased in any order answer as a map of the same numbers does.
TEST(IDRefsTest, AnswersAsATreeOfTheSameNumbers) {
  // The fixed seed makes every run draw the same sequence of numbers, so a mismatch can be
  // repeated.
  std::mt19937 Random(7);
  std::uniform_int_distribution<int> Near(-3, 5000);
  std::uniform_int_distribution<int> Far(1048000, 1049000);
  std::map<int, int> Expected;
  TIDRefPlaces Places;
  for (int Step = 0; Step < 20000; ++Step) {
    // Every fourth step draws from the far range around 1048576, and the rest draw from -3 to
    // 5000. The near draws therefore include negative numbers and come back to the same numbers
    // often enough to overwrite and erase them.
    const int Number = Step % 4 == 0 ? Far(Random) : Near(Random);
    // Steps divisible by 3 erase, often a number that was never set. Other steps set the number,
    // replacing any earlier place, and the std::map records the same change.
    if (Step % 3 == 0) {
      Places.Erase(Number);
      Expected.erase(Number);
    } else {
      Places.Set(Number, Step);
      Expected[Number] = Step;
    }
  }
  // A number missing from the map is expected to answer -1, as Get does for a number without a
  // place.
  const auto ExpectedPlace = [&](int Number) {
    const auto Found = Expected.find(Number);
    return Found == Expected.end() ? -1 : Found->second;
  };
  // Every number in both ranges is compared, not only the drawn ones, so a stale or stray place
  // anywhere is caught. ASSERT stops at the first mismatch.
  for (int Number = -3; Number <= 5000; ++Number)
    ASSERT_EQ(Places.Get(Number), ExpectedPlace(Number)) << Number;
  for (int Number = 1048000; Number <= 1049000; ++Number)
    ASSERT_EQ(Places.Get(Number), ExpectedPlace(Number)) << Number;
}

// Two kinds share the places: each finds its own items only, whatever is
// added and erased in between, as trees of the same items would.
TEST(IDRefsTest, RegistriesOfTwoKindsFindTheirOwnItemsOnly) {
  TIDRefPlaces Places;
  // Both registries take the same TIDRefPlaces object in Add, Erase and Find, so a number that one
  // kind holds must not be found by the other.
  TIDRefRegistry<std::string> Texts;
  TIDRefRegistry<std::string> Forms;
  std::map<int, std::string> ExpectedTexts;
  std::map<int, std::string> ExpectedForms;
  std::mt19937 Random(11);
  std::uniform_int_distribution<int> Near(-2, 3000);
  std::uniform_int_distribution<int> Far(INT_MAX - 50, INT_MAX);
  for (int Step = 0; Step < 20000; ++Step) {
    // One step in five draws from the 51 numbers up to INT_MAX, and the rest draw from -2 to 3000.
    const int IDRef = Step % 5 == 0 ? Far(Random) : Near(Random);
    // A number held by either kind is never added again. It is erased only when the kind chosen
    // for this step owns it, so each number belongs to at most one registry at a time.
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
  // Both maps must end non-empty, so the cross checks below really compare two populated
  // registries.
  ASSERT_FALSE(ExpectedTexts.empty());
  ASSERT_FALSE(ExpectedForms.empty());
  // Check asks both registries for the number. Each must find an item exactly when its own map
  // holds one, and the found string must equal the item that was stored.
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
  // The loop stops below INT_MAX so that the last check is made on INT_MAX itself, with no
  // increment past the largest int.
  for (int IDRef = INT_MAX - 50; IDRef < INT_MAX; ++IDRef)
    Check(IDRef);
  Check(INT_MAX);
}

} // namespace
