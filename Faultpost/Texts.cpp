/*
 * Reads the string table of a binary language-text file. Open reads the header and the section
 * directory, closes the file and then loads section 0 at once. Get hands out strings and loads any
 * other section when it is first asked for. When a different positive section is asked for, it
 * drops the current one first. LoadSection opens the file again with a null name for each load and
 * closes it afterwards. A short read at any step marks the table damaged or leaves the section
 * unloaded, and Get then answers with ErrorText.
 */
#include "Faultpost/Texts.h"

#include "Include/Cpp/Utils/LittleEndian.h"

namespace Faultpost {

namespace {

const char* const ErrorText = "**ERROR**";

// Offsets of the header: two 16-bit values, 40 unused bytes, the section count.
constexpr long SkippedHeaderBytes = 40;

// Two bytes are read as unsigned little-endian and then taken as signed: the bytes 0x34 0x12 give
// 0x1234, and 0xFF 0xFF give -1.
std::int16_t Int16At(const unsigned char* Bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(Utils::LoadLittleEndian(Bytes, 2)));
}

// Value is left untouched when fewer than two bytes can be read.
bool ReadInt16(PFILE& File, std::int16_t& Value) {
  unsigned char Bytes[2];
  if (!File.Read(Bytes, sizeof(Bytes)))
    return false;
  Value = Int16At(Bytes);
  return true;
}

} // namespace

TEXTS::TEXTS() {
  // The pool must outlive this table, whose file leaves it when closed.
  OpenFilePool();
}

TEXTS::~TEXTS() {
  Close();
}

// Every field is reset before the open, so a failed Open leaves nothing of an earlier table
// behind. MError marks only a file that cannot be opened; MDamaged marks one whose layout cannot
// be read.
void TEXTS::Open(const std::string& FileName) {
  Close();
  MError = 0;
  MDamaged = false;
  MHeader[0] = MHeader[1] = 0;
  MCurrentSection = 0;
  MFile = std::make_unique<BINFILE>();
  if (!MFile->Open(FileName.c_str(), PFILE::ModeRead)) {
    MError = 1;
    return;
  }
  const bool Read = ReadHeaderAndDirectory();
  MFile->Close();
  if (!Read) {
    MDamaged = true;
    MSections.clear();
    MSectionCount = 0;
    return;
  }
  // If section 0 cannot be loaded, the whole table counts as damaged, just as when the directory
  // is short.
  LoadSection(MSections[0]);
  if (!MSections[0].Strings) {
    MDamaged = true;
    MSections.clear();
    MSectionCount = 0;
  }
}

// The layout read here is two int16 values, then 40 skipped bytes, then the int16 section count,
// then one 4-byte offset per section. A count of 3 reads a 12-byte directory. MSectionCount is set
// only after the whole directory has been read.
bool TEXTS::ReadHeaderAndDirectory() {
  if (!ReadInt16(*MFile, MHeader[0]) || !ReadInt16(*MFile, MHeader[1]))
    return false;
  std::int16_t Count = 0;
  if (MFile->Seek(SkippedHeaderBytes, SEEK_CUR) != 0 || !ReadInt16(*MFile, Count))
    return false;
  // Section 0 is loaded at once, so a file must have it.
  if (Count < 1)
    return false;
  std::vector<unsigned char> Directory(4 * static_cast<std::size_t>(Count));
  if (!MFile->Read(Directory.data(), Directory.size()))
    return false;
  MSectionCount = Count;
  MSections.resize(static_cast<std::size_t>(Count));
  for (std::size_t Index = 0; Index < MSections.size(); ++Index)
    MSections[Index].Offset =
        static_cast<std::uint32_t>(Utils::LoadLittleEndian(&Directory[4 * Index], 4));
  return true;
}

void TEXTS::Close() {
  MFile.reset();
  MSections.clear();
  MSectionCount = 0;
}

const char* TEXTS::Get(int Index, int Section) {
  if (MError != 0)
    return ErrorText;
  // When the current section is 2, Get(5, 3) frees section 2 here. Section 3 then becomes current
  // only if it is below the count. Section 0 is never freed this way, because this branch needs
  // MCurrentSection above 0.
  if (Section > 0 && MCurrentSection > 0 && Section != MCurrentSection)
    FreeSection(-1);
  int Wanted = Section;
  if (Section < 0)
    Wanted = MCurrentSection;
  else if (Section > 0 && Section < MSectionCount)
    MCurrentSection = static_cast<std::int16_t>(Section);
  if (Wanted >= static_cast<int>(MSections.size()) || Index < 0)
    return ErrorText;
  TSection& Entry = MSections[static_cast<std::size_t>(Wanted)];
  // A failed load leaves Strings null, so every later Get of this section tries the load again.
  if (!Entry.Strings)
    LoadSection(Entry);
  if (!Entry.Strings || static_cast<std::size_t>(Index) >= Entry.Strings->size())
    return ErrorText;
  // The pointer stays valid until this section is freed or the table is closed.
  return (*Entry.Strings)[static_cast<std::size_t>(Index)].c_str();
}

// At Offset the section holds an int16 count and then that many strings, each ending in a zero
// byte. A count of 0 gives a loaded, empty section. Strings is assigned only at the end, so a
// section cut short stays unloaded.
void TEXTS::LoadSection(TSection& Section) {
  if (!MFile || !MFile->Open(nullptr, PFILE::ModeRead))
    return;
  std::int16_t Count = 0;
  // Offsets are unsigned 32-bit; the stream takes them as a long, which holds
  // every one of them.
  if (MFile->Seek(static_cast<long>(Section.Offset), SEEK_SET) != 0 || !ReadInt16(*MFile, Count) ||
      Count < 0) {
    MFile->Close();
    return;
  }
  auto Strings = std::make_unique<std::vector<std::string>>();
  Strings->reserve(static_cast<std::size_t>(Count));
  std::string Work;
  for (int Index = 0; Index < Count; ++Index) {
    Work.clear();
    Work.reserve(10000);
    int Byte;
    while ((Byte = MFile->ReadByte()) != EOF && Byte != 0)
      Work += static_cast<char>(Byte);
    // A string must end with its zero byte inside the file.
    if (Byte == EOF) {
      MFile->Close();
      return;
    }
    Strings->emplace_back(Work);
  }
  MFile->Close();
  Section.Strings = std::move(Strings);
}

// A negative Section means the current one; an index outside the directory is ignored.
void TEXTS::FreeSection(int Section) {
  const int Index = Section < 0 ? MCurrentSection : Section;
  if (Index >= 0 && Index < static_cast<int>(MSections.size()))
    MSections[static_cast<std::size_t>(Index)].Strings.reset();
}

} // namespace Faultpost
