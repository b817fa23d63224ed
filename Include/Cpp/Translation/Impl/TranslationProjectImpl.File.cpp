// The project file: static checks, opening and creating, loading, the
// project information element, the header and the state byte, updates of the
// address table and the reading of item blocks.
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Impl/Require.h"

#include <climits>
#include <memory>

#include "Include/Cpp/Compression/Huffman.h"
#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/AddressTable.h"
#include "Include/Cpp/Translation/Impl/CheckSum.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
#include "Include/Cpp/Translation/Impl/Images.h"
#include "Include/Cpp/Translation/Impl/ItemBlocks.h"
#include "Include/Cpp/Translation/Impl/ItemValues.h"
#include "Include/Cpp/Translation/Impl/MessageListImpl.h"
#include "Include/Cpp/Translation/Impl/TextListImpl.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Include/Cpp/Xml/XMLDocument.h"
#include "Include/Cpp/Xml/XMLIndex.h"
#include "Include/Cpp/Xml/XMLParser.h"

namespace TranslationImpl {

namespace {

const char SIGNATURE[] = "CTRPRJ";
constexpr std::uint32_t MAGIC_NUMBER = 19941123;
constexpr int FILE_FORMAT_200601 = 200601;
constexpr int FILE_FORMAT_200602 = 200602;
constexpr int FILE_FORMAT_VERSION = 200603;

// The first bytes of the file, which every static check looks at.
std::unique_ptr<FileUtils::TDataBuffer> ReadCheckedHeader(FileUtils::TFile& File) {
  return std::make_unique<FileUtils::TDataBuffer>(File, 0, ProjectHeader::CHECKED_SIZE);
}

// A block number from a 32-bit field of the file, as the signed number the
// table uses; numbers no data block can have become -1.
int BlockNumber(std::uint32_t Value) {
  return Value > static_cast<std::uint32_t>(INT_MAX) ? -1 : static_cast<int>(Value);
}

} // namespace

// ---------------------------------------------------------------------------
// Static checks

bool IsTranslationProject(FileUtils::TFile& File) {
  if (File.GetSize() < ProjectHeader::CHECKED_SIZE)
    return false;
  const auto Header = ReadCheckedHeader(File);
  return Header->ReadCStr(ProjectHeader::SIGNATURE_OFFSET, ProjectHeader::SIGNATURE_SIZE) ==
             SIGNATURE &&
         Header->Read_uint32(ProjectHeader::MAGIC_OFFSET) == MAGIC_NUMBER;
}

bool IsTranslatorsFile(FileUtils::TFile& File) {
  return IsTranslationProject(File) &&
         ReadCheckedHeader(File)->Read_uint8(ProjectHeader::TYPE_OFFSET) == 1;
}

void CheckTranslationProject(FileUtils::TFile& File) {
  REQUIRE(IsTranslationProject(File), "IsTranslationProject(File)",
          "The file " + Quoted(File.GetFileName()) + " is not a translation project file.",
          "CheckTranslationProject");
}

bool VerifyCheckSum(FileUtils::TFile& File) {
  const auto Header = ReadCheckedHeader(File);
  if (Header->Read_uint48(ProjectHeader::FILE_SIZE_OFFSET) != File.GetSize())
    return false;
  const std::uint64_t CheckSum = Header->Read_uint64(ProjectHeader::CHECKSUM_OFFSET);
  return CheckSum == 0 || CheckSum == CalculateCheckSum(File, ProjectHeader::CHECKSUM_START);
}

Translation::TFileState GetFileState(FileUtils::TFile& File) {
  switch (ReadCheckedHeader(File)->Read_uint8(ProjectHeader::STATE_OFFSET)) {
  case Translation::SAVED:
    return Translation::SAVED;
  case Translation::MODIFIED:
    return Translation::MODIFIED;
  case Translation::UNSAVED:
    return Translation::UNSAVED;
  default:
    return Translation::INVALID;
  }
}

bool CompatibleTranslationProjectVersion(FileUtils::TFile& File) {
  const int Version = GetFileFormatVersion(File);
  return Version >= FILE_FORMAT_200601 && Version <= FILE_FORMAT_VERSION;
}

int GetFileFormatVersion(FileUtils::TFile& File) {
  const std::uint32_t Version =
      ReadCheckedHeader(File)->Read_uint32(ProjectHeader::FORMAT_VERSION_OFFSET);
  return Version > static_cast<std::uint32_t>(INT_MAX) ? -1 : static_cast<int>(Version);
}

// ---------------------------------------------------------------------------
// Opening

// The content of the file is untrusted: everything it can get wrong raises
// Translation::EInvalidFile.
void TTranslationProjectImpl::Open(const FileUtils::TFileName& FileName) {
  MFile = std::make_unique<FileUtils::TFile>(FileName, FileUtils::TFile::OPEN_READ_WRITE,
                                             FileUtils::TFile::SHARE_NONE);
  if (!IsTranslationProject(*MFile))
    InvalidFile("The file " + Quoted(FileName) + " is not a translation project.");
  if (TranslationImpl::GetFileState(*MFile) == Translation::INVALID)
    InvalidFile("The translation project " + Quoted(FileName) +
                " is corrupt. The file status flag was set to INVALID.");
  const int Version = GetFileFormatVersion(*MFile);
  if (!CompatibleTranslationProjectVersion(*MFile))
    InvalidFile("Incompatible version of translation project file format " + Quoted(FileName) +
                ". Version=" +
                UnsignedToString(
                    ReadCheckedHeader(*MFile)->Read_uint32(ProjectHeader::FORMAT_VERSION_OFFSET)) +
                ".");
  const int HeaderSize =
      Version == FILE_FORMAT_200601 ? ProjectHeader::OLD_SIZE : ProjectHeader::SIZE;
  if (MFile->GetSize() < HeaderSize)
    InvalidFile("The file " + Quoted(FileName) + " is shorter than its header.");
  MHeader = std::make_unique<FileUtils::TDataBuffer>(*MFile, 0, HeaderSize);
  MAddressTable = std::make_unique<TAddressTable>(
      MFile.get(), MHeader->Read_uint48(ProjectHeader::ADDRESS_TABLE_OFFSET), HeaderSize);
  if (Version == FILE_FORMAT_200601) {
    // The header grows to its present size: the file is then one of the
    // next format, whose items are converted below.
    BeginUpdate();
    if (const FileUtils::TResult<void> Expanded =
            MAddressTable->ExpandFileHeader(ProjectHeader::SIZE);
        !Expanded) {
      CancelUpdate();
      OutOfDiskSpace(Expanded.Reason());
    }
    MHeader->SetSize(ProjectHeader::SIZE);
    MHeader->Write_uint32(ProjectHeader::FORMAT_VERSION_OFFSET, FILE_FORMAT_200602);
    EndUpdate();
  }
  MHasIDRefs = Version == FILE_FORMAT_VERSION;
  Load();
  if (Version != FILE_FORMAT_VERSION) {
    // Every item is written again, now with its IDRef, under the present
    // format. The conversion is no edit: the Version stays.
    const bool AutoInc = MAutoIncVersion;
    MAutoIncVersion = false;
    MarkAllChanged();
    MAutoIncVersion = AutoInc;
    MHeader->Write_uint32(ProjectHeader::FORMAT_VERSION_OFFSET, FILE_FORMAT_VERSION);
    if (const Translation::TSaveResult Saved = Save(); !Saved) {
      MHeader->Write_uint32(ProjectHeader::FORMAT_VERSION_OFFSET, FILE_FORMAT_200602);
      OutOfDiskSpace(Saved.Reason().Error);
    }
    ClearModified();
  }
}

// ---------------------------------------------------------------------------
// Creating

void TTranslationProjectImpl::CreateFile(const FileUtils::TFileName& FileName,
                                         Translation::TTranslationProject::TType Type) {
  static constexpr char Function[] = "TTranslationProjectImpl::CreateFile";
  TRACK(Function, FileName.GetFileName());
  REQUIRE(!FileUtils::FileExists(FileName), "!FileExists(FileName)",
          "The file " + Quoted(FileName) + " already exist.", Function);
  // Created here and by nobody else, never through a link, readable by its
  // owner only.
  if (const FileUtils::TResult<void> Created = FileUtils::CreateNewFile(FileName); !Created) {
    const FileUtils::TFileError& Reason = Created.Reason();
    REQUIRE(!Reason.AlreadyExists(), "!FileExists(FileName)",
            "The file " + Quoted(FileName) + " already exist.", Function);
    THROW_SYSTEM_EXCEPTION(FileUtils::EFileError,
                           "Error occured using the file " + Quoted(FileName) + ". " +
                               Reason.Text(),
                           Function, Reason.Code());
  }
  try {
    MFile = std::make_unique<FileUtils::TFile>(FileName, FileUtils::TFile::OPEN_READ_WRITE,
                                               FileUtils::TFile::SHARE_NONE);
    StartFile(Type);
  } catch (...) {
    // No half-made project file stays behind.
    MAddressTable.reset();
    MHeader.reset();
    MFile.reset();
    FileUtils::DeleteFile(FileName);
    throw;
  }
}

// Lays out a new project in the empty MFile: the header, the address table
// and the project information, the checksum last.
void TTranslationProjectImpl::StartFile(Translation::TTranslationProject::TType Type) {
  MModified = false;
  MUnsaved = false;
  MInvalidCounter = 0;
  RequireRoom(MFile->SetSize(ProjectHeader::SIZE));
  WriteFileHeader(Type);
  MAddressTable = std::make_unique<TAddressTable>(MFile.get());
  MHeader->Write_uint48(ProjectHeader::ADDRESS_TABLE_OFFSET,
                        MAddressTable->GetBlockInfo(0).GetCurrentPosition());
  WriteHeader();
  MProjectInfoID = 0;
  MProjectInfoChanged = true;
  BuildProjectInfo();
  BeginUpdate();
  if (const FileUtils::TResult<void> Prepared = PrepareProjectInfo(); !Prepared) {
    CancelUpdate();
    OutOfDiskSpace(Prepared.Reason());
  }
  IncInvalid();
  EndUpdate();
  WriteProjectInfo();
  DecInvalid();
  Load();
  ClearModified();
  CreateCheckSum();
}

void TTranslationProjectImpl::WriteFileHeader(Translation::TTranslationProject::TType Type) {
  MHeader = std::make_unique<FileUtils::TDataBuffer>(ProjectHeader::SIZE);
  MHeader->WriteCStr(ProjectHeader::SIGNATURE_OFFSET, ProjectHeader::SIGNATURE_SIZE, SIGNATURE);
  MHeader->Write_uint32(ProjectHeader::MAGIC_OFFSET, MAGIC_NUMBER);
  MHeader->Write_uint32(ProjectHeader::FORMAT_VERSION_OFFSET, FILE_FORMAT_VERSION);
  MHeader->Write_uint8(ProjectHeader::TYPE_OFFSET,
                       Type == Translation::TTranslationProject::TRANSLATORS_FILE ? 1 : 0);
  MHeader->Write_uint32(ProjectHeader::VERSION_OFFSET, 1);
  MHeader->Write_uint32(ProjectHeader::BACK_VERSION_OFFSET, 1);
  MHeader->WriteBool(ProjectHeader::AUTO_INC_OFFSET, true);
  WriteHeader();
}

void TTranslationProjectImpl::WriteHeader() {
  // A cleared INVALID mark reaches the file only after the data it guarded.
  if (MClearPending) {
    SyncFile();
    MClearPending = false;
  }
  RequireRoom(MHeader->WriteToFile(*MFile, 0));
}

// ---------------------------------------------------------------------------
// Loading

void TTranslationProjectImpl::Load() {
  try {
    LoadContent();
  } catch (const Translation::EInvalidFile&) {
    throw;
  } catch (const Translation::EOutOfDiskSpace&) {
    throw;
  } catch (const Exceptions::EException& Error) {
    // A damaged block reaches the lower libraries first (a cut-short stream,
    // a read past the end): to the user it is a corrupt file all the same.
    InvalidFile(Error.what());
  }
}

void TTranslationProjectImpl::LoadContent() {
  MID = MHeader->ReadCStr(ProjectHeader::ID_OFFSET, ProjectHeader::ID_SIZE);
  const std::uint32_t Version = MHeader->Read_uint32(ProjectHeader::VERSION_OFFSET);
  const std::uint32_t BackVersion = MHeader->Read_uint32(ProjectHeader::BACK_VERSION_OFFSET);
  if (Version > static_cast<std::uint32_t>(INT_MAX))
    InvalidFile("Version(" + UnsignedToString(Version) + ") out of range.");
  if (BackVersion > static_cast<std::uint32_t>(INT_MAX))
    InvalidFile("Back version(" + UnsignedToString(BackVersion) + ") out of range.");
  MVersion = static_cast<int>(Version);
  MBackVersion = static_cast<int>(BackVersion);
  MAutoIncVersion = MHeader->ReadBool(ProjectHeader::AUTO_INC_OFFSET);
  const int Type = MHeader->Read_uint8(ProjectHeader::TYPE_OFFSET);
  if (Type == 0) {
    MType = Translation::TTranslationProject::TRANSLATION_PROJECT;
  } else if (Type == 1) {
    MType = Translation::TTranslationProject::TRANSLATORS_FILE;
    MAutoIncVersion = false;
  } else {
    InvalidFile("The file is of an unknown type(" + IntToString(Type) + ").");
  }
  MCheckSum = MHeader->Read_uint64(ProjectHeader::CHECKSUM_OFFSET);
  MReferencedBlocks.clear();
  MBlockReader = std::make_unique<TBlockReader>();
  ReadProjectInfo();
  ReadImages();
  ReadFormList();
  ReadTextListList();
  ReadMessageListList();
  MReferencedBlocks.clear();
  MBlockReader.reset();
  CheckLinks();
}

// A block named by the file must be a live data block, named once.
void TTranslationProjectImpl::CheckReference(int BlockID) {
  if (BlockID >= 1 && !MAddressTable->HasEntry(BlockID))
    InvalidFile("Doesn't contain block with ID=" + IntToString(BlockID) + ".");
  if (BlockID < 1 || !MAddressTable->IsDataBlock(BlockID))
    InvalidFile("There is no data block with ID=" + IntToString(BlockID) + ".");
  if (MAddressTable->GetDeletedBlocks().count(BlockID) != 0)
    InvalidFile("The block with ID=" + IntToString(BlockID) + " is marked deleted.");
  if (!MReferencedBlocks.insert(BlockID).second)
    InvalidFile("The block with ID=" + IntToString(BlockID) + " is used twice.");
}

XML::TIndexedElement TTranslationProjectImpl::ReadElement(int ID) {
  if (ID >= 1 && !MAddressTable->HasEntry(ID))
    InvalidFile("Doesn't contain block with ID=" + IntToString(ID) + ".");
  if (!MAddressTable->IsDataBlock(ID))
    InvalidFile("There is no data block with ID=" + IntToString(ID) + ".");
  const FileUtils::TBlockInfo Info = MAddressTable->GetBlockInfo(ID);
  TBlockReader& Reader = *MBlockReader;
  std::string& Bytes = Reader.Bytes;
  MFile->ReadString(Info.GetCurrentPosition(), Info.GetCurrentSize(), Bytes);
  // The block is decoded straight into the parser's buffer.
  const auto* Data = reinterpret_cast<const unsigned char*>(Bytes.data());
  const int Size = static_cast<int>(Bytes.size());
  XML::TParser& Parser = Reader.Parser;
  int Length = 0;
  try {
    // ReadString's count is an int of the table; a longer string would have
    // been refused as too large.
    if (Bytes.size() > static_cast<std::size_t>(INT_MAX))
      THROW_EXCEPTION(Exceptions::EException, "The data is too large.", "ACompressor::Decompress");
    Length = Compression::THuffman::DecompressInto(Data, Size, [&Parser](int Count) {
      char* Text = Parser.GetBuffer(static_cast<std::size_t>(Count));
      if (Text == nullptr)
        throw std::bad_alloc();
      return reinterpret_cast<unsigned char*>(Text);
    });
  } catch (const Exceptions::EException& Error) {
    InvalidFile("Failed decompressing the block with ID=" + IntToString(ID) + ". " + Error.what());
  }
  if (!Parser.ParseBuffer(static_cast<std::size_t>(Length), Reader.Index)) {
    const XML::TParseError Error = Parser.GetErrorPosition();
    InvalidFile("Failed parsing XML structure for ID=" + IntToString(ID) +
                ". Parsing failed at line " + IntToString(Error.Line) + " column " +
                IntToString(Error.Column) + " : " + Parser.GetErrorString() + ".");
  }
  return Reader.Index.GetRootElement();
}

void TTranslationProjectImpl::ReadProjectInfo() {
  MProjectInfoID = BlockNumber(MHeader->Read_uint32(ProjectHeader::PROJECT_INFO_OFFSET));
  if (MProjectInfoID == 0)
    InvalidFile("ProjectInfoID==0.");
  CheckReference(MProjectInfoID);
  const XML::TIndexedElement Element = ReadElement(MProjectInfoID);
  if (Element.GetName() != "ProjectInfo")
    InvalidFile("ProjectInfo element expected, got '" + Element.GetName() + "' element.");
  if (!Element.HasElement("Languages"))
    InvalidFile("ProjectInfo element is missing Languages element.");
  const XML::TIndexedElement Languages = Element.GetElement("Languages");
  if (!Languages.HasAttribute("Default"))
    InvalidFile("Languages element is missing Default attribute.");
  // A code keys values in every item and becomes their Lang attribute, so
  // it must be two ASCII letters, as the items take it; and each language is
  // there once: erasing one of two equal codes would erase the values of both.
  const std::string Default = Languages.GetAttribute("Default");
  if (!IsLanguageCode(Default))
    InvalidFile("'" + Default + "' is an invalid language code.");
  MDefaultLanguage = Default;
  MLanguages.clear();
  MDeselectedLanguages.clear();
  for (int Index = 0; Index < Languages.GetElementCount(); ++Index) {
    const XML::TIndexedElement Lang = Languages.GetElement(Index);
    if (Lang.GetName() != "Lang")
      continue;
    if (!Lang.HasAttribute("Code"))
      InvalidFile("Lang element is missing Code attribute.");
    const std::string Code = Lang.GetAttribute("Code");
    if (!IsLanguageCode(Code))
      InvalidFile("'" + Code + "' is an invalid language code.");
    // (A translator's file has its own test of its one further language.)
    if (MType != Translation::TTranslationProject::TRANSLATORS_FILE && ContainsLanguage(Code))
      InvalidFile("Language '" + Code + "' already exist in the translation project.");
    MLanguages.push_back(Code);
    if (Lang.HasAttribute("Selected") && Lang.GetAttribute("Selected") == "FALSE")
      MDeselectedLanguages.insert(StringUtils::UpperCase(Code));
  }
  if (MType == Translation::TTranslationProject::TRANSLATORS_FILE)
    CheckTranslatorsFileLanguages();
  if (Element.HasAttribute("Label"))
    MLabel = ModelText(TUnicode(Element.GetAttribute("Label")));
  if (Element.HasElement("Comment"))
    MComment =
        ModelText(TUnicode(std::string(GetStoredText(Element.GetElement("Comment").GetText()))));
  if (Element.HasAttribute("TestFile"))
    MTestFile = ModelText(TUnicode(Element.GetAttribute("TestFile")));
  MProjectInfoChanged = false;
}

// A translator's file holds its default language and exactly one other, by
// which its values are read and imported into a project: a file made
// elsewhere with another set is refused here rather than met halfway
// through an import.
void TTranslationProjectImpl::CheckTranslatorsFileLanguages() const {
  if (MLanguages.empty())
    InvalidFile("Secondary language has not been defined for translator's file.");
  if (MLanguages.size() > 1)
    InvalidFile("A translator's file has more than one secondary language.");
  const std::string& Second = MLanguages.front();
  if (!IsLanguageCode(Second))
    InvalidFile("'" + Second + "' is an invalid language code.");
  if (StringUtils::UpperCase(Second) == StringUtils::UpperCase(MDefaultLanguage))
    InvalidFile("DefaultLang and SecondLang has to be different.");
}

void TTranslationProjectImpl::BuildProjectInfo() {
  XML::TElement Element("ProjectInfo");
  XML::TElement* Languages = Element.AddElement("Languages");
  if (!MLabel.IsEmpty())
    Element.AddAttribute("Label", MLabel.Get());
  if (!MComment.IsEmpty())
    Element.AddElement("Comment", MComment.Get());
  if (!MTestFile.IsEmpty())
    Element.AddAttribute("TestFile", MTestFile.Get());
  Languages->AddAttribute("Default", MDefaultLanguage);
  for (const std::string& Code : MLanguages) {
    XML::TElement* Lang = Languages->AddElement("Lang");
    Lang->AddAttribute("Code", Code);
    if (MDeselectedLanguages.count(StringUtils::UpperCase(Code)) != 0)
      Lang->AddAttribute("Selected", "FALSE");
  }
  MProjectInfoData = CompressElementToString(Element);
}

void TTranslationProjectImpl::ReadImages() {
  MImagesID = BlockNumber(MHeader->Read_uint32(ProjectHeader::IMAGES_OFFSET));
  if (MImagesID == 0) {
    MImagePool = std::make_unique<TImages>(this, MProjectInfoID);
  } else {
    CheckReference(MImagesID);
    MImagePool = std::make_unique<TImages>(this, MProjectInfoID, ReadElement(MImagesID));
  }
  MImagesChanged = false;
}

template <class TList, class TMake, class TPointer>
void TTranslationProjectImpl::ReadList(TList& List, int& ListID, bool& ListChanged, int CountOffset,
                                       int BlockOffset, const char* MismatchMessage,
                                       const char* SizeMessage, TMake Make,
                                       void (TTranslationProjectImpl::*Register)(TPointer)) {
  const int Count = MHeader->Read_uint16(CountOffset);
  ListID = BlockNumber(MHeader->Read_uint32(BlockOffset));
  if ((Count == 0) != (ListID == 0))
    InvalidFile(MismatchMessage);
  if (ListID != 0) {
    CheckReference(ListID);
    const FileUtils::TBlockInfo Info = MAddressTable->GetBlockInfo(ListID);
    if (Info.GetCurrentSize() != 4 * static_cast<std::int64_t>(Count))
      InvalidFile(SizeMessage);
    FileUtils::TDataBuffer Blocks(*MFile, Info.GetCurrentPosition(), 4 * Count);
    List.Reserve(Count);
    for (int Index = 0; Index < Count; ++Index) {
      const int BlockID = BlockNumber(Blocks.Read_uint32(4 * Index));
      CheckReference(BlockID);
      auto& Entry = List.Append(Make(ReadElement(BlockID)));
      Entry.BlockID = BlockID;
      Entry.Changed = false;
      // An item enters the registries after its own items, so its number is
      // tested against theirs here: a file that gives one number to two
      // items is refused, not a broken precondition of the registry.
      const int IDRef = (*Entry.Item)->GetIDRef();
      if (ContainsIDRef(IDRef)) {
        List.Erase(List.Count() - 1);
        InvalidFile("IDRef '" + IntToString(IDRef) + "' is used by two items.");
      }
      (this->*Register)(*Entry.Item);
    }
  }
  ListChanged = false;
}

void TTranslationProjectImpl::ReadFormList() {
  ReadList(
      MForms, MFormListID, MFormListChanged, ProjectHeader::FORM_COUNT_OFFSET,
      ProjectHeader::FORM_LIST_OFFSET, "Definition of FormCount and FormList mismatch.",
      "Form list is corrupt. Estimated size is different from actual size.",
      [this](const XML::TIndexedElement& Element) {
        return new Translation::TForm(new TFormImpl(this, Element));
      },
      &TTranslationProjectImpl::AddFormPointer);
}

void TTranslationProjectImpl::ReadTextListList() {
  ReadList(
      MTextLists, MTextListListID, MTextListListChanged, ProjectHeader::TEXT_LIST_COUNT_OFFSET,
      ProjectHeader::TEXT_LIST_LIST_OFFSET,
      "Definition of TextListCount and TextListList mismatch.",
      "TextList list is corrupt. Estimated size is different from actual size.",
      [this](const XML::TIndexedElement& Element) {
        return new Translation::TTextList(
            new TTextListImpl(static_cast<TTextListManager*>(this), Element));
      },
      &TTranslationProjectImpl::AddTextListPointer);
}

void TTranslationProjectImpl::ReadMessageListList() {
  ReadList(
      MMessageLists, MMessageListListID, MMessageListListChanged,
      ProjectHeader::MESSAGE_LIST_COUNT_OFFSET, ProjectHeader::MESSAGE_LIST_LIST_OFFSET,
      "Definition of MessageListCount and MessageListList mismatch.",
      "MessageList list is corrupt. Estimated size is different from actual size.",
      [this](const XML::TIndexedElement& Element) {
        return new Translation::TMessageList(
            new TMessageListImpl(static_cast<TMessageListManager*>(this), Element));
      },
      &TTranslationProjectImpl::AddMessageListPointer);
}

// ---------------------------------------------------------------------------
// The state byte and updates of the layout

void TTranslationProjectImpl::SyncFile() {
  try {
    MFile->Sync();
  } catch (const FileUtils::EFileError& Error) {
    OutOfDiskSpace(FileUtils::TFileError(Error.GetSystemError()));
  }
}

void TTranslationProjectImpl::FlushFile() {
  try {
    MFile->Flush();
  } catch (const FileUtils::EFileError& Error) {
    OutOfDiskSpace(FileUtils::TFileError(Error.GetSystemError()));
  }
}

// The header in memory always says what the file was last told: a state
// write that fails puts the old state and checksum back, and marks the file
// for rebuilding, since what reached its disk is no longer known.
Translation::TFileState TTranslationProjectImpl::CurrentFileState() const {
  return MInvalidCounter > 0 ? Translation::INVALID
         : MUnsaved          ? Translation::UNSAVED
         : MModified         ? Translation::MODIFIED
                             : Translation::SAVED;
}

void TTranslationProjectImpl::WriteFileState() {
  const Translation::TFileState State = CurrentFileState();
  const int OldState = MHeader->Read_uint8(ProjectHeader::STATE_OFFSET);
  const std::uint64_t OldCheckSum = MCheckSum;
  if (MHoldClear && OldState == Translation::INVALID && State != Translation::INVALID) {
    // Copy clears the mark in the file (WriteHeader, after the sync).
    MHeader->Write_uint8(ProjectHeader::STATE_OFFSET, State);
    MHeader->Write_uint64(ProjectHeader::CHECKSUM_OFFSET, 0);
    MCheckSum = 0;
    MClearPending = true;
    return;
  }
  try {
    // What an INVALID stretch wrote is on the device before the mark goes,
    // and the mark is there before a block moves. Those two are all a crash
    // needs: the file is then whole or refused. Every other state may reach
    // the device when the system likes; a crash before it does leaves the
    // file refused at worst.
    if (OldState == Translation::INVALID && State != Translation::INVALID)
      SyncFile();
    MHeader->Write_uint8(ProjectHeader::STATE_OFFSET, State);
    MHeader->Write_uint64(ProjectHeader::CHECKSUM_OFFSET, 0);
    MCheckSum = 0;
    WriteHeader();
    if (State == Translation::INVALID)
      SyncFile();
    else
      FlushFile();
  } catch (const Exceptions::EException&) {
    MHeader->Write_uint8(ProjectHeader::STATE_OFFSET, OldState);
    MHeader->Write_uint64(ProjectHeader::CHECKSUM_OFFSET, static_cast<std::int64_t>(OldCheckSum));
    MCheckSum = OldCheckSum;
    MDamaged = true;
    throw;
  }
}

void TTranslationProjectImpl::WriteFileStateQuietly() {
  try {
    WriteFileState();
  } catch (const Exceptions::EException&) {
    // Marked for rebuilding by WriteFileState.
  }
}

void TTranslationProjectImpl::WriteHeaderQuietly() {
  try {
    WriteHeader();
  } catch (const Exceptions::EException&) {
    MDamaged = true;
  }
}

// The count and the state in the header move together: when the state
// cannot be written, the count goes back as well.
void TTranslationProjectImpl::IncInvalid() {
  if (++MInvalidCounter == 1) {
    try {
      WriteFileState();
    } catch (...) {
      --MInvalidCounter;
      throw;
    }
  }
}

// A stretch that cannot be closed stays open: the file keeps its INVALID
// mark, in memory as on the disk, and is rebuilt by the next save.
void TTranslationProjectImpl::DecInvalid() {
  REQUIRE(MInvalidCounter > 0, "MInvalidCounter>0",
          "Tried to call DecInvalid without matching call to IncInvalid.",
          "TTranslationProjectImpl::DecInvalid");
  if (--MInvalidCounter == 0) {
    try {
      WriteFileState();
    } catch (...) {
      ++MInvalidCounter;
      throw;
    }
  }
}

void TTranslationProjectImpl::BeginUpdate() {
  REQUIRE(!IsUpdating(), "!IsUpdating()", "Is already in update mode.",
          "TTranslationProjectImpl::BeginUpdate");
  IncInvalid();
  MAddressTable->BeginUpdate();
}

// A commit that fails has moved some blocks and not others: the file keeps
// its INVALID mark for good and the project saves nothing more into it.
void TTranslationProjectImpl::EndUpdate() {
  const bool ImagesMove = ImageBlocksMove();
  try {
    MAddressTable->EndUpdate();
    MHeader->Write_uint48(ProjectHeader::ADDRESS_TABLE_OFFSET,
                          MAddressTable->GetBlockInfo(0).GetCurrentPosition());
    MHeader->Write_uint48(ProjectHeader::FILE_SIZE_OFFSET, MFile->GetSize());
    WriteHeader();
  } catch (...) {
    MDamaged = true;
    MImagesAtRisk = MImagesAtRisk || ImagesMove;
    throw;
  }
  DecInvalid();
}

// Whether the open update moves the bytes of an image.
bool TTranslationProjectImpl::ImageBlocksMove() const {
  if (MImagePool == nullptr)
    return false;
  for (const int Block : MImagePool->GetBlocks()) {
    const FileUtils::TBlockInfo Info = MAddressTable->GetBlockInfo(Block);
    if (Info.IsChanged() && Info.GetNewPosition() != Info.GetPosition())
      return true;
  }
  return false;
}

void TTranslationProjectImpl::CancelUpdate() {
  try {
    MAddressTable->CancelUpdate();
  } catch (...) {
    MDamaged = true;
    throw;
  }
  DecInvalid();
}

bool TTranslationProjectImpl::IsUpdating() const {
  return MAddressTable->IsUpdating();
}

FileUtils::TBlockInfo TTranslationProjectImpl::GetBlockInfo(int BlockID) const {
  return MAddressTable->GetBlockInfo(BlockID);
}

FileUtils::TResult<int> TTranslationProjectImpl::InsertDataBlock(std::int64_t Size) {
  return MAddressTable->InsertDataBlock(0, Size);
}

FileUtils::TResult<int> TTranslationProjectImpl::InsertDataBlock(int BeforeID, std::int64_t Size) {
  return MAddressTable->InsertDataBlock(BeforeID, Size);
}

void TTranslationProjectImpl::MarkBlockDeleted(int BlockID) {
  MAddressTable->MarkBlockDeleted(BlockID);
}

void TTranslationProjectImpl::EraseDataBlock(int BlockID) {
  MAddressTable->EraseDataBlock(BlockID);
}

FileUtils::TResult<void> TTranslationProjectImpl::ChangeBlockSize(int BlockID, std::int64_t Size) {
  return MAddressTable->ChangeBlockSize(BlockID, Size);
}

void TTranslationProjectImpl::EraseDeletedBlocks() {
  if (IsUpdating()) {
    MAddressTable->EraseDeletedBlocks();
    return;
  }
  if (MAddressTable->GetDeletedBlocks().empty())
    return;
  BeginUpdate();
  MAddressTable->EraseDeletedBlocks();
  IncInvalid();
  EndUpdate();
  DecInvalid();
}

} // namespace TranslationImpl
