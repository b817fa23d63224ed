#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// For programs without GoogleTest (the fuzz targets, the benchmarks): nothing
// here reports a failure but by aborting.
namespace TestSupport {

// A scratch file of its own in the temporary folder, named after Prefix,
// removed when the object ends (for a fuzz target: one file for the whole run).
class TScratchFile {
public:
  explicit TScratchFile(const std::string& Prefix) {
    std::string Template = (std::filesystem::temp_directory_path() / (Prefix + "XXXXXX")).string();
    const int Fd = mkstemp(Template.data());
    if (Fd == -1)
      std::abort();
    close(Fd);
    MPath = Template;
  }
  ~TScratchFile() { unlink(MPath.c_str()); }
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;

  const std::string& Path() const { return MPath; }

  // Replaces the file's contents by Size bytes from Data.
  void Write(const std::uint8_t* Data, std::size_t Size) const {
    std::ofstream Stream(MPath, std::ios::binary | std::ios::trunc);
    Stream.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  }

private:
  std::string MPath;
};

// A folder of its own in the temporary folder, named after Prefix, removed
// with its contents when the object ends (for a benchmark: one folder for the
// whole run, held in a static).
class TScratchFilesFolder {
public:
  explicit TScratchFilesFolder(const std::string& Prefix) {
    std::string Template = (std::filesystem::temp_directory_path() / (Prefix + "XXXXXX")).string();
    if (mkdtemp(Template.data()) == nullptr)
      std::abort();
    MPath = Template;
  }
  ~TScratchFilesFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(MPath, Ignored);
  }
  TScratchFilesFolder(const TScratchFilesFolder&) = delete;
  TScratchFilesFolder& operator=(const TScratchFilesFolder&) = delete;

  const std::filesystem::path& Path() const { return MPath; }
  std::filesystem::path operator/(const std::string& Name) const { return MPath / Name; }

private:
  std::filesystem::path MPath;
};

} // namespace TestSupport
