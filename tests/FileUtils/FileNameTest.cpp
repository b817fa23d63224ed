/*
 * Tests a path value that splits at its last '/' into folder, name and extension, rebuilds the
 * full path whenever a part is set, limits lengths and refuses NUL bytes with EInvalidFileName.
 * ExpectRefused also requires that the error was raised by the name's InvalidOp in the FileName
 * source and that the recorded exception name matches. Copies, equality and the case-folding order
 * used by std::set are covered last.
 */
#include <gtest/gtest.h>

#include <set>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "tests/support/ExpectRaised.h"

using FileUtils::EInvalidFileName;
using FileUtils::TFileName;

namespace {

const std::string LengthMessage = "File name exceeds maximum length.";
const std::string NulMessage = "A filename cannot contain a NUL character.";

// Runs Statement, expects EInvalidFileName with Message from the name's raising function.
template <class TStatement> void ExpectRefused(TStatement Statement, const std::string& Message) {
  EXPECT_RAISED(Statement(), EInvalidFileName, Message, "TFileNameImpl::InvalidOp",
                "Include/Cpp/FileUtils/FileName");
  EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetExceptionName(), "FileUtils::EInvalidFileName");
}

struct TSplitCase {
  std::string Path, Folder, Name, Extension, FullPath;
};

} // namespace

// The folder runs through the last '/', and the extension follows the last '.' of what remains. A
// trailing '.' stays in the name, ".bashrc" has an empty name, and a backslash is not a separator,
// so C:\Data\x.txt has no folder or drive.
TEST(FileName, PathsSplitIntoFolderNameAndExtension) {
  const TSplitCase Cases[] = {
      {"/data/Report.txt", "/data/", "Report", "txt", "/data/Report.txt"},
      {"Report.txt", "", "Report", "txt", "Report.txt"},
      {"/data/", "/data/", "", "", "/data/"},
      {"/", "/", "", "", "/"},
      {"/a/b.", "/a/", "b.", "", "/a/b."},
      {"/a/b.c.d", "/a/", "b.c", "d", "/a/b.c.d"},
      {"/a.dir/file", "/a.dir/", "file", "", "/a.dir/file"},
      {"rel/sub/x.tar.gz", "rel/sub/", "x.tar", "gz", "rel/sub/x.tar.gz"},
      {"/home/u/.bashrc", "/home/u/", "", "bashrc", "/home/u/.bashrc"},
      {"/a/..", "/a/", "..", "", "/a/.."},
      {"C:\\Data\\x.txt", "", "C:\\Data\\x", "txt", "C:\\Data\\x.txt"},
  };
  for (const TSplitCase& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    const TFileName Name(Case.Path);
    EXPECT_EQ(Name.GetFolder(), Case.Folder);
    EXPECT_EQ(Name.GetName(), Case.Name);
    EXPECT_EQ(Name.GetExtension(), Case.Extension);
    EXPECT_EQ(Name.GetFileName(), Case.FullPath);
    EXPECT_STREQ(Name.c_str(), Case.FullPath.c_str());
    EXPECT_EQ(Name.GetDrive(), "");
    EXPECT_FALSE(Name.IsEmpty());
  }
}

TEST(FileName, AnEmptyPathClearsEverything) {
  TFileName Name("/a/b.c");
  Name.SetFileName("");
  EXPECT_TRUE(Name.IsEmpty());
  EXPECT_EQ(Name.GetFolder(), "");
  EXPECT_EQ(Name.GetName(), "");
  EXPECT_EQ(Name.GetExtension(), "");
  EXPECT_TRUE(TFileName().IsEmpty());
  // A null char pointer counts as an empty path.
  EXPECT_TRUE(TFileName(static_cast<const char*>(nullptr)).IsEmpty());
}

// SetFolder adds a missing trailing '/'. SetExtension strips one leading '.', so "..txt" gives
// "x..txt", and an empty extension leaves no dot.
TEST(FileName, SettersRebuildTheFullPath) {
  TFileName Name("x.txt");
  Name.SetFolder("/data");
  EXPECT_EQ(Name.GetFolder(), "/data/");
  EXPECT_EQ(Name.GetFileName(), "/data/x.txt");
  Name.SetFolder("");
  EXPECT_EQ(Name.GetFileName(), "x.txt");
  Name.SetFolder("/data/");
  Name.SetExtension(".doc");
  EXPECT_EQ(Name.GetExtension(), "doc");
  Name.SetExtension("..txt");
  EXPECT_EQ(Name.GetExtension(), ".txt");
  EXPECT_EQ(Name.GetFileName(), "/data/x..txt");
  Name.SetExtension("");
  Name.SetName("Report");
  EXPECT_EQ(Name.GetFileName(), "/data/Report");
  EXPECT_EQ(&Name.SetFileName("/b"), &Name);
}

// The limits are 4095 bytes for the path and 255 for each segment, extension included: 251 bytes
// plus ".txt" passes, while 252 plus ".txt" fails. The loop adds 16 folders of 252 bytes, 4032 in
// all, and 63 'n' bytes complete the path.
TEST(FileName, LengthLimitsAreAPathOf4095BytesAndANameOf255) {
  const std::string Folder = "/" + std::string(250, 'f') + "/";
  std::string Path;
  while (Path.size() + Folder.size() <= 4095 - 10)
    Path += Folder;
  Path += std::string(4095 - Path.size(), 'n');
  ASSERT_EQ(Path.size(), 4095u);
  EXPECT_EQ(TFileName(Path).GetFileName(), Path);
  ExpectRefused([&] { TFileName Name(Path + "n"); }, LengthMessage);

  const std::string LongestName = "/d/" + std::string(251, 'n') + ".txt";
  EXPECT_EQ(TFileName(LongestName).GetName().size(), 251u);
  ExpectRefused([&] { TFileName Name("/d/" + std::string(252, 'n') + ".txt"); }, LengthMessage);
  ExpectRefused([&] { TFileName Name("/" + std::string(256, 'f') + "/x"); }, LengthMessage);
  TFileName Name("/d/x");
  ExpectRefused([&] { Name.SetName(std::string(256, 'n')); }, LengthMessage);
}

// Every byte but NUL is kept as given, and a refused setter or constructor leaves the existing
// parts unchanged.
TEST(FileName, OnlyNulIsRefusedAndARefusedPathChangesNothing) {
  TFileName Name("/a/b.c");
  for (const char* Allowed : {"/a:b/*?\"<>|\\.x", "/ä/ö.ü"}) {
    TFileName Other(Allowed);
    EXPECT_EQ(Other.GetFileName(), Allowed);
  }
  const std::string WithNul("/a/b\0c.d", 8);
  ExpectRefused([&] { Name.SetFileName(WithNul); }, NulMessage);
  EXPECT_EQ(Name.GetFileName(), "/a/b.c");
  EXPECT_EQ(Name.GetName(), "b");
  // The same refused path is refused again: nothing of it was kept.
  ExpectRefused([&] { Name.SetFileName(WithNul); }, NulMessage);
  ExpectRefused([&] { Name.SetExtension(std::string("x\0", 2)); }, NulMessage);
  ExpectRefused([&] { Name.SetFolder(std::string("/\0/", 3)); }, NulMessage);
  EXPECT_EQ(Name.GetFileName(), "/a/b.c");
  EXPECT_EQ(Name.GetExtension(), "c");
  EXPECT_EQ(Name.GetFolder(), "/a/");
  ExpectRefused([&] { TFileName Refused(WithNul); }, NulMessage);
}

// Copies and assigned values keep their own parts, and self-assignment keeps the value.
TEST(FileName, CopiesAreIndependent) {
  TFileName Original("/a/b.c");
  TFileName Copy(Original);
  TFileName Assigned;
  Assigned = Original;
  Original.SetName("z");
  EXPECT_EQ(Copy.GetFileName(), "/a/b.c");
  EXPECT_EQ(Assigned.GetFileName(), "/a/b.c");
  // Assigned to itself, through a second name as a caller would.
  const TFileName& Same = Assigned;
  Assigned = Same;
  EXPECT_EQ(Assigned.GetName(), "b");
}

// The < operator compares with letters folded to lower case and breaks ties by exact bytes, upper
// case first. So the set merges the duplicate "readme" and orders the other spellings README,
// Readme, readme after "a".
TEST(FileName, EqualityIsExactWhileTheOrderIgnoresCaseWithAnExactTieBreak) {
  EXPECT_TRUE(TFileName("/Data/A.txt") == TFileName("/Data/A.txt"));
  EXPECT_FALSE(TFileName("/DATA/A.TXT") == TFileName("/data/a.txt"));
  EXPECT_TRUE(TFileName("/DATA/A.TXT") != TFileName("/data/a.txt"));

  EXPECT_TRUE(TFileName("/a/apple") < TFileName("/a/Banana"));
  EXPECT_TRUE(TFileName("/a/b") < TFileName("/a/B2"));
  EXPECT_TRUE(TFileName("/a/B") < TFileName("/a/b"));
  EXPECT_FALSE(TFileName("/a/b") < TFileName("/a/B"));
  EXPECT_FALSE(TFileName("/a/b") < TFileName("/a/b"));
  // Letters compare as lower case, so '_' (between the cases in bytes) sorts first.
  EXPECT_TRUE(TFileName("/a/_") < TFileName("/a/Z"));

  const std::set<TFileName> Names = {"/x/readme", "/x/README", "/x/Readme", "/x/readme", "/x/a"};
  EXPECT_EQ(Names.size(), 4u);
  std::string Order;
  for (const TFileName& Name : Names)
    Order += Name.GetName() + " ";
  EXPECT_EQ(Order, "a README Readme readme ");
}
