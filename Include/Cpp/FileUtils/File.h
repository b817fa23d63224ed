#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FileUtils/FileError.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/Result.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"
#include "Platform/System/FileIdentity.h"

namespace FileUtils {

DECLARE_EXCEPTION_CLASS(EFileError, "FileUtils::EFileError");
DECLARE_EXCEPTION_CLASS(EReadOnlyError, "FileUtils::EReadOnlyError");

class TFileImpl;

// What a holder of an open file does with it.
enum class TOpenMode { READ, WRITE, READ_WRITE };
// What a holder lets other holders do with the file while it holds it.
enum class TShareMode { NONE, READ, WRITE, READ_WRITE };
// A symbolic link at the name of a file that is opened: followed to the file
// it leads to, or refused (the open fails with the system's ELOOP).
enum class TLinkAtName { FOLLOW, REFUSE };

// One open file with 64-bit sizes and positions. Short reads go through a
// 1024-byte cache and short writes are collected in a 16384-byte buffer;
// Insert, Erase and Copy open, close and move byte ranges inside the file.
//
// Mode: OPEN_READ, OPEN_WRITE, OPEN_READ_WRITE. Reading opens only an
// existing file; the write modes create a missing one empty. Share, what
// other holders may do meanwhile: SHARE_NONE, SHARE_READ, SHARE_WRITE,
// SHARE_READ_WRITE. A conflicting holder, in this process or another, makes
// the open fail.
//
// Errors raise EFileError ("Error occured using the file "<name>". <text>"),
// which carries the system's error number where the system gave one;
// writing to a read-only file raises EReadOnlyError. A call that can fail for
// want of room gives a result that carries the system's reason.
class TFile : public TCopyProtected {
public:
  // The values of Mode and Share.
  static constexpr TOpenMode OPEN_READ = TOpenMode::READ;
  static constexpr TOpenMode OPEN_WRITE = TOpenMode::WRITE;
  static constexpr TOpenMode OPEN_READ_WRITE = TOpenMode::READ_WRITE;
  static constexpr TShareMode SHARE_NONE = TShareMode::NONE;
  static constexpr TShareMode SHARE_READ = TShareMode::READ;
  static constexpr TShareMode SHARE_WRITE = TShareMode::WRITE;
  static constexpr TShareMode SHARE_READ_WRITE = TShareMode::READ_WRITE;

  TFile(const TFileName& FileName, TOpenMode Mode, TShareMode Share,
        TLinkAtName Link = TLinkAtName::FOLLOW);
  // Opens to read, anew by FileName (a symbolic link there taken as Link
  // says), the file that Holder, opened to read, holds: a new open, which a
  // file system that checks its cache only at an open (FUSE, network
  // clients) reads afresh, where Holder may still give the bytes that its
  // own open found. Holder's sharing lets it in, whatever Holder refuses
  // others; it refuses nothing itself. Raises EFileError where FileName
  // names no file, or another one than Holder's (ESTALE).
  TFile(const TFileName& FileName, const TFile& Holder, TLinkAtName Link);
  // Writes the pending buffer (quietly: call Flush to learn of a failure)
  // and closes the file.
  ~TFile() override;

  std::int64_t GetSize() const;
  TFileName GetFileName() const;
  // 0 to GetSize().
  void SetPosition(std::int64_t Position);
  // Cuts or grows the file; growth reserves the space, so a full disk fails
  // (IsDiskFull) with size and position unchanged.
  TResult<void> SetSize(std::int64_t Size);

  void Read(void* Buffer, std::int64_t n);
  void Read(std::int64_t Position, void* Buffer, std::int64_t n);
  std::string ReadString(std::int64_t Position, std::int64_t n);
  // The same bytes into Text, whose memory serves again: a reader of many
  // pieces in a row allocates for the longest only.
  void ReadString(std::int64_t Position, std::int64_t n, std::string& Text);

  // Fails when the system took fewer than n bytes: the file is cut back to
  // its former size and the position stays. Fails (ENOENT) too when a write
  // that goes to the file at once finds that the file lost its last name.
  TResult<void> Write(const void* Buffer, std::int64_t n);
  TResult<void> Write(std::int64_t Position, const void* Buffer, std::int64_t n);
  TResult<void> Write(std::int64_t Position, const std::string& Text);

  // Opens a gap of n bytes at Position (the gap keeps old bytes); fails when
  // the file cannot grow.
  TResult<void> Insert(std::int64_t Position, std::int64_t n);
  // Removes n bytes at Position; the position goes to the new end.
  void Erase(std::int64_t Position, std::int64_t n);
  // Copies n bytes from From to To; the ranges may overlap. The position goes
  // to the end of the file.
  void Copy(std::int64_t From, std::int64_t To, std::int64_t n);
  // Writes the pending buffer; raises EFileError when the system takes less,
  // or when a file open for writing has lost its last name (another program
  // deleted or replaced it), so what was written to it is lost.
  void Flush();
  // Whether the file still has a name in a folder: false once every name it
  // had was removed or another file was renamed over it.
  bool HasName() const;
  // Whether FileName itself (a symbolic link is not followed) names this
  // file.
  bool IsNamedBy(const TFileName& FileName) const;
  // Which file this is, as it is now (FileUtils::GetFileIdentity); none
  // where the system cannot tell.
  std::optional<Platform::TFileIdentity> GetIdentity() const;
  // Whether Share keeps other holders out as it says: false where the file
  // system takes no locks, so that any other program opens the file.
  bool IsSharingEnforced() const;
  // Flushes, then has the system write the file's data through to the
  // device; raises EFileError when it cannot.
  void Sync();
  // Has the system start writing the n bytes at Position to the device
  // without waiting for them, so that a later Sync waits for less. Only a
  // hint: what fails is left to Sync.
  void StartWriting(std::int64_t Position, std::int64_t n);

  // Keeps every other user of this object from reading and writing until
  // Unlock with the returned key (never 0).
  int Lock();
  void Unlock(int Key);

private:
  friend TResult<void> CopyFileData(TFile& Source, std::int64_t From, TFile& Destination,
                                    std::int64_t To, std::int64_t n,
                                    const std::function<void(std::int64_t)>& Copied);
  Memory::TImplPointer<TFileImpl> MImpl;
};

// The one copy from file to file: n bytes from From in Source to To in
// Destination, two different objects. The kernel copies where it can
// (nothing passes through this process; a file system that shares blocks
// makes a reflink), else they go through a buffer. Room for a copy that
// grows Destination is reserved first, so a full disk fails before anything
// is copied. Copied, when given, hears of every piece (at most 2 MiB) that
// arrived. Fails when the copy breaks off (a full disk: IsDiskFull);
// Destination then holds the pieces that arrived. Source is left at From + n
// and Destination at To + n.
TResult<void> CopyFileData(TFile& Source, std::int64_t From, TFile& Destination, std::int64_t To,
                           std::int64_t n, const std::function<void(std::int64_t)>& Copied = {});

} // namespace FileUtils
