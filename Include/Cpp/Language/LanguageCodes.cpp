/*
 * Converts two-letter language codes to English names and back through one converter that is built
 * on first use. The constant table fills a map keyed by code, and that map is then inverted into a
 * map keyed by name, ordered by raw bytes. A name must match exactly, or the lookup fails fatally.
 * A code is upper-cased before it is looked up, and an unknown code comes back unchanged. The
 * public functions only forward to that single instance.
 */
#include "Include/Cpp/Language/LanguageCodes.h"

#include <cstring>
#include <map>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/StringUtils.h"

namespace {

// One entry of the table: a code in upper case and its English name, both static literals.
struct TLanguageRow {
  const char* Code;
  const char* Name;
};

// Old-style ISO 639 codes ("IW", "IN", "JI", "JW", "SH", "MO", "BH"), with the
// names exactly as projects and language databases have always shown them.
constexpr TLanguageRow LanguageTable[] = {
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

// Holds both directions of the table; it is filled once in the constructor and read only
// afterwards.
class TLanguageCodeConverter {
public:
  // The order matters: BuildNameTable reads the code map, so it must run after FillCodeTable.
  TLanguageCodeConverter() {
    FillCodeTable();
    BuildNameTable();
  }

  std::vector<TUnicode> GetNames() const;
  std::string GetCode(const TUnicode& Name) const;
  TUnicode GetName(const std::string& Code) const;

private:
  // Byte order of the UTF-8 texts, unsigned, shorter first on a common prefix;
  // no case folding and no locale.
  static bool IsLess(const TUnicode& First, const TUnicode& Second);
  struct TNameLess {
    bool operator()(const TUnicode& First, const TUnicode& Second) const {
      return IsLess(First, Second);
    }
  };

  void FillCodeTable();
  void BuildNameTable();

  std::map<std::string, TUnicode> MCodeConversionTable;
  std::map<TUnicode, std::string, TNameLess> MNameConversionTable;
};

// memcmp compares bytes as unsigned char, so any byte from 0x80 up sorts after ASCII. Example:
// "Norwegian" against "Norwegian Nynorsk" has 9 equal common bytes, so Order is 0 and the shorter
// text comes first. With an empty text, Common is 0 and the lengths alone decide.
bool TLanguageCodeConverter::IsLess(const TUnicode& First, const TUnicode& Second) {
  const std::string& A = First.Get();
  const std::string& B = Second.Get();
  const std::size_t Common = A.size() < B.size() ? A.size() : B.size();
  const int Order = Common == 0 ? 0 : std::memcmp(A.data(), B.data(), Common);
  return Order != 0 ? Order < 0 : A.size() < B.size();
}

// A code that appeared twice in the table would keep the name of its later row, since the
// assignment overwrites.
void TLanguageCodeConverter::FillCodeTable() {
  for (const TLanguageRow& Row : LanguageTable)
    MCodeConversionTable[Row.Code] = TUnicode(Row.Name);
}

// Codes are visited in ascending order, so a name given to two codes would map back to the code
// that sorts last.
void TLanguageCodeConverter::BuildNameTable() {
  for (const auto& [Code, Name] : MCodeConversionTable)
    MNameConversionTable[Name] = Code;
}

// The name map is already sorted with IsLess, so walking it yields the names in byte order with no
// further sorting.
std::vector<TUnicode> TLanguageCodeConverter::GetNames() const {
  std::vector<TUnicode> Names;
  Names.reserve(MNameConversionTable.size());
  for (const auto& Entry : MNameConversionTable)
    Names.push_back(Entry.first);
  return Names;
}

// An unknown name is reported through _assert, the program's failure hook for broken
// preconditions.
std::string TLanguageCodeConverter::GetCode(const TUnicode& Name) const {
  const auto i = MNameConversionTable.find(Name);
  if (i == MNameConversionTable.end())
    _assert("i!=MNameConversionTable.end()", SOURCE_MODULE_NAME, __LINE__);
  return i->second;
}

// Only the lookup key is upper-cased. For example, "de" finds "DE" and returns "German", while
// "xx" is not found and is returned as "xx", in the caller's case.
TUnicode TLanguageCodeConverter::GetName(const std::string& Code) const {
  const auto Entry = MCodeConversionTable.find(StringUtils::UpperCase(Code));
  return Entry != MCodeConversionTable.end() ? Entry->second : TUnicode(Code);
}

// Built on first use rather than as a namespace-scope object, so a caller in
// another static initialiser never meets it unbuilt.
const TLanguageCodeConverter& Converter() {
  // A function-local static is initialised once, on the first call, and C++ makes that
  // initialisation safe against concurrent first calls.
  static const TLanguageCodeConverter Instance;
  return Instance;
}

} // namespace

namespace LanguageCodes {

std::vector<TUnicode> GetLanguageNames() {
  return Converter().GetNames();
}

std::string GetLanguageCode(const TUnicode& Name) {
  return Converter().GetCode(Name);
}

TUnicode GetLanguageName(const std::string& Code) {
  return Converter().GetName(Code);
}

} // namespace LanguageCodes
