#include "Include/Cpp/FileUtils/WorkFiles/WorkFiles.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/System/Files.h"
#include "Platform/System/Folders.h"

namespace FileUtils {

TResult<TFileName> CreateWorkFile(const TFileName& FileName) {
  TRACK("CreateWorkFile", FileName.GetFileName());
  // Made from the folder alone: no name in between carries a part of the
  // user's name, which may leave no room for the work file's extension.
  const std::string Folder = FileName.GetFolder();
  for (int Number = 1;; ++Number) {
    TFileName Name;
    try {
      Name = TFileName(Folder + "Temp#" + std::to_string(Number) + ".~TRPRJ");
    } catch (const EInvalidFileName&) {
      // A folder so long that no work file's name fits in it takes none.
      return TFileError(ENAMETOOLONG);
    }
    // A name that is taken, if only by a link, is passed over; so is one
    // that another program takes between this look and the creation.
    if (NameExists(Name))
      continue;
    const TResult<void> Created = CreateNewFile(Name);
    if (Created)
      return Name;
    if (!Created.Reason().AlreadyExists())
      return Created.Reason();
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

TResult<void> CanCreateFileIn(const TFileName& FileName) {
  TRACK("CanCreateFileIn");
  const TResult<TFileName> Probe = CreateWorkFile(FileName);
  if (!Probe)
    return Probe.Reason();
  DeleteFile(*Probe);
  return TResult<void>::Done();
}

TResult<TFileName> CopyToWorkFile(const TFileName& Source, const TFileName& Folder,
                                  Memory::TShared<Progress::TProgress> Progress,
                                  TDeletionHold& Hold) {
  TRACK("FileUtils::CopyToWorkFile");
  std::unique_ptr<TFile> DestinationFile;
  // The work file, once made: made here, so a failed copy removes only a
  // file of its own.
  std::optional<TFileName> Destination;
  // Why the copy failed, none when it did not: the failing call's own
  // reason, or what an exception carries.
  const std::optional<TFileError> Reason = [&]() -> std::optional<TFileError> {
    try {
      TFile SourceFile(Source, TFile::OPEN_READ, TFile::SHARE_READ);
      TResult<TFileName> Made = CreateWorkFile(Folder);
      if (!Made)
        return Made.Reason();
      Destination = *Made;
      if (const TResult<void> Held = Hold.Hold(*Destination); !Held)
        return Held.Reason();
      DestinationFile =
          std::make_unique<TFile>(*Destination, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
      const TResult<void> Copied = CopyWholeFile(SourceFile, *DestinationFile, Progress);
      if (!Copied)
        return Copied.Reason();
      return std::nullopt;
    } catch (const Exceptions::EException& Error) {
      return TFileError(Error.GetSystemError());
    }
  }();
  if (!Reason)
    return *Destination;
  DestinationFile.reset();
  Hold.Release();
  if (Destination)
    DeleteFile(*Destination);
  return Reason->Code() != 0 ? *Reason : TFileError(EIO);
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
  Platform::RemoveLeftoverFiles(Folder.GetFolder(), [&IsWorkFile](const std::string& Path) {
    try {
      return IsWorkFile(TFileName(Path));
    } catch (const std::exception&) {
      // No name this program would give a file.
      return false;
    }
  });
}

} // namespace FileUtils
