/*
 * Tests for TRegistryData, an in-memory tree of keys holding named string or 32-bit integer
 * values, and for its text form. Format writes one record per line, a key as its bracketed path
 * followed by Name=type:value lines. Parse reads that text back and sets Damaged whenever it had
 * to skip something, keeping every line it could read. Key and value names match without regard to
 * ASCII case. JoinRegistryPath resolves a key relative to a base path the same way the registry
 * does.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "Platform/System/RegistryData.h"

using namespace std::string_literals;
using Platform::TRegistryData;
using Platform::TRegistryValue;
using Platform::TRegistryValueType;

namespace {

TRegistryValue String(const std::string& Name, const std::string& Text) {
  // The field the type does not use is left empty or zero, so a value built here compares equal to
  // the same value read back.
  return TRegistryValue{Name, TRegistryValueType::String, Text, 0};
}

TRegistryValue Integer(const std::string& Name, std::int32_t Number) {
  return TRegistryValue{Name, TRegistryValueType::Integer, "", Number};
}

// The first line of a well-formed text; the damage cases below put their damage after it.
const char Header[] = "CALMORA-REGISTRY 1\n";

} // namespace

namespace Platform {
// Lets gtest print a value in failure messages as its name and typed content.
void PrintTo(const TRegistryValue& Value, std::ostream* Stream) {
  *Stream << '"' << Value.Name << "\" "
          << (Value.Type == TRegistryValueType::String ? "str \"" + Value.Text + '"'
                                                       : "int " + std::to_string(Value.Number));
}
} // namespace Platform

TEST(RegistryData, EveryNameAndValueSurvivesItsTextForm) {
  const struct {
    std::string Key;
    TRegistryValue Value;
  } Cases[] = {
      {"Software\\Calmora\\Glossdesk\\Settings", Integer("UppercaseIDs", 1)},
      {"Software\\Calmora\\Glossdesk\\File History", String("H0", "/home/u/a b.ctrprj")},
      {"K", Integer("Min", INT_MIN)},
      {"K", Integer("Max", INT_MAX)},
      {"K", Integer("Left", -8)},
      {"K", String("Empty", "")},
      {"K", String("", "the default value has no name")},
      {"K", String("Lines", "one\ntwo\r\nthree\t")},
      {"K", String("Percent", "%41%%")},
      {"K", String("Bytes", "\0\x01\x7F\x80\xFF"s)},
      {"K", String("a=b", "x=y")},
      {"K", String("[Section]", "[Section]")},
      {"K", String("int:5", "str:")},
      {"K", String("Back\\slash", "C:\\dir\\")},
      {"K", String("Gr\xC3\xB6\xC3\x9F"
                   "e",
                   "\xE2\x82\xAC")},
      {"K", String(" padded ", "  ")},
      {"Weird=[Key]%", String("n", "v")},
      {"", String("OnTheRoot", "r")},
  };
  TRegistryData Data;
  for (const auto& Case : Cases)
    Data.SetValue(Case.Key, Case.Value);

  const std::string Text = Data.Format();
  bool Damaged = true;
  // Damaged starts true, so the check below proves that Parse cleared it.
  const TRegistryData Read = TRegistryData::Parse(Text, Damaged);
  EXPECT_FALSE(Damaged);
  EXPECT_EQ(Read, Data);
  for (const auto& Case : Cases) {
    const TRegistryValue* Value = Read.FindValue(Case.Key, Case.Value.Name);
    ASSERT_NE(Value, nullptr) << Case.Key << " / " << Case.Value.Name;
    EXPECT_EQ(*Value, Case.Value);
  }
  // One record a line: nothing written can end a line early.
  EXPECT_EQ(Read.Format(), Text);
}

TEST(RegistryData, KeysWithoutValuesAndTheirParentsExist) {
  TRegistryData Data;
  // Creating a four-level key must also make every parent, the root "" included.
  Data.CreateKey("Software\\Calmora\\Glossdesk\\Settings");
  bool Damaged = true;
  const TRegistryData Read = TRegistryData::Parse(Data.Format(), Damaged);
  EXPECT_FALSE(Damaged);
  for (const char* Path : {"", "Software", "Software\\Calmora", "Software\\Calmora\\Glossdesk",
                           "Software\\Calmora\\Glossdesk\\Settings"})
    EXPECT_TRUE(Read.HasKey(Path)) << Path;
  EXPECT_FALSE(Read.HasKey("Software\\Calmora\\Glossdesk\\Settings\\More"));
  // Keys match by whole path components, so a prefix of one is not a key.
  EXPECT_FALSE(Read.HasKey("Soft"));
}

TEST(RegistryData, NamesAreFoundWithoutRegardToAsciiCaseAndKeepTheirFirstCase) {
  TRegistryData Data;
  Data.SetValue("Software\\Calmora", Integer("ViewIDs", 1));
  Data.SetValue("SOFTWARE\\calmora\\Sub", String("viewids", "other key"));
  // This addresses the same key and value as the first call in other cases, so it replaces the
  // type and text but keeps the name's first spelling.
  Data.SetValue("software\\CALMORA", String("VIEWIDS", "replaced"));

  const TRegistryValue* Value = Data.FindValue("Software\\Calmora", "viewIDs");
  ASSERT_NE(Value, nullptr);
  EXPECT_EQ(Value->Name, "ViewIDs");
  EXPECT_EQ(Value->Type, TRegistryValueType::String);
  EXPECT_EQ(Value->Text, "replaced");
  // The new subkey took the case its parents were stored with.
  const std::string Text = Data.Format();
  EXPECT_NE(Text.find("[Software\\Calmora\\Sub]\n"), std::string::npos) << Text;
  // Only ASCII letters fold: a different non-ASCII name is another value.
  Data.SetValue("K", String("\xC3\xA4", "a"));
  // An upper- and lower-case pair of non-ASCII letters in UTF-8 does not fold, so the lookup finds
  // nothing.
  EXPECT_EQ(Data.FindValue("K", "\xC3\x84"), nullptr);
}

TEST(RegistryData, DeletingAKeyTakesEverythingBelowItAndNothingElse) {
  TRegistryData Data;
  Data.SetValue("A\\B\\C", Integer("x", 1));
  Data.SetValue("A\\B", Integer("y", 2));
  Data.SetValue("A\\BB", Integer("z", 3));
  Data.SetValue("A", Integer("w", 4));

  // The lower-case path still matches. The delete takes A\B and A\B\C, but not A\BB, whose path
  // merely starts with the same letters.
  EXPECT_TRUE(Data.DeleteKey("a\\b"));
  EXPECT_FALSE(Data.HasKey("A\\B"));
  EXPECT_FALSE(Data.HasKey("A\\B\\C"));
  EXPECT_NE(Data.FindValue("A\\BB", "z"), nullptr);
  EXPECT_NE(Data.FindValue("A", "w"), nullptr);
  EXPECT_FALSE(Data.DeleteKey("A\\B"));
  // The root cannot be deleted and stays present.
  EXPECT_FALSE(Data.DeleteKey(""));
  EXPECT_TRUE(Data.HasKey(""));

  // Value names fold case too; a second delete, or one under a missing key, returns false.
  EXPECT_TRUE(Data.DeleteValue("A", "W"));
  EXPECT_FALSE(Data.DeleteValue("A", "w"));
  EXPECT_FALSE(Data.DeleteValue("Missing", "w"));
}

// Each text holds the good value Keep=int:7 under [K] and one kind of damage.
TEST(RegistryData, ADamagedLineIsLeftOutAndTheRestIsKept) {
  const std::string H = Header;
  const struct {
    const char* What;
    std::string Text;
    const char* LostName; // a value the damage takes with it, or null
  } Cases[] = {
      {"no header", "[K]\nKeep=int:7\n", nullptr},
      {"another header", "CALMORA-REGISTRY 2\n[K]\nKeep=int:7\n", nullptr},
      {"binary junk", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\n[K]\nKeep=int:7\n"s, nullptr},
      {"line of junk", H + "[K]\nKeep=int:7\njunk\n", nullptr},
      {"unknown type", H + "[K]\nKeep=int:7\nBin=bin:00\n", "Bin"},
      {"integer too large", H + "[K]\nKeep=int:7\nBig=int:2147483648\n", "Big"},
      {"integer with a blank", H + "[K]\nKeep=int:7\nN=int: 5\n", "N"},
      {"integer with a plus", H + "[K]\nKeep=int:7\nN=int:+5\n", "N"},
      {"empty integer", H + "[K]\nKeep=int:7\nN=int:\n", "N"},
      {"cut escape", H + "[K]\nKeep=int:7\nS=str:ab%4\n", "S"},
      {"bad escape", H + "[K]\nKeep=int:7\nS=str:%zz\n", "S"},
      {"raw control byte", H + "[K]\nKeep=int:7\nS=str:a\tb\n", "S"},
      {"line ends of another system", H + "[K]\nKeep=int:7\nS=str:ab\r\n", "S"},
      {"zero byte", H + "[K]\nKeep=int:7\nS=str:a\0b\n"s, "S"},
      {"value before any key", H + "Early=int:1\n[K]\nKeep=int:7\n", nullptr},
      {"unterminated key", H + "[K]\nKeep=int:7\n[L\nS=int:1\n", "S"},
      {"key with an empty name", H + "[K]\nKeep=int:7\n[A\\\\B]\nS=int:1\n", nullptr},
      {"value twice", H + "[K]\nKeep=int:1\nkeep=int:7\n", nullptr},
      {"cut short", H + "[K]\nKeep=int:7\nS=st", "S"},
  };
  for (const auto& Case : Cases) {
    bool Damaged = false;
    // Damaged starts false, so each case proves that Parse set it. In "value twice" the later
    // line, keep=int:7, is the one that wins.
    const TRegistryData Data = TRegistryData::Parse(Case.Text, Damaged);
    EXPECT_TRUE(Damaged) << Case.What;
    const TRegistryValue* Keep = Data.FindValue("K", "Keep");
    ASSERT_NE(Keep, nullptr) << Case.What;
    EXPECT_EQ(*Keep, Integer("Keep", 7)) << Case.What;
    if (Case.LostName != nullptr) {
      EXPECT_EQ(Data.FindValue("K", Case.LostName), nullptr) << Case.What;
    }
  }
}

TEST(RegistryData, KeysNestedFarBeyondWhatTheirTextHoldsAreLeftOut) {
  // Each key keeps its whole path, so a line of n nested keys would take
  // memory of the order of n * n: 24 KB of text would be hundreds of MB.
  std::string Deep = "[";
  for (int Level = 0; Level < 12000; ++Level)
    Deep += Level == 0 ? "a" : "\\a";
  Deep += "]\nLost=int:1\n";
  std::string Nested = "[Software";
  for (int Level = 0; Level < 100; ++Level)
    Nested += "\\Level" + std::to_string(Level);
  Nested += "]\nKept=int:2\n";
  const std::string Text = std::string(Header) + "[K]\nKeep=int:7\n" + Deep + Nested;

  bool Damaged = false;
  const TRegistryData Data = TRegistryData::Parse(Text, Damaged);
  EXPECT_TRUE(Damaged);
  EXPECT_FALSE(Data.HasKey("a\\a"));
  EXPECT_EQ(Data.FindValue("a", "Lost"), nullptr);
  ASSERT_NE(Data.FindValue("K", "Keep"), nullptr);
  EXPECT_EQ(*Data.FindValue("K", "Keep"), Integer("Keep", 7));
  // Nesting that its text can hold still reads, every parent with it.
  const std::string Path = Nested.substr(1, Nested.find(']') - 1);
  ASSERT_NE(Data.FindValue(Path, "Kept"), nullptr);
  EXPECT_TRUE(Data.HasKey("Software\\Level0\\Level1"));
  // The output stays under twice the input's size, so the deep key did not multiply into memory.
  EXPECT_LT(Data.Format().size(), 2 * Text.size());
}

TEST(RegistryData, AnEmptyTextIsAnEmptyRegistryNotADamagedOne) {
  std::string WithBlankLines = Header;
  WithBlankLines += "\n\n";
  // Empty text, a bare header and a header followed by blank lines all read as an empty registry
  // with no damage.
  for (const std::string& Text : {std::string(), std::string(Header), WithBlankLines}) {
    bool Damaged = true;
    const TRegistryData Data = TRegistryData::Parse(Text, Damaged);
    EXPECT_FALSE(Damaged) << '"' << Text << '"';
    EXPECT_EQ(Data, TRegistryData());
  }
}

TEST(RegistryData, PathsJoinAsTheRegistryJoinsThem) {
  const struct {
    const char* Base;
    const char* Key;
    const char* Path;
  } Cases[] = {
      {"", "Software\\Calmora\\Glossdesk\\", "Software\\Calmora\\Glossdesk"},
      {"Software\\Calmora\\Glossdesk", "Settings", "Software\\Calmora\\Glossdesk\\Settings"},
      {"Software\\Calmora", "\\Other", "Other"},
      {"A", "\\", ""},
      {"A", "", "A"},
      {"A", "B\\\\C\\", "A\\B\\C"},
      {"", "\\\\A\\\\", "A"},
      {"MainForm", "MainForm at 1280x1024", "MainForm\\MainForm at 1280x1024"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(Platform::JoinRegistryPath(Case.Base, Case.Key), Case.Path)
        << Case.Base << " + " << Case.Key;
}
