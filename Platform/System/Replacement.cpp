#include "Platform/System/Replacement.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/System/Files.h"

namespace Platform {

namespace {

// The most digits of a sibling's number, a 32-bit number.
constexpr std::size_t NUMBER_DIGITS = 10;

std::string NameOf(const std::string& Path) {
  const auto Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// The folder of Path ending in "/", or "" for a name without one.
std::string FolderOf(const std::string& Path) {
  const auto Slash = Path.rfind('/');
  return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

} // namespace

std::string SiblingName(const std::string& TargetName, const std::string& Number) {
  return "." + TargetName + "." + Number + "~";
}

bool IsSiblingName(const std::string& Name, const std::string& TargetName) {
  if (Name.size() < 4 || Name.back() != '~')
    return false;
  std::size_t Start = Name.size() - 1;
  while (Start > 0 && IsDigit(Name[Start - 1]))
    --Start;
  const std::size_t Digits = Name.size() - 1 - Start;
  return Digits > 0 && Digits <= NUMBER_DIGITS &&
         Name == SiblingName(TargetName, Name.substr(Start, Digits));
}

TReplacement::TReplacement(const std::string& Target, TLinkAtTarget Link)
    : MTarget(Link == TLinkAtTarget::FOLLOW ? ResolveLinks(Target) : Target) {
  // A link that is itself replaced gives way to a new file.
  if (!(Link == TLinkAtTarget::REPLACE && IsSymbolicLink(MTarget)))
    MPermissionsFrom = MTarget;
  const std::string TargetName = NameOf(MTarget);
  // An empty one may be a replacement's that has not opened it yet.
  RemoveLeftoverFiles(FolderOf(MTarget), [&TargetName](const std::string& Path) {
    struct stat Status {};
    return IsSiblingName(NameOf(Path), TargetName) && stat(Path.c_str(), &Status) == 0 &&
           Status.st_size > 0;
  });
}

TReplacement::~TReplacement() {
  if (MNewFile.empty() || MPlaced) {
    if (MFd != -1)
      CloseFile(MFd);
    return;
  }
  // The reason of a failure stands for the caller after the replacement.
  const int Error = errno;
  if (MFd == -1) {
    // Handed over: what is under the name is the writer's, and goes unless
    // the writer still holds it.
    DeleteSharedFile(MNewFile);
  } else {
    // A file that someone else put under the name meanwhile stays.
    const bool Ours = NamesOpenFile(MNewFile, MFd, false);
    CloseFile(MFd);
    if (Ours)
      unlink(MNewFile.c_str());
  }
  errno = Error;
}

void TReplacement::HandOver() {
  if (MFd != -1)
    CloseFile(MFd);
  MFd = -1;
}

bool TReplacement::Make() {
  if (!MNewFile.empty()) {
    errno = EEXIST;
    return false;
  }
  std::random_device Random;
  const std::string Folder = FolderOf(MTarget);
  const std::string TargetName = NameOf(MTarget);
  // A name that another program took meanwhile: the next one.
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const std::string Candidate = Folder + SiblingName(TargetName, std::to_string(Random()));
    const int Fd = CreateHeldFile(Candidate);
    if (Fd != -1) {
      MNewFile = Candidate;
      MFd = Fd;
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  errno = EEXIST;
  return false;
}

bool TReplacement::Sync() {
  if (MNewFile.empty()) {
    errno = EBADF;
    return false;
  }
  // A file handed over is held again from here, as it is under its name now.
  if (MFd == -1)
    MFd = OpenSharedFile(MNewFile, ACCESS_READ, SHARE_READ, TIfMissing::FAIL);
  if (MFd == -1 || (!MSynced && !SyncFile(MFd)))
    return false;
  MSynced = true;
  return true;
}

bool TReplacement::Place(TPlacement How, TFolderSync Folder) {
  if (!Sync())
    return false;
  // A new file removed or replaced meanwhile took what was written with it.
  if (!NamesOpenFile(MNewFile, MFd, false)) {
    errno = ENOENT;
    return false;
  }
  if (!TakeOverPermissions(MNewFile, MPermissionsFrom))
    return false;
  MPlaced = How == TPlacement::ONLY_NEW ? RenameFileNoReplace(MNewFile, MTarget)
                                        : RenameFile(MNewFile, MTarget);
  if (!MPlaced)
    return false;
  if (Folder == TFolderSync::QUIET) {
    SyncFolderQuietly(FolderOf(MTarget));
    return true;
  }
  return SyncFolder(FolderOf(MTarget));
}

} // namespace Platform
