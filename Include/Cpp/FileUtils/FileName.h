#pragma once

#include <string>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace FileUtils {

DECLARE_EXCEPTION_CLASS(EInvalidFileName, "FileUtils::EInvalidFileName");

class TFileNameImpl;

// The name of a file or folder, kept as folder (ending in "/"), base name and
// extension (without its dot) and the full path built from them. A path the
// file system cannot take is refused with EInvalidFileName, and the object
// then keeps the path it had. Equality is byte-exact; the order ignores ASCII
// case and breaks ties byte by byte, so names that differ in case only stay
// two keys of a set.
class TFileName {
public:
  TFileName();
  TFileName(const TFileName& Other);
  TFileName(const char* FileName);
  TFileName(const std::string& FileName);
  ~TFileName();

  TFileName& operator=(const TFileName& Other);

  TFileName& SetFileName(const char* FileName);
  TFileName& SetFileName(const std::string& FileName);

  // Appends "/" to a folder that is not empty and does not end in one.
  void SetFolder(const std::string& Folder);
  void SetName(const std::string& Name);
  // One leading "." is dropped.
  void SetExtension(const std::string& Extension);

  std::string GetFileName() const;
  // The full path, valid until the next change of this object.
  const char* c_str() const;
  std::string GetFolder() const;
  std::string GetName() const;
  std::string GetExtension() const;
  // The name and, when there is one, "." and the extension: the full path
  // without its folder.
  std::string GetNameWithExtension() const;
  // There are no drives: always empty.
  std::string GetDrive() const;
  bool IsEmpty() const;

private:
  friend bool operator==(const TFileName& Left, const TFileName& Right);
  friend bool operator<(const TFileName& Left, const TFileName& Right);
  Memory::TImplPointer<TFileNameImpl> MImpl;
};

bool operator==(const TFileName& Left, const TFileName& Right);
bool operator<(const TFileName& Left, const TFileName& Right);

} // namespace FileUtils
