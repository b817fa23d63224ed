#pragma once

#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/Result.h"

// Files kept open, without reading or writing them, so that other programs
// find them as the hold says: in use, or not to be deleted.
namespace FileUtils {

// A file kept open while the hold lives, until Release; each kind of hold
// below says how it holds.
class TFileHold {
public:
  TFileHold(const TFileHold&) = delete;
  TFileHold& operator=(const TFileHold&) = delete;
  void Release();
  // Whether FileName (a symbolic link followed) names the file held now.
  bool Holds(const TFileName& FileName) const;

protected:
  TFileHold() = default;
  ~TFileHold();
  // Keeps the descriptor Fd (-1: none); whether something is held.
  bool Keep(int Fd);

private:
  int MFd = -1;
};

// How a TOverwriteHold holds its file.
enum class TOverwriteHeld {
  // Not at all: the file is missing, read-only or held by another.
  NOT,
  // Alone: no other holder gets in until Release.
  ALONE,
  // Open, but its file system takes no locks, so that nobody is kept out
  // and another holder's lock cannot be seen. (Either way a replacement
  // given the hold replaces only the file held, as it was when held:
  // TAgreedTarget.)
  UNENFORCED,
};

// Asks CanOverwriteFile's question of an existing file and keeps the answer
// true while it lives: the file stays open alone for reading and writing, so
// no other holder (another editor's lock) gets in until Release, where the
// file system takes locks.
class TOverwriteHold : public TFileHold {
public:
  // Holds FileName, letting go of what was held before.
  TOverwriteHeld Hold(const TFileName& FileName);
  // The file held as it was when it was taken: a replacement given the hold
  // (TAgreedTarget::Held) replaces it only as it was then.
  const TFileIdentity& HeldAs() const { return MHeldAs; }
  // After a Hold that held nothing: the system's reason (IsSharingViolation
  // where another holds the file, IsFolder where a folder is at the name).
  const TFileError& Refused() const { return MRefused; }

private:
  TFileIdentity MHeldAs;
  TFileError MRefused;
};

// Keeps a file from being deleted while it lives, without reading or
// writing it and letting every open in. A work copy is held so from its
// making until the project on it has opened it: a starting editor removes
// the work copies that no running editor holds.
class TDeletionHold : public TFileHold {
public:
  // Holds FileName, letting go of what was held before; the reason when it
  // cannot be held.
  TResult<void> Hold(const TFileName& FileName);
};

} // namespace FileUtils
