#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Include/Cpp/Language/LanguageCodes.h"
#include "tests/support/FatalStandIn.h"

namespace {

struct TRow {
  const char* Code;
  const char* Name;
};

// The whole table as the editor's users know it, misspellings included.
const TRow ExpectedTable[] = {
    {"AA", "Afar"},         {"AB", "Abkhazian"},      {"AF", "Afrikaans"},
    {"AM", "Amharic"},      {"AR", "Arabic"},         {"AS", "Assamese"},
    {"AY", "Aymara"},       {"AZ", "Azerbaijani"},    {"BA", "Bashkir"},
    {"BE", "Byelorussian"}, {"BG", "Bulgarian"},      {"BH", "Bihari"},
    {"BI", "Bislama"},      {"BN", "Bengali"},        {"BO", "Tibetan"},
    {"BR", "Breton"},       {"CA", "Catalan"},        {"CO", "Corsican"},
    {"CS", "Czech"},        {"CY", "Welsh"},          {"DA", "Danish"},
    {"DE", "German"},       {"DZ", "Bhutani"},        {"EL", "Greek"},
    {"EN", "English"},      {"EO", "Esperanto"},      {"ES", "Spanish"},
    {"ET", "Estonian"},     {"EU", "Basque"},         {"FA", "Persian"},
    {"FI", "Finnish"},      {"FJ", "Fiji"},           {"FO", "Faeroese"},
    {"FR", "French"},       {"FY", "Frisian"},        {"GA", "Irish"},
    {"GD", "Gaelic"},       {"GL", "Galician"},       {"GN", "Guarani"},
    {"GU", "Gujarati"},     {"HA", "Hausa"},          {"HI", "Hindi"},
    {"HR", "Croatian"},     {"HU", "Hungarian"},      {"HY", "Armenian"},
    {"IA", "Interlingua"},  {"IE", "Interlingue"},    {"IK", "Inupiak"},
    {"IN", "Indonesian"},   {"IS", "Icelandic"},      {"IT", "Italian"},
    {"IW", "Hebrew"},       {"JA", "Japanese"},       {"JI", "Yiddish"},
    {"JW", "Javanese"},     {"KA", "Georgian"},       {"KK", "Kazakh"},
    {"KL", "Greenlandic"},  {"KM", "Cambodian"},      {"KN", "Kannada"},
    {"KO", "Korean"},       {"KS", "Kashmiri"},       {"KU", "Kurdish"},
    {"KY", "Kirghiz"},      {"LA", "Latin"},          {"LN", "Lingala"},
    {"LO", "Laothian"},     {"LT", "Lithuanian"},     {"LV", "Latvian"},
    {"MG", "Malagasy"},     {"MI", "Maori"},          {"MK", "Macedonian"},
    {"ML", "Malayalam"},    {"MN", "Mongolian"},      {"MO", "Moldavian"},
    {"MR", "Marathi"},      {"MS", "Malay"},          {"MT", "Maltese"},
    {"MY", "Burmese"},      {"NA", "Nauru"},          {"NE", "Nepali"},
    {"NL", "Dutch"},        {"NO", "Norwegian"},      {"NN", "Norwegian Nynorsk"},
    {"OC", "Occitan"},      {"OM", "Oromo"},          {"OR", "Oriya"},
    {"PA", "Punjabi"},      {"PL", "Polish"},         {"PS", "Pashto"},
    {"PT", "Portuguese"},   {"QU", "Quechua"},        {"RM", "Rhaeto-Romance"},
    {"RN", "Kirundi"},      {"RO", "Romanian"},       {"RU", "Russian"},
    {"RW", "Kinyarwanda"},  {"SA", "Sanskrit"},       {"SD", "Sindhi"},
    {"SG", "Sangro"},       {"SH", "Serbo-Croatian"}, {"SI", "Singhalese"},
    {"SK", "Slovak"},       {"SL", "Slovenian"},      {"SM", "Samoan"},
    {"SN", "Shona"},        {"SO", "Somali"},         {"SQ", "Albanian"},
    {"SR", "Serbian"},      {"SS", "Siswati"},        {"ST", "Sesotho"},
    {"SU", "Sudanese"},     {"SV", "Swedish"},        {"SW", "Swahili"},
    {"TA", "Tamil"},        {"TE", "Tegulu"},         {"TG", "Tajik"},
    {"TH", "Thai"},         {"TI", "Tigrinya"},       {"TK", "Turkmen"},
    {"TL", "Tagalog"},      {"TN", "Setswana"},       {"TO", "Tonga"},
    {"TR", "Turkish"},      {"TS", "Tsonga"},         {"TT", "Tatar"},
    {"TW", "Twi"},          {"UK", "Ukrainian"},      {"UR", "Urdu"},
    {"UZ", "Uzbek"},        {"VI", "Vietnamese"},     {"VO", "Volapuk"},
    {"WO", "Wolof"},        {"XH", "Xhosa"},          {"YO", "Yoruba"},
    {"ZH", "Chinese"},      {"ZU", "Zulu"},
};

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

TEST(LanguageCodes, HoldsTheWholeTableBothWays) {
  std::set<std::string> Codes, Names;
  for (const TRow& Row : ExpectedTable) {
    Codes.insert(Row.Code);
    Names.insert(Row.Name);
    EXPECT_EQ(LanguageCodes::GetLanguageName(Row.Code).Get(), Row.Name) << Row.Code;
    EXPECT_EQ(LanguageCodes::GetLanguageCode(TUnicode(Row.Name)), Row.Code) << Row.Name;
  }
  EXPECT_EQ(Codes.size(), 137u);
  EXPECT_EQ(Names.size(), 137u);
  // The list of names is exactly the table's names, in byte order.
  EXPECT_EQ(Texts(LanguageCodes::GetLanguageNames()),
            std::vector<std::string>(Names.begin(), Names.end()));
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
