#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Programs.h"
#include "tests/support/ScratchFolder.h"
#include "tests/tools/layercheck/ObjectFixture.h"
#include "tools/layercheck/Objects.h"
#include "tools/layercheck/Sources.h"
#include "tools/layercheck/Table.h"
#include "tools/layercheck/TreeCheck.h"

namespace {

using LayerCheck::TTable;
using LayerCheckTest::TSymbols;

namespace fs = std::filesystem;

TTable RealTable() {
  return TTable::Parse(TestSupport::ReadWholeFile(LAYER_TABLE));
}

// What the check finds in a tree of Sources (file: text) whose build makes
// an object of each of Objects (file: its symbols) and links its programs
// to Linked: below Folder, the tree in "tree", the build in "build".
LayerCheck::TReport CheckBuilt(const TestSupport::TScratchFolder& Folder, const TTable& Table,
                               const std::map<std::string, std::string>& Sources,
                               const std::map<std::string, TSymbols>& Objects,
                               const std::vector<std::string>& Linked = {}) {
  const std::string Tree = Folder / "tree";
  const std::string Build = Folder / "build";
  fs::create_directories(Build);
  if (!Linked.empty()) {
    std::string Line = "  LINK_LIBRARIES =";
    for (const std::string& Library : Linked)
      Line += " " + Library;
    TestSupport::WriteWholeFile(Build + "/build.ninja",
                                "build bin/App: CXX_EXECUTABLE_LINKER\n" + Line + "\n");
  }
  for (const auto& [File, Text] : Sources) {
    fs::create_directories(fs::path(Tree + "/" + File).parent_path());
    TestSupport::WriteWholeFile(Tree + "/" + File, Text);
  }
  std::vector<LayerCheckTest::TEntry> Entries;
  for (const auto& [File, Symbols] : Objects) {
    const std::string Object = Build + "/" + File + ".o";
    fs::create_directories(fs::path(Object).parent_path());
    TestSupport::WriteWholeFile(Object, LayerCheckTest::ObjectBytes(Symbols));
    // Compiled as the build compiles a file of Qt's, so that its libraries
    // are Qt's.
    std::vector<std::string> Command = {"c++"};
    static const std::vector<std::string> QtFlags = LayerCheckTest::QtIncludeFlags(LAYER_BUILD);
    for (const std::string& Flag : QtFlags)
      Command.push_back(Flag);
    for (const std::string& Word :
         {std::string("-o"), Object, std::string("-c"), Tree + "/" + File})
      Command.push_back(Word);
    Entries.push_back({File, Object, Command});
  }
  LayerCheckTest::WriteCompileCommands(Build, Tree, Entries);
  return LayerCheck::CheckTree(Tree, Table, fs::path(Build));
}

// Whether Actual are the violations Expected names, "…" standing for any
// text (below).
bool Matches(const std::vector<std::string>& Actual, const std::vector<std::string>& Expected);

// The violations without those of the table itself (what a row may use but
// a little tree does not).
std::vector<std::string> OfTheTree(std::vector<std::string> Violations) {
  std::erase_if(Violations, [](const std::string& Violation) {
    return Violation.find(".md:") != std::string::npos;
  });
  return Violations;
}

} // namespace

TEST(LayerCheckObjects, TheSymbolsAreReadAsTheLinkerSeesThem) {
  TestSupport::TScratchFolder Folder;
  TestSupport::WriteWholeFile(
      Folder / "a.o",
      LayerCheckTest::ObjectBytes({.Undefined = {"unlink", "_ZN8Platform20SuspendRegistryBatchEv"},
                                   .Defined = {"_ZN3App4MainEv"},
                                   .Weak = {"_ZN3App6InlineEv"},
                                   .Local = {"Helper"}}));
  const LayerCheck::TObjectSymbols Symbols = LayerCheck::ReadObjectSymbols(Folder / "a.o");
  EXPECT_EQ(Symbols.Undefined,
            (std::vector<std::string>{"unlink", "_ZN8Platform20SuspendRegistryBatchEv"}));
  EXPECT_EQ(Symbols.Defined, std::vector<std::string>{"_ZN3App4MainEv"});
  // An object of more sections than its header can count.
  TestSupport::WriteWholeFile(
      Folder / "many.o",
      LayerCheckTest::ObjectBytes({.Undefined = {"unlink"}, .ManySections = true}));
  EXPECT_EQ(LayerCheck::ReadObjectSymbols(Folder / "many.o").Undefined,
            std::vector<std::string>{"unlink"});
}

// A damaged or foreign file is told with its name; nothing is read past its
// end.
TEST(LayerCheckObjects, AFileThatIsNoObjectOfThisMachineIsRefused) {
  TestSupport::TScratchFolder Folder;
  const std::string Object = LayerCheckTest::ObjectBytes({.Undefined = {"unlink"}});
  std::string ThirtyTwoBits = Object;
  ThirtyTwoBits[EI_CLASS] = ELFCLASS32;
  std::string FarTable = Object;
  // The section headers said to stand far past the end.
  FarTable[offsetof(Elf64_Ehdr, e_shoff) + 3] = 0x40;
  struct TCase {
    std::string Bytes;
    std::string Error;
  };
  const TCase Cases[] = {
      {"int main() {}\n", "is no relocatable 64-bit ELF object of this machine's byte order"},
      {"", "is no relocatable 64-bit ELF object of this machine's byte order"},
      {ThirtyTwoBits, "is no relocatable 64-bit ELF object of this machine's byte order"},
      {Object.substr(0, Object.size() - 30), "ends inside its own tables"},
      {FarTable, "ends inside its own tables"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Error);
    TestSupport::WriteWholeFile(Folder / "x.o", Case.Bytes);
    try {
      LayerCheck::ReadObjectSymbols(Folder / "x.o");
      ADD_FAILURE() << "read";
    } catch (const LayerCheck::EBuildError& Error) {
      EXPECT_EQ(std::string(Error.what()), Folder / "x.o" + ": " + Case.Error);
    }
  }
  EXPECT_THROW(LayerCheck::ReadObjectSymbols(Folder / "missing.o"), LayerCheck::EBuildError);
}

TEST(LayerCheckObjects, ASymbolsScopesAreItsNamespacesClassesAndName) {
  struct TCase {
    const char* Demangled;
    std::vector<std::string> Scopes;
  };
  const TCase Cases[] = {
      {"unlink", {"unlink"}},
      {"Platform::SuspendRegistryBatch()", {"Platform", "SuspendRegistryBatch"}},
      {"vtable for Platform::TUserRegistryBatch", {"Platform", "TUserRegistryBatch"}},
      {"typeinfo name for Translation::EOutOfDiskSpace", {"Translation", "EOutOfDiskSpace"}},
      {"non-virtual thunk to ClassLib::TForm::~TForm()", {"ClassLib", "TForm", "~TForm"}},
      {"Utils::TResult<FileUtils::TFileError>::Value()", {"Utils", "TResult", "Value"}},
      {"std::basic_filebuf<char, std::char_traits<char> >::open(char const*, std::_Ios_Openmode)",
       {"std", "basic_filebuf", "open"}},
      {"std::filesystem::__cxx11::path::_M_split_cmpts()",
       {"std", "filesystem", "__cxx11", "path", "_M_split_cmpts"}},
      // A template function's return type, an operator, an ABI tag.
      {"void Platform::Lists<int>(std::function<int ()>)", {"Platform", "Lists"}},
      {"FileUtils::TFileName::operator==(FileUtils::TFileName const&) const",
       {"FileUtils", "TFileName", "operator=="}},
      {"Utils::operator<<(std::ostream&, Utils::TPoint const&)", {"Utils", "operator<<"}},
      {"Utils::TCall::operator()(int)", {"Utils", "TCall", "operator()"}},
      {"Utils::Name[abi:cxx11]()", {"Utils", "Name"}},
      {"guard variable for Utils::Registry()::Instance", {"Utils", "Registry"}},
      {"Fail(int)", {"Fail"}},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(LayerCheck::SymbolScopes(Case.Demangled), Case.Scopes) << Case.Demangled;
  EXPECT_EQ(LayerCheck::Demangled("_ZN8Platform20SuspendRegistryBatchEv"),
            "Platform::SuspendRegistryBatch()");
  EXPECT_EQ(LayerCheck::Demangled("unlink"), "unlink");
}

TEST(LayerCheckObjects, ACommandLineIsSplitAsAShellSplitsIt) {
  struct TCase {
    const char* Command;
    std::vector<std::string> Words;
  };
  const TCase Cases[] = {
      {"c++  -c a.cpp\t-o a.o", {"c++", "-c", "a.cpp", "-o", "a.o"}},
      {"c++ -DNAME=\\\"x\\\" \"-I/a b\" '-I/c \"d\"' e\\ f",
       {"c++", "-DNAME=\"x\"", "-I/a b", "-I/c \"d\"", "e f"}},
      {"c++ \"a\\\\b\" \"\"", {"c++", "a\\b", ""}},
      {"", {}},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(LayerCheck::SplitCommand(Case.Command), Case.Words) << Case.Command;
}

TEST(LayerCheckObjects, TheCompileCommandsNameEachSourcesObject) {
  TestSupport::TScratchFolder Folder;
  // As CMake writes them: a command line quoted for a shell, in JSON.
  TestSupport::WriteWholeFile(
      Folder / "compile_commands.json",
      "[\n{\n  \"directory\": \"/b\",\n  \"command\": \"/usr/bin/c++ -DNAME=\\\\\\\"x\\\\\\\" -I/r "
      "-o A/a.cpp.o -c /r/A/a.cpp\",\n  \"file\": \"/r/A/a.cpp\"\n},\n"
      "{\n  \"directory\": \"/b\",\n  \"command\": \"c++ -o \\\"B/b c.o\\\" -c \\\"B/b c.cpp\\\"\","
      "\n  \"file\": \"B/b c.cpp\",\n  \"output\": \"B/b c.o\"\n}\n]\n");
  const std::vector<LayerCheck::TCompiledSource> Sources =
      LayerCheck::ReadCompileCommands(Folder.Path());
  ASSERT_EQ(Sources.size(), 2u);
  EXPECT_EQ(Sources[0].Source, "/r/A/a.cpp");
  EXPECT_EQ(Sources[0].Object, "/b/A/a.cpp.o");
  EXPECT_EQ(Sources[0].Command, (std::vector<std::string>{"/usr/bin/c++", "-DNAME=\"x\"", "-I/r",
                                                          "-o", "A/a.cpp.o", "-c", "/r/A/a.cpp"}));
  EXPECT_EQ(Sources[1].Source, "/b/B/b c.cpp");
  EXPECT_EQ(Sources[1].Object, "/b/B/b c.o");

  struct TCase {
    std::string Json;
    std::string Error;
  };
  const std::string File = Folder / "compile_commands.json";
  const TCase Cases[] = {
      {"[]", File + ": compiles nothing"},
      {"[{\"directory\": \"/b\", \"command\": \"c++ -c a.cpp\", \"file\": \"a.cpp\"}]",
       File + ": an entry names no source or no object"},
      {"[{\"directory\": \"/b\", \"command\": \"c++ -o a.o -c a.cpp\"}]",
       File + ": an entry names no source or no object"},
  };
  for (const TCase& Case : Cases) {
    TestSupport::WriteWholeFile(File, Case.Json);
    try {
      LayerCheck::ReadCompileCommands(Folder.Path());
      ADD_FAILURE() << Case.Json;
    } catch (const LayerCheck::EBuildError& Error) {
      EXPECT_EQ(std::string(Error.what()), Case.Error) << Case.Json;
    }
  }
  std::filesystem::remove(File);
  try {
    LayerCheck::ReadCompileCommands(Folder.Path());
    ADD_FAILURE() << "read";
  } catch (const LayerCheck::EBuildError& Error) {
    EXPECT_EQ(std::string(Error.what()), File + ": cannot be read");
  }
}

// Each symbol of the C and C++ runtimes by where they define it, whatever
// name, alias or version an object gives it: what only computes passes,
// the rest is the system, told with what the row may use instead.
TEST(LayerCheckTree, EachServiceOfTheSystemIsToldWithWhatOffersIt) {
  struct TCase {
    const char* Symbol;
    const char* Told;    // null: what every row may use
    const char* Instead; // the advice's service
  };
  const std::string Row = " in layer 7 (Glossdesk/Forms), where the table does not allow it; ";
  const std::map<std::string, std::string> Advice = {
      {"files", "of what Glossdesk/Forms may use, Include/Cpp/FileUtils and "
                "Include/Cpp/FileUtils/WorkFiles offer files and folders"},
      {"processes", "nothing that Glossdesk/Forms may use offers processes; the table would have "
                    "to give it Platform/System/Process.h"},
      {"environment", "nothing that Glossdesk/Forms may use offers the environment; the table "
                      "would have to give it Platform/System/Process.h"},
      {"libraries", "nothing that Glossdesk/Forms may use offers the system's libraries; the "
                    "table would have to give it Platform/System"},
      {"memory", "of what Glossdesk/Forms may use, Platform/System/Memory.h offers memory pages"},
      {"system", "nothing that Glossdesk/Forms may use offers the system; the table would have to "
                 "give it Platform/System"},
      {"locks",
       "nothing that Glossdesk/Forms may use offers locks; the table would have to give it "
       "Platform/System/Files.h"},
  };
  const TCase Cases[] = {
      {"unlink", "the C library's unlink", "files"},
      {"renameat2", "the C library's renameat2", "files"},
      {"mkostemp", "the C library's mkostemp", "files"},
      // The C library's other names of one function, its fortified and its
      // versioned forms.
      {"fopen64", "the C library's fopen", "files"},
      {"_IO_fopen", "the C library's fopen", "files"},
      {"__open", "the C library's open", "files"},
      {"__open_2", "the C library's open", "files"},
      {"unlink@GLIBC_2.2.5", "the C library's unlink", "files"},
      {"__xmknod", "the C library's __xmknod", "files"},
      {"futimesat", "the C library's futimesat", "files"},
      {"setxattr", "the C library's setxattr", "files"},
      {"open_by_handle_at", "the C library's open_by_handle_at", "files"},
      {"inotify_add_watch", "the C library's inotify_add_watch", "files"},
      {"fork", "the C library's fork", "processes"},
      {"__fork", "the C library's fork", "processes"},
      {"__clone", "the C library's clone", "processes"},
      {"_IO_popen", "the C library's popen", "processes"},
      {"_Fork", "the C library's _Fork", "processes"},
      {"execlp", "the C library's execlp", "processes"},
      {"posix_spawnp", "the C library's posix_spawnp", "processes"},
      {"system", "the C library's system", "processes"},
      {"daemon", "the C library's daemon", "processes"},
      {"kill", "the C library's kill", "processes"},
      {"forkpty", "the C library's forkpty", "processes"},
      {"ptrace", "the C library's ptrace", "processes"},
      {"setenv", "the C library's setenv", "environment"},
      {"getenv", "the C library's getenv", "environment"},
      {"dlsym", "the C library's dlsym", "libraries"},
      {"dl_iterate_phdr", "the C library's dl_iterate_phdr", "libraries"},
      {"mmap", "the C library's mmap", "memory"},
      {"syscall", "the C library's syscall", "system"},
      {"ioctl", "the C library's ioctl", "system"},
      {"wordexp", "the C library's wordexp", "system"},
      {"socket", "the C library's socket", "system"},
      {"flock", "the C library's flock", "locks"},
      {"fallocate", "the C library's fallocate", "files"},
      // A write to any descriptor, the close of a standard stream, the
      // tables from which any function can be found, and a sanitizer's
      // interceptor of a function.
      {"dprintf", "the C library's dprintf", "system"},
      {"fclose", "the C library's fclose", "files"},
      {"_dl_find_object", "the C library's _dl_find_object", "libraries"},
      {"__interceptor_unlink", "the C library's unlink", "files"},
      // The C++ library's way to the system's randomness and to the
      // environment's and the C library's locales.
      {"_ZNSt13random_device7_M_initERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
       "the C++ library's std::random_device::_M_init(std::string const&)", "system"},
      {"_ZNSt6localeC1EPKc", "the C++ library's std::locale::locale(char const*)", "system"},
      {"_ZNSt6locale6globalERKS_", "the C++ library's std::locale::global(std::locale const&)",
       "system"},
      {"_ZNSt10filesystem6removeERKNS_7__cxx114pathE",
       "the C++ library's std::filesystem::remove(std::filesystem::path const&)", "files"},
      {"_ZNSt13basic_filebufIcSt11char_traitsIcEE4openEPKcSt13_Ios_Openmode",
       "the C++ library's std::basic_filebuf<char>::open(char const*, std::_Ios_Openmode)",
       "files"},
      // What computes: memory and strings, their fortified forms, character
      // classes, math, allocation, the language's support and the locks of
      // the C++ library's threads; and what the compiler adds (the
      // sanitizers' runtime).
      {"memcpy", nullptr, nullptr},
      {"__memcpy_chk", nullptr, nullptr},
      {"strlen@GLIBC_2.2.5", nullptr, nullptr},
      {"snprintf", nullptr, nullptr},
      {"__isoc99_sscanf", nullptr, nullptr},
      {"__ctype_b_loc", nullptr, nullptr},
      {"sin", nullptr, nullptr},
      {"malloc", nullptr, nullptr},
      {"__cxa_guard_acquire", nullptr, nullptr},
      {"__cxa_throw", nullptr, nullptr},
      {"__errno_location", nullptr, nullptr},
      {"pthread_mutex_lock", nullptr, nullptr},
      {"_Unwind_Resume", nullptr, nullptr},
      {"__asan_report_load8", nullptr, nullptr},
      {"_Znwm", nullptr, nullptr},
      {"_ZNSt6vectorIiSaIiEE9push_backERKi", nullptr, nullptr},
      {"_ZNKSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE4sizeEv", nullptr, nullptr},
      {"_ZNSo9_M_insertIlEERSoT_", nullptr, nullptr},
      {"_ZSt20__throw_length_errorPKc", nullptr, nullptr},
      // What clang's optimiser calls for memcmp, once-flags' call, regular
      // expressions' facets of a locale, memory resources, a type-erased
      // value's type of the language, a locale that is no name's.
      {"bcmp", nullptr, nullptr},
      {"__once_proxy", nullptr, nullptr},
      {"_ZSt9use_facetINSt7__cxx117collateIcEEERKT_RKSt6locale", nullptr, nullptr},
      {"_ZNSt3pmr20get_default_resourceEv", nullptr, nullptr},
      {"_ZNSt3pmr25monotonic_buffer_resource13_M_new_bufferEmm", nullptr, nullptr},
      {"_ZTIi", nullptr, nullptr},
      {"_ZNSt6localeC1Ev", nullptr, nullptr},
      {"_ZNSt6locale7classicEv", nullptr, nullptr},
      // What no library of the build defines is none of the system's.
      {"XML_ParserCreate", nullptr, nullptr},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Symbol);
    TestSupport::TScratchFolder Folder;
    const LayerCheck::TReport Report =
        CheckBuilt(Folder, RealTable(),
                   {{"Glossdesk/Forms/MainGUI.cpp", "long Main() { return syscall(39); }\n"}},
                   {{"Glossdesk/Forms/MainGUI.cpp", {.Undefined = {Case.Symbol}}}});
    std::vector<std::string> Expected;
    if (Case.Told != nullptr)
      Expected.push_back("Glossdesk/Forms/MainGUI.cpp: uses " + std::string(Case.Told) + Row +
                         Advice.at(Case.Instead));
    EXPECT_EQ(OfTheTree(Report.Violations), Expected);
  }
}

// Qt is the column Qt's: a row without it refuses all of Qt, its free
// functions too.
TEST(LayerCheckTree, QtIsUsedWhereTheColumnQtSaysSo) {
  TestSupport::TScratchFolder Folder;
  const LayerCheck::TReport Report = CheckBuilt(
      Folder, RealTable(),
      {{"Controls/Gradient.cpp", "int F();\n"},
       {"Glossdesk/Forms/MainGUI.cpp", "int M();\n"},
       {"Platform/ClassLib/Forms.cpp", "int G();\n"}},
      {{"Controls/Gradient.cpp", {.Undefined = {"_ZN7QWidget4showEv", "_ZN7QWidget4hideEv"}}},
       {"Glossdesk/Forms/MainGUI.cpp", {.Undefined = {"_Z9qunsetenvPKc"}}},
       {"Platform/ClassLib/Forms.cpp",
        {.Undefined = {"_ZN7QWidget4showEv", "_Z7qgetenvPKc", "_ZN5QFile6removeEv"}}}});
  EXPECT_EQ(OfTheTree(Report.Violations),
            (std::vector<std::string>{
                "Controls/Gradient.cpp: uses Qt's QWidget::hide() and 1 more symbol of it in "
                "layer 6 (Controls), where Qt is not used; of what Controls may use, "
                "Platform/ClassLib offers what Qt does",
                "Glossdesk/Forms/MainGUI.cpp: uses Qt's qunsetenv(char const*) in layer 7 "
                "(Glossdesk/Forms), where Qt is not used; of what Glossdesk/Forms may use, "
                "Platform/ClassLib offers what Qt does"}));
}

// Of Qt, a row that has it is refused what reaches files, processes,
// libraries, the environment, settings and locks, by kind; the rest passes.
TEST(LayerCheckTree, QtsWayPastThePlatformIsRefusedByKind) {
  struct TCase {
    const char* Symbol;
    const char* Told; // null: allowed
    const char* Instead;
  };
  const std::string Shell = "Platform/System/Shell";
  const std::string Files = "nothing that " + Shell +
                            " may use offers files and folders; the table would have to give it "
                            "Include/Cpp/FileUtils, Include/Cpp/FileUtils/WorkFiles, "
                            "Platform/System/Files.h, Platform/System/Folders.h, "
                            "Platform/System/FileIdentity.h or Platform/System/Replacement.h";
  const std::string Environment =
      "of what " + Shell + " may use, Platform/System/Process.h offers the environment";
  const TCase Cases[] = {
      {"_ZN5QFile6removeEv", "QFile::remove()", "files"},
      {"_ZNK6QImage4saveERK7QStringPKci", "QImage::save(QString const&, char const*, int) const",
       "files"},
      {"_ZN6QImageC1ERK7QStringPKc", "QImage::QImage(QString const&, char const*)", "files"},
      {"_ZNK7QPixmap4saveERK7QStringPKci", "QPixmap::save(QString const&, char const*, int) const",
       "files"},
      {"_ZN12QImageWriterC1ERK7QStringRK10QByteArray",
       "QImageWriter::QImageWriter(QString const&, QByteArray const&)", "files"},
      {"_Z7qgetenvPKc", "qgetenv(char const*)", "environment"},
      {"_Z7qputenvPKcRK10QByteArray", "qputenv(char const*, QByteArray const&)", "environment"},
      {"_Z20qEnvironmentVariablePKc", "qEnvironmentVariable(char const*)", "environment"},
      {"_ZN8QLibrary4loadEv", "QLibrary::load()", "libraries"},
      {"_ZN13QPluginLoader4loadEv", "QPluginLoader::load()", "libraries"},
      {"_ZN9QSettingsC1EP7QObject", "QSettings::QSettings(QObject*)", "settings"},
      {"_ZN9QLockFile4lockEv", "QLockFile::lock()", "locks"},
      {"_ZN12QStorageInfoC1ERK7QString", "QStorageInfo::QStorageInfo(QString const&)", "files"},
      // The rest of Qt by what the row allows: what computes, and what its
      // column "POSIX" gives by name.
      {"_ZN7QWidget4showEv", "QWidget::show()", "qt"},
      {"_ZNK6QImage4saveEP9QIODevicePKci", "QImage::save(QIODevice*, char const*, int) const",
       "qt"},
      {"_ZN8QProcess13startDetachedEPx", nullptr, nullptr},
      {"_ZNK9QFileInfo16absoluteFilePathEv", nullptr, nullptr},
      {"_ZN16QDesktopServices7openUrlERK4QUrl", nullptr, nullptr},
      {"_ZN7QString8fromUtf8E14QByteArrayView", nullptr, nullptr},
      {"_ZNK4QUrl6schemeEv", nullptr, nullptr},
  };
  const std::map<std::string, std::string> Advice = {
      {"files", Files},
      {"environment", Environment},
      {"libraries", "nothing that " + Shell +
                        " may use offers the system's libraries; the table would have to give it "
                        "Platform/System"},
      {"settings", "nothing that " + Shell +
                       " may use offers settings; the table would have to give it "
                       "Platform/ClassLib or Platform/System/Registry.h"},
      {"locks", "nothing that " + Shell +
                    " may use offers locks; the table would have to give it "
                    "Platform/System/Files.h"},
      {"qt", "nothing that " + Shell +
                 " may use offers what Qt does; the table would have to give it Platform/ClassLib"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Symbol);
    TestSupport::TScratchFolder Folder;
    const LayerCheck::TReport Report =
        CheckBuilt(Folder, RealTable(), {{"Platform/System/Shell/Open.cpp", "int Open();\n"}},
                   {{"Platform/System/Shell/Open.cpp", {.Undefined = {Case.Symbol}}}});
    std::vector<std::string> Expected;
    if (Case.Told != nullptr)
      Expected.push_back("Platform/System/Shell/Open.cpp: uses Qt's " + std::string(Case.Told) +
                         " in layer 6 (Platform/System/Shell), where the table does not allow "
                         "it; " +
                         Advice.at(Case.Instead));
    EXPECT_EQ(OfTheTree(Report.Violations), Expected);
  }
}

// A function or class given to one header's module: its files may use it,
// the folder's others may not, and a module that uses none is told at the
// row.
TEST(LayerCheckTree, ACallGivenToOneModuleIsAllowedInItsFilesAlone) {
  TestSupport::TScratchFolder Folder;
  const TTable Table = TTable::Parse(
      "| layer | folder | library | Qt | POSIX |\n|---|---|---|---|---|\n"
      "| 1 | `Sys` | `Sys` | no | yes |\n"
      "| 2 | `App` | `App` | yes | `fopen` in `App/Io.h`, `remove` in `App/Gone.h`, `QProcess` |\n",
      "Map.md");
  EXPECT_EQ(Table.FolderOf("App/x.h")->PosixCalls,
            (std::vector<LayerCheck::TPosixCall>{
                {"fopen", "App/Io.h"}, {"remove", "App/Gone.h"}, {"QProcess", ""}}));
  const TSymbols Opens = {.Undefined = {"fopen"}};
  const LayerCheck::TReport Report = CheckBuilt(
      Folder, Table,
      {{"Sys/s.cpp", ""},
       {"App/Io.h", ""},
       {"App/Io.cpp", ""},
       {"App/Io.Streams.cpp", ""},
       {"App/IoMore.cpp", ""},
       {"App/Main.cpp", ""}},
      {{"Sys/s.cpp", {.Undefined = {"unlink"}}},
       {"App/Io.cpp", Opens},
       {"App/Io.Streams.cpp", Opens},
       {"App/IoMore.cpp", Opens},
       {"App/Main.cpp", {.Undefined = {"fopen", "remove", "_ZN8QProcess13startDetachedEPx"}}}});
  const std::string Row = " in layer 2 (App), where the table does not allow it; no folder of the "
                          "table offers files and folders";
  const std::vector<std::string> Expected = {
      "App/IoMore.cpp: uses the C library's fopen" + Row,
      "App/Main.cpp: uses the C library's fopen" + Row,
      "App/Main.cpp: uses the C library's remove" + Row,
      "Map.md:4: App may use remove in App/Gone.h, which none of its objects does",
  };
  EXPECT_EQ(Report.Violations, Expected);
}

// A symbol of a library of the tree is checked as an include of the header
// that declares it; one that no header declares, as the module header (or
// the source) of the object that defines it.
TEST(LayerCheckTree, ALibrarysSymbolIsUsedAsItsHeaderIsIncluded) {
  TestSupport::TScratchFolder Folder;
  const TTable Table =
      TTable::Parse("| layer | folder | library | Qt | uses |\n|---|---|---|---|---|\n"
                    "| 1 | `Sys` | `Sys` | no | |\n"
                    "| 1 | `Base` | `Base` | no | |\n"
                    "| 2 | `Lib` | `Lib` | no | `Sys/Files.h`, `Sys/Again.h` |\n"
                    "| 3 | `App` | `App` | no | `Sys/Files.h`, `Lib`, `Base` |\n",
                    "Map.md");
  const std::map<std::string, std::string> Sources = {
      {"Sys/Files.h",
       "namespace Sys {\nbool Open();\nclass TFile {\npublic:\n  void Close();\n};\n}\n"},
      {"Sys/Memory.h", "namespace Sys {\nvoid Pages();\n}\n"},
      {"Sys/Gone.h", "namespace Sys {\nvoid Other();\n}\n"},
      // A header of the defining folder that declares a name again, which
      // the defining source does not read, claims nothing.
      {"Sys/Again.h", "namespace Sys {\nvoid Hidden();\n}\n"},
      {"Sys/Files.cpp", "#include \"Sys/Files.h\"\n#include \"Sys/Memory.h\"\n"},
      {"Sys/Hidden.cpp", ""},
      {"Sys/Gone.cpp", ""},
      // A failure hook: declared below, defined by the program above, for
      // the library below to call; a header below that only declares a
      // name of the program again claims nothing.
      {"Base/Hooks.h", "[[noreturn]] void Fail(int Code);\n"},
      {"Base/Sneak.h", "namespace App {\nvoid Run();\n}\n"},
      {"Base/Base.cpp", ""},
      {"Lib/Lib.cpp", ""},
      {"App/Main.cpp", ""},
      // A local name of the same spelling as one of the platform's is the
      // file's own.
      {"App/Local.cpp", "using namespace Sys;\nstatic bool Open() { return true; }\n"},
      // A header that declares the platform's name again, beside or above
      // where it is defined, names nothing of its own.
      {"App/Sneak.h", "namespace Sys {\nvoid Pages();\n}\n"},
      {"App/Sneak.cpp", "#include \"App/Sneak.h\"\n"},
  };
  const std::map<std::string, TSymbols> Objects = {
      {"Sys/Files.cpp",
       {.Defined = {"_ZN3Sys4OpenEv", "_ZN3Sys5TFile5CloseEv", "_ZN3Sys5PagesEv"}}},
      {"Sys/Hidden.cpp", {.Defined = {"_ZN3Sys6HiddenEv"}}},
      {"Sys/Gone.cpp", {.Undefined = {"_ZN3App3RunEv"}, .Defined = {"_ZN3Sys4GoneEv"}}},
      {"Base/Base.cpp", {.Undefined = {"_Z4Faili"}}},
      {"Lib/Lib.cpp",
       {.Undefined = {"_ZN3Sys4OpenEv", "_ZTVN3Sys5TFileE", "_ZN3Sys5PagesEv", "_ZN3Sys6HiddenEv",
                      "_ZN3Sys4GoneEv"}}},
      {"App/Main.cpp",
       {.Undefined = {"_ZN3Sys5TFile5CloseEv"}, .Defined = {"_Z4Faili", "_ZN3App3RunEv"}}},
      {"App/Local.cpp", {.Undefined = {"_ZN3Sys5TFile5CloseEv"}}},
      {"App/Sneak.cpp", {.Undefined = {"_ZN3Sys5PagesEv"}}},
  };
  const LayerCheck::TReport Report = CheckBuilt(Folder, Table, Sources, Objects);
  const std::string Around = "; no library that Lib uses may use it either";
  const std::vector<std::string> Expected = {
      "App/Sneak.cpp: uses Sys::Pages() of Sys/Memory.h from layer 3 (App), which the table does "
      "not allow; no library that App uses may use it either",
      "Lib/Lib.cpp: uses Sys::Gone() of Sys/Gone.h from layer 2 (Lib), which the table does not "
      "allow" +
          Around,
      "Lib/Lib.cpp: uses Sys::Hidden() of Sys/Hidden.cpp from layer 2 (Lib), which the table "
      "does not allow" +
          Around,
      "Lib/Lib.cpp: uses Sys::Pages() of Sys/Memory.h from layer 2 (Lib), which the table does "
      "not allow" +
          Around,
      // No header declares it: the object that defines it is above.
      "Sys/Gone.cpp: uses App::Run() of App/Main.cpp of layer 3 (App) from layer 1 (Sys)",
  };
  EXPECT_EQ(OfTheTree(Report.Violations), Expected);
}

// The check reads a whole build: a source that it compiles but whose object
// is missing fails the check; what it does not compile is told as not
// checked, and so is everything of the objects without a build. Of a row
// that the build compiles only in part (the shell, the reporter's start in
// a build without the windows) or not at all, what the table gives it and
// no object takes is no finding.
TEST(LayerCheckTree, WhatABuildDoesNotHoldIsTold) {
  TestSupport::TScratchFolder Folder;
  const TTable Table =
      TTable::Parse("| layer | folder | library | Qt | POSIX |\n|---|---|---|---|---|\n"
                    "| 1 | `Sys` | `Sys` | no | yes |\n"
                    "| 2 | `App` | `App` | no | no |\n"
                    "| 3 | `bench` | | no | yes |\n"
                    "| 4 | `Tool` | `Tool` | no | `getenv` in `Tool/Env.h` |\n");
  const std::string Tree = Folder / "tree";
  const std::string Build = Folder / "build";
  for (const char* File : {"Sys/s.cpp", "App/a.cpp", "App/b.cpp", "bench/x.cpp", "bench/y.cc",
                           "Tool/Env.h", "Tool/Env.cpp", "Tool/Main.cpp"}) {
    fs::create_directories(fs::path(Tree + "/" + File).parent_path());
    TestSupport::WriteWholeFile(Tree + "/" + File, "int X;\n");
  }
  fs::create_directories(Build + "/App");
  TestSupport::WriteWholeFile(Build + "/s.o", LayerCheckTest::ObjectBytes({.Undefined = {"open"}}));
  TestSupport::WriteWholeFile(Build + "/a.o", LayerCheckTest::ObjectBytes({}));
  TestSupport::WriteWholeFile(Build + "/main.o", LayerCheckTest::ObjectBytes({}));
  // A source that the build makes itself is read as its folder's.
  TestSupport::WriteWholeFile(Build + "/App/moc.cpp", "int Y;\n");
  TestSupport::WriteWholeFile(Build + "/moc.o", LayerCheckTest::ObjectBytes({}));
  LayerCheckTest::WriteCompileCommands(Build, Tree,
                                       {{"Sys/s.cpp", Build + "/s.o", {}},
                                        {"App/a.cpp", Build + "/a.o", {}},
                                        {"App/b.cpp", Build + "/b.o", {}},
                                        {"Tool/Main.cpp", Build + "/main.o", {}},
                                        {"../build/App/moc.cpp", Build + "/moc.o", {}}});
  const LayerCheck::TReport Built = LayerCheck::CheckTree(Tree, Table, fs::path(Build));
  EXPECT_EQ(Built.Violations,
            (std::vector<std::string>{
                "App/b.cpp: its object " + Build +
                "/b.o is not built; the check reads the objects of a whole build"}));
  EXPECT_EQ(Built.Unchecked,
            std::vector<std::string>{"3 sources that the build does not compile, so that what "
                                     "they use was not checked: Tool (1), bench (2)"});

  // Without the objects, a row that uses the system by its calls alone is
  // no row that does not use it.
  const LayerCheck::TReport Unbuilt = LayerCheck::CheckTree(Tree, Table);
  EXPECT_EQ(Unbuilt.Violations, std::vector<std::string>{});
  EXPECT_EQ(Unbuilt.Unchecked,
            std::vector<std::string>{"No build was given, so that what the objects use was not "
                                     "checked, nor the functions and classes that the column "
                                     "POSIX gives, nor whether a row uses each library and the "
                                     "system that the table gives it."});
}

// Every source that the compile commands name is read and checked: one that
// the build generates into its folder, against the row of the folder whose
// target compiles it; one of the tree of each extension that CMake compiles
// as C++.
TEST(LayerCheckTree, EverySourceThatTheBuildCompilesIsRead) {
  const TTable Table =
      TTable::Parse("| layer | folder | library | Qt | POSIX |\n|---|---|---|---|---|\n"
                    "| 1 | `Sys` | `Sys` | no | yes |\n"
                    "| 2 | `App` | `App` | no | no |\n");
  struct TCase {
    std::string Source; // below the tree, or "build/" for the build folder
    std::string Object; // below the build folder
    std::string Told;   // the file as the violation names it
  };
  const TCase Cases[] = {
      {"build/App/gen.cpp", "App/CMakeFiles/App.dir/gen.cpp.o", "…/build/App/gen.cpp"},
      {"build/Made.cpp", "App/CMakeFiles/App.dir/__/Made.cpp.o", "…/build/Made.cpp"},
      {"App/a.c++", "App/a.o", "App/a.c++"},
      {"App/a.C", "App/a.o", "App/a.C"},
      {"App/a.cppm", "App/a.o", "App/a.cppm"},
      {"App/a.cxx", "App/a.o", "App/a.cxx"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Source);
    TestSupport::TScratchFolder Folder;
    const std::string Tree = Folder / "tree";
    const std::string Build = Folder / "build";
    const std::string Source =
        Case.Source.rfind("build/", 0) == 0 ? Folder / Case.Source : Tree + "/" + Case.Source;
    fs::create_directories(fs::path(Source).parent_path());
    fs::create_directories(fs::path(Build + "/" + Case.Object).parent_path());
    fs::create_directories(Tree + "/Sys");
    TestSupport::WriteWholeFile(Tree + "/Sys/s.h", "int S();\n");
    TestSupport::WriteWholeFile(Source, "#include <unistd.h>\nint Gone() { return 0; }\n");
    TestSupport::WriteWholeFile(Build + "/" + Case.Object,
                                LayerCheckTest::ObjectBytes({.Undefined = {"unlink"}}));
    LayerCheckTest::WriteCompileCommands(
        Build, Tree,
        {{fs::path(Source).lexically_relative(Tree).generic_string(),
          Build + "/" + Case.Object,
          {"c++", "-o", Build + "/" + Case.Object, "-c", Source}}});
    const std::string Row = " in layer 2 (App), where the table does not allow it; no folder of "
                            "the table offers ";
    EXPECT_TRUE(
        Matches(OfTheTree(LayerCheck::CheckTree(Tree, Table, fs::path(Build)).Violations),
                {Case.Told + ": uses the C library's unlink" + Row + "files and folders",
                 Case.Told + ":1: includes the POSIX header <unistd.h>" + Row + "the system"}))
        << ::testing::PrintToString(LayerCheck::CheckTree(Tree, Table, fs::path(Build)).Violations);
  }
}

// The libraries that the programs link besides the runtimes and Qt are
// each the rows' that the table gives them: a window may not talk to the X
// server itself nor parse XML with expat.
TEST(LayerCheckTree, ALinkedLibraryIsUsedWhereTheTableGivesIt) {
  const std::string Xcb = "/usr/lib/x86_64-linux-gnu/libxcb.so";
  const std::string Expat = "/usr/lib/x86_64-linux-gnu/libexpat.so";
  if (!fs::exists(Xcb) || !fs::exists(Expat))
    GTEST_SKIP() << "libxcb or expat is not installed";
  struct TCase {
    const char* File;
    const char* Symbol;
    std::string Told; // empty: allowed
  };
  const std::string Forms = " in layer 7 (Glossdesk/Forms), where the table does not allow it; "
                            "of what Glossdesk/Forms may use, ";
  const TCase Cases[] = {
      {"Glossdesk/Forms/MainGUI.cpp", "xcb_connect",
       "Glossdesk/Forms/MainGUI.cpp: uses libxcb's xcb_connect" + Forms +
           "Platform/ClassLib offers what libxcb does"},
      {"Glossdesk/Forms/MainGUI.cpp", "XML_ParserCreate",
       "Glossdesk/Forms/MainGUI.cpp: uses libexpat's XML_ParserCreate" + Forms +
           "Include/Cpp/Xml offers what libexpat does"},
      {"Platform/ClassLib/Keys.cpp", "xcb_connect", ""},
      {"Include/Cpp/Xml/XMLParser.cpp", "XML_ParserCreate", ""},
      {"tests/Xml/XmlTest.cpp", "XML_ParserCreate", ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.File) + " " + Case.Symbol);
    TestSupport::TScratchFolder Folder;
    const LayerCheck::TReport Report =
        CheckBuilt(Folder, RealTable(), {{Case.File, "int F();\n"}},
                   {{Case.File, {.Undefined = {Case.Symbol}}}}, {Xcb, "-lexpat"});
    EXPECT_EQ(OfTheTree(Report.Violations),
              Case.Told.empty() ? std::vector<std::string>() : std::vector<std::string>{Case.Told});
  }
}

// A global definition outside the platform of a name that the C or C++
// runtime defines replaces the runtime's for the whole program.
TEST(LayerCheckTree, ADefinitionInTheRuntimesPlaceIsTheSystem) {
  struct TCase {
    const char* File;
    const char* Symbol;
    const char* Told; // null: allowed
  };
  const std::string Row = " in layer 7 (Glossdesk/Forms), which replaces it for the whole program; "
                          "nothing that Glossdesk/Forms may use offers the system; the table "
                          "would have to give it Platform/System";
  const TCase Cases[] = {
      {"Glossdesk/Forms/MainGUI.cpp", "fsync", "the C library's fsync"},
      {"Glossdesk/Forms/MainGUI.cpp", "renameat2", "the C library's renameat2"},
      {"Glossdesk/Forms/MainGUI.cpp", "getenv", "the C library's getenv"},
      {"Glossdesk/Forms/MainGUI.cpp", "unlink", "the C library's unlink"},
      {"Glossdesk/Forms/MainGUI.cpp", "_ZNSt10filesystem6removeERKNS_7__cxx114pathE",
       "the C++ library's std::filesystem::remove(std::filesystem::path const&)"},
      // The platform stands in for the system; what computes (an
      // assertion's end, routed to the fatal report) any row may define.
      {"Platform/System/Files.cpp", "unlink", nullptr},
      {"Glossdesk/Forms/MainGUI.cpp", "__assert_fail", nullptr},
      {"Glossdesk/Forms/MainGUI.cpp", "_ZN3App4MainEv", nullptr},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Symbol);
    TestSupport::TScratchFolder Folder;
    const LayerCheck::TReport Report = CheckBuilt(Folder, RealTable(), {{Case.File, "int F();\n"}},
                                                  {{Case.File, {.Defined = {Case.Symbol}}}});
    std::vector<std::string> Expected;
    if (Case.Told != nullptr)
      Expected.push_back(std::string(Case.File) + ": defines " + Case.Told + Row);
    EXPECT_EQ(OfTheTree(Report.Violations), Expected);
  }
}

// An object compiled for link-time optimisation names none of the symbols
// it uses: GCC's holds its intermediate code, clang's is bitcode. The check
// refuses such a build and says why, whichever compiler made it.
TEST(LayerCheckTree, ABuildForLinkTimeOptimisationIsRefused) {
  const TTable Table =
      TTable::Parse("| layer | folder | library | Qt | POSIX |\n|---|---|---|---|---|\n"
                    "| 1 | `App` | `App` | no | no |\n");
  if (TestSupport::FindProgram("g++").empty() && TestSupport::FindProgram("clang++").empty())
    GTEST_SKIP() << "neither GCC nor clang is installed";
  for (const char* Compiler : {"g++", "clang++"}) {
    SCOPED_TRACE(Compiler);
    const std::string Found = TestSupport::FindProgram(Compiler);
    if (Found.empty())
      continue;
    TestSupport::TScratchFolder Folder;
    const std::string Tree = Folder / "tree";
    const std::string Build = Folder / "build";
    fs::create_directories(Tree + "/App");
    fs::create_directories(Build);
    TestSupport::WriteWholeFile(Tree + "/App/Gone.cpp",
                                "#include <cstdio>\nint Gone() { return std::remove(\"x\"); }\n");
    const std::vector<std::string> Command = {
        Found, "-flto", "-o", Build + "/Gone.o", "-c", Tree + "/App/Gone.cpp"};
    ASSERT_EQ(TestSupport::RunProgram(Command[0], {Command.begin() + 1, Command.end()}), 0);
    LayerCheckTest::WriteCompileCommands(Build, Tree,
                                         {{"App/Gone.cpp", Build + "/Gone.o", Command}});
    try {
      LayerCheck::CheckTree(Tree, Table, fs::path(Build));
      ADD_FAILURE() << "checked";
    } catch (const LayerCheck::EBuildError& Error) {
      EXPECT_EQ(std::string(Error.what()),
                Build + "/Gone.o: is compiled for link-time optimisation, whose objects name "
                        "none of the symbols that the linker resolves; the check reads a build "
                        "without -flto");
    }
  }
}

namespace {

// A source planted in a file of the tree, compiled with that file's flags.
struct TPlant {
  const char* File;                    // below the root: whose flags, and where it stands
  const char* Source;                  // its text
  const char* Included;                // a file it includes beside it, "name\ntext", or null
  std::vector<std::string> Violations; // sorted; "…" for any text
};

// Whether Actual are the violations Expected names, in that order; each
// "…" in one stands for any text (what a library's version makes of a
// symbol, which file the optimiser leaves a use in).
bool Matches(const std::vector<std::string>& Actual, const std::vector<std::string>& Expected) {
  if (Actual.size() != Expected.size())
    return false;
  const std::string Any = "…";
  for (std::size_t Index = 0; Index < Actual.size(); ++Index) {
    const std::string& Text = Actual[Index];
    const std::string& Wanted = Expected[Index];
    std::size_t From = 0, At = 0;
    for (std::size_t Part = 0;; ++Part) {
      const std::size_t Next = Wanted.find(Any, From);
      const std::string Piece =
          Wanted.substr(From, Next == std::string::npos ? std::string::npos : Next - From);
      if (Part == 0 && Text.compare(0, Piece.size(), Piece) != 0)
        return false;
      if (Next == std::string::npos) {
        if (Part == 0 ? Text != Piece : Text.size() < At + Piece.size() || !Text.ends_with(Piece))
          return false;
        break;
      }
      const std::size_t Found = Part == 0 ? 0 : Text.find(Piece, At);
      if (Found == std::string::npos)
        return false;
      At = Found + Piece.size();
      From = Next + Any.size();
    }
  }
  return true;
}

} // namespace

// What an inline function or a template of a header uses, where the
// compiler leaves a copy of it in each source that uses it, is told once, at
// the header, and against the header's row: the class library's template
// may use Qt wherever it is instantiated.
TEST(LayerCheckTree, AnInlineFunctionsOrATemplatesUseIsToldOnceAtItsHeader) {
  const fs::path RealRoot = fs::path(LAYER_TABLE).parent_path();
  const std::vector<std::string> Flags =
      LayerCheckTest::CommandOf(LAYER_BUILD, RealRoot / "Glossdesk/Forms/MainGUI.cpp");
  if (Flags.empty())
    GTEST_SKIP() << "this build compiles no Glossdesk/Forms/MainGUI.cpp";
  TestSupport::TScratchFolder Folder;
  const std::string Tree = Folder / "tree";
  const std::string Build = Folder / "build";
  const std::map<std::string, std::string> Files = {
      {"Glossdesk/Forms/Streams.h",
       "#include <fstream>\ninline bool Write() {\n  std::filebuf Buffer;\n  return "
       "Buffer.open(\"x\", std::ios::out) != nullptr;\n}\ntemplate <typename T> bool Gone(T Name) "
       "{\n  return std::remove(Name) == 0;\n}\n"},
      // A header that declares the template ahead holds no copy of it.
      {"Platform/ClassLib/Ahead.h", "template <typename T> bool Gone(T Name);\n"},
      {"Glossdesk/Forms/A.cpp",
       "#include \"Platform/ClassLib/Ahead.h\"\n#include \"Glossdesk/Forms/Streams.h\"\nbool A() "
       "{ return Write() && Gone(\"a\"); }\n"},
      {"Glossdesk/Forms/B.cpp",
       "#include \"Platform/ClassLib/Ahead.h\"\n#include \"Glossdesk/Forms/Streams.h\"\nbool B() "
       "{ return Write() && Gone(\"b\"); }\n"},
      // A source that uses it itself as well as through the template.
      {"Glossdesk/Forms/D.cpp",
       "#include \"Platform/ClassLib/Ahead.h\"\n#include \"Glossdesk/Forms/Streams.h\"\n#include "
       "<cstdio>\nbool D() { return Gone(\"d\") && "
       "std::remove(\"e\") == 0; }\n"},
      {"Platform/ClassLib/Show.h",
       // Qt's widget as its header declares it, without the rest of Qt.
       "class QWidget {\npublic:\n  void show();\n};\ntemplate <typename T> void Show(T* Widget) "
       "{ Widget->show(); }\n"},
      {"Glossdesk/Forms/C.cpp",
       "#include \"Platform/ClassLib/Show.h\"\nvoid C(QWidget* Widget) { Show(Widget); }\n"},
  };
  std::vector<LayerCheckTest::TEntry> Entries;
  std::vector<pid_t> Compilers;
  fs::create_directories(Build);
  for (const auto& [File, Text] : Files) {
    fs::create_directories(fs::path(Tree + "/" + File).parent_path());
    TestSupport::WriteWholeFile(Tree + "/" + File, Text);
  }
  static const std::vector<std::string> QtFlags = LayerCheckTest::QtIncludeFlags(LAYER_BUILD);
  for (const auto& [File, Text] : Files) {
    if (!File.ends_with(".cpp"))
      continue;
    const std::string Object = Build + "/" + fs::path(File).stem().string() + ".o";
    // Unoptimised, so that the copies stand in each object; the tree's
    // root and Qt's headers as the class library has them.
    std::vector<std::string> Command = LayerCheckTest::CommandFor(
        Flags, (RealRoot / "Glossdesk/Forms/MainGUI.cpp").string(), Tree + "/" + File, Object);
    Command.insert(Command.end() - 2, {"-O0", "-I" + Tree});
    Command.insert(Command.end() - 2, QtFlags.begin(), QtFlags.end());
    Entries.push_back({File, Object, Command});
    Compilers.push_back(TestSupport::StartProgram(
        Command[0], std::vector<std::string>(Command.begin() + 1, Command.end())));
  }
  for (const pid_t Compiler : Compilers)
    ASSERT_EQ(TestSupport::WaitForProgram(Compiler), 0);
  LayerCheckTest::WriteCompileCommands(Build, Tree, Entries);
  const std::string Told = " in layer 7 (Glossdesk/Forms), where the table does not allow it; of "
                           "what Glossdesk/Forms may use, Include/Cpp/FileUtils and "
                           "Include/Cpp/FileUtils/WorkFiles offer files and folders";
  EXPECT_TRUE(
      Matches(OfTheTree(LayerCheck::CheckTree(Tree, RealTable(), fs::path(Build)).Violations),
              {"Glossdesk/Forms/D.cpp: uses the C library's remove" + Told,
               "Glossdesk/Forms/Streams.h: uses the C library's remove" + Told,
               "Glossdesk/Forms/Streams.h: uses the C++ library's …" + Told,
               "Glossdesk/Forms/Streams.h:1: includes the POSIX header <fstream>" + Told}))
      << ::testing::PrintToString(
             OfTheTree(LayerCheck::CheckTree(Tree, RealTable(), fs::path(Build)).Violations));
}

// The tree's own table against what compiled code uses, however it is
// written: each plant is compiled with the flags of the file it stands for,
// in a tree of its own with the platform's headers beside it. The plants are
// compiled at once; each takes a compiler's second or so.
TEST(LayerCheckTree, TheTablesRowsUseOnlyWhatTheyAreGiven) {
  const fs::path RealRoot = fs::path(LAYER_TABLE).parent_path();
  // What a window may use instead, by service.
  const std::string NotAllowed =
      " in layer 7 (Glossdesk/Forms), where the table does not allow it; ";
  const std::string FilesAdvice = "of what Glossdesk/Forms may use, Include/Cpp/FileUtils and "
                                  "Include/Cpp/FileUtils/WorkFiles offer files and folders";
  const std::string Files = NotAllowed + FilesAdvice;
  const std::string Processes = NotAllowed + "nothing that Glossdesk/Forms may use offers "
                                             "processes; the table would have to give it "
                                             "Platform/System/Process.h";
  const std::string System = NotAllowed + "nothing that Glossdesk/Forms may use offers the "
                                          "system; the table would have to give it Platform/System";
  const std::string Libraries = NotAllowed + "nothing that Glossdesk/Forms may use offers the "
                                             "system's libraries; the table would have to give it "
                                             "Platform/System";
  const std::string NoQt = " in layer 7 (Glossdesk/Forms), where Qt is not used; of what "
                           "Glossdesk/Forms may use, Platform/ClassLib offers what Qt does";
  const std::string Window = "Glossdesk/Forms/MainGUI.cpp";
  const std::string Macro = " in layer 7 (Glossdesk/Forms), where only the platform may; name the "
                            "header, so that its layer can be checked";
  const std::string Assembly = " in layer 7 (Glossdesk/Forms), where only the platform may, as no "
                               "symbol tells what it does; nothing that Glossdesk/Forms may use "
                               "offers the system; the table would have to give it "
                               "Platform/System";
  const std::string Shell = "Platform/System/Shell/ShellOpen.cpp";
  const std::string InShell =
      " in layer 6 (Platform/System/Shell), where the table does not allow it; ";
  const std::string Registry = " of Platform/System/Registry.h from layer 7 (Glossdesk/Forms), "
                               "which the table does not allow; of what Glossdesk/Forms uses, "
                               "Platform/ClassLib may use it";
  const std::string NotAllowedSystem =
      NotAllowed + "nothing that Glossdesk/Forms may use offers the system; the table would have "
                   "to give it Platform/System";
  const std::vector<TPlant> Plants = {
      // What only computes of the C++ library, whichever of its functions
      // its templates call (the futex of atomic waits) and whatever the
      // optimiser calls for it (clang's bcmp for memcmp).
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <regex>\n#include <string>\nbool Match(const std::string& Text) { return "
       "std::regex_match(Text, std::regex(\"a+b\")); }\n",
       nullptr,
       {}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <mutex>\nstd::once_flag Once;\nint Value = 0;\nvoid Set() { std::call_once(Once, "
       "[] { Value = 1; }); }\n",
       nullptr,
       {}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <atomic>\nstd::atomic<int> Flag{0};\nvoid Wait() { Flag.wait(0); }\nvoid Wake() "
       "{\n  Flag.store(1);\n  Flag.notify_all();\n}\n",
       nullptr,
       {}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <semaphore>\nstd::counting_semaphore<4> Slots{4};\nvoid Take() {\n  "
       "Slots.acquire();\n  Slots.release();\n}\n",
       nullptr,
       {}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <memory_resource>\n#include <vector>\nstd::size_t Count() {\n  "
       "std::pmr::monotonic_buffer_resource Pool;\n  std::pmr::vector<int> Values(&Pool);\n  "
       "Values.push_back(1);\n  return Values.size();\n}\n",
       nullptr,
       {}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <any>\nint Read(const std::any& Value) { return std::any_cast<int>(Value); }\n",
       nullptr,
       {}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <thread>\nvoid Run() {\n  std::jthread Worker([](std::stop_token Stop) { "
       "(void)Stop.stop_requested(); });\n}\n",
       nullptr,
       {}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <cstring>\nbool Same(const char* A, const char* B, unsigned long Size) { return "
       "std::memcmp(A, B, Size) == 0; }\n",
       nullptr,
       {}},
      // The system by another road: a write to any descriptor, the close of
      // a standard stream, the environment's locale and the process's, the
      // system's randomness, the C library's tables, and a function of the
      // C library defined in its place.
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <cstdio>\nint Tell(int File) { return dprintf(File, \"x\"); }\n",
       nullptr,
       {Window + ": uses the C library's dprintf" + NotAllowedSystem}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <cstdio>\nint Close() { return std::fclose(stdout); }\n",
       nullptr,
       {Window + ": uses the C library's fclose" + Files}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <locale>\n#include <string>\nstd::string Name() { return "
       "std::locale(\"\").name(); }\n",
       nullptr,
       {Window + ": uses the C++ library's std::locale::locale(char const*)" + NotAllowedSystem}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <locale>\nvoid Classic() { std::locale::global(std::locale::classic()); }\n",
       nullptr,
       {Window + ": uses the C++ library's std::locale::global(std::locale const&)" +
        NotAllowedSystem}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <random>\nunsigned Draw() {\n  std::random_device Source;\n  return "
       "Source();\n}\n",
       nullptr,
       {Window + ": uses the C++ library's std::random_device::…" + NotAllowedSystem}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int _dl_find_object(void*, void*);\nint Find(void* Address) { return "
       "_dl_find_object(Address, nullptr); }\n",
       nullptr,
       {Window + ": uses the C library's _dl_find_object" + Libraries}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int fsync(int) { return 0; }\n",
       nullptr,
       {Window + ": defines the C library's fsync in layer 7 (Glossdesk/Forms), which replaces it "
                 "for the whole program; nothing that Glossdesk/Forms may use offers the system; "
                 "the table would have to give it Platform/System"}},
      // A use both of the source's own code and of a header's inline
      // function: told at each.
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include \"Gone.h\"\n#include <cstdio>\nbool Both() { return Gone(\"a\") && "
       "std::remove(\"b\") == 0; }\n",
       "Gone.h\n#include <cstdio>\n[[gnu::noinline]] inline bool Gone(const char* Name) { return "
       "std::remove(Name) == 0; }\n",
       {"Glossdesk/Forms/Gone.h: uses the C library's remove" + Files,
        Window + ": uses the C library's remove" + Files}},
      // A keyword before "::".
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <memory>\nint Gone(bool Folder) {\n  if (!Folder)\n    return ::unlink(\"x\");\n"
       "  else\n    return ::rmdir(\"d\");\n}\n",
       nullptr,
       {Window + ": uses the C library's rmdir" + Files,
        Window + ": uses the C library's unlink" + Files}},
      // An alias of std, its function's address.
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <cstdio>\nint Gone() {\n  namespace S = std;\n  return S::remove(\"x\");\n}\n"
       "auto Mover = &std::rename;\n",
       nullptr,
       {Window + ": uses the C library's remove" + Files,
        Window + ": uses the C library's rename" + Files}},
      // What no list had, through the C++ library's headers.
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <memory>\nlong Run() { return ::syscall(SYS_unlink, \"x\") + ::_Fork() + "
       "::daemon(0, 0); }\n",
       nullptr,
       {Window + ": uses the C library's _Fork" + Processes,
        Window + ": uses the C library's daemon" + Processes,
        Window + ": uses the C library's syscall" + System}},
      {"Controls/Gradient.cpp",
       "extern \"C\" void* dlsym(void*, const char*);\nvoid* Find() { return dlsym(nullptr, "
       "\"unlink\"); }\n",
       nullptr,
       {"Controls/Gradient.cpp: uses the C library's dlsym in layer 6 (Controls), where the table "
        "does not allow it; nothing that Controls may use offers the system's libraries; the "
        "table would have to give it Platform/System"}},
      // The C library's other names of its functions, declared by the plant.
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int __open(const char*, int, ...);\nint Open() { return __open(\"x\", 0); }\n",
       nullptr,
       {Window + ": uses the C library's open" + Files}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int __fork();\nint Run() { return __fork(); }\n",
       nullptr,
       {Window + ": uses the C library's fork" + Processes}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int __clone(int (*)(void*), void*, int, void*, ...);\nint Run() { return "
       "__clone(nullptr, nullptr, 0, nullptr); }\n",
       nullptr,
       {Window + ": uses the C library's clone" + Processes}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" void* _IO_popen(const char*, const char*);\nvoid* Run() { return "
       "_IO_popen(\"x\", \"r\"); }\n",
       nullptr,
       {Window + ": uses the C library's popen" + Processes}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" void* _IO_fopen(const char*, const char*);\nvoid* Open() { return "
       "_IO_fopen(\"x\", \"w\"); }\n",
       nullptr,
       {Window + ": uses the C library's fopen" + Files}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int __xmknod(int, const char*, unsigned, void*);\nint Make() { return "
       "__xmknod(0, \"x\", 0, nullptr); }\n",
       nullptr,
       {Window + ": uses the C library's __xmknod" + Files}},
      // A versioned name, which takes assembly to write.
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int Gone(const char*);\n__asm__(\".symver Gone, unlink@GLIBC_2.2.5\");\nint "
       "Remove() { return Gone(\"x\"); }\n",
       nullptr,
       {Window + ": uses the C library's unlink" + Files,
        Window + ":2: writes assembly" + Assembly}},
      // What a list of forbidden names leaves out.
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int kill(int, int);\nint Stop() { return kill(1, 9); }\n",
       nullptr,
       {Window + ": uses the C library's kill" + Processes}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int ioctl(int, unsigned long, ...);\nint Ask() { return ioctl(0, 0x5401); }\n",
       nullptr,
       {Window + ": uses the C library's ioctl" + System}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int wordexp(const char*, void*, int);\nint Expand(void* Words) { return "
       "wordexp(\"$(touch x)\", Words, 0); }\n",
       nullptr,
       {Window + ": uses the C library's wordexp" + System}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int fallocate(int, int, long, long);\nint Grow() { return fallocate(3, 0, 0, "
       "1 << 20); }\n",
       nullptr,
       {Window + ": uses the C library's fallocate" + Files}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int forkpty(int*, char*, void*, void*);\nint Run(int* Master) { return "
       "forkpty(Master, nullptr, nullptr, nullptr); }\n",
       nullptr,
       {Window + ": uses the C library's forkpty" + Processes}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int socket(int, int, int);\nextern \"C\" int bind(int, const void*, "
       "unsigned);\nint Serve(const void* Address) { return bind(socket(1, 1, 0), Address, 110); "
       "}\n",
       nullptr,
       {Window + ": uses the C library's bind" + System,
        Window + ": uses the C library's socket" + System}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int futimesat(int, const char*, const void*);\nint Touch() { return "
       "futimesat(-100, \"x\", nullptr); }\n",
       nullptr,
       {Window + ": uses the C library's futimesat" + Files}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int setxattr(const char*, const char*, const void*, unsigned long, int);\nint "
       "Mark() { return setxattr(\"x\", \"user.a\", \"b\", 1, 0); }\n",
       nullptr,
       {Window + ": uses the C library's setxattr" + Files}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int flock(int, int);\nint Lock() { return flock(3, 2); }\n",
       nullptr,
       {Window + ": uses the C library's flock" + NotAllowed +
        "nothing that Glossdesk/Forms may use offers locks; the table would have to give it "
        "Platform/System/Files.h"}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int inotify_add_watch(int, const char*, unsigned);\nint Watch() { return "
       "inotify_add_watch(3, \"x\", 2); }\n",
       nullptr,
       {Window + ": uses the C library's inotify_add_watch" + Files}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" long ptrace(int, int, void*, void*);\nlong Trace() { return ptrace(16, 1, "
       "nullptr, nullptr); }\n",
       nullptr,
       {Window + ": uses the C library's ptrace" + Processes}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int open_by_handle_at(int, void*, int);\nint Open(void* Handle) { return "
       "open_by_handle_at(3, Handle, 2); }\n",
       nullptr,
       {Window + ": uses the C library's open_by_handle_at" + Files}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" void* mmap(void*, unsigned long, int, int, int, long);\nvoid* Map(int File) { "
       "return mmap(nullptr, 4096, 3, 1, File, 0); }\n",
       nullptr,
       {Window + ": uses the C library's mmap" + NotAllowed +
        "of what Glossdesk/Forms may use, Platform/System/Memory.h offers memory pages"}},
      {"Glossdesk/Start.cpp",
       "#include <cstdlib>\nint Prepare() { return setenv(\"QT_QPA_PLATFORM\", \"xcb\", 1); }\n",
       nullptr,
       {"Glossdesk/Start.cpp: uses the C library's setenv in layer 7 (Glossdesk), where the table "
        "does not allow it; nothing that Glossdesk may use offers the environment; the table "
        "would have to give it Platform/System/Process.h"}},
      // A symbol found at run time by walking the C library's table, and a
      // call that no symbol tells.
      {"Glossdesk/Forms/MainGUI.cpp",
       "extern \"C\" int dl_iterate_phdr(int (*)(void*, unsigned long, void*), void*);\nint "
       "Walk() { return dl_iterate_phdr(nullptr, nullptr); }\n",
       nullptr,
       {Window + ": uses the C library's dl_iterate_phdr" + Libraries}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "long Gone(const char* Name) {\n  long Result;\n  asm volatile(\"syscall\" : \"=a\"(Result) "
       ": \"a\"(87L), \"D\"(Name) : \"rcx\", \"r11\", \"memory\");\n  return Result;\n}\n",
       nullptr,
       {Window + ":3: writes assembly" + Assembly}},
      // A computed include.
      {"Glossdesk/Forms/MainGUI.cpp",
       "#define H <filesystem>\n#include H\nbool Gone() { return std::filesystem::remove(\"x\"); "
       "}\n",
       nullptr,
       {Window + ": uses the C++ library's …" + Files,
        Window + ":2: includes by the macro H" + Macro}},
      // The digraph of "#".
      {"Glossdesk/Forms/MainGUI.cpp",
       "%:include <QProcess>\nbool Start() { return "
       "QProcess::startDetached(QStringLiteral(\"x\")); "
       "}\n",
       nullptr,
       {Window + ": uses Qt's …" + NoQt, Window + ":1: includes the Qt header <QProcess>" + NoQt}},
      // A spliced line.
      {"Glossdesk/Forms/MainGUI.cpp",
       "#inc\\\nlude <fstream>\nbool Open() {\n  std::ofstream File(\"x\");\n  return "
       "File.is_open();\n}\n",
       nullptr,
       {Window + ": uses the C++ library's …" + Files,
        Window + ":1: includes the POSIX header <fstream>" + Files}},
      // A comment before "#".
      {"Glossdesk/Forms/MainGUI.cpp",
       "/* the mode */ #include <fcntl.h>\nint Make() { return ::creat(\"x\", 0600); }\n",
       nullptr,
       {Window + ": uses the C library's creat" + Files,
        Window + ":1: includes the POSIX header <fcntl.h>" + Files}},
      // A file of another name that a window includes: its inline
      // function's use is told at it, or at the window where the optimiser
      // inlines it; whichever symbol of its streams the optimiser leaves
      // first.
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include \"Streams.inc\"\nbool Written() { return Write(); }\n",
       "Streams.inc\n#include <fstream>\ninline bool Write() {\n  std::filebuf Buffer;\n  return "
       "Buffer.open(\"x\", std::ios::out) != nullptr;\n}\n",
       {"Glossdesk/Forms/…: uses the C++ library's …" + Files,
        "Glossdesk/Forms/Streams.inc:1: includes the POSIX header <fstream>" + Files}},
      // The registry rule gone around: a computed include of the platform's
      // registry, its namespace's alias.
      {"Glossdesk/Forms/MainGUI.cpp",
       "#define REGISTRY \"Platform/System/Registry.h\"\n#include REGISTRY\nbool Suspend() {\n"
       "  namespace P = Platform;\n  return P::SuspendRegistryBatch();\n}\n",
       nullptr,
       {Window + ": uses Platform::SuspendRegistryBatch()" + Registry,
        Window + ":2: includes by the macro REGISTRY" + Macro}},
      // The platform's name declared again in a window's header, or in the
      // reporter's: no include at all.
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include \"Sneak.h\"\nbool Suspend() { return Platform::SuspendRegistryBatch(); }\n",
       "Sneak.h\nnamespace Platform {\nbool SuspendRegistryBatch();\n}\n",
       {Window + ": uses Platform::SuspendRegistryBatch()" + Registry}},
      {"Faultpost/Main.cpp",
       "#include \"Sneak.h\"\nbool Suspend() { return Platform::SuspendRegistryBatch(); }\n",
       "Sneak.h\nnamespace Platform {\nbool SuspendRegistryBatch();\n}\n",
       {"Faultpost/Main.cpp: uses Platform::SuspendRegistryBatch() of Platform/System/Registry.h "
        "from layer 7 (Faultpost), which the table does not allow; of what Faultpost uses, "
        "Platform/ClassLib may use it"}},
      // A declaration of the name elsewhere in the file.
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <cstdio>\nstruct S {\n  int rename = 0;\n};\nint Move() { return rename(\"a\", "
       "\"b\"); }\n",
       nullptr,
       {Window + ": uses the C library's rename" + Files}},
      // A platform function found by its argument's namespace.
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <string>\n#include \"Include/Cpp/FileUtils/FileUtils.h\"\nbool Known() {\n"
       "  FileUtils::TFileIdentity Identity;\n  return GetFileIdentity(std::string(\"x\"), "
       "Identity);\n}\n",
       nullptr,
       {Window + ": uses Platform::GetFileIdentity(std::string const&, Platform::TFileIdentity&) "
                 "of Platform/System/FileIdentity.h from layer 7 (Glossdesk/Forms), which the "
                 "table does not allow; of what Glossdesk/Forms uses, Include/Cpp/FileUtils, "
                 "Include/Cpp/FileUtils/WorkFiles, Platform/ClassLib may use it"}},
      // The platform's memory pages in the file library, declared by the
      // plant itself: told with the libraries of its row.
      {"Include/Cpp/FileUtils/File.cpp",
       "namespace Platform {\nvoid* ReserveHugePages(unsigned long Size);\n}\nvoid* Pages() { "
       "return Platform::ReserveHugePages(1 << 21); }\n",
       nullptr,
       {"Include/Cpp/FileUtils/File.cpp: uses Platform::ReserveHugePages(unsigned long) of "
        "Platform/System/Memory.h from layer 3 (Include/Cpp/FileUtils), which the table does not "
        "allow; no library that Include/Cpp/FileUtils uses may use it either"}},
      // Qt's free functions are Qt's: a window has none of it.
      {"Glossdesk/Forms/MainGUI.cpp",
       "bool qunsetenv(const char*);\nbool Forget() { return qunsetenv(\"HOME\"); }\n",
       nullptr,
       {Window + ": uses Qt's qunsetenv(char const*)" + NoQt}},
      // Of Qt, the shell may start a process, and nothing else that reaches
      // past the platform: a class of Qt's declared in its header under
      // "#if 0" is Qt's still.
      {"Platform/System/Shell/ShellOpen.cpp",
       "#include \"ShellOpen.h\"\n#include <QSettings>\nvoid Keep() {\n  QSettings Settings;\n  "
       "Settings.sync();\n}\n",
       "ShellOpen.h\n#if 0\nclass QSettings {};\n#endif\n",
       {Shell + ": uses Qt's …" + InShell +
        "nothing that Platform/System/Shell may use offers settings; the table would have to give "
        "it Platform/ClassLib or Platform/System/Registry.h"}},
      {"Platform/System/Shell/ShellOpen.cpp",
       "#include <QByteArray>\n#include <QtGlobal>\nbool Set() { return qgetenv(\"X\").isEmpty(); "
       "}\n",
       nullptr,
       {Shell + ": uses Qt's qgetenv(char const*)" + InShell +
        "of what Platform/System/Shell may use, Platform/System/Process.h offers the "
        "environment"}},
      {"Platform/System/Shell/ShellOpen.cpp",
       "#include <QImage>\nbool Save(const QImage& Image) { return "
       "Image.save(QStringLiteral(\"x.png\")); }\n",
       nullptr,
       {Shell + ": uses Qt's QImage::save(QString const&, char const*, int) const…" + InShell +
        "nothing that Platform/System/Shell may use offers files and folders; the table would "
        "have to give it Include/Cpp/FileUtils, Include/Cpp/FileUtils/WorkFiles, "
        "Platform/System/Files.h, Platform/System/Folders.h, Platform/System/FileIdentity.h or "
        "Platform/System/Replacement.h"}},
      {"Platform/System/Shell/ShellOpen.cpp",
       "#include <QLibrary>\nbool Load() {\n  QLibrary Library(QStringLiteral(\"x\"));\n  return "
       "Library.load();\n}\n",
       nullptr,
       {Shell + ": uses Qt's …" + InShell +
        "nothing that Platform/System/Shell may use offers the system's libraries; the table "
        "would have to give it Platform/System"}},
      // What the rows are given: the platform's own names, a name of the
      // file's own beside a namespace taken in, the reporter's file of the
      // C library's streams, the shell's processes, and what every row may
      // use of the runtimes.
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include \"Platform/System/Instances.h\"\nusing namespace Platform;\nstatic bool "
       "Exists(unsigned long long Id) { return Id == GetInstanceIdentity(); }\nbool "
       "Mine(unsigned long long Id) { return Exists(Id); }\n",
       nullptr,
       {}},
      {"Platform/ClassLib/Registry.cpp",
       "#include \"Platform/System/Registry.h\"\nbool Suspend() { return "
       "Platform::SuspendRegistryBatch(); }\n",
       nullptr,
       {}},
      {"Faultpost/PFile.cpp",
       "#include <cstdio>\nstd::FILE* Open(const char* Name) { return std::fopen(Name, \"rb\"); "
       "}\n",
       nullptr,
       {}},
      {"Faultpost/Main.cpp",
       "#include <cstdio>\nstd::FILE* Open(const char* Name) { return std::fopen(Name, \"rb\"); "
       "}\n",
       nullptr,
       {"Faultpost/Main.cpp: uses the C library's fopen in layer 7 (Faultpost), where the table "
        "does not allow it; of what Faultpost may use, Include/Cpp/FileUtils, "
        "Include/Cpp/FileUtils/WorkFiles and Platform/System/Files.h offer files and folders"}},
      {"Platform/System/Shell/ShellOpen.cpp",
       "#include <QProcess>\nbool Start() { return "
       "QProcess::startDetached(QStringLiteral(\"xdg-open\"), {}); }\n",
       nullptr,
       {}},
      {"Platform/ClassLib/Registry.cpp",
       "#include <QSettings>\nvoid Keep() {\n  QSettings Settings;\n  Settings.sync();\n}\n",
       nullptr,
       {}},
      {"Glossdesk/Forms/MainGUI.cpp",
       "#include <cmath>\n#include <cstdio>\n#include <cstring>\n#include <map>\n#include "
       "<mutex>\n#include <sstream>\n#include <stdexcept>\n#include <string>\nstd::mutex "
       "Lock;\nstd::string Told(const char* Text, double Value) {\n  std::lock_guard<std::mutex> "
       "Held(Lock);\n  static std::map<std::string, int> Seen;\n  std::ostringstream Stream;\n  "
       "Stream << Text << std::sqrt(Value) << std::strlen(Text) << ++Seen[Text];\n  if "
       "(Stream.str().empty())\n    throw std::runtime_error(\"empty\");\n  std::fprintf(stderr, "
       "\"%s\\n\", Text);\n  return Stream.str();\n}\n",
       nullptr,
       {}},
  };
  struct TCompile {
    TestSupport::TScratchFolder Folder;
    pid_t Compiler = -1;
    std::vector<std::string> Command;
  };
  for (const TPlant& Plant : Plants)
    if (LayerCheckTest::CommandOf(LAYER_BUILD, RealRoot / Plant.File).empty())
      GTEST_SKIP() << "this build compiles no " << Plant.File;
  std::vector<std::unique_ptr<TCompile>> Compiles;
  for (const TPlant& Plant : Plants) {
    auto& Compile = *Compiles.emplace_back(std::make_unique<TCompile>());
    const std::vector<std::string> Flags =
        LayerCheckTest::CommandOf(LAYER_BUILD, RealRoot / Plant.File);
    const std::string Tree = Compile.Folder / "tree";
    const std::string Build = Compile.Folder / "build";
    const std::string Source = Tree + "/" + Plant.File;
    fs::create_directories(fs::path(Source).parent_path());
    fs::create_directories(Build);
    TestSupport::WriteWholeFile(Source, Plant.Source);
    if (Plant.Included != nullptr) {
      const std::string Included = Plant.Included;
      const std::size_t Break = Included.find('\n');
      TestSupport::WriteWholeFile(fs::path(Source).parent_path() / Included.substr(0, Break),
                                  Included.substr(Break + 1));
    }
    // The platform's headers, whose declarations name its symbols.
    fs::create_directories(Tree + "/Platform/System");
    for (const auto& Entry : fs::directory_iterator(RealRoot / "Platform/System"))
      if (Entry.path().extension() == ".h")
        fs::copy_file(Entry.path(), Tree + "/Platform/System/" + Entry.path().filename().string());
    Compile.Command = LayerCheckTest::CommandFor(Flags, (RealRoot / Plant.File).string(), Source,
                                                 Build + "/plant.o");
    LayerCheckTest::WriteCompileCommands(Build, Tree,
                                         {{Plant.File, Build + "/plant.o", Compile.Command}});
    Compile.Compiler = TestSupport::StartProgram(
        Compile.Command[0],
        std::vector<std::string>(Compile.Command.begin() + 1, Compile.Command.end()));
  }
  const TTable Table = RealTable();
  for (std::size_t Index = 0; Index < Plants.size(); ++Index) {
    TCompile& Compile = *Compiles[Index];
    SCOPED_TRACE(std::string(Plants[Index].File) + ":\n" + Plants[Index].Source);
    std::string Command;
    for (const std::string& Word : Compile.Command)
      Command += LayerCheckTest::ShellWord(Word) + " ";
    ASSERT_EQ(TestSupport::WaitForProgram(Compile.Compiler), 0) << Command;
    const LayerCheck::TReport Report =
        LayerCheck::CheckTree(Compile.Folder / "tree", Table, fs::path(Compile.Folder / "build"));
    const std::vector<std::string> Violations = OfTheTree(Report.Violations);
    EXPECT_TRUE(Matches(Violations, Plants[Index].Violations))
        << ::testing::PrintToString(Violations);
  }
}
