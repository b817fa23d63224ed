// layercheck [--table <file>] <tree> [<build>]: checks the includes of the
// tree against the layer table (tree/ARCHITECTURE.md unless --table names
// another file), and what the objects of the build folder use (its
// compile_commands.json names them). Prints each violation, then what it
// could not check; exits with 0 when there is no violation, 1 when there
// are, 2 when the table or the build cannot be read.
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "tools/layercheck/Objects.h"
#include "tools/layercheck/Table.h"
#include "tools/layercheck/TreeCheck.h"

int main(int argc, char** argv) {
  const auto Usage = [] {
    std::cerr << "usage: layercheck [--table <file>] <tree> [<build>]\n";
    return 2;
  };
  std::string TableFile;
  std::vector<std::string> Folders;
  for (int Index = 1; Index < argc; ++Index) {
    const std::string Argument = argv[Index];
    if (Argument == "--table" && Index + 1 < argc)
      TableFile = argv[++Index];
    else if (Folders.size() < 2 && !Argument.empty() && Argument.rfind("--", 0) != 0)
      Folders.push_back(Argument);
    else
      return Usage();
  }
  if (Folders.empty())
    return Usage();
  const std::string& Root = Folders[0];
  std::optional<std::filesystem::path> Build;
  if (Folders.size() > 1)
    Build = Folders[1];
  if (TableFile.empty())
    TableFile = Root + "/ARCHITECTURE.md";
  std::ifstream Stream(TableFile, std::ios::binary);
  if (!Stream) {
    std::cerr << TableFile << ": cannot be read\n";
    return 2;
  }
  const std::string Markdown((std::istreambuf_iterator<char>(Stream)),
                             std::istreambuf_iterator<char>());
  try {
    const LayerCheck::TTable Table = LayerCheck::TTable::Parse(Markdown, TableFile);
    const LayerCheck::TReport Report = LayerCheck::CheckTree(Root, Table, Build);
    for (const std::string& Violation : Report.Violations)
      std::cout << Violation << "\n";
    for (const std::string& Unchecked : Report.Unchecked)
      std::cout << "Not checked: " << Unchecked << "\n";
    if (!Report.Violations.empty()) {
      std::cout << Report.Violations.size() << " violation(s) of the layer table of " << TableFile
                << "\n";
      return 1;
    }
    std::cout << "The includes below " << Root
              << (Build ? " and the objects of " + Build->string() : std::string())
              << " keep to the layer table.\n";
    return 0;
  } catch (const LayerCheck::ETableError& Error) {
    std::cerr << TableFile << ": " << Error.what() << "\n";
    return 2;
  } catch (const LayerCheck::EBuildError& Error) {
    std::cerr << Error.what() << "\n";
    return 2;
  } catch (const std::filesystem::filesystem_error& Error) {
    std::cerr << Error.what() << "\n";
    return 2;
  }
}
