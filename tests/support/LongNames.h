#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// Names of 255 bytes, the most a file system takes, whose part before the
// last dot is 249 bytes or more: no name made from such a part with another
// extension fits.
inline std::vector<std::string> LongestNames() {
  std::string Cjk; // "字" is 3 bytes
  for (int Letter = 0; Letter < 85; ++Letter)
    Cjk += "\xE5\xAD\x97";
  std::vector<std::string> Names(4);
  Names[0].assign(250, 'b').append(".ctrf");
  Names[1] = Cjk;
  Names[2].assign(255, 'b');
  Names[3].assign(Cjk, 0, 83 * 3).append(".ab");
  return Names;
}

// Makes a folder below Base whose path, without its closing "/", is Length
// bytes long (more than Base's own and than Base + "/x"), of names the file
// system takes; its path.
inline std::string MakeDeepFolder(const std::string& Base, std::size_t Length) {
  std::string Path = Base;
  while (Path.size() < Length) {
    const std::size_t Left = Length - Path.size() - 1;
    // A last name of at least one byte: the one before stops short of it.
    const std::size_t Name = Left > 255 ? (Left - 255 >= 2 ? 255 : Left - 2) : Left;
    Path.append(1, '/').append(Name, 'd');
  }
  std::filesystem::create_directories(Path);
  return Path;
}

} // namespace TestSupport
