#pragma once

#include <cstdint>
#include <string>

#include "Include/Cpp/FileUtils/Result.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace FileUtils {

class TFile;
class TDataBufferImpl;

// A fixed-size block of bytes in which binary records are composed and read
// field by field at explicit positions. Integers are stored little-endian;
// text fields are zero-padded. Every range or position error is the caller's
// broken precondition and ends the program.
class TDataBuffer : public TCopyProtected {
public:
  // Size bytes read from File at Position.
  TDataBuffer(TFile& File, std::int64_t Position, std::int32_t Size);
  // Size zero bytes.
  explicit TDataBuffer(std::int32_t Size);
  ~TDataBuffer() override;

  // Keeps the leading bytes; growth appends zero bytes.
  void SetSize(std::int32_t Size);
  std::int32_t GetSize() const;

  // A field of n bytes: the text's first n bytes, zero-padded.
  void WriteCStr(std::int32_t Position, std::int32_t n, const std::string& Text);
  void WriteBool(std::int32_t Position, bool Value);
  void Write_uint8(std::int32_t Position, std::int64_t Value);
  void Write_uint16(std::int32_t Position, std::int64_t Value);
  void Write_uint32(std::int32_t Position, std::int64_t Value);
  // The low 32 bits, then bits 32 to 47; 0 <= Value <= 2^48-1.
  void Write_uint48(std::int32_t Position, std::int64_t Value);
  // Any value; a negative one is stored as its two's complement.
  void Write_uint64(std::int32_t Position, std::int64_t Value);

  void Read(void* Buffer, std::int32_t Position, std::int32_t n) const;
  // The field's text up to its first zero byte.
  std::string ReadCStr(std::int32_t Position, std::int32_t n) const;
  bool ReadBool(std::int32_t Position) const;
  std::uint8_t Read_uint8(std::int32_t Position) const;
  std::uint16_t Read_uint16(std::int32_t Position) const;
  std::uint32_t Read_uint32(std::int32_t Position) const;
  std::int64_t Read_uint48(std::int32_t Position) const;
  std::uint64_t Read_uint64(std::int32_t Position) const;

  // Writes the whole buffer, or its first Size bytes, to File at Position;
  // fails when the file took fewer bytes (TFile::Write).
  TResult<void> WriteToFile(TFile& File, std::int64_t Position) const;
  TResult<void> WriteToFile(TFile& File, std::int64_t Position, std::int64_t Size) const;

private:
  Memory::TImplPointer<TDataBufferImpl> MImpl;
};

} // namespace FileUtils
