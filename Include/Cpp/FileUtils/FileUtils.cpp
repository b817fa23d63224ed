#include "Include/Cpp/FileUtils/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "Include/Cpp/Errors/Require.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/OpenModes.h"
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
      : MProgress(Progress) {
    const std::uint64_t Weight = 5 * static_cast<std::uint64_t>(Size);
    MUnit = std::max<std::uint64_t>(1, (Weight + UINT32_MAX - 1) / UINT32_MAX);
    MLevel = MProgress->Begin(static_cast<std::uint32_t>(Weight / MUnit), "Copying file");
  }

  void Advance(std::int64_t Weight) {
    MWeight += static_cast<std::uint64_t>(Weight);
    const std::uint64_t Ticks = MWeight / MUnit;
    if (Ticks > MTicks) {
      MProgress->Advance(static_cast<std::uint32_t>(Ticks - MTicks));
      MTicks = Ticks;
    }
  }

  void End() { MProgress->End(); }

  // Ends the level on a failed copy, unless it has already gone.
  void Abandon() noexcept {
    try {
      if (MProgress->GetLevelCount() >= MLevel)
        MProgress->EndLevel(MLevel);
    } catch (...) {
    }
  }

private:
  Memory::TShared<Progress::TProgress> MProgress;
  std::uint32_t MLevel = 0;
  std::uint64_t MUnit = 1;
  std::uint64_t MWeight = 0;
  std::uint64_t MTicks = 0;
};

bool CopyFileContents(const TFileName& Source, const TFileName& Destination,
                      Memory::TShared<Progress::TProgress> Progress, bool Private,
                      TDeletionHold* Hold, TFileError* Reason) {
  TRACK("CopyFile");
  if (!FileExists(Source))
    InvalidOp("The file \"" + Source.GetFileName() + "\" does not exist.");
  TFile SourceFile(Source, TFile::OPEN_READ, TFile::SHARE_READ);
  if (FileExists(Destination))
    InvalidOp("The file \"" + Destination.GetFileName() + "\" already exists.");
  if (!PathExists(Destination))
    InvalidOp("The path \"" + Destination.GetFolder() + "\" doesn't exists.");
  // Claiming the name exclusively makes sure that a failed copy removes only
  // a file of its own.
  if (!Platform::CreateNewFile(Destination.GetFileName(), Private)) {
    if (Reason != nullptr) {
      *Reason = TFileError::Last();
      return false;
    }
    if (errno == EEXIST)
      InvalidOp("The file \"" + Destination.GetFileName() + "\" already exists.");
    // Raises the system's reason.
    TFile Failing(Destination, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  }
  std::unique_ptr<TFile> DestinationFile;
  // Removes what was made, keeping the reason of the failure in errno.
  auto RemoveDestination = [&]() {
    const int Error = errno;
    DestinationFile.reset();
    if (Hold != nullptr)
      Hold->Release();
    Platform::DeleteSharedFile(Destination.GetFileName());
    errno = Error;
  };
  if (Hold != nullptr && !Hold->Hold(Destination)) {
    const TFileError Error = TFileError::Last();
    RemoveDestination();
    if (Reason != nullptr) {
      *Reason = Error;
      return false;
    }
    InvalidOp("Could not hold the file \"" + Destination.GetFileName() + "\". " + Error.Text());
  }
  try {
    DestinationFile.reset(new TFile(Destination, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE));
  } catch (...) {
    const TFileError Error(Exceptions::GetLastReportedError());
    RemoveDestination();
    if (Reason == nullptr)
      throw;
    *Reason = Error;
    return false;
  }

  const std::int64_t Size = SourceFile.GetSize();
  std::optional<TCopyProgress> Ticks;
  try {
    Ticks.emplace(Progress, Size);
    if (!DestinationFile->SetSize(Size)) {
      if (Reason != nullptr)
        *Reason = TFileError(errno != 0 ? errno : EIO);
      RemoveDestination();
      Ticks->Abandon();
      return false;
    }
    Ticks->Advance(Size);
    // Reading and writing a piece weigh four ticks a byte.
    if (!CopyFileData(SourceFile, 0, *DestinationFile, 0, Size,
                      [&](std::int64_t Piece) { Ticks->Advance(4 * Piece); })) {
      // A source that shrank meanwhile sets no number.
      if (Reason != nullptr)
        *Reason = TFileError(errno != 0 ? errno : EIO);
      RemoveDestination();
      Ticks->Abandon();
      return false;
    }
    // Written here, where a failure can still be reported.
    DestinationFile->Flush();
  } catch (...) {
    RemoveDestination();
    if (Ticks)
      Ticks->Abandon();
    throw;
  }
  Ticks->End();
  DestinationFile.reset();
  return true;
}

} // namespace

TFileError TFileError::Last() {
  return TFileError(errno);
}

bool TFileError::IsDiskFull() const {
  return MCode == ENOSPC || MCode == EDQUOT;
}

bool TFileError::IsSharingViolation() const {
  return MCode == Platform::SHARING_VIOLATION;
}

std::string TFileError::Text() const {
  return MCode != 0 ? std::string(std::strerror(MCode)) : std::string("Unknown error.");
}

bool FileExists(const TFileName& FileName) {
  TRACK("FileExists");
  return Platform::Exists(FileName.GetFileName());
}

bool PathExists(const TFileName& FileName) {
  TRACK("PathExists");
  const std::string Folder = FileName.GetFolder();
  return Folder.empty() || Platform::Exists(Folder);
}

namespace {

// The descriptor of the existing file opened as CanOpenFile asks, or -1.
int OpenToAsk(const TFileName& FileName, int Mode, int Share) {
  const std::string Path = FileName.GetFileName();
  bool ReadOnly = false;
  // Permission bits do not stop every user (root) from writing: read-only
  // files refuse writers here as TFile does.
  if (Mode != 0 && Platform::IsReadOnly(Path, ReadOnly) && ReadOnly)
    return -1;
  return Platform::OpenSharedFile(Path, AccessOfMode(Mode), SharingOfShare(Share), false);
}

} // namespace

bool CanOpenFile(const TFileName& FileName, int Mode, int Share) {
  TFileError Reason;
  return CanOpenFile(FileName, Mode, Share, Reason);
}

bool CanOpenFile(const TFileName& FileName, int Mode, int Share, TFileError& Reason) {
  TRACK("CanOpenFile");
  errno = 0;
  const int Fd = OpenToAsk(FileName, Mode, Share);
  if (Fd == -1) {
    // A read-only file refuses a writer as lack of permission would.
    Reason = TFileError(errno != 0 ? errno : EACCES);
    return false;
  }
  Platform::CloseFile(Fd);
  return true;
}

bool CanOverwriteFile(const TFileName& FileName) {
  TRACK("CanOverwriteFile");
  return !FileExists(FileName) || CanOpenFile(FileName, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
}

TFileHold::~TFileHold() {
  Release();
}

void TFileHold::Release() {
  if (MFd != -1)
    Platform::CloseFile(MFd);
  MFd = -1;
}

bool TFileHold::Holds(const TFileName& FileName) const {
  return MFd != -1 && Platform::NamesOpenFile(FileName.GetFileName(), MFd);
}

bool TFileHold::Keep(int Fd) {
  MFd = Fd;
  return MFd != -1;
}

bool TOverwriteHold::Hold(const TFileName& FileName) {
  TRACK("TOverwriteHold::Hold");
  // A file held here already would refuse its own second open.
  Release();
  return Keep(OpenToAsk(FileName, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE));
}

bool CanCreateFileIn(const TFileName& FileName, TFileError& Reason) {
  TRACK("CanCreateFileIn");
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const TFileName Probe = GetFreeWorkFileName(FileName);
    if (Platform::CreateNewFile(Probe.GetFileName(), true)) {
      DeleteFile(Probe);
      return true;
    }
    // Another program took the name meanwhile: the next one.
    if (errno != EEXIST) {
      Reason = TFileError::Last();
      return false;
    }
  }
  Reason = TFileError(EEXIST);
  return false;
}

bool MayWriteFile(const TFileName& FileName) {
  TRACK("MayWriteFile");
  return Platform::MayWriteFile(FileName.GetFileName());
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

bool ReplaceFileContents(const TFileName& FileName, const std::string& Contents,
                         TFileError& Reason) {
  TRACK("ReplaceFileContents");
  if (Platform::ReplaceFileContents(FileName.GetFileName(), Contents))
    return true;
  Reason = TFileError::Last();
  return false;
}

bool DeleteFile(const TFileName& FileName) {
  TRACK("DeleteFile");
  const std::string Path = FileName.GetFileName();
  // The name itself is what goes: a link whose target is missing, or a loop
  // of links, exists although nothing can be reached through it.
  if (!Platform::NameExists(Path))
    return true;
  // Removing a link leaves its target alone, permissions included. A file
  // that someone else removed meanwhile is no error: this reports by its
  // result only.
  if (!Platform::IsSymbolicLink(Path))
    Platform::SetReadOnly(Path, false);
  return Platform::DeleteSharedFile(Path) || !Platform::NameExists(Path);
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
    std::string Current(PATH_MAX, '\0');
    REQUIRE(getcwd(Current.data(), Current.size()) != nullptr, "false",
            Exceptions::GetLastErrorText(), "GetProgramFolder");
    Current.resize(Current.find('\0'));
    Folder = (Current == "/" ? Current : Current + "/") + Folder;
  }
  return FolderName(Folder);
}

bool CopyFile(const TFileName& Source, const TFileName& Destination,
              Memory::TShared<Progress::TProgress> Progress) {
  TRACK("FileUtils::CopyFile");
  return CopyFileContents(Source, Destination, Progress, false, nullptr, nullptr);
}

TFileName GetFreeWorkFileName(const TFileName& FileName) {
  TRACK("GetFreeWorkFileName", FileName.GetFileName());
  TFileName Result(FileName);
  Result.SetExtension("~TRPRJ");
  for (int Number = 1;; ++Number) {
    Result.SetName("Temp#" + std::to_string(Number));
    if (!FileExists(Result))
      return Result;
  }
}

bool IsWorkFileName(const std::string& Name) {
  const std::string Prefix = "Temp#";
  const std::string Extension = ".~TRPRJ";
  if (Name.size() <= Prefix.size() + Extension.size() ||
      Name.compare(0, Prefix.size(), Prefix) != 0 ||
      Name.compare(Name.size() - Extension.size(), Extension.size(), Extension) != 0)
    return false;
  const std::string Number =
      Name.substr(Prefix.size(), Name.size() - Prefix.size() - Extension.size());
  return Number.find_first_not_of("0123456789") == std::string::npos;
}

bool CopyToWorkFile(const TFileName& Source, const TFileName& Destination,
                    Memory::TShared<Progress::TProgress> Progress, TDeletionHold* Hold,
                    TFileError* Reason) {
  TRACK("FileUtils::CopyToWorkFile");
  return CopyFileContents(Source, Destination, Progress, true, Hold, Reason);
}

bool TDeletionHold::Hold(const TFileName& FileName) {
  Release();
  return Keep(Platform::HoldAgainstDeletion(FileName.GetFileName()));
}

bool HoldsOnlyZeros(const TFileName& FileName) {
  TRACK("HoldsOnlyZeros");
  try {
    TFile File(FileName, TFile::OPEN_READ, TFile::SHARE_READ_WRITE);
    const std::int64_t Size = File.GetSize();
    constexpr std::int64_t PIECE = 65536;
    std::string Piece;
    for (std::int64_t Position = 0; Position < Size; Position += PIECE) {
      File.ReadString(Position, std::min(PIECE, Size - Position), Piece);
      if (Piece.find_first_not_of('\0') != std::string::npos)
        return false;
    }
    return Size > 0;
  } catch (const std::exception&) {
    return false;
  }
}

void RemoveLeftoverWorkFiles(const TFileName& Folder,
                             const std::function<bool(const TFileName& File)>& IsWorkFile) {
  TRACK("RemoveLeftoverWorkFiles");
  std::vector<std::string> Leftovers;
  std::error_code Error;
  for (std::filesystem::directory_iterator Entry(Folder.GetFolder(), Error), End;
       !Error && Entry != End; Entry.increment(Error)) {
    const std::string Path = Entry->path().string();
    // A file of another user is none of ours.
    if (!Platform::IsOwnRegularFile(Path))
      continue;
    try {
      if (IsWorkFile(TFileName(Path)))
        Leftovers.push_back(Path);
    } catch (const std::exception&) {
      // No name this program would give a file.
    }
  }
  // A running program holds its work files: their removal is refused.
  for (const std::string& Path : Leftovers)
    Platform::DeleteUnheldFile(Path);
}

void CreateDirectory(const TFileName& FileName) {
  TRACK("CreateDirectory");
  if (PathExists(FileName))
    return;
  const TFileName Folder = FolderName(FileName.GetFolder());
  if (HasParentDirectory(Folder))
    CreateDirectory(ParentDirectory(Folder));
  // Another process may have made it meanwhile: that is as good.
  if (!Platform::CreateFolder(Folder.GetFolder(), false) &&
      !(errno == EEXIST && PathExists(Folder)))
    InvalidOp("Was not able to create the directory '" + Folder.GetFolder() + "'.");
}

std::string Int64ToString(std::int64_t Value) {
  std::ostringstream Stream;
  Stream.imbue(std::locale::classic()); // no digit grouping, whatever the program's locale
  Stream << Value;
  return Stream.str();
}

} // namespace FileUtils
