#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace TestSupport {

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test. Its path has no links in it, so it is the
// path the system gives back for the folder (as the current folder, say).
class TScratchFolder {
public:
  TScratchFolder() {
    std::string Template = std::filesystem::temp_directory_path().string() + "/glossdesk-XXXXXX";
    if (mkdtemp(Template.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
      MPath = Template;
      return;
    }
    std::error_code Error;
    const std::filesystem::path Canonical = std::filesystem::canonical(Template, Error);
    MPath = Error ? Template : Canonical.string();
  }
  ~TScratchFolder() {
    std::error_code Ignored;
    // Files and folders made read-only by a test do not stop the removal.
    for (auto It = std::filesystem::recursive_directory_iterator(MPath, Ignored);
         It != std::filesystem::recursive_directory_iterator(); It.increment(Ignored))
      std::filesystem::permissions(It->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, Ignored);
    std::filesystem::remove_all(MPath, Ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  // The folder's path, without a trailing "/".
  const std::string& Path() const { return MPath; }
  // The folder as the libraries name folders: its path with a trailing "/".
  std::string FolderName() const { return MPath + "/"; }
  std::string operator/(const std::string& Name) const { return MPath + "/" + Name; }

private:
  std::string MPath;
};

inline void WriteWholeFile(const std::string& Path, const std::string& Contents) {
  std::ofstream Stream(Path, std::ios::binary | std::ios::trunc);
  Stream.write(Contents.data(), static_cast<std::streamsize>(Contents.size()));
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// The names in Folder (links and hidden files too), sorted.
inline std::vector<std::string> NamesIn(const std::string& Folder) {
  std::vector<std::string> Names;
  std::error_code Error;
  for (std::filesystem::directory_iterator Entry(Folder, Error), End; !Error && Entry != End;
       Entry.increment(Error))
    Names.push_back(Entry->path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

// Bytes whose value tells their position, so a shifted range shows.
inline std::string Pattern(std::size_t Size, unsigned Seed = 0) {
  std::string Bytes(Size, '\0');
  for (std::size_t Index = 0; Index < Size; ++Index)
    Bytes[Index] = static_cast<char>((Index * 7 + Index / 251 + Seed) & 0xFF);
  return Bytes;
}

} // namespace TestSupport
