/*
 * Tests the texts and the box for the reporter's own internal errors. The Compose functions build
 * a fixed preamble, an Error line, and the exception name and throw site, which come from the last
 * throw record or from a TExceptionInfo. The Show functions show a box through
 * TMessageBoxRecorder. While a TCatchProcessEnd lives, the process end arrives as a TProcessEnded
 * exception carrying the exit code, so the code after the box can be checked. The last test covers
 * the invariant and assertion texts, which drop the folders from a source path.
 */
#include <gtest/gtest.h>

#include "Faultpost/InternalErrors.h"
#include "tests/Faultpost/ReporterFixture.h"

namespace {

using namespace ReporterTest;

DECLARE_EXCEPTION_CLASS(EOops, "Testing::EOops");

const std::string Preamble =
    "There was an internal error in the program and the program has to be shut down.\n"
    "Please report this error to the software vendor.\n"
    "\n";

TEST(InternalErrors, APlainMessageNamesTheMostRecentThrow) {
  // RecordThrow sets the last throw record directly. A plain message takes its name, file and line
  // from that record and has no function line.
  Exceptions::RecordThrow("Testing::EOops", "Faultpost/Module", 42);
  EXPECT_EQ(Faultpost::ComposeInternalErrorText("Unknown error."),
            Preamble + "Error: Unknown error.\n"
                       "Exception name: Testing::EOops\n"
                       "Thrown from file: Faultpost/Module\n"
                       "Thrown from line: 42\n");
}

TEST(InternalErrors, TheLibrariesExceptionsShowTheirRecordedInformation) {
  try {
    THROW_EXCEPTION(EOops, "Something broke.", "TThing::InvalidOp");
  } catch (const EOops&) {
  }
  const Exceptions::TExceptionInfo& Info = Exceptions::GetLastExceptionInfo();
  // The line is read back from Info, so the expected text does not depend on where the throw sits;
  // the check on 627 confirms that a line was set.
  EXPECT_EQ(Faultpost::ComposeInternalExceptionInfoText(Info),
            Preamble + "Error: Something broke.\n" + "Exception name: Testing::EOops\n" +
                "Thrown from function: TThing::InvalidOp\n" +
                "Thrown from file: tests/Faultpost/InternalErrorsTest\n" +
                "Thrown from line: " + std::to_string(Info.GetLine()) + "\n" +
                "File complied at: " + __DATE__ + " " + __TIME__ + "\n");
  EXPECT_GT(Info.GetLine(), 0);
}

TEST(InternalErrors, ClassLibraryExceptionsShowTheirClassName) {
  // Here the exception name comes from the argument, while the file and line still come from the
  // throw record.
  Exceptions::RecordThrow("EInvalidOperation", "Platform/ClassLib/Forms", 7);
  EXPECT_EQ(Faultpost::ComposeInternalVCLExceptionText("Cannot focus a disabled window.",
                                                       "EInvalidOperation"),
            Preamble + "Error: Cannot focus a disabled window.\n"
                       "Exception name: EInvalidOperation\n"
                       "Thrown from file: Platform/ClassLib/Forms\n"
                       "Thrown from line: 7\n");
}

TEST(InternalErrors, OneBoxThenExitCode3) {
  TCatchProcessEnd Catch;
  TMessageBoxRecorder Boxes;
  try {
    Faultpost::ShowInternalErrorAndExit("Language file is of wrong version.");
    // This line is reached only if ShowInternalErrorAndExit returns instead of ending the process.
    ADD_FAILURE() << "returned";
  } catch (const TProcessEnded& Ended) {
    EXPECT_EQ(Ended.ExitCode, 3);
  }
  ASSERT_EQ(Boxes.Boxes.size(), 1u);
  EXPECT_EQ(Boxes.Boxes[0].Caption, "Internal program error in Faultpost.exe!");
  EXPECT_EQ(Boxes.Boxes[0].Icon, Utils::TMessageBoxIcon::Error);
  EXPECT_EQ(Boxes.Boxes[0].Buttons, Utils::TMessageBoxButtons::OK);
  EXPECT_EQ(Boxes.Boxes[0].Text,
            Faultpost::ComposeInternalErrorText("Language file is of wrong version."));
}

// A failure while the box shows (the box's own event loop runs handlers)
// ends the process at once rather than stacking boxes.
TEST(InternalErrors, AFailureWhileTheBoxShowsEndsTheProcessAtOnce) {
  // MessageBox reports a second failure from inside the box, as a handler run by the box's event
  // loop would. That nested call ends the process with code 3 without showing a box of its own, so
  // only one box is recorded.
  struct TFailingBox : TMessageBoxRecorder {
    int MessageBox(const Utils::TMessageBoxRequest& Request) override {
      TMessageBoxRecorder::MessageBox(Request);
      Faultpost::ShowInternalError("second failure");
      return Utils::IDOK;
    }
  } Boxes;
  TCatchProcessEnd Catch;
  try {
    Faultpost::ShowInternalError("first failure");
    ADD_FAILURE() << "returned";
  } catch (const TProcessEnded& Ended) {
    EXPECT_EQ(Ended.ExitCode, 3);
  }
  ASSERT_EQ(Boxes.Boxes.size(), 1u);
  EXPECT_NE(Boxes.Boxes[0].Text.find("Error: first failure\n"), std::string::npos);
  // The guard is released: the next failure shows its box again.
  Boxes.Boxes.clear();
  TMessageBoxRecorder Plain;
  // Outside a box, ShowInternalError returns after showing its box; only the nested call on 663
  // ended the process.
  Faultpost::ShowInternalError("later failure");
  EXPECT_EQ(Plain.Boxes.size(), 1u);
}

} // namespace

namespace {

TEST(InternalErrors, TheHooksNameTheSourceFileWithoutItsFolders) {
  // Both slash and backslash count as folder separators. The invariant text uses the module name
  // as given, while the assertion text keeps the file's extension.
  EXPECT_EQ(Faultpost::ComposeInvariantText("false", "No folder.", "GetLocalAppDataFolder",
                                            "Include/Cpp/FileUtils/FileUtils", 231),
            "Invariant test failed: false\nNo folder.\nFunction=GetLocalAppDataFolder in file "
            "FileUtils at line 231");
  EXPECT_EQ(
      Faultpost::ComposeInvariantText("c", "m", "f", "..\\Include\\Cpp/Utils\\SafePointer", 1),
      "Invariant test failed: c\nm\nFunction=f in file SafePointer at line 1");
  EXPECT_EQ(Faultpost::ComposeInvariantText("c", "m", "f", "Module", 2),
            "Invariant test failed: c\nm\nFunction=f in file Module at line 2");
  EXPECT_EQ(
      Faultpost::ComposeAssertionText("FileExists(FileName)", "Include/Cpp/Xml/XMLParser.cpp", 88),
      "Assertion failed: file XMLParser.cpp, line 88, FileExists(FileName)");
}

} // namespace
