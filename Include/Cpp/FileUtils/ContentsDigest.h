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
// The same of the file at FileName, where it is Identity there (a symbolic
// link at the name followed or refused as Link says) from before the
// reading to after it, read by an open of its own, so that a file system
// that checks its cache only at an open (FUSE, network clients) gives the
// bytes there now: where Holder holds that file (a window's lock, by which
// another open of it would be refused), as Holder's own open anew
// (TFile(FileName, *Holder, Link)), else opened for reading.
std::optional<TContentsDigest> DigestContentsAt(const TFileName& FileName,
                                                const Platform::TFileIdentity& Identity,
                                                const TFile* Holder = nullptr,
                                                TLinkAtName Link = TLinkAtName::FOLLOW);
// Whether the file at FileName, where it is Identity, holds the bytes that
// Known was made of (DigestContentsAt, with Holder and Link as there): read
// only where its size is Known's, so that no more is read than the caller
// knew.
bool HoldsContents(const TFileName& FileName, const Platform::TFileIdentity& Identity,
                   const TContentsDigest& Known, const TFile* Holder = nullptr,
                   TLinkAtName Link = TLinkAtName::FOLLOW);

} // namespace FileUtils
