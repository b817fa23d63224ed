#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Include/Cpp/FileUtils/File.h"
#include "tests/support/ScratchFolder.h"

using FileUtils::TFile;
using TestSupport::Pattern;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

namespace {

// The file's bytes as another program sees them, in one system call.
std::string OnDisk(const std::string& Path) {
  std::string Bytes;
  const int Fd = open(Path.c_str(), O_RDONLY);
  struct stat Status {};
  if (Fd != -1 && fstat(Fd, &Status) == 0) {
    Bytes.resize(static_cast<size_t>(Status.st_size));
    if (pread(Fd, Bytes.data(), Bytes.size(), 0) != static_cast<ssize_t>(Bytes.size()))
      Bytes = "(unreadable)";
  }
  if (Fd != -1)
    close(Fd);
  return Bytes;
}

// Random mixes of short and long reads, writes, resizes, inserts, erases and
// copies, checked against a plain string after every step: whatever the
// cache and the buffer hold, a read returns the latest bytes, and after a
// flush the disk holds them too.
class TFileModel {
public:
  TFileModel(const std::string& Path, unsigned Seed)
      : MPath(Path), MModel(Pattern(40000, Seed)), MRandom(Seed) {
    WriteWholeFile(Path, MModel);
    MFile.reset(new TFile(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE));
  }

  void Step() {
    switch (Pick(0, 9)) {
    case 0:
    case 1:
    case 2:
      return Read();
    case 3:
    case 4:
    case 5:
      return Write();
    case 6:
      return Resize();
    case 7:
      return InsertOrErase();
    case 8:
      return Copy();
    default:
      MFile->Flush();
      ASSERT_TRUE(OnDisk(MPath) == MModel) << "the disk after a flush";
    }
  }

private:
  std::int64_t Pick(std::int64_t Low, std::int64_t High) {
    return std::uniform_int_distribution<std::int64_t>(Low, High)(MRandom);
  }

  std::int64_t Size() const { return static_cast<std::int64_t>(MModel.size()); }

  // A position from Low to High, mostly near the one before, so that the
  // cache and buffer windows of successive steps meet.
  std::int64_t Near(std::int64_t Low, std::int64_t High) {
    if (Pick(0, 3) != 0)
      MLast = std::clamp(MLast + Pick(-2500, 2500), Low, High);
    else
      MLast = Pick(Low, High);
    return MLast;
  }

  // Mostly short counts, which go through the cache and the buffer.
  std::int64_t Count(std::int64_t Limit) {
    const std::int64_t Short = Pick(0, 3) != 0 ? Pick(1, 600) : Pick(1, 20000);
    return std::max<std::int64_t>(1, std::min(Short, Limit));
  }

  void Read() {
    if (Size() == 0)
      return;
    const std::int64_t Position = Near(0, Size() - 1);
    const std::int64_t n = Count(Size() - Position);
    std::string Bytes(static_cast<size_t>(n), '\0');
    MFile->Read(Position, Bytes.data(), n);
    ASSERT_TRUE(Bytes == MModel.substr(static_cast<size_t>(Position), static_cast<size_t>(n)))
        << "read of " << n << " at " << Position;
  }

  void Write() {
    const std::int64_t Position = Near(0, Size());
    const std::int64_t n = Count(30000);
    const std::string Bytes(static_cast<size_t>(n), static_cast<char>(Pick(0, 255)));
    ASSERT_TRUE(MFile->Write(Position, Bytes.data(), n));
    if (Position + n > Size())
      MModel.resize(static_cast<size_t>(Position + n));
    MModel.replace(static_cast<size_t>(Position), static_cast<size_t>(n), Bytes);
    ASSERT_EQ(MFile->GetSize(), Size());
  }

  void Resize() {
    const std::int64_t NewSize = Pick(std::max<std::int64_t>(0, Size() - 3000), Size() + 3000);
    ASSERT_TRUE(MFile->SetSize(NewSize));
    // Growth reserves the space, and the new bytes read as zero.
    MModel.resize(static_cast<size_t>(NewSize), '\0');
  }

  void InsertOrErase() {
    const std::int64_t Position = Near(0, Size());
    if (Pick(0, 1) == 0) {
      const std::int64_t n = Count(5000);
      ASSERT_TRUE(MFile->Insert(Position, n));
      // The gap keeps what was there; fill it so the model knows it.
      const std::string Gap(static_cast<size_t>(n), 'g');
      MModel.insert(static_cast<size_t>(Position), Gap);
      ASSERT_TRUE(MFile->Write(Position, Gap.data(), n));
    } else if (Position < Size()) {
      const std::int64_t n = Count(Size() - Position);
      MFile->Erase(Position, n);
      MModel.erase(static_cast<size_t>(Position), static_cast<size_t>(n));
    }
    ASSERT_EQ(MFile->GetSize(), Size());
  }

  void Copy() {
    if (Size() == 0)
      return;
    const std::int64_t From = Near(0, Size() - 1);
    const std::int64_t To = Near(0, Size());
    const std::int64_t n = Count(Size() - From);
    MFile->Copy(From, To, n);
    const std::string Moved = MModel.substr(static_cast<size_t>(From), static_cast<size_t>(n));
    if (To + n > Size())
      MModel.resize(static_cast<size_t>(To + n));
    MModel.replace(static_cast<size_t>(To), static_cast<size_t>(n), Moved);
    ASSERT_EQ(MFile->GetSize(), Size());
  }

  std::string MPath;
  std::string MModel;
  std::mt19937_64 MRandom;
  std::int64_t MLast = 0;
  std::unique_ptr<TFile> MFile;
};

} // namespace

TEST(FileModel, EveryReadSeesTheLatestBytesWhateverTheCacheAndBufferHold) {
  TScratchFolder Folder;
  for (unsigned Seed = 1; Seed <= 6; ++Seed) {
    SCOPED_TRACE(Seed);
    TFileModel Model(Folder / "model.bin", Seed);
    for (int Round = 0; Round < 1500 && !testing::Test::HasFatalFailure(); ++Round)
      Model.Step();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
  }
}
