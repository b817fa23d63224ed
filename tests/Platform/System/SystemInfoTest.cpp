/*
 * Tests the system-information functions of Platform in two ways. Table-driven cases feed text to
 * the pure parsers for kernel release, os-release pretty name, locale name and meminfo, and
 * compare every result. The live tests call the functions that read this machine and check them
 * against uname or against bounds that must hold on any machine. The locale test sets LC_ALL,
 * LC_MESSAGES and LANG for each case through scoped objects.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/utsname.h>

#include "Platform/System/SystemInfo.h"
#include "tests/support/EnvironmentVariable.h"

using TestSupport::TEnvironmentVariable;

TEST(SystemInfo, KernelReleaseGivesItsFirstThreeNumbers) {
  struct TCase {
    const char* Release;
    unsigned Major, Minor, Build;
  } Cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0},
      {"5.15.90.1-microsoft-standard-WSL2", 5, 15, 90},
      {"10.2.3", 10, 2, 3},
      {"4.19", 4, 19, 0},
      {"3", 3, 0, 0},
      {"", 0, 0, 0},
      {"generic", 0, 0, 0},
      {"6.x.1", 6, 0, 0},
      {"99999999999.1.2", 4294967295u, 1, 2},
  };
  // Parsing stops at the first part that is not a number, so "6.x.1" gives Minor and Build 0 even
  // though a 1 follows. A number too big for unsigned, such as 99999999999, becomes 4294967295.
  for (const TCase& Case : Cases) {
    // The outputs start at 1, so a case expecting 0 proves the parser writes all three outputs
    // even when it finds no number: "" turns every one to 0.
    unsigned Major = 1, Minor = 1, Build = 1;
    Platform::ParseKernelRelease(Case.Release, Major, Minor, Build);
    EXPECT_EQ(Major, Case.Major) << Case.Release;
    EXPECT_EQ(Minor, Case.Minor) << Case.Release;
    EXPECT_EQ(Build, Case.Build) << Case.Release;
  }
}

TEST(SystemInfo, PrettyNameIsUnquoted) {
  struct TCase {
    const char* Text;
    const char* Expected;
  } Cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Single Quoted \\ Linux'\n", "Single Quoted \\ Linux"},
      {"PRETTY_NAME=Unquoted\r\n", "Unquoted"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\$x\"\n", "Say \"hi\" $x"},
      {"NAME=Only a name\n", ""},
      {"", ""},
      {"PRETTY_NAME=\"Tab\there\"\n", "Tabhere"},
      {"# PRETTY_NAME=\"comment\"\nXPRETTY_NAME=\"no\"\nPRETTY_NAME=\"yes\"\n", "yes"},
      // Text a report can hold: other characters stay, a byte of another
      // encoding is marked, control characters and U+FFFF are dropped.
      {"PRETTY_NAME=\"Caf\xC3\xA9 \xF0\x9F\x90\xA7 \xE2\x82\xAC\"\n",
       "Caf\xC3\xA9 \xF0\x9F\x90\xA7 \xE2\x82\xAC"},
      {"PRETTY_NAME=\"Caf\xE9 OS\"\n", "Caf\xEF\xBF\xBD OS"},
      {"PRETTY_NAME=\"a\xEF\xBF\xBF"
       "b\x1B[1mc\x7F\"\n",
       "ab[1mc"},
      {"PRETTY_NAME=\"cut \xE2\x82\"\n", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"PRETTY_NAME=\"\xC0\xAF\xED\xA0\x80\"\n",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  // Only a line that starts with PRETTY_NAME= counts. Double quotes undo backslash escapes, while
  // single quotes keep the backslash. Tab, ESC, DEL and U+FFFF are dropped. Each byte that is not
  // valid UTF-8 becomes U+FFFD: the cut "\xE2\x82" gives two marks, and the overlong "\xC0\xAF"
  // plus the surrogate "\xED\xA0\x80" give five.
  for (const TCase& Case : Cases)
    EXPECT_EQ(Platform::ParseOsReleasePrettyName(Case.Text), Case.Expected) << Case.Text;
}

TEST(SystemInfo, SystemVersionComesFromUname) {
  const Platform::TSystemVersion Version = Platform::GetSystemVersion();
  struct utsname Names {};
  ASSERT_EQ(uname(&Names), 0);
  EXPECT_EQ(Version.SystemName, Names.sysname);
  unsigned Major, Minor, Build;
  // ParseKernelRelease writes all three outputs, as the first test shows, so they need no starting
  // value here.
  Platform::ParseKernelRelease(Names.release, Major, Minor, Build);
  EXPECT_EQ(Version.Major, Major);
  EXPECT_EQ(Version.Minor, Minor);
  EXPECT_EQ(Version.Build, Build);
  EXPECT_EQ(Version.PlatformId, 0u);
}

TEST(SystemInfo, LocaleNamesGiveWindowsLanguageNumbers) {
  struct TCase {
    const char* Locale;
    unsigned Number;
  } Cases[] = {
      {"en_US.UTF-8", 1033},
      {"en_US", 1033},
      {"en_GB.utf8", 2057},
      {"de_DE.UTF-8", 1031},
      {"de_AT@euro", 3079},
      {"fr_CA", 3084},
      {"pt_BR.UTF-8", 1046},
      {"zh-TW", 1028},
      {"EN_us", 1033},
      {"ja_JP.eucJP", 1041},
      // A territory the table lacks gives the language's main number.
      {"de_BE.UTF-8", 1031},
      {"en", 1033},
      {"es", 3082},
      // Not a language.
      {"C", 0},
      {"C.UTF-8", 0},
      {"POSIX", 0},
      {"", 0},
      {"xx_YY", 0},
  };
  // Matching ignores case, accepts '-' between language and territory, and skips any ".encoding"
  // or "@modifier" part. A territory missing from the table falls back to the language's main
  // number, and "C", "POSIX" and unknown names give 0.
  for (const TCase& Case : Cases)
    EXPECT_EQ(Platform::LanguageNumberOfLocale(Case.Locale), Case.Number) << Case.Locale;
}

TEST(SystemInfo, UserLocaleIsTakenFromLcAllThenLcMessagesThenLang) {
  struct TCase {
    const char* LcAll;
    const char* LcMessages;
    const char* Lang;
    unsigned Number;
  } Cases[] = {
      {"fr_FR.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", 1036},
      {nullptr, "de_DE.UTF-8", "en_US.UTF-8", 1031},
      {"", "", "en_US.UTF-8", 1033},
      {nullptr, nullptr, "C", 0},
      {nullptr, nullptr, nullptr, 0},
  };
  // LC_ALL wins over LC_MESSAGES, which wins over LANG. An empty value counts as unset, so the
  // third case falls through to LANG and gives 1033.
  for (const TCase& Case : Cases) {
    TEnvironmentVariable LcAll("LC_ALL", Case.LcAll);
    TEnvironmentVariable LcMessages("LC_MESSAGES", Case.LcMessages);
    TEnvironmentVariable Lang("LANG", Case.Lang);
    EXPECT_EQ(Platform::GetUserLanguageNumber(), Case.Number);
  }
}

TEST(SystemInfo, MemInfoGivesBytes) {
  const char* Text = "MemTotal:       16311452 kB\n"
                     "MemFree:          563824 kB\n"
                     "MemAvailable:    9045716 kB\n"
                     "Buffers:          402128 kB\n"
                     "SwapTotal:       1000000 kB\n"
                     "SwapFree:         250000 kB\n"
                     "HugePages_Total:       0\n";
  const Platform::TMemoryStatus Status = Platform::ParseMemInfo(Text);
  // Sizes are in kB and are multiplied by 1024. TotalPageFile is MemTotal plus SwapTotal, and
  // AvailablePageFile is MemAvailable plus SwapFree. MemFree and Buffers play no part.
  EXPECT_EQ(Status.TotalPhysical, 16311452ull * 1024);
  EXPECT_EQ(Status.TotalPageFile, (16311452ull + 1000000) * 1024);
  EXPECT_EQ(Status.AvailablePageFile, (9045716ull + 250000) * 1024);
}

TEST(SystemInfo, MissingMemInfoLinesCountAsZero) {
  const Platform::TMemoryStatus Status = Platform::ParseMemInfo("MemTotal: 2048 kB\n");
  EXPECT_EQ(Status.TotalPhysical, 2048u * 1024);
  // With no swap lines TotalPageFile equals TotalPhysical, and with no MemAvailable line nothing
  // counts as available.
  EXPECT_EQ(Status.TotalPageFile, 2048u * 1024);
  EXPECT_EQ(Status.AvailablePageFile, 0u);
  const Platform::TMemoryStatus Empty = Platform::ParseMemInfo("");
  EXPECT_EQ(Empty.TotalPhysical, 0u);
  EXPECT_EQ(Empty.TotalPageFile, 0u);
}

TEST(SystemInfo, MemoryStatusOfThisMachine) {
  const Platform::TMemoryStatus Status = Platform::GetMemoryStatus();
  EXPECT_GT(Status.TotalPhysical, 0u);
  // The page-file total includes physical memory, so it can never be below it.
  EXPECT_GE(Status.TotalPageFile, Status.TotalPhysical);
  EXPECT_GT(Status.AvailablePageFile, 0u);
  EXPECT_LE(Status.AvailablePageFile, Status.TotalPageFile);
}
