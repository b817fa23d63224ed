#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Include/Cpp/Language/LanguageCodes.h"
#include "tests/support/FatalStandIn.h"

namespace {

bool IsUpperCaseCode(const std::string& Code) {
  return Code.size() == 2 &&
         std::all_of(Code.begin(), Code.end(), [](char C) { return C >= 'A' && C <= 'Z'; });
}

// English in plain ASCII: letters, with blanks and hyphens between words.
bool IsPlainName(const std::string& Name) {
  return !Name.empty() && Name.front() != ' ' && Name.back() != ' ' &&
         std::all_of(Name.begin(), Name.end(), [](char C) {
           return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == ' ' || C == '-';
         });
}

// Looked up while this file's own statics are built, before main: the table
// must be ready whichever file's initialisers run first.
const TUnicode NameDuringStaticInitialisation = LanguageCodes::GetLanguageName("de");

std::vector<std::string> Texts(const std::vector<TUnicode>& Values) {
  std::vector<std::string> Result;
  for (const TUnicode& Value : Values)
    Result.push_back(Value.Get());
  return Result;
}

} // namespace

TEST(LanguageCodes, EveryNameHasItsOwnCodeBothWays) {
  const std::vector<std::string> Names = Texts(LanguageCodes::GetLanguageNames());
  EXPECT_EQ(Names.size(), 137u);
  EXPECT_EQ(std::set<std::string>(Names.begin(), Names.end()).size(), Names.size());
  std::set<std::string> Codes;
  for (const std::string& Name : Names) {
    EXPECT_TRUE(IsPlainName(Name)) << '"' << Name << '"';
    const std::string Code = LanguageCodes::GetLanguageCode(TUnicode(Name));
    EXPECT_TRUE(IsUpperCaseCode(Code)) << Name << ": \"" << Code << '"';
    EXPECT_TRUE(Codes.insert(Code).second) << Name << " shares " << Code;
    EXPECT_EQ(LanguageCodes::GetLanguageName(Code).Get(), Name) << Code;
  }
}

TEST(LanguageCodes, KnownRowsKeepTheirOldCodesAndSpellings) {
  const struct {
    const char* Code;
    const char* Name;
  } Rows[] = {
      {"AA", "Afar"},
      {"DE", "German"},
      {"EN", "English"},
      {"ZU", "Zulu"},
      {"NO", "Norwegian"},
      {"NN", "Norwegian Nynorsk"},
      // Old-style codes.
      {"IW", "Hebrew"},
      {"IN", "Indonesian"},
      {"JI", "Yiddish"},
      {"JW", "Javanese"},
      {"SH", "Serbo-Croatian"},
      {"MO", "Moldavian"},
      {"BH", "Bihari"},
      // Old names and misspellings that users have always seen.
      {"TE", "Tegulu"},
      {"SG", "Sangro"},
      {"SU", "Sudanese"},
      {"FO", "Faeroese"},
      {"DZ", "Bhutani"},
      {"KM", "Cambodian"},
      {"LO", "Laothian"},
      {"BE", "Byelorussian"},
      {"RM", "Rhaeto-Romance"},
      {"SI", "Singhalese"},
      {"FJ", "Fiji"},
  };
  for (const auto& Row : Rows) {
    EXPECT_EQ(LanguageCodes::GetLanguageName(Row.Code).Get(), Row.Name) << Row.Code;
    EXPECT_EQ(LanguageCodes::GetLanguageCode(TUnicode(Row.Name)), Row.Code) << Row.Name;
  }
  // The new codes of the renamed languages are not in the table.
  for (const char* Code : {"HE", "ID", "YI", "JV"})
    EXPECT_EQ(LanguageCodes::GetLanguageName(Code).Get(), Code);
}

TEST(LanguageCodes, NamesAreListedInByteOrder) {
  const std::vector<std::string> Names = Texts(LanguageCodes::GetLanguageNames());
  ASSERT_EQ(Names.size(), 137u);
  EXPECT_EQ(std::vector<std::string>(Names.begin(), Names.begin() + 5),
            (std::vector<std::string>{"Abkhazian", "Afar", "Afrikaans", "Albanian", "Amharic"}));
  EXPECT_EQ(std::vector<std::string>(Names.end() - 5, Names.end()),
            (std::vector<std::string>{"Wolof", "Xhosa", "Yiddish", "Yoruba", "Zulu"}));
  const auto Norwegian = std::find(Names.begin(), Names.end(), "Norwegian");
  ASSERT_NE(Norwegian, Names.end());
  EXPECT_EQ(*(Norwegian + 1), "Norwegian Nynorsk");
  const auto Serbian = std::find(Names.begin(), Names.end(), "Serbian");
  ASSERT_NE(Serbian, Names.end());
  EXPECT_EQ(*(Serbian + 1), "Serbo-Croatian");
  // Each call hands out a list of its own.
  std::vector<TUnicode> First = LanguageCodes::GetLanguageNames();
  First.clear();
  EXPECT_EQ(LanguageCodes::GetLanguageNames().size(), 137u);
}

TEST(LanguageCodes, NameOfACodeIgnoresAsciiCaseAndGivesUnknownCodesBack) {
  const struct {
    const char* Code;
    const char* Name;
  } Cases[] = {
      {"EN", "English"},
      {"en", "English"},
      {"Nn", "Norwegian Nynorsk"},
      {"zh", "Chinese"},
      {"sg", "Sangro"},
      // Not in the table: the code itself, in its own case.
      {"xx", "xx"},
      {"Xy", "Xy"},
      {"", ""},
      {"e", "e"},
      {"eng", "eng"},
      {" en", " en"},
      {"en ", "en "},
      // Only ASCII letters are upper-cased: a dotless i is not an I.
      {"t\xC4\xB1", "t\xC4\xB1"},
      {"\xC3\xA9n", "\xC3\xA9n"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(LanguageCodes::GetLanguageName(Case.Code).Get(), Case.Name)
        << '"' << Case.Code << '"';
}

TEST(LanguageCodes, CodeOfANameNotInTheTableIsFatal) {
  // Names are matched byte for byte: another case or a trailing blank is not a name of the table.
  for (const char* Name : {"Klingon", "english", "English ", "Norwegian Bokmal", ""}) {
    EXPECT_FATAL(LanguageCodes::GetLanguageCode(TUnicode(Name))) << '"' << Name << '"';
    EXPECT_EQ(TestSupport::LastFatalCall().Hook, "_assert");
    EXPECT_EQ(TestSupport::LastFatalCall().Condition, "i!=MNameConversionTable.end()");
    EXPECT_EQ(TestSupport::LastFatalCall().File, "Include/Cpp/Language/LanguageCodes");
  }
}

TEST(LanguageCodes, IsReadyForOtherStaticInitialisers) {
  EXPECT_EQ(NameDuringStaticInitialisation.Get(), "German");
}
