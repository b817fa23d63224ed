/*
 * Tests the layer check, which reads a markdown layer table and checks a source tree against it.
 * TTable::Parse turns the table into folder rows with a layer, library, Qt flag, uses list and
 * POSIX rules, and throws an ETableError whose message names the offending line when the table
 * cannot be read. ReadIncludes, IsQtHeader and IsPosixHeader read and sort the include directives
 * of one source. CheckTree walks a root folder, resolves each include against the table and
 * returns violation strings that the tests compare whole and in order. DeclaredNames and
 * ReadDeclarations are checked on header text alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"
#include "tests/tools/layercheck/ObjectFixture.h"
#include "tools/layercheck/Objects.h"
#include "tools/layercheck/Sources.h"
#include "tools/layercheck/Table.h"
#include "tools/layercheck/TreeCheck.h"

namespace {

using LayerCheck::TTable;

// Reads and parses the table file named by LAYER_TABLE again on each call, so every test gets a
// table of its own. If the real table is refused, the exception escapes and gtest fails the
// calling test.
TTable RealTable() {
  return TTable::Parse(TestSupport::ReadWholeFile(LAYER_TABLE));
}

// The table is refused, for Error.
void ExpectRefused(const std::string& Markdown, const std::string& Error) {
  // The trace prints the whole table text with any failure, because one loop runs many cases
  // through this helper.
  SCOPED_TRACE(Markdown);
  try {
    TTable::Parse(Markdown);
    // Reaching this line means Parse accepted text it should have refused. ADD_FAILURE records
    // that and lets the function return, so the calling loop goes on with its next case.
    ADD_FAILURE() << "read";
  } catch (const LayerCheck::ETableError& Refusal) {
    // The message is compared whole, line prefix included. Any change to a refusal's wording or
    // line count has to be made in the expected strings as well.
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
  // Each case gives the row that FolderOf should find, or null when no row should hold the file.
  // Platform/SystemInfo/X.cpp must not match the row Platform/System, so a folder matches by whole
  // path parts, not by a text prefix. The bare path "Platform/System" is the folder itself, not a
  // file in it, so it too finds no row. Nested rows such as Platform/System/Shell win over their
  // parents: the longer folder is taken.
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
    // FolderOf hands back a pointer to the matching row, or null when no row holds the path.
    const LayerCheck::TFolder* Folder = Table.FolderOf(Case.File);
    if (Case.Folder == nullptr) {
      EXPECT_EQ(Folder, nullptr);
      continue;
    }
    // ASSERT_NE returns from the whole test body, not just this loop pass, so the dereferences
    // below never run on a null row. Any cases after a failing one are skipped.
    ASSERT_NE(Folder, nullptr);
    EXPECT_EQ(Folder->Path, Case.Folder);
    EXPECT_EQ(Folder->Layer, Case.Layer);
  }
  // The top layer is the highest layer number among the rows. In the real table that is the tests
  // folder at 8.
  EXPECT_EQ(Table.GetTopLayer(), 8);
  // These lookups are dereferenced without a check because each file is expected to lie under a
  // row of the real table. Both Errors and Utils report the library name Base, so one library can
  // span several folders.
  EXPECT_EQ(Table.FolderOf("Include/Cpp/Errors/Exceptions.h")->Library, "Base");
  EXPECT_EQ(Table.FolderOf("Include/Cpp/Utils/Tracker.h")->Library, "Base");
  // The Qt flag comes from the table's Qt column: yes for the class library, no for the fault
  // reporter's entry point.
  EXPECT_TRUE(Table.FolderOf("Platform/ClassLib/Forms.h")->Qt);
  EXPECT_FALSE(Table.FolderOf("Faultpost/WinMain.cpp")->Qt);
}

TEST(LayerTable, AnUnreadableTableIsRefusedWithItsLine) {
  const std::string Header = "| layer | folder | library | Qt | holds |\n|---|---|---|---|---|\n";
  struct TCase {
    std::string Markdown;
    std::string Error;
  };
  // A table missing any of the columns layer, folder, library or Qt counts as no table at all.
  // Once the header is found, the next line must be its separator. Each row must have at least
  // four cells and a numeric layer of 1 or more. Its folder must be backticked, relative and free
  // of "..", and its Qt cell must be yes or no. A folder named a second time is reported at that
  // second row.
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
  // Column names match regardless of case ("Layer", "YES"), and a separator with alignment colons
  // is accepted. The blank line ends the table, so the row with layer 9 after it is never read.
  const TTable Table = TTable::Parse("Text.\n\n"
                                     "| Layer | Folder | Library | Qt | holds |\n"
                                     "|:-:|---|---|---|---|\n"
                                     "| 1 | `A` | `LibA` | no | a |\n"
                                     "| 3 | `A/B` | | YES | b, c |\n"
                                     "\n"
                                     "| 9 | `C` | `C` | no | after the table |\n");
  // Only the two rows before the blank line are kept.
  ASSERT_EQ(Table.GetFolders().size(), 2u);
  EXPECT_EQ(Table.GetFolders()[1].Path, "A/B");
  // An empty library cell gives an empty library name rather than a refusal, so a folder can
  // belong to no library.
  EXPECT_EQ(Table.GetFolders()[1].Library, "");
  EXPECT_TRUE(Table.GetFolders()[1].Qt);
  // 3 is the larger of the two layers read. Had the row after the blank line been taken, the top
  // layer would be 9.
  EXPECT_EQ(Table.GetTopLayer(), 3);
}

// Includes as the preprocessor reads them: lines spliced, comments as
// blanks, "%:" as "#", and a macro's include told as one.
TEST(LayerCheckIncludes, DirectivesAreReadAsThePreprocessorReadsThem) {
  struct TCase {
    const char* Source;
    std::vector<std::string> Includes; // "line: <name>", "line: \"name\"", "line: macro NAME"
  };
  const TCase Cases[] = {
      {"#include \"A/B.h\"\n  #  include <vector>\r\n#\tinclude\t\"Tabbed.h\" // trailing\n",
       {"1: \"A/B.h\"", "2: <vector>", "3: \"Tabbed.h\""}},
      // Comments, literals and what is no include.
      {"// #include <QWidget>\n#define X \"#include <QTimer>\"\nLog(\"\\\n#include <QFile>\");\n"
       "#include <>\n#include \"Unclosed.h\n#pragma once\n",
       {}},
      {"R\"x(\n#include <QFile>\n)x\";\nchar C = '\"';\n#include <a.h>\n", {"5: <a.h>"}},
      {"const int N = 1'000;\n#include <b.h>\n", {"2: <b.h>"}},
      // A comment before the "#", and between its words, one over lines.
      {"/* before */ #include <fstream>\n/* a\n   comment */ # /* inner */ include <QProcess>\n",
       {"1: <fstream>", "3: <QProcess>"}},
      {"int X; /* a\n */ #include <fstream>\n", {}},
      // Lines spliced by a backslash, anywhere in the directive.
      {"#inc\\\nlude <dirent.h>\n#include \\\r\n  <spawn.h>\n\\\n#include <c.h>\n",
       {"1: <dirent.h>", "3: <spawn.h>", "6: <c.h>"}},
      // The digraph of "#".
      {"%:include <QProcess>\n  %: include \"x.h\"\n", {"1: <QProcess>", "2: \"x.h\""}},
      // A macro's include, and the next of a name.
      {"#define H <filesystem>\n#include H\n#include MAKE(Registry) // which\n"
       "#include_next <stdio.h>\n",
       {"2: macro H", "3: macro MAKE(Registry)", "4: <stdio.h>"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Source);
    std::vector<std::string> Includes;
    // Each include is written as the TInclude field comment describes: a computed (macro) include
    // by its text, otherwise in angle brackets or quotes by its Angled flag, with the line number
    // in front.
    for (const LayerCheck::TInclude& Include : LayerCheck::ReadIncludes(Case.Source))
      Includes.push_back(std::to_string(Include.Line) + ": " +
                         (Include.Computed ? "macro " + Include.Name
                          : Include.Angled ? "<" + Include.Name + ">"
                                           : "\"" + Include.Name + "\""));
    EXPECT_EQ(Includes, Case.Includes);
  }
}

TEST(LayerCheckIncludes, QtHeadersAreKnownByTheirNames) {
  struct TCase {
    const char* Name;
    bool Qt;
  };
  // Names starting Q plus a capital letter, the Qt module folders and headers such as QtWidgets
  // and QtGlobal, and qglobal.h count as Qt. A bare "Q", the lowercase standard "queue", a private
  // "_p" header and a "Qt/" folder do not.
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
  // These strings are the parts shared by the expected messages of the planted tree's files in
  // Glossdesk/Forms, layer 7.
  const std::string Window = "Glossdesk/Forms/MainGUI.Preprocessor.cpp:";
  const std::string Forms = " in layer 7 (Glossdesk/Forms)";
  const std::string NotAllowed = ", where the table does not allow it";
  // The advice names what the row may use, or what the table would have to
  // give it.
  const std::string FormsFiles = "; of what Glossdesk/Forms may use, Include/Cpp/FileUtils and "
                                 "Include/Cpp/FileUtils/WorkFiles offer files and folders";
  // When no row within reach offers processes, the advice names the header the table would have to
  // give the row.
  const std::string FormsProcesses = "; nothing that Glossdesk/Forms may use offers processes; "
                                     "the table would have to give it Platform/System/Process.h";
  // Builds the Qt advice for a row whose usable folders include Platform/ClassLib, for example
  // "Controls" or "Faultpost".
  const auto NoQt = [](const std::string& Row) {
    return ", where Qt is not used; of what " + Row +
           " may use, Platform/ClassLib offers what Qt does";
  };
  // The list is compared in order, which runs by file path and then by line. Where one include
  // breaks two rules, as in Huffman.h:3, the reach message comes before the cycle message. The
  // advice takes four shapes: a row within reach offers the work; none does, and the table would
  // have to give it something; another library the row uses may reach the target; or none of the
  // row's libraries may. The Stray file has no row, so its message carries no line number.
  const std::vector<std::string> Expected = {
      "Controls/Planted.cpp:2: includes Platform/ClassLib/QtSupport_p.h, which is private to "
      "Platform/ClassLib; its public headers are for other libraries",
      // The sources of each extension that CMake compiles as C++.
      "Controls/Planted.cppm:2: includes the Qt header <QWidget> in layer 6 (Controls)" +
          NoQt("Controls"),
      "Faultpost/WinMain.cpp:2: includes the Qt header <QTimer> in layer 7 (Faultpost)" +
          NoQt("Faultpost"),
      // Each include as the preprocessor reads it, and the file of another
      // name that one of them reads.
      Window + "4: includes by the macro STREAMS" + Forms +
          ", where only the platform may; name the header, so that its layer can be checked",
      Window + "5: includes the Qt header <QProcess>" + Forms + NoQt("Glossdesk/Forms"),
      Window + "6: includes the POSIX header <dirent.h>" + Forms + NotAllowed + FormsFiles,
      Window + "8: includes the POSIX header <spawn.h>" + Forms + NotAllowed + FormsProcesses,
      "Glossdesk/Forms/MainGUI.Tree.cpp:5: includes the POSIX header <dirent.h>" + Forms +
          NotAllowed + FormsFiles,
      "Glossdesk/Forms/MainGUI.Tree.cpp:7: includes Include/Cpp/Translation/Impl/FormImpl.h of "
      "Include/Cpp/Translation/Impl from layer 7 (Glossdesk/Forms), which the table does not "
      "allow; of what Glossdesk/Forms uses, Include/Cpp/Translation may use it",
      "Glossdesk/Forms/Planted.C:2: includes the POSIX header <fcntl.h>" + Forms + NotAllowed +
          FormsFiles,
      "Glossdesk/Forms/Planted.c++:2: includes the POSIX header <unistd.h>" + Forms + NotAllowed +
          "; nothing that Glossdesk/Forms may use offers the system; the table would have to "
          "give it Platform/System",
      "Glossdesk/Forms/Streams.inc:3: includes the POSIX header <sys/wait.h>" + Forms + NotAllowed +
          FormsProcesses,
      "Include/Cpp/Compression/Huffman.h:3: includes Include/Cpp/FileUtils/File.h of "
      "Include/Cpp/FileUtils from layer 3 (Include/Cpp/Compression), which the table does not "
      "allow; no library that Include/Cpp/Compression uses may use it either",
      "Include/Cpp/Compression/Huffman.h:3: the libraries Compression and FileUtils include each "
      "other: Compression -> FileUtils at Include/Cpp/Compression/Huffman.h:3, FileUtils -> "
      "Compression at Include/Cpp/FileUtils/Cycle.h:3",
      "Include/Cpp/Errors/Planted.cpp:3: includes Include/Cpp/Xml/Helper.h of layer 4 "
      "(Include/Cpp/Xml) from layer 2 (Include/Cpp/Errors)",
      "Include/Cpp/FaultpostParams/Planted.cpp:3: includes Include/Cpp/Translation/Form.h of "
      "Include/Cpp/Translation from layer 5 (Include/Cpp/FaultpostParams), which the table does "
      "not allow; no library that Include/Cpp/FaultpostParams uses may use it either",
      "Include/Cpp/FileUtils/Cycle.h:3: includes Include/Cpp/Compression/Huffman.h of "
      "Include/Cpp/Compression from layer 3 (Include/Cpp/FileUtils), which the table does not "
      "allow; no library that Include/Cpp/FileUtils uses may use it either",
      "Include/Cpp/FileUtils/Planted.cpp:4: includes Platform/ClassLib/Forms.h of layer 6 "
      "(Platform/ClassLib) from layer 3 (Include/Cpp/FileUtils)",
      // What offers it stands above the row.
      "Include/Cpp/FileUtils/Planted.cpp:5: includes the Qt header <QWidget> in layer 3 "
      "(Include/Cpp/FileUtils), where Qt is not used; nothing that Include/Cpp/FileUtils may use "
      "offers what Qt does, and what does stands above it: its callers do that work",
      // The file library is told the platform's headers it may use, not
      // itself.
      "Include/Cpp/FileUtils/Planted.cpp:7: includes the POSIX header <sys/stat.h> in layer 3 "
      "(Include/Cpp/FileUtils)" +
          NotAllowed +
          "; of what Include/Cpp/FileUtils may use, Platform/System/Files.h, "
          "Platform/System/Folders.h and Platform/System/FileIdentity.h offer files and folders",
      "Include/Cpp/Translation/Impl/Planted.cpp:3: includes the POSIX header <fstream> in layer 5 "
      "(Include/Cpp/Translation/Impl)" +
          NotAllowed +
          "; of what Include/Cpp/Translation/Impl may use, Include/Cpp/FileUtils and "
          "Include/Cpp/FileUtils/WorkFiles offer files and folders",
      "Include/Cpp/Utils/Planted.cpp:4: includes the POSIX header <unistd.h> in layer 2 "
      "(Include/Cpp/Utils)" +
          NotAllowed +
          "; nothing that Include/Cpp/Utils may use offers the system; the table would have to "
          "give it Platform/System",
      "Stray/Planted.cpp: is in no folder of the layer table",
  };

  // The tree at PLANTED_TREE is checked against the real table. The violations are copied into a
  // local vector so the table's own entries can be removed below.
  std::vector<std::string> Violations = LayerCheck::CheckTree(PLANTED_TREE, RealTable()).Violations;
  // The table's arrows that the planted tree does not use are the table's
  // own violations against this tree, not the planted includes'.
  std::erase_if(Violations, [](const std::string& Violation) {
    // rfind from position 0 can only match at the very start, so this is a prefix test. A
    // violation that merely mentions the table's file name later in its text is kept.
    return Violation.rfind("ARCHITECTURE.md:", 0) == 0;
  });
  // Every planted include is expected, and nothing else, so a new false report fails this test
  // just as a missed one does.
  EXPECT_EQ(Violations, Expected);
}

// A table without the column "same layer" lets the libraries of one layer
// include each other, short of a cycle.
TEST(LayerCheckTree, ACycleThroughSeveralLibrariesIsOneViolation) {
  TestSupport::TScratchFolder Root;
  // All four libraries A to D share layer 1, and the table has no "same layer" column, so includes
  // among them are allowed unless they close a cycle. E is a second folder of library A, one layer
  // up.
  const TTable Table = TTable::Parse("| layer | folder | library | Qt |\n|---|---|---|---|\n"
                                     "| 1 | `A` | `A` | no |\n"
                                     "| 1 | `B` | `B` | no |\n"
                                     "| 1 | `C` | `C` | no |\n"
                                     "| 1 | `D` | `D` | no |\n"
                                     "| 2 | `E` | `A` | no |\n");
  for (const char* Folder : {"A", "B", "C", "D", "E"})
    std::filesystem::create_directories(Root / Folder);
  // A -> B -> C -> A closes a cycle through three libraries. B's include of D is a branch that
  // leads nowhere, so D is not named in it.
  TestSupport::WriteWholeFile(Root / "A/a.h", "#include \"B/b.h\"\n");
  TestSupport::WriteWholeFile(Root / "B/b.h", "#include \"C/c.h\"\n#include \"D/d.h\"\n");
  TestSupport::WriteWholeFile(Root / "C/c.h", "#include \"A/a.h\"\n");
  TestSupport::WriteWholeFile(Root / "D/d.h", "#include <string>\n");
  // One library over two folders of different layers includes itself freely.
  TestSupport::WriteWholeFile(Root / "E/e.h", "#include \"A/a.h\"\n");
  // E/e.h including A/a.h goes downward within library A and is not reported. A/a2.h including
  // E/e.h reaches from layer 1 into layer 2 and is reported, even though both folders belong to
  // library A.
  TestSupport::WriteWholeFile(Root / "A/a2.h", "#include \"E/e.h\"\n");
  const std::vector<std::string> Violations = LayerCheck::CheckTree(Root.Path(), Table).Violations;
  // The cycle is one violation, reported at the site of its first arrow with every arrow's file
  // and line, not once per edge.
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
  // Row A's uses cell names a whole folder (B) and one header of another (Sys/Memory.h). A/Impl is
  // a second folder of library A with an empty uses cell. A "-" counts as an empty cell. C and D
  // have no library. Top uses every lower layer through "below", plus E of its own layer.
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
  // The uses entries are kept in written order with their backticks removed.
  EXPECT_EQ(Table.FolderOf("A/a.h")->Uses, (std::vector<std::string>{"B", "Sys/Memory.h"}));
  // "below" sets a flag of its own and is not stored as an entry in Uses.
  EXPECT_TRUE(Table.FolderOf("Top/t.h")->UsesAllBelow);
  EXPECT_EQ(Table.FolderOf("Top/t.h")->Uses, std::vector<std::string>{"E"});
  for (const char* Folder : {"Sys", "A/Impl", "B", "C", "D", "Top", "E"})
    std::filesystem::create_directories(Root / Folder);
  TestSupport::WriteWholeFile(Root / "Sys/Memory.h", "#include <string>\n");
  TestSupport::WriteWholeFile(Root / "Sys/Files.h", "#include \"Sys/Memory.h\"\n");
  TestSupport::WriteWholeFile(Root / "A/a.h",
                              "#include \"B/b.h\"\n#include \"A/Impl/i.h\"\n"
                              "#include \"Sys/Memory.h\"\n#include \"Sys/Files.h\"\n");
  // Its include of A/a.h is within library A. B/b.h is reported, because row A's uses cell does
  // not carry over to the A/Impl row.
  TestSupport::WriteWholeFile(Root / "A/Impl/i.h", "#include \"A/a.h\"\n#include \"B/b.h\"\n");
  TestSupport::WriteWholeFile(Root / "B/b.h", "#include <string>\n");
  // Folders without a library are no library of one another.
  TestSupport::WriteWholeFile(Root / "C/c.h", "#include \"D/d.h\"\n");
  TestSupport::WriteWholeFile(Root / "D/d.h", "#include <string>\n");
  // "below" is every lower layer, not the row's own.
  TestSupport::WriteWholeFile(Root / "Top/t.h", "#include \"A/a.h\"\n#include \"Sys/Files.h\"\n"
                                                "#include \"E/e.h\"\n");
  // E's row names nothing it uses, and Top's "below" gives Top nothing here, so this include
  // within layer 3 is a violation.
  TestSupport::WriteWholeFile(Root / "E/e.h", "#include \"Top/t.h\"\n");
  // The advice "no library that X uses may use it either" appears for each violation here, since
  // no usable library reaches the target.
  const std::vector<std::string> Expected = {
      "A/Impl/i.h:2: includes B/b.h of B from layer 2 (A/Impl), which the table does not allow; "
      "no library that A/Impl uses may use it either",
      "A/a.h:4: includes Sys/Files.h of Sys from layer 2 (A), which the table does not allow; no "
      "library that A uses may use it either",
      "C/c.h:1: includes D/d.h of D from layer 2 (C), which the table does not allow; no library "
      "that C uses may use it either",
      "E/e.h:1: includes Top/t.h of Top from layer 3 (E), which the table does not allow; no "
      "library that E uses may use it either",
  };
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Table).Violations, Expected);
}

// The tree's own table against the rules it was made to keep: each file is
// checked alone, in a tree of its own.
TEST(LayerCheckTree, TheTablesRowsIncludeOnlyWhatTheyAreGiven) {
  const TTable Table = RealTable();
  // The registry header is taken from the real tree, the folder beside the table file, so the
  // check sees its real contents.
  const std::filesystem::path RegistryHeader =
      std::filesystem::path(LAYER_TABLE).parent_path() / "Platform/System/Registry.h";
  struct TCase {
    const char* File;
    const char* Source;
    const char* Violation; // null: allowed
  };
  // #import is read like #include. System headers written by another path (<./fcntl.h>,
  // </usr/include/...>, an architecture folder, "../include", experimental/) are reported under
  // the plain name the message shows. A quoted "fcntl.h" with no such file in the tree falls back
  // to the system header. <cstdio> with an fprintf call is allowed in Utils, and the platform rows
  // may include the headers refused elsewhere.
  const TCase Cases[] = {
      // The model reaches the system only through the file library.
      {"Include/Cpp/Translation/Impl/X.cpp", "#include \"Platform/System/Files.h\"",
       "includes Platform/System/Files.h of Platform/System from layer 5 "
       "(Include/Cpp/Translation/Impl), which the table does not allow; of what "
       "Include/Cpp/Translation/Impl uses, Include/Cpp/FileUtils, Include/Cpp/FileUtils/WorkFiles "
       "may use it"},
      {"Include/Cpp/Translation/X.cpp", "#include \"Platform/System/Files.h\"",
       "includes Platform/System/Files.h of Platform/System from layer 5 "
       "(Include/Cpp/Translation), which the table does not allow; of what "
       "Include/Cpp/Translation uses, Include/Cpp/FileUtils, Include/Cpp/FileUtils/WorkFiles may "
       "use it"},
      {"Include/Cpp/Translation/Impl/X.cpp", "#include \"Platform/System/Memory.h\"", nullptr},
      {"Include/Cpp/Translation/Impl/X.cpp", "#include \"Include/Cpp/FileUtils/FileUtils.h\"",
       nullptr},
      // The window reads the registry through the class library's TRegistry.
      {"Glossdesk/Forms/X.cpp", "#include \"Platform/System/Registry.h\"",
       "includes Platform/System/Registry.h of Platform/System from layer 7 (Glossdesk/Forms), "
       "which the table does not allow; of what Glossdesk/Forms uses, Platform/ClassLib may use "
       "it"},
      {"Glossdesk/Forms/X.cpp", "#include \"Platform/ClassLib/Registry.h\"", nullptr},
      {"Platform/ClassLib/X.cpp", "#include \"Platform/System/Registry.h\"", nullptr},
      {"Controls/X.cpp", "#include \"Platform/System/Registry.h\"",
       "includes Platform/System/Registry.h of Platform/System from layer 6 (Controls), which "
       "the table does not allow; of what Controls uses, Platform/ClassLib may use it"},
      {"Include/Cpp/Menues/X.cpp", "#include \"Platform/System/Registry.h\"",
       "includes Platform/System/Registry.h of Platform/System from layer 6 "
       "(Include/Cpp/Menues), which the table does not allow; of what Include/Cpp/Menues uses, "
       "Platform/ClassLib may use it"},
      {"Faultpost/X.cpp", "#include \"Platform/System/Registry.h\"",
       "includes Platform/System/Registry.h of Platform/System from layer 7 (Faultpost), which "
       "the table does not allow; of what Faultpost uses, Platform/ClassLib may use it"},
      // The file library's private header serves its work files, not its callers.
      {"Include/Cpp/FileUtils/WorkFiles/X.cpp",
       "#include \"Include/Cpp/FileUtils/PlatformOpens_p.h\"", nullptr},
      {"Include/Cpp/Translation/X.cpp", "#include \"Include/Cpp/FileUtils/PlatformOpens_p.h\"",
       "includes Include/Cpp/FileUtils/PlatformOpens_p.h, which is private to "
       "Include/Cpp/FileUtils; its public headers are for other libraries"},
      // The reporter's parameters do their file work through the file library.
      {"Include/Cpp/FaultpostParams/X.cpp", "#include \"Platform/System/Files.h\"",
       "includes Platform/System/Files.h of Platform/System from layer 5 "
       "(Include/Cpp/FaultpostParams), which the table does not allow; of what "
       "Include/Cpp/FaultpostParams uses, Include/Cpp/FileUtils, Include/Cpp/FileUtils/WorkFiles "
       "may use it"},
      {"Include/Cpp/FaultpostParams/X.cpp", "#include \"Include/Cpp/FileUtils/FileUtils.h\"",
       nullptr},
      // The system's headers, however written: by another path, or imported.
      {"Include/Cpp/Utils/X.cpp", "#import <unistd.h>",
       "includes the POSIX header <unistd.h> in layer 2 (Include/Cpp/Utils), where the table "
       "does not allow it; nothing that Include/Cpp/Utils may use offers the system; the table "
       "would have to give it Platform/System"},
      {"Glossdesk/Forms/X.cpp", "#include <./fcntl.h>",
       "includes the POSIX header <fcntl.h> in layer 7 (Glossdesk/Forms), where the table does "
       "not allow it; of what Glossdesk/Forms may use, Include/Cpp/FileUtils and "
       "Include/Cpp/FileUtils/WorkFiles offer files and folders"},
      {"Glossdesk/Forms/X.cpp", "#include </usr/include/fcntl.h>",
       "includes the POSIX header <fcntl.h> in layer 7 (Glossdesk/Forms), where the table does "
       "not allow it; of what Glossdesk/Forms may use, Include/Cpp/FileUtils and "
       "Include/Cpp/FileUtils/WorkFiles offer files and folders"},
      {"Glossdesk/Forms/X.cpp", "#include <x86_64-linux-gnu/sys/stat.h>",
       "includes the POSIX header <sys/stat.h> in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it; of what Glossdesk/Forms may use, Include/Cpp/FileUtils and "
       "Include/Cpp/FileUtils/WorkFiles offer files and folders"},
      {"Glossdesk/Forms/X.cpp", "#include <../include/spawn.h>",
       "includes the POSIX header <spawn.h> in layer 7 (Glossdesk/Forms), where the table does "
       "not allow it; nothing that Glossdesk/Forms may use offers processes; the table would "
       "have to give it Platform/System/Process.h"},
      {"Glossdesk/Forms/X.cpp", "#include <experimental/filesystem>",
       "includes the POSIX header <filesystem> in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it; of what Glossdesk/Forms may use, Include/Cpp/FileUtils and "
       "Include/Cpp/FileUtils/WorkFiles offer files and folders"},
      {"Glossdesk/Forms/X.cpp", "#import \"QtCore/QProcess\"",
       "includes the Qt header <QtCore/QProcess> in layer 7 (Glossdesk/Forms), where Qt is not "
       "used; of what Glossdesk/Forms may use, Platform/ClassLib offers what Qt does"},
      {"Include/Cpp/Translation/X.cpp", "#include \"fcntl.h\"",
       "includes the POSIX header <fcntl.h> in layer 5 (Include/Cpp/Translation), where the "
       "table does not allow it; of what Include/Cpp/Translation may use, Include/Cpp/FileUtils "
       "and Include/Cpp/FileUtils/WorkFiles offer files and folders"},
      {"Include/Cpp/Utils/X.cpp", "#include <signal.h>",
       "includes the POSIX header <signal.h> in layer 2 (Include/Cpp/Utils), where the table "
       "does not allow it; nothing that Include/Cpp/Utils may use offers the system; the table "
       "would have to give it Platform/System"},
      {"Include/Cpp/FaultpostParams/X.cpp", "#include <ucontext.h>",
       "includes the POSIX header <ucontext.h> in layer 5 (Include/Cpp/FaultpostParams), where "
       "the table does not allow it; nothing that Include/Cpp/FaultpostParams may use offers the "
       "system; the table would have to give it Platform/System"},
      {"Include/Cpp/Errors/X.cpp", "#include <link.h>",
       "includes the POSIX header <link.h> in layer 2 (Include/Cpp/Errors), where the table does "
       "not allow it; nothing that Include/Cpp/Errors may use offers the system's libraries; the "
       "table would have to give it Platform/System"},
      {"Glossdesk/X.cpp", "#include <getopt.h>",
       "includes the POSIX header <getopt.h> in layer 7 (Glossdesk), where the table does not "
       "allow it; nothing that Glossdesk may use offers the system; the table would have to give "
       "it Platform/System"},
      // The file library is told the platform's headers, not itself.
      {"Include/Cpp/FileUtils/X.cpp", "#include <filesystem>",
       "includes the POSIX header <filesystem> in layer 3 (Include/Cpp/FileUtils), where the "
       "table does not allow it; of what Include/Cpp/FileUtils may use, Platform/System/Files.h, "
       "Platform/System/Folders.h and Platform/System/FileIdentity.h offer files and folders"},
      {"Glossdesk/Forms/X.cpp", "#include <filesystem>",
       "includes the POSIX header <filesystem> in layer 7 (Glossdesk/Forms), where the table "
       "does not allow it; of what Glossdesk/Forms may use, Include/Cpp/FileUtils and "
       "Include/Cpp/FileUtils/WorkFiles offer files and folders"},
      // File streams, of the C++ library and of the C library.
      {"Include/Cpp/Translation/Impl/X.cpp", "#include <fstream>",
       "includes the POSIX header <fstream> in layer 5 (Include/Cpp/Translation/Impl), where the "
       "table does not allow it; of what Include/Cpp/Translation/Impl may use, "
       "Include/Cpp/FileUtils and Include/Cpp/FileUtils/WorkFiles offer files and folders"},
      {"Include/Cpp/Utils/X.cpp", "#include <cstdio>\nstd::fprintf(stderr, \"%s\", Text);",
       nullptr},
      // Of the model's implementation the window reaches the exceptions alone.
      {"Glossdesk/Forms/X.cpp", "#include \"Include/Cpp/Translation/Impl/ExceptionUtils.h\"",
       nullptr},
      {"Glossdesk/Forms/X.cpp", "#include \"Include/Cpp/Translation/Impl/FormImpl.h\"",
       "includes Include/Cpp/Translation/Impl/FormImpl.h of Include/Cpp/Translation/Impl from "
       "layer 7 (Glossdesk/Forms), which the table does not allow; of what Glossdesk/Forms uses, "
       "Include/Cpp/Translation may use it"},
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
    // Each case gets a fresh scratch root, so only one source file and the registry header make up
    // the tree, and no case sees another's file.
    TestSupport::TScratchFolder Root;
    const std::filesystem::path File = Root / Case.File;
    std::filesystem::create_directories(File.parent_path());
    TestSupport::WriteWholeFile(File, std::string(Case.Source) + "\n");
    // The platform's registry, whose names the check learns from it.
    std::filesystem::create_directories(Root / "Platform/System");
    // Every case's tree holds the registry header. Cases that include it therefore reach a real
    // file of Platform/System rather than an unresolved name.
    std::filesystem::copy_file(RegistryHeader, Root / "Platform/System/Registry.h");
    // Without a build folder argument, the check reads the includes alone.
    std::vector<std::string> Violations = LayerCheck::CheckTree(Root.Path(), Table).Violations;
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
  // A uses entry must be a backticked folder of the table or a path inside one, and may not lie in
  // a higher layer, whether it names a folder (Up) or a header inside one (Up/x.h). Naming one's
  // own library is refused even through another folder of that library, as with Lib/Part under
  // library Lib. Naming an entry twice is refused. An unbackticked entry is refused unless it is
  // the word "below".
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
  // Besides classic POSIX and Linux headers, the signal, thread-context, module and option headers
  // count as the system's, and so do <filesystem> and <fstream>, which do file work. The other
  // standard streams, <time.h>, <errno.h>, the stdio headers, third-party libraries, the ABI and
  // sanitizer headers and a merely similar name such as "system.h" do not.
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

// The column "POSIX": yes, no, or the single headers and file calls a folder
// may use.
TEST(LayerCheckTree, PosixHeadersAppearOnlyWhereTheirColumnAllowsThem) {
  TestSupport::TScratchFolder Root;
  // The POSIX column may say yes, no, or list single headers in backticks. Sys/Deep has no row of
  // its own, so it takes Sys's "yes" as the longest folder holding it.
  const TTable Table =
      TTable::Parse("| layer | folder | library | Qt | POSIX | holds |\n|---|---|---|---|---|---|\n"
                    "| 1 | `Sys` | `Sys` | no | yes | the platform |\n"
                    "| 2 | `Conv` | `Conv` | no | `iconv.h` | a converter |\n"
                    "| 2 | `Model` | `Model` | no | no | the rest |\n");
  for (const char* Folder : {"Sys/Deep", "Conv", "Model"})
    std::filesystem::create_directories(Root / Folder);
  TestSupport::WriteWholeFile(Root / "Sys/s.cpp", "#include <unistd.h>\n#include <sys/stat.h>\n");
  TestSupport::WriteWholeFile(Root / "Sys/Deep/d.cpp", "#include <dirent.h>\n#include <fstream>\n");
  TestSupport::WriteWholeFile(Root / "Conv/c.cpp", "#include <iconv.h>\n#include <unistd.h>\n");
  // A quoted name finds a file of the tree first, beside the file or from
  // the root; the system's header only when the tree has none.
  TestSupport::WriteWholeFile(Root / "Model/poll.h", "#include <string>\n");
  TestSupport::WriteWholeFile(Root / "Model/m.cpp",
                              "#include <cstdio>\n#include <time.h>\n#include \"unistd.h\"\n"
                              "// #include <fcntl.h>\n#include <sys/stat.h>\n#include \"poll.h\"\n"
                              "#include \"Model/poll.h\"\n#include \"sys/wait.h\"\n"
                              "#include <fstream>\n");
  // The Conv row allows only iconv.h, so its unistd.h is still reported. Because the table has no
  // Platform rows, each piece of advice says only that no folder offers the work.
  const std::vector<std::string> Expected = {
      // A table without the platform's folders tells no folder that offers it.
      "Conv/c.cpp:2: includes the POSIX header <unistd.h> in layer 2 (Conv), where the table does "
      "not allow it; no folder of the table offers the system",
      "Model/m.cpp:3: includes the POSIX header <unistd.h> in layer 2 (Model), where the table "
      "does not allow it; no folder of the table offers the system",
      "Model/m.cpp:5: includes the POSIX header <sys/stat.h> in layer 2 (Model), where the table "
      "does not allow it; no folder of the table offers files and folders",
      "Model/m.cpp:8: includes the POSIX header <sys/wait.h> in layer 2 (Model), where the table "
      "does not allow it; no folder of the table offers processes",
      "Model/m.cpp:9: includes the POSIX header <fstream> in layer 2 (Model), where the table "
      "does not allow it; no folder of the table offers files and folders",
  };
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Table).Violations, Expected);

  // A table without the column leaves POSIX headers alone.
  const TTable Unruled = TTable::Parse("| layer | folder | library | Qt |\n|---|---|---|---|\n"
                                       "| 1 | `Sys` | `Sys` | no |\n"
                                       "| 2 | `Conv` | `Conv` | no |\n"
                                       "| 2 | `Model` | `Model` | no |\n");
  // The same tree against a table with no POSIX column yields nothing, even for Conv's unistd.h
  // and Model's stat and stream headers.
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Unruled).Violations, std::vector<std::string>{});
}

TEST(LayerTable, APosixCellIsYesNoOrHeadersAndCallsInBackticks) {
  const std::string Header =
      "| layer | folder | library | Qt | uses | POSIX |\n|---|---|---|---|---|---|\n";
  // The POSIX cell is read case-insensitively for yes and no. An empty cell, as in row D, counts
  // as no. A backticked list is split into headers and calls.
  const TTable Table =
      TTable::Parse(Header + "| 1 | `A` | `A` | no | | yes |\n"
                             "| 1 | `B` | `B` | no | | NO |\n"
                             "| 1 | `C` | `C` | no | `A` | `iconv.h`, `fopen`, `dirent.h` |\n"
                             "| 1 | `D` | `D` | no | | |\n");
  // RulesPosix is true because the table has the column at all, not because some row says yes.
  EXPECT_TRUE(Table.RulesPosix());
  EXPECT_TRUE(Table.FolderOf("A/a.h")->AnyPosix);
  EXPECT_FALSE(Table.FolderOf("B/b.h")->AnyPosix);
  EXPECT_TRUE(Table.FolderOf("B/b.h")->PosixHeaders.empty());
  EXPECT_EQ(Table.FolderOf("C/c.h")->PosixHeaders,
            (std::vector<std::string>{"iconv.h", "dirent.h"}));
  // fopen comes back as a call whose second member is empty. The cases below show a call can also
  // be limited to one module of the folder with "in".
  EXPECT_EQ(Table.FolderOf("C/c.h")->PosixCalls,
            (std::vector<LayerCheck::TPosixCall>{{"fopen", ""}}));
  EXPECT_EQ(Table.FolderOf("C/c.h")->Uses, std::vector<std::string>{"A"});
  EXPECT_FALSE(Table.FolderOf("D/d.h")->AnyPosix);
  EXPECT_TRUE(Table.FolderOf("D/d.h")->PosixHeaders.empty());

  struct TCase {
    std::string Row;
    std::string Error;
  };
  // A bare word must be backticked. A backticked name must be a POSIX header, a C library
  // function, a linked library, or a class of the standard library or Qt that reaches the system.
  // Pure computing functions such as fflush and memcpy are refused, because every row has them. A
  // module after "in" must be backticked, may receive only a call, not a header, and must lie in
  // the row's own folder. A/Deep is a row of its own, so a file under it is not in A's folder.
  const TCase Cases[] = {
      {"| 1 | `A` | `A` | no | | maybe |\n",
       "line 3: the POSIX header \"maybe\" of A is not written as `name`"},
      {"| 1 | `A` | `A` | no | | `std::vector` |\n",
       "line 3: the POSIX column of A names std::vector, which is neither a POSIX header, a "
       "function of the C library, a library that the programs link nor a class of the C++ "
       "library or of Qt that reaches the system"},
      // What every row is given needs no entry.
      {"| 1 | `A` | `A` | no | | `fflush` |\n",
       "line 3: the POSIX column of A names fflush, which every row may use as it only computes"},
      {"| 1 | `A` | `A` | no | | `memcpy` |\n",
       "line 3: the POSIX column of A names memcpy, which every row may use as it only computes"},
      // A call given to one module of the folder alone.
      {"| 1 | `A` | `A` | no | | `fopen` in A/Io.h |\n",
       "line 3: the POSIX header \"A/Io.h\" of A is not written as `name`"},
      {"| 1 | `A` | `A` | no | | `iconv.h` in `A/Io.h` |\n",
       "line 3: the POSIX column of A gives the header iconv.h to A/Io.h alone, as only a "
       "function or a class can be given"},
      {"| 1 | `A` | `A` | no | | `fopen` in `B/Io.h` |\n",
       "line 3: A gives fopen to B/Io.h, which is not in its folder"},
      {"| 1 | `A` | `A` | no | | `fopen` in `A/Deep/Io.h` |\n| 1 | `A/Deep` | `A` | no | | |\n",
       "line 3: A gives fopen to A/Deep/Io.h, which is not in its folder"},
  };
  for (const TCase& Case : Cases)
    ExpectRefused(Header + Case.Row, Case.Error);
}

// An entry counts as used only through an include of its own row's folder or
// a use by its objects; without a build, only what includes alone show.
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
  // A's includes use its entries B, Sys/Files.h and iconv.h. Sys/Files.h is not named in A's uses
  // cell, yet it is not reported here. fopen is called only inside an inline header function.
  TestSupport::WriteWholeFile(Root / "A/a.h",
                              "#include \"B/b.h\"\n#include \"Sys/Files.h\"\n#include <iconv.h>\n"
                              "inline FILE* Open() { return fopen(\"a\", \"rb\"); }\n");
  TestSupport::WriteWholeFile(Root / "A/Impl/i.h",
                              "#include \"C/c.h\"\n#include \"Sys/Memory.h\"\n");
  TestSupport::WriteWholeFile(Root / "B/b.h", "#include <string>\n");
  TestSupport::WriteWholeFile(Root / "C/c.h", "#include <string>\n");
  // "below" asks for no include in particular.
  TestSupport::WriteWholeFile(Root / "Top/t.h", "#include <string>\n");
  // A's entries C and Sys/Memory.h are reached only from A/Impl/i.h, which is another row, so they
  // count as unused on A's row. A/Impl's own include of Sys/Memory.h is a violation. Idle includes
  // no POSIX header, so its "yes" is unused. The order runs by file, then by table line.
  const std::vector<std::string> Expected = {
      "A/Impl/i.h:2: includes Sys/Memory.h of Sys from layer 2 (A/Impl), which the table does "
      "not allow; no library that A/Impl uses may use it either",
      "Map.md:4: Idle may use the system, which none of its includes and objects does",
      "Map.md:5: A may include C, which none of its includes and objects does",
      "Map.md:5: A may include Sys/Memory.h, which none of its includes and objects does",
      "Map.md:5: A may include the POSIX header <dirent.h>, which none of its includes does",
      // Only the objects tell what is called: a header's inline call is no
      // use until an object makes it.
      "Map.md:5: A may use fopen, which none of its objects does",
      "Map.md:5: A may use popen, which none of its objects does",
  };
  // A build whose one object uses nothing: what the rows use is read of the
  // includes alone.
  const std::string Build = Root / "build";
  std::filesystem::create_directories(Build);
  // A source file is needed so the compile commands can name it. It declares nothing the rows
  // could count as a use.
  TestSupport::WriteWholeFile(Root / "A/a.cpp", "int X;\n");
  // The object is written with an empty symbol list, so the build shows no row calling anything.
  TestSupport::WriteWholeFile(Build + "/a.o", LayerCheckTest::ObjectBytes({}));
  // The compile commands tie A/a.cpp to the object, which lets the check attribute the object's
  // uses to row A.
  LayerCheckTest::WriteCompileCommands(Build, Root.Path(), {{"A/a.cpp", Build + "/a.o", {}}});
  // With the build read, even the row entries for the system and for fopen and popen are reported,
  // because no object uses them.
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Table, std::filesystem::path(Build)).Violations,
            Expected);
  // Without a build only an unused POSIX header is told: a row may use a
  // library or the system through its objects alone.
  EXPECT_EQ(LayerCheck::CheckTree(Root.Path(), Table).Violations,
            (std::vector<std::string>{Expected[0], Expected[4]}));
}

// The libraries' symbols are named by their headers: what a header declares
// in a namespace or the global one, not what it declares ahead, what stands
// in a class or a function, nor what it adds to std.
TEST(LayerCheckNames, AHeaderDeclaresTheNamesAtItsNamespacesScope) {
  // Expected names come in source order, qualified by namespace. A macro, a forward declaration
  // (TReplacement), class members, a local variable, the anonymous namespace and the std
  // specializations yield none. An unnamed enum's enumerators are named in the enclosing
  // namespace. A scoped enum gives only its type. Attributes and templates do not hide a name, and
  // a nested namespace adds its qualifier.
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
      "namespace std {\n"
      "template <> struct hash<Platform::THandle>;\n"
      "template <> struct hash<Other::TKey> {\n"
      "  std::size_t operator()(const Other::TKey& Key) const;\n"
      "};\n"
      "}\n"
      "[[noreturn]] void Fail(const std::string& Why);\n";
  const std::vector<std::string> Expected = {"Other::Elsewhere",
                                             "Platform::ACCESS_READ",
                                             "Platform::ACCESS_WRITE",
                                             "Platform::TPlacement",
                                             "Platform::SHARE_NONE",
                                             "Platform::THandle",
                                             "Platform::GetUserRegistryPath",
                                             "Platform::Listed",
                                             "Platform::TUserRegistryBatch",
                                             "Platform::Twice",
                                             "Platform::Checked",
                                             "Platform::Separator",
                                             "Platform::Testing::SetRegistryFolder",
                                             "Fail"};
  // Other::Elsewhere leads the list, so namespaces are taken in the order they open, and Fail
  // after the closed std block is global.
  EXPECT_EQ(LayerCheck::DeclaredNames(Header), Expected);
  // A directive's words are none of the code's: the failure hooks' header.
  EXPECT_EQ(LayerCheck::DeclaredNames("#pragma once\n[[noreturn]] void InvariantTest(int Line);\n"),
            std::vector<std::string>{"InvariantTest"});
}

// An inline function's or a template's copy stands at the file that holds
// its body: a declaration ahead, a class's member declared in it and
// defined outside, a variable declared "extern", hold none.
TEST(LayerCheckNames, AFileHoldsTheBodiesItWritesNotWhatItOnlyDeclares) {
  // Write is declared inline but has no body, Count is extern and Hook has only a prototype, so
  // none of these is held. The out-of-class inline TFile::Close is a body, and the inline variable
  // Limit with its initializer counts as held.
  const LayerCheck::TDeclarations Names =
      LayerCheck::ReadDeclarations("namespace Ns {\n"
                                   "inline bool Write();\n"
                                   "template <typename T> bool Gone(T Name) { return true; }\n"
                                   "class TFile {\npublic:\n  void Close();\n};\n"
                                   "class TAhead;\n"
                                   "extern int Count;\n"
                                   "inline int Limit = 2;\n"
                                   "inline void TFile::Close() {}\n"
                                   "}\n"
                                   "[[noreturn]] void Hook(int Code);\n"
                                   "inline void Body() {}\n");
  // The out-of-class definition of Close is listed here as Ns::Close, under the enclosing
  // namespace only. TAhead is a forward declaration and does not appear.
  EXPECT_EQ(Names.Declared,
            (std::vector<std::string>{"Ns::Write", "Ns::Gone", "Ns::TFile", "Ns::Count",
                                      "Ns::Limit", "Ns::Close", "Hook", "Body"}));
  // In Held the same definition carries its class, Ns::TFile::Close, so the two lists name it
  // differently. TFile is held for its class body.
  EXPECT_EQ(Names.Held, (std::vector<std::string>{"Ns::Gone", "Ns::TFile", "Ns::Limit",
                                                  "Ns::TFile::Close", "Body"}));
}
