// The check of a returned translator's file against the project's versions
// of its second language, and the maps by which texts and messages of a
// container are found (shared with the import).
#include <string>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Translation/TranslatorsFile.h"
#include "Include/Cpp/Translation/TranslatorsFile_p.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Translation::TranslatorsFile {

// ---------------------------------------------------------------------------
// Location maps

template <class TContainer> void BuildTextMap(TContainer& Container, TTextLocationMap& Map) {
  // Each text is entered under its ID with the list and its position in that list. Operator[]
  // overwrites, so if "A" sits at index 2 of list 0 and at index 0 of list 1, the map keeps {list
  // 1, 0}.
  TRACK("BuildTextMap<TContainer>");
  const int TextLists = Container.TextListCount();
  for (int ListIndex = 0; ListIndex < TextLists; ++ListIndex) {
    const TTextListPointer TextList = Container.GetTextList(ListIndex);
    const int Count = TextList->Count();
    for (int Index = 0; Index < Count; ++Index)
      Map[TextList->Get(Index)->GetID()] = TTextLocation{TextList, Index};
  }
}

// Built the same way as the text map, over the message lists, with the same overwrite on a
// repeated ID.
template <class TContainer> void BuildMessageMap(TContainer& Container, TMessageLocationMap& Map) {
  TRACK("BuildMessageMap<TContainer>");
  const int MessageLists = Container.MessageListCount();
  for (int ListIndex = 0; ListIndex < MessageLists; ++ListIndex) {
    const TMessageListPointer MessageList = Container.GetMessageList(ListIndex);
    const int Count = MessageList->Count();
    for (int Index = 0; Index < Count; ++Index)
      Map[MessageList->Get(Index)->GetID()] = TMessageLocation{MessageList, Index};
  }
}

// The templates are defined here, not in the header, so only these container types link.
// VisitLists builds maps of the project or of a form, so any other container needs its own line
// here.
template void BuildTextMap<TTranslationProject>(TTranslationProject&, TTextLocationMap&);
template void BuildTextMap<TForm>(TForm&, TTextLocationMap&);
template void BuildMessageMap<TTranslationProject>(TTranslationProject&, TMessageLocationMap&);
template void BuildMessageMap<TForm>(TForm&, TMessageLocationMap&);

// Through a copy of the list's pointer: only one that is not const gives an
// item that can be changed.
TTextPointer GetCounterpart(const TTextLocation& Location) {
  TTextListPointer List = Location.MTextList;
  return List->Get(Location.MIndex);
}

TMessagePointer GetCounterpart(const TMessageLocation& Location) {
  TMessageListPointer List = Location.MMessageList;
  return List->Get(Location.MIndex);
}

// ---------------------------------------------------------------------------
// Validation

namespace {

// The text and message lists of Source (the file or one of its forms)
// against those of Target.
template <class TSourcePointer, class TTarget>
bool ValidateLists(const TSourcePointer& Source, TTarget& Target, const std::string& Language) {
  // Language is captured by reference. The lambdas run inside this call only, so the reference
  // never outlives the caller's string.
  return VisitLists(
      Source, Target,
      [&](const TConstTextListPointer& List, const TTextLocationMap& Map) {
        return ValidateTextList(List, Map, Language);
      },
      [&](const TConstMessageListPointer& List, const TMessageLocationMap& Map) {
        return ValidateMessageList(List, Map, Language);
      });
}

} // namespace

void CheckMatchingIdentifier(const TTranslationProject& TranslationProject,
                             const TTranslationProject& TranslatorsFile, const char* Function) {
  // A failed REQUIRE is fatal, not a false result. Function names the caller in the report.
  REQUIRE(TranslationProject.GetID() == TranslatorsFile.GetID(),
          "TranslationProject.GetID()==TranslatorsFile.GetID()",
          "Files doesn't have a matching identifier.", Function);
}

bool ValidateTranslatorsFile(TTranslationProject& TranslationProject,
                             const TTranslationProject& TranslatorsFile) {
  TRACK("ValidateTranslatorsFile");
  CheckMatchingIdentifier(TranslationProject, TranslatorsFile, "ValidateTranslatorsFile");
  // Versions are compared under the returned file's second language. The project's languages are
  // not consulted.
  const std::string Language = TranslatorsFile.GetSecondLanguage();

  // Forms are checked before the project's own lists. The first form holding a lower version ends
  // the whole check with false, and later forms and lists are not looked at.
  const int Forms = TranslatorsFile.FormCount();
  for (int Index = 0; Index < Forms; ++Index)
    if (!ValidateForm(TranslatorsFile.GetForm(Index), TranslationProject, Language))
      return false;
  // The address is passed because VisitLists reaches Source through ->, the same way it reaches a
  // form pointer.
  return ValidateLists(&TranslatorsFile, TranslationProject, Language);
}

bool ValidateForm(TConstFormPointer Form, TTranslationProject& Project,
                  const std::string& Language) {
  TRACK("ValidateForm");
  // A form is found by ID. One that the project lacks has nothing to be older than, so it passes.
  if (!Project.ContainsForm(Form->GetID()))
    return true;
  TFormPointer ProjectForm = Project.GetForm(Form->GetID());
  // A file form at version 3 against a project form at version 4 fails. At 4 against 4 it goes on
  // to its components.
  if (Form->GetVersion(Language) < ProjectForm->GetVersion(Language))
    return false;

  const int Components = Form->ComponentCount();
  for (int Index = 0; Index < Components; ++Index)
    if (!ValidateComponent(Form->GetComponent(Index), ProjectForm, Language))
      return false;
  // The form's lists are matched only against the map of the same form in the project. A text
  // whose ID lies in another form, or in the project's own lists, has no counterpart here and is
  // skipped.
  return ValidateLists(Form, *ProjectForm, Language);
}

bool ValidateComponent(TConstComponentPointer Component, TConstFormPointer ProjectForm,
                       const std::string& Language) {
  TRACK("ValidateComponent");
  // A component that the project form lacks is passed over.
  if (!ProjectForm->ContainsComponent(Component->GetID()))
    return true;
  const TConstComponentPointer ProjectComponent = ProjectForm->GetComponent(Component->GetID());
  // Equal versions pass, so a file returned twice without changes still validates.
  return Component->GetVersion(Language) >= ProjectComponent->GetVersion(Language);
}

bool ValidateTextList(TConstTextListPointer TextList, const TTextLocationMap& Map,
                      const std::string& Language) {
  TRACK("ValidateTextList");
  // Items whose ID is absent from Map are skipped. The walk stops at the first text whose version
  // is lower.
  return VisitCounterparts(TextList, Map,
                           [&](const TConstTextPointer& Text, const TConstTextPointer& Project) {
                             return Text->GetVersion(Language) >= Project->GetVersion(Language);
                           });
}

bool ValidateMessageList(TConstMessageListPointer MessageList, const TMessageLocationMap& Map,
                         const std::string& Language) {
  TRACK("ValidateMessageList");
  return VisitCounterparts(
      MessageList, Map,
      [&](const TConstMessagePointer& Message, const TConstMessagePointer& Project) {
        return Message->GetVersion(Language) >= Project->GetVersion(Language);
      });
}

} // namespace Translation::TranslatorsFile
