// The export of a translator's file: the new file, its project properties and
// its forms; the lists and items are copied by TranslatorsFile.Copy.cpp and
// the links set by TranslatorsFile.Links.cpp.
#include "Include/Cpp/Translation/TranslatorsFile.h"

#include <memory>
#include <string>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Impl/SaveFailures.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Translation/TranslatorsFile_p.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Translation::TranslatorsFile {

namespace {

// Fills the new file; fails, with the reason, when it refused an image.
FileUtils::TResult<void> CopyProject(const std::string& Language,
                                     const TTranslationProject& Project,
                                     TTranslationProject& NewFile) {
  NewFile.SetID(Project.GetID());
  NewFile.SetLabel(Project.GetLabel());
  NewFile.SetComment(Project.GetComment());
  NewFile.SetVersion(Project.GetVersion());
  NewFile.SetBackVersion(Project.GetBackVersion());
  NewFile.SetTestFile(Project.GetTestFile());

  IDRefMap IDRefs;
  const int Forms = Project.FormCount();
  for (int Index = 0; Index < Forms; ++Index) {
    FileUtils::TResult<void> Copied = CopyForm(NewFile, Project.GetForm(Index), IDRefs);
    if (!Copied)
      return Copied;
  }
  const int TextLists = Project.TextListCount();
  for (int Index = 0; Index < TextLists; ++Index) {
    FileUtils::TResult<void> Copied =
        CopyTextList(Project.GetTextList(Index), NewFile.AddTextList(), Language, IDRefs);
    if (!Copied)
      return Copied;
  }
  const int MessageLists = Project.MessageListCount();
  for (int Index = 0; Index < MessageLists; ++Index)
    CopyMessageList(Project.GetMessageList(Index), NewFile.AddMessageList(), Language, IDRefs);
  ConvertLinks(Project, NewFile, IDRefs);
  // Set again last: a file that raises its Version at its first change of
  // content would otherwise end one above the project when that change came
  // after the copy of the Version (no label and no comment).
  NewFile.SetVersion(Project.GetVersion());
  return FileUtils::TResult<void>::Done();
}

} // namespace

namespace {

// The translator's file of Language made in the replacement's new file and
// saved there. The user knows the file by the name chosen, not by the one
// beside it.
TSaveResult WriteTranslatorsFile(const std::string& Language, const TTranslationProject& Project,
                                 const FileUtils::TFileName& Dest,
                                 FileUtils::TFileReplacement& Replacement) {
  auto Named = [&](TSaveFailure Failure) {
    Failure.Reason = Replacement.Named(Failure.Reason);
    return Failure;
  };
  std::unique_ptr<TTranslationProject> NewFile;
  try {
    if (const FileUtils::TResult<void> Created = Replacement.Create(); !Created) {
      const FileUtils::TFileError& Reason = Created.Reason();
      return Named(TranslationImpl::FileFailure(
          Reason, Reason.AlreadyExists()
                      ? "Could not find a free name in the folder \"" + Dest.GetFolder() + "\"."
                      : "Error occured using the file \"" + Dest.GetFileName() + "\"."));
    }
    NewFile = std::make_unique<TTranslationProject>(Replacement.TakeFileToWrite(),
                                                    Project.GetDefaultLanguage(), Language);
    // An image that found no room, or whose write failed.
    if (const FileUtils::TResult<void> Copied = CopyProject(Language, Project, *NewFile); !Copied)
      return Named(TranslationImpl::FileFailure(Copied.Reason(), "Could not write the file \"" +
                                                                     Dest.GetFileName() + "\"."));
    if (const TSaveResult Saved = NewFile->GetImpl()->Save(); !Saved)
      return Named(Saved.Reason());
    return TSaveResult::Done();
  } catch (const Exceptions::EException& Error) {
    const bool Full = dynamic_cast<const EOutOfDiskSpace*>(&Error) != nullptr;
    // The model says "out of disk space" for every failed write; the
    // system's reason tells which it was.
    return Named(TranslationImpl::FileFailure(FileUtils::TFileError(Error.GetSystemError()),
                                              Full ? "Could not write the file \"" +
                                                         Dest.GetFileName() + "\"."
                                                   : std::string(Error.what())));
  }
}

} // namespace

// The new file is written beside Dest, a project made in the replacement's
// file and saved on the success path only, then takes Dest's place; a file
// that cannot be completed, for lack of room or because a file call failed,
// is deleted, so that nothing that looks like a translator's file stays
// behind and the user's old file at Dest stays as it was.
TSaveResult ExportTranslatorsFile(const std::string& Language, const TTranslationProject& Project,
                                  const FileUtils::TFileName& Dest,
                                  const FileUtils::TAgreedTarget& Agreed) {
  TRACK("ExportTranslatorsFile");
  // Terms that say what may be replaced leave it to the last look before
  // the rename: what stands at Dest may change until then.
  REQUIRE(Agreed.Held != nullptr || Agreed.How == FileUtils::TReplace::ONLY_NEW ||
              FileUtils::CanOverwriteFile(Dest),
          "CanOverwriteFile(Dest)", "Cannot overwrite the file '" + Dest.GetFileName() + "'.",
          "ExportTranslatorsFile");
  FileUtils::TFileReplacement Replacement(Dest);
  if (TSaveResult Written = WriteTranslatorsFile(Language, Project, Dest, Replacement); !Written)
    return Written;
  return TranslationImpl::CommitReplacement(Replacement, Dest, Agreed);
}

bool ExportTranslatorsFile(const std::string& Language, const TTranslationProject& Project,
                           const FileUtils::TFileName& Dest) {
  return static_cast<bool>(ExportTranslatorsFile(Language, Project, Dest, {}));
}

FileUtils::TResult<void> CopyForm(TTranslationProject& NewFile, TConstFormPointer Form,
                                  IDRefMap& IDRefs) {
  TRACK("CopyForm");
  ImageIDMap ImageIDs;
  NewFile.AddForm(Form->GetID());
  TFormPointer NewForm = NewFile.GetForm(NewFile.FormCount() - 1);
  FileUtils::TResult<void> Images =
      CopyImages(Form->GetImageList(), NewForm->GetImageList(), ImageIDs);
  if (!Images)
    return Images;
  NewForm->SetLabel(Form->GetLabel());
  NewForm->SetComment(Form->GetComment());
  NewForm->SetImage(TranslateImageID(ImageIDs, Form->GetImage()));
  // After the image: another image resets the rectangle.
  int Left, Top, Right, Bottom;
  Form->GetImageRect(Left, Top, Right, Bottom);
  NewForm->SetImageRect(Left, Top, Right, Bottom);

  const std::string Language = NewFile.GetSecondLanguage();
  NewForm->SetCaption("", Form->GetCaption(""));
  NewForm->SetVersion("", Form->GetVersion(""));
  NewForm->SetCaption(Language, Form->GetCaption(Language));
  NewForm->SetNote(Language, Form->GetNote(Language));
  NewForm->SetVersion(Language, Form->GetVersion(Language));

  const int Components = Form->ComponentCount();
  for (int Index = 0; Index < Components; ++Index) {
    const TConstComponentPointer Component = Form->GetComponent(Index);
    NewForm->AddComponent(CopyComponent(Component, Language, ImageIDs));
    IDRefs[Component->GetIDRef()] =
        NewForm->GetComponent(NewForm->ComponentCount() - 1)->GetIDRef();
  }
  const int TextLists = Form->TextListCount();
  for (int Index = 0; Index < TextLists; ++Index) {
    FileUtils::TResult<void> Copied =
        CopyTextList(Form->GetTextList(Index), NewForm->AddTextList(), Language, IDRefs);
    if (!Copied)
      return Copied;
  }
  const int MessageLists = Form->MessageListCount();
  for (int Index = 0; Index < MessageLists; ++Index)
    CopyMessageList(Form->GetMessageList(Index), NewForm->AddMessageList(), Language, IDRefs);
  return FileUtils::TResult<void>::Done();
}

} // namespace Translation::TranslatorsFile
