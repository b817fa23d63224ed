// The open and save dialogs: Qt's own file dialog (never the desktop's), the
// class library's filter, default-extension and existence rules, the
// overwrite prompt, and the current folder left at the chosen file's.
#include "Platform/ClassLib/Dialogs.h"

#include <QFileDialog>
#include <QPixmapCache>

#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "Platform/System/FileIdentity.h"
#include "Platform/System/Memory.h"

namespace ClassLib {

namespace {

AFileDialogHook* FileDialogHook = nullptr;

struct TFilter {
  std::string Description;
  std::vector<std::string> Patterns;
};

std::vector<std::string> Split(const std::string& Text, char Separator) {
  std::vector<std::string> Parts;
  std::size_t Start = 0;
  while (true) {
    const std::size_t End = Text.find(Separator, Start);
    Parts.push_back(Text.substr(Start, End == std::string::npos ? std::string::npos : End - Start));
    if (End == std::string::npos)
      return Parts;
    Start = End + 1;
  }
}

std::vector<TFilter> ParseFilter(const std::string& Filter) {
  std::vector<TFilter> Filters;
  if (Filter.empty())
    return Filters;
  const std::vector<std::string> Parts = Split(Filter, '|');
  for (std::size_t I = 0; I + 1 < Parts.size(); I += 2)
    Filters.push_back({Parts[I], Split(Parts[I + 1], ';')});
  return Filters;
}

// "ext" of "*.ext" or ".ext" or "ext"; empty for a pattern with wildcards.
std::string ExtensionOf(std::string Pattern) {
  if (Pattern.rfind("*.", 0) == 0)
    Pattern.erase(0, 2);
  else if (Pattern.rfind('.', 0) == 0)
    Pattern.erase(0, 1);
  if (Pattern.find_first_of("*?") != std::string::npos)
    return std::string();
  return Pattern;
}

std::filesystem::path Folder(const std::filesystem::path& File) {
  return File.has_parent_path() ? File.parent_path() : std::filesystem::path(".");
}

bool Refuse(const std::string& Caption, const std::string& Text) {
  Utils::ApplicationMessageBox(Text, Caption.empty() ? "Open" : Caption,
                               Utils::MB_OK | Utils::MB_ICONWARNING);
  return false;
}

} // namespace

AFileDialogHook* SetFileDialogHook(AFileDialogHook* Hook) {
  AFileDialogHook* Previous = FileDialogHook;
  FileDialogHook = Hook;
  return Previous;
}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TOpenDialog(AOwner, false) {}

TOpenDialog::TOpenDialog(TComponent* AOwner, bool Save) : TComponent(AOwner) {
  MRequest.Save = Save;
  MRequest.Options = {ofHideReadOnly, ofEnableSizing};
}

std::optional<std::vector<std::string>> TOpenDialog::AskUser() {
  const TNestedLoop Loop;
  if (FileDialogHook != nullptr)
    return FileDialogHook->FileDialogShown(MRequest);
  QWidget* Parent = nullptr;
  if (Screen != nullptr && Screen->GetActiveForm() != nullptr &&
      Screen->GetActiveForm()->GetVisible())
    Parent = WidgetOf(Screen->GetActiveForm());
  // Kept inside the work area: at a scale of 2 its designed size is taller
  // than a screen of 800 pixels, its file types and Cancel cut.
  TPlacedDialog<QFileDialog> Dialog(Parent, ToQString(MRequest.Title),
                                    ToQString(MRequest.InitialDir));
  Dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  Dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // The descriptions carry their patterns already, as the class library
  // shows them.
  Dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  Dialog.setAcceptMode(MRequest.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (MRequest.Save)
    Dialog.setFileMode(QFileDialog::AnyFile);
  else if (MRequest.Options.Contains(ofAllowMultiSelect))
    Dialog.setFileMode(QFileDialog::ExistingFiles);
  else
    Dialog.setFileMode(MRequest.Options.Contains(ofFileMustExist) ? QFileDialog::ExistingFile
                                                                  : QFileDialog::AnyFile);
  QStringList NameFilters;
  for (const TFilter& Filter : ParseFilter(MRequest.Filter)) {
    std::string Patterns;
    for (const std::string& Pattern : Filter.Patterns)
      Patterns += (Patterns.empty() ? "" : " ") + Pattern;
    NameFilters << ToQString(Filter.Description + " (" + Patterns + ")");
  }
  if (!NameFilters.isEmpty()) {
    Dialog.setNameFilters(NameFilters);
    const int Index = MRequest.FilterIndex >= 1 && MRequest.FilterIndex <= NameFilters.size()
                          ? MRequest.FilterIndex - 1
                          : 0;
    Dialog.selectNameFilter(NameFilters[Index]);
  }
  if (!MRequest.FileName.empty())
    Dialog.selectFile(ToQString(MRequest.FileName));
  // The dialog makes its file icons anew at each showing, and Qt's pixmap
  // cache keeps each under a name that no later showing asks for. Clearing
  // the cache drops the pictures but keeps their names, so it would grow
  // with every showing: while the dialog is up the cache keeps nothing (a
  // picture it cannot keep leaves no name behind), and what it kept before
  // goes.
  const int Result = [&Dialog] {
    struct TNoPixmapCache {
      int Limit = QPixmapCache::cacheLimit();
      TNoPixmapCache() { QPixmapCache::setCacheLimit(0); }
      ~TNoPixmapCache() { QPixmapCache::setCacheLimit(Limit); }
    } NoPixmapCache;
    return Dialog.exec();
  }();
  if (Result != QDialog::Accepted)
    return std::nullopt;
  const int Chosen = static_cast<int>(NameFilters.indexOf(Dialog.selectedNameFilter()));
  if (Chosen >= 0)
    MRequest.FilterIndex = Chosen + 1;
  std::vector<std::string> Files;
  for (const QString& File : Dialog.selectedFiles())
    Files.push_back(FromQString(File));
  return Files;
}

std::optional<std::vector<std::string>>
TOpenDialog::Accept(const std::vector<std::string>& Chosen, bool& FirstExisted,
                    std::optional<Platform::TFileIdentity>& First,
                    std::optional<Platform::TFileIdentity>& FirstName) {
  namespace fs = std::filesystem;
  const std::vector<TFilter> Filters = ParseFilter(MRequest.Filter);
  std::string Extension = ExtensionOf(MRequest.DefaultExt);
  if (!MRequest.DefaultExt.empty() && MRequest.FilterIndex >= 1 &&
      MRequest.FilterIndex <= static_cast<int>(Filters.size()))
    if (const auto& Patterns = Filters[static_cast<std::size_t>(MRequest.FilterIndex - 1)].Patterns;
        !Patterns.empty() && !ExtensionOf(Patterns.front()).empty())
      Extension = ExtensionOf(Patterns.front());
  std::vector<std::string> Files;
  for (const std::string& Name : Chosen) {
    if (Name.empty())
      continue;
    fs::path File(Name);
    if (File.is_relative())
      File =
          (MRequest.InitialDir.empty() ? fs::current_path() : fs::path(MRequest.InitialDir)) / File;
    File = File.lexically_normal();
    if (!Extension.empty() && File.filename().string().find('.') == std::string::npos)
      File += "." + Extension;
    const std::string Full = File.string();
    std::error_code Error;
    // One look, before the question: the user's answer is about this file;
    // at a symbolic link, about the file that it leads to, which is what a
    // save over the name replaces (the link stays).
    Platform::TFileIdentity Identity;
    const bool Exists = Platform::GetFileIdentity(Full, Identity);
    // And what stands at the name itself: a link put there later is not
    // what the user was asked about.
    Platform::TFileIdentity NameIdentity;
    const bool NameTaken = Platform::GetNameIdentity(Full, NameIdentity);
    if (MRequest.Options.Contains(ofPathMustExist) && !fs::is_directory(Folder(File), Error))
      return Refuse(MRequest.Title, Full + "\nPath does not exist.\nCheck the path and try again."),
             std::nullopt;
    if (!MRequest.Save && MRequest.Options.Contains(ofFileMustExist) && !Exists)
      return Refuse(MRequest.Title, Full + "\nFile not found.\nCheck the file name and try again."),
             std::nullopt;
    // Whether this process may write it, with the rights it works with.
    if (Exists && MRequest.Options.Contains(ofNoReadOnlyReturn) &&
        ::faccessat(AT_FDCWD, Full.c_str(), W_OK, AT_EACCESS) != 0)
      return Refuse(MRequest.Title,
                    Full +
                        "\nThis file is set to read-only.\nTry again with a different file name."),
             std::nullopt;
    if (Exists && MRequest.Save && MRequest.Options.Contains(ofOverwritePrompt) &&
        Utils::ApplicationMessageBox(Full + " already exists.\nDo you want to replace it?",
                                     MRequest.Title.empty() ? "Save As" : MRequest.Title,
                                     Utils::MB_YESNO | Utils::MB_ICONWARNING |
                                         Utils::MB_DEFBUTTON2) != Utils::IDYES)
      return std::nullopt;
    if (Files.empty()) {
      FirstExisted = Exists;
      First = Exists ? std::optional(Identity) : std::nullopt;
      FirstName = NameTaken ? std::optional(NameIdentity) : std::nullopt;
    }
    Files.push_back(Full);
    if (!MRequest.Options.Contains(ofAllowMultiSelect))
      break;
  }
  if (Files.empty())
    return std::nullopt;
  return Files;
}

bool TOpenDialog::Execute() {
  while (true) {
    const std::optional<std::vector<std::string>> Chosen = AskUser();
    // What the dialog and its folder reader's thread freed goes back to the
    // system: left with the heap, it is split up by what the program
    // allocates next and kept for the rest of the session.
    Platform::GiveBackFreedMemory();
    if (!Chosen)
      return false;
    bool FirstExisted = false;
    std::optional<Platform::TFileIdentity> First, FirstName;
    const std::optional<std::vector<std::string>> Files =
        Accept(*Chosen, FirstExisted, First, FirstName);
    if (!Files)
      continue;
    MFiles = *Files;
    MChosenFileExisted = FirstExisted;
    MChosenFileIdentity = First;
    MChosenNameIdentity = FirstName;
    MRequest.FileName = MFiles.front();
    if (!MRequest.Options.Contains(ofNoChangeDir)) {
      const std::string Where = Folder(std::filesystem::path(MRequest.FileName)).string();
      if (::chdir(Where.c_str()) != 0) {
        // The folder went meanwhile: the current folder stays.
      }
    }
    return true;
  }
}

} // namespace ClassLib
