// The values the items share (language codes, texts as they enter the model,
// per-language maps, the highlight rectangle) and the shared pieces of their
// element readers and writers.
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/ItemElements.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Impl/TextArena.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLParser.h"
#include "Include/Cpp/Xml/XMLUtils.h"
#include "tests/Translation/ParsedElement.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/ScratchFolder.h"

using namespace TranslationImpl;

namespace {

using ItemTests::TParsed;

// Local shorthand so the tests build parsed elements with the same call as ItemFixtures' Parse.
TParsed Parse(const std::string& Text) {
  return TParsed(Text);
}

// The element as an item block holds it, read back as the project reads it.
TParsed ThroughBlock(const XML::TElement& Element) {
  // Starts with the same declaration the list block in ItemFileTest begins with, so the parse
  // matches how a stored block is read.
  std::ostringstream Stream;
  Stream << "<?xml version='1.0'?>";
  Element.Write(Stream, "", true, true);
  return Parse(Stream.str());
}

// Accepted: exactly two ASCII letters in either case. Rejected: wrong lengths, digits, spaces, a
// hyphen, a non-ASCII byte, and '@' and '[', which sit just before 'A' and just after 'Z' in
// ASCII.
TEST(ItemValuesTest, LanguageCodesAreTwoASCIILetters) {
  for (const char* Code : {"de", "DE", "xY"})
    EXPECT_TRUE(IsLanguageCode(Code)) << Code;
  for (const char* Code : {"", "d", "deu", "d1", "1d", "d ", " d", "d-",
                           "\xC3\xA4"
                           "d",
                           "@A", "[a"})
    EXPECT_FALSE(IsLanguageCode(Code)) << Code;
  // A two-byte string whose second byte is NUL is refused, so the check uses the full length
  // rather than stopping at the NUL.
  EXPECT_FALSE(IsLanguageCode(std::string("d\0", 2)));
  // LanguageKey upper-cases a code and leaves the empty code empty.
  EXPECT_EQ(LanguageKey("de"), "DE");
  EXPECT_EQ(LanguageKey(""), "");
}

// Each CR, LF or CR LF becomes one CR LF. "\n\r" gives two line ends because the LF and the CR are
// separate, and "\r\r\n\n" gives three: a lone CR, a CR LF and a lone LF. Where the filter removes
// whatever stood between a CR and an LF, the pair joins into one line end. Where something remains
// between them, they stay two.
TEST(ItemValuesTest, TextsEnterWithCRLFAndOnlyXMLCharacters) {
  const struct {
    std::string Given;
    std::string Held;
  } Cases[] = {
      {"A\r\nB", "A\r\nB"},
      {"A\nB", "A\r\nB"},
      {"A\rB", "A\r\nB"},
      {"\n\r", "\r\n\r\n"},
      {"\r\r\n\n", "\r\n\r\n\r\n"},
      {"\rA\n", "\r\nA\r\n"},
      {" \tA \t", " \tA \t"},
      {"a\x01\x1F"
       "b",
       "ab"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xEF\xBF\xBE", ""},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {std::string("a\0b", 3), "ab"},
      {"\r\x01\n", "\r\n"},
      {"\r\xEF\xBF\xBF\n", "\r\n"},
      {"\r\xFF\n", "\r\n\xEF\xBF\xBD\r\n"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xEF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"plain text", "plain text"},
      {"a\x7F ~", "a\x7F ~"},
      {"", ""},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(ModelText(Case.Given), Case.Held) << Case.Given;
    // Converting a second time changes nothing, so converting a held text again is harmless.
    EXPECT_EQ(ModelText(ModelText(Case.Given)), Case.Held) << "twice: " << Case.Given;
    // The check that spares the copy agrees with the conversion.
    EXPECT_EQ(IsModelText(Case.Given), Case.Given == Case.Held) << Case.Given;
    EXPECT_TRUE(IsModelText(Case.Held)) << Case.Held;
    // The same inside longer texts, at every place within eight characters.
    for (std::size_t Before = 0; Before < 17; ++Before) {
      // Before runs from 0 to 16, so each case starts at every offset in that range, and the nine
      // trailing spaces keep it away from the text's end.
      const std::string Padded = std::string(Before, '~') + Case.Given + std::string(9, ' ');
      EXPECT_EQ(IsModelText(Padded), Case.Given == Case.Held) << Before << ": " << Case.Given;
      EXPECT_EQ(ModelText(Padded), std::string(Before, '~') + Case.Held + std::string(9, ' '));
    }
  }
  // Names keep their line ends exactly and lose what XML forbids.
  EXPECT_EQ(ModelName("A\nB\x02"), "A\nB");
}

// The one pass gives what filtering and then making every line end CR LF
// gives, on texts mixed of line ends, forbidden characters, bytes that are
// no UTF-8 and characters of every length.
TEST(ItemValuesTest, ModelTextIsTheFilterFollowedByCRLF) {
  // TwoSteps is the reference result: XML::FilterXMLChars first, then every CR, LF or CR LF
  // written as one CR LF. A CR followed by an LF consumes both characters.
  const auto TwoSteps = [](const std::string& Text) {
    const std::string Filtered = XML::FilterXMLChars(Text);
    std::string Result;
    for (std::size_t Index = 0; Index < Filtered.size(); ++Index) {
      if (Filtered[Index] == '\r' || Filtered[Index] == '\n') {
        Result += "\r\n";
        if (Filtered[Index] == '\r' && Index + 1 < Filtered.size() && Filtered[Index + 1] == '\n')
          ++Index;
      } else {
        Result += Filtered[Index];
      }
    }
    return Result;
  };
  const std::string Pieces[] = {"\r",
                                "\n",
                                "a",
                                " ",
                                "\x01",
                                "\xFF",
                                "\xEF\xBF\xBE",
                                "\xEF\xBF",
                                "\xED\xA0\x80",
                                "\xC3\xA9",
                                "\xF0\x9F\x98\x80",
                                std::string(1, '\0')};
  // A fixed seed makes every run draw the same 5000 texts, so a failure can be repeated.
  std::mt19937 Random(20261213);
  std::uniform_int_distribution<std::size_t> Piece(0, std::size(Pieces) - 1);
  // Texts of 0 to 12 random pieces put line ends next to characters that are removed or replaced,
  // in combinations a hand-written list would miss.
  std::uniform_int_distribution<int> Length(0, 12);
  for (int Round = 0; Round < 5000; ++Round) {
    std::string Text;
    for (int Count = Length(Random); Count > 0; --Count)
      Text += Pieces[Piece(Random)];
    // ASSERT stops at the first mismatch, and PrintToString shows the text with its raw bytes
    // escaped.
    ASSERT_EQ(ModelText(Text), TwoSteps(Text)) << ::testing::PrintToString(Text);
  }
}

// Set reports a change unless it removes an entry that was not there. Setting an equal value still
// counts, codes match in any case, an LF is stored as CR LF, and the empty text removes the entry.
TEST(ItemValuesTest, PerLanguageTextsFollowTheSetterRule) {
  TLanguageTexts Texts;
  EXPECT_FALSE(Texts.Set("de", TUnicode(""), "F")) << "nothing to remove";
  EXPECT_TRUE(Texts.Set("de", TUnicode("Wort"), "F"));
  EXPECT_EQ(Texts.Get("DE").Get(), "Wort");
  EXPECT_TRUE(Texts.Set("De", TUnicode("Wort"), "F")) << "the same value is still a change";
  EXPECT_TRUE(Texts.Set("", TUnicode("Word\nline"), "F"));
  EXPECT_EQ(Texts.Get("").Get(), "Word\r\nline");
  std::set<std::string> Languages;
  // AddLanguages adds the keys of the entries present: the empty code and DE.
  Texts.AddLanguages(Languages);
  EXPECT_EQ(Languages, (std::set<std::string>{"", "DE"}));
  EXPECT_TRUE(Texts.Set("dE", TUnicode(""), "F"));
  EXPECT_EQ(Texts.Get("de").Get(), "");
  // A text that the filter empties removes the entry like an empty one.
  EXPECT_TRUE(Texts.Set("", TUnicode("\x01"), "F"));
  EXPECT_TRUE(Texts.IsEmpty());
  // No value can stand under a malformed code; removing under one is harmless.
  EXPECT_FALSE(Texts.Set("deu", TUnicode(""), "F"));
  EXPECT_INVARIANT(Texts.Set("deu", TUnicode("x"), "TItem::SetText"), "IsLanguageCode(Lang)",
                   "'deu' is an invalid language code.");
  // LastFatalCall holds the name passed to the failing Set, so callers choose what the failure
  // reports.
  EXPECT_EQ(TestSupport::LastFatalCall().Function, "TItem::SetText");
  EXPECT_TRUE(Texts.IsEmpty());
}

// A builder keys, converts and removes as Set does.
TEST(ItemValuesTest, PerLanguageTextsBuiltAsTheSetterWouldStoreThem) {
  TTextArena Arena;
  TLanguageTexts::TBuilder Builder;
  // Later Puts for the same code in any case replace earlier ones, so "neu" replaces "alt". An
  // empty text, or one the filter empties, removes the entry, so fr, it and nl end up absent.
  Builder.Put("de", "alt", "F");
  Builder.Put("", "Word\nline", "F");
  Builder.Put("DE", "neu", "F");
  Builder.Put("fr", "", "F");
  Builder.Put("it", "\x01", "F");
  Builder.Put("nl", "woord", "F");
  Builder.Put("nL", "", "F");
  TLanguageTexts Built;
  // Built holds "es" before StoreIn, and the check below finds only "" and DE, so StoreIn replaces
  // the contents instead of merging.
  Built.Set("es", TUnicode("replaced whole"), "F");
  Builder.StoreIn(Built, Arena);
  TLanguageKeys Keys;
  Built.AddKeys(Keys);
  // The key of the empty code comes before DE.
  EXPECT_EQ(Keys.Get(), (std::vector<TLanguageKey>{KeyOf(""), KeyOf("DE")}));
  EXPECT_EQ(Built.Get("de").Get(), "neu");
  EXPECT_EQ(Built.Get("").Get(), "Word\r\nline");
  // Put refuses a malformed code with the same invariant and message as Set.
  EXPECT_INVARIANT(Builder.Put("deu", "x", "TItem::SetText"), "IsLanguageCode(Lang)",
                   "'deu' is an invalid language code.");
  // An empty builder empties the target, as the setter removing everything would.
  TLanguageTexts::TBuilder().StoreIn(Built, Arena);
  EXPECT_TRUE(Built.IsEmpty());
}

// A text in many languages: the builder's entries grow past the room it
// keeps for a few, at the front, inside and at the end, and shrink again,
// and it still leaves what the setter would.
TEST(ItemValuesTest, PerLanguageTextsBuiltInManyLanguagesAsTheSetterWouldStoreThem) {
  // Codes run from "mz" down to "ma". PerLanguageTextsKeepEveryLanguageApart shows key order
  // matches string order, so each new code sorts before all earlier ones.
  std::vector<std::string> Languages;
  for (char Second = 'z'; Second >= 'a'; --Second)
    Languages.push_back(std::string("m") + Second);
  // From the back, then from the front and the middle, with removals between.
  std::vector<std::pair<std::string, std::string>> Steps;
  for (std::size_t Index = 0; Index < Languages.size(); ++Index) {
    Steps.emplace_back(Languages[Index], "text " + Languages[Index]);
    // At Index 4, 9, 14, 19 and 24 the code two places back (mx, ms, mn, mi, md) is removed. This
    // leaves 21 of the 26.
    if (Index % 5 == 4)
      Steps.emplace_back(Languages[Index - 2], "");
  }
  // aa, zz, the empty code, nb and lz are new and mm is replaced, giving 26. The removals below
  // take out aa, mz, ma, zz and mm, which is back to the 21 counted at the end.
  for (const std::string Lang : {"aa", "zz", "mm", "", "nb", "lz"})
    Steps.emplace_back(Lang, "late " + Lang);
  for (const std::string Lang : {"aa", "mz", "ma", "zz", "mm"})
    Steps.emplace_back(Lang, "");

  TTextArena Arena;
  TLanguageTexts Texts;
  TLanguageTexts::TBuilder Builder;
  // After every step the builder is stored into a fresh object and compared with the object filled
  // through Set, so any intermediate difference is caught.
  for (const auto& [Lang, Text] : Steps) {
    Texts.Set(Lang, TUnicode(Text), "F");
    Builder.Put(Lang, Text, "F");
    TLanguageTexts Built;
    Builder.StoreIn(Built, Arena);
    EXPECT_TRUE(Built == Texts) << Lang << " " << Text;
  }
  TLanguageKeys Keys;
  Texts.AddKeys(Keys);
  EXPECT_EQ(Keys.Get().size(), 21u);
  EXPECT_EQ(Texts.Get("mb").Get(), "text mb");
  // mx was removed at Index 4, early, while the builder was still growing.
  EXPECT_TRUE(Texts.Get("mx").IsEmpty()) << "removed while the builder grew";
}

// The packed texts: any order of sets, replacements longer and shorter,
// removals at either end and inside; copies are equal and apart. A builder
// that is given the same texts leaves the same entries.
TEST(ItemValuesTest, PerLanguageTextsKeepEveryLanguageApart) {
  TTextArena Arena;
  TLanguageTexts Texts;
  TLanguageTexts::TBuilder Builder;
  std::map<std::string, std::string> Expected;
  struct TStep {
    std::string Lang;
    std::string Text;
  };
  const TStep Steps[] = {
      {"fr", "mot"},    {"", "word"},
      {"de", "Wort"},   {"zz", "z"},
      {"it", "parola"}, {"de", "Wörterbuch"},
      {"fr", "m"},      {"", ""},
      {"zz", ""},       {"it", std::string(300, 'p')},
      {"aa", "first"},  {"de", ""},
      {"", "again"},
  };
  for (const TStep& Step : Steps) {
    const bool Had = Expected.count(Step.Lang) > 0;
    // The expected result follows the setter rule. For example, clearing "" while it held "word"
    // reports a change, and setting a new non-empty text always does.
    EXPECT_EQ(Texts.Set(Step.Lang, TUnicode(Step.Text), "F"), Had || !Step.Text.empty())
        << Step.Lang << " " << Step.Text;
    Builder.Put(Step.Lang, Step.Text, "F");
    TLanguageTexts Built;
    Builder.StoreIn(Built, Arena);
    EXPECT_TRUE(Built == Texts) << Step.Lang << " " << Step.Text;
    if (Step.Text.empty())
      Expected.erase(Step.Lang);
    else
      Expected[Step.Lang] = Step.Text;
    TLanguageKeys Keys;
    Texts.AddKeys(Keys);
    std::vector<TLanguageKey> ExpectedKeys;
    for (const auto& [Lang, Text] : Expected) {
      EXPECT_EQ(Texts.Get(Lang).Get(), Text) << Lang;
      // View by key must agree with Get by code for every language held.
      EXPECT_EQ(Texts.View(KeyOf(Lang)), Text) << Lang;
      ExpectedKeys.push_back(KeyOf(Lang));
    }
    EXPECT_EQ(Keys.Get(), ExpectedKeys) << "every language once, in the order of keys";
    // en and nl are never set, so they read as empty however the other entries moved.
    for (const std::string Lang : {"en", "nl"})
      EXPECT_TRUE(Texts.Get(Lang).IsEmpty()) << Lang;
  }
  // The copy compares equal, and then changing the copy leaves the original without "nl", so
  // copies share no storage that a Set could change.
  TLanguageTexts Copy(Texts);
  EXPECT_TRUE(Copy == Texts);
  Copy.Set("nl", TUnicode("woord"), "F");
  EXPECT_FALSE(Copy == Texts);
  EXPECT_TRUE(Texts.Get("nl").IsEmpty());
  Copy = Texts;
  EXPECT_TRUE(Copy == Texts);
  EXPECT_FALSE(Copy == TLanguageTexts());
  EXPECT_TRUE(TLanguageTexts() == TLanguageTexts());
}

// Texts of every length an entry's length takes another byte at (128,
// 16384, 2097152) and on either side of it, side by side in one block: each
// reads back whole, set one by one or built, copied or replaced by a text of
// another length.
TEST(ItemValuesTest, PerLanguageTextsOfEveryLengthStayWhole) {
  const std::size_t Lengths[] = {1, 127, 128, 129, 16383, 16384, 16385, 2097151, 2097152};
  const std::string Languages[] = {"", "aa", "de", "fr", "it", "mm", "nl", "xy", "zz"};
  TTextArena Arena;
  TLanguageTexts Texts;
  TLanguageTexts::TBuilder Builder;
  std::vector<std::string> Values;
  for (std::size_t Index = 0; Index < std::size(Lengths); ++Index)
    Values.push_back(std::string(Lengths[Index], static_cast<char>('a' + Index)));
  for (std::size_t Index = 0; Index < std::size(Lengths); ++Index) {
    Texts.Set(Languages[Index], TUnicode(Values[Index]), "F");
    Builder.Put(Languages[Index], Values[Index], "F");
  }
  TLanguageTexts Built;
  // All nine texts are built in one store and then copied, so each length is also read after its
  // neighbours were packed beside it.
  Builder.StoreIn(Built, Arena);
  const TLanguageTexts Copy(Built);
  for (std::size_t Index = 0; Index < std::size(Lengths); ++Index) {
    const TLanguageKey Key = KeyOf(Languages[Index]);
    EXPECT_EQ(Texts.View(Key), Values[Index]) << Lengths[Index];
    EXPECT_EQ(Built.View(Key), Values[Index]) << Lengths[Index];
    EXPECT_EQ(Copy.View(Key), Values[Index]) << Lengths[Index];
  }
  EXPECT_TRUE(Built == Texts);
  // Each text in turn replaced by the next one's length.
  for (std::size_t Index = 0; Index < std::size(Lengths); ++Index) {
    // Each text takes the next entry's length, and the last wraps round to length 1. The loop
    // below checks that every language not yet replaced still holds its original value.
    const std::string Other(Lengths[(Index + 1) % std::size(Lengths)], 'R');
    Texts.Set(Languages[Index], TUnicode(Other), "F");
    EXPECT_EQ(Texts.View(KeyOf(Languages[Index])), Other) << Lengths[Index];
    for (std::size_t Next = Index + 1; Next < std::size(Lengths); ++Next)
      EXPECT_EQ(Texts.View(KeyOf(Languages[Next])), Values[Next]) << Lengths[Next];
  }
}

// A label or a comment: empty, short, long, copied, replaced and emptied.
TEST(ItemValuesTest, StoredTextsKeepWhatTheyAreGiven) {
  TStoredText Text;
  EXPECT_TRUE(Text.View().empty());
  EXPECT_TRUE(Text.Get().IsEmpty());
  for (const std::string& Value : {std::string("a"), std::string("Wörterbuch\r\nzwei"),
                                   std::string(70000, 'x'), std::string("b")}) {
    // The values cover empty, short, multi-byte with CR LF and 70000 bytes, so the stored text
    // must handle lengths far beyond the short ones.
    Text = TUnicode(Value);
    EXPECT_EQ(Text.View(), Value);
    EXPECT_EQ(Text.Get().Get(), Value);
  }
  // The copy still reads "b" after the original changes, and later emptying the original leaves
  // the copy's "changed", so copies are independent both ways.
  TStoredText Copy(Text);
  Text = TUnicode("changed");
  EXPECT_EQ(Copy.View(), "b");
  Copy = Text;
  EXPECT_EQ(Copy.View(), "changed");
  Text = TUnicode("");
  EXPECT_TRUE(Text.View().empty());
  EXPECT_EQ(Copy.View(), "changed");
}

TEST(ItemValuesTest, PerLanguageVersions) {
  TLanguageVersions Versions;
  // Setting 0 on an absent code reports no change, a negative version is stored as it is, and
  // setting 0 removes the entry, after which GetValues is empty. Codes match in any case.
  EXPECT_FALSE(Versions.Set("fr", 0, "F"));
  EXPECT_TRUE(Versions.Set("fr", -2, "F"));
  EXPECT_EQ(Versions.Get("FR"), -2);
  EXPECT_EQ(Versions.Get("de"), 0);
  EXPECT_TRUE(Versions.Set("FR", 0, "F"));
  EXPECT_TRUE(Versions.GetValues().empty());
  EXPECT_INVARIANT(Versions.Set("f", 1, "F"), "IsLanguageCode(Lang)",
                   "'f' is an invalid language code.");
}

// Versions set in any order, replaced, removed at either end and inside:
// each language keeps its own, in the order of keys; copies are equal and
// apart.
TEST(ItemValuesTest, PerLanguageVersionsKeepEveryLanguageApart) {
  TLanguageVersions Versions;
  std::map<std::string, int> Expected;
  const std::pair<std::string, int> Steps[] = {
      {"fr", 3}, {"", 1}, {"zz", 9}, {"aa", -4}, {"de", 2}, {"fr", 7}, {"aa", 0},
      {"zz", 0}, {"", 0}, {"it", 5}, {"de", 0},  {"it", 0}, {"fr", 0}, {"nl", 6},
  };
  for (const auto& [Lang, Version] : Steps) {
    // Same rule as the texts: a change unless a 0 is set for a code that held nothing.
    EXPECT_EQ(Versions.Set(Lang, Version, "F"), Version != 0 || Expected.count(Lang) > 0) << Lang;
    if (Version == 0)
      Expected.erase(Lang);
    else
      Expected[Lang] = Version;
    TLanguageKeys Keys;
    Versions.AddKeys(Keys);
    std::vector<TLanguageKey> ExpectedKeys;
    for (const auto& [Code, Number] : Expected) {
      EXPECT_EQ(Versions.Get(Code), Number) << Code;
      ExpectedKeys.push_back(KeyOf(Code));
    }
    EXPECT_EQ(Keys.Get(), ExpectedKeys);
    EXPECT_EQ(Versions.IsEmpty(), Expected.empty());
  }
  // Setting "es" on the copy leaves the original at 0 for "es", so the two are independent.
  TLanguageVersions Copy(Versions);
  EXPECT_TRUE(Copy == Versions);
  Copy.Set("es", 8, "F");
  EXPECT_FALSE(Copy == Versions);
  EXPECT_EQ(Versions.Get("es"), 0);
  Copy = Versions;
  EXPECT_TRUE(Copy == Versions);
  EXPECT_FALSE(Copy == TLanguageVersions());
}

// Every text the model can hold comes back from an item block unchanged.
TEST(ItemValuesTest, ModelTextsSurviveTheBlockWriterAndReader) {
  const std::string Texts[] = {"plain",
                               " lead and trail ",
                               "\r\nstarts with a line end",
                               "ends with a line end\r\n",
                               "\r\n",
                               "\r\n\r\n",
                               "two  blanks\tand tab",
                               "<&>\"' ]]> ]]]>",
                               "\xC3\xA9\xF0\x9F\x98\x80",
                               "\t",
                               " ",
                               "line\r\n\r\n\r\nbreaks"};
  for (const std::string& Given : Texts) {
    // Each given text goes through ModelText first, so only texts the model can hold are tested.
    const std::string Text = ModelText(Given);
    XML::TElement Element("Item");
    // A non-empty code is written as the child's Lang attribute, which ReadLanguage returns as it
    // was written.
    AddLanguageChild(Element, "Txt", "DE", Text);
    Element.AddElement("Comment", Text);
    const TParsed Read = ThroughBlock(Element);
    EXPECT_EQ(ReadLanguage(Read.Root().GetElement("Txt")), "DE");
    // The Txt text comes back through StoredText and then ModelText, while the Comment comes back
    // through ReadChildText alone. Both must equal the model text.
    EXPECT_EQ(ModelText(StoredText(Read.Root().GetElement("Txt"))), Text) << Given;
    EXPECT_EQ(ReadChildText(Read, "Comment").Get(), Text) << Given;
  }
}

TEST(ItemValuesTest, WritersLeaveOutDefaults) {
  XML::TElement Element("Item");
  // Nothing here is written: an empty text, versions 0 and -1, and a rectangle whose Left is -1.
  AddLanguageChild(Element, "Txt", "", "");
  AddVersionChild(Element, "DE", 0);
  AddVersionChild(Element, "DE", -1);
  AddImageRectChild(Element, TImageRect{-1, 5, 5, 5});
  EXPECT_EQ(Element.GetElementCount(), 0);
  AddLanguageChild(Element, "Txt", "", "source");
  AddVersionChild(Element, "", 2);
  AddVersionChild(Element, "FR", 3);
  // This rectangle, with Left 0, is written, and its negative Top and Bottom come out as 0 in the
  // expected text. The empty code's version has no Lang attribute, while FR's does.
  AddImageRectChild(Element, TImageRect{0, -4, 7, -1});
  std::ostringstream Stream;
  Element.Write(Stream, "", true, false);
  EXPECT_EQ(Stream.str(), "<Item><Txt>source</Txt><Version Value=\"2\"/>"
                          "<Version Value=\"3\" Lang=\"FR\"/>"
                          "<ImageRect Left=\"0\" Top=\"0\" Right=\"7\" Bottom=\"0\"/></Item>");
  // What is written is what the reader accepts.
  const TImageRect Rect = ReadImageRect(Parse(Stream.str()).Root().GetElement("ImageRect"));
  // Reading the written rectangle gives the clamped values, so the writer produces only what the
  // reader accepts.
  EXPECT_EQ(Rect, (TImageRect{0, 0, 7, 0}));
}

// ReadIDRef and ReadImage need a project implementation to look up used numbers and images, so
// these tests run against a real project in a scratch folder.
class ItemElementsTest : public ::testing::Test {
protected:
  ItemElementsTest() : Project(Folder / "p.ctrprj", "en") {}
  TTranslationProjectImpl& Impl() { return *Project.GetImpl(); }

  TestSupport::TScratchFolder Folder;
  Translation::TTranslationProject Project;
};

TEST_F(ItemElementsTest, ReadersAcceptWellFormedValues) {
  // A leading space and a leading '+' are accepted in numbers. "TRUE" and "FALSE" set a flag,
  // while "false" in lower case returns the default. An empty Lang reads as the empty code.
  const TParsed Element =
      Parse("<Item IDRef=' 12' Link='+7' On='TRUE' Off='FALSE' Odd='false'>"
            "<Version Value='0'/><Version Value='3' Lang='de'/><Version Value='4' Lang=''/>"
            "<ImageRect Left='0' Top='1' Right='0' Bottom='2'/></Item>");
  EXPECT_EQ(ReadIDRef(Element, Impl()), 12);
  EXPECT_EQ(ReadLink(Element, "Link", 12), 7);
  // A missing link reads as -1, and ReadImage gives -1 for an item without an Image attribute.
  EXPECT_EQ(ReadLink(Element, "Missing", 12), -1);
  EXPECT_EQ(ReadImage(Element, Impl()), -1);
  EXPECT_TRUE(ReadFlag(Element, "On", false));
  EXPECT_FALSE(ReadFlag(Element, "Off", true));
  EXPECT_TRUE(ReadFlag(Element, "Odd", true));
  EXPECT_TRUE(ReadFlag(Element, "On", true));
  EXPECT_FALSE(ReadFlag(Element, "Missing", false));
  // A Version without Lang reads its Value of 0.
  EXPECT_EQ(ReadVersion(Element.Root().GetElement(0)), 0);
  EXPECT_EQ(ReadLanguage(Element.Root().GetElement(1)), "de");
  EXPECT_EQ(ReadLanguage(Element.Root().GetElement(2)), "");
  EXPECT_EQ(ReadImageRect(Element.Root().GetElement("ImageRect")), (TImageRect{0, 1, 0, 2}));
  // An item without IDRef gets a fresh number only in files of the older formats.
  EXPECT_THROW(ReadIDRef(Parse("<Item/>"), Impl()), Translation::EInvalidFile);
}

// A trailing space is refused although a leading one is accepted. 2147483648 is one past the
// largest int. Link ' 9' equals the item's own IDRef. A missing Top is reported before Left 'x'
// fails to parse, and Left -1 is reported before Top 'x' is parsed.
TEST_F(ItemElementsTest, MalformedValuesAreRefusedWithTheirMessages) {
  const struct {
    const char* Xml;
    std::string Message;
  } Cases[] = {
      {"<Item/>", "Item element is missing IDRef attribute."},
      {"<Item IDRef=''/>", "The Item element's IDRef attribute was not a number."},
      {"<Item IDRef='12 '/>", "The Item element's IDRef attribute was not a number."},
      {"<Item IDRef='1.0'/>", "The Item element's IDRef attribute was not a number."},
      {"<Item IDRef='12a'/>", "The Item element's IDRef attribute was not a number."},
      {"<Item IDRef='2147483648'/>", "The Item element's IDRef attribute was not a number."},
      {"<Item IDRef='0'/>", "IDRef attribute (0) was out of range."},
      {"<Item IDRef='-5'/>", "IDRef attribute (-5) was out of range."},
      {"<Item IDRef='9' Link='x'/>", "The Item element's Link attribute was not a number."},
      {"<Item IDRef='9' Link='0'/>", "Link attribute (0) was out of range."},
      {"<Item IDRef='9' Link=' 9'/>", "Link (9) can not link to itself."},
      {"<Item IDRef='9' Image=''/>", "The Item element's Image attribute was not a number."},
      {"<Item IDRef='9' Image='-1'/>", "Image attribute (-1) was out of range."},
      {"<Item IDRef='9' Image='7'/>", "There is no image with ID='7'."},
      {"<Item IDRef='9'><Version/></Item>", "Version element is missing Value attribute."},
      {"<Item IDRef='9'><Version Value='1' Lang='deu'/></Item>",
       "'deu' is an invalid language code."},
      {"<Item IDRef='9'><Version Value='1' Lang='d&#10;'/></Item>",
       "'d\n' is an invalid language code."},
      {"<Item IDRef='9'><Version Value='-1'/></Item>", "Value attribute (-1) was out of range."},
      {"<Item IDRef='9'><Version Value='one'/></Item>",
       "The Version element's Value attribute was not a number."},
      {"<Item IDRef='9'><ImageRect Left='x' Right='1' Bottom='1'/></Item>",
       "ImageRect element is missing Top attribute."},
      {"<Item IDRef='9'><ImageRect Left='1' Top='1' Right='1'/></Item>",
       "ImageRect element is missing Bottom attribute."},
      {"<Item IDRef='9'><ImageRect Left='x' Top='1' Right='1' Bottom='1'/></Item>",
       "The ImageRect element's Left attribute was not a number."},
      {"<Item IDRef='9'><ImageRect Left='-1' Top='x' Right='1' Bottom='1'/></Item>",
       "Left attribute (-1) was out of range."},
      {"<Item IDRef='9'><ImageRect Left='1' Top='1' Right='1' Bottom='-3'/></Item>",
       "Bottom attribute (-3) was out of range."},
  };
  // A number that an item read before holds.
  const int Used = Project.AddTextList()->GetIDRef();
  // The new text list's number is already held by the project, so reading it again as an item's
  // IDRef must be refused as a duplicate.
  try {
    ReadIDRef(Parse("<Item IDRef='" + std::to_string(Used) + "'/>"), Impl());
    ADD_FAILURE() << "accepted a used IDRef";
  } catch (const Translation::EInvalidFile& Error) {
    EXPECT_EQ(std::string(Error.what()),
              "Duplicating IDRef for Item. IDRef='" + std::to_string(Used) + "'.");
  }
  for (const auto& Case : Cases) {
    const TParsed Element = Parse(Case.Xml);
    try {
      // Reads in a fixed order: IDRef, Link, Image, then each child. Every case's expected message
      // is the first failure in this order, so changing the order would change which message a
      // file with several faults reports.
      const int IDRef = ReadIDRef(Element, Impl());
      ReadLink(Element, "Link", IDRef);
      ReadImage(Element, Impl());
      for (int Index = 0; Index < Element.Root().GetElementCount(); ++Index) {
        const XML::TIndexedElement Child = Element.Root().GetElement(Index);
        if (Child.GetName() == "Version") {
          ReadLanguage(Child);
          ReadVersion(Child);
        } else {
          // Every child that is not a Version is read as an ImageRect, which covers all the
          // children these cases contain.
          ReadImageRect(Child);
        }
      }
      ADD_FAILURE() << "accepted: " << Case.Xml;
    } catch (const Translation::EInvalidFile& Error) {
      EXPECT_EQ(std::string(Error.what()), Case.Message) << Case.Xml;
    }
  }
}

} // namespace
