#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Include/Cpp/FileUtils/ContentsDigest.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "tests/support/InPlaceWrite.h"
#include "tests/support/ScratchFolder.h"

using namespace FileUtils;

namespace {

// The digest of the file at Path as it is now.
std::optional<TContentsDigest> DigestOf(const std::string& Path) {
  const std::optional<TFileIdentity> Identity = GetFileIdentity(Path);
  if (!Identity)
    return std::nullopt;
  return DigestContentsAt(Path, *Identity);
}

// Files of the same bytes, read in pieces of a mebibyte, have one digest
// whatever their record; one byte changed anywhere (the first, either side
// of a piece's end, the last of a tail shorter than a word), or the same
// bytes and one more, gives another.
TEST(ContentsDigestTest, SameBytesGiveOneDigestAndAnyChangedByteAnother) {
  TestSupport::TScratchFolder Folder;
  std::string Bytes((1 << 20) + 37, '\0');
  for (std::size_t At = 0; At < Bytes.size(); ++At)
    Bytes[At] = static_cast<char>(At * 131 % 251);
  const std::string First = Folder / "first", Second = Folder / "second";
  TestSupport::WriteWholeFile(First, Bytes);
  TestSupport::WriteWholeFile(Second, Bytes);
  const std::optional<TContentsDigest> Digest = DigestOf(First);
  ASSERT_TRUE(Digest.has_value());
  EXPECT_EQ(Digest->Size, static_cast<std::int64_t>(Bytes.size()));
  EXPECT_EQ(DigestOf(Second), Digest);
  const std::size_t Changed[] = {0, (1 << 20) - 1, 1 << 20, Bytes.size() - 1};
  for (const std::size_t At : Changed) {
    SCOPED_TRACE(At);
    std::string Other = Bytes;
    Other[At] = static_cast<char>(Other[At] ^ 1);
    TestSupport::WriteWholeFile(Second, Other);
    EXPECT_NE(DigestOf(Second), Digest);
  }
  TestSupport::WriteWholeFile(Second, Bytes + '\0');
  EXPECT_NE(DigestOf(Second), Digest);
  TestSupport::WriteWholeFile(Second, "");
  EXPECT_NE(DigestOf(Second), Digest);
}

// Bytes are told only of the file as the caller knows it: another file, or
// that one written since (at its size, its time put back), gives none; the
// file is read through a holder that lets no other open in.
TEST(ContentsDigestTest, OnlyTheFileAsTheCallerKnowsItIsRead) {
  TestSupport::TScratchFolder Folder;
  const std::string Path = Folder / "file";
  TestSupport::WriteWholeFile(Path, "contents");
  const std::optional<TFileIdentity> Known = GetFileIdentity(Path);
  ASSERT_TRUE(Known.has_value());
  TFile Lock(Path, TFile::OPEN_READ, TFile::SHARE_NONE);
  const std::optional<TContentsDigest> Digest = DigestContentsAt(Path, *Known, &Lock);
  ASSERT_TRUE(Digest.has_value());
  EXPECT_EQ(DigestContents(Lock, *Known), Digest);
  // Another open is refused by the holder.
  EXPECT_EQ(DigestContentsAt(Path, *Known), std::nullopt);
  TestSupport::WriteInPlace(Path, "CONTENTS", true);
  EXPECT_EQ(DigestContentsAt(Path, *Known, &Lock), std::nullopt);
  EXPECT_EQ(DigestContents(Lock, *Known), std::nullopt);
}

} // namespace
