#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Utils/Shared.h"

namespace TextFileUtils {

// One line of a text file: where its first byte stands and how many bytes it
// has without its line end.
struct TLinePosition {
  std::int64_t Start = 0;
  std::int64_t Length = 0;
};
typedef std::vector<TLinePosition> TLinePositions;

// Random access to the lines of a text, numbered from 0. Lines are bytes: no
// character set is interpreted.
class TLineReader : public TCopyProtected {
public:
  ~TLineReader() override = default;
  virtual std::int64_t GetLineCount() const = 0;
  virtual std::int64_t GetLineLength(std::int64_t LineNumber) const = 0;
  virtual std::int64_t GetMaxLineLength() const = 0;
  virtual std::string GetLine(std::int64_t LineNumber) const = 0;
  // Copies the line and a zero byte into Buffer, which holds at least
  // GetMaxLineLength() + 1 bytes; returns the line's length.
  virtual std::int32_t GetLine(std::int64_t LineNumber, char* Buffer) const = 0;
};

class TFileLineReaderImpl;

// Reads the lines of a file of any size: the file is scanned once when the
// reader is made, then each line is fetched by one positioned read. A line
// ends at a line feed, with or without a carriage return before it; later
// changes to the file are not seen.
class TFileLineReader : public TLineReader {
public:
  TFileLineReader(const FileUtils::TFileName& FileName,
                  Memory::TShared<Progress::TProgress> Progress);
  ~TFileLineReader() override;

  std::int64_t GetLineCount() const override;
  std::int64_t GetLineLength(std::int64_t LineNumber) const override;
  std::int64_t GetMaxLineLength() const override;
  std::string GetLine(std::int64_t LineNumber) const override;
  std::int32_t GetLine(std::int64_t LineNumber, char* Buffer) const override;
  virtual FileUtils::TFileName GetFileName() const;

private:
  Memory::TImplPointer<TFileLineReaderImpl> MImpl;
};

} // namespace TextFileUtils
