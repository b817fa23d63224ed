/*
 * Wraps C streams that can be closed and reopened by name, so a program short of file handles can
 * free one and reopen it on its next use. Open records the name and mode, opens the stream and
 * appends a pooled file to the shared pool; Close removes it again. Seek, Tell, Read and ReadByte
 * first reopen a closed file with its stored name and mode. When an open fails, the first open
 * pooled file not marked busy is closed and the open is tried once more.
 */
#include "Faultpost/PFile.h"

#include "Platform/System/Files.h"

namespace Faultpost {

LnkLst<PFILE>& OpenFilePool() {
  static LnkLst<PFILE> Pool;
  return Pool;
}

PFILE::PFILE(bool Pooled) : MPooled(Pooled) {
  // Touching the pool here builds it before this file, so it is destroyed after it.
  if (MPooled)
    OpenFilePool();
}

PFILE::~PFILE() {
  MClosable = true;
  Close();
}

const char* PFILE::GetModeSuffix() const {
  return "b";
}

const char* BINFILE::GetModeSuffix() const {
  return "b";
}

void PFILE::SetName(const std::string& FileName) {
  MName = FileName;
}

bool PFILE::Open(const char* FileName, int Mode, int SubMode) {
  // A write open skips the reuse check below and always reopens, truncating or appending afresh.
  if (Mode != ModeWrite) {
    if (FileName == nullptr && MName.empty())
      return false;
    // File names are compared exactly: on this file system names that differ
    // in case are different files.
    if (FileName != nullptr && MName != FileName) {
      MClosable = true;
      Close();
    }
    if (MStream != nullptr) {
      if (Mode == MMode)
        return std::fseek(MStream, 0, SEEK_SET) == 0;
      MClosable = true;
      Close();
    }
  }
  if (FileName != nullptr)
    SetName(FileName);
  if (MName.empty())
    return false;

  std::string StreamMode;
  switch (Mode) {
  case ModeRead:
    StreamMode = "r";
    break;
  case ModeWrite:
    MSubMode = SubMode;
    StreamMode = SubMode == SubModeAppend ? 'a' : 'w';
    break;
  case ModeUpdate:
    StreamMode = "r+";
    break;
  default:
    return false;
  }
  StreamMode += GetModeSuffix();
  MMode = Mode;

  MClosable = true;
  Close();
  // Mode "r+" fails on a missing file, so an update open first creates it empty.
  if (Mode == ModeUpdate && !Platform::Exists(MName)) {
    std::FILE* Created = std::fopen(MName.c_str(), "wb");
    if (Created != nullptr)
      std::fclose(Created);
  }
  // The second attempt is made either way; only a pooled file frees a handle first.
  if (!OpenStream(StreamMode)) {
    if (MPooled)
      ReleaseOnePooled();
    OpenStream(StreamMode);
  }
  if (MStream != nullptr && MPooled)
    OpenFilePool().Append(this);
  return MStream != nullptr;
}

bool PFILE::OpenStream(const std::string& Mode) {
  MStream = std::fopen(MName.c_str(), Mode.c_str());
  return MStream != nullptr;
}

int PFILE::Close() {
  if (MStream == nullptr || !MClosable)
    return 0;
  const int Result = std::fclose(MStream);
  MStream = nullptr;
  // Find moves the pool's cursor onto this file, so RemoveCurrent drops this node and not another.
  if (MPooled && OpenFilePool().Find(this))
    OpenFilePool().RemoveCurrent();
  return Result;
}

int PFILE::Seek(long Offset, int Origin) {
  if (MStream == nullptr && !Open(nullptr, MMode, SubModeWrite))
    return -1;
  return std::fseek(MStream, Offset, Origin);
}

long PFILE::Tell() {
  if (MStream == nullptr && !Open(nullptr, MMode, SubModeWrite))
    return -1;
  return std::ftell(MStream);
}

bool PFILE::Read(void* Buffer, std::size_t Count) {
  if (MStream == nullptr && !Open(nullptr, MMode, SubModeWrite))
    return false;
  return std::fread(Buffer, 1, Count, MStream) == Count;
}

int PFILE::ReadByte() {
  if (MStream == nullptr && !Open(nullptr, MMode, SubModeWrite))
    return EOF;
  return std::fgetc(MStream);
}

void PFILE::ReleaseOnePooled() {
  LnkLst<PFILE>& Pool = OpenFilePool();
  Pool.Rewind();
  for (PFILE* File = Pool.GetCurrent(); File != nullptr;) {
    if (!File->MBusy && File->MStream != nullptr) {
      File->Close();
      return;
    }
    if (!Pool.Next())
      return;
    File = Pool.GetCurrent();
  }
}

} // namespace Faultpost
