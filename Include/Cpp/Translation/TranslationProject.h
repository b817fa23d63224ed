#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Include/Cpp/FileUtils/FileError.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"
#include "Include/Cpp/Utils/Result.h"

namespace TranslationImpl {
class TTranslationProjectImpl;
}

namespace Translation {

// The state byte of a project file's header.
enum TFileState { SAVED = 0, MODIFIED = 1, INVALID = 2, UNSAVED = 3 };

// Why a save, a Copy or an export failed, for the user.
struct TSaveFailure {
  enum TKind {
    NONE,       // nothing failed
    DISK_FULL,  // a disk had no room (or the user's quota was used up)
    FILE_ERROR, // another failure of a file or folder; Reason says which
    // The project cannot be exported so (nothing to export, a limit of the
    // format); Reason says why, and no file was touched.
    REFUSED,
    CANNOT_SAVE, // the work copy is lost beyond rebuilding; Reason says so
    // The user's file was replaced, but the system did not confirm that the
    // change reached the disk; Reason says so.
    NOT_CONFIRMED,
    // A copy or an export found at its name a file that the user did not
    // agree to replace (one that appeared where none was, another one in
    // the agreed one's place, or that one written since), and left it as
    // it is (FileUtils::TAgreedTarget).
    TARGET_APPEARED,
  };
  TKind Kind = NONE;
  std::string Reason;
  // The system's number behind it, where it had one.
  FileUtils::TFileError Error;

  // The one text of a full disk, the Reason of DISK_FULL, which the window
  // shows for every command that found no room.
  static constexpr const char* DISK_FULL_TEXT =
      "Not enough disk space to perform the operation, free some space and try again.";
};

// Done, or why the save, the copy or the export failed.
using TSaveResult = Utils::TResult<void, TSaveFailure>;

// A translation project over its open working file. The working file is a
// work copy of the user's file: the project keeps it open alone for reading
// and writing while it lives, writes changes into it, and saves for the user
// by Copy. Files are untrusted: a malformed one raises EInvalidFile, a full
// disk EOutOfDiskSpace.
//
// The preconditions below end the program when broken ("fatal"); a caller
// checks them first. An index out of bounds is one of them: a caller keeps
// to 0 to Count()-1 of the list it names. A language code is two characters.
class TTranslationProject : public TCopyProtected {
public:
  enum TType { TRANSLATION_PROJECT = 0, TRANSLATORS_FILE = 1 };

  // Opens an existing project file or translator's file. Preconditions
  // (fatal): the file exists (FileUtils::FileExists) and no one holds it open
  // (IsTranslationProjectOpen).
  explicit TTranslationProject(const FileUtils::TFileName& FileName);
  // Creates a new project file. Preconditions (fatal): DefaultLang is a
  // language code; the file does not exist (FileUtils::FileExists).
  TTranslationProject(const FileUtils::TFileName& FileName, const std::string& DefaultLang);
  // Creates a new project file in NewFile, an empty file open alone for
  // reading and writing (a work file made under a name of its own), which the
  // project owns from here; a project that cannot be made there leaves the
  // file for its maker to remove. Preconditions (fatal): DefaultLang is a
  // language code; the file is empty.
  TTranslationProject(std::unique_ptr<FileUtils::TFile> NewFile, const std::string& DefaultLang);
  // Creates a new translator's file. Preconditions (fatal): both languages
  // are language codes and differ (case ignored); the file does not exist.
  TTranslationProject(const FileUtils::TFileName& FileName, const std::string& DefaultLang,
                      const std::string& SecondLang);
  // Creates a new translator's file in NewFile, an empty file open alone for
  // reading and writing (a replacement's new file), which the project owns
  // from here; a project that cannot be made there leaves the file for its
  // maker to remove. Preconditions (fatal): as above, and the file is empty.
  TTranslationProject(std::unique_ptr<FileUtils::TFile> NewFile, const std::string& DefaultLang,
                      const std::string& SecondLang);
  // Frees the project without writing; call Close first to keep changes.
  ~TTranslationProject() override;

  // Writes every pending change into the working file; raises
  // EOutOfDiskSpace, with the system's reason, when it cannot.
  void Close();

  // Properties.
  void SetID(const std::string& ID);
  std::string GetID() const;
  void SetLabel(const TUnicode& Label);
  TUnicode GetLabel() const;
  void SetComment(const TUnicode& Comment);
  TUnicode GetComment() const;
  void SetTestFile(const TUnicode& TestFile);
  TUnicode GetTestFile() const;
  void SetVersion(int Version);
  int GetVersion() const;
  void SetBackVersion(int BackVersion);
  int GetBackVersion() const;
  void SetAutoIncVersion(bool AutoInc);
  bool GetAutoIncVersion() const;

  // Languages.
  // Preconditions (fatal): a project file, not a translator's file
  // (GetType); a language code the project lacks (ContainsLanguage).
  void AddLanguage(const std::string& LanguageCode);
  // Precondition (fatal): a project file, not a translator's file.
  void EraseLanguage(int Index);
  void SetLanguageSelected(int Index, bool Selected);
  std::string GetDefaultLanguage() const;
  std::string GetSecondLanguage() const;
  bool ContainsLanguage(const std::string& LanguageCode) const;
  int LanguageCount() const;
  std::string GetLanguage(int Index) const;
  bool IsLanguageSelected(int Index) const;

  // Forms.
  // Preconditions (fatal): no form has the ID (ContainsForm); not empty when
  // trimmed.
  void AddForm(const std::string& ID);
  void EraseForm(int Index);
  void SwapForm(int Index1, int Index2);
  bool ContainsForm(const std::string& ID) const;
  int GetFormIndex(const std::string& ID) const;
  int FormCount() const;
  TFormPointer GetForm(int Index);
  TConstFormPointer GetForm(int Index) const;
  // Precondition (fatal): a form has the ID (ContainsForm).
  TFormPointer GetForm(const std::string& ID);

  // Text lists and message lists of the project itself.
  TTextListPointer AddTextList();
  void EraseTextList(int Index);
  void SwapTextList(int Index1, int Index2);
  bool ContainsText(const std::string& ID) const;
  int TextListCount() const;
  TTextListPointer GetTextList(int Index);
  TConstTextListPointer GetTextList(int Index) const;

  TMessageListPointer AddMessageList();
  void EraseMessageList(int Index);
  void SwapMessageList(int Index1, int Index2);
  bool ContainsMessage(const std::string& ID) const;
  int MessageListCount() const;
  TMessageListPointer GetMessageList(int Index);
  TConstMessageListPointer GetMessageList(int Index) const;

  // Whether an item of that kind has the IDRef (a link's target, say), and
  // whether the image pool holds the image: the checks before a link or an
  // image is set and before an item is looked up by IDRef.
  bool ContainsComponent(int IDRef) const;
  bool ContainsText(int IDRef) const;
  bool ContainsMessage(int IDRef) const;
  bool ContainsImage(int ImageID) const;

  // Items by IDRef. Precondition (fatal): an IDRef of an item of that kind
  // (ContainsComponent, ContainsText, ContainsMessage; for the lists and
  // forms, one their GetIDRef gave).
  TFormPointer GetFormFromIDRef(int IDRef);
  TTextListPointer GetTextListFromIDRef(int IDRef);
  TMessageListPointer GetMessageListFromIDRef(int IDRef);
  TComponentPointer GetComponentFromIDRef(int IDRef);
  TConstComponentPointer GetComponentFromIDRef(int IDRef) const;
  TTextPointer GetTextFromIDRef(int IDRef);
  TConstTextPointer GetTextFromIDRef(int IDRef) const;
  TMessagePointer GetMessageFromIDRef(int IDRef);
  TConstMessagePointer GetMessageFromIDRef(int IDRef) const;
  TImageListPointer GetImageListFromIDRef(int IDRef);

  // The user's file.
  void SetFileName(const FileUtils::TFileName& FileName);
  // Precondition (fatal): the last save succeeded, so that nothing is left
  // unsaved (a Copy that was done).
  void ClearModified();
  // Saves the working file and writes it, with its checksum, over FileName
  // (created or replaced as a whole). When a disk has no room or a write
  // fails, FileName is as it was, and the result tells why.
  // After a failure inside the working file (or its loss) the next save
  // writes a fresh working file from the project in memory and goes on there.
  // Precondition (fatal): the folder of FileName exists
  // (FileUtils::PathExists).
  TSaveResult Copy(const FileUtils::TFileName& FileName);
  // As Copy, keeping FileName held at every moment: the new file is held
  // open without sharing before it takes FileName's place, and Holder
  // receives it once it has (also when the save is reported failed after
  // that, as when the folder could not be written through). Until Holder is
  // taken over, the caller's own hold on the old file stays on. Agreed says
  // what the copy may replace at FileName: a file that it does not let the
  // copy take stays, and the copy fails (TSaveFailure::TARGET_APPEARED).
  // Written, where given, receives the new file as it was right before it
  // took FileName's place, whenever it did (FileUtils::TWrittenFile: its
  // record and the digest of its bytes, read back once more).
  TSaveResult Copy(const FileUtils::TFileName& FileName, std::unique_ptr<FileUtils::TFile>& Holder,
                   const FileUtils::TAgreedTarget& Agreed = {},
                   std::optional<FileUtils::TWrittenFile>* Written = nullptr);
  bool IsModified() const;
  FileUtils::TFileName GetWorkingFileName() const;
  FileUtils::TFileName GetFileName() const;
  TType GetType() const;

  // Checks of a file before it is opened; each opens the file for reading
  // for the length of the call.
  static bool IsTranslationProject(const FileUtils::TFileName& FileName);
  static bool IsTranslatorsFile(const FileUtils::TFileName& FileName);
  // Precondition (fatal): IsTranslationProject.
  static TFileState GetFileState(const FileUtils::TFileName& FileName);
  static bool VerifyCheckSum(const FileUtils::TFileName& FileName);
  // Precondition (fatal): IsTranslationProject.
  static bool CompatibleTranslationProjectVersion(const FileUtils::TFileName& FileName);
  // Whether another holder keeps the file open.
  static bool IsTranslationProjectOpen(const FileUtils::TFileName& FileName);

  TranslationImpl::TTranslationProjectImpl* GetImpl();
  const TranslationImpl::TTranslationProjectImpl* GetImpl() const;

private:
  Memory::TImplPointer<TranslationImpl::TTranslationProjectImpl> MImpl;
};

} // namespace Translation
