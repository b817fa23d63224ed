/*
 * Exercises a byte buffer that stores unsigned integers of 8 to 64 bits lowest byte first,
 * booleans and zero-padded text fields at given positions, and that loads from and writes to a
 * file range. Tests write through the typed methods and compare raw bytes through Bytes. Refusals
 * are caught by EXPECT_INVARIANT, which checks the failed condition and the message, and
 * LastFatalCall gives the file, function and line that raised them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>

#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/FileUtils/File.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/ScratchFolder.h"

using FileUtils::TDataBuffer;
using FileUtils::TFile;
using TestSupport::ReadWholeFile;
using TestSupport::TScratchFolder;
using TestSupport::WriteWholeFile;

namespace {

// Copies the whole buffer out in one Read from position 0, so embedded zero bytes are kept in the
// string.
std::string Bytes(const TDataBuffer& Buffer) {
  std::string Result(static_cast<size_t>(Buffer.GetSize()), '\0');
  Buffer.Read(Result.data(), 0, Buffer.GetSize());
  return Result;
}

// Message for a field that starts inside the buffer but would end past it; a start outside the
// buffer gets "Position(n) out of bounds." instead.
const std::string PastEnd = "Tried to go past end of data buffer.";

} // namespace

// For example, 0x1234 written at 6 is stored as 0x34 then 0x12. Later writes overlap earlier ones,
// so each check reads only the field just written.
TEST(DataBuffer, IntegersAreStoredLittleEndianAndReadBack) {
  TDataBuffer Buffer(8);
  EXPECT_EQ(Bytes(Buffer), std::string(8, '\0'));
  Buffer.Write_uint8(0, 255);
  EXPECT_EQ(Buffer.Read_uint8(0), 255);
  Buffer.Write_uint16(6, 0x1234);
  EXPECT_EQ(Bytes(Buffer).substr(6), "\x34\x12");
  EXPECT_EQ(Buffer.Read_uint16(6), 0x1234);
  Buffer.Write_uint32(0, 4294967295LL);
  EXPECT_EQ(Bytes(Buffer).substr(0, 4), "\xFF\xFF\xFF\xFF");
  EXPECT_EQ(Buffer.Read_uint32(0), 4294967295u);
  Buffer.Write_uint48(0, 0x123456789ABCLL);
  EXPECT_EQ(Bytes(Buffer).substr(0, 6), "\xBC\x9A\x78\x56\x34\x12");
  EXPECT_EQ(Buffer.Read_uint48(0), 0x123456789ABCLL);
  // A 48-bit field at 2 covers bytes 2 to 7 and so ends exactly at the buffer's last byte.
  Buffer.Write_uint48(2, 0xFFFFFFFFFFFFLL);
  EXPECT_EQ(Buffer.Read_uint48(2), 0xFFFFFFFFFFFFLL);
  Buffer.Write_uint64(0, -1);
  EXPECT_EQ(Bytes(Buffer), std::string(8, '\xFF'));
  EXPECT_EQ(Buffer.Read_uint64(0), UINT64_MAX);
  Buffer.Write_uint64(0, 0x0102030405060708LL);
  EXPECT_EQ(Bytes(Buffer), "\x08\x07\x06\x05\x04\x03\x02\x01");
  EXPECT_EQ(Buffer.Read_uint64(0), 0x0102030405060708ULL);
  // WriteBool stores true as the byte 1.
  Buffer.WriteBool(3, true);
  EXPECT_EQ(Buffer.Read_uint8(3), 1);
  EXPECT_TRUE(Buffer.ReadBool(3));
  Buffer.Write_uint8(3, 7);
  EXPECT_TRUE(Buffer.ReadBool(3)) << "any byte but 0 is true";
  Buffer.WriteBool(3, false);
  EXPECT_FALSE(Buffer.ReadBool(3));
}

// uint8 and uint16 are checked by CanAssign while uint32 and uint48 are checked against explicit
// bounds, so the condition text differs by width; every case runs on the same buffer.
TEST(DataBuffer, ValuesOutsideTheFieldAreFatal) {
  TDataBuffer Buffer(8);
  struct TCase {
    std::function<void()> Statement;
    const char* Condition;
    std::string Message;
  };
  const TCase Cases[] = {
      {[&] { Buffer.Write_uint8(0, 256); }, "CanAssign(uint8(),Value)",
       "Tried to write a value(256) that is out of range for uint8."},
      {[&] { Buffer.Write_uint8(0, -1); }, "CanAssign(uint8(),Value)",
       "Tried to write a value(-1) that is out of range for uint8."},
      {[&] { Buffer.Write_uint16(0, 65536); }, "CanAssign(uint16(),Value)",
       "Tried to write a value(65536) that is out of range for uint16."},
      {[&] { Buffer.Write_uint32(0, 4294967296LL); }, "Value>=0&&Value<=Max<uint32>()",
       "Tried to write a value(4294967296) that is out of range for uint32."},
      {[&] { Buffer.Write_uint32(0, -1); }, "Value>=0&&Value<=Max<uint32>()",
       "Tried to write a value(-1) that is out of range for uint32."},
      {[&] { Buffer.Write_uint48(0, 1LL << 48); }, "Value>=0&&(Value>>32)<=0xFFFF",
       "Tried to write a value(281474976710656) that is out of range for uint48."},
      {[&] { Buffer.Write_uint48(0, -1); }, "Value>=0&&(Value>>32)<=0xFFFF",
       "Tried to write a value(-1) that is out of range for uint48."},
      // The value is tested before the position.
      {[&] { Buffer.Write_uint8(100, 300); }, "CanAssign(uint8(),Value)",
       "Tried to write a value(300) that is out of range for uint8."},
  };
  for (const TCase& Case : Cases) {
    EXPECT_INVARIANT(Case.Statement(), Case.Condition, Case.Message);
    EXPECT_EQ(TestSupport::LastFatalCall().File, "Include/Cpp/FileUtils/DataBuffer");
  }
  EXPECT_EQ(Bytes(Buffer), std::string(8, '\0')) << "nothing was stored";
  // The last case also had an out-of-range position, yet the report comes from Write_uint8's value
  // check.
  EXPECT_EQ(TestSupport::LastFatalCall().Function, "TDataBuffer::Write_uint8");
}

// The position is checked before the field's end: Write_uint16 at 9 in a 10-byte buffer starts
// inside but ends at 11, which gives PastEnd, while at 10 the position check fails first. Text
// widths and buffer sizes must be at least 1.
TEST(DataBuffer, PositionsAndFieldEndsOutsideTheBufferAreFatal) {
  TDataBuffer Buffer(10);
  char Target[16];
  struct TCase {
    std::function<void()> Statement;
    const char* Condition;
    std::string Message;
    const char* Function;
  };
  const TCase Cases[] = {
      {[&] { Buffer.Write_uint16(9, 1); }, "Position+(int)sizeof(uint16)<=MImpl->Size", PastEnd,
       "TDataBuffer::Write_uint16"},
      {[&] { Buffer.Write_uint16(10, 1); }, "Position<MImpl->Size", "Position(10) out of bounds.",
       "TDataBuffer::Write_uint16"},
      {[&] { Buffer.Read_uint16(-1); }, "Position>=0", "Position(-1) out of bounds.",
       "TDataBuffer::Read_uint16"},
      {[&] { Buffer.Write_uint8(10, 1); }, "Position<MImpl->Size", "Position(10) out of bounds.",
       "TDataBuffer::Write_uint8"},
      {[&] { Buffer.WriteBool(10, true); }, "Position<MImpl->Size", "Position(10) out of bounds.",
       "TDataBuffer::WriteBool"},
      {[&] { Buffer.Read_uint32(7); }, "Position+(int)sizeof(uint32)<=MImpl->Size", PastEnd,
       "TDataBuffer::Read_uint32"},
      {[&] { Buffer.Write_uint48(5, 1); }, "Position+6<=MImpl->Size", PastEnd,
       "TDataBuffer::Write_uint48"},
      {[&] { Buffer.Read_uint48(5); }, "Position+6<=MImpl->Size", PastEnd,
       "TDataBuffer::Read_uint48"},
      {[&] { Buffer.Write_uint64(3, 1); }, "Position+(int)sizeof(uint64)<=MImpl->Size", PastEnd,
       "TDataBuffer::Write_uint64"},
      {[&] { Buffer.Read_uint64(3); }, "Position+(int)sizeof(uint64)<=MImpl->Size", PastEnd,
       "TDataBuffer::Read_uint64"},
      {[&] { Buffer.WriteCStr(8, 3, "abc"); }, "Position+n<=MImpl->Size", PastEnd,
       "TDataBuffer::WriteCStr"},
      {[&] { Buffer.WriteCStr(0, 0, "abc"); }, "n>=1", "Size(0) out of bounds.",
       "TDataBuffer::WriteCStr"},
      {[&] { Buffer.ReadCStr(0, -2); }, "n>=1", "Size(-2) out of bounds.", "TDataBuffer::ReadCStr"},
      {[&] { Buffer.Read(Target, 5, INT_MAX); }, "Position+n<=MImpl->Size", PastEnd,
       "TDataBuffer::Read"},
      {[&] { TDataBuffer Empty(0); }, "Size>=1", "Size(0) out of bounds.",
       "TDataBuffer::TDataBuffer"},
      {[&] { Buffer.SetSize(0); }, "Size>=1", "Size(0) out of bounds.", "TDataBuffer::SetSize"},
  };
  std::set<int> Lines;
  for (const TCase& Case : Cases) {
    EXPECT_INVARIANT(Case.Statement(), Case.Condition, Case.Message);
    EXPECT_EQ(TestSupport::LastFatalCall().Function, Case.Function);
    Lines.insert(TestSupport::LastFatalCall().Line);
  }
  // Each report names the line of the operation that refused, not one shared check.
  EXPECT_GE(Lines.size(), 10u);
  // Fields that end exactly at byte 9 are accepted, and the refused calls above left the size at
  // 10.
  Buffer.Write_uint16(8, 0xFFFF);
  Buffer.Write_uint64(2, 5);
  EXPECT_EQ(Buffer.GetSize(), 10);
}

// WriteCStr writes up to n bytes, zero-fills the rest of the field and leaves bytes past it alone.
// Longer text is cut to n with no terminator, and ReadCStr stops at the first zero or at n. So
// "abcdef" written into 3 bytes at 4 leaves "abc" followed by the 0xFF still at 7.
TEST(DataBuffer, TextFieldsAreZeroPaddedAndCutToTheirWidth) {
  TDataBuffer Buffer(8);
  Buffer.Write_uint64(0, -1);
  Buffer.WriteCStr(0, 4, "abc");
  EXPECT_EQ(Bytes(Buffer).substr(0, 5), std::string("abc\0\xFF", 5));
  EXPECT_EQ(Buffer.ReadCStr(0, 4), "abc");
  Buffer.WriteCStr(4, 3, "abcdef");
  EXPECT_EQ(Bytes(Buffer).substr(4), "abc\xFF");
  EXPECT_EQ(Buffer.ReadCStr(4, 3), "abc");
  Buffer.WriteCStr(0, 4, std::string("a\0b", 3));
  EXPECT_EQ(Bytes(Buffer).substr(0, 4), std::string("a\0b\0", 4));
  EXPECT_EQ(Buffer.ReadCStr(0, 4), "a");
  Buffer.WriteCStr(0, 4, "");
  EXPECT_EQ(Buffer.ReadCStr(0, 4), "");
}

// Growing appends zeros, setting the same size changes nothing, and shrinking drops the tail.
TEST(DataBuffer, SetSizeKeepsTheLeadingBytes) {
  TDataBuffer Buffer(4);
  Buffer.WriteCStr(0, 4, "abcd");
  Buffer.SetSize(6);
  EXPECT_EQ(Bytes(Buffer), std::string("abcd\0\0", 6));
  Buffer.SetSize(6);
  EXPECT_EQ(Bytes(Buffer), std::string("abcd\0\0", 6));
  Buffer.SetSize(3);
  EXPECT_EQ(Bytes(Buffer), "abc");
  EXPECT_EQ(Buffer.GetSize(), 3);
}

// Traced on "0123456789": the buffer "ab456" written at 8 gives "01234567ab456", its first byte
// written at 0 gives "a1234567ab456", and five bytes written at 1 give "aab45667ab456". A size
// above the buffer's own is refused.
TEST(DataBuffer, LoadsFromAndWritesToAFile) {
  TScratchFolder Folder;
  const std::string Path = Folder / "data.bin";
  WriteWholeFile(Path, "0123456789");
  TFile File(Path, TFile::OPEN_READ_WRITE, TFile::SHARE_NONE);
  TDataBuffer Buffer(File, 2, 5);
  EXPECT_EQ(Bytes(Buffer), "23456");
  Buffer.WriteCStr(0, 2, "ab");
  EXPECT_TRUE(Buffer.WriteToFile(File, 8));
  EXPECT_TRUE(Buffer.WriteToFile(File, 0, 1));
  EXPECT_TRUE(Buffer.WriteToFile(File, 1, 5)) << "a size equal to the buffer's writes it all";
  EXPECT_INVARIANT(static_cast<void>(Buffer.WriteToFile(File, 0, 6)), "Size<=MImpl->Size", "");
  // Flush comes before the check, which reads the file by path rather than through File.
  File.Flush();
  EXPECT_EQ(ReadWholeFile(Path), "aab45667ab456");
}

// Sizes of both 11 and INT_MAX raise the file's EFileError naming the path, so the range is
// checked against the file before a buffer of that size is made.
TEST(DataBuffer, ARangeBeyondTheFileIsTheFilesErrorBeforeAnythingIsAllocated) {
  TScratchFolder Folder;
  const std::string Path = Folder / "data.bin";
  WriteWholeFile(Path, "0123456789");
  TFile File(Path, TFile::OPEN_READ, TFile::SHARE_READ);
  for (std::int32_t Size : {11, INT_MAX}) {
    try {
      TDataBuffer Buffer(File, 0, Size);
      ADD_FAILURE() << "no error";
    } catch (const FileUtils::EFileError& Error) {
      EXPECT_EQ(std::string(Error.what()),
                "Error occured using the file \"" + Path + "\". Tried to read past end of file.");
    }
  }
}
