#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The user's registry held in memory, and its text form on disk.
//
// Keys are named by paths of names joined by backslashes ("Software\Calmora"),
// without a backslash at either end; the root key is the empty path and
// always exists. Every key's parents exist with it. Key and value names are
// found without regard to ASCII case and keep the case they were first
// written with.
//
// The text form, one record a line:
//   CALMORA-REGISTRY 1            first line
//   [Software\Calmora]            a key; the values below belong to it
//   Name=str:text                 a string value
//   Name=int:-12                  a signed 32-bit integer value
// Blank lines are ignored. In names and texts the byte '%', every byte below
// 0x20 and 0x7F, and in value names also '=' and '[', are written as '%' and
// two upper-case hex digits; every other byte stands for itself.
namespace Platform {

// The largest text form the registry takes: a larger file is not ours, so it
// is not read, and a change that would make the text form larger is refused.
constexpr std::size_t REGISTRY_TEXT_LIMIT = 16 * 1024 * 1024;

enum class TRegistryValueType { String, Integer };

struct TRegistryValue {
  std::string Name;
  TRegistryValueType Type = TRegistryValueType::String;
  std::string Text;
  std::int32_t Number = 0;

  friend bool operator==(const TRegistryValue&, const TRegistryValue&) = default;
};

class TRegistryData {
public:
  // Reads the text form. The text is untrusted: a line that does not parse is
  // left out and the rest is kept; Damaged tells whether anything was left
  // out, the first line was not the header or a value was given twice. An
  // empty text is an empty registry, not a damaged one. Every key stores its
  // whole path, so a line naming keys deeply nested takes far more memory
  // than its text: a key line whose new keys would take the key lines of
  // the text form past REGISTRY_TEXT_LIMIT is left out too.
  static TRegistryData Parse(const std::string& Text, bool& Damaged);

  // The text form; Parse gives back an equal registry from it, undamaged.
  std::string Format() const;

  bool HasKey(const std::string& Path) const;
  // Creates the key and its missing parents.
  void CreateKey(const std::string& Path);
  // Removes the key with everything below it; false for a missing key and
  // for the root.
  bool DeleteKey(const std::string& Path);

  // The value, or null when the key or the value is missing.
  const TRegistryValue* FindValue(const std::string& Path, const std::string& Name) const;
  // Stores the value under the key, creating the key when it is missing. An
  // existing value keeps its name's case and takes the new type and data.
  void SetValue(const std::string& Path, const TRegistryValue& Value);
  // False when there was no such value.
  bool DeleteValue(const std::string& Path, const std::string& Name);

  // A list of names that the key Path keeps in its string values <Prefix>0,
  // <Prefix>1, ..., the first one the newest. Read in the order of their
  // numbers below Limit; a number missing (a line of a damaged file that was
  // left out) or a value of another type is passed over, and a name stored
  // twice keeps the place of its higher-numbered copy. WriteList leaves no
  // value after the list, so nothing removed comes back.
  std::vector<std::string> ReadList(const std::string& Path, const std::string& Prefix,
                                    int Limit) const;
  // Stores Items (Limit at most) as such a list: each at its number, and the
  // values numbered after the last, up to Limit, removed. Whether anything
  // changed.
  bool WriteList(const std::string& Path, const std::string& Prefix, int Limit,
                 const std::vector<std::string>& Items);

  friend bool operator==(const TRegistryData&, const TRegistryData&) = default;

private:
  struct TKey {
    std::string Path;
    std::map<std::string, TRegistryValue> Values; // by folded name
    friend bool operator==(const TKey&, const TKey&) = default;
  };
  TKey* FindKey(const std::string& Path);
  const TKey* FindKey(const std::string& Path) const;
  // Of a key path without empty names, where each of its keys' paths ends
  // (the path's own end last).
  static std::vector<std::size_t> KeyEnds(const std::string& Path);
  // The deepest key of Path that exists, and how many names its path has.
  std::pair<TKey*, std::size_t> DeepestKey(const std::string& Path,
                                           const std::vector<std::size_t>& Ends);
  // Creates the keys of Path below Deepest, whose path has Depth names.
  TKey& MakeKeys(TKey* Deepest, std::size_t Depth, const std::string& Path,
                 const std::vector<std::size_t>& Ends);
  TKey& MakeKey(const std::string& Path);

  std::map<std::string, TKey> MKeys; // by folded path; the root is never listed
  TKey MRoot;
};

// Path joins Base and Key: Key alone when it starts with a backslash,
// else Key below Base. Empty names (doubled backslashes, one at either end)
// are dropped, so the result is a key path as TRegistryData takes it.
std::string JoinRegistryPath(const std::string& Base, const std::string& Key);

} // namespace Platform
