#include "Platform/System/Replacement.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <ctime>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/System/Files.h"

namespace Platform {

namespace {

// The most digits of a sibling's number, a 32-bit number.
constexpr std::size_t NUMBER_DIGITS = 10;
// What a sibling's name adds to its target's name at most: two dots, the
// number and "~".
constexpr std::size_t SIBLING_EXTRA = 3 + NUMBER_DIGITS;
// The hexadecimal digits of a long name's hash.
constexpr std::size_t HASH_DIGITS = 8;
// An empty leftover goes only once it is this old, in seconds: a program that
// makes its file before it holds it may be between the two.
constexpr time_t EMPTY_LEFTOVER_AGE = 60;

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

// A 32-bit FNV-1a hash of Text in HASH_DIGITS hexadecimal digits at Out.
void PutHashOf(std::string_view Text, char* Out) {
  std::uint32_t Hash = 2166136261u;
  for (const char C : Text)
    Hash = (Hash ^ static_cast<unsigned char>(C)) * 16777619u;
  static constexpr char Digits[] = "0123456789abcdef";
  for (std::size_t Index = HASH_DIGITS; Index > 0; --Index, Hash >>= 4)
    Out[Index - 1] = Digits[Hash & 0xF];
}

// The longest prefix PutSiblingPrefix writes: the target's name with two
// dots, or the part of it that fits with the hash and three dots.
constexpr std::size_t MostPrefix(std::size_t NameMax) {
  return std::max<std::size_t>(NameMax > SIBLING_EXTRA ? NameMax - SIBLING_EXTRA + 2 : 0,
                               HASH_DIGITS + 3);
}

// A sibling's name up to its number, at Out (room for MostPrefix(NameMax)
// bytes); its length. A target whose name leaves no room for the rest gives
// its first characters that fit and a hash of its whole name, which tells
// targets with the same beginning apart. Allocates nothing.
std::size_t PutSiblingPrefix(std::string_view TargetName, std::size_t NameMax, char* Out) {
  char* At = Out;
  *At++ = '.';
  if (TargetName.size() + SIBLING_EXTRA <= NameMax) {
    At = std::copy(TargetName.begin(), TargetName.end(), At);
    *At++ = '.';
    return static_cast<std::size_t>(At - Out);
  }
  const std::size_t Extra = SIBLING_EXTRA + HASH_DIGITS + 1;
  std::size_t Keep = std::min(TargetName.size(), NameMax > Extra ? NameMax - Extra : 0);
  // Never a part of a UTF-8 character.
  while (Keep > 0 && (static_cast<unsigned char>(TargetName[Keep]) & 0xC0) == 0x80)
    --Keep;
  At = std::copy_n(TargetName.begin(), Keep, At);
  *At++ = '.';
  PutHashOf(TargetName, At);
  At += HASH_DIGITS;
  *At++ = '.';
  return static_cast<std::size_t>(At - Out);
}

std::string SiblingPrefix(const std::string& TargetName, std::size_t NameMax) {
  std::string Prefix(MostPrefix(NameMax), '\0');
  Prefix.resize(PutSiblingPrefix(TargetName, NameMax, Prefix.data()));
  return Prefix;
}

// The longest name that the file system of Folder takes.
std::size_t NameMaxOf(const std::string& Folder) {
  const long Max = pathconf(Folder.empty() ? "." : Folder.c_str(), _PC_NAME_MAX);
  return Max > 0 ? static_cast<std::size_t>(Max) : NAME_MAX;
}

} // namespace

std::string SiblingName(const std::string& TargetName, const std::string& Number,
                        std::size_t NameMax) {
  return SiblingPrefix(TargetName, NameMax) + Number + "~";
}

bool PutSiblingName(std::string_view TargetName, std::uint32_t Number, char* Buffer,
                    std::size_t Size, std::size_t NameMax) {
  char Digits[NUMBER_DIGITS];
  const std::size_t DigitCount =
      static_cast<std::size_t>(std::to_chars(Digits, Digits + sizeof Digits, Number).ptr - Digits);
  if (Size < MostPrefix(NameMax) + DigitCount + 2)
    return false;
  char* At = Buffer + PutSiblingPrefix(TargetName, NameMax, Buffer);
  At = std::copy_n(Digits, DigitCount, At);
  *At++ = '~';
  *At = '\0';
  return true;
}

bool IsSiblingName(const std::string& Name, const std::string& TargetName, std::size_t NameMax) {
  const std::string Prefix = SiblingPrefix(TargetName, NameMax);
  if (Name.size() < Prefix.size() + 2 || Name.compare(0, Prefix.size(), Prefix) != 0 ||
      Name.back() != '~')
    return false;
  const std::size_t Digits = Name.size() - Prefix.size() - 1;
  return Digits <= NUMBER_DIGITS &&
         std::all_of(Name.begin() + static_cast<std::ptrdiff_t>(Prefix.size()), Name.end() - 1,
                     IsDigit);
}

TReplacement::TReplacement(const std::string& Target, TLinkHandling Link, TPrivacy NewFile)
    : MTarget(Link == TLinkHandling::FOLLOW ? ResolveLinks(Target) : Target), MPrivacy(NewFile),
      MNameMax(NameMaxOf(FolderOf(MTarget))) {
  // A link that is itself replaced gives way to a new file.
  if (!(Link == TLinkHandling::REPLACE && IsSymbolicLink(MTarget)))
    MPermissionsFrom = MTarget;
  const std::string TargetName = NameOf(MTarget);
  // A replacement holds its new file from its making, so one that nobody
  // holds was left by a killed program, an empty one too (killed before its
  // file grew) once it is old enough. At the target's own name only a claim
  // goes, known by the mark that the platform alone gives, never by what a
  // user's file may carry too (a date, a mode): it is held before it is
  // marked, so marked and held by nobody, its program was killed before its
  // rename.
  const time_t Now = time(nullptr);
  RemoveLeftoverFiles(FolderOf(MTarget), [&](const std::string& Path) {
    if (NameOf(Path) == TargetName)
      return IsLeftoverClaim(Path);
    struct stat Status {};
    return IsSiblingName(NameOf(Path), TargetName, MNameMax) && stat(Path.c_str(), &Status) == 0 &&
           (Status.st_size > 0 || Now - Status.st_mtime >= EMPTY_LEFTOVER_AGE);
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
    const bool Ours = NamesOpenFile(MNewFile, MFd, TAtLink::ITSELF);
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
    const std::string Candidate =
        Folder + SiblingName(TargetName, std::to_string(Random()), MNameMax);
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

bool TReplacement::InAgreedFolder() const {
  const std::string Path = FolderOf(MTarget);
  TFileIdentity Folder;
  if (!GetFileIdentity(Path.empty() ? "./" : Path, Folder))
    return false;
  if (Folder.Device != MFolder.Device || Folder.Inode != MFolder.Inode) {
    errno = EEXIST;
    return false;
  }
  return true;
}

bool TReplacement::NewFileNamed() const {
  if (NamesOpenFile(MNewFile, MFd, TAtLink::ITSELF))
    return true;
  // A new file removed or replaced meanwhile took what was written with it;
  // where another folder stands at its folder's path now, that is why.
  if (!MOnlyInFolder || InAgreedFolder())
    errno = ENOENT;
  return false;
}

bool TReplacement::Finish() {
  if (MFinished)
    return true;
  if (!Sync() || !NewFileNamed())
    return false;
  // The new file was made private.
  if (MPrivacy == TPrivacy::BY_UMASK && !TakeOverPermissions(MNewFile, MPermissionsFrom))
    return false;
  MFinished = true;
  return true;
}

bool TReplacement::Place(TPlacement How, TFolderSync Folder) {
  // A file that took the new file's name since a caller finished it (and
  // read it back) is none that the caller wrote.
  const bool FinishedBefore = MFinished;
  if (!Finish())
    return false;
  if (FinishedBefore && !NewFileNamed())
    return false;
  // The last look, right before the rename: another folder at the target's
  // folder's path is none that the caller agreed to write in; another file
  // put in the agreed one's place meanwhile, or the agreed one written
  // since, is not the caller's to replace; where nothing is at the name,
  // the new file goes only where nothing is. (What comes between this look
  // and the rename, no call can keep out on a file system without locks. The
  // caller's open file keeps the agreed file's inode from passing to
  // another file meanwhile.)
  if (MOnlyInFolder && !InAgreedFolder())
    return false;
  if (How == TPlacement::REPLACE && MReplaceOnly) {
    TFileIdentity Now;
    if (GetNameIdentity(MTarget, Now)) {
      if (!(Now == MAgreed)) {
        errno = EEXIST;
        return false;
      }
    } else if (errno == ENOENT) {
      How = TPlacement::ONLY_NEW;
    } else {
      return false;
    }
  }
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
