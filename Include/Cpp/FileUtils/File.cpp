#include "Include/Cpp/FileUtils/File.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/PlatformOpens_p.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Platform/System/Files.h"

namespace FileUtils {

namespace {

constexpr std::int64_t CACHE_SIZE = 1024;
constexpr std::int64_t CACHED_READ_LIMIT = 512;
constexpr std::int64_t BUFFER_SIZE = 16384;
constexpr std::int64_t BUFFERED_WRITE_LIMIT = 8192;
// Moves go through a buffer of this size: small enough to stay in the
// processor's cache and to come from memory the process already has, where a
// larger one is fresh pages, each a fault, on every move.
constexpr std::int64_t CHUNK_SIZE = 262144;

// A copy between files tells its progress in pieces of this size.
constexpr std::int64_t COPY_PIECE_SIZE = 2097152;

// Whether the closed ranges [A1, A2] and [B1, B2] meet.
bool Meet(std::int64_t A1, std::int64_t A2, std::int64_t B1, std::int64_t B2) {
  return A1 <= B2 && B1 <= A2;
}

// A number as the messages write it.
std::string Decimal(std::int64_t Value) {
  return std::to_string(Value);
}

// Whether the file at Name carries no write permission; false for a missing
// one.
bool IsReadOnlyFile(const TFileName& Name) {
  bool ReadOnly = false;
  return Platform::IsReadOnly(Name.GetFileName(), ReadOnly) && ReadOnly;
}

// Position + n, held at the largest value instead of overflowing.
std::int64_t EndOf(std::int64_t Position, std::int64_t n) {
  std::int64_t End;
  return __builtin_add_overflow(Position, n, &End) ? LLONG_MAX : End;
}

} // namespace

class TFileImpl : public TCopyProtected {
public:
  TFileImpl(const TFileName& Name, TOpenMode OpenMode, TShareMode Share, TLinkAtName Link)
      : FileName(Name), ReadOnly(IsReadOnlyFile(Name)), Mode(OpenMode), Cache(new char[CACHE_SIZE]),
        WriteBuffer(new char[BUFFER_SIZE]) {
    if (ReadOnly && Mode != TOpenMode::READ)
      ReadOnlyError();
    // Reading never creates a file; the write modes create a missing one.
    Fd = Platform::OpenSharedFile(FileName.GetFileName(), AccessOfMode(Mode), SharingOfShare(Share),
                                  Mode != TOpenMode::READ ? Platform::TIfMissing::CREATE
                                                          : Platform::TIfMissing::FAIL,
                                  AtLink(Link));
    Opened();
  }

  // Holder's own open anew of its file, to read.
  TFileImpl(const TFileName& Name, const TFileImpl& Holder, TLinkAtName Link)
      : FileName(Name), ReadOnly(IsReadOnlyFile(Name)), Mode(TOpenMode::READ),
        Cache(new char[CACHE_SIZE]), WriteBuffer(new char[BUFFER_SIZE]) {
    if (Holder.Mode == TOpenMode::WRITE)
      InvalidOp("Not allowed to read from a file opened in WRITE mode.");
    Fd = Platform::OpenHeldFileAnew(Holder.Fd, FileName.GetFileName(), AtLink(Link));
    Opened();
  }

  ~TFileImpl() override {
    // A destructor cannot report, and raising here would overwrite the record
    // of an exception that may be on its way: Flush before closing tells of
    // a failure.
    WritePending();
    Platform::CloseFile(Fd);
  }

  static Platform::TAtLink AtLink(TLinkAtName Link) {
    return Link == TLinkAtName::FOLLOW ? Platform::TAtLink::FOLLOW : Platform::TAtLink::ITSELF;
  }

  // After the open: its failure raised, else the size and position taken.
  void Opened() {
    if (Fd == -1)
      SystemError();
    if (!Platform::GetFileEnd(Fd, Size)) {
      const int Error = errno;
      Platform::CloseFile(Fd);
      SystemError(Error);
    }
    Position = Mode == TOpenMode::WRITE ? Size : 0;
  }

  [[noreturn]] void InvalidOp(const std::string& Text, int Error = 0) {
    THROW_SYSTEM_EXCEPTION(
        EFileError, "Error occured using the file \"" + FileName.GetFileName() + "\". " + Text,
        "TFileImpl::InvalidOp", Error);
  }

  [[noreturn]] void ReadOnlyError() {
    THROW_EXCEPTION(EReadOnlyError, "Cannot write to a read-only file.",
                    "TFileImpl::ReadOnlyError");
  }

  // Raises the system's text for the call that failed just before, and its
  // number with it.
  [[noreturn]] void SystemError() { SystemError(errno); }
  [[noreturn]] void SystemError(int Error) {
    InvalidOp(Error != 0 ? TFileError(Error).Text() : std::string(), Error);
  }

  // The reason of the platform call that failed just before.
  TFileError Failed() { return TFileError::Last(); }

  // A read that got less than it asked for: the end of the file, or the
  // system's own error.
  [[noreturn]] void ReadError() {
    if (errno == 0)
      InvalidOp("Tried to read past end of file.");
    SystemError();
  }

  void CheckRead() {
    if (LockKey != 0)
      InvalidOp("The file object cannot be read from because it is locked.");
    if (Mode == TOpenMode::WRITE)
      InvalidOp("Not allowed to read from a file opened in WRITE mode.");
  }

  void CheckWrite() {
    if (LockKey != 0)
      InvalidOp("The file object cannot be written to because it is locked.");
    if (ReadOnly)
      ReadOnlyError();
    if (Mode == TOpenMode::READ)
      InvalidOp("Not allowed to write to a file opened in READ mode.");
  }

  void CheckCount(std::int64_t n) {
    if (n < 1)
      InvalidOp("n(" + Decimal(n) + ") out of bounds.");
  }

  void CheckPosition(std::int64_t Value) {
    if (Value < 0 || Value > Size)
      InvalidOp("Position(" + Decimal(Value) + ") out of bounds.");
  }

  void EmptyCache() { CacheStart = -1; }

  // Writes the pending bytes; false (errno set) when the system takes fewer,
  // and then they stay pending for a later flush.
  bool WritePending() {
    if (BufferStart == -1)
      return true;
    // The cache may hold the file's older bytes of the pending positions.
    EmptyCache();
    std::int64_t Done = 0;
    if (!Platform::WriteFileAt(Fd, BufferStart, WriteBuffer.get(), MUsedWriteBuffer, Done))
      return false;
    BufferStart = -1;
    MUsedWriteBuffer = 0;
    return true;
  }

  void FlushBuffer() {
    if (!WritePending())
      SystemError();
  }

  void DoRead(void* Buffer, std::int64_t n) {
    const std::int64_t End = EndOf(Position, n);
    if (BufferStart != -1 && Meet(Position, End, BufferStart, BufferStart + BUFFER_SIZE))
      FlushBuffer();
    std::int64_t Done = 0;
    if (CacheStart != -1 && Position >= CacheStart && End <= CacheStart + CACHE_SIZE) {
      std::memcpy(Buffer, Cache.get() + (Position - CacheStart), static_cast<size_t>(n));
    } else if (n < CACHED_READ_LIMIT && Position >= 0 && EndOf(Position, CACHE_SIZE) <= Size) {
      EmptyCache();
      if (!Platform::ReadFileAt(Fd, Position, Cache.get(), CACHE_SIZE, Done))
        ReadError();
      CacheStart = Position;
      std::memcpy(Buffer, Cache.get(), static_cast<size_t>(n));
    } else if (!Platform::ReadFileAt(Fd, Position, Buffer, n, Done)) {
      ReadError();
    }
    Position = End;
  }

  TResult<void> DoWrite(const void* Buffer, std::int64_t n) {
    const std::int64_t End = EndOf(Position, n);
    if (CacheStart != -1 && Meet(Position, End, CacheStart, CacheStart + CACHE_SIZE))
      EmptyCache();
    if (BufferStart != -1 && BufferStart + MUsedWriteBuffer == Position &&
        MUsedWriteBuffer + n < BUFFER_SIZE) {
      std::memcpy(WriteBuffer.get() + MUsedWriteBuffer, Buffer, static_cast<size_t>(n));
      MUsedWriteBuffer += static_cast<std::int32_t>(n);
    } else if (n < BUFFERED_WRITE_LIMIT && Position >= 0 && EndOf(Position, BUFFER_SIZE) <= Size) {
      FlushBuffer();
      BufferStart = Position;
      std::memcpy(WriteBuffer.get(), Buffer, static_cast<size_t>(n));
      MUsedWriteBuffer = static_cast<std::int32_t>(n);
    } else {
      FlushBuffer();
      // Space for an append is reserved before anything is written, so a
      // full disk leaves the file as it was. The size is taken from the file
      // itself: another holder sharing write access may have grown it.
      std::int64_t OldSize = Size;
      if (!Platform::GetFileEnd(Fd, OldSize))
        SystemError();
      // Written to a file without a name, the bytes would be lost unnoticed.
      if (!Platform::FileHasName(Fd))
        return Failed();
      const bool Grows = End > OldSize;
      if (Grows && !Platform::SetFileEnd(Fd, End))
        return Failed();
      std::int64_t Done = 0;
      if (!Platform::WriteFileAt(Fd, Position, Buffer, n, Done)) {
        const TFileError Reason = Failed();
        if (Grows)
          Platform::SetFileEnd(Fd, OldSize);
        return Reason;
      }
      if (!Platform::GetFileEnd(Fd, Size))
        SystemError();
    }
    Position = End;
    return TResult<void>::Done();
  }

  // Resizes after the checks; the system's reason when it refuses.
  TResult<void> DoSetSize(std::int64_t NewSize) {
    if (NewSize < Size) {
      if (CacheStart != -1 && CacheStart + CACHE_SIZE >= NewSize)
        EmptyCache();
      if (BufferStart != -1 && BufferStart + BUFFER_SIZE >= NewSize)
        FlushBuffer();
    }
    if (!Platform::SetFileEnd(Fd, NewSize))
      return Failed();
    Size = NewSize;
    if (Position > NewSize)
      Position = NewSize;
    return TResult<void>::Done();
  }

  // Empties the cache and writes the buffer where their windows reach
  // Position or beyond, before bytes there move.
  void ReleaseWindowsFrom(std::int64_t From) {
    if (CacheStart != -1 && CacheStart + CACHE_SIZE > From)
      EmptyCache();
    if (BufferStart != -1 && BufferStart + BUFFER_SIZE > From)
      FlushBuffer();
  }

  TFileName FileName;
  bool ReadOnly;
  TOpenMode Mode;
  int Fd = -1;
  std::int64_t Size = 0;
  std::int64_t Position = 0;
  int LockKey = 0;
  std::unique_ptr<char[]> Cache;
  std::int64_t CacheStart = -1;
  std::unique_ptr<char[]> WriteBuffer;
  std::int64_t BufferStart = -1;
  std::int32_t MUsedWriteBuffer = 0;
};

TFile::TFile(const TFileName& FileName, TOpenMode Mode, TShareMode Share, TLinkAtName Link)
    : MImpl(new TFileImpl(FileName, Mode, Share, Link)) {}

TFile::TFile(const TFileName& FileName, const TFile& Holder, TLinkAtName Link)
    : MImpl(new TFileImpl(FileName, *Holder.MImpl, Link)) {}

TFile::~TFile() = default;

std::int64_t TFile::GetSize() const {
  return MImpl->Size;
}

TFileName TFile::GetFileName() const {
  return MImpl->FileName;
}

void TFile::SetPosition(std::int64_t Position) {
  MImpl->CheckPosition(Position);
  MImpl->Position = Position;
}

TResult<void> TFile::SetSize(std::int64_t Size) {
  MImpl->CheckWrite();
  if (Size < 0)
    MImpl->InvalidOp("Size(" + Decimal(Size) + ") out of bounds.");
  return MImpl->DoSetSize(Size);
}

void TFile::Read(void* Buffer, std::int64_t n) {
  Progress::Heartbeat();
  MImpl->CheckRead();
  MImpl->CheckCount(n);
  MImpl->DoRead(Buffer, n);
}

void TFile::Read(std::int64_t Position, void* Buffer, std::int64_t n) {
  MImpl->Position = Position;
  Read(Buffer, n);
}

std::string TFile::ReadString(std::int64_t Position, std::int64_t n) {
  std::string Text;
  ReadString(Position, n, Text);
  return Text;
}

void TFile::ReadString(std::int64_t Position, std::int64_t n, std::string& Text) {
  Progress::Heartbeat();
  SetPosition(Position);
  MImpl->CheckCount(n);
  MImpl->CheckRead();
  // A count read from a damaged file must not size an allocation.
  if (n > MImpl->Size - Position)
    MImpl->InvalidOp("Tried to read past end of file.");
  Text.resize(static_cast<size_t>(n));
  MImpl->DoRead(Text.data(), n);
}

TResult<void> TFile::Write(const void* Buffer, std::int64_t n) {
  Progress::Heartbeat();
  MImpl->CheckWrite();
  MImpl->CheckCount(n);
  return MImpl->DoWrite(Buffer, n);
}

TResult<void> TFile::Write(std::int64_t Position, const void* Buffer, std::int64_t n) {
  MImpl->Position = Position;
  return Write(Buffer, n);
}

TResult<void> TFile::Write(std::int64_t Position, const std::string& Text) {
  return Write(Position, Text.data(), static_cast<std::int64_t>(Text.size()));
}

TResult<void> TFile::Insert(std::int64_t Position, std::int64_t n) {
  MImpl->CheckWrite();
  MImpl->CheckCount(n);
  MImpl->CheckPosition(Position);
  const std::int64_t OldSize = MImpl->Size;
  // Moving the tail reads it: refuse before the file has grown.
  if (MImpl->Mode == TOpenMode::WRITE && Position < OldSize)
    MImpl->InvalidOp("Not allowed to read from a file opened in WRITE mode.");
  if (n > LLONG_MAX - OldSize)
    return TFileError(EFBIG);
  MImpl->ReleaseWindowsFrom(Position);
  if (TResult<void> Grown = MImpl->DoSetSize(OldSize + n); !Grown)
    return Grown;
  if (Position < OldSize)
    Copy(Position, Position + n, OldSize - Position);
  MImpl->Position = Position;
  return TResult<void>::Done();
}

void TFile::Erase(std::int64_t Position, std::int64_t n) {
  MImpl->CheckWrite();
  MImpl->CheckCount(n);
  MImpl->CheckPosition(Position);
  if (n > MImpl->Size - Position)
    MImpl->InvalidOp("Trying to erase beyond end of file. Position=" + Decimal(Position) +
                     ", n=" + Decimal(n) + ", GetSize()=" + Decimal(MImpl->Size) + ".");
  MImpl->ReleaseWindowsFrom(Position);
  const std::int64_t Tail = MImpl->Size - Position - n;
  if (Tail > 0)
    Copy(Position + n, Position, Tail);
  if (const TResult<void> Cut = MImpl->DoSetSize(MImpl->Size - n); !Cut)
    MImpl->SystemError(Cut.Reason().Code());
  MImpl->Position = MImpl->Size;
}

void TFile::Copy(std::int64_t From, std::int64_t To, std::int64_t n) {
  MImpl->CheckWrite();
  MImpl->CheckCount(n);
  MImpl->CheckPosition(From);
  MImpl->CheckPosition(To);
  if (From != To) {
    // Refused before anything moves: the source runs past the end.
    if (n > MImpl->Size - From)
      MImpl->InvalidOp("Tried to read past end of file.");
    const std::int64_t Chunks = n / CHUNK_SIZE + (n % CHUNK_SIZE != 0 ? 1 : 0);
    const std::int64_t ArraySize = std::min(n, CHUNK_SIZE);
    std::unique_ptr<char[]> Array(new char[static_cast<size_t>(ArraySize)]);
    for (std::int64_t Chunk = 0; Chunk < Chunks; ++Chunk) {
      const std::int64_t Length = Chunk == Chunks - 1 ? n - (Chunks - 1) * CHUNK_SIZE : CHUNK_SIZE;
      // Backwards when moving towards the end, so overlapping ranges survive.
      const std::int64_t Offset = To < From ? Chunk * CHUNK_SIZE : n - Chunk * CHUNK_SIZE - Length;
      Read(From + Offset, Array.get(), Length);
      if (const TResult<void> Written = Write(To + Offset, Array.get(), Length); !Written)
        MImpl->SystemError(Written.Reason().Code());
      // Moved bytes are on their way to the device while the rest moves: a
      // later sync waits for less.
      StartWriting(To + Offset, Length);
    }
  }
  MImpl->Position = MImpl->Size;
}

void TFile::Flush() {
  MImpl->FlushBuffer();
  // What reached a file whose every name was removed (or that another file
  // replaced) is gone with it once it is closed.
  if (MImpl->Mode != TOpenMode::READ && !Platform::FileHasName(MImpl->Fd)) {
    if (errno != ENOENT)
      MImpl->SystemError();
    // The number goes with the text, as a write that finds the file gone
    // gives it.
    MImpl->InvalidOp(
        "The file was deleted or replaced while it was open, so what was written to it is lost.",
        ENOENT);
  }
}

bool TFile::HasName() const {
  return Platform::FileHasName(MImpl->Fd);
}

bool TFile::IsNamedBy(const TFileName& FileName) const {
  return Platform::NamesOpenFile(FileName.GetFileName(), MImpl->Fd, Platform::TAtLink::ITSELF);
}

std::optional<Platform::TFileIdentity> TFile::GetIdentity() const {
  Platform::TFileIdentity Identity;
  if (!Platform::GetOpenFileIdentity(MImpl->Fd, Identity))
    return std::nullopt;
  return Identity;
}

bool TFile::IsSharingEnforced() const {
  return Platform::SharingEnforced(MImpl->Fd);
}

void TFile::Sync() {
  Flush();
  if (!Platform::SyncFile(MImpl->Fd))
    MImpl->SystemError();
}

void TFile::StartWriting(std::int64_t Position, std::int64_t n) {
  // Bytes still in the write buffer wait for the next flush.
  Platform::StartWritingRange(MImpl->Fd, Position, n);
}

int TFile::Lock() {
  if (MImpl->LockKey != 0)
    MImpl->InvalidOp("The file is already locked.");
  static bool Seeded = false;
  if (!Seeded) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    Seeded = true;
  }
  int Key;
  do {
    Key = std::rand();
  } while (Key == 0); // 0 marks the unlocked state
  MImpl->LockKey = Key;
  return Key;
}

void TFile::Unlock(int Key) {
  if (Key != MImpl->LockKey)
    MImpl->InvalidOp("Keys doesn't match.");
  MImpl->LockKey = 0;
}

TResult<void> CopyFileData(TFile& Source, std::int64_t From, TFile& Destination, std::int64_t To,
                           std::int64_t n, const std::function<void(std::int64_t)>& Copied) {
  ASSERT(&Source != &Destination);
  TFileImpl& In = *Source.MImpl;
  TFileImpl& Out = *Destination.MImpl;
  In.CheckRead();
  Out.CheckWrite();
  if (n < 0)
    Out.InvalidOp("n(" + Decimal(n) + ") out of bounds.");
  In.CheckPosition(From);
  Out.CheckPosition(To);
  if (n > In.Size - From)
    In.InvalidOp("Tried to read past end of file.");
  // The kernel copies what the files hold: pending bytes go there first, and
  // what the destination has cached of its old bytes goes.
  In.FlushBuffer();
  Out.FlushBuffer();
  Out.EmptyCache();
  if (!Platform::FileHasName(Out.Fd))
    return Out.Failed();
  const std::int64_t End = EndOf(To, n);
  if (End > Out.Size) {
    if (TResult<void> Grown = Out.DoSetSize(End); !Grown)
      return Grown;
  }
  for (std::int64_t Offset = 0; Offset < n;) {
    const std::int64_t Piece = std::min(n - Offset, COPY_PIECE_SIZE);
    std::int64_t Done = 0;
    const bool Whole =
        Platform::CopyFileRange(In.Fd, From + Offset, Out.Fd, To + Offset, Piece, Done);
    Offset += Done;
    if (!Whole) {
      // The source ended early: it shrank under us.
      if (errno == 0)
        In.InvalidOp("Tried to read past end of file.");
      return Out.Failed();
    }
    if (Copied)
      Copied(Piece);
  }
  In.Position = From + n;
  Out.Position = End;
  return TResult<void>::Done();
}

} // namespace FileUtils
