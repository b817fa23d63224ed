#include "Include/Cpp/Translation/Impl/FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "Include/Cpp/Conversion/Conversion.h"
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

// Has the system write the folder of Path through, so a rename into it lasts.
void SyncFolder(const std::string& Path) {
  const std::filesystem::path Folder = std::filesystem::path(Path).parent_path();
  FILE* Handle = std::fopen(Folder.empty() ? "." : Folder.c_str(), "r");
  if (Handle != nullptr) {
    Platform::SyncFile(fileno(Handle));
    std::fclose(Handle);
  }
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

bool PutInPlace(const std::string& Path, const std::string& Target) {
  std::error_code Error;
  const auto Status = std::filesystem::status(Target, Error);
  const std::filesystem::perms Permissions =
      std::filesystem::exists(Status) ? Status.permissions()
                                      : static_cast<std::filesystem::perms>(Platform::UsualFileMode());
  std::filesystem::permissions(Path, Permissions, Error);
  if (Error)
    return false;
  std::filesystem::rename(Path, Target, Error);
  if (Error)
    return false;
  SyncFolder(Target);
  return true;
}

TFileReplacement::TFileReplacement(const std::string& Target)
    : MTarget(ResolvedTarget(Target)), MChosen(Target) {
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
  bool Done = false;
  const int Fd = open(MPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (Fd != -1) {
    Done = Platform::SyncFile(Fd);
    close(Fd);
  }
  if (!Done || !PutInPlace(MPath, MTarget))
    return false;
  MCommitted = true;
  return true;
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
