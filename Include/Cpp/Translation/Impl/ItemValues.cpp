#include "Include/Cpp/Translation/Impl/ItemValues.h"

#include <algorithm>
#include <cstring>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/StringUtils/PrintableAscii.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/TextArena.h"
#include "Include/Cpp/Xml/XMLUtils.h"

namespace TranslationImpl {

namespace {

bool IsASCIILetter(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// The key under which a non-empty value is stored; a code of another form
// would reach the element's Lang attribute, so it is a broken precondition.
TLanguageKey CheckedKey(const std::string& Lang, const char* Function) {
  const TLanguageKey Key = KeyOf(Lang);
  REQUIRE(Key != NoLanguage, "IsLanguageCode(Lang)", "'" + Lang + "' is an invalid language code.",
          Function);
  return Key;
}

char Upper(char C) {
  return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

} // namespace

bool IsLanguageCode(const std::string& Code) {
  return Code.size() == 2 && IsASCIILetter(Code[0]) && IsASCIILetter(Code[1]);
}

std::string TrimmedID(const std::string& ID) {
  return StringUtils::Trim(ModelName(ID));
}

std::string LanguageKey(const std::string& Lang) {
  return StringUtils::UpperCase(Lang);
}

bool IsModelText(std::string_view Text) {
  const std::size_t Size = Text.size();
  std::size_t Index = 0;
  while (Index < Size) {
    // Most texts are only printable ASCII.
    Index += StringUtils::PrintableAsciiLength(Text.substr(Index));
    if (Index == Size)
      break;
    const unsigned char C = static_cast<unsigned char>(Text[Index]);
    if (C == '\r') {
      if (Index + 1 >= Size || Text[Index + 1] != '\n')
        return false;
      Index += 2;
    } else if (C == '\n') {
      return false;
    } else {
      const std::size_t Length = XMLImpl::XMLCharLength(Text, Index);
      if (Length == 0)
        return false;
      Index += Length;
    }
  }
  return true;
}

std::string ModelText(const std::string& Text) {
  if (IsModelText(Text))
    return Text;
  // The rare text that needs a change, in one pass: a character that XML
  // forbids is dropped and a byte that is no UTF-8 replaced, as
  // XML::FilterXMLChars does, and every line end becomes CR LF. A dropped
  // character between a CR and an LF leaves them one line end, as filtering
  // first would.
  std::string Result;
  Result.reserve(Text.size() + Text.size() / 16);
  const std::size_t Size = Text.size();
  bool AfterCR = false;
  std::size_t Index = 0;
  while (Index < Size) {
    const char C = Text[Index];
    const std::size_t Length = XMLImpl::XMLCharLength(Text, Index);
    if (Length == 0) {
      const std::size_t Dropped = XMLImpl::DroppedLength(Text, Index);
      if (Dropped > 0) {
        Index += Dropped;
        continue;
      }
      Result += "\xEF\xBF\xBD";
      ++Index;
    } else if (C == '\r') {
      Result += "\r\n";
      Index += Length;
      AfterCR = true;
      continue;
    } else if (C == '\n') {
      if (!AfterCR)
        Result += "\r\n";
      Index += Length;
    } else {
      Result.append(Text, Index, Length);
      Index += Length;
    }
    AfterCR = false;
  }
  return Result;
}

TUnicode ModelText(const TUnicode& Text) {
  if (IsModelText(Text.Get()))
    return Text;
  return TUnicode(ModelText(Text.Get()));
}

std::string_view SingleLine(std::string_view Text, std::string& Scratch) {
  if (Text.find_first_of("\r\n") == std::string_view::npos)
    return Text;
  Scratch = StringUtils::RemoveLineBreaks(std::string(Text));
  return Scratch;
}

std::string ModelName(const std::string& Text) {
  return XML::FilterXMLChars(Text);
}

// ---------------------------------------------------------------------------

TLanguageKey KeyOf(const std::string& Lang) {
  if (Lang.empty())
    return 0;
  if (!IsLanguageCode(Lang))
    return NoLanguage;
  return static_cast<TLanguageKey>(static_cast<unsigned char>(Upper(Lang[0])) << 8 |
                                   static_cast<unsigned char>(Upper(Lang[1])));
}

std::string CodeOf(TLanguageKey Key) {
  if (Key == 0)
    return std::string();
  return std::string{static_cast<char>(Key >> 8), static_cast<char>(Key & 0xFF)};
}

void TLanguageKeys::Add(TLanguageKey Key) {
  auto It = MKeys.begin();
  while (It != MKeys.end() && *It < Key)
    ++It;
  if (It == MKeys.end() || *It != Key)
    MKeys.insert(It, Key);
}

namespace {

constexpr std::size_t BlockHeader = 4;
// The bit of a block's size that marks a block of an arena.
constexpr std::uint32_t ArenaBit = 0x80000000u;

std::uint32_t LoadSize(const char* At) {
  std::uint32_t Value;
  std::memcpy(&Value, At, sizeof Value);
  return Value;
}

void StoreSize(char* At, std::uint32_t Value) {
  std::memcpy(At, &Value, sizeof Value);
}

std::uint32_t BlockSize(const char* Block) {
  return LoadSize(Block) & ~ArenaBit;
}

// Room for a block of Size bytes, in Arena or, without one, on the heap.
char* NewBlock(std::size_t Size, TTextArena* Arena) {
  // A block as large as the arena's mark is beyond any text the model reads
  // or writes.
  REQUIRE(Size < ArenaBit, "Size<2GB", "The texts of an item are too large.",
          "TLanguageTexts::NewBlock");
  char* const Block = Arena != nullptr ? Arena->Allocate(Size) : new char[Size];
  StoreSize(Block, static_cast<std::uint32_t>(Size) | (Arena != nullptr ? ArenaBit : 0));
  return Block;
}

struct TTextEntry {
  TLanguageKey Key;
  std::string_view Text;
};

// An entry is the key (2 bytes), the text's length in 7 bits a byte from
// the lowest, the high bit set on every byte but the last (one byte for the
// most texts, which are shorter than 128 bytes), and the text.
inline std::size_t EntrySize(std::size_t Length) {
  std::size_t Size = sizeof(TLanguageKey) + 1 + Length;
  if (Length < 0x80)
    return Size;
  for (std::size_t Rest = Length >> 7; Rest != 0; Rest >>= 7)
    ++Size;
  return Size;
}

// Reads the entry at At into Entry; where the next one starts.
inline const char* ReadEntry(const char* At, TTextEntry& Entry) {
  std::memcpy(&Entry.Key, At, sizeof Entry.Key);
  At += sizeof Entry.Key;
  std::uint32_t Length = static_cast<unsigned char>(*At++);
  if (Length >= 0x80) {
    Length &= 0x7F;
    for (int Shift = 7;; Shift += 7) {
      const auto Byte = static_cast<unsigned char>(*At++);
      Length |= static_cast<std::uint32_t>(Byte & 0x7F) << Shift;
      if ((Byte & 0x80) == 0)
        break;
    }
  }
  Entry.Text = std::string_view(At, Length);
  return At + Length;
}

// Calls Visit(TTextEntry) for every entry of Block, in the order of keys.
template <class TVisit> void ForEachEntry(const char* Block, TVisit&& Visit) {
  if (Block == nullptr)
    return;
  const char* const End = Block + BlockSize(Block);
  TTextEntry Entry;
  for (const char* At = Block + BlockHeader; At < End;) {
    At = ReadEntry(At, Entry);
    Visit(Entry);
  }
}

// Writes one entry at At; where the next one goes.
char* PutEntry(char* At, TLanguageKey Key, std::string_view Text) {
  std::memcpy(At, &Key, sizeof Key);
  At += sizeof Key;
  std::size_t Length = Text.size();
  for (; Length >= 0x80; Length >>= 7)
    *At++ = static_cast<char>((Length & 0x7F) | 0x80);
  *At++ = static_cast<char>(Length);
  std::memcpy(At, Text.data(), Text.size());
  return At + Text.size();
}

// A copy on the heap.
char* CopyOf(const char* Block) {
  if (Block == nullptr)
    return nullptr;
  const std::uint32_t Size = BlockSize(Block);
  char* const Copy = NewBlock(Size, nullptr);
  std::memcpy(Copy + BlockHeader, Block + BlockHeader, Size - BlockHeader);
  return Copy;
}

} // namespace

void TLanguageTexts::TBlockFree::operator()(char* Block) const noexcept {
  if ((LoadSize(Block) & ArenaBit) == 0)
    delete[] Block;
}

TLanguageTexts::TLanguageTexts(const TLanguageTexts& Other) : MBlock(CopyOf(Other.MBlock.get())) {}

TLanguageTexts& TLanguageTexts::operator=(const TLanguageTexts& Other) {
  if (this != &Other)
    MBlock.reset(CopyOf(Other.MBlock.get()));
  return *this;
}

bool TLanguageTexts::Set(const std::string& Lang, const TUnicode& Text, const char* Function) {
  // A text in the model's form is stored as it is, without a copy first.
  std::string Converted;
  const std::string* Value = &Text.Get();
  if (!IsModelText(*Value)) {
    Converted = ModelText(*Value);
    Value = &Converted;
  }
  const TLanguageKey Key = Value->empty() ? KeyOf(Lang) : CheckedKey(Lang, Function);
  if (Value->empty() && View(Key).empty())
    return false;
  // The block is made anew: a set is rare beside the reads, and an exact
  // block is the smallest.
  std::size_t Size = BlockHeader;
  ForEachEntry(MBlock.get(), [&](const TTextEntry& Entry) {
    if (Entry.Key != Key)
      Size += EntrySize(Entry.Text.size());
  });
  if (!Value->empty())
    Size += EntrySize(Value->size());
  if (Size == BlockHeader) {
    MBlock.reset();
    return true;
  }
  std::unique_ptr<char[], TBlockFree> Block(NewBlock(Size, nullptr));
  char* At = Block.get() + BlockHeader;
  bool Placed = Value->empty();
  ForEachEntry(MBlock.get(), [&](const TTextEntry& Entry) {
    if (!Placed && Key <= Entry.Key) {
      At = PutEntry(At, Key, *Value);
      Placed = true;
    }
    if (Entry.Key != Key)
      At = PutEntry(At, Entry.Key, Entry.Text);
  });
  if (!Placed)
    PutEntry(At, Key, *Value);
  MBlock = std::move(Block);
  return true;
}

void TLanguageTexts::TBuilder::Put(const std::string& Lang, std::string_view Text,
                                   const char* Function) {
  if (!IsModelText(Text)) {
    MConverted.push_front(ModelText(std::string(Text)));
    Text = MConverted.front();
  }
  const TLanguageKey Key = Text.empty() ? KeyOf(Lang) : CheckedKey(Lang, Function);
  TEntry* First = Entries();
  TEntry* Last = First + MCount;
  TEntry* It = First;
  while (It != Last && It->Key < Key)
    ++It;
  const bool Present = It != Last && It->Key == Key;
  if (Text.empty()) {
    if (Present) {
      std::move(It + 1, Last, It);
      --MCount;
    }
  } else if (Present) {
    It->Text = Text;
  } else {
    const std::size_t Capacity = MMore.empty() ? InlineEntries : MMore.size();
    if (MCount == Capacity) {
      const std::ptrdiff_t Index = It - First;
      std::vector<TEntry> More(Capacity * 2);
      std::copy(First, Last, More.begin());
      MMore.swap(More);
      First = MMore.data();
      Last = First + MCount;
      It = First + Index;
    }
    std::move_backward(It, Last, Last + 1);
    *It = TEntry{Key, Text};
    ++MCount;
  }
}

void TLanguageTexts::TBuilder::StoreIn(TLanguageTexts& Texts, TTextArena& Arena) const {
  if (MCount == 0) {
    Texts.MBlock.reset();
    return;
  }
  const TEntry* const First = Entries();
  const TEntry* const Last = First + MCount;
  std::size_t Size = BlockHeader;
  for (const TEntry* Entry = First; Entry != Last; ++Entry)
    Size += EntrySize(Entry->Text.size());
  char* const Block = NewBlock(Size, &Arena);
  char* At = Block + BlockHeader;
  for (const TEntry* Entry = First; Entry != Last; ++Entry)
    At = PutEntry(At, Entry->Key, Entry->Text);
  Texts.MBlock.reset(Block);
}

std::string_view TLanguageTexts::View(TLanguageKey Key) const {
  const char* const Block = MBlock.get();
  if (Block == nullptr)
    return std::string_view();
  // The entries ascend by key: the search ends at the first that is not
  // below Key.
  const char* const End = Block + BlockSize(Block);
  TTextEntry Entry;
  for (const char* At = Block + BlockHeader; At < End;) {
    At = ReadEntry(At, Entry);
    if (Entry.Key >= Key)
      return Entry.Key == Key ? Entry.Text : std::string_view();
  }
  return std::string_view();
}

TUnicode TLanguageTexts::Get(TLanguageKey Key) const {
  const std::string_view Text = View(Key);
  return Text.empty() ? TUnicode() : TUnicode(std::string(Text));
}

void TLanguageTexts::AddKeys(TLanguageKeys& Keys) const {
  ForEachEntry(MBlock.get(), [&](const TTextEntry& Entry) { Keys.Add(Entry.Key); });
}

void TLanguageTexts::AddLanguages(std::set<std::string>& Languages) const {
  ForEachEntry(MBlock.get(), [&](const TTextEntry& Entry) { Languages.insert(CodeOf(Entry.Key)); });
}

bool operator==(const TLanguageTexts& First, const TLanguageTexts& Second) {
  // Blocks of the same entries are the same bytes, wherever they are kept.
  const char* const A = First.MBlock.get();
  const char* const B = Second.MBlock.get();
  if (A == nullptr || B == nullptr)
    return A == B;
  return BlockSize(A) == BlockSize(B) &&
         std::memcmp(A + BlockHeader, B + BlockHeader, BlockSize(A) - BlockHeader) == 0;
}

std::string_view TStoredText::View() const {
  if (!MBlock)
    return std::string_view();
  return std::string_view(MBlock.get() + sizeof(std::uint32_t), LoadSize(MBlock.get()));
}

void TStoredText::AssignText(std::string_view Text) {
  REQUIRE(Text.size() < ArenaBit, "Size<2GB", "The text of an item is too large.",
          "TStoredText::Assign");
  std::unique_ptr<char[]> Block(new char[sizeof(std::uint32_t) + Text.size()]);
  StoreSize(Block.get(), static_cast<std::uint32_t>(Text.size()));
  std::memcpy(Block.get() + sizeof(std::uint32_t), Text.data(), Text.size());
  MBlock = std::move(Block);
}

bool TLanguageVersions::Set(const std::string& Lang, int Version, const char* Function) {
  if (Version == 0)
    return Erase(KeyOf(Lang));
  Put(CheckedKey(Lang, Function), Version);
  return true;
}

} // namespace TranslationImpl
