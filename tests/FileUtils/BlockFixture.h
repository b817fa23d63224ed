#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/BlockManager.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Platform/System/Files.h"
#include "tests/support/ScratchFolder.h"

namespace BlockTest {

// The highest block ID: the one a project file's header entry takes.
constexpr std::int32_t MAX_ID = INT32_MAX;

// A scratch file opened read-write (shared, so the disk can be looked at from
// beside it), with the owner's helpers for block contents.
class TBlockFile {
public:
  explicit TBlockFile(const std::string& Contents = std::string(),
                      const std::string& Folder = std::string())
      : MPath((Folder.empty() ? MFolder.FolderName() : Folder) + "blocks.bin") {
    TestSupport::WriteWholeFile(MPath, Contents);
    MFile = std::make_unique<FileUtils::TFile>(FileUtils::TFileName(MPath),
                                               FileUtils::TFile::OPEN_READ_WRITE,
                                               FileUtils::TFile::SHARE_READ_WRITE);
  }

  FileUtils::TFile& File() { return *MFile; }
  FileUtils::TFile* operator->() { return MFile.get(); }
  const std::string& Path() const { return MPath; }

  // The whole file as it lies on the disk.
  std::string Disk() {
    MFile->Flush();
    return TestSupport::ReadWholeFile(MPath);
  }

  void WriteBlock(FileUtils::TBlockManager& Manager, std::int32_t ID, const std::string& Bytes) {
    ASSERT_EQ(static_cast<std::int64_t>(Bytes.size()), Manager.GetBlockInfo(ID).GetSize());
    ASSERT_TRUE(MFile->Write(Manager.GetBlockPosition(ID), Bytes));
  }

  std::string ReadBlock(FileUtils::TBlockManager& Manager, std::int32_t ID) {
    const FileUtils::TBlockInfo Info = Manager.GetBlockInfo(ID);
    return MFile->ReadString(Info.GetPosition(), Info.GetSize());
  }

private:
  TestSupport::TScratchFolder MFolder;
  std::string MPath;
  std::unique_ptr<FileUtils::TFile> MFile;
};

// A block's bytes that tell the block and their offset apart.
inline std::string Content(std::int32_t ID, std::int64_t Size, unsigned Generation = 0) {
  return TestSupport::Pattern(static_cast<std::size_t>(Size),
                              static_cast<unsigned>(ID) * 31u + Generation * 101u + 1u);
}

inline FileUtils::TBlockInfoTable* Table(std::initializer_list<FileUtils::TBlockInfo> Entries) {
  return new FileUtils::TBlockInfoTable(Entries);
}

} // namespace BlockTest
