#include "Include/Cpp/Translation/Impl/LanguageDBWriter.h"

#include <cerrno>
#include <memory>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/CheckSum.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace TranslationImpl::LangDBImpl {

const std::string LANGUAGE_DB_SIGNATURE = "CLDB";

namespace {

constexpr std::int64_t MAGIC_NUMBER = 19762311;
constexpr std::int64_t FORMAT_VERSION = 200601;
constexpr std::int32_t ID_SIZE = 64;
constexpr std::size_t MAX_LANGUAGES = 0xFF;
constexpr std::size_t MAX_STRINGS = 0x10000;

std::string AlreadyExists(const FileUtils::TFileName& FileName) {
  return "The file '" + FileName.GetFileName() + "' already exist.";
}

std::set<std::string> GetIDs(const TLanguageStrings& LanguageStrings) {
  TRACK("GetIDs");
  std::set<std::string> IDs;
  for (const TLanguageString& String : LanguageStrings) {
    REQUIRE(!String.ID.empty(), "!LanguageStrings[i].ID.empty()", "Empty ID.", "GetIDs");
    IDs.insert(String.ID);
  }
  return IDs;
}

bool IsIDsEqual(const std::set<std::string>& IDs, const TLanguageStrings& LanguageStrings) {
  TRACK("IsIDsEqual");
  if (IDs.size() != LanguageStrings.size())
    return false;
  for (const TLanguageString& String : LanguageStrings)
    if (IDs.find(String.ID) == IDs.end())
      return false;
  return true;
}

// 64 bits: a language of 65535 long strings may pass the 32-bit sizes of the
// format, which the writer refuses before it writes.
std::int64_t CalculateStringBlockSize(const TLanguageStrings& LanguageStrings) {
  TRACK("CalculateStringBlockSize");
  std::int64_t Size = 0;
  for (const TLanguageString& String : LanguageStrings)
    Size += static_cast<std::int64_t>(String.ID.length()) +
            static_cast<std::int64_t>(String.Text.length()) + 2;
  return Size;
}

} // namespace

TLanguageDBWriter::TLanguageDBWriter(const FileUtils::TFileName& FileName) {
  TRACK("TLanguageDBWriter::TLanguageDBWriter");
  REQUIRE(!FileUtils::FileExists(FileName), "!FileExists(FileName)", AlreadyExists(FileName),
          "TLanguageDBWriter::TLanguageDBWriter");
  MFileName = FileName;
}

TLanguageDBWriter::~TLanguageDBWriter() = default;

void TLanguageDBWriter::SetID(const std::string& ID) {
  TRACK("TLanguageDBWriter::SetID");
  MID = ID.substr(0, ID_SIZE);
}

void TLanguageDBWriter::SetVersion(std::int32_t Version) {
  TRACK("TLanguageDBWriter::SetVersion");
  REQUIRE(Version >= 0, "Version>=0", "Version cannot be < 0.", "TLanguageDBWriter::SetVersion");
  REQUIRE(Version >= MBackVersion, "Version>=MBackVersion", "Version cannot be < BackVersion",
          "TLanguageDBWriter::SetVersion");
  MVersion = Version;
}

void TLanguageDBWriter::SetBackVersion(std::int32_t BackVersion) {
  TRACK("TLanguageDBWriter::SetBackVersion");
  REQUIRE(BackVersion >= 0, "BackVersion>=0", "BackVersion cannot be < 0.",
          "TLanguageDBWriter::SetBackVersion");
  REQUIRE(BackVersion <= MVersion, "BackVersion<=MVersion", "BackVersion cannot be > Version",
          "TLanguageDBWriter::SetBackVersion");
  MBackVersion = BackVersion;
}

void TLanguageDBWriter::AddLanguage(const std::string& LanguageCode,
                                    TLanguageStrings LanguageStrings) {
  const char* const Function = "TLanguageDBWriter::AddLanguage";
  TRACK(Function);
  REQUIRE(LanguageCode.length() == LANGUAGE_CODE_SIZE, "LanguageCode.length()==LANGUAGE_CODE_SIZE",
          "Invalid language code.", Function);
  REQUIRE(!LanguageStrings.empty(), "!LanguageStrings.empty()", "No language strings.", Function);
  REQUIRE(LanguageStrings.size() < MAX_STRINGS, "LanguageStrings.size()<0x10000",
          "Too many language strings.", Function);
  REQUIRE(MLanguages.size() < MAX_LANGUAGES, "MLanguages.size()<0xFF", "Too many languages.",
          Function);
  REQUIRE(!ContainsLanguage(LanguageCode), "!ContainsLanguage(LanguageCode)",
          "Language " + LanguageCode + " has already been added.", Function);
  if (MLanguages.empty())
    MDefaultIDs = GetIDs(LanguageStrings);
  else
    REQUIRE(IsIDsEqual(MDefaultIDs, LanguageStrings), "IsIDsEqual(MDefaultIDs,LanguageStrings)",
            "The language strings doesn't match the language strings for the default language.",
            Function);
  const std::int64_t Size = CalculateStringBlockSize(LanguageStrings);
  REQUIRE(Size <= MAX_FILE_SIZE, "Size<=MAX_FILE_SIZE", "The language strings are too large.",
          Function);
  TLanguage Language;
  Language.Code = LanguageCode;
  Language.Strings = std::move(LanguageStrings);
  Language.Size = static_cast<std::int32_t>(Size);
  MLanguages.push_back(std::move(Language));
}

std::int64_t TLanguageDBWriter::GetFileSize() const {
  std::int64_t Size =
      HEADER_SIZE + DIRECTORY_ENTRY_SIZE * static_cast<std::int64_t>(MLanguages.size());
  for (const TLanguage& Language : MLanguages)
    Size += Language.Size;
  return Size;
}

bool TLanguageDBWriter::Commit() {
  const char* const Function = "TLanguageDBWriter::Commit";
  TRACK(Function);
  REQUIRE(!FileUtils::FileExists(MFileName), "!FileExists(MFileName)", AlreadyExists(MFileName),
          Function);
  REQUIRE(!MLanguages.empty(), "!MLanguages.empty()", "No languages have been added.", Function);
  REQUIRE(GetFileSize() <= MAX_FILE_SIZE, "GetFileSize()<=MAX_FILE_SIZE",
          "The language database is too large.", Function);
  // Open without sharing: no other program sees the file until it is whole.
  std::unique_ptr<FileUtils::TFile> File(new FileUtils::TFile(
      MFileName, FileUtils::TFile::OPEN_READ_WRITE, FileUtils::TFile::SHARE_NONE));
  bool Written = false;
  try {
    Written = WriteFile(*File);
    if (Written)
      File->Flush();
  } catch (...) {
    File.reset();
    FileUtils::DeleteFile(MFileName);
    throw;
  }
  File.reset();
  if (!Written) {
    // The caller tells a full disk from another failure by errno.
    const int Error = errno;
    FileUtils::DeleteFile(MFileName);
    errno = Error;
  }
  return Written;
}

bool TLanguageDBWriter::ContainsLanguage(const std::string& LanguageCode) const {
  const std::string Code = StringUtils::UpperCase(LanguageCode);
  for (const TLanguage& Language : MLanguages)
    if (StringUtils::UpperCase(Language.Code) == Code)
      return true;
  return false;
}

std::int32_t TLanguageDBWriter::CalculateFileSize() {
  TRACK("TLanguageDBWriter::CalculateFileSize");
  std::int32_t Size =
      HEADER_SIZE + DIRECTORY_ENTRY_SIZE * static_cast<std::int32_t>(MLanguages.size());
  for (TLanguage& Language : MLanguages) {
    Language.Offset = Size;
    Size += Language.Size;
  }
  return Size;
}

// Claims the whole file's space first, so a full disk shows before anything
// is written; then the directory, the blocks, the header and, once the rest
// is down, the header again with its checksum.
bool TLanguageDBWriter::WriteFile(FileUtils::TFile& File) {
  TRACK("TLanguageDBWriter::WriteFile");
  if (!File.SetSize(CalculateFileSize()))
    return false;

  FileUtils::TDataBuffer Header(HEADER_SIZE);
  Header.WriteCStr(0, 4, LANGUAGE_DB_SIGNATURE);
  Header.Write_uint32(4, MAGIC_NUMBER);
  Header.Write_uint32(8, FORMAT_VERSION);
  Header.Write_uint32(12, File.GetSize());
  Header.WriteCStr(24, ID_SIZE, MID);
  Header.Write_uint32(88, MVersion);
  Header.Write_uint32(92, MBackVersion);
  Header.Write_uint8(96, static_cast<std::int64_t>(MLanguages.size()));
  Header.Write_uint16(97, static_cast<std::int64_t>(MDefaultIDs.size()));

  const std::int32_t Count = static_cast<std::int32_t>(MLanguages.size());
  FileUtils::TDataBuffer Directory(DIRECTORY_ENTRY_SIZE * Count);
  for (std::int32_t Index = 0; Index < Count; ++Index) {
    const TLanguage& Language = MLanguages[static_cast<std::size_t>(Index)];
    const std::int32_t Entry = DIRECTORY_ENTRY_SIZE * Index;
    Directory.WriteCStr(Entry, LANGUAGE_CODE_SIZE, Language.Code);
    Directory.Write_uint32(Entry + 2, Language.Offset);
    Directory.Write_uint32(Entry + 6, Language.Size);
  }
  if (!Directory.WriteToFile(File, HEADER_SIZE))
    return false;

  for (const TLanguage& Language : MLanguages)
    if (!WriteStringBlock(File, Language))
      return false;

  if (!Header.WriteToFile(File, 0))
    return false;
  Header.Write_uint64(16, static_cast<std::int64_t>(CalculateCheckSum(File, 24)));
  return Header.WriteToFile(File, 0);
}

bool TLanguageDBWriter::WriteStringBlock(FileUtils::TFile& File, const TLanguage& Language) {
  TRACK("TLanguageDBWriter::WriteStringBlock");
  FileUtils::TDataBuffer Block(Language.Size);
  std::int32_t Position = 0;
  for (const TLanguageString& String : Language.Strings) {
    // Each field is one byte wider than its text: the zero byte that ends it.
    const std::int32_t IDWidth = static_cast<std::int32_t>(String.ID.length()) + 1;
    Block.WriteCStr(Position, IDWidth, String.ID);
    Position += IDWidth;
    const std::int32_t TextWidth = static_cast<std::int32_t>(String.Text.length()) + 1;
    Block.WriteCStr(Position, TextWidth, String.Text);
    Position += TextWidth;
  }
  return Block.WriteToFile(File, Language.Offset);
}

} // namespace TranslationImpl::LangDBImpl
