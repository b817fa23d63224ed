#include "Include/Cpp/FileUtils/ContentsDigest.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "Include/Cpp/Utils/Tracker.h"

namespace FileUtils {

namespace {

constexpr std::uint64_t rotl(std::uint64_t Value, int Bits) {
  return (Value << Bits) | (Value >> (64 - Bits));
}

// Two lanes over the bytes as 64-bit words, each with its own multiplier,
// mixed at the end with the size: a change of any byte moves both.
class THasher {
public:
  // Bytes of a piece; every piece but the last a multiple of the word.
  void Add(const unsigned char* Bytes, std::size_t n) {
    std::size_t At = 0;
    for (; At + 8 <= n; At += 8) {
      std::uint64_t Word;
      std::memcpy(&Word, Bytes + At, 8);
      AddWord(Word);
    }
    if (At < n) {
      std::uint64_t Word = 0;
      std::memcpy(&Word, Bytes + At, n - At);
      AddWord(Word);
    }
  }
  TContentsDigest Digest(std::int64_t Size) const {
    return {Size, {Mix(MA ^ static_cast<std::uint64_t>(Size)), Mix(MB + MA)}};
  }

private:
  void AddWord(std::uint64_t Word) {
    MA = rotl(MA ^ (Word * 0x9E3779B97F4A7C15ull), 31) * 0xC2B2AE3D27D4EB4Full;
    MB = rotl(MB + (Word ^ 0x165667B19E3779F9ull), 27) * 0x94D049BB133111EBull + MA;
  }
  static std::uint64_t Mix(std::uint64_t Value) {
    Value ^= Value >> 33;
    Value *= 0xFF51AFD7ED558CCDull;
    Value ^= Value >> 33;
    Value *= 0xC4CEB9FE1A85EC53ull;
    return Value ^ (Value >> 33);
  }
  std::uint64_t MA = 0x243F6A8885A308D3ull;
  std::uint64_t MB = 0x13198A2E03707344ull;
};

} // namespace

std::optional<TContentsDigest> DigestContents(TFile& File,
                                              const Platform::TFileIdentity& Identity) {
  TRACK("DigestContents");
  if (File.GetIdentity() != Identity)
    return std::nullopt;
  // Pieces a multiple of the word, so that the words fall as in one piece.
  constexpr std::int64_t Piece = 1 << 20;
  std::vector<unsigned char> Buffer(static_cast<std::size_t>(std::min(Piece, Identity.Size)));
  THasher Hasher;
  try {
    for (std::int64_t At = 0; At < Identity.Size; At += Piece) {
      const std::int64_t n = std::min(Piece, Identity.Size - At);
      File.Read(At, Buffer.data(), n);
      Hasher.Add(Buffer.data(), static_cast<std::size_t>(n));
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // A write meanwhile moved the change time.
  if (File.GetIdentity() != Identity)
    return std::nullopt;
  return Hasher.Digest(Identity.Size);
}

std::optional<TContentsDigest>
DigestContentsAt(const TFileName& FileName, const Platform::TFileIdentity& Identity, TFile* Open) {
  if (Open != nullptr) {
    const std::optional<Platform::TFileIdentity> Held = Open->GetIdentity();
    if (Held && Held->Device == Identity.Device && Held->Inode == Identity.Inode)
      return DigestContents(*Open, Identity);
  }
  std::unique_ptr<TFile> File;
  try {
    File = std::make_unique<TFile>(FileName, TFile::OPEN_READ, TFile::SHARE_READ);
  } catch (const std::exception&) {
    // Held by another program, or gone.
    return std::nullopt;
  }
  return DigestContents(*File, Identity);
}

} // namespace FileUtils
