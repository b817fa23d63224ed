/*
 * Tests the exception support. A TExceptionInfo carries a message, function, module path, line and
 * compile stamp. Constructing any EException-derived class copies that record into a global
 * last-exception record and stamps it with the name given by DECLARE_EXCEPTION_CLASS.
 * THROW_EXCEPTION fills the record from its own site, sets a separate last-throw record and
 * appends entry and exit lines to Tracker's trace. The global records are shared by every test in
 * the program, so each test reads them right after the construction it checks. The file also
 * covers ModulePath, GetLastErrorText and TCopyProtected.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <type_traits>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace TestModule {
// The quoted string is the name that the global record and GetClassName report for this class.
DECLARE_EXCEPTION_CLASS(ETestError, "TestModule::ETestError");
}

using Exceptions::TExceptionInfo;

TEST(ExceptionInfo, DefaultRecordIsEmpty) {
  TExceptionInfo Info;
  EXPECT_EQ(Info.GetMessage(), "");
  EXPECT_EQ(Info.GetExceptionName(), "");
  EXPECT_EQ(Info.GetFunction(), "");
  EXPECT_EQ(Info.GetFile(), "");
  EXPECT_EQ(Info.GetLine(), 0);
  EXPECT_EQ(Info.GetCompileDate(), "");
  EXPECT_EQ(Info.GetCompileTime(), "");
}

TEST(ExceptionInfo, AssignmentCopiesEveryFieldAndSelfAssignmentKeepsThem) {
  TExceptionInfo Source("msg", "F::G", "Include/Cpp/X", 42, "Oct  3 2007", "12:29:26");
  TExceptionInfo Target;
  Target = Source;
  EXPECT_EQ(Target.GetMessage(), "msg");
  EXPECT_EQ(Target.GetFunction(), "F::G");
  EXPECT_EQ(Target.GetFile(), "Include/Cpp/X");
  EXPECT_EQ(Target.GetLine(), 42);
  EXPECT_EQ(Target.GetCompileDate(), "Oct  3 2007");
  EXPECT_EQ(Target.GetCompileTime(), "12:29:26");
  // Self-assignment goes through an alias, and every field must survive it.
  TExceptionInfo& Same = Target;
  Target = Same;
  EXPECT_EQ(Target.GetMessage(), "msg");
  EXPECT_EQ(Target.GetLine(), 42);
}

TEST(Exception, GlobalRecordNamesMostDerivedClassButSourceRecordStaysUnnamed) {
  TExceptionInfo Info("bad thing", "TModuleImpl::InvalidOp", "Include/Cpp/Mod", 7, "Jan  1 2026",
                      "01:02:03");
  TestModule::ETestError Error(Info);
  const TExceptionInfo& Last = Exceptions::GetLastExceptionInfo();
  EXPECT_EQ(Last.GetExceptionName(), "TestModule::ETestError");
  EXPECT_EQ(Last.GetMessage(), "bad thing");
  EXPECT_EQ(Last.GetFunction(), "TModuleImpl::InvalidOp");
  EXPECT_EQ(Last.GetFile(), "Include/Cpp/Mod");
  EXPECT_EQ(Last.GetLine(), 7);
  EXPECT_EQ(Last.GetCompileDate(), "Jan  1 2026");
  EXPECT_EQ(Last.GetCompileTime(), "01:02:03");
  // The name is written only into the global copy; the caller's Info keeps its empty name.
  EXPECT_EQ(Info.GetExceptionName(), "");
  EXPECT_EQ(Exceptions::GetLastExceptionMessage(), "bad thing");

  // A later construction overwrites the global record, and the name is that of the class actually
  // constructed.
  Exceptions::EException Base(Info);
  EXPECT_EQ(Exceptions::GetLastExceptionInfo().GetExceptionName(), "Exceptions::EException");
}

TEST(Exception, EachExceptionKeepsItsOwnMessage) {
  TExceptionInfo First("first", "F", "f", 1, "", "");
  TExceptionInfo Second("second", "F", "f", 2, "", "");
  TestModule::ETestError A(First);
  TestModule::ETestError B(Second);
  // what() keeps each object's own message, while the global message is only the latest one.
  EXPECT_STREQ(A.what(), "first");
  EXPECT_STREQ(B.what(), "second");
  EXPECT_EQ(Exceptions::GetLastExceptionMessage(), "second");
}

TEST(Exception, KeepsItsMostDerivedClassNameWhenCaughtAsTheBase) {
  TExceptionInfo Info("x", "F", "f", 1, "", "");
  try {
    throw TestModule::ETestError(Info);
  } catch (const Exceptions::EException& E) {
    // A later exception changes the record, not this one's name.
    Exceptions::EException Later(Info);
    // GetClassName is kept per object, so it stays the derived name even after Later has rewritten
    // the global record.
    EXPECT_STREQ(E.GetClassName(), "TestModule::ETestError");
    EXPECT_STREQ(Later.GetClassName(), "Exceptions::EException");
  }
}

TEST(Exception, ThrowMacroRecordsSiteAndThrowAndTraces) {
  // Only the text appended after Before is searched, which assumes that the trace only grows.
  const std::string Before = Tracker::GetTrace();
  int Line = 0;
  try {
    // Line must name the THROW_EXCEPTION line, so this assignment stays directly above it.
    Line = __LINE__ + 1;
    THROW_EXCEPTION(TestModule::ETestError, "raised here", "TestImpl::InvalidOp");
  } catch (const Exceptions::EException& E) {
    EXPECT_STREQ(E.what(), "raised here");
  }
  const TExceptionInfo& Last = Exceptions::GetLastExceptionInfo();
  // The file is the module path: the source path without its extension.
  EXPECT_EQ(Last.GetFile(), "tests/Errors/ExceptionsTest");
  EXPECT_EQ(Last.GetLine(), Line);
  EXPECT_EQ(Last.GetCompileDate(), __DATE__);
  // Only the length is checked, the eight characters of the hh:mm:ss form that __TIME__ gives.
  EXPECT_EQ(Last.GetCompileTime().size(), 8u);
  EXPECT_EQ(Exceptions::GetLastThrowRecord().TypeName, "TestModule::ETestError");
  EXPECT_EQ(Exceptions::GetLastThrowRecord().File, "tests/Errors/ExceptionsTest");
  EXPECT_EQ(Exceptions::GetLastThrowRecord().Line, Line);

  const std::string Added = Tracker::GetTrace().substr(Before.size());
  // Entry and exit of both constructors, the entries carrying the message.
  EXPECT_NE(Added.find("TExceptionInfoImpl::TExceptionInfoImpl(Include/Cpp/Errors/Exceptions@"),
            std::string::npos);
  // Each entry line has the form function(module@line) message and is followed by a matching Exit
  // line.
  EXPECT_NE(Added.find(") raised here\nExit TExceptionInfoImpl::TExceptionInfoImpl\n"),
            std::string::npos);
  EXPECT_NE(Added.find("EException::EException(Include/Cpp/Errors/Exceptions@"), std::string::npos);
  EXPECT_NE(Added.find(") raised here\nExit EException::EException\n"), std::string::npos);
}

TEST(Exception, LastErrorTextIsTheSystemText) {
  errno = ENOENT;
  // The expected text is the C library's text for ENOENT; with errno 0 the result must be empty.
  EXPECT_EQ(Exceptions::GetLastErrorText(), "No such file or directory");
  errno = 0;
  EXPECT_EQ(Exceptions::GetLastErrorText(), "");
}

// The cut is made at the first dot of the last path part, so MainGUI.Tree.cpp becomes MainGUI. A
// dot in a folder name such as dir.d is kept, and a name without a dot is returned unchanged.
TEST(ModulePath, EndsAtTheFirstDotOfTheFileName) {
  const struct {
    const char* File;
    const char* Module;
  } Cases[] = {
      {"Include/Cpp/FileUtils/File.cpp", "Include/Cpp/FileUtils/File"},
      {"Include/Cpp/Utils/SafePointer.h", "Include/Cpp/Utils/SafePointer"},
      {"Glossdesk/Forms/MainGUI.Tree.cpp", "Glossdesk/Forms/MainGUI"},
      {"Glossdesk/Forms/MainGUI.cpp", "Glossdesk/Forms/MainGUI"},
      {"dir.d/Main", "dir.d/Main"},
      {"dir.d/A.B.cpp", "dir.d/A"},
      {"Main.cpp", "Main"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(Exceptions::ModulePath(Case.File), Case.Module) << Case.File;
}

namespace {
bool DerivedDestroyed = false;
class TDerived : public TCopyProtected {
public:
  ~TDerived() override { DerivedDestroyed = true; }
};
} // namespace

TEST(CopyProtected, CannotBeCopiedAndDeletesThroughBase) {
  // An override on a destructor compiles only if the base destructor is virtual, which is what
  // lets delete through a TCopyProtected pointer run ~TDerived.
  static_assert(!std::is_copy_constructible_v<TDerived>);
  static_assert(!std::is_copy_assignable_v<TDerived>);
  TCopyProtected* Object = new TDerived;
  delete Object;
  EXPECT_TRUE(DerivedDestroyed);
}
