#pragma once

#include <algorithm>
#include <cstdint>
#include <forward_list>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Include/Cpp/StringUtils/Unicode.h"

// The values that the items of the model (forms, components, texts, messages)
// have in common: the language codes that key their per-language values, the
// form in which a text enters the model, the per-language maps and the
// highlight rectangle on a screenshot.
namespace TranslationImpl {

// True for exactly two ASCII letters, the only form of a language code that
// the items keep and write.
bool IsLanguageCode(const std::string& Code);

// The key of a language: the code upper-cased; the source language's empty
// code stays empty.
std::string LanguageKey(const std::string& Lang);

// A text as the model holds it. The characters that XML forbids are dropped
// and bytes that are no UTF-8 are replaced (XML::FilterXMLChars), so that the
// item's element can always be written and read again; and every line end (a
// lone LF, a lone CR, or CR LF) becomes CR LF, as the editor's controls give
// them and as the XML library reads element texts back, so that a save and an
// open change nothing.
std::string ModelText(const std::string& Text);
TUnicode ModelText(const TUnicode& Text);
// Whether Text is already as ModelText makes it; one pass, no copy.
bool IsModelText(std::string_view Text);

// A stored text as an item that keeps it on one line shows it, with its line
// breaks removed as StringUtils::RemoveLineBreaks removes them: the stored
// text itself, without a copy, when it has none; else the changed text, held
// in Scratch.
std::string_view SingleLine(std::string_view Text, std::string& Scratch);

// An identifier or a type name as the model holds it: only the XML filter;
// line ends stay as they are (attribute values keep them exactly).
std::string ModelName(const std::string& Text);
// A text's or a message's identifier as the model holds it: its ModelName,
// trimmed.
std::string TrimmedID(const std::string& ID);

// A language as the per-language values key it: the code's two letters
// upper-cased in one number, the first in the high byte, so that keys sort as
// the upper-cased codes do; 0 for the source language's empty code. A code of
// another form has NoLanguage, under which nothing is stored.
using TLanguageKey = std::uint16_t;
constexpr TLanguageKey NoLanguage = 0xFFFF;
TLanguageKey KeyOf(const std::string& Lang);
// The upper-cased code of a key other than NoLanguage.
std::string CodeOf(TLanguageKey Key);

// The keys of an item's languages in ascending order, without repeats.
class TLanguageKeys {
public:
  void Add(TLanguageKey Key);
  const std::vector<TLanguageKey>& Get() const { return MKeys; }

private:
  std::vector<TLanguageKey> MKeys;
};

// Values per language in a small sorted array: an item holds a handful of
// languages, for which a search of a few adjacent keys beats any tree. The
// array is one pointer while it is empty, as most are: a project holds tens
// of thousands of these.
template <class TValue> class TLanguageValues {
public:
  using TEntry = std::pair<TLanguageKey, TValue>;

  TLanguageValues() = default;
  TLanguageValues(const TLanguageValues& Other) { Assign(Other.GetValues()); }
  TLanguageValues& operator=(const TLanguageValues& Other) {
    if (this != &Other)
      Assign(Other.GetValues());
    return *this;
  }
  TLanguageValues(TLanguageValues&&) noexcept = default;
  TLanguageValues& operator=(TLanguageValues&&) noexcept = default;

  const TValue* Find(TLanguageKey Key) const {
    const std::span<const TEntry> Values = GetValues();
    const auto It = LowerBound(Values, Key);
    return It != Values.end() && It->first == Key ? &It->second : nullptr;
  }
  bool Erase(TLanguageKey Key) {
    const std::span<TEntry> Values = Entries();
    const auto It = LowerBound(Values, Key);
    if (It == Values.end() || It->first != Key)
      return false;
    if (Values.size() == 1) {
      MBlock.reset();
      return true;
    }
    std::move(It + 1, Values.end(), It);
    MBlock[0].first = static_cast<TLanguageKey>(Values.size() - 1);
    return true;
  }
  void Put(TLanguageKey Key, TValue Value) {
    const std::span<TEntry> Values = Entries();
    const auto It = LowerBound(Values, Key);
    if (It != Values.end() && It->first == Key) {
      It->second = std::move(Value);
      return;
    }
    // Grown by one entry at a time: doubling would leave a quarter of them
    // unused.
    const std::size_t Count = Values.size() + 1;
    std::unique_ptr<TEntry[]> Block(new TEntry[Count + 1]);
    Block[0].first = static_cast<TLanguageKey>(Count);
    TEntry* At = std::move(Values.begin(), It, Block.get() + 1);
    *At++ = TEntry(Key, std::move(Value));
    std::move(It, Values.end(), At);
    MBlock = std::move(Block);
  }
  void AddKeys(TLanguageKeys& Keys) const {
    for (const TEntry& Entry : GetValues())
      Keys.Add(Entry.first);
  }
  void AddLanguages(std::set<std::string>& Languages) const {
    for (const TEntry& Entry : GetValues())
      Languages.insert(CodeOf(Entry.first));
  }
  bool IsEmpty() const { return !MBlock; }
  std::span<const TEntry> GetValues() const {
    return MBlock ? std::span<const TEntry>(MBlock.get() + 1, MBlock[0].first)
                  : std::span<const TEntry>();
  }

  friend bool operator==(const TLanguageValues& First, const TLanguageValues& Second) {
    const std::span<const TEntry> A = First.GetValues();
    const std::span<const TEntry> B = Second.GetValues();
    return std::equal(A.begin(), A.end(), B.begin(), B.end());
  }

private:
  std::span<TEntry> Entries() {
    return MBlock ? std::span<TEntry>(MBlock.get() + 1, MBlock[0].first) : std::span<TEntry>();
  }
  template <class TSpan> static auto LowerBound(TSpan Values, TLanguageKey Key) {
    auto It = Values.begin();
    while (It != Values.end() && It->first < Key)
      ++It;
    return It;
  }
  void Assign(std::span<const TEntry> Values) {
    if (Values.empty()) {
      MBlock.reset();
      return;
    }
    std::unique_ptr<TEntry[]> Block(new TEntry[Values.size() + 1]);
    Block[0].first = static_cast<TLanguageKey>(Values.size());
    std::copy(Values.begin(), Values.end(), Block.get() + 1);
    MBlock = std::move(Block);
  }

  // The first entry's key holds the count of entries that follow it, in
  // ascending order of keys (a key's two letters allow fewer than 65536);
  // no block while there is none.
  std::unique_ptr<TEntry[]> MBlock;
};

class TTextArena;

// Texts per language, packed in one block of memory: an item holds a handful
// of languages of a few dozen bytes each, for which a string apiece would add
// as much again in headers and heap blocks. No entry holds an empty text.
// The block of texts read from a project's file is its arena's; all others
// are the heap's. Copies take theirs from the heap; a move keeps the block
// where it is, so a map that holds an arena's block stays within its
// project's items.
class TLanguageTexts {
public:
  TLanguageTexts() = default;
  TLanguageTexts(const TLanguageTexts& Other);
  TLanguageTexts& operator=(const TLanguageTexts& Other);
  TLanguageTexts(TLanguageTexts&& Other) noexcept = default;
  TLanguageTexts& operator=(TLanguageTexts&& Other) noexcept = default;

  // Stores Text (as ModelText) under the language, or removes the language's
  // entry when Text is empty. False only when there was nothing to remove,
  // the one case in which the item reports no change. Storing under a code
  // that is not a language code ends the program, reported for Function.
  bool Set(const std::string& Lang, const TUnicode& Text, const char* Function);
  // The stored text, or the empty text.
  TUnicode Get(const std::string& Lang) const { return Get(KeyOf(Lang)); }
  TUnicode Get(TLanguageKey Key) const;
  // The stored text without a copy, empty when there is none; it stands
  // until the next Set.
  std::string_view View(TLanguageKey Key) const;
  bool IsEmpty() const { return !MBlock; }
  void AddKeys(TLanguageKeys& Keys) const;
  void AddLanguages(std::set<std::string>& Languages) const;

  friend bool operator==(const TLanguageTexts& First, const TLanguageTexts& Second);

  // Texts read from an item's element one after the other, stored at the
  // end in one block: what Set, called for each in turn on an empty map,
  // would leave, without a new block for each.
  class TBuilder {
  public:
    // As Set: Text (as ModelText) under the language, or the language's entry
    // removed for an empty Text. Text must stand until StoreIn.
    void Put(const std::string& Lang, std::string_view Text, const char* Function);
    // The entries put so far, in place of those of Texts, in a block of
    // Arena, which must outlive Texts.
    void StoreIn(TLanguageTexts& Texts, TTextArena& Arena) const;

  private:
    struct TEntry {
      TLanguageKey Key = 0;
      std::string_view Text;
    };
    // An item holds a handful of languages: their entries stand in the
    // builder itself, and only more than that go to the heap.
    static constexpr std::size_t InlineEntries = 8;
    TEntry* Entries() { return MMore.empty() ? MInline : MMore.data(); }
    const TEntry* Entries() const { return MMore.empty() ? MInline : MMore.data(); }

    // The first MCount entries, in ascending order of keys, none empty: in
    // MInline, or in MMore once they outgrew it.
    TEntry MInline[InlineEntries];
    std::vector<TEntry> MMore;
    std::size_t MCount = 0;
    // The texts that ModelText changed; a list, which allocates nothing
    // while it is empty and never moves a text.
    std::forward_list<std::string> MConverted;
  };

private:
  // Frees a block of the heap and leaves one of an arena to the arena.
  struct TBlockFree {
    void operator()(char* Block) const noexcept;
  };

  // The block: its size in bytes (4 bytes, the highest bit set for a block
  // of an arena), then per language in ascending order of keys the key (2
  // bytes), the text's length (1 byte below 128, more for longer texts) and
  // the text. No block while no language has a text.
  std::unique_ptr<char[], TBlockFree> MBlock;
};

// A text of an item that has no language (a label, a comment): one pointer
// while it is empty, as most are, and otherwise one block of its length and
// its characters, where a string would take four pointers per item. Holds
// what it is given; the item makes it ModelText first.
class TStoredText {
public:
  TStoredText() = default;
  TStoredText(const TStoredText& Other) : TStoredText() { Assign(Other.View()); }
  TStoredText& operator=(const TStoredText& Other) {
    if (this != &Other)
      Assign(Other.View());
    return *this;
  }
  TStoredText(TStoredText&&) noexcept = default;
  TStoredText& operator=(TStoredText&&) noexcept = default;
  TStoredText& operator=(const TUnicode& Text) {
    Assign(Text.Get());
    return *this;
  }

  std::string_view View() const;
  TUnicode Get() const { return MBlock ? TUnicode(std::string(View())) : TUnicode(); }

private:
  void Assign(std::string_view Text) {
    if (Text.empty())
      MBlock.reset();
    else
      AssignText(Text);
  }
  void AssignText(std::string_view Text);
  // The text's length (4 bytes), then its characters; none while empty.
  std::unique_ptr<char[]> MBlock;
};

// Version numbers per language; no entry holds 0.
class TLanguageVersions : public TLanguageValues<int> {
public:
  // As TLanguageTexts::Set, with a version of 0 in the place of the empty
  // text. Negative versions are stored like positive ones.
  bool Set(const std::string& Lang, int Version, const char* Function);
  // The stored version, or 0.
  int Get(const std::string& Lang) const { return Get(KeyOf(Lang)); }
  int Get(TLanguageKey Key) const {
    const int* Version = Find(Key);
    return Version ? *Version : 0;
  }
};

// The highlight rectangle on an item's screenshot; none while Left is below 0.
struct TImageRect {
  int Left = -1;
  int Top = -1;
  int Right = -1;
  int Bottom = -1;

  bool IsSet() const { return Left >= 0; }
  void Get(int& OutLeft, int& OutTop, int& OutRight, int& OutBottom) const {
    OutLeft = Left;
    OutTop = Top;
    OutRight = Right;
    OutBottom = Bottom;
  }
  friend bool operator==(const TImageRect&, const TImageRect&) = default;
};

} // namespace TranslationImpl
