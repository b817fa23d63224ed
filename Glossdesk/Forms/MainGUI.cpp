// The main window's life cycle and its project file commands.
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/MainGUI.Busy_p.h"

#include "Glossdesk/Forms/ProjectFiles.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "Glossdesk/Forms/AboutGUI.h"
#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/ProgressGUI.h"
#include "Glossdesk/Forms/SelectDefaultLangGUI.h"
#include "Glossdesk/Forms/SettingsNotice.h"
#include "Glossdesk/Forms/StartUpFlag.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Glossdesk/Include/Cpp/Settings.h"
#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/Errors/Require.h"
#include "Include/Cpp/FaultpostParams/FatalReport.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Menues/ReopenList.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/ClassLib/ShellAPI.h"
#include "Platform/System/Instances.h"
#include "Platform/System/Memory.h"

namespace Glossdesk {

using namespace ClassLib;

TMainForm* MainForm = nullptr;

namespace {

const char* const HistoryPrefix = "H";
const char* const FirstReopenShortCut = "Ctrl+L";
const char* const OpenSaveDialogName = "Open/Save Project";

// What marks this instance's own messages to the others: its identity among
// them, which no other instance on the machine shares.
static_assert(sizeof(std::uintptr_t) >= sizeof(std::uint64_t));
std::uintptr_t OwnSender() {
  return static_cast<std::uintptr_t>(Platform::GetInstanceIdentity());
}

} // namespace

unsigned GetReopenListChangedMessage() {
  static const unsigned Message = RegisterWindowMessage("GLOSSDESK_REOPEN_LIST_CHANGED");
  return Message;
}

// Registered when the program loads, as every instance must know the number
// before another one speaks.
namespace {
const unsigned ReopenListChangedAtLoad = GetReopenListChangedMessage();
}

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
  ReadResource([this] { Design(); });
  TRACK("TMainForm::TMainForm");
  DragAcceptFiles(this, true);
  MFillingPage = false;
  MUpperCaseIDs = false;
  MSettings = std::make_unique<TSettings>(GlobalsModule->RegistryKey);
  MReopenList = std::make_unique<TReopenList>(GlobalsModule->RegistryKey->GetKey() + "File History",
                                              HistoryPrefix);
  MReopenList->OnChange = [this](TReopenList* Sender) { ReopenListChanged(Sender); };
  RebuildReopenMenu();
  MProgressForm = new TProgressForm();
  UseUpperCaseUnderscoreIDsMItem->SetChecked(MSettings->GetUppercaseIDs());
  MUpperCaseIDs = UseUpperCaseUnderscoreIDsMItem->GetChecked();
  if (MSettings->GetViewIDs())
    ViewIdentifiersAction->SetChecked(true);
  else
    ViewLabelsAction->SetChecked(true);
  UpdatePages();
}

void TMainForm::BeforeDestruction() {
  TRACK("TMainForm::~TMainForm");
  CloseProject();
  TForm::BeforeDestruction();
}

TMainForm::~TMainForm() {
  if (MProgressForm != nullptr)
    MProgressForm->Free();
  MProgressForm = nullptr;
}

Translation::TTranslationProject* TMainForm::GetProject() const {
  if (MTranslationProject.IsNull())
    return nullptr;
  return const_cast<Translation::TTranslationProject*>(&*MTranslationProject);
}

void TMainForm::RebuildReopenMenu() {
  MReopenList->BuildMenu(Bind(this, &TMainForm::HistoryItemClick), ReopenMItem,
                         FirstReopenShortCut);
}

void TMainForm::Initialize() {
  TRACK("TMainForm::Initialize");
  ClearStartingUp();
  Show();
  OpenProjectFromParameters();
  UpdateCaption();
}

void TMainForm::WndMessage(TMessage& Message) {
  if (Message.Msg == WM_DROPFILES)
    OpenDroppedFiles(Message);
  else if (Message.Msg == GetReopenListChangedMessage()) {
    if (Message.WParam != OwnSender())
      MReopenList->Load();
    RebuildReopenMenu();
  }
  TForm::WndMessage(Message);
}

void TMainForm::ReopenListChanged(TReopenList* /*Sender*/) {
  TRACK("TMainForm::ReopenListChanged");
  BroadcastMessage(GetReopenListChangedMessage(), OwnSender(), 0);
}

void TMainForm::HistoryItemClick(TObject* Sender) {
  TRACK("TMainForm::HistoryItemClick");
  auto* MenuItem = dynamic_cast<TMenuItem*>(Sender);
  REQUIRE(MenuItem != nullptr, "MenuItem!=NULL", "Sender is no menu item.",
          "TMainForm::HistoryItemClick");
  const int Index = MenuItem->GetTag();
  const std::string Name = MReopenList->Item(Index);
  FileUtils::TFileName FileName;
  if (!ChosenFileName(Name, OpenCaption, FileName))
    return;
  if (FileUtils::FileExists(FileName))
    OpenProject(FileName);
  else {
    ShowWarningMessage(
        '\'' + FileName.GetFileName() +
            "'\nCan't find the specified file. The file may have been moved or deleted.",
        OpenCaption);
    // By its name: while the box was up, another editor may have changed the
    // list, and the index may name another entry by now, or none.
    RunTellingSettingsFailure([&] { MReopenList->Remove(Name); });
  }
}

void TMainForm::UpdateCaption() {
  TRACK("TMainForm::UpdateCaption");
  std::string Caption = GetProgramTitle();
  if (!MTranslationProject.IsNull()) {
    if (IsUnsaved())
      Caption += " - [New Project]";
    else
      Caption += " - [" + MTranslationProject->GetFileName().GetName() + "]";
  }
  SetCaption(Caption);
  Application->SetTitle(Caption);
}

bool TMainForm::OpenProjectFromParameters() {
  TRACK("TMainForm::OpenProjectFromParameters");
  const std::set<FileUtils::TFileName> Files = GetCommandLineFiles();
  if (Files.empty())
    return false;
  return OpenProject(*Files.begin());
}

void TMainForm::OpenDroppedFiles(TMessage& Message) {
  TRACK("TMainForm::OpenDroppedFiles");
  const HDROP Drop = Message.WParam;
  if (DragQueryFileCount(Drop) == 0)
    return;
  FileUtils::TFileName FileName;
  if (ChosenFileName(DragQueryFile(Drop, 0), OpenCaption, FileName))
    OpenProject(FileName);
}

void TMainForm::FormClose(TObject* /*Sender*/, TCloseAction& Action) {
  TRACK("TMainForm::FormClose");
  Action = caNone;
  if (SaveChanges())
    Application->Terminate();
}

void TMainForm::ExitActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ExitActionExecute");
  Close();
}

void TMainForm::AboutActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::AboutActionExecute");
  std::unique_ptr<TAboutForm, TComponentFree> About(new TAboutForm());
  About->ShowModal();
}

void TMainForm::ApplicationEventsException(TObject* /*Sender*/, Exception& E) {
  TRACK("TMainForm::ApplicationEventsException");
  EndWithFatalReport(
      [&] { return ComposeVCLExceptionText(E.what(), Faultpost::GetTypeName(typeid(E))); },
      &GetProgramInfo);
}

// ---------------------------------------------------------------------------
// Project file commands

void TMainForm::FocusProjectView() {
  if (!ProjectView->CanFocus())
    return;
  // While the splash picture keeps the window disabled (a project named on
  // the command line opens then), the tree is only made the control that
  // gets the keyboard once the window can take it.
  if (GetEnabled() && GetVisible())
    ProjectView->SetFocus();
  else
    SetActiveControl(ProjectView);
}

bool TMainForm::LockFile(const FileUtils::TFileName& FileName) {
  MFileLock.reset();
  try {
    MFileLock = std::make_unique<FileUtils::TFile>(FileName, FileUtils::TFile::OPEN_READ,
                                                   FileUtils::TFile::SHARE_NONE);
    return true;
  } catch (const Exceptions::EException& E) {
    // The file went away or another program took it: the user hears that
    // the project is no longer kept from others.
    const std::string Reason = FileUtils::TFileError(E.GetSystemError()).IsSharingViolation()
                                   ? std::string("It is in use by another program.")
                                   : std::string(E.what());
    ShowErrorMessage("The file '" + FileName.GetFileName() +
                         "' could not be locked, so another program may open and change it while "
                         "it is open here.\n" +
                         Reason,
                     SaveCaption);
    return false;
  }
}

void TMainForm::TakeSavedFile(const FileUtils::TFileName& FileName,
                              std::unique_ptr<FileUtils::TFile> NewLock) {
  // The old lock goes only now that the new one holds the file.
  MFileLock = std::move(NewLock);
  // The file saved, as the lock finds it: the name may stand for another
  // one already.
  MFileAsSaved = FileAsItIs(FileName, OwnFileSince, MFileLock.get());
  // What it holds, read through the lock: a later Save over it then tells a
  // change of its bytes from one of its record alone.
  if (MFileLock != nullptr)
    KnowContents(MFileAsSaved, *MFileLock);
}

void TMainForm::WarnOfAnUnenforcedLock(const FileUtils::TFileName& FileName,
                                       const std::string& Caption) {
  if (MFileLock == nullptr || MFileLock->IsSharingEnforced())
    return;
  ShowWarningMessage("The file '" + FileName.GetFileName() +
                         "' cannot be locked on its file system, so other editors may open and "
                         "change it while it is open here.",
                     Caption);
}

bool TMainForm::OpenProject(const FileUtils::TFileName& FileName) {
  TRACK("TMainForm::OpenProject", FileName.GetFileName());
  if (!MTranslationProject.IsNull() && MTranslationProject->GetFileName() == FileName)
    return true;
  if (!SaveChanges())
    return true;
  std::optional<TBusyCommand> Busy(std::in_place, *this);
  // Taken before the copy is read: a change made to the file from here on
  // is asked about when the project is saved over it.
  TChosenTarget AsOpened = FileAsItIs(FileName, OwnFileSince);
  std::unique_ptr<Translation::TTranslationProject> Project = OpenTranslationProject(FileName);
  if (!Project)
    return false;
  // The lock is taken before the previous project goes, so that a file that
  // another instance took since the checks leaves this window as it was.
  FileUtils::TFile* Lock = nullptr;
  try {
    Lock =
        new FileUtils::TFile(FileName, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_NONE);
  } catch (const std::exception&) {
    const FileUtils::TFileName Work = Project->GetWorkingFileName();
    Project.reset();
    FileUtils::DeleteFile(Work);
    Busy.reset();
    ShowErrorMessage("The file '" + FileName.GetFileName() +
                         "' cannot be opened because it is in use by another program.",
                     OpenCaption);
    return false;
  }
  CloseProject();
  REQUIRE(MFileLock == nullptr, "MFileLock==NULL", "Invalid variable state.",
          "TMainForm::OpenProject");
  MFileLock.reset(Lock);
  MFileAsSaved = std::move(AsOpened);
  // Read through the lock where the file is still as it was when the copy
  // was read: those are the bytes that this window opened.
  KnowContents(MFileAsSaved, *MFileLock);
  MTranslationProject.SetPointer(Project.release());
  BuildProjectView();
  FocusProjectView();
  Busy.reset();
  UpdateCaption();
  RunTellingSettingsFailure([&] { MReopenList->Add(FileName.GetFileName()); });
  WarnOfAnUnenforcedLock(FileName, OpenCaption);
  return true;
}

void TMainForm::OpenActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::OpenActionExecute");
  LoadInitialDirDialog(OpenDialog, OpenSaveDialogName);
  while (OpenDialog->Execute()) {
    SaveInitialDirDialog(OpenSaveDialogName);
    FileUtils::TFileName FileName;
    if (ChosenFileName(OpenDialog->GetFileName(), OpenCaption, FileName) && OpenProject(FileName))
      return;
  }
}

void TMainForm::NewActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::NewActionExecute");
  if (!SaveChanges())
    return;
  std::string Language;
  {
    std::unique_ptr<TSelectDefaultLangForm, TComponentFree> Dialog(new TSelectDefaultLangForm());
    if (Dialog->ShowModal() != mrOk)
      return;
    Language = Dialog->GetLanguage();
  }
  std::unique_ptr<Translation::TTranslationProject> Project = NewTranslationProject(Language);
  if (!Project)
    return;
  CloseProject();
  MTranslationProject.SetPointer(Project.release());
  BuildProjectView();
  FocusProjectView();
  UpdateCaption();
}

void TMainForm::CloseProject() {
  if (MTranslationProject.IsNull())
    return;
  if (GetVisible()) {
    ProjectView->SetSelected(nullptr);
    ProjectView->GetItems()->Clear();
  }
  MNodeMap.Clear();
  MDisabledComponentNodes.clear();
  MSearchResultNodes.clear();
  MSearchResults.clear();
  MNewComponents.clear();
  ForgetNodeIndexes();
  const FileUtils::TFileName Work = MTranslationProject->GetWorkingFileName();
  MTranslationProject.DeletePointer();
  FileUtils::DeleteFile(Work);
  MFileLock.reset();
  MFileAsSaved = {};
  UpdatePages();
  // The project's screenshots that the pages showed go with it.
  for (TImage* Image : {FormImage, ComponentImage, TextImage, ImageListImage})
    Image->GetPicture()->SetGraphic(nullptr);
  // What the project and its tree held goes back to the system now, rather
  // than staying with the heap for the rest of the session.
  Platform::GiveBackFreedMemory();
}

bool TMainForm::IsUnsaved() const {
  REQUIRE(!MTranslationProject.IsNull(), "!MTranslationProject.IsNull()",
          "No translation project loaded.", "TMainForm::IsUnsaved");
  return MTranslationProject->GetFileName() == MTranslationProject->GetWorkingFileName();
}

bool TMainForm::SaveChanges() {
  TRACK("TMainForm::SaveChanges");
  if (MTranslationProject.IsNull() || !MTranslationProject->IsModified())
    return true;
  const bool Unsaved = IsUnsaved();
  const std::string Text = Unsaved ? std::string("Do you want to save the translation project?")
                                   : "Do you want to save the changes you made to '" +
                                         MTranslationProject->GetFileName().GetFileName() + "'?";
  const int Answer =
      Application->MessageBox(Text, "Save changes?", MB_YESNOCANCEL | Utils::MB_ICONQUESTION);
  if (Answer == IDCANCEL)
    return false;
  if (Answer == Utils::IDYES)
    return Unsaved ? SaveProjectAs() : SaveProject();
  return true;
}

bool TMainForm::SaveProject() {
  TRACK("TMainForm::SaveProject");
  if (IsUnsaved())
    return SaveProjectAs();
  TBusyCommand Busy(*this);
  const FileUtils::TFileName FileName = MTranslationProject->GetFileName();
  // The lock stays on the user's file until the new file, held from before
  // its rename, has taken its place: no other instance finds the project
  // free at any moment. A save that failed after the rename still leaves the
  // new file there, and the new lock with it.
  // Only the file as it was opened or last saved here is replaced unasked:
  // another program may have written it or put its own in its place since.
  std::unique_ptr<FileUtils::TFile> NewLock;
  TChosenTarget Chosen = MFileAsSaved;
  Chosen.Target =
      MFileLock != nullptr ? TSaveTarget::LOCKED_OWN_FILE : TSaveTarget::AGREED_REPLACEMENT;
  Chosen.Open = MFileLock.get();
  const bool Saved = SaveTranslationProject(*MTranslationProject, FileName, Chosen, &NewLock);
  if (NewLock)
    TakeSavedFile(FileName, std::move(NewLock));
  else if (MFileLock == nullptr)
    LockFile(FileName);
  return Saved;
}

bool TMainForm::SaveProjectAs() {
  TRACK("TMainForm::SaveProjectAs");
  if (IsUnsaved())
    LoadInitialDirDialog(SaveProjectDialog, OpenSaveDialogName);
  else
    SaveProjectDialog->SetFileName(MTranslationProject->GetFileName().GetFileName());
  for (;;) {
    if (!SaveProjectDialog->Execute())
      return false;
    SaveInitialDirDialog(OpenSaveDialogName);
    FileUtils::TFileName FileName;
    if (!ChosenFileName(SaveProjectDialog->GetFileName(), SaveCaption, FileName))
      continue;
    // The project's own name: the dialog's Yes was about the file that this
    // window holds, which is saved over as Save saves it, only as it was
    // opened or last saved here and in the folder it was in then.
    if (!IsUnsaved() && FileName == MTranslationProject->GetFileName()) {
      if (!SaveProject())
        continue;
      RunTellingSettingsFailure([&] { MReopenList->Add(FileName.GetFileName()); });
      return true;
    }
    std::optional<TBusyCommand> Busy(std::in_place, *this);
    // The old file stays locked until the new one, locked before it took its
    // name, is the project's. A file is replaced only where the dialog found
    // one and the user agreed, and only that one, as it was at the question.
    std::unique_ptr<FileUtils::TFile> NewLock;
    if (SaveTranslationProject(*MTranslationProject, FileName, ChosenTarget(*SaveProjectDialog),
                               &NewLock)) {
      TakeSavedFile(FileName, std::move(NewLock));
      Busy.reset();
      UpdateCaption();
      RunTellingSettingsFailure([&] { MReopenList->Add(FileName.GetFileName()); });
      WarnOfAnUnenforcedLock(FileName, SaveCaption);
      return true;
    }
  }
}

void TMainForm::SaveActionExecute(TObject* Sender) {
  if (SaveAction->GetEnabled())
    SaveProject();
}

void TMainForm::SaveAsActionExecute(TObject* Sender) {
  if (SaveAsAction->GetEnabled())
    SaveProjectAs();
}

} // namespace Glossdesk
