#include "Include/Cpp/FileUtils/ContentsDigest.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace FileUtils {

namespace {

constexpr std::uint64_t rotl(std::uint64_t Value, int Bits) {
  return (Value << Bits) | (Value >> (64 - Bits));
}

// Four lanes over the bytes as 64-bit words, a word to each in turn, each
// lane a chain of its own (so that the processor runs them side by side),
// mixed at the end with the size into 128 bits: a change of any byte moves
// its lane, and so both halves.
class THasher {
public:
  // Bytes of a piece; every piece but the last a multiple of a block.
  void Add(const unsigned char* Bytes, std::size_t n) {
    std::size_t At = 0;
    for (; At + Block <= n; At += Block) {
      for (int Lane = 0; Lane < 4; ++Lane) {
        std::uint64_t Word;
        std::memcpy(&Word, Bytes + At + 8 * Lane, 8);
        AddWord(Lane, Word);
      }
    }
    // The last block's words, the last one filled with zeros.
    for (int Lane = 0; At < n; ++Lane, At += 8) {
      std::uint64_t Word = 0;
      std::memcpy(&Word, Bytes + At, std::min<std::size_t>(8, n - At));
      AddWord(Lane, Word);
    }
  }
  TContentsDigest Digest(std::int64_t Size) const {
    const std::uint64_t Length = static_cast<std::uint64_t>(Size);
    return {Size,
            {Mix(MLanes[0] ^ rotl(MLanes[1], 17) ^ Length),
             Mix(MLanes[2] ^ rotl(MLanes[3], 17) ^ Mix(MLanes[0] + MLanes[1] + Length))}};
  }

  static constexpr std::size_t Block = 32;

private:
  void AddWord(int Lane, std::uint64_t Word) {
    MLanes[Lane] = rotl(MLanes[Lane] ^ (Word * 0x9E3779B97F4A7C15ull), 31) * 0xC2B2AE3D27D4EB4Full;
  }
  static std::uint64_t Mix(std::uint64_t Value) {
    Value ^= Value >> 33;
    Value *= 0xFF51AFD7ED558CCDull;
    Value ^= Value >> 33;
    Value *= 0xC4CEB9FE1A85EC53ull;
    return Value ^ (Value >> 33);
  }
  std::uint64_t MLanes[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                             0x082EFA98EC4E6C89ull};
};

} // namespace

std::optional<TContentsDigest> DigestContents(TFile& File,
                                              const Platform::TFileIdentity& Identity) {
  TRACK("DigestContents");
  if (File.GetIdentity() != Identity)
    return std::nullopt;
  // Pieces a multiple of the block, so that the words fall as in one piece.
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

std::optional<TContentsDigest> DigestContentsAt(const TFileName& FileName,
                                                const Platform::TFileIdentity& Identity,
                                                const TFile* Holder, TLinkAtName Link) {
  std::unique_ptr<TFile> File;
  try {
    // Not through Holder itself, which may still give the bytes that its
    // open found.
    const std::optional<Platform::TFileIdentity> Held =
        Holder != nullptr ? Holder->GetIdentity() : std::nullopt;
    if (Held && Held->Device == Identity.Device && Held->Inode == Identity.Inode)
      File = std::make_unique<TFile>(FileName, *Holder, Link);
    else
      File = std::make_unique<TFile>(FileName, TFile::OPEN_READ, TFile::SHARE_READ, Link);
  } catch (const std::exception&) {
    // Held by another program, gone, or another file there now.
    return std::nullopt;
  }
  std::optional<TContentsDigest> Digest = DigestContents(*File, Identity);
  // The name stands for the file read still.
  if (Digest && (Link == TLinkAtName::FOLLOW ? GetFileIdentity(FileName)
                                             : GetNameIdentity(FileName)) != Identity)
    return std::nullopt;
  return Digest;
}

bool HoldsContents(const TFileName& FileName, const Platform::TFileIdentity& Identity,
                   const TContentsDigest& Known, const TFile* Holder, TLinkAtName Link) {
  return Identity.Size == Known.Size && DigestContentsAt(FileName, Identity, Holder, Link) == Known;
}

} // namespace FileUtils
