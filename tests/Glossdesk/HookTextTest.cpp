/*
 * Checks the texts built for failure reports against whole expected strings. GetSourceBaseName
 * keeps what follows the last slash or backslash. The invariant and assertion texts name the file
 * by that base name, while the exception text prints the thrown-from file as given. The invariant
 * text spans three lines, the assertion text one, and the exception text six, each ending in a
 * newline.
 */
#include <gtest/gtest.h>

#include "Glossdesk/Include/Cpp/Main.h"

// In the SafePointer case a slash follows the backslashes and still wins, so either kind of
// separator counts; a trailing separator leaves an empty name.
TEST(HookText, BaseNameFollowsTheLastSeparatorOfEitherKind) {
  struct TCase {
    const char* Path;
    const char* BaseName;
  } Cases[] = {
      {"C:\\dir\\sub\\Module", "Module"},
      {"..\\..\\..\\Include\\Cpp\\Utils/SafePointer", "SafePointer"},
      {"Include/Cpp/FileUtils/File", "File"},
      {"Module", "Module"},
      {"dir/", ""},
      {"", ""},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(Glossdesk::GetSourceBaseName(Case.Path), Case.BaseName) << Case.Path;
}

TEST(HookText, InvariantTextHasThreeLines) {
  EXPECT_EQ(Glossdesk::ComposeInvariantText("false", "x", "F", "C:\\dir\\sub\\Module", 12).Whole(),
            "Invariant test failed: false\nx\nFunction=F in file Module at line 12");
  // The line number is printed as given, even when negative.
  EXPECT_EQ(Glossdesk::ComposeInvariantText("Index>=0&&Index<Count()", "Index(-1) out of bounds.",
                                            "TList::Get", "Include/Cpp/Utils/List", -5)
                .Whole(),
            "Invariant test failed: Index>=0&&Index<Count()\nIndex(-1) out of bounds.\n"
            "Function=TList::Get in file List at line -5");
}

TEST(HookText, AssertionTextIsOneLine) {
  EXPECT_EQ(Glossdesk::ComposeAssertionText("p != 0", "C:\\src\\Main", 7).Whole(),
            "Assertion failed: file Main, line 7, p != 0");
  // The base name keeps its extension: only the folders are cut off.
  EXPECT_EQ(
      Glossdesk::ComposeAssertionText("FileExists(FileName)", "Include/Cpp/Xml/XMLParser.cpp", 120)
          .Whole(),
      "Assertion failed: file XMLParser.cpp, line 120, FileExists(FileName)");
}

TEST(HookText, ExceptionTextHasSixLines) {
  const Exceptions::TExceptionInfo Info("Can't open", "TFileImpl::InvalidOp",
                                        "Include/Cpp/FileUtils/File", 77, "Oct  3 2007",
                                        "12:29:26");
  EXPECT_EQ(Glossdesk::ComposeExceptionText(Info).Whole(),
            "Error: Can't open\n"
            "Exception name: \n"
            "Thrown from function: TFileImpl::InvalidOp\n"
            "Thrown from file: Include/Cpp/FileUtils/File\n"
            "Thrown from line: 77\n"
            "File complied at: Oct  3 2007 12:29:26\n");
  // A default info prints every text field empty and the line as 0; the date and time are still
  // joined by one space, so two spaces follow the colon.
  EXPECT_EQ(Glossdesk::ComposeExceptionText(Exceptions::TExceptionInfo()).Whole(),
            "Error: \nException name: \nThrown from function: \nThrown from file: \n"
            "Thrown from line: 0\nFile complied at:  \n");
}
