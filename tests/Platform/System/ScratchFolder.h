#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace TestSupport {

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test. Path() ends in "/".
class TScratchFolder {
public:
  TScratchFolder() {
    std::string Template = std::filesystem::temp_directory_path().string() + "/glossdesk-XXXXXX";
    if (mkdtemp(Template.data()) == nullptr)
      ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    MPath = Template + "/";
  }
  ~TScratchFolder() {
    std::error_code Ignored;
    // Read-only files inside do not stop the removal.
    std::filesystem::remove_all(MPath, Ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::string& Path() const { return MPath; }
  std::string operator/(const std::string& Name) const { return MPath + Name; }

private:
  std::string MPath;
};

inline void WriteWholeFile(const std::string& Path, const std::string& Contents) {
  std::ofstream Stream(Path, std::ios::binary | std::ios::trunc);
  Stream.write(Contents.data(), static_cast<std::streamsize>(Contents.size()));
}

inline std::string ReadWholeFile(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// Bytes whose value tells their position, so a shifted range shows.
inline std::string Pattern(std::size_t Size, unsigned Seed = 0) {
  std::string Bytes(Size, '\0');
  for (std::size_t Index = 0; Index < Size; ++Index)
    Bytes[Index] = static_cast<char>((Index * 7 + Index / 251 + Seed) & 0xFF);
  return Bytes;
}

// A small file system of its own (tmpfs of a fixed size), so that a full disk
// is real. Mounting needs the privilege; without it Mounted() is false and
// Reason() tells why.
class TSmallDisk {
public:
  explicit TSmallDisk(const std::string& Folder, std::size_t Bytes) : MFolder(Folder) {
    const std::string Options = "size=" + std::to_string(Bytes) + ",mode=0700";
    if (mount("glossdesk-test", MFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options.c_str()) ==
        0)
      MMounted = true;
    else
      MReason = std::string("cannot mount a small file system here: ") + std::strerror(errno);
  }
  ~TSmallDisk() {
    if (MMounted)
      umount2(MFolder.c_str(), MNT_DETACH);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;

  bool Mounted() const { return MMounted; }
  const std::string& Reason() const { return MReason; }

private:
  std::string MFolder;
  bool MMounted = false;
  std::string MReason;
};

// Runs Body in a child process and waits until it reports, over a pipe, that
// it has done its part; the child then waits for Release() and ends.
class TOtherProcess {
public:
  template <class TBody> explicit TOtherProcess(TBody Body) {
    int Ready[2], Go[2];
    if (pipe(Ready) != 0 || pipe(Go) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    MChild = fork();
    if (MChild == 0) {
      close(Ready[0]);
      close(Go[1]);
      const char Result = Body() ? 'y' : 'n';
      (void)!write(Ready[1], &Result, 1);
      char Byte;
      (void)!read(Go[0], &Byte, 1);
      _exit(0);
    }
    close(Ready[1]);
    close(Go[0]);
    MGo = Go[1];
    char Result = 'n';
    if (read(Ready[0], &Result, 1) != 1)
      Result = 'n';
    close(Ready[0]);
    MBodySucceeded = Result == 'y';
  }
  ~TOtherProcess() { Release(); }

  // Whether the child's part succeeded.
  bool BodySucceeded() const { return MBodySucceeded; }

  // Lets the child end and waits for it.
  void Release() {
    if (MChild <= 0)
      return;
    close(MGo);
    int Status = 0;
    waitpid(MChild, &Status, 0);
    MChild = -1;
  }

private:
  pid_t MChild = -1;
  int MGo = -1;
  bool MBodySucceeded = false;
};

// Sets an environment variable for the rest of the scope (unset with nullptr).
class TEnvironment {
public:
  TEnvironment(const char* Name, const char* Value) : MName(Name) {
    const char* Old = std::getenv(Name);
    MHad = Old != nullptr;
    if (MHad)
      MOld = Old;
    if (Value != nullptr)
      setenv(Name, Value, 1);
    else
      unsetenv(Name);
  }
  ~TEnvironment() {
    if (MHad)
      setenv(MName.c_str(), MOld.c_str(), 1);
    else
      unsetenv(MName.c_str());
  }
  TEnvironment(const TEnvironment&) = delete;
  TEnvironment& operator=(const TEnvironment&) = delete;

private:
  std::string MName;
  bool MHad = false;
  std::string MOld;
};

} // namespace TestSupport
