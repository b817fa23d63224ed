#pragma once

#include "Platform/System/Files.h"

namespace FileUtils {

// The platform's access for an open mode: 0 read, 1 write, any other both.
inline unsigned AccessOfMode(int Mode) {
  return Mode == 0   ? Platform::ACCESS_READ
         : Mode == 1 ? Platform::ACCESS_WRITE
                     : Platform::ACCESS_READ | Platform::ACCESS_WRITE;
}

// The platform's sharing for a sharing mode: 0 none, 1 read, 2 write, any
// other both. Deletion is never shared.
inline unsigned SharingOfShare(int Share) {
  return Share == 0   ? Platform::SHARE_NONE
         : Share == 1 ? Platform::SHARE_READ
         : Share == 2 ? Platform::SHARE_WRITE
                      : Platform::SHARE_READ | Platform::SHARE_WRITE;
}

} // namespace FileUtils
