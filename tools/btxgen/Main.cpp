// btxgen <source> <file>: makes a language-text file from its readable source.
// The file is written beside its final name and renamed into place, so a
// failed run never leaves a partial file for the build to take as done.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/btxgen/LanguageTextSource.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: btxgen <source> <file>\n";
    return 2;
  }
  std::ifstream Source(argv[1], std::ios::binary);
  if (!Source) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  const std::string Text((std::istreambuf_iterator<char>(Source)),
                         std::istreambuf_iterator<char>());
  std::string Bytes;
  try {
    Bytes = BtxGen::BuildFile(BtxGen::ParseSource(Text));
  } catch (const BtxGen::ESourceError& Error) {
    std::cerr << argv[1] << ": " << Error.what() << "\n";
    return 1;
  }
  const std::string Target = argv[2];
  const std::string Partial = Target + ".part";
  {
    std::ofstream Out(Partial, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Out.close();
    if (!Out) {
      std::cerr << Partial << ": cannot be written\n";
      std::remove(Partial.c_str());
      return 1;
    }
  }
  if (std::rename(Partial.c_str(), Target.c_str()) != 0) {
    std::cerr << Target << ": cannot be replaced\n";
    std::remove(Partial.c_str());
    return 1;
  }
  return 0;
}
