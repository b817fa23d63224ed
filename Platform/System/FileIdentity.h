#pragma once

#include <cstdint>
#include <string>

// Which file a name stands for at a moment, as far as a look can tell: the
// file itself (its device and inode) and the state of its contents (size,
// last modification and last change). A question put to the user about "the
// file there" is about that file; another one at the name, or the same one
// written meanwhile, is no longer it.
//
// The times are kept at the file system's full resolution. The change time
// is what catches a rewrite that leaves size and modification time as they
// were: no writer can set it (one that puts the modification time back
// changes it by that), and it moves on with every write and every change of
// the file's permissions or names. So a change of the record alone (an
// attribute, a hard link, the mode) makes the file another one to a look
// here: a caller that knows the bytes it agreed to tells the two apart
// (FileUtils::DigestContents).
namespace Platform {

struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;
  std::int64_t ChangedSeconds = 0;
  std::int64_t ChangedNanoseconds = 0;

  bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file at Path, symbolic links followed; false with
// errno when there is none.
bool GetFileIdentity(const std::string& Path, TFileIdentity& Identity);
// The identity of the file at Path itself, a symbolic link taken as itself.
bool GetNameIdentity(const std::string& Path, TFileIdentity& Identity);
// The identity of the open file Fd.
bool GetOpenFileIdentity(int Fd, TFileIdentity& Identity);

} // namespace Platform
