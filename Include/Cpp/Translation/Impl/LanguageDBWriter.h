#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Include/Cpp/FileUtils/FileError.h"
#include "Include/Cpp/FileUtils/Result.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace FileUtils {
class TFile;
}

// The language database (".cldb"): the strings of a project per language, for
// the application whose user interface was translated. All integers are
// unsigned little-endian; offsets count from the start of the file.
//
//   0   4        "CLDB"
//   4   u32      19762311
//   8   u32      200601 (format version)
//   12  u32      size of the whole file
//   16  u64      checksum of the bytes from 24 to the end (32-bit words,
//                the last one to three bytes one by one)
//   24  64 bytes identifier, zero-padded (no zero byte when it fills the field)
//   88  u32      version
//   92  u32      back version
//   96  u8       number of languages n
//   97  u16      number of distinct identifiers of the first language m
//   99  10 × n   directory: 2-byte code, u32 offset, u32 size of its block
//   then one block per language in directory order: for each string its
//   identifier, a zero byte, its text, a zero byte.
//
// Every language after the first holds exactly m strings, each under one of
// the first language's identifiers; a reader matches strings by identifier.
namespace TranslationImpl::LangDBImpl {

// One string of one language.
struct TLanguageString {
  std::string ID;
  std::string Text;
};

// The strings of one language in the order in which they go into its block.
typedef std::vector<TLanguageString> TLanguageStrings;

// The texts of one language, one per string of the first language and in its
// order, in one buffer, each followed by the zero byte that ends it in the
// file: a language costs a few allocations, not one per text.
class TTextColumn {
public:
  TTextColumn() = default;
  TTextColumn(std::initializer_list<std::string_view> Texts);

  void Reserve(std::size_t Count) { MEnds.reserve(Count); }
  void Add(std::string_view Text);
  std::size_t Count() const { return MEnds.size(); }
  // The texts with their zero bytes, as a block of the file holds them.
  const std::string& Bytes() const { return MBytes; }
  // Where the text of Index ends, its zero byte included.
  std::size_t End(std::size_t Index) const { return MEnds[Index]; }

private:
  std::string MBytes;
  std::vector<std::size_t> MEnds;
};

extern const std::string LANGUAGE_DB_SIGNATURE;

// Collects the identifier, the versions and the languages of one database and
// writes them into a file when it is committed. Every check of a value is a
// precondition of the caller (it ends the program); the export makes its own
// checks first, so that the user sees a warning instead.
class TLanguageDBWriter : public TCopyProtected {
public:
  static constexpr int LANGUAGE_CODE_SIZE = 2;
  static constexpr int HEADER_SIZE = 99;
  static constexpr int DIRECTORY_ENTRY_SIZE = 10;
  // Sizes and offsets are 32-bit numbers of the format.
  static constexpr std::int64_t MAX_FILE_SIZE = 0x7FFFFFFF;

  TLanguageDBWriter();
  ~TLanguageDBWriter() override;

  // Keeps the first 64 bytes.
  void SetID(const std::string& ID);
  // 0 <= BackVersion <= Version, each checked against the other as it is set.
  void SetVersion(std::int32_t Version);
  void SetBackVersion(std::int32_t BackVersion);
  // The first language's identifiers become those that every later language
  // must hold. The writer keeps the strings (a caller done with them moves
  // them in).
  void AddLanguage(const std::string& LanguageCode, TLanguageStrings LanguageStrings);
  // A later language by its texts alone, one per string of the first
  // language, under its identifiers and in its order: what AddLanguage takes
  // with those pairs, without a copy of each identifier.
  void AddLanguageTexts(const std::string& LanguageCode, TTextColumn Texts);

  // The size of the file that the languages added so far make.
  std::int64_t GetFileSize() const;

  // Writes the database into File, an empty file open for reading and
  // writing (the new file of a replacement, which is no other program's
  // until it is complete): its size is taken first, so a full disk fails
  // before anything is written. The reason when the disk cannot take it; a
  // file call that fails otherwise raises EFileError. What was written stays
  // for the file's owner to remove.
  FileUtils::TResult<void> Commit(FileUtils::TFile& File);

private:
  struct TLanguage {
    std::string Code;
    // The pairs, or for a language added by its texts alone, the texts.
    TLanguageStrings Strings;
    TTextColumn Texts;
    std::int32_t Offset = 0;
    std::int32_t Size = 0;
  };

  void CheckNewLanguage(const std::string& LanguageCode, std::size_t Count,
                        const char* Function) const;
  void Add(TLanguage Language, std::int64_t Size, const char* Function);
  bool ContainsLanguage(const std::string& LanguageCode) const;
  bool IsIDsEqual(const TLanguageStrings& LanguageStrings) const;
  FileUtils::TResult<void> WriteFile(FileUtils::TFile& File);
  std::int32_t CalculateFileSize();
  class TSink;
  void WriteStringBlock(TSink& Sink, const TLanguage& Language) const;

  std::string MID;
  std::int32_t MVersion = 0;
  std::int32_t MBackVersion = 0;
  std::vector<TLanguage> MLanguages;
  // The first language's distinct identifiers in byte order, viewing its
  // strings.
  std::vector<std::string_view> MDefaultIDs;
};

} // namespace TranslationImpl::LangDBImpl
