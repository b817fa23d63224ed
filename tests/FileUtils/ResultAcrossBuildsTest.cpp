// Built with NDEBUG set as the libraries are not, or cleared where they have
// it (CMakeLists.txt): a program built either way reads the results that the
// libraries give as they are.
#include <gtest/gtest.h>

#include <cerrno>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/PlatformOpens_p.h"
#include "Platform/System/Files.h"
#include "tests/support/ScratchFolder.h"

using namespace FileUtils;

TEST(ResultAcrossBuilds, AProgramBuiltTheOtherWayReadsTheLibrarysResults) {
#ifdef NDEBUG
  const bool LibrariesChecked = true;
#else
  const bool LibrariesChecked = false;
#endif
  SCOPED_TRACE(LibrariesChecked ? "libraries with checks" : "libraries without checks");
  TestSupport::TScratchFolder Folder;
  TestSupport::WriteWholeFile(Folder / "there", "x");
  const TResult<void> There = CanOpenFile(Folder / "there", TFile::OPEN_READ, TFile::SHARE_READ);
  EXPECT_TRUE(There);
  const TResult<void> Missing =
      CanOpenFile(Folder / "missing", TFile::OPEN_READ, TFile::SHARE_READ);
  ASSERT_FALSE(Missing);
  EXPECT_EQ(Missing.Reason().Code(), ENOENT);
  const TResult<int> Opened = OpenExisting(Folder / "there", TFile::OPEN_READ, TFile::SHARE_READ);
  ASSERT_TRUE(Opened);
  EXPECT_GE(*Opened, 0);
  Platform::CloseFile(*Opened);
}
