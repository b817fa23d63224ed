/*
 * Reads form-description text files into lists of form objects and brings a project's form in line
 * with them. ImportForm passes one file's objects to UpdateFormFromObjects. ImportCommonForms
 * first reads every file and intersects their object names. It then hands the first file's
 * objects, with a TCommonForms, to the same update, where MergeCommonObjects first folds the other
 * files' captions and hints into them. The update adds the form and its components, fills texts
 * only for items at version 0, and erases components that the objects no longer name. Warnings
 * about rejected objects follow the update.
 */
#include "Include/Cpp/Translation/FormUtils.h"

#include <map>
#include <vector>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/TextFileUtils.h"
#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/FormUtils.Reader.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Include/Cpp/Utils/Shared.h"

namespace Translation::FormUtils {

namespace {

const char* const COMMON_FAILED = "Import common forms failed";

// The additions of the import of common forms to the update of one form.
struct TCommonForms {
  // The read objects of every file in the order read; index 0 is the base that the update walks
  // and the merge rewrites. As a reference it stays writable even through a const TCommonForms.
  TFormObjectsList& ObjectsList;
  const std::set<std::string>& CommonIDs;
};

// What one file gave: its objects and the objects left out for their names.
struct TReadFile {
  bool Read = false; // false: the file is gone or could not be read
  std::int64_t LineCount = 0;
  TFormFileFault Fault = TFormFileFault::None;
  TFormObjects Objects;
  TRejectedObjects Rejected;
};

// No EFileError escapes: a read error leaves Read false with whatever LineCount was already set,
// and Objects is filled only for a file with lines, so an empty file comes back read but without
// objects.
TReadFile ReadFile(const FileUtils::TFileName& FormFile) {
  TReadFile Result;
  // A file may go between the choice and the import.
  if (!FileUtils::FileExists(FormFile))
    return Result;
  try {
    Memory::TShared<Progress::TProgress> Progress(new Progress::TProgress);
    TextFileUtils::TFileLineReader Reader(FormFile, Progress);
    // The line reader counts one empty line in an empty file.
    Result.LineCount = FileUtils::FileSize(FormFile) == 0 ? 0 : Reader.GetLineCount();
    if (Result.LineCount > 0)
      Result.Objects = ReadFormObjects(Reader, &Result.Rejected, &Result.Fault);
  } catch (const FileUtils::EFileError&) {
    return Result;
  }
  Result.Read = true;
  return Result;
}

// Why a file that was read gave nothing, to follow "Was unable to import
// the form '<name>', "; empty for a file without lines.
std::string FailureReason(const TReadFile& File) {
  // A fault found by ReadFormObjects takes precedence; with no fault, a file with lines that gave
  // no objects is taken as not stored in text mode.
  switch (File.Fault) {
  case TFormFileFault::Truncated:
    return "the file ends inside an object or a value, so it is not complete.\nIt may have been "
           "cut off while it was copied or saved; please import the whole file.";
  case TFormFileFault::CarriageReturns:
    return "its lines end with carriage returns alone, which form files do not use.\nPlease store "
           "the form with CR LF or LF line ends.";
  case TFormFileFault::UTF16:
    return "it is stored as UTF-16 text, which form files do not use.\nPlease store the form as "
           "UTF-8 or ANSI text.";
  case TFormFileFault::None:
    break;
  }
  if (File.LineCount == 0)
    return std::string();
  return "it was not a valid form file.\nPlease make sure that the form has been stored in text "
         "mode.";
}

// The objects left out, one a line; a long list is cut after the first few.
std::string RejectedList(const TRejectedObjects& Rejected) {
  // Example: 13 rejected objects give 10 lines followed by "and 3 more".
  constexpr std::size_t SHOWN = 10;
  std::string List;
  for (std::size_t Index = 0; Index < Rejected.size() && Index < SHOWN; ++Index)
    List += "\n'" + Rejected[Index].Name + "' (line " +
            FileUtils::Int64ToString(Rejected[Index].LineNumber + 1) + ")";
  if (Rejected.size() > SHOWN)
    List += "\nand " +
            FileUtils::Int64ToString(static_cast<std::int64_t>(Rejected.size() - SHOWN)) + " more";
  return List;
}

// Nothing is shown when no object was rejected; the caption tells which import is reporting.
void WarnRejected(const FileUtils::TFileName& FormFile, const TRejectedObjects& Rejected,
                  const std::string& Caption) {
  if (!Rejected.empty())
    ShowWarningMessage("Some objects of the form '" + FormFile.GetFileName() +
                           "' were not imported because their names or classes are not valid:" +
                           RejectedList(Rejected),
                       Caption);
}

void MarkNewComponent(std::set<std::string>& NewComponents, TFormPointer Form,
                      const TComponent& Component) {
  NewComponents.insert(Form->GetID() + ":" + Component.GetID());
}

// The further caption or hint joined to the base one: it replaces an empty
// base, follows a blank behind any other; an empty one changes nothing.
void Join(std::string& Base, const std::string& Further) {
  if (Further.empty())
    return;
  // Example: Base "Open" with Further "Load" becomes "Open Load"; an empty Base becomes "Load".
  Base = Base.empty() ? Further : Base + " " + Further;
}

// Folds files 1 onward into file 0 in place, in file order: the form's caption and the caption and
// hint of each common component are joined. A component whose texts differ in any file loses
// MEnabled, which SetFromObject turns into a disabled component. Only file 0's objects change.
void MergeCommonObjects(TFormObjectsList& ObjectsList, const std::set<std::string>& CommonIDs) {
  TFormObjects& Base = ObjectsList[0];
  for (std::size_t File = 1; File < ObjectsList.size(); ++File) {
    const TFormObjects& Further = ObjectsList[File];
    // Equal texts are not joined again, so three files all saying "OK" keep "OK" rather than "OK
    // OK OK".
    if (Base[0].MCaption != Further[0].MCaption)
      Join(Base[0].MCaption, Further[0].MCaption);
    std::map<std::string, std::size_t> IDMap;
    // Maps each name to its index in the further file; on a duplicate name emplace keeps the
    // first.
    for (std::size_t Index = 0; Index < Further.size(); ++Index)
      IDMap.emplace(Further[Index].MName, Index);
    for (std::size_t Index = 1; Index < Base.size(); ++Index) {
      TFormObject& Object = Base[Index];
      if (CommonIDs.count(Object.MName) == 0)
        continue;
      const auto it = IDMap.find(Object.MName);
      // CommonIDs was built as the intersection of every file's names, so each common name is
      // expected in every file.
      REQUIRE(it != IDMap.end(), "it!=IDMap.end()",
              "'" + Object.MName + "' is not a common object.", "MergeCommonObjects");
      const TFormObject& Other = Further[it->second];
      // MEnabled is only ever cleared here, never set back, so one differing file is enough to
      // disable the component.
      if (Object.MCaption != Other.MCaption) {
        Join(Object.MCaption, Other.MCaption);
        Object.MEnabled = false;
      }
      if (Object.MHint != Other.MHint) {
        Join(Object.MHint, Other.MHint);
        Object.MEnabled = false;
      }
    }
  }
}

// Sets the texts and flags of a component whose source version is 0 from
// its object.
void SetFromObject(TComponent& Component, const TFormObject& Object, bool Common) {
  // Texts go under the empty language key, and version 1 marks them as taken, so a later import
  // leaves them alone.
  Component.SetVersion("", 1);
  Component.SetCaption("", TUnicode(Object.MCaption));
  Component.SetMultiLineCaption(Object.MMultiLineCaption);
  Component.SetHint("", TUnicode(Object.MHint));
  if (Object.MHasAction) {
    Component.SetShowCaption(false);
    Component.SetShowHint(false);
  } else {
    // A caption equal to the name counts as none: a "Button1" captioned "Button1" is not shown.
    Component.SetShowCaption(Object.MCaption != Object.MName && !Object.MCaption.empty());
    Component.SetShowHint(!Object.MHint.empty());
  }
  // A component with nothing to show is disabled; otherwise it records whether its hint and
  // caption are the same string.
  if (Component.GetShowCaption() || Component.GetShowHint())
    Component.SetHintUsesCaption(
        IsSameString(Component.GetHint("").Get(), Component.GetCaption("").Get()));
  else
    Component.SetEnabled(false);
  // Only for a common import: the MEnabled cleared by MergeCommonObjects disables the component
  // even when it has texts to show.
  if (Common && !Object.MEnabled)
    Component.SetEnabled(false);
}

// Objects[0] names the form. With Common, Objects is the base file of Common->ObjectsList, and it
// is merged here before any text is taken from it.
void UpdateFormFromObjects(TTranslationProject& Project, std::set<std::string>& NewComponents,
                           TFormObjects& Objects, const TCommonForms* Common) {
  const std::string FormID = Objects[0].MName;
  if (!Project.ContainsForm(FormID))
    Project.AddForm(FormID);
  TFormPointer Form = Project.GetForm(FormID);

  // The form's components by their IDs upper-cased, as the form compares them.
  std::map<std::string, std::string> OldComponentIDs;
  for (int Index = 0; Index < Form->ComponentCount(); ++Index) {
    const std::string ID = Form->GetComponent(Index)->GetID();
    OldComponentIDs.emplace(StringUtils::UpperCase(ID), ID);
  }

  if (std::string(Form->GetLabel()).empty())
    Form->SetLabel(FormID);
  // Merging before the version check lets the form take the joined caption.
  if (Common != nullptr)
    MergeCommonObjects(Common->ObjectsList, Common->CommonIDs);
  if (Form->GetVersion("") == 0) {
    Form->SetCaption("", Objects[0].MCaption);
    Form->SetVersion("", 1);
  }

  // Each object handled strikes its component from OldComponentIDs, and what remains is erased
  // afterwards. With Common, non-common objects are skipped, so their existing components are
  // erased too.
  for (std::size_t Index = 1; Index < Objects.size(); ++Index) {
    const TFormObject& Object = Objects[Index];
    if (Common != nullptr && Common->CommonIDs.count(Object.MName) == 0)
      continue;
    // Example: an object "button1" keeps an existing component "Button1" from being erased.
    OldComponentIDs.erase(StringUtils::UpperCase(Object.MName));
    TComponent Component(Object.MName, Object.MClassName);
    Component.SetLabel(TUnicode(Object.MName));
    const int Existing = Form->GetComponentIndex(Object.MName);
    // A new component always counts as changed; an existing one is copied, and only a new class
    // marks it changed.
    bool Changed = Existing < 0;
    if (Existing >= 0) {
      Component = *Form->GetComponent(Existing);
      Changed = Component.GetType() != Object.MClassName;
      Component.SetType(Object.MClassName);
    }
    if (Component.GetVersion("") == 0) {
      SetFromObject(Component, Object, Common != nullptr);
      Changed = true;
    }
    if (Existing < 0) {
      Form->AddComponent(Component);
      MarkNewComponent(NewComponents, Form, Component);
    } else if (Changed) {
      // An unchanged component is not assigned: a re-import of the same file
      // leaves the project unmodified.
      *Form->GetComponent(Existing) = Component;
    }
  }

  // IDs are erased in ascending order, with each index looked up just before its erasure rather
  // than collected beforehand.
  std::vector<std::string> Erased;
  for (const auto& [Key, ID] : OldComponentIDs)
    Erased.push_back(ID);
  std::sort(Erased.begin(), Erased.end());
  for (const std::string& ID : Erased)
    Form->EraseComponent(Form->GetComponentIndex(ID));
}

} // namespace

// The project changes only when the file gave objects. Reason is cleared for a file that could not
// be read at all, and otherwise filled by FailureReason.
std::string ImportForm(TTranslationProject& Project, std::set<std::string>& NewComponents,
                       const FileUtils::TFileName& FormFile, std::string* Reason) {
  TReadFile File = ReadFile(FormFile);
  if (File.Objects.empty()) {
    if (Reason != nullptr)
      *Reason = File.Read ? FailureReason(File) : std::string();
    return std::string();
  }
  UpdateFormFromObjects(Project, NewComponents, File.Objects, nullptr);
  WarnRejected(FormFile, File.Rejected, "Import Forms");
  return File.Objects[0].MName;
}

std::string ImportCommonForms(TTranslationProject& Project, std::set<std::string>& NewComponents,
                              const std::set<FileUtils::TFileName>& FormFiles) {
  REQUIRE(FormFiles.size() > 1, "FormFiles.size()>1", "There must at least be two forms to import.",
          "ImportCommonForms");
  TFormObjectsList ObjectsList;
  std::vector<std::pair<FileUtils::TFileName, TRejectedObjects>> Rejected;
  std::string FormID;
  std::set<std::string> CommonIDs;
  // The set iterates in sorted order, so the first file read is the base whose objects drive the
  // update.
  for (const FileUtils::TFileName& FileName : FormFiles) {
    const std::string Name = FileName.GetFileName();
    TReadFile File = ReadFile(FileName);
    // Missing, unreadable and zero-byte files share a message without a reason; every failure
    // returns before the project is touched.
    if (!File.Read || File.LineCount == 0) {
      ShowWarningMessage("Was unable to import the form '" + Name + "'.", COMMON_FAILED);
      return std::string();
    }
    if (File.Objects.empty()) {
      ShowWarningMessage("Was unable to import the form '" + Name + "', " + FailureReason(File),
                         COMMON_FAILED);
      return std::string();
    }
    std::set<std::string> Names;
    for (const TFormObject& Object : File.Objects)
      Names.insert(Object.MName);
    if (ObjectsList.empty()) {
      FormID = File.Objects[0].MName;
      CommonIDs = Names;
    } else {
      if (File.Objects[0].MName != FormID) {
        ShowWarningMessage(
            "Was unable to import the forms because they didn't have a common form ID.",
            COMMON_FAILED);
        return std::string();
      }
      // Keeps only the names seen in every file so far. Example: {F, B1, B2} followed by {F, B1,
      // L1} leaves {F, B1}.
      std::set<std::string> Common;
      for (const std::string& ID : CommonIDs)
        if (Names.count(ID) != 0)
          Common.insert(ID);
      CommonIDs.swap(Common);
    }
    ObjectsList.push_back(std::move(File.Objects));
    // Warnings are held back, so a later file that fails leaves no rejected-object warning behind.
    if (!File.Rejected.empty())
      Rejected.emplace_back(FileName, std::move(File.Rejected));
  }
  const TCommonForms Common{ObjectsList, CommonIDs};
  UpdateFormFromObjects(Project, NewComponents, ObjectsList[0], &Common);
  for (const auto& [FileName, Objects] : Rejected)
    WarnRejected(FileName, Objects, "Import Common Forms");
  return FormID;
}

} // namespace Translation::FormUtils
