#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "Include/Cpp/FileUtils/ContentsDigest.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Platform/System/Files.h"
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

// Bytes are told only of the file at the name as the caller knows it:
// another file, that one written since (at its size, its time put back), or
// a symbolic link at the name where links are refused, gives none. The file
// is read by an open of its own, which a holder that lets no other open in
// lets in as its own; where another file stands at the name now, that one
// is read, whatever the holder holds.
TEST(ContentsDigestTest, OnlyTheFileAtTheNameAsTheCallerKnowsItIsRead) {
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
  // The file itself through a link, only where links are followed.
  const std::string Link = Folder / "link";
  ASSERT_EQ(symlink(Path.c_str(), Link.c_str()), 0);
  EXPECT_EQ(DigestContentsAt(Link, *Known, &Lock, TLinkAtName::FOLLOW), Digest);
  EXPECT_EQ(DigestContentsAt(Link, *Known, &Lock, TLinkAtName::REFUSE), std::nullopt);
  TestSupport::WriteInPlace(Path, "CONTENTS", true);
  EXPECT_EQ(DigestContentsAt(Path, *Known, &Lock), std::nullopt);
  EXPECT_EQ(DigestContents(Lock, *Known), std::nullopt);
  // A copy of the first bytes renamed onto the name.
  TestSupport::WriteWholeFile(Folder / "copy", "contents");
  ASSERT_EQ(rename((Folder / "copy").c_str(), Path.c_str()), 0);
  const std::optional<TFileIdentity> Copy = GetFileIdentity(Path);
  ASSERT_TRUE(Copy.has_value());
  EXPECT_EQ(DigestContentsAt(Path, *Copy, &Lock), Digest);
}

// Whether a file holds known bytes is read only where its size is theirs:
// the same bytes with one more, or a file far larger, is told apart at
// once without a read; a file of their size is read and told by its bytes.
TEST(ContentsDigestTest, AFileOfAnotherSizeIsNotRead) {
  TestSupport::TScratchFolder Folder;
  const std::string Path = Folder / "file";
  TestSupport::WriteWholeFile(Path, "contents");
  const std::optional<TFileIdentity> Known = GetFileIdentity(Path);
  ASSERT_TRUE(Known.has_value());
  const std::optional<TContentsDigest> Digest = DigestContentsAt(Path, *Known);
  ASSERT_TRUE(Digest.has_value());
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::int64_t GrownTo; // 0: as written
    bool Holds;
    bool Read;
  };
  const TCase Cases[] = {
      {"the same bytes", "contents", 0, true, true},
      {"other bytes of their size", "CONTENTS", 0, false, true},
      {"the same bytes and one more", "contents!", 0, false, false},
      {"the same bytes at the start of 8 GiB", "contents", std::int64_t(8) << 30, false, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TestSupport::WriteWholeFile(Path, Case.Bytes);
    if (Case.GrownTo != 0)
      ASSERT_EQ(truncate(Path.c_str(), Case.GrownTo), 0);
    const std::optional<TFileIdentity> Now = GetFileIdentity(Path);
    ASSERT_TRUE(Now.has_value());
    const long Calls = Platform::Testing::FileCallCount();
    EXPECT_EQ(HoldsContents(Path, *Now, *Digest), Case.Holds);
    EXPECT_EQ(Platform::Testing::FileCallCount() != Calls, Case.Read);
  }
}

// A file of several mebibytes is read a mebibyte at a time with a beat
// between, so that a window stays painted while it is read.
TEST(ContentsDigestTest, ALongReadingBeatsBetweenItsReads) {
  TestSupport::TScratchFolder Folder;
  const std::string Path = Folder / "file";
  TestSupport::WriteWholeFile(Path, std::string((std::size_t(3) << 20) + 1, 'x'));
  const std::optional<TFileIdentity> Known = GetFileIdentity(Path);
  ASSERT_TRUE(Known.has_value());
  int Beats = 0;
  const std::chrono::microseconds Interval = Progress::GetHeartbeatInterval();
  Progress::SetHeartbeatInterval(std::chrono::microseconds(0));
  Progress::THeartbeatHandler Previous = Progress::SetHeartbeatHandler([&] { ++Beats; });
  EXPECT_TRUE(DigestContentsAt(Path, *Known).has_value());
  Progress::SetHeartbeatHandler(std::move(Previous));
  Progress::SetHeartbeatInterval(Interval);
  EXPECT_GE(Beats, 3);
}

} // namespace
