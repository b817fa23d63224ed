#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

// A fresh folder below the temporary folder, removed with everything in it.
class TTempFolder {
public:
  TTempFolder() {
    std::string Template = (std::filesystem::temp_directory_path() / "FaultpostXXXXXX").string();
    if (mkdtemp(Template.data()) == nullptr)
      ADD_FAILURE() << "mkdtemp failed";
    MPath = Template;
  }
  ~TTempFolder() {
    std::error_code Ignored;
    // Folders made read-only by a test must not stop the clean-up.
    for (auto It = std::filesystem::recursive_directory_iterator(MPath, Ignored);
         It != std::filesystem::recursive_directory_iterator(); It.increment(Ignored))
      std::filesystem::permissions(It->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, Ignored);
    std::filesystem::remove_all(MPath, Ignored);
  }
  // The folder's path, without a trailing "/".
  const std::string& Path() const { return MPath; }
  std::string operator/(const std::string& Name) const { return MPath + "/" + Name; }

private:
  std::string MPath;
};

inline std::string ReadFileBytes(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream Stream(Path, std::ios::binary | std::ios::trunc);
  Stream << Bytes;
}

// Sets or clears an environment variable for the life of the object.
class TEnvironmentVariable {
public:
  TEnvironmentVariable(const char* Name, const char* Value) : MName(Name) {
    const char* Old = std::getenv(Name);
    MHadValue = Old != nullptr;
    if (MHadValue)
      MOldValue = Old;
    if (Value != nullptr)
      setenv(Name, Value, 1);
    else
      unsetenv(Name);
  }
  TEnvironmentVariable(const char* Name, const std::string& Value)
      : TEnvironmentVariable(Name, Value.c_str()) {}
  ~TEnvironmentVariable() {
    if (MHadValue)
      setenv(MName, MOldValue.c_str(), 1);
    else
      unsetenv(MName);
  }

private:
  const char* MName;
  bool MHadValue;
  std::string MOldValue;
};
