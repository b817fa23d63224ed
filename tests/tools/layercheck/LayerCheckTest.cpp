#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"
#include "tools/layercheck/LayerCheck.h"

namespace {

using LayerCheck::TTable;

TTable RealTable() {
  return TTable::Parse(TestSupport::ReadWholeFile(LAYER_TABLE));
}

// The table is refused, for Error.
void ExpectRefused(const std::string& Markdown, const std::string& Error) {
  SCOPED_TRACE(Markdown);
  try {
    TTable::Parse(Markdown);
    ADD_FAILURE() << "read";
  } catch (const LayerCheck::ETableError& Refusal) {
    EXPECT_EQ(std::string(Refusal.what()), Error);
  }
}

} // namespace

// The tree's own table, as the check reads it: a file belongs to the longest
// folder that holds it.
TEST(LayerTable, FolderOfAFileIsTheLongestFolderHoldingIt) {
  const TTable Table = RealTable();
  struct TCase {
    const char* File;
    const char* Folder; // null: in no folder
    int Layer;
  };
  const TCase Cases[] = {
      {"Platform/System/Files.cpp", "Platform/System", 1},
      {"Platform/System/Shell/ShellOpen.cpp", "Platform/System/Shell", 6},
      {"Include/Cpp/Utils/Tracker.h", "Include/Cpp/Utils", 2},
      {"Include/Cpp/Translation/Form.h", "Include/Cpp/Translation", 5},
      {"Include/Cpp/Translation/Impl/FormImpl.cpp", "Include/Cpp/Translation/Impl", 5},
      {"Glossdesk/Forms/MainGUI.Tree.cpp", "Glossdesk/Forms", 7},
      {"Glossdesk/Main.cpp", "Glossdesk", 7},
      {"tests/support/GuiTest.h", "tests", 8},
      {"Platform/SystemInfo/X.cpp", nullptr, 0},
      {"Platform/System", nullptr, 0},
      {"Stray.cpp", nullptr, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.File);
    const LayerCheck::TFolder* Folder = Table.FolderOf(Case.File);
    if (Case.Folder == nullptr) {
      EXPECT_EQ(Folder, nullptr);
      continue;
    }
    ASSERT_NE(Folder, nullptr);
    EXPECT_EQ(Folder->Path, Case.Folder);
    EXPECT_EQ(Folder->Layer, Case.Layer);
  }
  EXPECT_EQ(Table.GetTopLayer(), 8);
  EXPECT_EQ(Table.FolderOf("Include/Cpp/Errors/Exceptions.h")->Library, "Base");
  EXPECT_EQ(Table.FolderOf("Include/Cpp/Utils/Tracker.h")->Library, "Base");
  EXPECT_TRUE(Table.FolderOf("Platform/ClassLib/Forms.h")->Qt);
  EXPECT_FALSE(Table.FolderOf("Faultpost/WinMain.cpp")->Qt);
}

TEST(LayerTable, AnUnreadableTableIsRefusedWithItsLine) {
  const std::string Header = "| layer | folder | library | Qt | holds |\n|---|---|---|---|---|\n";
  struct TCase {
    std::string Markdown;
    std::string Error;
  };
  const TCase Cases[] = {
      {"# Layers\nNo table here.\n", "no table with the columns layer, folder, library and Qt"},
      {"| layer | folder | holds |\n|---|---|---|\n| 1 | `A` | a |\n",
       "no table with the columns layer, folder, library and Qt"},
      {"| layer | folder | library | Qt |\n| 1 | `A` | `A` | no |\n",
       "line 2: the layer table's header is not followed by its separator"},
      {Header, "the layer table has no rows"},
      {Header + "| one | `A` | `A` | no | a |\n", "line 3: the layer \"one\" is not a number"},
      {Header + "| 0 | `A` | `A` | no | a |\n", "line 3: layers start at 1"},
      {Header + "| 1 | A | `A` | no | a |\n", "line 3: the folder \"A\" is not written as `path`"},
      {Header + "| 1 | `/A` | `A` | no | a |\n",
       "line 3: the folder \"/A\" is not a folder below the root"},
      {Header + "| 1 | `A/../B` | `A` | no | a |\n",
       "line 3: the folder \"A/../B\" is not a folder below the root"},
      {Header + "| 1 | `A` | `A` | maybe | a |\n",
       "line 3: the Qt column of A is neither yes nor no"},
      {Header + "| 1 | `A` |\n",
       "line 3: a row needs a layer, a folder, a library and a Qt column"},
      {Header + "| 1 | `A` | `A` | no | a |\n| 2 | `A` | `A` | no | a |\n",
       "line 4: the folder A is named twice"},
  };
  for (const TCase& Case : Cases)
    ExpectRefused(Case.Markdown, Case.Error);
}

TEST(LayerTable, TheTableEndsAtItsFirstLineThatIsNoRow) {
  const TTable Table = TTable::Parse("Text.\n\n"
                                     "| Layer | Folder | Library | Qt | holds |\n"
                                     "|:-:|---|---|---|---|\n"
                                     "| 1 | `A` | `LibA` | no | a |\n"
                                     "| 3 | `A/B` | | YES | b, c |\n"
                                     "\n"
                                     "| 9 | `C` | `C` | no | after the table |\n");
  ASSERT_EQ(Table.GetFolders().size(), 2u);
  EXPECT_EQ(Table.GetFolders()[1].Path, "A/B");
  EXPECT_EQ(Table.GetFolders()[1].Library, "");
  EXPECT_TRUE(Table.GetFolders()[1].Qt);
  EXPECT_EQ(Table.GetTopLayer(), 3);
}

TEST(LayerCheckIncludes, DirectivesAreReadWithTheirLines) {
  const std::vector<LayerCheck::TInclude> Includes =
      LayerCheck::ReadIncludes("#include \"A/B.h\"\n"
                               "  #  include <vector>\r\n"
                               "// #include <QWidget>\n"
                               "#define X \"#include <QTimer>\"\n"
                               "#include_next <C.h>\n"
                               "#include <>\n"
                               "#\tinclude\t\"Tabbed.h\" // trailing\n"
                               "#include \"Unclosed.h\n");
  ASSERT_EQ(Includes.size(), 3u);
  EXPECT_EQ(Includes[0].Line, 1);
  EXPECT_EQ(Includes[0].Name, "A/B.h");
  EXPECT_FALSE(Includes[0].Angled);
  EXPECT_EQ(Includes[1].Line, 2);
  EXPECT_EQ(Includes[1].Name, "vector");
  EXPECT_TRUE(Includes[1].Angled);
  EXPECT_EQ(Includes[2].Line, 7);
  EXPECT_EQ(Includes[2].Name, "Tabbed.h");
}

TEST(LayerCheckIncludes, QtHeadersAreKnownByTheirNames) {
  struct TCase {
    const char* Name;
    bool Qt;
  };
  const TCase Cases[] = {
      {"QWidget", true},  {"QtCore/QTimer", true},  {"QtWidgets", true}, {"qglobal.h", true},
      {"QtGlobal", true}, {"queue", false},         {"vector", false},   {"gtest/gtest.h", false},
      {"Q", false},       {"QtSupport_p.h", false}, {"expat.h", false},  {"Qt/x.h", false},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(LayerCheck::IsQtHeader(Case.Name), Case.Qt) << Case.Name;
}

// A tree laid out like ours with an include against each rule, checked with
// the tree's own table.
TEST(LayerCheckTree, EveryPlantedIncludeAgainstTheTableIsFound) {
  const std::vector<std::string> Expected = {
      "Controls/Planted.cpp:2: includes Platform/ClassLib/QtSupport_p.h, which is private to "
      "Platform/ClassLib",
      "Faultpost/WinMain.cpp:2: includes the Qt header <QTimer> in layer 7 (Faultpost), where Qt "
      "is not used",
      "Glossdesk/Forms/MainGUI.Tree.cpp:5: includes the POSIX header <dirent.h> in layer 7 "
      "(Glossdesk/Forms), where the table does not allow it",
      "Glossdesk/Forms/MainGUI.Tree.cpp:7: includes Include/Cpp/Translation/Impl/FormImpl.h of "
      "Include/Cpp/Translation/Impl from layer 7 (Glossdesk/Forms), which the table does not "
      "allow",
      "Include/Cpp/Compression/Huffman.h:3: includes Include/Cpp/FileUtils/File.h of "
      "Include/Cpp/FileUtils from layer 3 (Include/Cpp/Compression), which the table does not "
      "allow",
      "Include/Cpp/Compression/Huffman.h:3: the libraries Compression and FileUtils include each "
      "other: Compression -> FileUtils at Include/Cpp/Compression/Huffman.h:3, FileUtils -> "
      "Compression at Include/Cpp/FileUtils/Cycle.h:3",
      "Include/Cpp/Errors/Planted.cpp:3: includes Include/Cpp/Xml/Helper.h of layer 4 "
      "(Include/Cpp/Xml) from layer 2 (Include/Cpp/Errors)",
      "Include/Cpp/FaultpostParams/Planted.cpp:3: includes Include/Cpp/Translation/Form.h of "
      "Include/Cpp/Translation from layer 5 (Include/Cpp/FaultpostParams), which the table does "
      "not allow",
      "Include/Cpp/FileUtils/Cycle.h:3: includes Include/Cpp/Compression/Huffman.h of "
      "Include/Cpp/Compression from layer 3 (Include/Cpp/FileUtils), which the table does not "
      "allow",
      "Include/Cpp/FileUtils/Planted.cpp:4: includes Platform/ClassLib/Forms.h of layer 6 "
      "(Platform/ClassLib) from layer 3 (Include/Cpp/FileUtils)",
      "Include/Cpp/FileUtils/Planted.cpp:5: includes the Qt header <QWidget> in layer 3 "
      "(Include/Cpp/FileUtils), where Qt is not used",
      "Include/Cpp/FileUtils/Planted.cpp:7: includes the POSIX header <sys/stat.h> in layer 3 "
      "(Include/Cpp/FileUtils), where the table does not allow it",
      "Include/Cpp/Translation/Impl/Planted.cpp:3: includes the POSIX header <fstream> in layer 5 "
      "(Include/Cpp/Translation/Impl), where the table does not allow it",
      "Include/Cpp/Translation/Impl/Planted.cpp:8: uses the C library's file function fopen in "
      "layer 5 (Include/Cpp/Translation/Impl), where the table does not allow it",
      "Include/Cpp/Utils/Planted.cpp:4: includes the POSIX header <unistd.h> in layer 2 "
      "(Include/Cpp/Utils), where the table does not allow it",
      "Stray/Planted.cpp:0: is in no folder of the layer table",
  };
  std::vector<std::string> Violations = LayerCheck::CheckTree(PLANTED_TREE, RealTable());
  // The table's arrows that the planted tree does not use are the table's
  // own violations against this tree, not the planted includes'.
  std::erase_if(Violations, [](const std::string& Violation) {
    return Violation.rfind("ARCHITECTURE.md:", 0) == 0;
  });
  EXPECT_EQ(Violations, Expected);
}

// A table without the column "same layer" lets the libraries of one layer
// include each other, short of a cycle.
TEST(LayerCheckTree, ACycleThroughSeveralLibrariesIsOneViolation) {
  TestSupport::TScratchFolder Root;
  const TTable Table = TTable::Parse("| layer | folder | library | Qt |\n|---|---|---|---|\n"
                                     "| 1 | `A` | `A` | no |\n"
                                     "| 1 | `B` | `B` | no |\n"
                                     "| 1 | `C` | `C` | no |\n"
                                     "| 1 | `D` | `D` | no |\n"
                                     "| 2 | `E` | `A` | no |\n");
  for (const char* Folder : {"A", "B", "C", "D", "E"})
    std::filesystem::create_directories(Root / Folder);
  TestSupport::WriteWholeFile(Root / "A/a.h", "#include \"B/b.h\"\n");
  TestSupport::WriteWholeFile(Root / "B/b.h", "#include \"C/c.h\"\n#include \"D/d.h\"\n");
  TestSupport::WriteWholeFile(Root / "C/c.h", "#include \"A/a.h\"\n");
  TestSupport::WriteWholeFile(Root / "D/d.h", "#include <string>\n");
  // One library over two folders of different layers includes itself freely.
  TestSupport::WriteWholeFile(Root / "E/e.h", "#include \"A/a.h\"\n");
  TestSupport::WriteWholeFile(Root / "A/a2.h", "#include \"E/e.h\"\n");
  const std::vector<std::string> Violations = LayerCheck::CheckTree(Root.Path(), Table);
  const std::vector<std::string> Expected = {
      "A/a.h:1: the libraries A, B and C include each other: A -> B at A/a.h:1, B -> C at "
      "B/b.h:1, C -> A at C/c.h:1",
      "A/a2.h:1: includes E/e.h of layer 2 (E) from layer 1 (A)",
  };
  EXPECT_EQ(Violations, Expected);
}

// A row reaches its own library and what its "uses" cell names: a folder
// whole, or single headers of one.
TEST(LayerCheckTree, AFolderReachesItsLibraryAndWhatItsRowUses) {
  TestSupport::TScratchFolder Root;
  const TTable Table =
      TTable::Parse("| layer | folder | library | Qt | uses |\n|---|---|---|---|---|\n"
                    "| 1 | `Sys` | `Sys` | no | |\n"
                    "| 2 | `A` | `A` | no | `B`, `Sys/Memory.h` |\n"
                    "| 2 | `A/Impl` | `A` | no | |\n"
                    "| 2 | `B` | `B` | no | - |\n"
                    "| 2 | `C` | | no | |\n"
                    "| 2 | `D` | | no | |\n"
                    "| 3 | `Top` | | no | below, `E` |\n"
                    "| 3 | `E` | `E` | no | |\n");
  EXPECT_EQ(Table.FolderOf("A/a.h")->Uses, (std::vector<std::string>{"B", "Sys/Memory.h"}));
  EXPECT_TRUE(Table.FolderOf("Top/t.h")->UsesAllBelow);
  EXPECT_EQ(Table.FolderOf("Top/t.h")->Uses, std::vector<std::string>{"E"});
  for (const char* Folder : {"Sys", "A/Impl", "B", "C", "D", "Top", "E"})
    std::filesystem::create_directories(Root / Folder);
  TestSupport::WriteWholeFile(Root / "Sys/Memory.h", "#include <string>\n");
  TestSupport::WriteWholeFile(Root / "Sys/Files.h", "#include \"Sys/Memory.h\"\n");
  TestSupport::WriteWholeFile(Root / "A/a.h",
                              "#include \"B/b.h\"\n#include \"A/Impl/i.h\"\n"
                              "#include \"Sys/Memory.h\"\n#include \"Sys/Files.h\"\n");
  TestSupport::WriteWholeFile(Root / "A/Impl/i.h", "#include \"A/a.h\"\n#include \"B/b.h\"\n");
  TestSupport::WriteWholeFile(Root / "B/b.h", "#include <string>\n");
  // Folders without a library are no library of one another.
  TestSupport::WriteWholeFile(Root / "C/c.h", "#include \"D/d.h\"\n");
  TestSupport::WriteWholeFile(Root / "D/d.h", "#include <string>\n");
  // "below" is every lower layer, not the row's own.
  TestSupport::WriteWholeFile(Root / "Top/t.h", "#include \"A/a.h\"\n#include \"Sys/Files.h\"\n"
                                                "#include \"E/e.h\"\n");
  TestSupport::WriteWholeFile(Root / "E/e.h", "#include \"Top/t.h\"\n");
  const std::vector<std::string> Expected = {
      "A/Impl/i.h:2: includes B/b.h of B from layer 2 (A/Impl), which the table does not allow",
      "A/a.h:4: includes Sys/Files.h of Sys from layer 2 (A), which the table does not allow",
      "C/c.h:1: includes D/d.h of D from layer 2 (C), which the table does not allow",
      "E/e.h:1: includes Top/t.h of Top from layer 3 (E), which the table does not allow",
  };
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Table), Expected);
}

// The tree's own table against the rules it was made to keep: each file is
// checked alone, in a tree of its own.
TEST(LayerCheckTree, TheTablesRowsUseOnlyWhatTheyAreGiven) {
  const TTable Table = RealTable();
  const std::filesystem::path RegistryHeader =
      std::filesystem::path(LAYER_TABLE).parent_path() / "Platform/System/Registry.h";
  struct TCase {
    const char* File;
    const char* Source;
    const char* Violation; // null: allowed
  };
  const TCase Cases[] = {
      // The model reaches the system only through the file library.
      {"Include/Cpp/Translation/Impl/X.cpp", "#include \"Platform/System/Files.h\"",
       "includes Platform/System/Files.h of Platform/System from layer 5 "
       "(Include/Cpp/Translation/Impl), which the table does not allow"},
      {"Include/Cpp/Translation/X.cpp", "#include \"Platform/System/Files.h\"",
       "includes Platform/System/Files.h of Platform/System from layer 5 "
       "(Include/Cpp/Translation), which the table does not allow"},
      {"Include/Cpp/Translation/Impl/X.cpp", "#include \"Platform/System/Memory.h\"", nullptr},
      {"Include/Cpp/Translation/Impl/X.cpp", "#include \"Include/Cpp/FileUtils/FileUtils.h\"",
       nullptr},
      // The window reads the registry through the class library's TRegistry.
      {"Glossdesk/Forms/X.cpp", "#include \"Platform/System/Registry.h\"",
       "includes Platform/System/Registry.h of Platform/System from layer 7 (Glossdesk/Forms), "
       "which the table does not allow"},
      {"Glossdesk/Forms/X.cpp", "#include \"Platform/ClassLib/Registry.h\"", nullptr},
      {"Platform/ClassLib/X.cpp", "#include \"Platform/System/Registry.h\"", nullptr},
      {"Controls/X.cpp", "#include \"Platform/System/Registry.h\"",
       "includes Platform/System/Registry.h of Platform/System from layer 6 (Controls), which "
       "the table does not allow"},
      {"Include/Cpp/Menues/X.cpp", "#include \"Platform/System/Registry.h\"",
       "includes Platform/System/Registry.h of Platform/System from layer 6 "
       "(Include/Cpp/Menues), which the table does not allow"},
      {"Faultpost/X.cpp", "#include \"Platform/System/Registry.h\"",
       "includes Platform/System/Registry.h of Platform/System from layer 7 (Faultpost), which "
       "the table does not allow"},
      // Nor by its names, which come along with the class library's registry.
      {"Glossdesk/Forms/MainGUI.cpp", "Platform::TUserRegistryBatch Batch;",
       "uses Platform::TUserRegistryBatch of Platform/System/Registry.h from layer 7 "
       "(Glossdesk/Forms), which the table does not allow"},
      {"Glossdesk/Forms/MainGUI.cpp", "if (!::Platform::SuspendRegistryBatch()) return;",
       "uses Platform::SuspendRegistryBatch of Platform/System/Registry.h from layer 7 "
       "(Glossdesk/Forms), which the table does not allow"},
      {"Controls/X.cpp", "using namespace Platform; void F() { TUserRegistry Registry; }",
       "uses Platform::TUserRegistry of Platform/System/Registry.h from layer 6 (Controls), "
       "which the table does not allow"},
      {"Include/Cpp/Menues/X.cpp", "Platform::AfterRegistryBatch([] {});",
       "uses Platform::AfterRegistryBatch of Platform/System/Registry.h from layer 6 "
       "(Include/Cpp/Menues), which the table does not allow"},
      {"Glossdesk/Start.cpp", "Platform::Testing::SetRegistryFolder(Folder);",
       "uses Platform::Testing::SetRegistryFolder of Platform/System/Registry.h from layer 7 "
       "(Glossdesk), which the table does not allow"},
      {"Glossdesk/Include/Cpp/X.cpp", "const std::string P = Platform::GetUserRegistryPath();",
       "uses Platform::GetUserRegistryPath of Platform/System/Registry.h from layer 7 "
       "(Glossdesk/Include/Cpp), which the table does not allow"},
      {"Glossdesk/Forms/X.cpp", "ClassLib::TRegistryBatch Batch; Batch.End(); Platform::Other();",
       nullptr},
      {"Platform/ClassLib/X.cpp", "Platform::TUserRegistryBatch Batch;", nullptr},
      {"tests/Platform/X.cpp", "Platform::Testing::SetRegistryFolder(Folder);", nullptr},
      // The window's file calls by name, however they come (one of the C++
      // library's headers brings <unistd.h>), and wherever they stand.
      {"Glossdesk/Forms/MainGUI.cpp", "::unlink(\"x\");",
       "uses the C library's file function unlink in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it"},
      {"Glossdesk/Forms/MainGUI.cpp", "::rmdir(\"x\");",
       "uses the C library's file function rmdir in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it"},
      {"Glossdesk/Forms/MainGUI.cpp", "::link(\"a\", \"b\");",
       "uses the C library's file function link in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it"},
      {"Glossdesk/Forms/MainGUI.cpp", "::symlink(\"a\", \"b\");",
       "uses the C library's file function symlink in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it"},
      {"Glossdesk/Forms/MainGUI.cpp", "::truncate(\"x\", 0);",
       "uses the C library's file function truncate in layer 7 (Glossdesk/Forms), where the "
       "table does not allow it"},
      {"Glossdesk/Forms/MainGUI.cpp", "::renameat2(AT_FDCWD, \"a\", AT_FDCWD, \"b\", 0);",
       "uses the C library's file function renameat2 in layer 7 (Glossdesk/Forms), where the "
       "table does not allow it"},
      {"Glossdesk/Forms/MainGUI.cpp", "::mkostemp(Name, O_CLOEXEC);",
       "uses the C library's file function mkostemp in layer 7 (Glossdesk/Forms), where the "
       "table does not allow it"},
      {"Glossdesk/Forms/MainGUI.cpp", "if (::fork() == 0) return;",
       "uses the C library's file function fork in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it"},
      {"Glossdesk/Forms/MainGUI.cpp", "::execlp(\"sh\", \"sh\", nullptr);",
       "uses the C library's file function execlp in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it"},
      {"Glossdesk/Forms/MainGUI.cpp", "(std::remove)(\"x\");",
       "uses the C library's file function remove in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it"},
      {"Glossdesk/Forms/MainGUI.cpp", "int (*R)(const char*) = &std::remove;",
       "uses the C library's file function remove in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it"},
      {"Glossdesk/Forms/MainGUI.cpp", "auto F = std::fopen;",
       "uses the C library's file function fopen in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it"},
      // The file library's private header serves its work files, not its callers.
      {"Include/Cpp/FileUtils/WorkFiles/X.cpp",
       "#include \"Include/Cpp/FileUtils/PlatformOpens_p.h\"", nullptr},
      {"Include/Cpp/Translation/X.cpp", "#include \"Include/Cpp/FileUtils/PlatformOpens_p.h\"",
       "includes Include/Cpp/FileUtils/PlatformOpens_p.h, which is private to "
       "Include/Cpp/FileUtils"},
      // The reporter's parameters do their file work through the file library.
      {"Include/Cpp/FaultpostParams/X.cpp", "#include \"Platform/System/Files.h\"",
       "includes Platform/System/Files.h of Platform/System from layer 5 "
       "(Include/Cpp/FaultpostParams), which the table does not allow"},
      {"Include/Cpp/FaultpostParams/X.cpp", "#include \"Include/Cpp/FileUtils/FileUtils.h\"",
       nullptr},
      // The system's headers, however written.
      {"Include/Cpp/Translation/X.cpp", "#include \"fcntl.h\"",
       "includes the POSIX header <fcntl.h> in layer 5 (Include/Cpp/Translation), where the "
       "table does not allow it"},
      {"Include/Cpp/Utils/X.cpp", "#include <signal.h>",
       "includes the POSIX header <signal.h> in layer 2 (Include/Cpp/Utils), where the table "
       "does not allow it"},
      {"Include/Cpp/FaultpostParams/X.cpp", "#include <ucontext.h>",
       "includes the POSIX header <ucontext.h> in layer 5 (Include/Cpp/FaultpostParams), where "
       "the table does not allow it"},
      {"Include/Cpp/Errors/X.cpp", "#include <link.h>",
       "includes the POSIX header <link.h> in layer 2 (Include/Cpp/Errors), where the table does "
       "not allow it"},
      {"Glossdesk/X.cpp", "#include <getopt.h>",
       "includes the POSIX header <getopt.h> in layer 7 (Glossdesk), where the table does not "
       "allow it"},
      {"Include/Cpp/FileUtils/X.cpp", "#include <filesystem>",
       "includes the POSIX header <filesystem> in layer 3 (Include/Cpp/FileUtils), where the "
       "table does not allow it"},
      {"Glossdesk/Forms/X.cpp", "#include <filesystem>",
       "includes the POSIX header <filesystem> in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it"},
      // File streams, of the C++ library and of the C library.
      {"Include/Cpp/Translation/Impl/X.cpp", "#include <fstream>",
       "includes the POSIX header <fstream> in layer 5 (Include/Cpp/Translation/Impl), where the "
       "table does not allow it"},
      {"Include/Cpp/Translation/X.cpp", "std::FILE* File = std::fopen(Name, \"wb\");",
       "uses the C library's file function fopen in layer 5 (Include/Cpp/Translation), where "
       "the table does not allow it"},
      {"Glossdesk/X.cpp", "std::rename(From, To);",
       "uses the C library's file function rename in layer 7 (Glossdesk), where the table does "
       "not allow it"},
      // A literal is an argument; temporary files and commands are file work.
      {"Glossdesk/Forms/X.cpp", "std::remove(\"x\");",
       "uses the C library's file function remove in layer 7 (Glossdesk/Forms), where the "
       "table does not allow it"},
      {"Glossdesk/Forms/X.cpp", "const int Fd = mkstemp(Name);",
       "uses the C library's file function mkstemp in layer 7 (Glossdesk/Forms), where the "
       "table does not allow it"},
      {"Glossdesk/Forms/X.cpp", "char* Made = ::mkdtemp(Name);",
       "uses the C library's file function mkdtemp in layer 7 (Glossdesk/Forms), where the "
       "table does not allow it"},
      {"Glossdesk/Forms/X.cpp", "std::system(\"rm -r x\");",
       "uses the C library's file function system in layer 7 (Glossdesk/Forms), where the "
       "table does not allow it"},
      {"Include/Cpp/Utils/X.cpp", "#include <cstdio>\nstd::fprintf(stderr, \"%s\", Text);",
       nullptr},
      // The reporter's file of the C library's streams opens with fopen
      // alone, and the rest of the reporter does not.
      {"Faultpost/PFile.cpp", "std::FILE* File = std::fopen(Name, \"rb\");", nullptr},
      {"Faultpost/PFile.h", "inline FILE* Open() { return fopen(Name, \"rb\"); }", nullptr},
      {"Faultpost/Main.cpp", "std::FILE* File = std::fopen(Name, \"rb\");",
       "uses the C library's file function fopen in layer 7 (Faultpost), where the table does "
       "not allow it"},
      {"Faultpost/PFile.cpp", "std::FILE* Pipe = popen(Command, \"r\");",
       "uses the C library's file function popen in layer 7 (Faultpost), where the table does "
       "not allow it"},
      // Of the model's implementation the window reaches the exceptions alone.
      {"Glossdesk/Forms/X.cpp", "#include \"Include/Cpp/Translation/Impl/ExceptionUtils.h\"",
       nullptr},
      {"Glossdesk/Forms/X.cpp", "#include \"Include/Cpp/Translation/Impl/FormImpl.h\"",
       "includes Include/Cpp/Translation/Impl/FormImpl.h of Include/Cpp/Translation/Impl from "
       "layer 7 (Glossdesk/Forms), which the table does not allow"},
      {"Glossdesk/Forms/X.cpp", "#include \"Include/Cpp/Translation/Form.h\"", nullptr},
      // The platform's rooms: a handler of fatal signals, its file work.
      {"Platform/System/X.cpp", "#include <signal.h>\n#include <ucontext.h>\n#include <link.h>",
       nullptr},
      {"Platform/System/X.cpp", "#include <filesystem>", nullptr},
      {"Platform/System/X.cpp", "#include <fstream>\nFILE* File = fopen(Name, \"rb\");", nullptr},
      {"Platform/ClassLib/X.cpp", "#include \"fcntl.h\"", nullptr},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.File) + ": " + Case.Source);
    TestSupport::TScratchFolder Root;
    const std::filesystem::path File = Root / Case.File;
    std::filesystem::create_directories(File.parent_path());
    TestSupport::WriteWholeFile(File, std::string(Case.Source) + "\n");
    // The platform's registry, whose names the check learns from it.
    std::filesystem::create_directories(Root / "Platform/System");
    std::filesystem::copy_file(RegistryHeader, Root / "Platform/System/Registry.h");
    std::vector<std::string> Violations = LayerCheck::CheckTree(Root.Path(), Table);
    // What the rows may use but this little tree does not is the table's.
    std::erase_if(Violations, [](const std::string& Violation) {
      return Violation.rfind("ARCHITECTURE.md:", 0) == 0;
    });
    std::vector<std::string> Expected;
    if (Case.Violation != nullptr)
      Expected.push_back(std::string(Case.File) + ":1: " + Case.Violation);
    EXPECT_EQ(Violations, Expected);
  }
}

TEST(LayerTable, WhatARowUsesIsAnotherLibrarysFolderOrHeaderNotAbove) {
  const std::string Header = "| layer | folder | library | Qt | uses |\n|---|---|---|---|---|\n"
                             "| 2 | `Up` | `Up` | no | |\n"
                             "| 1 | `Lib` | `Lib` | no | |\n"
                             "| 1 | `Lib/Part` | `Lib` | no | |\n";
  struct TCase {
    std::string Row;
    std::string Error;
  };
  const TCase Cases[] = {
      {"| 1 | `A` | `A` | no | `Up` |\n", "line 6: A uses Up, which is above its layer"},
      {"| 1 | `A` | `A` | no | `Up/x.h` |\n", "line 6: A uses Up/x.h, which is above its layer"},
      {"| 1 | `A` | `A` | no | `Nowhere` |\n",
       "line 6: A uses Nowhere, which is no folder of the table nor in one"},
      {"| 1 | `A` | `A` | no | `A` |\n", "line 6: A uses A, which is of its own library"},
      {"| 1 | `A` | `Lib` | no | `Lib/Part` |\n",
       "line 6: A uses Lib/Part, which is of its own library"},
      {"| 1 | `A` | `A` | no | `Lib`, `Lib` |\n", "line 6: A uses Lib, which it names twice"},
      {"| 2 | `A` | `A` | no | Up |\n",
       "line 6: what A uses, \"Up\", is neither written as `path` nor \"below\""},
  };
  for (const TCase& Case : Cases)
    ExpectRefused(Header + Case.Row, Case.Error);
}

TEST(LayerCheckIncludes, PosixHeadersAreKnownByTheirNames) {
  struct TCase {
    const char* Name;
    bool Posix;
  };
  const TCase Cases[] = {
      {"unistd.h", true},
      {"fcntl.h", true},
      {"sys/stat.h", true},
      {"dirent.h", true},
      {"spawn.h", true},
      {"netinet/in.h", true},
      {"linux/fs.h", true},
      {"malloc.h", true},
      // The handler of fatal signals reads the stopped thread and the modules.
      {"ucontext.h", true},
      {"link.h", true},
      {"iconv.h", true},
      // Signals, the stopped thread and the modules, options: the system's.
      {"signal.h", true},
      {"csignal", true},
      {"ucontext.h", true},
      {"link.h", true},
      {"getopt.h", true},
      // File work past the platform.
      {"filesystem", true},
      {"fstream", true},
      {"iostream", false},
      {"sstream", false},
      {"time.h", false},
      {"errno.h", false},
      {"cstdio", false},
      {"stdio.h", false},
      {"expat.h", false},
      {"jpeglib.h", false},
      {"cxxabi.h", false},
      {"gtest/gtest.h", false},
      {"sanitizer/asan_interface.h", false},
      {"system.h", false},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(LayerCheck::IsPosixHeader(Case.Name), Case.Posix) << Case.Name;
}

// The C library's file calls are counted where the code makes them, by its
// plain name or std's: its header is also the one of snprintf.
TEST(LayerCheckIncludes, FileCallsAreFoundInTheCodeAlone) {
  struct TCase {
    const char* Source;
    std::vector<std::string> Calls; // "line: name"
  };
  const TCase Cases[] = {
      {"std::FILE* File = std::fopen(Name, \"rb\");", {"1: fopen"}},
      {"::popen(Command, \"r\");\nfdopen (Fd, \"r\"); tmpfile();",
       {"1: popen", "2: fdopen", "2: tmpfile"}},
      {"std::rename(From, To);\nstd::remove(Name.c_str());", {"1: rename", "2: remove"}},
      // A literal is an argument, whatever it holds.
      {"std::remove(\"x\"); remove(u8\"a, b\"); std::remove(R\"(c, d)\");",
       {"1: remove", "1: remove", "1: remove"}},
      {"const int Fd = mkstemp(Name);\n::mkdtemp(Folder); std::system(Command);",
       {"1: mkstemp", "2: mkdtemp", "2: system"}},
      // The algorithm of that name, however its arguments are laid out.
      {"Items.erase(std::remove(Items.begin(), Items.end(), X), Items.end());", {}},
      {"Names.erase(std::remove(Names.begin(), Names.end(), \"x\"), Names.end());", {}},
      // Another scope's system, and a name that only begins so.
      {"Log::system(Text); throw std::system_error(Code);", {}},
      {"std::remove(\n    First,\n    Last, Pair(A, B));", {}},
      // A member's, another scope's: none of the C library's.
      {"File.remove(); File->rename(A, B); fs::remove(P); std::filesystem::rename(A, B);\n"
       "TList<T>::remove(X); Links->link(A); Node.truncate(3); Sys::fork();",
       {}},
      // POSIX's calls, whatever header brought them.
      {"::unlink(\"x\"); ::rmdir(\"x\");\n::link(\"a\", \"b\"); symlink(A, B); ::truncate(\"x\", "
       "0);",
       {"1: unlink", "1: rmdir", "2: link", "2: symlink", "2: truncate"}},
      {"::renameat2(0, A, 0, B, 0); ::mkostemp(Name, 0);\nconst pid_t Child = ::fork(); "
       "::execlp(\"a\", \"a\", nullptr);",
       {"1: renameat2", "1: mkostemp", "2: fork", "2: execlp"}},
      {"open(Name, O_RDONLY); posix_spawnp(&Pid, F, 0, 0, Argv, Env); ::chmod(A, 0);",
       {"1: open", "1: posix_spawnp", "1: chmod"}},
      // A name not followed by its call, and in a macro's body.
      {"(std::remove)(\"x\");\nint (*R)(const char*) = &std::remove;\nauto F = std::fopen;\n"
       "auto* Open = &fopen; Run(::unlink);",
       {"1: remove", "2: remove", "3: fopen", "4: fopen", "4: unlink"}},
      {"#define OPEN(Name) fopen(Name, \"rb\")\n#define GONE(Name) \\\n  ::unlink(Name)\n#include "
       "<link.h>\n",
       {"1: fopen", "3: unlink"}},
      // The algorithm remove, bracketed or given its types.
      {"(std::remove)(First, Last, X); auto G = &std::remove<It, int>;", {}},
      // The code's own names: declared, a member defined, a variable.
      {"bool link(const TNode& To);\nstd::vector<int>* truncate(int Size) const;", {}},
      {"bool TLinks::link(int To) { return To > 0 && link(To - 1); }", {}},
      {"int fork = 2;\nreturn fork + 1;", {}},
      {"struct TNode {\n  TNode() : open(false) {}\n  bool open;\n};", {}},
      // Names that only look alike.
      {"TFile::Truncate(3); File.Truncate(3); Remove(X); Unlink(); linkage(); forked = true;", {}},
      {"Log(\"unlink the fork, then truncate\"); // system(\"rm\")", {}},
      {"#include <cstdio>\nstd::snprintf(Buffer, sizeof Buffer, \"%d\", N); std::fputs(T, stderr);",
       {}},
      // Comments and literals are no code; the lines run on through them.
      {"// fopen(Name)\n/* popen(\"x\")\n */ tmpfile();", {"3: tmpfile"}},
      {"Log(\"fopen(x) \\\" popen(y)\"); Quote('\"'); fopen(A, B);", {"1: fopen"}},
      {"R\"x(fopen(\"a\") )\" \n)x\" tmpfile();", {"2: tmpfile"}},
      {"const int N = 1'000; fopen(A, B); const char C = 'x';", {"1: fopen"}},
      {"\"left open\nfopen64(A, B);", {"2: fopen64"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Source);
    std::vector<std::string> Calls;
    for (const LayerCheck::TFileCall& Call : LayerCheck::ReadFileCalls(Case.Source))
      Calls.push_back(std::to_string(Call.Line) + ": " + Call.Name);
    EXPECT_EQ(Calls, Case.Calls);
  }
}

// The column "POSIX": yes, no, or the single headers and file calls a folder
// may use.
TEST(LayerCheckTree, PosixHeadersAppearOnlyWhereTheirColumnAllowsThem) {
  TestSupport::TScratchFolder Root;
  const TTable Table =
      TTable::Parse("| layer | folder | library | Qt | POSIX | holds |\n|---|---|---|---|---|---|\n"
                    "| 1 | `Sys` | `Sys` | no | yes | the platform |\n"
                    "| 2 | `Conv` | `Conv` | no | `iconv.h` | a converter |\n"
                    "| 2 | `Model` | `Model` | no | no | the rest |\n");
  for (const char* Folder : {"Sys/Deep", "Conv", "Model"})
    std::filesystem::create_directories(Root / Folder);
  TestSupport::WriteWholeFile(Root / "Sys/s.cpp", "#include <unistd.h>\n#include <sys/stat.h>\n");
  TestSupport::WriteWholeFile(
      Root / "Sys/Deep/d.cpp",
      "#include <dirent.h>\n#include <fstream>\nvoid F() { fopen(A, B); }\n");
  TestSupport::WriteWholeFile(Root / "Conv/c.cpp", "#include <iconv.h>\n#include <unistd.h>\n"
                                                   "void F() { std::fopen(A, B); }\n");
  // A quoted name finds a file of the tree first, beside the file or from
  // the root; the system's header only when the tree has none.
  TestSupport::WriteWholeFile(Root / "Model/poll.h", "#include <string>\n");
  TestSupport::WriteWholeFile(Root / "Model/m.cpp",
                              "#include <cstdio>\n#include <time.h>\n#include \"unistd.h\"\n"
                              "// #include <fcntl.h>\n#include <sys/stat.h>\n#include \"poll.h\"\n"
                              "#include \"Model/poll.h\"\n#include \"sys/wait.h\"\n"
                              "#include <fstream>\n");
  const std::vector<std::string> Expected = {
      "Conv/c.cpp:2: includes the POSIX header <unistd.h> in layer 2 (Conv), where the table does "
      "not allow it",
      "Conv/c.cpp:3: uses the C library's file function fopen in layer 2 (Conv), where the table "
      "does not allow it",
      "Model/m.cpp:3: includes the POSIX header <unistd.h> in layer 2 (Model), where the table "
      "does not allow it",
      "Model/m.cpp:5: includes the POSIX header <sys/stat.h> in layer 2 (Model), where the table "
      "does not allow it",
      "Model/m.cpp:8: includes the POSIX header <sys/wait.h> in layer 2 (Model), where the table "
      "does not allow it",
      "Model/m.cpp:9: includes the POSIX header <fstream> in layer 2 (Model), where the table "
      "does not allow it",
  };
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Table), Expected);

  // A table without the column leaves POSIX headers alone.
  const TTable Unruled = TTable::Parse("| layer | folder | library | Qt |\n|---|---|---|---|\n"
                                       "| 1 | `Sys` | `Sys` | no |\n"
                                       "| 2 | `Conv` | `Conv` | no |\n"
                                       "| 2 | `Model` | `Model` | no |\n");
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Unruled), std::vector<std::string>{});
}

TEST(LayerTable, APosixCellIsYesNoOrHeadersAndCallsInBackticks) {
  const std::string Header =
      "| layer | folder | library | Qt | uses | POSIX |\n|---|---|---|---|---|---|\n";
  const TTable Table =
      TTable::Parse(Header + "| 1 | `A` | `A` | no | | yes |\n"
                             "| 1 | `B` | `B` | no | | NO |\n"
                             "| 1 | `C` | `C` | no | `A` | `iconv.h`, `fopen`, `dirent.h` |\n"
                             "| 1 | `D` | `D` | no | | |\n");
  EXPECT_TRUE(Table.RulesPosix());
  EXPECT_TRUE(Table.FolderOf("A/a.h")->AnyPosix);
  EXPECT_FALSE(Table.FolderOf("B/b.h")->AnyPosix);
  EXPECT_TRUE(Table.FolderOf("B/b.h")->PosixHeaders.empty());
  EXPECT_EQ(Table.FolderOf("C/c.h")->PosixHeaders,
            (std::vector<std::string>{"iconv.h", "dirent.h"}));
  EXPECT_EQ(Table.FolderOf("C/c.h")->PosixCalls,
            (std::vector<LayerCheck::TPosixCall>{{"fopen", ""}}));
  EXPECT_EQ(Table.FolderOf("C/c.h")->Uses, std::vector<std::string>{"A"});
  EXPECT_FALSE(Table.FolderOf("D/d.h")->AnyPosix);
  EXPECT_TRUE(Table.FolderOf("D/d.h")->PosixHeaders.empty());

  struct TCase {
    std::string Row;
    std::string Error;
  };
  const TCase Cases[] = {
      {"| 1 | `A` | `A` | no | | maybe |\n",
       "line 3: the POSIX header \"maybe\" of A is not written as `name`"},
      {"| 1 | `A` | `A` | no | | `vector` |\n",
       "line 3: the POSIX column of A names vector, which is neither a POSIX header nor a file "
       "call of the C library"},
      {"| 1 | `A` | `A` | no | | `fclose` |\n",
       "line 3: the POSIX column of A names fclose, which is neither a POSIX header nor a file "
       "call of the C library"},
      // A call given to one module of the folder alone.
      {"| 1 | `A` | `A` | no | | `fopen` in A/Io.h |\n",
       "line 3: the POSIX header \"A/Io.h\" of A is not written as `name`"},
      {"| 1 | `A` | `A` | no | | `iconv.h` in `A/Io.h` |\n",
       "line 3: the POSIX column of A gives the header iconv.h to A/Io.h alone, as only a file "
       "call can be given"},
      {"| 1 | `A` | `A` | no | | `fopen` in `B/Io.h` |\n",
       "line 3: A gives fopen to B/Io.h, which is not in its folder"},
      {"| 1 | `A` | `A` | no | | `fopen` in `A/Deep/Io.h` |\n| 1 | `A/Deep` | `A` | no | | |\n",
       "line 3: A gives fopen to A/Deep/Io.h, which is not in its folder"},
  };
  for (const TCase& Case : Cases)
    ExpectRefused(Header + Case.Row, Case.Error);
}

// A call given to one header's module: its files may make it, the folder's
// others may not, and a module that makes none is told at the row.
TEST(LayerCheckTree, ACallGivenToOneModuleIsAllowedInItsFilesAlone) {
  TestSupport::TScratchFolder Root;
  const TTable Table = TTable::Parse(
      "| layer | folder | library | Qt | POSIX |\n|---|---|---|---|---|\n"
      "| 1 | `Sys` | `Sys` | no | yes |\n"
      "| 2 | `App` | `App` | no | `fopen` in `App/Io.h`, `remove` in `App/Gone.h` |\n",
      "Map.md");
  EXPECT_EQ(Table.FolderOf("App/x.h")->PosixCalls,
            (std::vector<LayerCheck::TPosixCall>{{"fopen", "App/Io.h"}, {"remove", "App/Gone.h"}}));
  for (const char* Folder : {"Sys", "App"})
    std::filesystem::create_directories(Root / Folder);
  TestSupport::WriteWholeFile(Root / "Sys/s.cpp", "#include <unistd.h>\n");
  TestSupport::WriteWholeFile(Root / "App/Io.h", "inline FILE* Open() { return fopen(A, B); }\n");
  TestSupport::WriteWholeFile(Root / "App/Io.cpp", "FILE* F = std::fopen(A, B);\n");
  TestSupport::WriteWholeFile(Root / "App/Io.Streams.cpp", "FILE* F = std::fopen(A, B);\n");
  TestSupport::WriteWholeFile(Root / "App/IoMore.cpp", "FILE* F = std::fopen(A, B);\n");
  TestSupport::WriteWholeFile(Root / "App/Main.cpp",
                              "FILE* F = std::fopen(A, B);\nstd::remove(\"x\");\n");
  const std::vector<std::string> Expected = {
      "App/IoMore.cpp:1: uses the C library's file function fopen in layer 2 (App), where the "
      "table does not allow it",
      "App/Main.cpp:1: uses the C library's file function fopen in layer 2 (App), where the "
      "table does not allow it",
      "App/Main.cpp:2: uses the C library's file function remove in layer 2 (App), where the "
      "table does not allow it",
      "Map.md:4: App may call remove in App/Gone.h, which none of its files does",
  };
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Table), Expected);
}

// An entry counts as used only through an include of its own row's folder.
TEST(LayerCheckTree, WhatARowMayUseButNoIncludeTakesIsReportedAtItsRow) {
  TestSupport::TScratchFolder Root;
  const TTable Table = TTable::Parse(
      "| layer | folder | library | Qt | POSIX | uses |\n|---|---|---|---|---|---|\n"
      "| 1 | `Sys` | `Sys` | no | yes | |\n"
      "| 1 | `Idle` | `Idle` | no | yes | |\n"
      "| 2 | `A` | `A` | no | `iconv.h`, `dirent.h`, `fopen`, `popen` | `B`, `C`, `Sys/Files.h`, "
      "`Sys/Memory.h` |\n"
      "| 2 | `A/Impl` | `A` | no | no | `C` |\n"
      "| 2 | `B` | `B` | no | no | |\n"
      "| 2 | `C` | `C` | no | no | |\n"
      "| 3 | `Top` | | no | no | below |\n",
      "Map.md");
  for (const char* Folder : {"Sys", "Idle", "A/Impl", "B", "C", "Top"})
    std::filesystem::create_directories(Root / Folder);
  TestSupport::WriteWholeFile(Root / "Sys/Files.h", "#include <unistd.h>\n");
  TestSupport::WriteWholeFile(Root / "Sys/Memory.h", "#include <string>\n");
  TestSupport::WriteWholeFile(Root / "Idle/i.h", "#include <string>\n");
  TestSupport::WriteWholeFile(Root / "A/a.h",
                              "#include \"B/b.h\"\n#include \"Sys/Files.h\"\n#include <iconv.h>\n"
                              "inline FILE* Open() { return fopen(\"a\", \"rb\"); }\n");
  TestSupport::WriteWholeFile(Root / "A/Impl/i.h",
                              "#include \"C/c.h\"\n#include \"Sys/Memory.h\"\n");
  TestSupport::WriteWholeFile(Root / "B/b.h", "#include <string>\n");
  TestSupport::WriteWholeFile(Root / "C/c.h", "#include <string>\n");
  // "below" asks for no include in particular.
  TestSupport::WriteWholeFile(Root / "Top/t.h", "#include <string>\n");
  const std::vector<std::string> Expected = {
      "A/Impl/i.h:2: includes Sys/Memory.h of Sys from layer 2 (A/Impl), which the table does "
      "not allow",
      "Map.md:4: Idle may include POSIX headers, which none of its includes does",
      "Map.md:5: A may call popen, which none of its files does",
      "Map.md:5: A may include C, which none of its includes does",
      "Map.md:5: A may include Sys/Memory.h, which none of its includes does",
      "Map.md:5: A may include the POSIX header <dirent.h>, which none of its includes does",
  };
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Table), Expected);
}

// The platform's names are learnt from its headers: what a header declares
// in the namespace, not what it declares ahead or holds in a class.
TEST(LayerCheckNames, AHeaderDeclaresTheNamesAtItsNamespacesScope) {
  const std::string Header =
      "#pragma once\n"
      "#include <string>\n"
      "#define PLATFORM_LIMIT 3\n"
      "namespace Other { void Elsewhere(); }\n"
      "namespace Platform {\n"
      "class TReplacement;\n"
      "enum : unsigned { ACCESS_READ = 1, ACCESS_WRITE = 2, };\n"
      "enum class TPlacement : int { REPLACE, ONLY_NEW };\n"
      "constexpr unsigned SHARE_NONE = 0;\n"
      "using THandle = int;\n"
      "std::string GetUserRegistryPath();\n"
      "template <typename T> std::vector<T> Listed(std::function<T()> Make);\n"
      "class TUserRegistryBatch : public TBase {\n"
      "public:\n"
      "  bool End();\n"
      "  int MMark = 0;\n"
      "};\n"
      "inline int Twice(int N) { int Local = N; return Local * 2; }\n"
      "[[nodiscard]] bool Checked();\n"
      "extern const char Separator[];\n"
      "namespace {\n"
      "int Hidden();\n"
      "}\n"
      "namespace Testing {\n"
      "void SetRegistryFolder(const std::string& Folder);\n"
      "}\n"
      "} // namespace Platform\n"
      "void Outside();\n";
  const std::vector<std::string> Expected = {"ACCESS_READ", "ACCESS_WRITE",
                                             "TPlacement",  "SHARE_NONE",
                                             "THandle",     "GetUserRegistryPath",
                                             "Listed",      "TUserRegistryBatch",
                                             "Twice",       "Checked",
                                             "Separator",   "Testing::SetRegistryFolder"};
  EXPECT_EQ(LayerCheck::NamespaceNames(Header, "Platform"), Expected);
  EXPECT_EQ(LayerCheck::NamespaceNames(Header, "Other"), std::vector<std::string>{"Elsewhere"});
}

TEST(LayerCheckNames, UsesAreQualifiedOrStandWhereTheNamespaceIsTakenIn) {
  struct TCase {
    const char* Source;
    std::vector<std::string> Uses; // "line: name"
  };
  const TCase Cases[] = {
      {"Platform::TUserRegistryBatch Batch;\n::Platform::TPlacement::REPLACE;",
       {"1: TUserRegistryBatch", "2: TPlacement::REPLACE"}},
      {"Platform::Testing::SetRegistryFolder(F); using Platform::TUserRegistry;",
       {"1: Testing::SetRegistryFolder", "1: TUserRegistry"}},
      // Another namespace's Platform, a member, comments and literals.
      {"Other::Platform::TUserRegistry R; Batch.End(); Batch->End();\n"
       "// Platform::TUserRegistryBatch\nLog(\"Platform::Open\");",
       {}},
      // Taken in for the rest of its block.
      {"void F() {\n  using namespace Platform;\n  TUserRegistryBatch B;\n}\nvoid G() { End(); }",
       {"3: TUserRegistryBatch", "3: B"}},
      {"namespace Platform {\nclass TReplacement;\n}\nTReplacement R;",
       {"2: class", "2: TReplacement"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Source);
    std::vector<std::string> Uses;
    for (const LayerCheck::TNameUse& Use : LayerCheck::ReadNamespaceUses(Case.Source, "Platform"))
      Uses.push_back(std::to_string(Use.Line) + ": " + Use.Name);
    EXPECT_EQ(Uses, Case.Uses);
  }
}

// A name that a module declares as its own (a member, a variable) is its own
// in every file of the module; the same call elsewhere is the system's.
TEST(LayerCheckTree, AModulesOwnNamesAreNoFileCalls) {
  TestSupport::TScratchFolder Root;
  const TTable Table =
      TTable::Parse("| layer | folder | library | Qt | POSIX |\n|---|---|---|---|---|\n"
                    "| 1 | `Sys` | `Sys` | no | yes |\n"
                    "| 2 | `App` | `App` | no | no |\n");
  for (const char* Folder : {"Sys", "App"})
    std::filesystem::create_directories(Root / Folder);
  TestSupport::WriteWholeFile(Root / "Sys/s.cpp", "void F() { ::unlink(\"x\"); }\n");
  TestSupport::WriteWholeFile(Root / "App/Links.h",
                              "class TLinks {\n  bool link(int To);\n  bool open = false;\n};\n");
  TestSupport::WriteWholeFile(Root / "App/Links.Walk.cpp",
                              "bool TLinks::Walk() { return open && link(3); }\n");
  TestSupport::WriteWholeFile(Root / "App/Main.cpp",
                              "void F() { link(\"a\", \"b\"); auto O = open; }\n");
  const std::vector<std::string> Expected = {
      "App/Main.cpp:1: uses the C library's file function link in layer 2 (App), where the table "
      "does not allow it",
      "App/Main.cpp:1: uses the C library's file function open in layer 2 (App), where the table "
      "does not allow it",
  };
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Table), Expected);
}
