/*
 * TDataBuffer owns its bytes through a TDataBufferImpl, filled either from a range of a file or
 * with zeros, and every field access passes CheckField before it touches them. Writes check the
 * value's range with CheckValue first and the field second, so a bad value is reported before a
 * bad position. Every failure goes through Fail to InvariantTest and does not return, reporting
 * the calling operation's line taken by __builtin_LINE. Integers pass through the LittleEndian
 * helpers, so the stored layout is the same on any host.
 */
#include "Include/Cpp/FileUtils/DataBuffer.h"

#include <algorithm>
#include <cstring>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Utils/LittleEndian.h"

namespace FileUtils {

// Size and Bytes change together in the constructors and SetSize; Bytes stays null until a
// constructor allocates it, and delete[] of null does nothing.
class TDataBufferImpl {
public:
  std::int32_t Size = 0;
  unsigned char* Bytes = nullptr;

  ~TDataBufferImpl() { delete[] Bytes; }
};

namespace {

// The operation is prefixed with "TDataBuffer::", so a report names the method, as in
// "TDataBuffer::WriteCStr".
[[noreturn]] void Fail(const char* Condition, const std::string& Message, const char* Operation,
                       int Line) {
  InvariantTest(Condition, Message, std::string("TDataBuffer::") + Operation, SOURCE_MODULE, Line);
}

// The checks report the line of the operation that calls them: a default
// argument of __builtin_LINE() is the line of the call.
void CheckSize(std::int64_t Size, const char* Operation, int CallerLine = __builtin_LINE()) {
  // A size of 0 or below never reaches an allocation.
  if (Size < 1)
    Fail("Size>=1", "Size(" + Int64ToString(Size) + ") out of bounds.", Operation, CallerLine);
}

// Guards the field widths of Read, ReadCStr and WriteCStr; the message calls the width "Size".
void CheckWidth(std::int32_t n, const char* Operation, int CallerLine = __builtin_LINE()) {
  if (n < 1)
    Fail("n>=1", "Size(" + Int64ToString(n) + ") out of bounds.", Operation, CallerLine);
}

// Position inside the buffer, then the field's end inside it too.
void CheckField(const TDataBufferImpl& Impl, std::int32_t Position, std::int64_t Width,
                const char* EndCondition, const char* Operation, int Line = __builtin_LINE()) {
  // The message is made only for a failure: fields are written by the
  // hundred thousand.
  const auto Message = [Position] {
    return "Position(" + Int64ToString(Position) + ") out of bounds.";
  };
  // The position is tested first, so the end test only sees a position inside the buffer.
  if (Position < 0)
    Fail("Position>=0", Message(), Operation, Line);
  if (Position >= Impl.Size)
    Fail("Position<MImpl->Size", Message(), Operation, Line);
  // The widening keeps Position + Width from overflowing 32 bits. Example: Size 10, Position 8,
  // Width 4 gives 12 > 10 and fails with the caller's EndCondition.
  if (static_cast<std::int64_t>(Position) + Width > Impl.Size)
    Fail(EndCondition, "Tried to go past end of data buffer.", Operation, Line);
}

// The caller computes InRange; Value serves only the message.
void CheckValue(bool InRange, const char* Condition, std::int64_t Value, const char* Type,
                const char* Operation, int CallerLine = __builtin_LINE()) {
  if (!InRange)
    Fail(Condition,
         "Tried to write a value(" + Int64ToString(Value) + ") that is out of range for " + Type +
             ".",
         Operation, CallerLine);
}

} // namespace

TDataBuffer::TDataBuffer(TFile& File, std::int64_t Position, std::int32_t Size)
    : MImpl(new TDataBufferImpl) {
  CheckSize(Size, "TDataBuffer");
  // A size read from a damaged file must not size an allocation: a range
  // past the end is reported by the file, as the read would report it.
  if (Position >= 0 && Size > File.GetSize() - Position) {
    unsigned char Byte;
    File.Read(File.GetSize(), &Byte, 1);
  }
  // Left uninitialised, since the read below fills all Size bytes.
  MImpl->Bytes = new unsigned char[Size];
  MImpl->Size = Size;
  File.Read(Position, MImpl->Bytes, Size);
}

TDataBuffer::TDataBuffer(std::int32_t Size) : MImpl(new TDataBufferImpl) {
  CheckSize(Size, "TDataBuffer");
  // The trailing () zero-fills the new bytes.
  MImpl->Bytes = new unsigned char[Size]();
  MImpl->Size = Size;
}

TDataBuffer::~TDataBuffer() = default;

void TDataBuffer::SetSize(std::int32_t Size) {
  CheckSize(Size, "SetSize");
  // An unchanged size keeps the buffer and its contents as they are.
  if (Size == MImpl->Size)
    return;
  unsigned char* Bytes = new unsigned char[Size]();
  // Example: growing from 4 to 6 bytes copies 4, and the last 2 stay zero from the () above;
  // shrinking to 2 copies only 2.
  std::memcpy(Bytes, MImpl->Bytes, static_cast<size_t>(std::min(Size, MImpl->Size)));
  // The old array is freed only after its bytes are copied.
  delete[] MImpl->Bytes;
  MImpl->Bytes = Bytes;
  MImpl->Size = Size;
}

std::int32_t TDataBuffer::GetSize() const {
  return MImpl->Size;
}

void TDataBuffer::WriteCStr(std::int32_t Position, std::int32_t n, const std::string& Text) {
  CheckWidth(n, "WriteCStr");
  CheckField(*MImpl, Position, n, "Position+n<=MImpl->Size", "WriteCStr");
  unsigned char* Field = MImpl->Bytes + Position;
  // Zeroing first pads a short text: with n = 4, "ab" is stored as 'a','b',0,0. A longer text is
  // cut to n bytes with no zero at the end, so "abcdef" is stored as "abcd".
  std::memset(Field, 0, static_cast<size_t>(n));
  std::memcpy(Field, Text.data(), std::min(static_cast<size_t>(n), Text.size()));
}

void TDataBuffer::WriteBool(std::int32_t Position, bool Value) {
  CheckField(*MImpl, Position, 1, "Position+(int)sizeof(int8)<=MImpl->Size", "WriteBool");
  // Stored as 1 or 0; ReadBool takes any nonzero byte as true.
  MImpl->Bytes[Position] = Value ? 1 : 0;
}

void TDataBuffer::Write_uint8(std::int32_t Position, std::int64_t Value) {
  CheckValue(Value >= 0 && Value <= 0xFF, "CanAssign(uint8(),Value)", Value, "uint8",
             "Write_uint8");
  CheckField(*MImpl, Position, 1, "Position+(int)sizeof(uint8)<=MImpl->Size", "Write_uint8");
  // The range check above makes the cast lossless.
  Utils::StoreLittleEndian(MImpl->Bytes + Position, static_cast<std::uint64_t>(Value), 1);
}

void TDataBuffer::Write_uint16(std::int32_t Position, std::int64_t Value) {
  CheckValue(Value >= 0 && Value <= 0xFFFF, "CanAssign(uint16(),Value)", Value, "uint16",
             "Write_uint16");
  CheckField(*MImpl, Position, 2, "Position+(int)sizeof(uint16)<=MImpl->Size", "Write_uint16");
  Utils::StoreLittleEndian(MImpl->Bytes + Position, static_cast<std::uint64_t>(Value), 2);
}

void TDataBuffer::Write_uint32(std::int32_t Position, std::int64_t Value) {
  CheckValue(Value >= 0 && Value <= 0xFFFFFFFFLL, "Value>=0&&Value<=Max<uint32>()", Value, "uint32",
             "Write_uint32");
  CheckField(*MImpl, Position, 4, "Position+(int)sizeof(uint32)<=MImpl->Size", "Write_uint32");
  Utils::StoreLittleEndian(MImpl->Bytes + Position, static_cast<std::uint64_t>(Value), 4);
}

void TDataBuffer::Write_uint48(std::int32_t Position, std::int64_t Value) {
  // A negative value would pass the shift test and be stored cut to 48 bits.
  CheckValue(Value >= 0 && (Value >> 32) <= 0xFFFF, "Value>=0&&(Value>>32)<=0xFFFF", Value,
             "uint48", "Write_uint48");
  CheckField(*MImpl, Position, 6, "Position+6<=MImpl->Size", "Write_uint48");
  // Example: 0x123456789ABC is stored as 0x56789ABC in the first 4 bytes, then 0x1234 in the next
  // 2.
  Utils::StoreLittleEndian(MImpl->Bytes + Position, static_cast<std::uint64_t>(Value) & 0xFFFFFFFFu,
                           4);
  Utils::StoreLittleEndian(MImpl->Bytes + Position + 4, static_cast<std::uint64_t>(Value) >> 32, 2);
}

void TDataBuffer::Write_uint64(std::int32_t Position, std::int64_t Value) {
  // No value check, because every int64 fits in 8 bytes.
  CheckField(*MImpl, Position, 8, "Position+(int)sizeof(uint64)<=MImpl->Size", "Write_uint64");
  Utils::StoreLittleEndian(MImpl->Bytes + Position, static_cast<std::uint64_t>(Value), 8);
}

void TDataBuffer::Read(void* Buffer, std::int32_t Position, std::int32_t n) const {
  CheckWidth(n, "Read");
  CheckField(*MImpl, Position, n, "Position+n<=MImpl->Size", "Read");
  std::memcpy(Buffer, MImpl->Bytes + Position, static_cast<size_t>(n));
}

std::string TDataBuffer::ReadCStr(std::int32_t Position, std::int32_t n) const {
  CheckWidth(n, "ReadCStr");
  CheckField(*MImpl, Position, n, "Position+n<=MImpl->Size", "ReadCStr");
  const char* Field = reinterpret_cast<const char*>(MImpl->Bytes + Position);
  // strnlen stops at n, so a field with no zero byte yields all n bytes.
  return std::string(Field, strnlen(Field, static_cast<size_t>(n)));
}

bool TDataBuffer::ReadBool(std::int32_t Position) const {
  CheckField(*MImpl, Position, 1, "Position+(int)sizeof(int8)<=MImpl->Size", "ReadBool");
  return MImpl->Bytes[Position] != 0;
}

std::uint8_t TDataBuffer::Read_uint8(std::int32_t Position) const {
  CheckField(*MImpl, Position, 1, "Position+(int)sizeof(uint8)<=MImpl->Size", "Read_uint8");
  return MImpl->Bytes[Position];
}

std::uint16_t TDataBuffer::Read_uint16(std::int32_t Position) const {
  CheckField(*MImpl, Position, 2, "Position+(int)sizeof(uint16)<=MImpl->Size", "Read_uint16");
  return static_cast<std::uint16_t>(Utils::LoadLittleEndian(MImpl->Bytes + Position, 2));
}

std::uint32_t TDataBuffer::Read_uint32(std::int32_t Position) const {
  CheckField(*MImpl, Position, 4, "Position+(int)sizeof(uint32)<=MImpl->Size", "Read_uint32");
  return static_cast<std::uint32_t>(Utils::LoadLittleEndian(MImpl->Bytes + Position, 4));
}

std::int64_t TDataBuffer::Read_uint48(std::int32_t Position) const {
  CheckField(*MImpl, Position, 6, "Position+6<=MImpl->Size", "Read_uint48");
  // This is the inverse of Write_uint48; the result is at most 2^48-1, so it is never negative as
  // an int64.
  return static_cast<std::int64_t>(Utils::LoadLittleEndian(MImpl->Bytes + Position, 4) |
                                   (Utils::LoadLittleEndian(MImpl->Bytes + Position + 4, 2) << 32));
}

std::uint64_t TDataBuffer::Read_uint64(std::int32_t Position) const {
  CheckField(*MImpl, Position, 8, "Position+(int)sizeof(uint64)<=MImpl->Size", "Read_uint64");
  return Utils::LoadLittleEndian(MImpl->Bytes + Position, 8);
}

TResult<void> TDataBuffer::WriteToFile(TFile& File, std::int64_t Position) const {
  // A short write comes back as the TResult's failure, not as a fatal error.
  return File.Write(Position, MImpl->Bytes, MImpl->Size);
}

TResult<void> TDataBuffer::WriteToFile(TFile& File, std::int64_t Position,
                                       std::int64_t Size) const {
  // A Size above the buffer's own size is fatal here; a Size below 1 is refused by the file's
  // count check instead.
  if (Size > MImpl->Size)
    Fail("Size<=MImpl->Size", "", "WriteToFile", __LINE__);
  return File.Write(Position, MImpl->Bytes, Size);
}

} // namespace FileUtils
