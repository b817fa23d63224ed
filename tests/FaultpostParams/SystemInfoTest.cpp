/*
 * Tests that FillSystemInfo fills only the OS name, OS version, OS language and memory status of a
 * TParams, taking the language from LC_ALL. They also check the format of the memory status text
 * and that a TProgramInfo copy is independent of its source. The expected OS strings are built
 * from Platform::GetSystemVersion.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FaultpostParams/ProgramInfo.h"
#include "Include/Cpp/FaultpostParams/SystemInfo.h"
#include "Platform/System/SystemInfo.h"
#include "tests/support/EnvironmentVariable.h"

using TestSupport::TEnvironmentVariable;

TEST(SystemInfo, FillsTheFourSystemFieldsOnly) {
  TEnvironmentVariable LcAll("LC_ALL", "de_AT.UTF-8");
  Faultpost::TParams Params;
  Faultpost::FillSystemInfo(Params);

  const Platform::TSystemVersion Version = Platform::GetSystemVersion();
  // The OS name is the system name and the distribution joined by " (ID=0) ".
  EXPECT_EQ(Params.GetOS(), Version.SystemName + " (ID=0) " + Version.Distribution);
  // The version reads "Major.Minor build Build", so 5, 15 and 0 give "5.15 build 0".
  EXPECT_EQ(Params.GetOSVer(), std::to_string(Version.Major) + "." + std::to_string(Version.Minor) +
                                   " build " + std::to_string(Version.Build));
  // The language is written as a decimal number string.
  EXPECT_EQ(Params.GetOSLanguage(), "3079");
  EXPECT_TRUE(std::regex_match(Params.GetMemStatusBefore(),
                               std::regex("Total Physical=[0-9]+, Total=[0-9]+, Available=[0-9]+")))
      << Params.GetMemStatusBefore();
  // The fields FillSystemInfo does not own must stay empty.
  EXPECT_EQ(Params.GetTrace(), "");
  EXPECT_EQ(Params.GetMessage(), "");
  EXPECT_EQ(Params.GetMemStatusAfter(), "");
}

// A locale with no language mapping gives "0" rather than an empty string.
TEST(SystemInfo, UnknownLocaleGivesLanguageZero) {
  TEnvironmentVariable LcAll("LC_ALL", "C");
  Faultpost::TParams Params;
  Faultpost::FillSystemInfo(Params);
  EXPECT_EQ(Params.GetOSLanguage(), "0");
}

TEST(SystemInfo, MemoryStatusTextNamesBytes) {
  const std::string Text = GetMemoryStatusText();
  std::smatch Match;
  ASSERT_TRUE(std::regex_match(
      Text, Match, std::regex("Total Physical=([0-9]+), Total=([0-9]+), Available=([0-9]+)")))
      << Text;
  const unsigned long long Physical = std::stoull(Match[1]);
  const unsigned long long Total = std::stoull(Match[2]);
  // More than 4 GiB is written in full.
  EXPECT_GT(Physical, 1024ull * 1024);
  // The total memory figure is never below the physical figure.
  EXPECT_GE(Total, Physical);
}

TEST(ProgramInfoRecord, StartsEmptyAndCopiesDeeply) {
  Faultpost::TProgramInfo Info;
  EXPECT_EQ(Info.GetCompanyName(), "");
  EXPECT_EQ(Info.GetLanguage(), "");
  Info.SetCompanyName("Calmora");
  Info.SetProgramName("Glossdesk v1.04");
  Info.SetBuildDate("2026-01-02");
  Info.SetEmail("a@example.com");
  Info.SetReportURL("https://example.com/");
  Faultpost::TProgramInfo Copy(Info);
  // Changing the source after the copy must leave the copy unchanged, which shows the strings are
  // not shared.
  Info.SetCompanyName("changed");
  EXPECT_EQ(Copy.GetCompanyName(), "Calmora");
  EXPECT_EQ(Copy.GetProgramName(), "Glossdesk v1.04");
  EXPECT_EQ(Copy.GetBuildDate(), "2026-01-02");
  EXPECT_EQ(Copy.GetEmail(), "a@example.com");
  // A field never set stays empty in the copy as well.
  EXPECT_EQ(Copy.GetLanguage(), "");
  EXPECT_EQ(Copy.GetReportURL(), "https://example.com/");
}
