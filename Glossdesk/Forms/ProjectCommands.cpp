// The import and export commands of the main window without the window: the
// language database, translator's files both ways, form files and exclude
// lists.
#include "Glossdesk/Forms/ProjectCommands.h"

#include <memory>
#include <optional>
#include <utility>

#include "Glossdesk/Forms/ProjectFiles.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/TextFileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"
#include "Include/Cpp/FileUtils/WorkFiles/Holds.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/FormUtils.h"
#include "Include/Cpp/Translation/LanguageDBExport.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Translation/TranslatorsFile.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

namespace {

const char* const FailedCaption = "Operation failed";
const char* const ExportLanguageDBCaption = "Export Language DB";
const char* const ExportTranslatorsFileCaption = "Export Translator's File";
const char* const ImportTranslatorsFileCaption = "Import Translator's File";
const char* const ExportExcludeListCaption = "Export Exclude List";

using Progress::TProgressLevel;

// The work copy of a returned translator's file, held from its making and
// removed when the import ends.
class TWorkCopy {
public:
  TWorkCopy() = default;
  ~TWorkCopy() {
    MHold.Release();
    if (MFileName)
      FileUtils::DeleteFile(*MFileName);
  }
  TWorkCopy(const TWorkCopy&) = delete;
  TWorkCopy& operator=(const TWorkCopy&) = delete;

  // Copies Source to a new work copy; false after a box.
  bool Make(const FileUtils::TFileName& Source, TSharedProgress Progress) {
    MFileName = MakeWorkCopy(Source, Progress, MHold, ImportTranslatorsFileCaption);
    return MFileName.has_value();
  }
  // The work copy's name, once made.
  const FileUtils::TFileName& GetFileName() const { return *MFileName; }

private:
  std::optional<FileUtils::TFileName> MFileName;
  FileUtils::TDeletionHold MHold;
};

// The one box of an export that failed: the disk-space warning for a full
// disk, a project that the format refuses under the command's Caption, any
// other failure with its reason.
void ShowExportFailure(const Translation::TSaveFailure& Failure,
                       const FileUtils::TFileName& FileName, const char* Caption) {
  if (Failure.Kind == Translation::TSaveFailure::DISK_FULL)
    ShowDiskFullError();
  else
    ShowWarningMessage(
        Failure.Reason.empty() ? "Was unable to write the file '" + FileName.GetFileName() + "'."
                               : Failure.Reason,
        Failure.Kind == Translation::TSaveFailure::REFUSED ? Caption : FailedCaption);
}

// An export to FileName as the user chose it (Chosen), through the one
// replacement of a user's file: Export writes the new file on the terms it
// is given, and a failure gets the one box under Caption. The file there is
// held from the first look until the new one stands in its place, so that
// no other editor opens it meanwhile, to save over the export later; a
// read-only file is made writable first, as deleting it would have done.
template <class TExport>
TExportResult ExportAgreed(const FileUtils::TFileName& FileName, const TChosenTarget& Chosen,
                           const char* Caption, TExport Export) {
  const TReplacingCommand Command{
      Caption, true,
      [&](const FileUtils::TFileError& Refused) {
        // Another program's hold, or a file that may not be written, is
        // what the plain text has always meant.
        const std::string Reason = RefusalReason(FileName, Refused);
        ShowWarningMessage(
            Reason.empty() ? "Was unable to overwrite the file '" + FileName.GetFileName() + "'."
                           : "Was unable to overwrite '" + FileName.GetFileName() + "'.\n" + Reason,
            FailedCaption);
      },
      [&](const FileUtils::TAgreedTarget& Terms) {
        const Translation::TSaveResult Exported = Export(Terms);
        if (Exported)
          return TWriteAttempt::WRITTEN;
        if (Exported.Reason().Kind == Translation::TSaveFailure::TARGET_APPEARED)
          return TWriteAttempt::OTHER_FILE;
        ShowExportFailure(Exported.Reason(), FileName, Caption);
        return TWriteAttempt::FAILED;
      }};
  return ReplaceAgreedFile(FileName, Chosen, Command);
}

} // namespace

// ---------------------------------------------------------------------------
// Language database and translator's files

TExportResult ExportLanguageDBFile(const Translation::TTranslationProject& Project,
                                   const FileUtils::TFileName& FileName, TSharedProgress Progress,
                                   const TChosenTarget& Chosen) {
  TRACK("ExportLanguageDBFile", FileName.GetFileName());
  return ExportAgreed(
      FileName, Chosen, ExportLanguageDBCaption, [&](const FileUtils::TAgreedTarget& Terms) {
        TProgressLevel Level(*Progress, 1, "Exporting the language database");
        Translation::TSaveResult Exported =
            Translation::LanguageDBExport::ExportLanguageDB(Project, FileName, Terms);
        if (Exported)
          Progress->Step(1);
        return Exported;
      });
}

bool CanExportTranslatorsFile(const Translation::TTranslationProject& Project) {
  if (!StringUtils::Trim(Project.GetID()).empty())
    return true;
  ShowWarningMessage(
      "The translation project has to have an identifier before you can export translator's files.",
      ExportTranslatorsFileCaption);
  return false;
}

TExportResult ExportTranslatorsFileTo(const std::string& Language,
                                      const Translation::TTranslationProject& Project,
                                      const FileUtils::TFileName& FileName,
                                      TSharedProgress Progress, const TChosenTarget& Chosen) {
  TRACK("ExportTranslatorsFileTo", FileName.GetFileName());
  return ExportAgreed(
      FileName, Chosen, ExportTranslatorsFileCaption, [&](const FileUtils::TAgreedTarget& Terms) {
        TProgressLevel Level(*Progress, 1, "Exporting the translator's file");
        Translation::TSaveResult Exported =
            Translation::TranslatorsFile::ExportTranslatorsFile(Language, Project, FileName, Terms);
        if (Exported)
          Progress->Step(1);
        return Exported;
      });
}

bool CanOpenTranslatorsFile(const FileUtils::TFileName& FileName) {
  TRACK("CanOpenTranslatorsFile");
  const std::string F = FileName.GetFileName();
  auto Refuse = [&](const std::string& Text) {
    ShowErrorMessage(Text, ImportTranslatorsFileCaption);
    return false;
  };
  if (!FileUtils::FileExists(FileName))
    return Refuse("Cannot find the file '" + F + "'.");
  // The file is only read, through a work copy: one that the user may not
  // change is fine, one that another program holds or writes is not.
  const FileUtils::TResult<void> Readable =
      FileUtils::CanOpenFile(FileName, FileUtils::TFile::OPEN_READ, FileUtils::TFile::SHARE_READ);
  if (!Readable) {
    if (Readable.Reason().IsSharingViolation())
      return Refuse("The file '" + F +
                    "' cannot be opened because it is in use by another program.");
    return Refuse("Could not read the file '" + F + "'.\n" + Readable.Reason().Text());
  }
  const std::string Corrupted =
      "The translator's file '" + F + "' has been corrupted and cannot be used.";
  try {
    if (!Translation::TTranslationProject::IsTranslatorsFile(FileName))
      return Refuse("The file '" + F + "' is not a Calmora Translator's File.");
    if (Translation::TTranslationProject::GetFileState(FileName) == Translation::INVALID)
      return Refuse(Corrupted);
    if (!Translation::TTranslationProject::CompatibleTranslationProjectVersion(FileName))
      return Refuse(
          "The translator's file '" + F +
          "' is not compatible with this version of the program.\nYou must upgrade to a newer "
          "version of the program to be able to use this file.");
    if (!Translation::TTranslationProject::VerifyCheckSum(FileName))
      return Refuse(Corrupted);
  } catch (const std::exception& E) {
    // Taken away or locked since the first look.
    return Refuse("Could not read the file '" + F + "'.\n" + E.what());
  }
  return true;
}

bool ImportTranslatorsFileFrom(Translation::TTranslationProject& Project,
                               const FileUtils::TFileName& FileName, TSharedProgress Progress) {
  TRACK("ImportTranslatorsFileFrom", FileName.GetFileName());
  if (!CanOpenTranslatorsFile(FileName))
    return false;
  // The copy takes the level's first half, reading, checking and taking the
  // values the rest.
  TProgressLevel Level(*Progress, 3, "Importing the translator's file", 50);
  // The user's file is never opened by the model, so one of an older format
  // is never written over.
  TWorkCopy Copy;
  if (!Copy.Make(FileName, Progress))
    return false;
  const std::unique_ptr<Translation::TTranslationProject> File =
      ReadWorkCopy(Copy.GetFileName(), FileName, ImportTranslatorsFileCaption);
  if (!File)
    return false;
  Progress->Step(1);
  // The file may have been replaced since it was checked.
  if (File->GetType() != Translation::TTranslationProject::TRANSLATORS_FILE) {
    ShowErrorMessage("The file '" + FileName.GetFileName() +
                         "' is not a Calmora Translator's File.",
                     ImportTranslatorsFileCaption);
    return false;
  }
  if (File->GetID() != Project.GetID()) {
    ShowWarningMessage("Could not import the file because the ID does not match the ID in the "
                       "translation project.",
                       ImportTranslatorsFileCaption);
    return false;
  }
  // A translator's file open as the project holds its one further language
  // and can take no other.
  const std::string Language = File->GetSecondLanguage();
  if (Project.GetType() == Translation::TTranslationProject::TRANSLATORS_FILE &&
      !Project.ContainsLanguage(Language)) {
    ShowWarningMessage("Could not import the file because its language (" + Language +
                           ") is not a language of the translator's file that is open.",
                       ImportTranslatorsFileCaption);
    return false;
  }
  if (!Translation::TranslatorsFile::ValidateTranslatorsFile(Project, *File) &&
      !AskYesNoQuestion("A newer version of the file has already been imported,\ndo you still want "
                        "to import the file?",
                        ImportTranslatorsFileCaption, false))
    return false;
  Progress->Step(1);
  Translation::TranslatorsFile::ImportTranslatorsFile(Project, *File);
  Progress->Step(1);
  return true;
}

// ---------------------------------------------------------------------------
// Form imports

void ImportFormFiles(Translation::TTranslationProject& Project,
                     std::set<std::string>& NewComponents, const std::vector<std::string>& Files,
                     TSharedProgress Progress,
                     const std::function<void(const std::string& FormID)>& Placed) {
  TRACK("ImportFormFiles");
  TProgressLevel Level(*Progress, Files.size(), "Importing forms");
  for (const std::string& File : Files) {
    std::string Reason;
    std::string ID;
    FileUtils::TFileName FileName;
    if (TryFileName(File, FileName))
      ID = Translation::FormUtils::ImportForm(Project, NewComponents, FileName, &Reason);
    if (ID.empty())
      ShowWarningMessage(Reason.empty() ? "Was unable to import the form '" + File + "'."
                                        : "Was unable to import the form '" + File + "', " + Reason,
                         "Import form failed");
    else if (Placed)
      Placed(ID);
    Progress->Step(1);
  }
}

std::string ImportCommonFormFiles(Translation::TTranslationProject& Project,
                                  std::set<std::string>& NewComponents,
                                  const std::vector<std::string>& Files, TSharedProgress Progress) {
  TRACK("ImportCommonFormFiles");
  std::set<FileUtils::TFileName> FileNames;
  for (const std::string& File : Files) {
    FileUtils::TFileName FileName;
    if (!TryFileName(File, FileName)) {
      ShowWarningMessage("Was unable to import the form '" + File + "'.",
                         "Import common forms failed");
      return "";
    }
    FileNames.insert(FileName);
  }
  if (FileNames.size() < 2) {
    ShowWarningMessage("You must at least select two files.", "Import Forms");
    return "";
  }
  TProgressLevel Level(*Progress, 1, "Importing forms");
  std::string ID = Translation::FormUtils::ImportCommonForms(Project, NewComponents, FileNames);
  Progress->Step(1);
  return ID;
}

// ---------------------------------------------------------------------------
// Exclude lists

std::string MakeExcludeList(Translation::TConstFormPointer Form) {
  std::string Text;
  const int Count = Form->ComponentCount();
  for (int Index = 0; Index < Count; ++Index)
    Text += Form->GetComponent(Index)->GetID() + "\r\n";
  return Text;
}

TExportResult WriteExcludeList(const FileUtils::TFileName& FileName,
                               Translation::TConstFormPointer Form, const TChosenTarget& Chosen) {
  TRACK("WriteExcludeList", FileName.GetFileName());
  return ExportAgreed(
      FileName, Chosen, ExportExcludeListCaption,
      [&](const FileUtils::TAgreedTarget& Terms) -> Translation::TSaveResult {
        const FileUtils::TResult<void> Written = FileUtils::ReplaceFileContents(
            FileName, MakeExcludeList(Form), FileUtils::TLinkAtTarget::FOLLOW,
            FileUtils::TNewFileAccess::AS_TARGET, Terms);
        if (Written)
          return Translation::TSaveResult::Done();
        const FileUtils::TFileError& Reason = Written.Reason();
        if (Terms.Refuses(Reason))
          return Translation::TSaveFailure{Translation::TSaveFailure::TARGET_APPEARED, {}, Reason};
        if (Reason.IsDiskFull())
          return Translation::TSaveFailure{Translation::TSaveFailure::DISK_FULL, {}, Reason};
        return Translation::TSaveFailure{Translation::TSaveFailure::FILE_ERROR,
                                         "Was unable to write the file '" + FileName.GetFileName() +
                                             "'.\n" + Reason.Text(),
                                         Reason};
      });
}

bool ImportExcludeList(const FileUtils::TFileName& FileName, Translation::TFormPointer Form,
                       TSharedProgress Progress) {
  TRACK("ImportExcludeList", FileName.GetFileName());
  // Read as a whole first, so that a file that fails half-way erases nothing.
  std::vector<std::string> Lines;
  try {
    TextFileUtils::TFileLineReader Reader(FileName, Progress);
    const std::int64_t Count = Reader.GetLineCount();
    for (std::int64_t Line = 0; Line < Count; ++Line)
      Lines.push_back(StringUtils::Trim(Reader.GetLine(Line)));
  } catch (const std::exception& E) {
    ShowWarningMessage("Could not read the file '" + FileName.GetFileName() + "'.\n" + E.what(),
                       "Import Exclude List");
    return false;
  }
  for (const std::string& ID : Lines) {
    if (ID.empty())
      continue;
    const int Index = Form->GetComponentIndex(ID);
    if (Index >= 0)
      Form->EraseComponent(Index);
  }
  return true;
}

} // namespace Glossdesk
