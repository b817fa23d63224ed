// The import of a returned translator's file: the second language's values,
// notes and versions of its items go into the project's items with the same
// IDs, unconditionally (the version check is ValidateTranslatorsFile's).
#include <string>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Translation/TranslatorsFile.h"
#include "Include/Cpp/Translation/TranslatorsFile_p.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Translation::TranslatorsFile {

namespace {

// The text and message lists of Source (the file or one of its forms) into
// those of Target.
template <class TSourcePointer, class TTarget>
void ImportLists(const TSourcePointer& Source, TTarget& Target, const std::string& Language) {
  // Both callbacks import a list and return true unconditionally; nothing in the import of a list
  // fails.
  VisitLists(
      Source, Target,
      [&](const TConstTextListPointer& List, const TTextLocationMap& Map) {
        ImportTextList(List, Map, Language);
        return true;
      },
      [&](const TConstMessageListPointer& List, const TMessageLocationMap& Map) {
        ImportMessageList(List, Map, Language);
        return true;
      });
}

} // namespace

void ImportTranslatorsFile(TTranslationProject& TranslationProject,
                           const TTranslationProject& TranslatorsFile) {
  TRACK("ImportTranslatorsFile");
  // The identifiers are checked before anything in the project is changed.
  CheckMatchingIdentifier(TranslationProject, TranslatorsFile, "ImportTranslatorsFile");
  const std::string Language = TranslatorsFile.GetSecondLanguage();
  // The second language is added only when missing, which keeps AddLanguage's precondition. The
  // project must still be a project file, not a translator's file, or AddLanguage ends the
  // program.
  if (!TranslationProject.ContainsLanguage(Language))
    TranslationProject.AddLanguage(Language);

  const int Forms = TranslatorsFile.FormCount();
  // Forms are matched to the project's by ID, not by index, so their order in the two files may
  // differ.
  for (int Index = 0; Index < Forms; ++Index)
    ImportForm(TranslatorsFile.GetForm(Index), TranslationProject, Language);
  // The file's own text and message lists are imported after the forms, through the same matching
  // as the forms' lists.
  ImportLists(&TranslatorsFile, TranslationProject, Language);
}

void ImportForm(TConstFormPointer Form, TTranslationProject& Project, const std::string& Language) {
  TRACK("ImportForm");
  // A form the project lacks is skipped with no report, and so are all its components and lists.
  if (!Project.ContainsForm(Form->GetID()))
    return;
  TFormPointer ProjectForm = Project.GetForm(Form->GetID());
  // Only Language's caption, note and version are written, each overwritten with the file's value
  // whatever it holds. The project's other languages stay as they are.
  ProjectForm->SetCaption(Language, Form->GetCaption(Language));
  ProjectForm->SetNote(Language, Form->GetNote(Language));
  ProjectForm->SetVersion(Language, Form->GetVersion(Language));

  const int Components = Form->ComponentCount();
  for (int Index = 0; Index < Components; ++Index)
    ImportComponent(Form->GetComponent(Index), ProjectForm, Language);
  // The form's lists are matched against this project form's lists only.
  ImportLists(Form, *ProjectForm, Language);
}

void ImportComponent(TConstComponentPointer Component, TFormPointer ProjectForm,
                     const std::string& Language) {
  TRACK("ImportComponent");
  // Components are matched by ID within this form; an index below 0 means the project form has no
  // such component, and it is skipped.
  const int Index = ProjectForm->GetComponentIndex(Component->GetID());
  if (Index < 0)
    return;
  TComponentPointer ProjectComponent = ProjectForm->GetComponent(Index);
  ProjectComponent->SetCaption(Language, Component->GetCaption(Language));
  ProjectComponent->SetHint(Language, Component->GetHint(Language));
  ProjectComponent->SetNote(Language, Component->GetNote(Language));
  ProjectComponent->SetVersion(Language, Component->GetVersion(Language));
}

void ImportTextList(TConstTextListPointer TextList, const TTextLocationMap& Map,
                    const std::string& Language) {
  TRACK("ImportTextList");
  // VisitCounterparts pairs each text of the file's list with its project text through Map. Only
  // Language's text, note and version are written.
  VisitCounterparts(TextList, Map, [&](const TConstTextPointer& Text, TTextPointer ProjectText) {
    ProjectText->SetText(Language, Text->GetText(Language));
    ProjectText->SetNote(Language, Text->GetNote(Language));
    ProjectText->SetVersion(Language, Text->GetVersion(Language));
    return true;
  });
}

void ImportMessageList(TConstMessageListPointer MessageList, const TMessageLocationMap& Map,
                       const std::string& Language) {
  TRACK("ImportMessageList");
  VisitCounterparts(MessageList, Map,
                    [&](const TConstMessagePointer& Message, TMessagePointer ProjectMessage) {
                      // Title, message, note and version for Language are overwritten, the same as
                      // for texts.
                      ProjectMessage->SetTitle(Language, Message->GetTitle(Language));
                      ProjectMessage->SetMessage(Language, Message->GetMessage(Language));
                      ProjectMessage->SetNote(Language, Message->GetNote(Language));
                      ProjectMessage->SetVersion(Language, Message->GetVersion(Language));
                      return true;
                    });
}

} // namespace Translation::TranslatorsFile
