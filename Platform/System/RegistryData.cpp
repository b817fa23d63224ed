/*
 * Turns the registry's text form into an in-memory set of keys and values and back again. Parse
 * reads a header line, then key lines ("[path]") that each make a key with all its parents, then
 * value lines ("name=str:text" or "name=int:number") that belong to the last good key. It flags
 * anything it had to skip or overrule as damage, and still reads the rest. Keys are kept by their
 * case-folded path, with the root held apart. Every lookup, creation and removal first normalises
 * and folds the path, so differently written paths reach the same key, and a new key or value
 * keeps the spelling first stored. Format writes the keys back as Parse reads them, and the list
 * functions keep a numbered run of string values under one prefix.
 */
#include "Platform/System/RegistryData.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace Platform {

namespace {

// The first line of every file Format writes. A file that does not start with it is marked
// damaged, and that first line is then read as ordinary content.
const char Header[] = "CALMORA-REGISTRY 1";

// Names are found without regard to ASCII case, as the registry finds them.
std::string Folded(const std::string& Text) {
  // Only a to z are raised. Other bytes, including those of multibyte UTF-8 names, stay as they
  // are and so must match exactly.
  std::string Result(Text);
  for (char& C : Result)
    if (C >= 'a' && C <= 'z')
      C = static_cast<char>(C - 'a' + 'A');
  return Result;
}

std::vector<std::string> SplitPath(const std::string& Path) {
  // Leading, trailing and doubled backslashes give no names: "\\A\\\\B\\" splits to {A, B}.
  std::vector<std::string> Names;
  std::string Name;
  for (char C : Path) {
    if (C == '\\') {
      if (!Name.empty())
        Names.push_back(Name);
      Name.clear();
    } else {
      Name += C;
    }
  }
  if (!Name.empty())
    Names.push_back(Name);
  return Names;
}

std::string JoinNames(const std::vector<std::string>& Names) {
  // Joined with single backslashes, so Normalised("\\A\\\\B\\") is "A\\B", and the root is "".
  std::string Path;
  for (const std::string& Name : Names)
    Path += (Path.empty() ? "" : "\\") + Name;
  return Path;
}

std::string Normalised(const std::string& Path) {
  return JoinNames(SplitPath(Path));
}

// The bytes that the key lines of a path's keys after the first Existing
// take in the text form at least ("[" path "]" and a line end before and
// after), Ends being where each key's path ends.
std::size_t KeyLinesSize(const std::vector<std::size_t>& Ends, std::size_t Existing) {
  // Ends[Index] is the length of that key's path, and 4 counts '[', ']' and two line ends. For
  // "A\\BC", Ends {1, 4} and Existing 0 give 5 + 8 = 13. Adding stops once the total passes the
  // limit, so the sum stays bounded.
  std::size_t Total = 0;
  for (std::size_t Index = Existing; Index < Ends.size(); ++Index) {
    Total += Ends[Index] + 4;
    if (Total > REGISTRY_TEXT_LIMIT)
      break; // more than any registry takes, whatever the rest adds
  }
  return Total;
}

// Whether Path is a key path as stored: no empty names.
bool IsKeyPath(const std::string& Path) {
  return Path.empty() ||
         (Path.front() != '\\' && Path.back() != '\\' && Path.find("\\\\") == std::string::npos);
}

bool MustEscape(unsigned char C, bool ValueName) {
  // '=' in a name would split the line early, and a name starting with '[' would read as a key
  // line. Data needs neither, as only the first '=' splits the line.
  return C == '%' || C < 0x20 || C == 0x7F || (ValueName && (C == '=' || C == '['));
}

std::string Escaped(const std::string& Text, bool ValueName) {
  // Each escaped byte becomes '%' and two uppercase hex digits: a line feed is written "%0A".
  static const char Digits[] = "0123456789ABCDEF";
  std::string Result;
  Result.reserve(Text.size());
  for (char C : Text) {
    const auto Byte = static_cast<unsigned char>(C);
    if (MustEscape(Byte, ValueName)) {
      Result += '%';
      Result += Digits[Byte >> 4];
      Result += Digits[Byte & 0x0F];
    } else {
      Result += C;
    }
  }
  return Result;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9')
    return C - '0';
  if (C >= 'A' && C <= 'F')
    return C - 'A' + 10;
  if (C >= 'a' && C <= 'f')
    return C - 'a' + 10;
  return -1;
}

// False for a lone '%', a '%' without two hex digits, or a byte that should
// have been escaped.
bool Unescape(const std::string& Text, std::string& Result) {
  // Lowercase hex digits are accepted as well. "%4" at the end of a text fails, because two
  // characters must follow the '%'.
  Result.clear();
  for (std::size_t At = 0; At < Text.size(); ++At) {
    const auto Byte = static_cast<unsigned char>(Text[At]);
    if (Byte == '%') {
      if (At + 2 >= Text.size())
        return false;
      const int High = HexDigit(Text[At + 1]), Low = HexDigit(Text[At + 2]);
      if (High < 0 || Low < 0)
        return false;
      Result += static_cast<char>(High * 16 + Low);
      At += 2;
    } else if (Byte < 0x20 || Byte == 0x7F) {
      return false;
    } else {
      Result += Text[At];
    }
  }
  return true;
}

bool ParseInteger(const std::string& Text, std::int32_t& Number) {
  // Eleven characters is the length of "-2147483648". from_chars rejects a '+', spaces and numbers
  // out of range, and the Stop check rejects anything trailing.
  if (Text.empty() || Text.size() > 11)
    return false;
  const char* const End = Text.data() + Text.size();
  const auto [Stop, Error] = std::from_chars(Text.data(), End, Number);
  return Error == std::errc() && Stop == End;
}

// One value line: name, '=', type, ':', data.
bool ParseValue(const std::string& Line, TRegistryValue& Value) {
  // The first '=' ends the name, since Escaped never leaves '=' in a name. The field that the type
  // does not use is reset, so Value carries nothing left from an earlier line.
  const std::size_t Equals = Line.find('=');
  if (Equals == std::string::npos || !Unescape(Line.substr(0, Equals), Value.Name))
    return false;
  const std::string Rest = Line.substr(Equals + 1);
  if (Rest.compare(0, 4, "str:") == 0) {
    Value.Type = TRegistryValueType::String;
    Value.Number = 0;
    return Unescape(Rest.substr(4), Value.Text);
  }
  if (Rest.compare(0, 4, "int:") == 0) {
    Value.Type = TRegistryValueType::Integer;
    Value.Text.clear();
    return ParseInteger(Rest.substr(4), Value.Number);
  }
  return false;
}

} // namespace

// With Base "Soft\\App", the key "Win" gives "Soft\\App\\Win" and "\\Other" gives "Other". Both
// results are normalised.
std::string JoinRegistryPath(const std::string& Base, const std::string& Key) {
  if (!Key.empty() && Key[0] == '\\')
    return Normalised(Key);
  return Normalised(Base + "\\" + Key);
}

TRegistryData TRegistryData::Parse(const std::string& Text, bool& Damaged) {
  TRegistryData Data;
  Damaged = false;
  // An empty text is an empty registry, not a damaged one.
  if (Text.empty())
    return Data;
  TKey* Current = nullptr;
  bool First = true;
  std::size_t KeyLines = 0; // of the keys made so far, in the text form
  for (std::size_t Start = 0; Start < Text.size();) {
    std::size_t End = Text.find('\n', Start);
    if (End == std::string::npos)
      End = Text.size();
    const std::string Line = Text.substr(Start, End - Start);
    // The last line is read without a line end, and a final line end ends the loop.
    Start = End + 1;
    if (First) {
      First = false;
      if (Line != Header)
        Damaged = true;
      else
        continue;
    }
    if (Line.empty())
      continue;
    // "[]" reads as the root, since it unescapes to "" and has no names, so root values
    // round-trip.
    if (Line[0] == '[') {
      std::string Path;
      if (Line.back() != ']' || Line.size() < 2 ||
          !Unescape(Line.substr(1, Line.size() - 2), Path) || !IsKeyPath(Path)) {
        // Values that follow belong to a key we cannot name: they are left out too.
        Damaged = true;
        Current = nullptr;
        continue;
      }
      // Only the keys that do not exist yet are counted. KeyLines never exceeds
      // REGISTRY_TEXT_LIMIT, which is why the subtraction on the next line cannot wrap. A key that
      // would pass the limit is dropped together with its values.
      const std::vector<std::size_t> Ends = KeyEnds(Path);
      const auto [Deepest, Depth] = Data.DeepestKey(Path, Ends);
      const std::size_t Cost = KeyLinesSize(Ends, Depth);
      if (Cost > REGISTRY_TEXT_LIMIT - KeyLines) {
        Damaged = true;
        Current = nullptr;
        continue;
      }
      KeyLines += Cost;
      Current = &Data.MakeKeys(Deepest, Depth, Path, Ends);
      continue;
    }
    TRegistryValue Value;
    // Current is null before the first key line and after a rejected one, so such values are
    // dropped.
    if (Current == nullptr || !ParseValue(Line, Value)) {
      Damaged = true;
      continue;
    }
    // Values are keyed by their folded name, so "Width" and "WIDTH" count as duplicates.
    auto [Entry, Inserted] = Current->Values.try_emplace(Folded(Value.Name), Value);
    if (!Inserted) {
      // The later one wins, under the name first written, as when it is set.
      Damaged = true;
      Value.Name = Entry->second.Name;
      Entry->second = Value;
    }
  }
  return Data;
}

std::string TRegistryData::Format() const {
  // A blank line goes before each key line, and Parse skips it.
  std::string Text = std::string(Header) + "\n";
  auto WriteKey = [&Text](const TKey& Key) {
    Text += "\n[" + Escaped(Key.Path, false) + "]\n";
    for (const auto& Entry : Key.Values) {
      const TRegistryValue& Value = Entry.second;
      Text += Escaped(Value.Name, true);
      if (Value.Type == TRegistryValueType::String)
        Text += "=str:" + Escaped(Value.Text, false) + "\n";
      else
        Text += "=int:" + std::to_string(Value.Number) + "\n";
    }
  };
  // The root is written only when it holds values. Other keys are written even when empty, so keys
  // made without values persist.
  if (!MRoot.Values.empty())
    WriteKey(MRoot);
  for (const auto& Entry : MKeys)
    WriteKey(Entry.second);
  return Text;
}

TRegistryData::TKey* TRegistryData::FindKey(const std::string& Path) {
  // The empty or all-backslash path finds the root, which always exists.
  const std::string Key = Folded(Normalised(Path));
  if (Key.empty())
    return &MRoot;
  const auto Entry = MKeys.find(Key);
  return Entry == MKeys.end() ? nullptr : &Entry->second;
}

const TRegistryData::TKey* TRegistryData::FindKey(const std::string& Path) const {
  // Shares the non-const lookup. The result is handed back as const, so nothing is changed through
  // it.
  return const_cast<TRegistryData*>(this)->FindKey(Path);
}

std::vector<std::size_t> TRegistryData::KeyEnds(const std::string& Path) {
  // "A\\BC\\D" gives {1, 4, 6} and "" gives {}. The path must already be normalised.
  std::vector<std::size_t> Ends;
  for (std::size_t At = Path.find('\\'); At != std::string::npos; At = Path.find('\\', At + 1))
    Ends.push_back(At);
  if (!Path.empty())
    Ends.push_back(Path.size());
  return Ends;
}

std::pair<TRegistryData::TKey*, std::size_t>
TRegistryData::DeepestKey(const std::string& Path, const std::vector<std::size_t>& Ends) {
  // Every key's parents exist with it, so the keys that exist are the first
  // ones of the path: halving finds the last without looking at each.
  const std::string Key = Folded(Path);
  // Low counts the leading keys of the path that exist. Middle rounds up, so it is at least 1 and
  // the loop always moves. For "A\\B\\C" with only A and A\\B stored (Ends {1, 3, 5}): Middle 2
  // finds "A\\B" (Low 2), then Middle 3 misses (High 2), giving (A\\B, 2). Folding keeps the
  // length, so Ends fit Key.
  TKey* Deepest = &MRoot;
  std::size_t Low = 0, High = Ends.size();
  while (Low < High) {
    const std::size_t Middle = Low + (High - Low + 1) / 2;
    const auto Entry = MKeys.find(Key.substr(0, Ends[Middle - 1]));
    if (Entry == MKeys.end()) {
      High = Middle - 1;
    } else {
      Low = Middle;
      Deepest = &Entry->second;
    }
  }
  return {Deepest, Low};
}

TRegistryData::TKey& TRegistryData::MakeKeys(TKey* Deepest, std::size_t Depth,
                                             const std::string& Path,
                                             const std::vector<std::size_t>& Ends) {
  TKey* Key = Deepest;
  for (std::size_t Index = Depth; Index < Ends.size(); ++Index) {
    // Start is just past the previous backslash. With "Soft" stored, "SOFT\\Win" makes
    // "Soft\\Win". try_emplace returns a key that already exists unchanged.
    const std::size_t Start = Index == 0 ? 0 : Ends[Index - 1] + 1;
    const std::string Name = Path.substr(Start, Ends[Index] - Start);
    // A new key takes the case of its parents as they are stored.
    const std::string Stored = Key->Path.empty() ? Name : Key->Path + "\\" + Name;
    Key = &MKeys.try_emplace(Folded(Stored), TKey{Stored, {}}).first->second;
  }
  return *Key;
}

TRegistryData::TKey& TRegistryData::MakeKey(const std::string& Path) {
  // Normalised first, so that Ends and the binary search work on the same text.
  const std::string Normal = Normalised(Path);
  const std::vector<std::size_t> Ends = KeyEnds(Normal);
  const auto [Deepest, Depth] = DeepestKey(Normal, Ends);
  return MakeKeys(Deepest, Depth, Normal, Ends);
}

bool TRegistryData::HasKey(const std::string& Path) const {
  return FindKey(Path) != nullptr;
}

void TRegistryData::CreateKey(const std::string& Path) {
  MakeKey(Path);
}

bool TRegistryData::DeleteKey(const std::string& Path) {
  // The root cannot be deleted. In folded order the keys below sit together after Key + "\\", so
  // deleting "A" removes "A\\B" but not "AB".
  const std::string Key = Folded(Normalised(Path));
  if (Key.empty() || MKeys.erase(Key) == 0)
    return false;
  const std::string Below = Key + "\\";
  for (auto Entry = MKeys.lower_bound(Below);
       Entry != MKeys.end() && Entry->first.compare(0, Below.size(), Below) == 0;)
    Entry = MKeys.erase(Entry);
  return true;
}

const TRegistryValue* TRegistryData::FindValue(const std::string& Path,
                                               const std::string& Name) const {
  const TKey* Key = FindKey(Path);
  if (Key == nullptr)
    return nullptr;
  const auto Entry = Key->Values.find(Folded(Name));
  return Entry == Key->Values.end() ? nullptr : &Entry->second;
}

void TRegistryData::SetValue(const std::string& Path, const TRegistryValue& Value) {
  // Makes the key and any missing parents. A replaced value keeps the name's first spelling, while
  // its type and data are replaced.
  TKey& Key = MakeKey(Path);
  auto [Entry, Inserted] = Key.Values.try_emplace(Folded(Value.Name), Value);
  if (!Inserted) {
    const std::string Name = Entry->second.Name;
    Entry->second = Value;
    Entry->second.Name = Name;
  }
}

bool TRegistryData::DeleteValue(const std::string& Path, const std::string& Name) {
  TKey* Key = FindKey(Path);
  // A missing key gives false without making the key.
  return Key != nullptr && Key->Values.erase(Folded(Name)) > 0;
}

std::vector<std::string> TRegistryData::ReadList(const std::string& Path, const std::string& Prefix,
                                                 int Limit) const {
  std::vector<std::string> Items;
  // A later copy of an item moves it to the end: P0="a", P1="b", P2="a" reads {b, a}. A Limit of
  // zero or less gives an empty list.
  for (int Number = 0; Number < Limit; ++Number) {
    // A gap is a line that did not parse: the names after it still count.
    const TRegistryValue* Value = FindValue(Path, Prefix + std::to_string(Number));
    if (Value == nullptr || Value->Type != TRegistryValueType::String)
      continue;
    Items.erase(std::remove(Items.begin(), Items.end(), Value->Text), Items.end());
    Items.push_back(Value->Text);
  }
  return Items;
}

bool TRegistryData::WriteList(const std::string& Path, const std::string& Prefix, int Limit,
                              const std::vector<std::string>& Items) {
  bool Changed = false;
  int Number = 0;
  // Names already holding the same string are left alone, so Changed is true only when the data
  // really changed. An integer under such a name is replaced by the string, and Items past Limit
  // are not written.
  for (; Number < Limit && Number < static_cast<int>(Items.size()); ++Number) {
    const TRegistryValue Value{Prefix + std::to_string(Number), TRegistryValueType::String,
                               Items[static_cast<std::size_t>(Number)], 0};
    const TRegistryValue* Old = FindValue(Path, Value.Name);
    if (Old != nullptr && Old->Type == Value.Type && Old->Text == Value.Text)
      continue;
    SetValue(Path, Value);
    Changed = true;
  }
  for (; Number < Limit; ++Number)
    Changed = DeleteValue(Path, Prefix + std::to_string(Number)) || Changed;
  return Changed;
}

} // namespace Platform
