#include "Include/Cpp/FileUtils/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "Include/Cpp/Errors/Require.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/PlatformOpens_p.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/Files.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Process.h"

namespace FileUtils {

namespace {

[[noreturn]] void InvalidOp(const std::string& Message) {
  TRACK("InvalidOp");
  THROW_EXCEPTION(EFileUtilsError, Message, "InvalidOp");
}

void CheckExists(const TFileName& FileName) {
  if (!FileExists(FileName))
    InvalidOp("File \"" + FileName.GetFileName() + "\" doesn't exist.");
}

bool HasParentDirectory(const TFileName& Path) {
  std::string Folder = Path.GetFolder();
  if (!Folder.empty() && Folder.back() == '/')
    Folder.pop_back();
  // "/" and a bare relative folder have no parent to create.
  const std::string::size_type Slash = Folder.rfind('/');
  return Slash != std::string::npos && Slash > 0;
}

TFileName ParentDirectory(const TFileName& Path) {
  ASSERT(HasParentDirectory(Path));
  std::string Folder = Path.GetFolder();
  Folder.pop_back();
  TFileName Parent;
  Parent.SetFolder(Folder.substr(0, Folder.rfind('/') + 1));
  return Parent;
}

TFileName FolderName(const std::string& Folder) {
  TFileName Result;
  Result.SetFolder(Folder);
  return Result;
}

// The copy's progress counts 5 ticks per byte: one for reserving the size,
// two for reading and two for writing. Ticks are 32-bit, so a large file
// counts one tick per Unit of that weight.
class TCopyProgress {
public:
  TCopyProgress(Memory::TShared<Progress::TProgress> Progress, std::int64_t Size)
      : MProgress(Progress), MUnit(UnitOf(Size)),
        MLevel(*Progress, static_cast<std::uint32_t>(5 * static_cast<std::uint64_t>(Size) / MUnit),
               "Copying file") {}

  void Advance(std::int64_t Weight) {
    MWeight += static_cast<std::uint64_t>(Weight);
    const std::uint64_t Ticks = MWeight / MUnit;
    if (Ticks > MTicks) {
      MProgress->Advance(static_cast<std::uint32_t>(Ticks - MTicks));
      MTicks = Ticks;
    }
  }

  void End() { MLevel.End(); }

private:
  static std::uint64_t UnitOf(std::int64_t Size) {
    const std::uint64_t Weight = 5 * static_cast<std::uint64_t>(Size);
    return std::max<std::uint64_t>(1, (Weight + UINT32_MAX - 1) / UINT32_MAX);
  }

  Memory::TShared<Progress::TProgress> MProgress;
  std::uint64_t MUnit = 1;
  Progress::TProgressLevel MLevel;
  std::uint64_t MWeight = 0;
  std::uint64_t MTicks = 0;
};

} // namespace

bool FileExists(const TFileName& FileName) {
  TRACK("FileExists");
  return Platform::Exists(FileName.GetFileName());
}

bool NameExists(const TFileName& FileName) {
  return Platform::NameExists(FileName.GetFileName());
}

bool FolderExists(const std::string& Folder) {
  return !Folder.empty() && Platform::Exists(Folder.back() == '/' ? Folder : Folder + "/");
}

bool GetCurrentFolder(std::string& Folder) {
  return Platform::GetCurrentFolder(Folder);
}

bool IsRegularFile(const TFileName& FileName) {
  return Platform::IsRegularFile(FileName.GetFileName());
}

bool PathExists(const TFileName& FileName) {
  TRACK("PathExists");
  const std::string Folder = FileName.GetFolder();
  return Folder.empty() || Platform::Exists(Folder);
}

TResult<int> OpenExisting(const TFileName& FileName, TOpenMode Mode, TShareMode Share) {
  const std::string Path = FileName.GetFileName();
  bool ReadOnly = false;
  // Permission bits do not stop every user (root) from writing: read-only
  // files refuse writers here as TFile does.
  if (Mode != TOpenMode::READ && Platform::IsReadOnly(Path, ReadOnly) && ReadOnly)
    return TFileError(EACCES);
  const int Fd = Platform::OpenSharedFile(Path, AccessOfMode(Mode), SharingOfShare(Share),
                                          Platform::TIfMissing::FAIL);
  if (Fd == -1)
    return TFileError::Last();
  return Fd;
}

TResult<void> CanOpenFile(const TFileName& FileName, TOpenMode Mode, TShareMode Share) {
  TRACK("CanOpenFile");
  const TResult<int> Fd = OpenExisting(FileName, Mode, Share);
  if (!Fd)
    return Fd.Reason();
  Platform::CloseFile(*Fd);
  return TResult<void>::Done();
}

bool CanOverwriteFile(const TFileName& FileName) {
  TRACK("CanOverwriteFile");
  return !FileExists(FileName) || CanOpenFile(FileName, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
}

TResult<void> MayWriteFile(const TFileName& FileName) {
  TRACK("MayWriteFile");
  if (!Platform::MayWriteFile(FileName.GetFileName()))
    return TFileError::Last();
  return TResult<void>::Done();
}

std::optional<TFileIdentity> GetFileIdentity(const TFileName& FileName) {
  TFileIdentity Identity;
  if (!Platform::GetFileIdentity(FileName.GetFileName(), Identity))
    return std::nullopt;
  return Identity;
}

std::optional<TFileIdentity> GetNameIdentity(const TFileName& FileName) {
  TFileIdentity Identity;
  if (!Platform::GetNameIdentity(FileName.GetFileName(), Identity))
    return std::nullopt;
  return Identity;
}

TResult<TFileIdentity> GetFolderIdentity(const std::string& Folder) {
  TFileIdentity Identity;
  // A name that ends in "/" is looked at only as a folder.
  const std::string Path = Folder.empty() ? std::string("./") : Folder;
  if (!Platform::GetFileIdentity(Path.back() == '/' ? Path : Path + "/", Identity))
    return TFileError::Last();
  return Identity;
}

TResult<TNameKind> GetNameKind(const TFileName& FileName) {
  Platform::TNameKind Kind = Platform::TNameKind::NOTHING;
  if (!Platform::GetNameKind(FileName.GetFileName(), Kind))
    return TFileError::Last();
  switch (Kind) {
  case Platform::TNameKind::NOTHING:
    return TNameKind::NOTHING;
  case Platform::TNameKind::REGULAR_FILE:
    return TNameKind::REGULAR_FILE;
  case Platform::TNameKind::FOLDER:
    return TNameKind::FOLDER;
  case Platform::TNameKind::SYMBOLIC_LINK:
    return TNameKind::SYMBOLIC_LINK;
  case Platform::TNameKind::PIPE:
    return TNameKind::PIPE;
  case Platform::TNameKind::DEVICE:
    return TNameKind::DEVICE;
  case Platform::TNameKind::SOCKET:
    break;
  }
  return TNameKind::SOCKET;
}

std::int64_t FileSize(const TFileName& FileName) {
  TRACK("FileSize");
  TFile File(FileName, TFile::OPEN_READ, TFile::SHARE_READ);
  return File.GetSize();
}

void ClearReadOnlyAttribute(const TFileName& FileName) {
  TRACK("ClearReadOnlyAttribute");
  CheckExists(FileName);
  Platform::SetReadOnly(FileName.GetFileName(), false);
}

bool IsFileReadOnly(const TFileName& FileName) {
  TRACK("IsFileReadOnly");
  CheckExists(FileName);
  bool ReadOnly = false;
  return Platform::IsReadOnly(FileName.GetFileName(), ReadOnly) && ReadOnly;
}

void SetHiddenAttribute(const TFileName& FileName) {
  TRACK("SetHiddenAttribute");
  CheckExists(FileName);
  Platform::SetHidden(FileName.GetFileName());
}

bool SetFileReadOnly(const TFileName& FileName, bool ReadOnly) {
  TRACK("SetFileReadOnly");
  return Platform::SetReadOnly(FileName.GetFileName(), ReadOnly);
}

TResult<void> CreateNewFile(const TFileName& FileName) {
  TRACK("CreateNewFile");
  if (Platform::CreateNewFile(FileName.GetFileName(), Platform::TPrivacy::PRIVATE))
    return TResult<void>::Done();
  return TFileError::Last();
}

TResult<void> RenameFile(const TFileName& From, const TFileName& To) {
  TRACK("RenameFile");
  if (Platform::RenameFile(From.GetFileName(), To.GetFileName()))
    return TResult<void>::Done();
  return TFileError::Last();
}

namespace {

TResult<void> DeleteName(const std::string& Path) {
  // The name itself is what goes: a link whose target is missing, or a loop
  // of links, exists although nothing can be reached through it.
  if (!Platform::NameExists(Path))
    return TResult<void>::Done();
  // Removing a link leaves its target alone, permissions included. A file
  // that someone else removed meanwhile is no error.
  if (!Platform::IsSymbolicLink(Path))
    Platform::SetReadOnly(Path, false);
  if (Platform::DeleteSharedFile(Path))
    return TResult<void>::Done();
  const TFileError Reason = TFileError::Last();
  if (!Platform::NameExists(Path))
    return TResult<void>::Done();
  return Reason;
}

} // namespace

bool DeleteFile(const TFileName& FileName) {
  TRACK("DeleteFile");
  return static_cast<bool>(DeleteName(FileName.GetFileName()));
}

TResult<void> TryDeleteFile(const TFileName& FileName) {
  TRACK("TryDeleteFile");
  return DeleteName(FileName.GetFileName());
}

// The message of a failed check below is read right after the failed call,
// while the system's reason stands. The checks name their condition "false",
// as the reports that users send have always shown it.
TFileName GetLocalAppDataFolder() {
  std::string Folder;
  REQUIRE(Platform::GetLocalAppDataFolder(Folder), "false", Exceptions::GetLastErrorText(),
          "GetLocalAppDataFolder");
  return FolderName(Folder);
}

TFileName GetTemporaryFolder() {
  return FolderName(Platform::GetTemporaryFolder());
}

TFileName GetMyDocumentsFolder() {
  std::string Folder;
  REQUIRE(Platform::GetDocumentsFolder(Folder), "false", Exceptions::GetLastErrorText(),
          "GetMyDocumentsFolder");
  return FolderName(Folder);
}

TFileName GetProgramFolder() {
  const std::vector<std::string> Arguments = Platform::GetCommandLineArguments();
  std::string Program = Arguments.empty() ? std::string() : Arguments.front();
  if (Program.find('/') == std::string::npos)
    Program = Platform::GetOwnExecutablePath();
  REQUIRE(!Program.empty(), "false", "The program's own path is unknown.", "GetProgramFolder");
  std::string Folder = Program.substr(0, Program.rfind('/') + 1);
  if (Folder.front() != '/') {
    std::string Current;
    const bool Told = Platform::GetCurrentFolder(Current);
    REQUIRE(Told, "false", std::generic_category().message(errno), "GetProgramFolder");
    Folder = Current + Folder;
  }
  return FolderName(Folder);
}

TResult<void> CopyWholeFile(TFile& Source, TFile& Destination,
                            Memory::TShared<Progress::TProgress> Progress) {
  TRACK("CopyWholeFile");
  const std::int64_t Size = Source.GetSize();
  // A failed copy leaves the level by the guard's way out.
  TCopyProgress Ticks(Progress, Size);
  TResult<void> Copied = Destination.SetSize(Size);
  if (Copied) {
    Ticks.Advance(Size);
    // Reading and writing a piece weigh four ticks a byte.
    Copied = CopyFileData(Source, 0, Destination, 0, Size,
                          [&](std::int64_t Piece) { Ticks.Advance(4 * Piece); });
  }
  if (!Copied)
    return Copied.Reason().Code() != 0 ? Copied.Reason() : TFileError(EIO);
  // Written here, where a failure can still be reported.
  Destination.Flush();
  Ticks.End();
  return TResult<void>::Done();
}

TResult<void> CopyFile(const TFileName& Source, const TFileName& Destination,
                       Memory::TShared<Progress::TProgress> Progress) {
  TRACK("FileUtils::CopyFile");
  if (!FileExists(Source))
    InvalidOp("The file \"" + Source.GetFileName() + "\" does not exist.");
  TFile SourceFile(Source, TFile::OPEN_READ, TFile::SHARE_READ);
  if (FileExists(Destination))
    InvalidOp("The file \"" + Destination.GetFileName() + "\" already exists.");
  if (!PathExists(Destination))
    InvalidOp("The path \"" + Destination.GetFolder() + "\" doesn't exists.");
  // Claiming the name exclusively makes sure that a failed copy removes only
  // a file of its own.
  if (!Platform::CreateNewFile(Destination.GetFileName(), Platform::TPrivacy::BY_UMASK)) {
    if (TFileError::Last().AlreadyExists())
      InvalidOp("The file \"" + Destination.GetFileName() + "\" already exists.");
    // Raises the system's reason.
    TFile Failing(Destination, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  }
  try {
    // The destination is closed before a failed copy removes it.
    TResult<void> Copied = [&] {
      TFile DestinationFile(Destination, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
      return CopyWholeFile(SourceFile, DestinationFile, Progress);
    }();
    if (!Copied)
      Platform::DeleteSharedFile(Destination.GetFileName());
    return Copied;
  } catch (...) {
    Platform::DeleteSharedFile(Destination.GetFileName());
    throw;
  }
}

namespace {

// Why making Folder failed, from the making's own reason Made; none when
// another process made it meanwhile, which is as good. Something else at the
// name is told as what it is: not a folder.
TFileError FolderRefusal(const TFileError& Made, const std::string& Folder) {
  if (!Made.AlreadyExists())
    return Made;
  return Platform::Exists(Folder) ? TFileError() : TFileError(ENOTDIR);
}

} // namespace

void CreateDirectory(const TFileName& FileName) {
  TRACK("CreateDirectory");
  if (PathExists(FileName))
    return;
  const TFileName Folder = FolderName(FileName.GetFolder());
  if (HasParentDirectory(Folder))
    CreateDirectory(ParentDirectory(Folder));
  if (Platform::CreateFolder(Folder.GetFolder(), Platform::TPrivacy::BY_UMASK))
    return;
  const TFileError Refused = FolderRefusal(TFileError::Last(), Folder.GetFolder());
  if (Refused.Code() == 0)
    return;
  TRACK("InvalidOp");
  THROW_SYSTEM_EXCEPTION(EFileUtilsError,
                         "Was not able to create the directory '" + Folder.GetFolder() + "'.",
                         "InvalidOp", Refused.Code());
}

TResult<void> CreatePrivateFolder(const TFileName& FileName) {
  const std::string Folder = FileName.GetFolder();
  if (Platform::Exists(Folder) || Platform::CreateFolder(Folder, Platform::TPrivacy::PRIVATE))
    return TResult<void>::Done();
  const TFileError Refused = FolderRefusal(TFileError::Last(), Folder);
  if (Refused.Code() == 0)
    return TResult<void>::Done();
  return Refused;
}

std::string NamingUsersFile(std::string Text, const TFileName& Hidden, const TFileName& UsersFile) {
  const std::string From = Hidden.GetFileName();
  const std::string To = UsersFile.GetFileName();
  if (From.empty())
    return Text;
  for (auto At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()))
    Text.replace(At, From.size(), To);
  return Text;
}

std::string Int64ToString(std::int64_t Value) {
  std::ostringstream Stream;
  Stream.imbue(std::locale::classic()); // no digit grouping, whatever the program's locale
  Stream << Value;
  return Stream.str();
}

} // namespace FileUtils
