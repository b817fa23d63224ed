#pragma once

// The open and save dialogs of Dialogs.h (include that header).

#include <optional>
#include <string>
#include <vector>

#include "Platform/ClassLib/Classes.h"
#include "Platform/System/FileIdentity.h"

namespace ClassLib {

enum TOpenOption {
  ofReadOnly,
  ofOverwritePrompt,
  ofHideReadOnly,
  ofNoChangeDir,
  ofShowHelp,
  ofNoValidate,
  ofAllowMultiSelect,
  ofExtensionDifferent,
  ofPathMustExist,
  ofFileMustExist,
  ofCreatePrompt,
  ofShareAware,
  ofNoReadOnlyReturn,
  ofNoTestFileCreate,
  ofEnableSizing,
};
using TOpenOptions = TSet<TOpenOption>;

// What a file dialog is asked to show, as a test hook sees it.
struct TFileDialogRequest {
  std::string Title;
  bool Save = false;
  std::string Filter;
  int FilterIndex = 1;
  std::string DefaultExt;
  std::string InitialDir;
  std::string FileName;
  TOpenOptions Options;
};

// Test hook: answers the file dialogs instead of the user; the file names
// chosen (relative ones are taken in the initial folder), or none for
// Cancel. A refused choice (a missing file, an overwrite not confirmed)
// asks the hook again, as the dialog stays open for the user.
class AFileDialogHook {
public:
  virtual ~AFileDialogHook() = default;
  virtual std::optional<std::vector<std::string>>
  FileDialogShown(const TFileDialogRequest& Request) = 0;
};
// Installs Hook (not owned), returns the one it replaces.
AFileDialogHook* SetFileDialogHook(AFileDialogHook* Hook);

// The open dialog, over Qt's own (not the desktop's) file dialog. Filter is
// "Description|pattern;pattern|Description|pattern..."; FilterIndex counts
// from 1. A name chosen without an extension gets the selected filter's
// extension, else DefaultExt (written "ext" or "*.ext"). With
// ofFileMustExist and ofPathMustExist a name that does not exist is refused
// with a message and the dialog stays open. Unless ofNoChangeDir is set,
// the process's current folder is the chosen file's folder afterwards.
class TOpenDialog : public TComponent {
public:
  explicit TOpenDialog(TComponent* AOwner);
  const std::string& GetTitle() const { return MRequest.Title; }
  void SetTitle(const std::string& Value) { MRequest.Title = Value; }
  const std::string& GetFilter() const { return MRequest.Filter; }
  void SetFilter(const std::string& Value) { MRequest.Filter = Value; }
  int GetFilterIndex() const { return MRequest.FilterIndex; }
  void SetFilterIndex(int Value) { MRequest.FilterIndex = Value; }
  const std::string& GetDefaultExt() const { return MRequest.DefaultExt; }
  void SetDefaultExt(const std::string& Value) { MRequest.DefaultExt = Value; }
  const std::string& GetInitialDir() const { return MRequest.InitialDir; }
  void SetInitialDir(const std::string& Value) { MRequest.InitialDir = Value; }
  const std::string& GetFileName() const { return MRequest.FileName; }
  void SetFileName(const std::string& Value) { MRequest.FileName = Value; }
  TOpenOptions GetOptions() const { return MRequest.Options; }
  void SetOptions(TOpenOptions Value) { MRequest.Options = Value; }
  // Every chosen file, in the dialog's order (one without multi-select).
  const std::vector<std::string>& GetFiles() const { return MFiles; }
  // Whether a file stood at the first chosen name when the dialog took it: in
  // a save dialog with ofOverwritePrompt, the user agreed to replace it; else
  // the name was free then, and a file found there later is another one.
  bool GetChosenFileExisted() const { return MChosenFileExisted; }
  // Which file stood at the first chosen name when the dialog took it, taken
  // before the question whether to replace it: the one file the user agreed
  // to replace (where the name is a symbolic link, the file it leads to).
  // None where none stood there.
  const std::optional<Platform::TFileIdentity>& GetChosenFileIdentity() const {
    return MChosenFileIdentity;
  }
  // What stood at the first chosen name itself, taken with
  // GetChosenFileIdentity: where it was a symbolic link, the link; none where
  // nothing stood there.
  const std::optional<Platform::TFileIdentity>& GetChosenNameIdentity() const {
    return MChosenNameIdentity;
  }

  // Shows the dialog; true when the user chose.
  virtual bool Execute();

protected:
  TOpenDialog(TComponent* AOwner, bool Save);
  ~TOpenDialog() override = default;

private:
  // Full names with the default extension, or none when a name is refused;
  // FirstExisted tells whether a file stood at the first, First which, and
  // FirstName what stood at its name itself.
  std::optional<std::vector<std::string>> Accept(const std::vector<std::string>& Chosen,
                                                 bool& FirstExisted,
                                                 std::optional<Platform::TFileIdentity>& First,
                                                 std::optional<Platform::TFileIdentity>& FirstName);
  std::optional<std::vector<std::string>> AskUser();
  TFileDialogRequest MRequest;
  std::vector<std::string> MFiles;
  bool MChosenFileExisted = false;
  std::optional<Platform::TFileIdentity> MChosenFileIdentity;
  std::optional<Platform::TFileIdentity> MChosenNameIdentity;
};

// The save dialog: with ofOverwritePrompt an existing file is replaced only
// when the user confirms.
class TSaveDialog : public TOpenDialog {
public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner, true) {}

protected:
  ~TSaveDialog() override = default;
};

} // namespace ClassLib
