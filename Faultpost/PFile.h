#pragma once

#include <cstdio>
#include <string>

#include "Faultpost/LnkLst.h"

namespace Faultpost {

// A file that can give up its handle and reopen on demand. A pooled file's
// open handle is listed in OpenFilePool; when an open fails for want of
// handles, one other pooled file is closed and the open tried once more.
class PFILE {
public:
  enum TMode { ModeRead = 0, ModeWrite = 1, ModeUpdate = 2 };
  enum TWriteMode { SubModeWrite = 0, SubModeAppend = 1 };

  explicit PFILE(bool Pooled);
  PFILE(const PFILE&) = delete;
  PFILE& operator=(const PFILE&) = delete;
  // Closes the file.
  virtual ~PFILE();

  // What the stream mode gets appended: "b".
  virtual const char* GetModeSuffix() const;

  void SetName(const std::string& FileName);
  const std::string& GetName() const { return MName; }

  // Opens FileName (null: the stored name) in Mode; true when a stream is
  // open. An open stream of the same file and mode is rewound instead.
  bool Open(const char* FileName, int Mode, int SubMode = SubModeWrite);
  // The result of closing the stream; 0 when nothing was closed.
  int Close();
  // As the stream's seek and tell, reopening a closed file first; -1 when it
  // cannot be reopened.
  int Seek(long Offset, int Origin);
  long Tell();

  // Reads exactly Count bytes; false when fewer arrived (the end of the file,
  // a read error, or a file that cannot be reopened).
  bool Read(void* Buffer, std::size_t Count);
  // The next byte, or EOF.
  int ReadByte();

  bool IsOpen() const { return MStream != nullptr; }
  void SetBusy(bool Busy) { MBusy = Busy; }

  // Closes the first open pooled file that is not busy.
  static void ReleaseOnePooled();

private:
  bool OpenStream(const std::string& Mode);

  std::string MName;
  int MMode = ModeRead;
  int MSubMode = SubModeWrite;
  std::FILE* MStream = nullptr;
  bool MPooled;
  bool MClosable = true;
  bool MBusy = false;
};

// A pooled binary file.
class BINFILE : public PFILE {
public:
  BINFILE() : PFILE(true) {}
  const char* GetModeSuffix() const override;
};

// The open pooled files. Built on first use; everything that uses it touches
// it while being constructed, so it outlives them.
LnkLst<PFILE>& OpenFilePool();

} // namespace Faultpost
