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

TEST(LayerCheckTree, WithinALayerAFolderReachesItsLibraryAndTheFoldersItsRowNames) {
  TestSupport::TScratchFolder Root;
  const TTable Table =
      TTable::Parse("| layer | folder | library | Qt | same layer |\n|---|---|---|---|---|\n"
                    "| 1 | `A` | `A` | no | `B` |\n"
                    "| 1 | `A/Impl` | `A` | no | |\n"
                    "| 1 | `B` | `B` | no | - |\n"
                    "| 1 | `C` | | no | |\n"
                    "| 1 | `D` | | no | |\n");
  EXPECT_EQ(Table.FolderOf("A/a.h")->SameLayer, std::vector<std::string>{"B"});
  for (const char* Folder : {"A/Impl", "B", "C", "D"})
    std::filesystem::create_directories(Root / Folder);
  TestSupport::WriteWholeFile(Root / "A/a.h", "#include \"B/b.h\"\n#include \"A/Impl/i.h\"\n");
  TestSupport::WriteWholeFile(Root / "A/Impl/i.h", "#include \"A/a.h\"\n#include \"B/b.h\"\n");
  TestSupport::WriteWholeFile(Root / "B/b.h", "#include <string>\n");
  // Folders without a library are no library of one another.
  TestSupport::WriteWholeFile(Root / "C/c.h", "#include \"D/d.h\"\n");
  TestSupport::WriteWholeFile(Root / "D/d.h", "#include <string>\n");
  const std::vector<std::string> Expected = {
      "A/Impl/i.h:2: includes B/b.h of B from layer 1 (A/Impl), which the table does not allow",
      "C/c.h:1: includes D/d.h of D from layer 1 (C), which the table does not allow",
  };
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Table), Expected);
}

TEST(LayerTable, ASameLayerFolderMustBeAnotherFolderOfTheRowsLayer) {
  const std::string Header =
      "| layer | folder | library | Qt | same layer |\n|---|---|---|---|---|\n"
      "| 2 | `Up` | `Up` | no | |\n";
  struct TCase {
    std::string Row;
    std::string Error;
  };
  const TCase Cases[] = {
      {"| 1 | `A` | `A` | no | `Up` |\n",
       "line 4: A names Up, which is no other folder of its layer"},
      {"| 1 | `A` | `A` | no | `Nowhere` |\n",
       "line 4: A names Nowhere, which is no other folder of its layer"},
      {"| 1 | `A` | `A` | no | `A` |\n",
       "line 4: A names A, which is no other folder of its layer"},
      {"| 2 | `A` | `A` | no | Up |\n",
       "line 4: the same-layer folder \"Up\" of A is not written as `path`"},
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
      {"time.h", false},
      {"signal.h", false},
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

// The column "POSIX": yes, no, or the single headers a folder may include.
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
  TestSupport::WriteWholeFile(Root / "Sys/Deep/d.cpp", "#include <dirent.h>\n");
  TestSupport::WriteWholeFile(Root / "Conv/c.cpp", "#include <iconv.h>\n#include <unistd.h>\n");
  TestSupport::WriteWholeFile(Root / "Model/m.cpp",
                              "#include <cstdio>\n#include <time.h>\n#include \"unistd.h\"\n"
                              "// #include <fcntl.h>\n#include <sys/stat.h>\n");
  const std::vector<std::string> Expected = {
      "Conv/c.cpp:2: includes the POSIX header <unistd.h> in layer 2 (Conv), where the table does "
      "not allow it",
      "Model/m.cpp:5: includes the POSIX header <sys/stat.h> in layer 2 (Model), where the table "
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

TEST(LayerTable, APosixCellIsYesNoOrHeadersInBackticks) {
  const std::string Header =
      "| layer | folder | library | Qt | same layer | POSIX |\n|---|---|---|---|---|---|\n";
  const TTable Table =
      TTable::Parse(Header + "| 1 | `A` | `A` | no | | yes |\n"
                             "| 1 | `B` | `B` | no | | NO |\n"
                             "| 1 | `C` | `C` | no | `A` | `iconv.h`, `dirent.h` |\n"
                             "| 1 | `D` | `D` | no | | |\n");
  EXPECT_TRUE(Table.RulesPosix());
  EXPECT_TRUE(Table.FolderOf("A/a.h")->AnyPosix);
  EXPECT_FALSE(Table.FolderOf("B/b.h")->AnyPosix);
  EXPECT_TRUE(Table.FolderOf("B/b.h")->PosixHeaders.empty());
  EXPECT_EQ(Table.FolderOf("C/c.h")->PosixHeaders,
            (std::vector<std::string>{"iconv.h", "dirent.h"}));
  EXPECT_EQ(Table.FolderOf("C/c.h")->SameLayer, std::vector<std::string>{"A"});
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
       "line 3: the POSIX column of A names vector, which is no POSIX header"},
  };
  for (const TCase& Case : Cases)
    ExpectRefused(Header + Case.Row, Case.Error);
}

// An arrow counts as used only through an include of its own row's folder.
TEST(LayerCheckTree, ASameLayerArrowThatNoIncludeUsesIsReportedAtItsRow) {
  TestSupport::TScratchFolder Root;
  const TTable Table =
      TTable::Parse("| layer | folder | library | Qt | same layer |\n|---|---|---|---|---|\n"
                    "| 1 | `A` | `A` | no | `B`, `C` |\n"
                    "| 1 | `A/Impl` | `A` | no | `C` |\n"
                    "| 1 | `B` | `B` | no | |\n"
                    "| 1 | `C` | `C` | no | |\n",
                    "Map.md");
  for (const char* Folder : {"A/Impl", "B", "C"})
    std::filesystem::create_directories(Root / Folder);
  TestSupport::WriteWholeFile(Root / "A/a.h", "#include \"B/b.h\"\n");
  TestSupport::WriteWholeFile(Root / "A/Impl/i.h", "#include \"C/c.h\"\n");
  TestSupport::WriteWholeFile(Root / "B/b.h", "#include <string>\n");
  TestSupport::WriteWholeFile(Root / "C/c.h", "#include <string>\n");
  const std::vector<std::string> Expected = {
      "Map.md:3: A may include C, which none of its includes does",
  };
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Table), Expected);
}
