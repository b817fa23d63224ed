#pragma once

#include <cstdint>
#include <optional>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Platform/System/FileIdentity.h"

// What a file held, kept beside its identity: a file whose record changed
// (an attribute, a name, its mode or owner set, or an identical copy put in
// its place) while its bytes stayed is told from one that was written.
namespace FileUtils {

// A file's contents as far as chance tells them apart: their size and a
// 128-bit hash of their bytes.
struct TContentsDigest {
  std::int64_t Size = 0;
  std::uint64_t Hash[2] = {};

  bool operator==(const TContentsDigest&) const = default;
};

// The digest of File's contents, read once from the start in pieces, where
// File is Identity (that file, unchanged) before the reading and after it,
// so that the bytes read are Identity's; none where it is not, or where it
// cannot be read.
std::optional<TContentsDigest> DigestContents(TFile& File, const Platform::TFileIdentity& Identity);
// The same of the file at FileName (a symbolic link followed), where it is
// Identity: read through Open where that is the file there (a holder of it
// that another open would be refused by, as a window's lock), else opened
// for reading.
std::optional<TContentsDigest> DigestContentsAt(const TFileName& FileName,
                                                const Platform::TFileIdentity& Identity,
                                                TFile* Open = nullptr);

} // namespace FileUtils
