// The check of a returned translator's file against the project's versions
// of its second language, and the maps by which texts and messages of a
// container are found (shared with the import).
#include <string>

#include "Include/Cpp/Errors/FailureHooks.h"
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

// ---------------------------------------------------------------------------
// Location maps

template <class TContainer> void BuildTextMap(TContainer& Container, TTextLocationMap& Map) {
  TRACK("BuildTextMap<TContainer>");
  const int TextLists = Container.TextListCount();
  for (int ListIndex = 0; ListIndex < TextLists; ++ListIndex) {
    const TTextListPointer TextList = Container.GetTextList(ListIndex);
    const int Count = TextList->Count();
    for (int Index = 0; Index < Count; ++Index)
      Map[TextList->Get(Index)->GetID()] = TTextLocation{TextList, Index};
  }
}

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

template void BuildTextMap<TTranslationProject>(TTranslationProject&, TTextLocationMap&);
template void BuildTextMap<TForm>(TForm&, TTextLocationMap&);
template void BuildMessageMap<TTranslationProject>(TTranslationProject&, TMessageLocationMap&);
template void BuildMessageMap<TForm>(TForm&, TMessageLocationMap&);

// ---------------------------------------------------------------------------
// Validation

bool ValidateTranslatorsFile(TTranslationProject& TranslationProject,
                             const TTranslationProject& TranslatorsFile) {
  TRACK("ValidateTranslatorsFile");
  if (TranslationProject.GetID() != TranslatorsFile.GetID())
    InvariantTest("TranslationProject.GetID()==TranslatorsFile.GetID()",
                  "Files doesn't have a matching identifier.", "ValidateTranslatorsFile",
                  SOURCE_MODULE, __LINE__);
  const std::string Language = TranslatorsFile.GetSecondLanguage();

  const int Forms = TranslatorsFile.FormCount();
  for (int Index = 0; Index < Forms; ++Index)
    if (!ValidateForm(TranslatorsFile.GetForm(Index), TranslationProject, Language))
      return false;

  TTextLocationMap Texts;
  BuildTextMap(TranslationProject, Texts);
  const int TextLists = TranslatorsFile.TextListCount();
  for (int Index = 0; Index < TextLists; ++Index)
    if (!ValidateTextList(TranslatorsFile.GetTextList(Index), Texts, Language))
      return false;

  TMessageLocationMap Messages;
  BuildMessageMap(TranslationProject, Messages);
  const int MessageLists = TranslatorsFile.MessageListCount();
  for (int Index = 0; Index < MessageLists; ++Index)
    if (!ValidateMessageList(TranslatorsFile.GetMessageList(Index), Messages, Language))
      return false;
  return true;
}

bool ValidateForm(TConstFormPointer Form, TTranslationProject& Project,
                  const std::string& Language) {
  TRACK("ValidateForm");
  if (!Project.ContainsForm(Form->GetID()))
    return true;
  TFormPointer ProjectForm = Project.GetForm(Form->GetID());
  if (Form->GetVersion(Language) < ProjectForm->GetVersion(Language))
    return false;

  const int Components = Form->ComponentCount();
  for (int Index = 0; Index < Components; ++Index)
    if (!ValidateComponent(Form->GetComponent(Index), ProjectForm, Language))
      return false;

  TTextLocationMap Texts;
  BuildTextMap(*ProjectForm, Texts);
  const int TextLists = Form->TextListCount();
  for (int Index = 0; Index < TextLists; ++Index)
    if (!ValidateTextList(Form->GetTextList(Index), Texts, Language))
      return false;

  TMessageLocationMap Messages;
  BuildMessageMap(*ProjectForm, Messages);
  const int MessageLists = Form->MessageListCount();
  for (int Index = 0; Index < MessageLists; ++Index)
    if (!ValidateMessageList(Form->GetMessageList(Index), Messages, Language))
      return false;
  return true;
}

bool ValidateComponent(TConstComponentPointer Component, TConstFormPointer ProjectForm,
                       const std::string& Language) {
  TRACK("ValidateComponent");
  if (!ProjectForm->ContainsComponent(Component->GetID()))
    return true;
  const TConstComponentPointer ProjectComponent = ProjectForm->GetComponent(Component->GetID());
  return Component->GetVersion(Language) >= ProjectComponent->GetVersion(Language);
}

bool ValidateTextList(TConstTextListPointer TextList, const TTextLocationMap& Map,
                      const std::string& Language) {
  TRACK("ValidateTextList");
  const int Count = TextList->Count();
  for (int Index = 0; Index < Count; ++Index) {
    const TConstTextPointer Text = TextList->Get(Index);
    const auto Location = Map.find(Text->GetID());
    if (Location == Map.end())
      continue;
    const TConstTextListPointer ProjectList = Location->second.MTextList;
    if (Text->GetVersion(Language) <
        ProjectList->Get(Location->second.MIndex)->GetVersion(Language))
      return false;
  }
  return true;
}

bool ValidateMessageList(TConstMessageListPointer MessageList, const TMessageLocationMap& Map,
                         const std::string& Language) {
  TRACK("ValidateMessageList");
  const int Count = MessageList->Count();
  for (int Index = 0; Index < Count; ++Index) {
    const TConstMessagePointer Message = MessageList->Get(Index);
    const auto Location = Map.find(Message->GetID());
    if (Location == Map.end())
      continue;
    const TConstMessageListPointer ProjectList = Location->second.MMessageList;
    if (Message->GetVersion(Language) <
        ProjectList->Get(Location->second.MIndex)->GetVersion(Language))
      return false;
  }
  return true;
}

} // namespace Translation::TranslatorsFile
