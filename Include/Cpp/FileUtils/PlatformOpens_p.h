#pragma once

// The file library's own passage to the platform's opens: its rooms use it,
// no caller of the library does.

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileError.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/Result.h"
#include "Platform/System/Files.h"

namespace FileUtils {

// The platform's access for an open mode.
inline unsigned AccessOfMode(TOpenMode Mode) {
  switch (Mode) {
  case TOpenMode::READ:
    return Platform::ACCESS_READ;
  case TOpenMode::WRITE:
    return Platform::ACCESS_WRITE;
  case TOpenMode::READ_WRITE:
    break;
  }
  return Platform::ACCESS_READ | Platform::ACCESS_WRITE;
}

// The platform's sharing for a sharing mode. Deletion is never shared.
inline unsigned SharingOfShare(TShareMode Share) {
  switch (Share) {
  case TShareMode::NONE:
    return Platform::SHARE_NONE;
  case TShareMode::READ:
    return Platform::SHARE_READ;
  case TShareMode::WRITE:
    return Platform::SHARE_WRITE;
  case TShareMode::READ_WRITE:
    break;
  }
  return Platform::SHARE_READ | Platform::SHARE_WRITE;
}

// The descriptor of the existing file opened as CanOpenFile asks, or the
// reason it does not open (a read-only file refuses a writer as lack of
// permission would). Creates nothing.
TResult<int> OpenExisting(const TFileName& FileName, TOpenMode Mode, TShareMode Share);

} // namespace FileUtils
