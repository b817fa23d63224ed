/*
 * Builds, tears down and holds the simple properties of a translation project over its working
 * file. The constructors either open an existing file, which must exist and not be open elsewhere,
 * or create a new project or translator's file. Creating checks the language codes first, then
 * lays out the file through CreateFile or StartNewFile. Header fields are written into the
 * in-memory header and out to the file at once. Label, comment, test file and languages only mark
 * the project information for the next save. Language codes are compared upper-cased, and the
 * deselected set holds upper-cased codes. The destructor frees everything without writing; saving
 * is Close's job.
 */
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"

#include <climits>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/AddressTable.h"
#include "Include/Cpp/Translation/Impl/Images.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Include/Cpp/Xml/XMLIndex.h"

namespace TranslationImpl {

namespace {
// The function name given to every REQUIRE of the constructors and of the language helpers they
// call, so a failure in any of them is reported as the constructor's.
constexpr char CONSTRUCTOR[] = "TTranslationProjectImpl::TTranslationProjectImpl";

std::string InvalidLanguageCode(const std::string& Code) {
  return "'" + Code + "' is an invalid language code.";
}
} // namespace

// Comparing the sizes first gives a cheap early answer; the result is the same as A != B alone.
bool StringsDiffer(const std::string& A, const std::string& B) {
  return A.size() != B.size() || A != B;
}

// ---------------------------------------------------------------------------
// Construction and destruction

TTranslationProjectImpl::TTranslationProjectImpl(Translation::TTranslationProject* Owner,
                                                 const FileUtils::TFileName& FileName)
    : MOwner(Owner) {
  TRACK(CONSTRUCTOR, FileName.GetFileName());
  REQUIRE(Owner != nullptr, "Owner!=NULL", "Invalid parameter.", CONSTRUCTOR);
  // Counters and flags start cleared before the checks, so the catch below sees defined values.
  MLastIDRef = 0;
  MModified = false;
  MUnsaved = false;
  MInvalidCounter = 0;
  REQUIRE(FileUtils::FileExists(FileName), "FileExists(FileName)",
          "The file " + Quoted(FileName) + " does not exists.", CONSTRUCTOR);
  // Checked only after existence, so a missing file is reported as missing rather than as open
  // elsewhere.
  REQUIRE(!Translation::TTranslationProject::IsTranslationProjectOpen(FileName),
          "!IsTranslationProjectOpen(FileName)",
          "The file " + Quoted(FileName) + " is open in another program.", CONSTRUCTOR);
  // A constructor that throws gets no destructor call, so the catch repeats the destructor's setup
  // and frees the items Open made so far before rethrowing. Auto-increment off means their
  // teardown writes no back version; closing set skips their registry erases.
  try {
    Open(FileName);
  } catch (...) {
    MAutoIncVersion = false;
    MClosing = true;
    FreeItems();
    throw;
  }
}

TTranslationProjectImpl::TTranslationProjectImpl(Translation::TTranslationProject* Owner,
                                                 const FileUtils::TFileName& FileName,
                                                 const std::string& DefaultLang)
    : MOwner(Owner) {
  TRACK(CONSTRUCTOR);
  // The language is checked before the file, so an invalid code fails before anything on disk is
  // looked at or made.
  SetProjectLanguage(DefaultLang);
  REQUIRE(!FileUtils::FileExists(FileName), "!FileExists(FileName)",
          "The file " + Quoted(FileName) + " already exist.", CONSTRUCTOR);
  CreateFile(FileName, Translation::TTranslationProject::TRANSLATION_PROJECT);
}

TTranslationProjectImpl::TTranslationProjectImpl(Translation::TTranslationProject* Owner,
                                                 std::unique_ptr<FileUtils::TFile> NewFile,
                                                 const std::string& DefaultLang)
    : MOwner(Owner) {
  TRACK(CONSTRUCTOR);
  SetProjectLanguage(DefaultLang);
  StartNewFile(std::move(NewFile), Translation::TTranslationProject::TRANSLATION_PROJECT);
}

TTranslationProjectImpl::TTranslationProjectImpl(Translation::TTranslationProject* Owner,
                                                 const FileUtils::TFileName& FileName,
                                                 const std::string& DefaultLang,
                                                 const std::string& SecondLang)
    : MOwner(Owner) {
  TRACK(CONSTRUCTOR);
  SetTranslatorsFileLanguages(DefaultLang, SecondLang);
  CreateFile(FileName, Translation::TTranslationProject::TRANSLATORS_FILE);
}

TTranslationProjectImpl::TTranslationProjectImpl(Translation::TTranslationProject* Owner,
                                                 std::unique_ptr<FileUtils::TFile> NewFile,
                                                 const std::string& DefaultLang,
                                                 const std::string& SecondLang)
    : MOwner(Owner) {
  TRACK(CONSTRUCTOR);
  SetTranslatorsFileLanguages(DefaultLang, SecondLang);
  StartNewFile(std::move(NewFile), Translation::TTranslationProject::TRANSLATORS_FILE);
}

// The checks of a new project's default language, which becomes the
// project's.
void TTranslationProjectImpl::SetProjectLanguage(const std::string& DefaultLang) {
  // The Owner check lives here because the creating constructors reach no other check of it.
  REQUIRE(MOwner != nullptr, "Owner!=NULL", "Invalid parameter.", CONSTRUCTOR);
  // Only the length is checked: "en" passes, while "eng" or "" fails; the characters themselves
  // are not checked.
  REQUIRE(DefaultLang.length() == 2, "DefaultLang.length()==2", InvalidLanguageCode(DefaultLang),
          CONSTRUCTOR);
  MLastIDRef = 0;
  MDefaultLanguage = DefaultLang;
  // A project made new always carries IDRef numbers, counted from 0.
  MHasIDRefs = true;
}

// The checks of a new translator's file's languages, which become the
// project's.
void TTranslationProjectImpl::SetTranslatorsFileLanguages(const std::string& DefaultLang,
                                                          const std::string& SecondLang) {
  // The default language goes through the same checks as a plain project's.
  SetProjectLanguage(DefaultLang);
  REQUIRE(SecondLang.length() == 2, "SecondLang.length()==2", InvalidLanguageCode(SecondLang),
          CONSTRUCTOR);
  // Compared without regard to case, so "EN" with "en" is refused.
  REQUIRE(StringUtils::UpperCase(SecondLang) != StringUtils::UpperCase(DefaultLang),
          "UpperCase(SecondLang)!=UpperCase(DefaultLang)",
          "DefaultLang and SecondLang has to be different.", CONSTRUCTOR);
  // The second language becomes MLanguages[0], which GetSecondLanguage returns for translator's
  // files.
  MLanguages.push_back(SecondLang);
}

// A new project of Type laid out in NewFile, an empty file open alone for
// reading and writing, which the project owns from here.
void TTranslationProjectImpl::StartNewFile(std::unique_ptr<FileUtils::TFile> NewFile,
                                           Translation::TTranslationProject::TType Type) {
  // The null test comes first in the same condition, so GetSize is never called on a null pointer.
  REQUIRE(NewFile != nullptr && NewFile->GetSize() == 0, "NewFile->GetSize()==0",
          "The new file is not empty.", CONSTRUCTOR);
  MFile = std::move(NewFile);
  try {
    StartFile(Type);
  } catch (...) {
    // The file is its maker's to remove.
    MAddressTable.reset();
    MHeader.reset();
    MFile.reset();
    throw;
  }
}

// Frees only: saving is the owner's explicit Close on its success path, so a
// project released while an exception is on its way neither writes nor throws.
TTranslationProjectImpl::~TTranslationProjectImpl() {
  TRACK("TTranslationProjectImpl::~TTranslationProjectImpl");
  // Items that go unregister their identifiers, which would set the back
  // version in the header: nothing is written from here.
  MAutoIncVersion = false;
  // Nor is anything unregistered item by item: the registries go with the
  // project.
  MClosing = true;
  // Items go first, while the image pool, table and file they may reach still stand. The file goes
  // last, after the table and header that work on it.
  FreeItems();
  MImagePool.reset();
  MAddressTable.reset();
  MHeader.reset();
  MFile.reset();
}

// With MClosing set, the cleared items skip their erases from the registries and identifier sets.
void TTranslationProjectImpl::FreeItems() {
  MForms.Clear();
  MTextLists.Clear();
  MMessageLists.Clear();
}

void TTranslationProjectImpl::Close() {
  TRACK("TTranslationProjectImpl::Close");
  // A failed save is turned into EOutOfDiskSpace carrying the failure's error, so a failing Close
  // throws instead of returning a result.
  if (const Translation::TSaveResult Saved = Save(); !Saved)
    OutOfDiskSpace(Saved.Reason().Error);
}

// The managers' hook answers with the project itself.
TTranslationProjectImpl* TTranslationProjectImpl::GetTranslationProjectImpl() {
  return this;
}

const TTranslationProjectImpl* TTranslationProjectImpl::GetTranslationProjectImpl() const {
  return this;
}

// ---------------------------------------------------------------------------
// Header properties: written into the header at once

void TTranslationProjectImpl::SetID(const std::string& ID) {
  std::size_t Length = ID.size();
  // The ID field is 64 bytes. Past that, the cut backs up over UTF-8 continuation bytes (10xxxxxx)
  // so that no character is split. Example: a 70-byte ID whose bytes 63 and 64 form one two-byte
  // character has ID[64] as a continuation byte. Length drops to 63, where the lead byte stops the
  // loop, and 63 bytes are kept. Length stays below the size, so ID[Length] is in range.
  if (Length > ProjectHeader::ID_SIZE) {
    // Cut before the character that does not fit whole.
    Length = ProjectHeader::ID_SIZE;
    while (Length > 0 && (static_cast<unsigned char>(ID[Length]) & 0xC0) == 0x80)
      --Length;
  }
  const std::string NewID = ID.substr(0, Length);
  // The comparison is made after cutting, so an overlong ID that cuts to the current one changes
  // and writes nothing.
  if (NewID == MID)
    return;
  MID = NewID;
  // WriteCStr fills the fixed field; the header layout says it is zero-padded, with no zero byte
  // when the ID fills it.
  MHeader->WriteCStr(ProjectHeader::ID_OFFSET, ProjectHeader::ID_SIZE, MID);
  WriteHeaderQuietly();
  SetModified();
}

std::string TTranslationProjectImpl::GetID() const {
  return MID;
}

void TTranslationProjectImpl::SetVersion(int Version) {
  // An unchanged value neither writes nor marks the project modified; the same holds for the back
  // version and the auto-increment flag.
  if (Version == MVersion)
    return;
  MHeader->Write_uint32(ProjectHeader::VERSION_OFFSET, Version);
  MVersion = Version;
  WriteHeaderQuietly();
  SetModified();
}

int TTranslationProjectImpl::GetVersion() const {
  return MVersion;
}

void TTranslationProjectImpl::SetBackVersion(int BackVersion) {
  if (BackVersion == MBackVersion)
    return;
  MHeader->Write_uint32(ProjectHeader::BACK_VERSION_OFFSET, BackVersion);
  MBackVersion = BackVersion;
  WriteHeaderQuietly();
  SetModified();
}

int TTranslationProjectImpl::GetBackVersion() const {
  return MBackVersion;
}

void TTranslationProjectImpl::SetAutoIncVersion(bool AutoInc) {
  if (AutoInc == MAutoIncVersion)
    return;
  MAutoIncVersion = AutoInc;
  MHeader->WriteBool(ProjectHeader::AUTO_INC_OFFSET, AutoInc);
  WriteHeaderQuietly();
  SetModified();
}

bool TTranslationProjectImpl::GetAutoIncVersion() const {
  return MAutoIncVersion;
}

// ---------------------------------------------------------------------------
// Project information: written with the ProjectInfo block at the next save.
// Its texts enter the model as the items' do, without characters XML cannot
// hold and with CR LF line ends, so that they read back as they are held.

void TTranslationProjectImpl::SetLabel(const TUnicode& Label) {
  // The text is normalized before comparing, so a value that differs only in what ModelText
  // removes or rewrites (line ends, characters XML cannot hold) is no change.
  const TUnicode Value = ModelText(Label);
  if (!StringsDiffer(Value, MLabel))
    return;
  MLabel = Value;
  // These texts live in the ProjectInfo block rather than the header, so they are only marked for
  // the next save.
  ProjectInfoChanged();
}

TUnicode TTranslationProjectImpl::GetLabel() const {
  return MLabel;
}

void TTranslationProjectImpl::SetComment(const TUnicode& Comment) {
  const TUnicode Value = ModelText(Comment);
  if (!StringsDiffer(Value, MComment))
    return;
  MComment = Value;
  ProjectInfoChanged();
}

TUnicode TTranslationProjectImpl::GetComment() const {
  return MComment;
}

void TTranslationProjectImpl::SetTestFile(const TUnicode& TestFile) {
  const TUnicode Value = ModelText(TestFile);
  if (!StringsDiffer(Value, MTestFile))
    return;
  MTestFile = Value;
  ProjectInfoChanged();
}

TUnicode TTranslationProjectImpl::GetTestFile() const {
  return MTestFile;
}

// ---------------------------------------------------------------------------
// Languages

std::string TTranslationProjectImpl::GetDefaultLanguage() const {
  return MDefaultLanguage;
}

std::string TTranslationProjectImpl::GetSecondLanguage() const {
  // A translator's file keeps its second language as the first entry of MLanguages; a plain
  // project answers with its default language.
  if (MType == Translation::TTranslationProject::TRANSLATORS_FILE)
    return GetLanguage(0);
  return MDefaultLanguage;
}

bool TTranslationProjectImpl::ContainsLanguage(const std::string& LanguageCode) const {
  // The default language counts too, so "EN" is found when the default is "en".
  const std::string Code = StringUtils::UpperCase(LanguageCode);
  if (Code == StringUtils::UpperCase(MDefaultLanguage))
    return true;
  for (const std::string& Language : MLanguages)
    if (Code == StringUtils::UpperCase(Language))
      return true;
  return false;
}

int TTranslationProjectImpl::LanguageCount() const {
  // The default language is not among these: the count covers only the added languages.
  return static_cast<int>(MLanguages.size());
}

std::string TTranslationProjectImpl::GetLanguage(int Index) const {
  REQUIRE(Index >= 0 && Index < LanguageCount(), "Index>=0&&Index<LanguageCount()",
          "Index(" + IntToString(Index) + ") out of bounds.",
          "TTranslationProjectImpl::GetLanguage");
  return MLanguages[static_cast<std::size_t>(Index)];
}

bool TTranslationProjectImpl::IsLanguageSelected(int Index) const {
  // Selection is stored as the absence of the upper-cased code from the deselected set, so a new
  // language starts out selected.
  return MDeselectedLanguages.count(StringUtils::UpperCase(GetLanguage(Index))) == 0;
}

void TTranslationProjectImpl::AddLanguage(const std::string& LanguageCode) {
  const char* const Function = "TTranslationProjectImpl::AddLanguage";
  REQUIRE(MType != Translation::TTranslationProject::TRANSLATORS_FILE,
          "MType!=TTranslationProject::TRANSLATORS_FILE",
          "Method cannot be used on translator's files.", Function);
  REQUIRE(LanguageCode.length() == 2, "LanguageCode.length()==2", InvalidLanguageCode(LanguageCode),
          Function);
  // The duplicate check is case-insensitive and covers the default language; the code is then
  // stored as given.
  REQUIRE(!ContainsLanguage(LanguageCode), "!ContainsLanguage(LanguageCode)",
          "Language '" + LanguageCode + "' already exist in the translation project.", Function);
  MLanguages.push_back(LanguageCode);
  ProjectInfoChanged();
}

void TTranslationProjectImpl::EraseLanguage(int Index) {
  const char* const Function = "TTranslationProjectImpl::EraseLanguage";
  REQUIRE(MType != Translation::TTranslationProject::TRANSLATORS_FILE,
          "MType!=TTranslationProject::TRANSLATORS_FILE",
          "Method cannot be used on translator's files.", Function);
  REQUIRE(Index >= 0 && Index < LanguageCount(), "Index>=0&&Index<LanguageCount()",
          "Index(" + IntToString(Index) + ") out of bounds.", Function);
  // A copy is taken because the entry is erased below, after its values have been removed from the
  // items.
  const std::string Code = MLanguages[static_cast<std::size_t>(Index)];
  MDeselectedLanguages.erase(StringUtils::UpperCase(Code));
  EraseLanguageValues(Code);
  MLanguages.erase(MLanguages.begin() + Index);
  ProjectInfoChanged();
}

void TTranslationProjectImpl::SetLanguageSelected(int Index, bool Selected) {
  const std::string Code = StringUtils::UpperCase(GetLanguage(Index));
  // Setting the state a language already has marks nothing, so repeated calls leave the project
  // unchanged.
  const bool Deselected = MDeselectedLanguages.count(Code) != 0;
  if (Selected && Deselected) {
    MDeselectedLanguages.erase(Code);
    ProjectInfoChanged();
  } else if (!Selected && !Deselected) {
    MDeselectedLanguages.insert(Code);
    ProjectInfoChanged();
  }
}

bool TTranslationProjectImpl::ContainsImage(int ImageID) const {
  return MImagePool->Contains(ImageID);
}

// ---------------------------------------------------------------------------
// Accessors

bool TTranslationProjectImpl::IsModified() const {
  return MModified;
}

Translation::TTranslationProject::TType TTranslationProjectImpl::GetType() const {
  return MType;
}

FileUtils::TFile* TTranslationProjectImpl::GetFile() {
  return MFile.get();
}

TImages* TTranslationProjectImpl::GetImages() {
  return MImagePool.get();
}

void TTranslationProjectImpl::SetFileName(const FileUtils::TFileName& FileName) {
  MFileName = FileName;
}

FileUtils::TFileName TTranslationProjectImpl::GetFileName() const {
  // Until a user file name is set, the working file's own name stands in for it.
  return MFileName.IsEmpty() ? GetWorkingFileName() : MFileName;
}

FileUtils::TFileName TTranslationProjectImpl::GetWorkingFileName() const {
  return MFile->GetFileName();
}

} // namespace TranslationImpl
