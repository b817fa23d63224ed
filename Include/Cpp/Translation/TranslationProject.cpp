/*
 * Presents a translation project through a TTranslationProjectImpl, to which every member
 * forwards. The impl is given this object, so it can refer back to its public face. The project's
 * items are reached through non-owning handles given out by index, by ID or by IDRef. The static
 * checks at the end open a file only for the length of one call, read-only and shared for reading,
 * and hand the open file to free functions of the impl.
 */
#include "Include/Cpp/Translation/TranslationProject.h"

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"

namespace Translation {

// Each constructor passes this, so the impl knows its owner before any call. The variants differ
// by a file name or an already opened TFile, and by the default and second language handed on.
TTranslationProject::TTranslationProject(const FileUtils::TFileName& FileName)
    : MImpl(new TranslationImpl::TTranslationProjectImpl(this, FileName)) {}

TTranslationProject::TTranslationProject(const FileUtils::TFileName& FileName,
                                         const std::string& DefaultLang)
    : MImpl(new TranslationImpl::TTranslationProjectImpl(this, FileName, DefaultLang)) {}

// The impl takes over the file; the caller gave up its pointer by passing it by value.
TTranslationProject::TTranslationProject(std::unique_ptr<FileUtils::TFile> NewFile,
                                         const std::string& DefaultLang)
    : MImpl(new TranslationImpl::TTranslationProjectImpl(this, std::move(NewFile), DefaultLang)) {}

TTranslationProject::TTranslationProject(const FileUtils::TFileName& FileName,
                                         const std::string& DefaultLang,
                                         const std::string& SecondLang)
    : MImpl(new TranslationImpl::TTranslationProjectImpl(this, FileName, DefaultLang, SecondLang)) {
}

TTranslationProject::TTranslationProject(std::unique_ptr<FileUtils::TFile> NewFile,
                                         const std::string& DefaultLang,
                                         const std::string& SecondLang)
    : MImpl(new TranslationImpl::TTranslationProjectImpl(this, std::move(NewFile), DefaultLang,
                                                         SecondLang)) {}

// Defaulted in this file, where TTranslationProjectImpl is a complete type.
TTranslationProject::~TTranslationProject() = default;

TranslationImpl::TTranslationProjectImpl* TTranslationProject::GetImpl() {
  // The impl stays owned by MImpl, so the pointer is valid only while this project lives.
  return MImpl.Get();
}

const TranslationImpl::TTranslationProjectImpl* TTranslationProject::GetImpl() const {
  return MImpl.Get();
}

void TTranslationProject::Close() {
  MImpl->Close();
}

void TTranslationProject::SetID(const std::string& ID) {
  MImpl->SetID(ID);
}

std::string TTranslationProject::GetID() const {
  return MImpl->GetID();
}

void TTranslationProject::SetLabel(const TUnicode& Label) {
  MImpl->SetLabel(Label);
}

TUnicode TTranslationProject::GetLabel() const {
  return MImpl->GetLabel();
}

void TTranslationProject::SetComment(const TUnicode& Comment) {
  MImpl->SetComment(Comment);
}

TUnicode TTranslationProject::GetComment() const {
  return MImpl->GetComment();
}

void TTranslationProject::SetTestFile(const TUnicode& TestFile) {
  MImpl->SetTestFile(TestFile);
}

TUnicode TTranslationProject::GetTestFile() const {
  return MImpl->GetTestFile();
}

void TTranslationProject::SetVersion(int Version) {
  MImpl->SetVersion(Version);
}

int TTranslationProject::GetVersion() const {
  return MImpl->GetVersion();
}

void TTranslationProject::SetBackVersion(int BackVersion) {
  MImpl->SetBackVersion(BackVersion);
}

int TTranslationProject::GetBackVersion() const {
  return MImpl->GetBackVersion();
}

void TTranslationProject::SetAutoIncVersion(bool AutoInc) {
  MImpl->SetAutoIncVersion(AutoInc);
}

bool TTranslationProject::GetAutoIncVersion() const {
  return MImpl->GetAutoIncVersion();
}

// Languages are added by code but erased and selected by index, as GetLanguage lists them;
// IsLanguageSelected reads the flag back.
void TTranslationProject::AddLanguage(const std::string& LanguageCode) {
  MImpl->AddLanguage(LanguageCode);
}

void TTranslationProject::EraseLanguage(int Index) {
  MImpl->EraseLanguage(Index);
}

void TTranslationProject::SetLanguageSelected(int Index, bool Selected) {
  MImpl->SetLanguageSelected(Index, Selected);
}

std::string TTranslationProject::GetDefaultLanguage() const {
  return MImpl->GetDefaultLanguage();
}

std::string TTranslationProject::GetSecondLanguage() const {
  return MImpl->GetSecondLanguage();
}

bool TTranslationProject::ContainsLanguage(const std::string& LanguageCode) const {
  return MImpl->ContainsLanguage(LanguageCode);
}

int TTranslationProject::LanguageCount() const {
  return MImpl->LanguageCount();
}

std::string TTranslationProject::GetLanguage(int Index) const {
  return MImpl->GetLanguage(Index);
}

bool TTranslationProject::IsLanguageSelected(int Index) const {
  return MImpl->IsLanguageSelected(Index);
}

// Forms are added by ID and erased or swapped by index; GetFormIndex maps an ID to that index.
void TTranslationProject::AddForm(const std::string& ID) {
  MImpl->AddForm(ID);
}

void TTranslationProject::EraseForm(int Index) {
  MImpl->EraseForm(Index);
}

void TTranslationProject::SwapForm(int Index1, int Index2) {
  MImpl->SwapForm(Index1, Index2);
}

bool TTranslationProject::ContainsForm(const std::string& ID) const {
  return MImpl->ContainsForm(ID);
}

int TTranslationProject::GetFormIndex(const std::string& ID) const {
  return MImpl->GetFormIndex(ID);
}

int TTranslationProject::FormCount() const {
  return MImpl->FormCount();
}

// There are three lookups of a form: by index, writable or read-only, and by ID, writable only. No
// handle they return owns the form.
TFormPointer TTranslationProject::GetForm(int Index) {
  return MImpl->GetForm(Index);
}

TConstFormPointer TTranslationProject::GetForm(int Index) const {
  return MImpl->GetForm(Index);
}

TFormPointer TTranslationProject::GetForm(const std::string& ID) {
  return MImpl->GetForm(ID);
}

// The new list is made by the impl and returned as a handle that does not own it, for the caller
// to fill, as ImportTextList does.
TTextListPointer TTranslationProject::AddTextList() {
  return MImpl->AddTextList();
}

void TTranslationProject::EraseTextList(int Index) {
  MImpl->EraseTextList(Index);
}

void TTranslationProject::SwapTextList(int Index1, int Index2) {
  MImpl->SwapTextList(Index1, Index2);
}

// Looks a text up by its identifier string; the overload taking an int looks it up by IDRef.
bool TTranslationProject::ContainsText(const std::string& ID) const {
  return MImpl->ContainsText(ID);
}

int TTranslationProject::TextListCount() const {
  return MImpl->TextListCount();
}

TTextListPointer TTranslationProject::GetTextList(int Index) {
  return MImpl->GetTextList(Index);
}

TConstTextListPointer TTranslationProject::GetTextList(int Index) const {
  return MImpl->GetTextList(Index);
}

// Works as AddTextList does, for a message list of the project.
TMessageListPointer TTranslationProject::AddMessageList() {
  return MImpl->AddMessageList();
}

void TTranslationProject::EraseMessageList(int Index) {
  MImpl->EraseMessageList(Index);
}

void TTranslationProject::SwapMessageList(int Index1, int Index2) {
  MImpl->SwapMessageList(Index1, Index2);
}

// Looks a message up by its ID; the int overload below tests an IDRef.
bool TTranslationProject::ContainsMessage(const std::string& ID) const {
  return MImpl->ContainsMessage(ID);
}

int TTranslationProject::MessageListCount() const {
  return MImpl->MessageListCount();
}

TMessageListPointer TTranslationProject::GetMessageList(int Index) {
  return MImpl->GetMessageList(Index);
}

TConstMessageListPointer TTranslationProject::GetMessageList(int Index) const {
  return MImpl->GetMessageList(Index);
}

// The IDRef queries below let callers meet the fatal preconditions of links and images, such as
// those of TText::SetLink, before they set them.
bool TTranslationProject::ContainsComponent(int IDRef) const {
  return MImpl->ContainsComponent(IDRef);
}

bool TTranslationProject::ContainsText(int IDRef) const {
  return MImpl->ContainsText(IDRef);
}

bool TTranslationProject::ContainsMessage(int IDRef) const {
  return MImpl->ContainsMessage(IDRef);
}

bool TTranslationProject::ContainsImage(int ImageID) const {
  return MImpl->ContainsImage(ImageID);
}

// The FromIDRef getters resolve an IDRef to a handle of the item it names; a const overload exists
// only for components, texts and messages.
TFormPointer TTranslationProject::GetFormFromIDRef(int IDRef) {
  return MImpl->GetFormFromIDRef(IDRef);
}

TTextListPointer TTranslationProject::GetTextListFromIDRef(int IDRef) {
  return MImpl->GetTextListFromIDRef(IDRef);
}

TMessageListPointer TTranslationProject::GetMessageListFromIDRef(int IDRef) {
  return MImpl->GetMessageListFromIDRef(IDRef);
}

TComponentPointer TTranslationProject::GetComponentFromIDRef(int IDRef) {
  return MImpl->GetComponentFromIDRef(IDRef);
}

TConstComponentPointer TTranslationProject::GetComponentFromIDRef(int IDRef) const {
  return MImpl->GetComponentFromIDRef(IDRef);
}

TTextPointer TTranslationProject::GetTextFromIDRef(int IDRef) {
  return MImpl->GetTextFromIDRef(IDRef);
}

TConstTextPointer TTranslationProject::GetTextFromIDRef(int IDRef) const {
  return MImpl->GetTextFromIDRef(IDRef);
}

TMessagePointer TTranslationProject::GetMessageFromIDRef(int IDRef) {
  return MImpl->GetMessageFromIDRef(IDRef);
}

TConstMessagePointer TTranslationProject::GetMessageFromIDRef(int IDRef) const {
  return MImpl->GetMessageFromIDRef(IDRef);
}

TImageListPointer TTranslationProject::GetImageListFromIDRef(int IDRef) {
  return MImpl->GetImageListFromIDRef(IDRef);
}

void TTranslationProject::SetFileName(const FileUtils::TFileName& FileName) {
  MImpl->SetFileName(FileName);
}

void TTranslationProject::ClearModified() {
  MImpl->ClearModified();
}

// The TSaveResult comes back from the impl unchanged.
TSaveResult TTranslationProject::Copy(const FileUtils::TFileName& FileName) {
  return MImpl->Copy(FileName);
}

// Holder is passed to the impl by address, so the impl may take or replace the caller's open file;
// Agreed and Written are forwarded as given.
TSaveResult TTranslationProject::Copy(const FileUtils::TFileName& FileName,
                                      std::unique_ptr<FileUtils::TFile>& Holder,
                                      const FileUtils::TAgreedTarget& Agreed,
                                      std::optional<FileUtils::TWrittenFile>* Written) {
  return MImpl->Copy(FileName, &Holder, Agreed, Written);
}

bool TTranslationProject::IsModified() const {
  return MImpl->IsModified();
}

FileUtils::TFileName TTranslationProject::GetWorkingFileName() const {
  return MImpl->GetWorkingFileName();
}

FileUtils::TFileName TTranslationProject::GetFileName() const {
  return MImpl->GetFileName();
}

TTranslationProject::TType TTranslationProject::GetType() const {
  return MImpl->GetType();
}

// ---- Checks of a file before it is opened

bool TTranslationProject::IsTranslationProject(const FileUtils::TFileName& FileName) {
  // The file is opened read-only and shared for reading, and File is a local, so its life ends
  // with the call.
  FileUtils::TFile File(FileName, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_READ);
  return TranslationImpl::IsTranslationProject(File);
}

bool TTranslationProject::IsTranslatorsFile(const FileUtils::TFileName& FileName) {
  FileUtils::TFile File(FileName, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_READ);
  return TranslationImpl::IsTranslatorsFile(File);
}

TFileState TTranslationProject::GetFileState(const FileUtils::TFileName& FileName) {
  FileUtils::TFile File(FileName, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_READ);
  // CheckTranslationProject runs on the opened file before its state is read.
  TranslationImpl::CheckTranslationProject(File);
  return TranslationImpl::GetFileState(File);
}

bool TTranslationProject::VerifyCheckSum(const FileUtils::TFileName& FileName) {
  FileUtils::TFile File(FileName, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_READ);
  // The && operator skips the checksum for a file that is not a project, which then gives false.
  return TranslationImpl::IsTranslationProject(File) && TranslationImpl::VerifyCheckSum(File);
}

bool TTranslationProject::CompatibleTranslationProjectVersion(
    const FileUtils::TFileName& FileName) {
  FileUtils::TFile File(FileName, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_READ);
  // As in GetFileState, CheckTranslationProject comes first, before the version is compared.
  TranslationImpl::CheckTranslationProject(File);
  return TranslationImpl::CompatibleTranslationProjectVersion(File);
}

bool TTranslationProject::IsTranslationProjectOpen(const FileUtils::TFileName& FileName) {
  // Returns true whenever CanOpenFile reports that read-write access without sharing is
  // impossible, whatever the reason. That covers a project open elsewhere, but also, for example,
  // a file another program holds or one that cannot be opened for writing.
  return !FileUtils::CanOpenFile(FileName, FileUtils::TFile::OPEN_READ_WRITE,
                                 FileUtils::TFile::SHARE_NONE);
}

} // namespace Translation
