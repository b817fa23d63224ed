// The import of a returned translator's file: the second language's values,
// notes and versions of its items go into the project's items with the same
// IDs, unconditionally (the version check is ValidateTranslatorsFile's).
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

void ImportTranslatorsFile(TTranslationProject& TranslationProject,
                           const TTranslationProject& TranslatorsFile) {
  TRACK("ImportTranslatorsFile");
  if (TranslationProject.GetID() != TranslatorsFile.GetID())
    InvariantTest("TranslationProject.GetID()==TranslatorsFile.GetID()",
                  "Files doesn't have a matching identifier.", "ImportTranslatorsFile",
                  SOURCE_MODULE, __LINE__);
  const std::string Language = TranslatorsFile.GetSecondLanguage();
  if (!TranslationProject.ContainsLanguage(Language))
    TranslationProject.AddLanguage(Language);

  const int Forms = TranslatorsFile.FormCount();
  for (int Index = 0; Index < Forms; ++Index)
    ImportForm(TranslatorsFile.GetForm(Index), TranslationProject, Language);

  TTextLocationMap Texts;
  BuildTextMap(TranslationProject, Texts);
  const int TextLists = TranslatorsFile.TextListCount();
  for (int Index = 0; Index < TextLists; ++Index)
    ImportTextList(TranslatorsFile.GetTextList(Index), Texts, Language);

  TMessageLocationMap Messages;
  BuildMessageMap(TranslationProject, Messages);
  const int MessageLists = TranslatorsFile.MessageListCount();
  for (int Index = 0; Index < MessageLists; ++Index)
    ImportMessageList(TranslatorsFile.GetMessageList(Index), Messages, Language);
}

void ImportForm(TConstFormPointer Form, TTranslationProject& Project, const std::string& Language) {
  TRACK("ImportForm");
  if (!Project.ContainsForm(Form->GetID()))
    return;
  TFormPointer ProjectForm = Project.GetForm(Form->GetID());
  ProjectForm->SetCaption(Language, Form->GetCaption(Language));
  ProjectForm->SetNote(Language, Form->GetNote(Language));
  ProjectForm->SetVersion(Language, Form->GetVersion(Language));

  const int Components = Form->ComponentCount();
  for (int Index = 0; Index < Components; ++Index)
    ImportComponent(Form->GetComponent(Index), ProjectForm, Language);

  TTextLocationMap Texts;
  BuildTextMap(*ProjectForm, Texts);
  const int TextLists = Form->TextListCount();
  for (int Index = 0; Index < TextLists; ++Index)
    ImportTextList(Form->GetTextList(Index), Texts, Language);

  TMessageLocationMap Messages;
  BuildMessageMap(*ProjectForm, Messages);
  const int MessageLists = Form->MessageListCount();
  for (int Index = 0; Index < MessageLists; ++Index)
    ImportMessageList(Form->GetMessageList(Index), Messages, Language);
}

void ImportComponent(TConstComponentPointer Component, TFormPointer ProjectForm,
                     const std::string& Language) {
  TRACK("ImportComponent");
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
  const int Count = TextList->Count();
  for (int Index = 0; Index < Count; ++Index) {
    const TConstTextPointer Text = TextList->Get(Index);
    const auto Location = Map.find(Text->GetID());
    if (Location == Map.end())
      continue;
    TTextListPointer ProjectList = Location->second.MTextList;
    TTextPointer ProjectText = ProjectList->Get(Location->second.MIndex);
    ProjectText->SetText(Language, Text->GetText(Language));
    ProjectText->SetNote(Language, Text->GetNote(Language));
    ProjectText->SetVersion(Language, Text->GetVersion(Language));
  }
}

void ImportMessageList(TConstMessageListPointer MessageList, const TMessageLocationMap& Map,
                       const std::string& Language) {
  TRACK("ImportMessageList");
  const int Count = MessageList->Count();
  for (int Index = 0; Index < Count; ++Index) {
    const TConstMessagePointer Message = MessageList->Get(Index);
    const auto Location = Map.find(Message->GetID());
    if (Location == Map.end())
      continue;
    TMessageListPointer ProjectList = Location->second.MMessageList;
    TMessagePointer ProjectMessage = ProjectList->Get(Location->second.MIndex);
    ProjectMessage->SetTitle(Language, Message->GetTitle(Language));
    ProjectMessage->SetMessage(Language, Message->GetMessage(Language));
    ProjectMessage->SetNote(Language, Message->GetNote(Language));
    ProjectMessage->SetVersion(Language, Message->GetVersion(Language));
  }
}

} // namespace Translation::TranslatorsFile
