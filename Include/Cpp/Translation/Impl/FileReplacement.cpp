#include "Include/Cpp/Translation/Impl/FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/Exceptions.h"
#include "Platform/System/Files.h"

namespace TranslationImpl {

namespace {

std::string FolderOf(const std::string& Path) {
  const auto Slash = Path.rfind('/');
  return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

std::string NameOf(const std::string& Path) {
  const auto Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

std::string SiblingName(const std::string& Target, std::random_device& Random) {
  return FolderOf(Target) + "." + NameOf(Target) + "." + UnsignedToString(Random()) + "~";
}

} // namespace

std::string ResolvedTarget(const std::string& Path) {
  std::error_code Error;
  if (!std::filesystem::is_symlink(Path, Error))
    return Path;
  const std::filesystem::path Target = std::filesystem::weakly_canonical(Path, Error);
  return Error ? Path : Target.string();
}

std::string CreateSibling(const std::string& Target) {
  std::random_device Random;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const std::string Candidate = SiblingName(Target, Random);
    if (Platform::CreateNewFile(Candidate, true))
      return Candidate;
    if (errno != EEXIST)
      return std::string();
  }
  return std::string();
}

bool PutInPlace(const std::string& Path, const std::string& Target, bool& Renamed, bool NoReplace) {
  Renamed = false;
  struct stat Status {};
  mode_t Mode = static_cast<mode_t>(Platform::UsualFileMode());
  if (stat(Target.c_str(), &Status) == 0) {
    Mode = Status.st_mode & 07777;
    // A file shared through its group stays with that group; the system
    // allows it where the saver is a member, and otherwise the file takes
    // the saver's group as any new file does.
    if (Status.st_gid != getegid() &&
        chown(Path.c_str(), static_cast<uid_t>(-1), Status.st_gid) != 0)
      Mode &= ~static_cast<mode_t>(S_ISGID);
  } else if (errno != ENOENT) {
    return false;
  }
  if (chmod(Path.c_str(), Mode) != 0)
    return false;
  if (!(NoReplace ? Platform::RenameFileNoReplace(Path, Target)
                  : Platform::RenameFile(Path, Target)))
    return false;
  Renamed = true;
  return Platform::SyncFolder(FolderOf(Target));
}

std::string UnconfirmedReplacementText(const std::string& FileName) {
  const std::string System = Exceptions::GetLastErrorText();
  return "The file \"" + FileName +
         "\" was replaced, but the system did not confirm that the change is on the disk, so it "
         "may not survive a power cut. " +
         System;
}

// A kill between the creation and the rename of a replacement leaves it
// behind, as large as the file it was to replace. Ours are named
// ".<name>.<digits>~"; one that no running process holds is left over and
// goes (a replacement being written is held without delete sharing, which
// refuses its removal, from before it grows until it is in place).
void RemoveStaleSiblings(const std::string& Target) {
  const std::string Folder = FolderOf(Target);
  const std::string Prefix = '.' + NameOf(Target) + '.';
  std::error_code Error;
  std::filesystem::directory_iterator Entries(Folder.empty() ? "." : Folder, Error);
  if (Error)
    return;
  std::vector<std::string> Stale;
  for (const auto& Entry : Entries) {
    const std::string Name = Entry.path().filename().string();
    if (Name.size() <= Prefix.size() + 1 || Name.compare(0, Prefix.size(), Prefix) != 0 ||
        Name.back() != '~')
      continue;
    const std::string Number = Name.substr(Prefix.size(), Name.size() - Prefix.size() - 1);
    if (Number.find_first_not_of("0123456789") != std::string::npos)
      continue;
    // An empty one may be another save's, made and not yet opened.
    struct stat Status {};
    if (lstat(Entry.path().c_str(), &Status) == 0 && S_ISREG(Status.st_mode) && Status.st_size > 0)
      Stale.push_back(Entry.path().string());
  }
  for (const std::string& Path : Stale)
    Platform::DeleteSharedFile(Path);
}

TFileReplacement::TFileReplacement(const std::string& Target)
    : MTarget(ResolvedTarget(Target)), MChosen(Target) {
  RemoveStaleSiblings(MTarget);
  std::random_device Random;
  for (int Attempt = 0; Attempt < 100 && MPath.empty(); ++Attempt) {
    const std::string Candidate = SiblingName(MTarget, Random);
    if (!Platform::NameExists(Candidate))
      MPath = Candidate;
  }
}

TFileReplacement::~TFileReplacement() {
  if (!MCommitted && !MPath.empty())
    std::remove(MPath.c_str());
}

bool TFileReplacement::Commit() {
  if (MPath.empty())
    return false;
  // Held without delete sharing until it is in place, so that another
  // save's removal of leftovers passes it by.
  const int Fd =
      Platform::OpenSharedFile(MPath, Platform::ACCESS_READ, Platform::SHARE_READ, false);
  if (Fd == -1)
    return false;
  bool Renamed = false;
  const bool Done = Platform::SyncFile(Fd) && PutInPlace(MPath, MTarget, Renamed);
  const int Error = errno;
  Platform::CloseFile(Fd);
  errno = Error;
  // Once in place, the new file is no longer ours to remove.
  MCommitted = Renamed;
  return Done;
}

std::string TFileReplacement::Named(std::string Text) const {
  if (MPath.empty())
    return Text;
  for (auto Position = Text.find(MPath); Position != std::string::npos;
       Position = Text.find(MPath, Position + MChosen.size()))
    Text.replace(Position, MPath.size(), MChosen);
  return Text;
}

} // namespace TranslationImpl
