#include "Include/Cpp/Translation/Impl/LanguageDBWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Impl/CheckSum.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Utils/LittleEndian.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace TranslationImpl::LangDBImpl {

const std::string LANGUAGE_DB_SIGNATURE = "CLDB";

namespace {

constexpr std::int64_t MAGIC_NUMBER = 19762311;
constexpr std::int64_t FORMAT_VERSION = 200601;
constexpr std::int32_t ID_SIZE = 64;
constexpr std::size_t MAX_LANGUAGES = 0xFF;
constexpr std::size_t MAX_STRINGS = 0x10000;

// The distinct identifiers of the first language, sorted, viewing its strings.
std::vector<std::string_view> GetIDs(const TLanguageStrings& LanguageStrings) {
  TRACK("GetIDs");
  std::vector<std::string_view> IDs;
  IDs.reserve(LanguageStrings.size());
  for (const TLanguageString& String : LanguageStrings)
    IDs.push_back(String.ID);
  std::sort(IDs.begin(), IDs.end());
  IDs.erase(std::unique(IDs.begin(), IDs.end()), IDs.end());
  return IDs;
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

TTextColumn::TTextColumn(std::initializer_list<std::string_view> Texts) {
  MEnds.reserve(Texts.size());
  for (const std::string_view Text : Texts)
    Add(Text);
}

void TTextColumn::Add(std::string_view Text) {
  MBytes.append(Text);
  MBytes.push_back('\0');
  MEnds.push_back(MBytes.size());
}

TLanguageDBWriter::TLanguageDBWriter() = default;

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
  static constexpr char Function[] = "TLanguageDBWriter::AddLanguage";
  TRACK(Function);
  CheckNewLanguage(LanguageCode, LanguageStrings.size(), Function);
  if (MLanguages.empty()) {
    for (const TLanguageString& String : LanguageStrings)
      REQUIRE(!String.ID.empty(), "!LanguageStrings[i].ID.empty()", "Empty ID.", "GetIDs");
  } else {
    REQUIRE(IsIDsEqual(LanguageStrings), "IsIDsEqual(MDefaultIDs,LanguageStrings)",
            "The language strings doesn't match the language strings for the default language.",
            Function);
  }
  const std::int64_t Size = CalculateStringBlockSize(LanguageStrings);
  TLanguage Language;
  Language.Code = LanguageCode;
  Language.Strings = std::move(LanguageStrings);
  Add(std::move(Language), Size, Function);
}

void TLanguageDBWriter::AddLanguageTexts(const std::string& LanguageCode, TTextColumn Texts) {
  static constexpr char Function[] = "TLanguageDBWriter::AddLanguageTexts";
  TRACK(Function);
  REQUIRE(!MLanguages.empty(), "!MLanguages.empty()", "No languages have been added.", Function);
  CheckNewLanguage(LanguageCode, Texts.Count(), Function);
  const TLanguageStrings& First = MLanguages.front().Strings;
  REQUIRE(Texts.Count() == First.size() && MDefaultIDs.size() == First.size(),
          "IsIDsEqual(MDefaultIDs,LanguageStrings)",
          "The language strings doesn't match the language strings for the default language.",
          Function);
  // The block holds the first language's identifiers with these texts, each
  // with its zero byte.
  std::int64_t Size = static_cast<std::int64_t>(Texts.Bytes().size());
  for (const TLanguageString& String : First)
    Size += static_cast<std::int64_t>(String.ID.length()) + 1;
  TLanguage Language;
  Language.Code = LanguageCode;
  Language.Texts = std::move(Texts);
  Add(std::move(Language), Size, Function);
}

void TLanguageDBWriter::CheckNewLanguage(const std::string& LanguageCode, std::size_t Count,
                                         const char* Function) const {
  REQUIRE(LanguageCode.length() == LANGUAGE_CODE_SIZE, "LanguageCode.length()==LANGUAGE_CODE_SIZE",
          "Invalid language code.", Function);
  REQUIRE(Count != 0, "!LanguageStrings.empty()", "No language strings.", Function);
  REQUIRE(Count < MAX_STRINGS, "LanguageStrings.size()<0x10000", "Too many language strings.",
          Function);
  REQUIRE(MLanguages.size() < MAX_LANGUAGES, "MLanguages.size()<0xFF", "Too many languages.",
          Function);
  REQUIRE(!ContainsLanguage(LanguageCode), "!ContainsLanguage(LanguageCode)",
          "Language " + LanguageCode + " has already been added.", Function);
}

void TLanguageDBWriter::Add(TLanguage Language, std::int64_t Size, const char* Function) {
  REQUIRE(Size <= MAX_FILE_SIZE, "Size<=MAX_FILE_SIZE", "The language strings are too large.",
          Function);
  Language.Size = static_cast<std::int32_t>(Size);
  MLanguages.push_back(std::move(Language));
  // Views of the strings where they now stay: moving the list of languages
  // moves no string of a language.
  if (MLanguages.size() == 1)
    MDefaultIDs = GetIDs(MLanguages.front().Strings);
}

// Whether LanguageStrings holds the first language's distinct identifiers,
// each once; at once when they come in the first language's order.
bool TLanguageDBWriter::IsIDsEqual(const TLanguageStrings& LanguageStrings) const {
  TRACK("IsIDsEqual");
  if (MDefaultIDs.size() != LanguageStrings.size())
    return false;
  const TLanguageStrings& First = MLanguages.front().Strings;
  if (First.size() == LanguageStrings.size()) {
    std::size_t Index = 0;
    while (Index < First.size() && First[Index].ID == LanguageStrings[Index].ID)
      ++Index;
    if (Index == First.size())
      return true;
  }
  for (const TLanguageString& String : LanguageStrings)
    if (!std::binary_search(MDefaultIDs.begin(), MDefaultIDs.end(), std::string_view(String.ID)))
      return false;
  return true;
}

std::int64_t TLanguageDBWriter::GetFileSize() const {
  std::int64_t Size =
      HEADER_SIZE + DIRECTORY_ENTRY_SIZE * static_cast<std::int64_t>(MLanguages.size());
  for (const TLanguage& Language : MLanguages)
    Size += Language.Size;
  return Size;
}

FileUtils::TResult<void> TLanguageDBWriter::Commit(FileUtils::TFile& File) {
  static constexpr char Function[] = "TLanguageDBWriter::Commit";
  TRACK(Function);
  REQUIRE(!MLanguages.empty(), "!MLanguages.empty()", "No languages have been added.", Function);
  REQUIRE(GetFileSize() <= MAX_FILE_SIZE, "GetFileSize()<=MAX_FILE_SIZE",
          "The language database is too large.", Function);
  FileUtils::TResult<void> Written = WriteFile(File);
  if (Written)
    File.Flush();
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

// Takes the file's bytes front to back and writes them in pieces of a fixed
// size, summing the checksum of the bytes from 24 on as they leave: the file
// is never held whole in memory.
class TLanguageDBWriter::TSink {
public:
  explicit TSink(FileUtils::TFile& File) : MFile(File), MBuffer(new unsigned char[PIECE_SIZE]) {}

  void Put(const void* Data, std::size_t Count) {
    const auto* From = static_cast<const unsigned char*>(Data);
    while (Count > 0) {
      const std::size_t Taken = std::min(Count, PIECE_SIZE - MUsed);
      std::memcpy(MBuffer.get() + MUsed, From, Taken);
      MUsed += Taken;
      From += Taken;
      Count -= Taken;
      if (MUsed == PIECE_SIZE)
        Flush();
    }
  }

  // Writes what is left; the reason of the first write that failed.
  FileUtils::TResult<void> Finish() {
    Flush();
    if (MFailure)
      return *MFailure;
    return FileUtils::TResult<void>::Done();
  }
  std::uint64_t CheckSum() const { return MSum; }

private:
  // A multiple of four: every piece but the last starts and ends on a word
  // of the checksum, which counts from offset 24.
  static constexpr std::size_t PIECE_SIZE = 1 << 20;
  static constexpr std::int64_t SUMMED_FROM = 24;

  // After a failed write the pieces are dropped unwritten, so that the
  // buffer always has room for the rest.
  void Flush() {
    if (MUsed == 0)
      return;
    const std::int64_t Count = static_cast<std::int64_t>(MUsed);
    const std::int64_t Skipped = std::clamp<std::int64_t>(SUMMED_FROM - MPosition, 0, Count);
    MSum = AddToCheckSum(MSum, MBuffer.get() + Skipped, Count - Skipped);
    if (!MFailure) {
      if (const FileUtils::TResult<void> Written = MFile.Write(MPosition, MBuffer.get(), Count);
          !Written)
        MFailure = Written.Reason();
    }
    MPosition += Count;
    MUsed = 0;
  }

  FileUtils::TFile& MFile;
  const std::unique_ptr<unsigned char[]> MBuffer;
  std::size_t MUsed = 0;
  std::int64_t MPosition = 0;
  std::uint64_t MSum = 0;
  std::optional<FileUtils::TFileError> MFailure;
};

// Claims the file's space, so a full disk shows before anything is written,
// then writes the header, the directory and the blocks in one pass, and the
// checksum summed on the way last.
FileUtils::TResult<void> TLanguageDBWriter::WriteFile(FileUtils::TFile& File) {
  TRACK("TLanguageDBWriter::WriteFile");
  const std::int32_t FileSize = CalculateFileSize();
  if (FileUtils::TResult<void> Sized = File.SetSize(FileSize); !Sized)
    return Sized;
  // The header and the directory, cleared; the checksum's field stays 0
  // until the end.
  std::vector<unsigned char> Head(static_cast<std::size_t>(MLanguages.front().Offset), 0);
  unsigned char* const At = Head.data();
  auto Store = [At](std::int32_t Position, std::uint64_t Value, int Width) {
    Utils::StoreLittleEndian(At + Position, Value, Width);
  };
  // Zero-padded text fields, as far as they reach.
  auto StoreText = [At](std::int32_t Position, std::size_t Width, const std::string& Text) {
    std::memcpy(At + Position, Text.data(), std::min(Width, Text.size()));
  };
  StoreText(0, 4, LANGUAGE_DB_SIGNATURE);
  Store(4, MAGIC_NUMBER, 4);
  Store(8, FORMAT_VERSION, 4);
  Store(12, static_cast<std::uint64_t>(FileSize), 4);
  StoreText(24, ID_SIZE, MID);
  Store(88, static_cast<std::uint64_t>(MVersion), 4);
  Store(92, static_cast<std::uint64_t>(MBackVersion), 4);
  Store(96, MLanguages.size(), 1);
  Store(97, MDefaultIDs.size(), 2);

  const std::int32_t Count = static_cast<std::int32_t>(MLanguages.size());
  for (std::int32_t Index = 0; Index < Count; ++Index) {
    const TLanguage& Language = MLanguages[static_cast<std::size_t>(Index)];
    const std::int32_t Entry = HEADER_SIZE + DIRECTORY_ENTRY_SIZE * Index;
    StoreText(Entry, LANGUAGE_CODE_SIZE, Language.Code);
    Store(Entry + 2, static_cast<std::uint64_t>(Language.Offset), 4);
    Store(Entry + 6, static_cast<std::uint64_t>(Language.Size), 4);
  }
  TSink Sink(File);
  Sink.Put(Head.data(), Head.size());
  for (const TLanguage& Language : MLanguages)
    WriteStringBlock(Sink, Language);
  if (FileUtils::TResult<void> Finished = Sink.Finish(); !Finished)
    return Finished;
  unsigned char Sum[8];
  Utils::StoreLittleEndian(Sum, Sink.CheckSum(), 8);
  return File.Write(16, Sum, 8);
}

// Each field is one byte wider than its text: the zero byte that ends it.
void TLanguageDBWriter::WriteStringBlock(TSink& Sink, const TLanguage& Language) const {
  TRACK("TLanguageDBWriter::WriteStringBlock");
  auto Put = [&Sink](const std::string& Text) {
    // With the zero byte that ends the string's buffer.
    Sink.Put(Text.c_str(), Text.size() + 1);
  };
  if (Language.Strings.empty()) {
    const TLanguageStrings& First = MLanguages.front().Strings;
    const char* const Texts = Language.Texts.Bytes().data();
    std::size_t Begin = 0;
    for (std::size_t Index = 0; Index < First.size(); ++Index) {
      Put(First[Index].ID);
      const std::size_t End = Language.Texts.End(Index);
      Sink.Put(Texts + Begin, End - Begin);
      Begin = End;
    }
    return;
  }
  for (const TLanguageString& String : Language.Strings) {
    Put(String.ID);
    Put(String.Text);
  }
}

} // namespace TranslationImpl::LangDBImpl
