// layercheck [--table <file>] <root>: checks the includes of the tree below
// root against the layer table (root/ARCHITECTURE.md unless --table names
// another file), and the table's same-layer arrows against the includes.
// Prints each violation; exits with 0 when there is none, 1 when there are, 2
// when the table cannot be read.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/layercheck/LayerCheck.h"

int main(int argc, char** argv) {
  const auto Usage = [] {
    std::cerr << "usage: layercheck [--table <file>] <root>\n";
    return 2;
  };
  std::string TableFile;
  std::string Root;
  for (int Index = 1; Index < argc; ++Index) {
    const std::string Argument = argv[Index];
    if (Argument == "--table" && Index + 1 < argc)
      TableFile = argv[++Index];
    else if (Root.empty() && !Argument.empty() && Argument.rfind("--", 0) != 0)
      Root = Argument;
    else
      return Usage();
  }
  if (Root.empty())
    return Usage();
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
    const std::vector<std::string> Violations = LayerCheck::CheckTree(Root, Table);
    for (const std::string& Violation : Violations)
      std::cout << Violation << "\n";
    if (!Violations.empty()) {
      std::cout << Violations.size() << " violation(s) of the layer table of " << TableFile << "\n";
      return 1;
    }
    std::cout << "The includes below " << Root << " keep to the layer table.\n";
    return 0;
  } catch (const LayerCheck::ETableError& Error) {
    std::cerr << TableFile << ": " << Error.what() << "\n";
    return 2;
  } catch (const std::filesystem::filesystem_error& Error) {
    std::cerr << Error.what() << "\n";
    return 2;
  }
}
