/*
 * Gives numbered access to a text file's lines without holding the text in memory. ScanLines reads
 * the whole file once, in chunks, and records where each line starts and how long it is.
 * TFileLineReaderImpl keeps those positions and its own open of the file. Each getter of
 * TFileLineReader looks a line up by its number and reads only that line's bytes at its recorded
 * start.
 */
#include "Include/Cpp/FileUtils/TextFileUtils.h"

#include <algorithm>
#include <memory>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/File.h"

namespace TextFileUtils {

namespace {

// Bytes read per step, and each step advances the progress by one: a file of 1048576 bytes takes 4
// steps.
constexpr std::int64_t SCAN_CHUNK_SIZE = 262144;

// Finds where every line starts and how long it is.
TLinePositions ScanLines(const FileUtils::TFileName& FileName, Progress::TProgress& Progress) {
  FileUtils::TFile File(FileName, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_READ);
  const std::int64_t Size = File.GetSize();
  // Rounds up: a file of 262145 bytes needs 2 chunks, and an empty file needs 0, so the loop below
  // never runs for it.
  const std::int64_t Chunks = (Size + SCAN_CHUNK_SIZE - 1) / SCAN_CHUNK_SIZE;
  // The buffer holds at least one byte, so an empty file still gets one; a file smaller than a
  // chunk gets a buffer of its own size only.
  std::unique_ptr<unsigned char[]> Array(new unsigned char[static_cast<size_t>(
      std::max<std::int64_t>(1, std::min(Size, SCAN_CHUNK_SIZE)))]);
  File.SetPosition(0);
  // A failed scan leaves no level of its own behind.
  Progress::TProgressLevel Level(Progress, static_cast<std::uint32_t>(Chunks),
                                 "Finding the line breaks in the file " + FileName.GetFileName());
  TLinePositions Lines;
  // Previous carries over chunk boundaries, so a carriage return at the end of one chunk still
  // shortens the line whose line feed opens the next chunk.
  unsigned char Previous = 0;
  std::int64_t LineStart = 0;
  std::int64_t Offset = 0;
  for (std::int64_t Chunk = 0; Chunk < Chunks; ++Chunk) {
    const std::int64_t Length = std::min(SCAN_CHUNK_SIZE, Size - Chunk * SCAN_CHUNK_SIZE);
    File.Read(Array.get(), Length);
    for (std::int64_t Index = 0; Index < Length; ++Index, ++Offset) {
      const unsigned char Byte = Array[Index];
      if (Byte == '\n') {
        // The length leaves out the line feed and a carriage return just before it: for "ab\r\ncd"
        // the feed at offset 3 gives {0, 2}, and the next line starts at 4.
        Lines.push_back({LineStart, Offset - LineStart - (Previous == '\r' ? 1 : 0)});
        LineStart = Offset + 1;
      }
      Previous = Byte;
    }
    Progress.Advance(1);
  }
  // Text after the last line feed is a line of its own, so "ab\r\ncd" ends with {4, 2}. A file
  // ending in a line feed gets no empty last line. An empty file keeps Previous at 0 and gets one
  // line of length 0. A carriage return in this last line stays counted in its length.
  if (Previous != '\n')
    Lines.push_back({LineStart, Size - LineStart});
  Level.End();
  return Lines;
}

} // namespace

class TFileLineReaderImpl : public TCopyProtected {
public:
  TFileLineReaderImpl(const FileUtils::TFileName& FileName, Progress::TProgress& Progress)
      : MLinePositions(ScanLines(FileName, Progress)),
        File(FileName, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_READ) {
    for (const TLinePosition& Line : MLinePositions)
      MaxLineLength = std::max(MaxLineLength, Line.Length);
  }

  // A number outside 0 to the line count minus 1 stops here through _assert; every getter that
  // takes a number goes through this check.
  const TLinePosition& Line(std::int64_t LineNumber) const {
    if (!(LineNumber >= 0))
      _assert("LineNumber>=0", SOURCE_MODULE_NAME, __LINE__);
    if (!(static_cast<std::uint64_t>(LineNumber) < MLinePositions.size()))
      _assert("LineNumber<MLinePositions.size()", SOURCE_MODULE_NAME, __LINE__);
    return MLinePositions[static_cast<size_t>(LineNumber)];
  }

  TLinePositions MLinePositions;
  std::int64_t MaxLineLength = 0;
  // Fetching a line moves the file's position and cache, which are no part
  // of what the reader shows: the const getters read through it.
  mutable FileUtils::TFile File;
};

TFileLineReader::TFileLineReader(const FileUtils::TFileName& FileName,
                                 Memory::TShared<Progress::TProgress> Progress)
    : MImpl(new TFileLineReaderImpl(FileName, *Progress)) {}

TFileLineReader::~TFileLineReader() = default;

std::int64_t TFileLineReader::GetLineCount() const {
  return static_cast<std::int64_t>(MImpl->MLinePositions.size());
}

std::int64_t TFileLineReader::GetLineLength(std::int64_t LineNumber) const {
  return MImpl->Line(LineNumber).Length;
}

std::int64_t TFileLineReader::GetMaxLineLength() const {
  return MImpl->MaxLineLength;
}

std::string TFileLineReader::GetLine(std::int64_t LineNumber) const {
  const TLinePosition& Line = MImpl->Line(LineNumber);
  // An empty line is returned without touching the file.
  if (MImpl->MaxLineLength <= 0 || Line.Length <= 0)
    return std::string();
  // Read straight into the result: fetching a line allocates nothing else.
  std::string Text(static_cast<size_t>(Line.Length), '\0');
  // The read is positioned at the line's start, so it does not depend on where an earlier fetch
  // left the file.
  MImpl->File.Read(Line.Start, Text.data(), Line.Length);
  return Text;
}

std::int32_t TFileLineReader::GetLine(std::int64_t LineNumber, char* Buffer) const {
  if (!(Buffer != nullptr))
    _assert("Buffer!=NULL", SOURCE_MODULE_NAME, __LINE__);
  const TLinePosition& Line = MImpl->Line(LineNumber);
  if (MImpl->MaxLineLength > 0 && Line.Length > 0)
    MImpl->File.Read(Line.Start, Buffer, Line.Length);
  // The zero byte is written even for an empty line, so Buffer must hold Length + 1 bytes.
  Buffer[Line.Length] = '\0';
  return static_cast<std::int32_t>(Line.Length);
}

FileUtils::TFileName TFileLineReader::GetFileName() const {
  return MImpl->File.GetFileName();
}

} // namespace TextFileUtils
