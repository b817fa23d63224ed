#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Include/Cpp/FileUtils/BlockManager.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/IDRefs.h"
#include "Include/Cpp/Translation/Impl/ItemList.h"
#include "Include/Cpp/Translation/Impl/KeySet.h"
#include "Include/Cpp/Translation/Impl/Managers.h"
#include "Include/Cpp/Translation/Impl/TextArena.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Xml/XMLIndex.h"
#include "Include/Cpp/Xml/XMLParser.h"

namespace Exceptions {
class EException;
}

namespace FileUtils {
class TFile;
class TDataBuffer;
class TFileError;
class TFileReplacement;
} // namespace FileUtils

namespace XML {
class TElement;
class TIndexedElement;
} // namespace XML

namespace TranslationImpl {

// The project file (".ctrprj"; a translator's file ".ctrf" is one too): a
// header at 0, then the blocks that the address table places. Integers are
// unsigned little-endian; a u48 is its low 32 bits, then its high 16.
// The header (format 200603; 200601 files have 129 bytes of it, which
// opening widens):
//
//   offset size     meaning
//   0      6 bytes  "CTRPRJ"
//   6      u32      19941123
//   10     u32      format version
//   14     u48      size of the file when the last block update ended
//   20     u64      checksum of the bytes from 28 to the end; 0 for none
//   28     64 bytes project ID, zero-padded (no zero byte when it fills the
//                   field)
//   92     u32      version
//   96     u32      back version
//   100    u8       raise the version at the first change after a save (0, 1)
//   101    u8       type: 0 project, 1 translator's file
//   102    u8       state (Translation::TFileState); INVALID while a save
//                   moves blocks
//   103    u48      position of the address table (block 0)
//   109    u32      block of the project information; never 0 in a valid file
//   113    u32      block of the image pool; 0 for none
//   117    u16      number of forms
//   119    u32      block of the form list; 0 for none
//   123    u16      number of the project's text lists
//   125    u32      block of their list; 0 for none
//   129    u16      number of the project's message lists
//   131    u32      block of their list; 0 for none
//   135    121      reserved, zero
namespace ProjectHeader {
constexpr int SIGNATURE_OFFSET = 0;
constexpr int SIGNATURE_SIZE = 6;
constexpr int MAGIC_OFFSET = 6;
constexpr int FORMAT_VERSION_OFFSET = 10;
constexpr int FILE_SIZE_OFFSET = 14;
constexpr int CHECKSUM_OFFSET = 20;
// The checksum covers the file from here to its end.
constexpr int CHECKSUM_START = 28;
constexpr int ID_OFFSET = 28;
constexpr int ID_SIZE = 64;
constexpr int VERSION_OFFSET = 92;
constexpr int BACK_VERSION_OFFSET = 96;
constexpr int AUTO_INC_OFFSET = 100;
constexpr int TYPE_OFFSET = 101;
constexpr int STATE_OFFSET = 102;
constexpr int ADDRESS_TABLE_OFFSET = 103;
constexpr int PROJECT_INFO_OFFSET = 109;
constexpr int IMAGES_OFFSET = 113;
constexpr int FORM_COUNT_OFFSET = 117;
constexpr int FORM_LIST_OFFSET = 119;
constexpr int TEXT_LIST_COUNT_OFFSET = 123;
constexpr int TEXT_LIST_LIST_OFFSET = 125;
constexpr int MESSAGE_LIST_COUNT_OFFSET = 129;
constexpr int MESSAGE_LIST_LIST_OFFSET = 131;
// The whole header; the part the static checks read; a 200601 file's.
constexpr int SIZE = 256;
constexpr int CHECKED_SIZE = 129;
constexpr int OLD_SIZE = 129;
} // namespace ProjectHeader

class TAddressTable;
class TFormImpl;
class TImages;

// Static checks of a project file; each reads the file's first bytes and
// leaves it unchanged.
bool IsTranslationProject(FileUtils::TFile& File);
bool IsTranslatorsFile(FileUtils::TFile& File);
// Precondition: IsTranslationProject.
void CheckTranslationProject(FileUtils::TFile& File);
bool VerifyCheckSum(FileUtils::TFile& File);
Translation::TFileState GetFileState(FileUtils::TFile& File);
bool CompatibleTranslationProjectVersion(FileUtils::TFile& File);
int GetFileFormatVersion(FileUtils::TFile& File);

// True when the two texts differ in length or in any byte.
bool StringsDiffer(const std::string& A, const std::string& B);

// A project file's name as the model's messages give it: in quotation marks.
inline std::string Quoted(const FileUtils::TFileName& FileName) {
  return '"' + FileName.GetFileName() + '"';
}

// The whole state of a translation project over its working file.
//
// Content changes (items, lists, the project information) are marked and
// written by Save in two phases: every changed block is first sized and
// placed inside one update of the address table, so that a lack of room
// shows before anything is written; then the layout is committed and the
// bytes are written. The header's state byte reads INVALID from before the
// first move of a block until the last byte is written, and each change of
// it is synced to the disk after the data it covers, so a save interrupted
// at any moment leaves a file that opens with the old content, with the new
// one, or is refused as interrupted. Header fields (ID, versions, the
// auto-increment flag) go into the file at once.
class TTranslationProjectImpl : public TCopyProtected,
                                public TTextListManager,
                                public TMessageListManager {
public:
  // What the project keeps beside each of its forms, text lists and message
  // lists: the item's block in the file and its state within a save.
  struct TItemInfo {
    int BlockID = 0;
    int NewBlockID = 0;
    bool Changed = true;
    // The compressed element between the two phases of a save.
    std::string Data;
  };
  typedef TItemList<Translation::TForm, TItemInfo> TFormList;
  typedef TItemList<Translation::TTextList, TItemInfo> TTextListList;
  typedef TItemList<Translation::TMessageList, TItemInfo> TMessageListList;

  // Opens an existing file.
  TTranslationProjectImpl(Translation::TTranslationProject* Owner,
                          const FileUtils::TFileName& FileName);
  // Creates a new project file.
  TTranslationProjectImpl(Translation::TTranslationProject* Owner,
                          const FileUtils::TFileName& FileName, const std::string& DefaultLang);
  // Creates a new translator's file.
  TTranslationProjectImpl(Translation::TTranslationProject* Owner,
                          const FileUtils::TFileName& FileName, const std::string& DefaultLang,
                          const std::string& SecondLang);
  // Creates a new project file in the empty file NewFile.
  TTranslationProjectImpl(Translation::TTranslationProject* Owner,
                          std::unique_ptr<FileUtils::TFile> NewFile,
                          const std::string& DefaultLang);
  // Creates a new translator's file in the empty file NewFile.
  TTranslationProjectImpl(Translation::TTranslationProject* Owner,
                          std::unique_ptr<FileUtils::TFile> NewFile, const std::string& DefaultLang,
                          const std::string& SecondLang);
  // Frees the items and closes the working file; writes nothing.
  ~TTranslationProjectImpl() override;

  TTranslationProjectImpl* GetTranslationProjectImpl() override;
  const TTranslationProjectImpl* GetTranslationProjectImpl() const override;
  void TextListChanged(TTextListImpl* TextList) override;
  void MessageListChanged(TMessageListImpl* MessageList) override;

  // The final save before the project is released; EOutOfDiskSpace when it fails.
  void Close();

  // ---- Properties and languages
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

  void AddLanguage(const std::string& LanguageCode);
  void EraseLanguage(int Index);
  void SetLanguageSelected(int Index, bool Selected);
  std::string GetDefaultLanguage() const;
  std::string GetSecondLanguage() const;
  bool ContainsLanguage(const std::string& LanguageCode) const;
  int LanguageCount() const;
  std::string GetLanguage(int Index) const;
  bool IsLanguageSelected(int Index) const;
  bool ContainsImage(int ImageID) const;

  // ---- Lists of the project
  void AddForm(const std::string& ID);
  void EraseForm(int Index);
  void SwapForm(int Index1, int Index2);
  bool ContainsForm(const std::string& ID) const;
  int GetFormIndex(const std::string& ID) const;
  int FormCount() const;
  Translation::TFormPointer GetForm(int Index) const;
  Translation::TFormPointer GetForm(const std::string& ID) const;

  Translation::TTextListPointer AddTextList();
  void EraseTextList(int Index);
  void SwapTextList(int Index1, int Index2);
  int TextListCount() const;
  Translation::TTextListPointer GetTextList(int Index) const;

  Translation::TMessageListPointer AddMessageList();
  void EraseMessageList(int Index);
  void SwapMessageList(int Index1, int Index2);
  int MessageListCount() const;
  Translation::TMessageListPointer GetMessageList(int Index) const;

  // ---- Identifiers of texts and messages (compared trimmed, without regard to case)
  bool ContainsText(const std::string& ID) const;
  bool ContainsMessage(const std::string& ID) const;
  std::string GetUnusedTextID() const;
  std::string GetUnusedMessageID() const;
  void AddTextID(const std::string& ID);
  void ChangeTextID(const std::string& OldID, const std::string& NewID);
  void EraseTextID(const std::string& ID);
  void AddMessageID(const std::string& ID);
  void ChangeMessageID(const std::string& OldID, const std::string& NewID);
  void EraseMessageID(const std::string& ID);

  // ---- IDRef numbers and the item registries
  int GetFreeIDRef();
  bool ContainsIDRef(int IDRef) const;
  // A number read for an item that registers only after its own items.
  void ReserveIDRef(int IDRef) { MReservedIDRefs.insert(IDRef); }
  void ReleaseIDRef(int IDRef) { MReservedIDRefs.erase(IDRef); }
  bool HasIDRefs() const;
  bool ContainsComponent(int IDRef) const;
  bool ContainsText(int IDRef) const;
  bool ContainsMessage(int IDRef) const;

  Translation::TFormPointer GetFormFromIDRef(int IDRef) const;
  Translation::TTextListPointer GetTextListFromIDRef(int IDRef) const;
  Translation::TMessageListPointer GetMessageListFromIDRef(int IDRef) const;
  Translation::TComponentPointer GetComponentFromIDRef(int IDRef) const;
  Translation::TTextPointer GetTextFromIDRef(int IDRef) const;
  Translation::TMessagePointer GetMessageFromIDRef(int IDRef) const;
  Translation::TImageListPointer GetImageListFromIDRef(int IDRef) const;

  void AddFormPointer(Translation::TFormPointer Form);
  void EraseFormPointer(Translation::TFormPointer Form);
  void AddTextListPointer(Translation::TTextListPointer TextList);
  void EraseTextListPointer(Translation::TTextListPointer TextList);
  void AddMessageListPointer(Translation::TMessageListPointer MessageList);
  void EraseMessageListPointer(Translation::TMessageListPointer MessageList);
  void AddComponentPointer(Translation::TComponentPointer Component);
  void EraseComponentPointer(Translation::TComponentPointer Component);
  void AddTextPointer(Translation::TTextPointer Text);
  void EraseTextPointer(Translation::TTextPointer Text);
  void AddMessagePointer(Translation::TMessagePointer Message);
  void EraseMessagePointer(Translation::TMessagePointer Message);
  void AddImageListPointer(Translation::TImageListPointer ImageList);
  void EraseImageListPointer(Translation::TImageListPointer ImageList);

  // Resets to -1 every link of the project that holds IDRef, or one of
  // IDRefs; one walk over the project either way.
  void ClearLinksTo(int IDRef);
  void ClearLinksTo(const std::set<int>& IDRefs);

  // ---- Change tracking
  void FormChanged(TFormImpl* Form);
  void ProjectInfoChanged();
  void FormListChanged();
  void TextListListChanged();
  void MessageListListChanged();
  void ImagesChanged();
  void SetUnsaved();
  void SetModified();
  void UpdateBackVersion();
  void MarkAllChanged();

  // ---- The file: state byte, updates, blocks, saving
  void WriteFileState();
  // The state that WriteFileState writes.
  Translation::TFileState CurrentFileState() const;
  void IncInvalid();
  void DecInvalid();
  void BeginUpdate();
  void EndUpdate();
  void CancelUpdate();
  bool IsUpdating() const;
  FileUtils::TBlockInfo GetBlockInfo(int BlockID) const;
  FileUtils::TResult<int> InsertDataBlock(std::int64_t Size);
  FileUtils::TResult<int> InsertDataBlock(int BeforeID, std::int64_t Size);
  void MarkBlockDeleted(int BlockID);
  void EraseDataBlock(int BlockID);
  FileUtils::TResult<void> ChangeBlockSize(int BlockID, std::int64_t Size);
  void EraseDeletedBlocks();
  // Why the changes could not be written, where they could not. After a
  // failure inside the working file, or its loss, the next Save first writes
  // a fresh working file from the items in memory.
  Translation::TSaveResult Save();
  void SaveImages();
  // Before the image pool writes into the file: a working file that a
  // failure left behind is rebuilt first; the reason when that fails.
  FileUtils::TResult<void> RepairWorkFile();
  // While the file is being loaded: the root element of an item block, which
  // stands until the next block is read.
  XML::TIndexedElement ReadElement(int ID);
  // While the file is being loaded: a block that the file names must be a
  // live data block that nothing read before names; else EInvalidFile.
  void CheckReference(int BlockID);

  // ---- The user's file
  void SetFileName(const FileUtils::TFileName& FileName);
  FileUtils::TFileName GetFileName() const;
  FileUtils::TFileName GetWorkingFileName() const;
  void ClearModified();
  void CreateCheckSum();
  // Holder, when given, receives the new file, held without sharing, once it
  // has taken FileName's place. Agreed and Written: as the facade's Copy
  // says.
  Translation::TSaveResult Copy(const FileUtils::TFileName& FileName,
                                std::unique_ptr<FileUtils::TFile>* Holder = nullptr,
                                const FileUtils::TAgreedTarget& Agreed = {},
                                std::optional<FileUtils::TWrittenFile>* Written = nullptr);
  bool IsModified() const;
  Translation::TTranslationProject::TType GetType() const;
  FileUtils::TFile* GetFile();
  TImages* GetImages();
  Translation::TTranslationProject* GetOwner() { return MOwner; }
  // Where the items keep the texts they read from the file.
  TTextArena& GetTextArena() { return MTextArena; }

private:
  void Open(const FileUtils::TFileName& FileName);
  void SetProjectLanguage(const std::string& DefaultLang);
  void SetTranslatorsFileLanguages(const std::string& DefaultLang, const std::string& SecondLang);
  void StartNewFile(std::unique_ptr<FileUtils::TFile> NewFile,
                    Translation::TTranslationProject::TType Type);
  void CreateFile(const FileUtils::TFileName& FileName,
                  Translation::TTranslationProject::TType Type);
  void StartFile(Translation::TTranslationProject::TType Type);
  void WriteFileHeader(Translation::TTranslationProject::TType Type);
  void WriteHeader();
  void Load();
  void LoadContent();
  void ReadProjectInfo();
  void CheckTranslatorsFileLanguages() const;
  void BuildProjectInfo();
  void ReadImages();
  void ReadFormList();
  void ReadTextListList();
  void ReadMessageListList();
  // Reads a list of items from the file: Make makes each from its element,
  // Register enters it in the project's registry of its kind.
  template <class TList, class TMake, class TPointer>
  void ReadList(TList& List, int& ListID, bool& ListChanged, int CountOffset, int BlockOffset,
                const char* MismatchMessage, const char* SizeMessage, TMake Make,
                void (TTranslationProjectImpl::*Register)(TPointer));
  void CheckLinks() const;
  void EraseLanguageValues(const std::string& LanguageCode);
  void FreeItems();

  // The phase that places the blocks: each gives why the file found no room.
  FileUtils::TResult<void> PrepareItem(int CurrentID, int& NewID, std::string& Data,
                                       const std::string& Text);
  std::int64_t ExpectedTextSize(int BlockID) const;
  FileUtils::TResult<void> PrepareProjectInfo();
  template <class TList>
  FileUtils::TResult<void> PrepareList(TList& List, bool ListChanged, int ListID, int& NewListID);
  FileUtils::TResult<void> PrepareImages();
  // A new block of Size, its ID in NewID.
  FileUtils::TResult<void> PlaceNewBlock(int& NewID, std::int64_t Size);
  void CommitItem(int& CurrentID, int NewID, std::string& Data);
  void WriteProjectInfo();
  template <class TList>
  void WriteList(TList& List, bool& ListChanged, int& ListID, int NewListID, int CountOffset,
                 int BlockOffset);
  void WriteImages();
  void WriteAt(std::int64_t Position, const std::string& Data);
  // Write the file's pending bytes through to the device, or to the system;
  // a failure raises EOutOfDiskSpace.
  void SyncFile();
  void FlushFile();
  Translation::TSaveResult SaveChanges();
  // Phase 1 of SaveChanges, inside its update.
  Translation::TSaveResult PrepareBlocks();
  // The pieces of Copy: the save with its INVALID mark held (the header
  // settled when it fails); the copy with its checksum into the new file,
  // synced, whose CopyWithCheckSum gives a failed write and raises on an
  // exception. (The new file is put in FileName's place by
  // CommitReplacement, SaveFailures.h.)
  Translation::TSaveResult SaveForCopy();
  Translation::TSaveResult WriteCopy(FileUtils::TFileReplacement& Replacement,
                                     const FileUtils::TFileName& FileName);
  FileUtils::TResult<void> CopyWithCheckSum(FileUtils::TFile& Copy);
  // A file found damaged keeps its INVALID mark, in memory as in the file.
  void MarkDamaged();
  // Whatever else happens, the work file's header is left as memory says it.
  Translation::TSaveResult SettleHeader();
  // The pieces of RebuildWorkFile.
  struct TFreshFile {
    std::unique_ptr<FileUtils::TFile> File;
    // Over File: freed before it.
    std::unique_ptr<TAddressTable> Table;
    std::unique_ptr<FileUtils::TDataBuffer> Header;
    // The images' blocks in the old file to theirs in the fresh one.
    std::map<int, int> NewBlocks;
  };
  Translation::TSaveResult RebuildWorkFile();
  Translation::TSaveResult PutAsideWorkFile(FileUtils::TFileName& Aside);
  static void PutBackWorkFile(const FileUtils::TFileName& Aside,
                              const FileUtils::TFileName& OldName);
  FileUtils::TResult<FileUtils::TFileName> CreateFreshWorkFile() const;
  // Makes Name a new work file of the header and the images alone; raises
  // on a failure, leaving what it made in Fresh.
  void LayOutFreshFile(const FileUtils::TFileName& Name, const std::vector<int>& ImageBlocks,
                       TFreshFile& Fresh) const;
  std::unique_ptr<FileUtils::TDataBuffer> FreshHeader() const;
  void MarkAllForFreshFile();
  // Header writes of an edit: a failure marks the working file for
  // rebuilding instead of failing the edit, whose change is in memory.
  void WriteHeaderQuietly();
  void WriteFileStateQuietly();
  void CancelUpdateQuietly();
  bool ImageBlocksMove() const;
  // What the user is told of a save that Error ended.
  Translation::TSaveFailure SaveFailureOf(const Exceptions::EException& Error) const;
  // Marks the work copy as lost beyond rebuilding, and says so.
  Translation::TSaveFailure CannotSave();

  Translation::TTranslationProject* MOwner;
  std::string MID;
  int MVersion = 1;
  int MBackVersion = 1;
  bool MAutoIncVersion = true;
  int MProjectInfoID = 0;
  int MNewProjectInfoID = 0;
  bool MProjectInfoChanged = false;
  std::string MProjectInfoData;
  TUnicode MLabel;
  TUnicode MComment;
  std::string MDefaultLanguage;
  std::vector<std::string> MLanguages;
  std::set<std::string> MDeselectedLanguages;
  TUnicode MTestFile;
  // The texts that the items read from the file keep: it goes after them.
  TTextArena MTextArena;
  int MFormListID = 0;
  int MNewFormListID = 0;
  TFormList MForms;
  bool MFormListChanged = false;
  int MTextListListID = 0;
  int MNewTextListListID = 0;
  TTextListList MTextLists;
  bool MTextListListChanged = false;
  // Text and message identifiers as IDKey makes them; looked up, never walked.
  TKeySet<> MTextIDs;
  int MMessageListListID = 0;
  int MNewMessageListListID = 0;
  TMessageListList MMessageLists;
  bool MMessageListListChanged = false;
  TKeySet<> MMessageIDs;
  // Every "Text<n>" and "Message<n>" below these numbers is taken: where the
  // search for an unused identifier starts.
  mutable int MFirstFreeTextNumber = 1;
  mutable int MFirstFreeMessageNumber = 1;
  int MImagesID = 0;
  int MNewImagesID = 0;
  bool MImagesChanged = false;
  std::string MImagesData;
  std::unique_ptr<TImages> MImagePool;
  bool MHasIDRefs = true;
  int MLastIDRef = 0;
  std::set<int> MReservedIDRefs;
  // The registries of the kinds of items, and where each item stands in
  // the registry of its kind: the numbers in use.
  TIDRefPlaces MIDRefPlaces;
  TIDRefRegistry<Translation::TFormPointer> MFormIDRefMap;
  TIDRefRegistry<Translation::TTextListPointer> MTextListIDRefMap;
  TIDRefRegistry<Translation::TMessageListPointer> MMessageListIDRefMap;
  TIDRefRegistry<Translation::TComponentPointer> MComponentIDRefMap;
  TIDRefRegistry<Translation::TTextPointer> MTextIDRefMap;
  TIDRefRegistry<Translation::TMessagePointer> MMessageIDRefMap;
  TIDRefRegistry<Translation::TImageListPointer> MImageListIDRefMap;
  // Set while the project frees its items on its way out: the items' erases
  // from the registries and the identifier sets are skipped.
  bool MClosing = false;
  bool MModified = false;
  bool MUnsaved = false;
  int MInvalidCounter = 0;
  // Set when a commit, its writes or a write of the state failed, or the
  // working file was lost: the file is no longer known to match the model,
  // so it stays marked INVALID, nothing more is written into it, and the
  // next save writes a fresh working file from memory.
  bool MDamaged = false;
  // The commit that failed was moving image bytes, which live in the file
  // alone: a fresh file cannot be written without them.
  bool MImagesAtRisk = false;
  bool MCannotSave = false;
  // A fresh working file is INVALID until the save after its rebuild.
  bool MFreshFile = false;
  // Set by Copy around its save: the INVALID mark stays in the file when the
  // count drops to 0, so that the copy is made while the device writes the
  // saved data, and Copy clears it once that data is synced.
  bool MHoldClear = false;
  // The mark is cleared in memory and not yet in the file: the next header
  // write syncs the data first.
  bool MClearPending = false;
  // The blocks the file has named so far while it is being loaded.
  std::set<int> MReferencedBlocks;
  // While the file is being loaded: what reads its blocks, kept from block
  // to block so that its memory is taken once, not per block.
  struct TBlockReader {
    // Item blocks never hold a document type declaration: one could name
    // entities that the items would lose.
    XML::TParser Parser{XML::TDoctypePolicy::RefuseAny};
    XML::TElementIndex Index;
    std::string Bytes;
  };
  std::unique_ptr<TBlockReader> MBlockReader;
  FileUtils::TFileName MFileName;
  std::unique_ptr<FileUtils::TFile> MFile;
  std::unique_ptr<FileUtils::TDataBuffer> MHeader;
  std::unique_ptr<TAddressTable> MAddressTable;
  Translation::TTranslationProject::TType MType =
      Translation::TTranslationProject::TRANSLATION_PROJECT;
  std::uint64_t MCheckSum = 0;
};

} // namespace TranslationImpl
