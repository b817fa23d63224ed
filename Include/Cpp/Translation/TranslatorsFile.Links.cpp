// The links of a translator's file under construction: every copy gets the
// link of its item, pointing to the copy of the target. These run once per
// export over every item and leave no trace lines.
#include <string>

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Impl/Require.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Translation/TranslatorsFile_p.h"

namespace Translation::TranslatorsFile {

// Gives the copy's IDRef for a source IDRef from the map filled while copying. Example: with
// {12→3}, 12 gives 3; an IDRef missing from the map ends the program through REQUIRE.
int ConvertIDRef(int IDRef, const IDRefMap& IDRefs) {
  const auto It = IDRefs.find(IDRef);
  REQUIRE(It != IDRefs.end(), "it!=IDRefMap.end()",
          "The IDRef '" + IntToString(IDRef) + "' does not exist in IDRefMap.", "ConvertIDRef");
  return It->second;
}

void ConvertLinks(const TTranslationProject& Project, TTranslationProject& NewFile,
                  const IDRefMap& IDRefs) {
  // The source project is walked in this order: each form's components, then that form's text and
  // message lists, and last the project's own lists. Each copy is found in NewFile by its
  // converted IDRef.
  const int Forms = Project.FormCount();
  for (int FormIndex = 0; FormIndex < Forms; ++FormIndex) {
    const TConstFormPointer Form = Project.GetForm(FormIndex);
    const int Components = Form->ComponentCount();
    for (int Index = 0; Index < Components; ++Index) {
      const TConstComponentPointer Component = Form->GetComponent(Index);
      // Items without a link need no change, since their copies were made unlinked.
      if (!Component->HasLink())
        continue;
      TComponentPointer Copy =
          NewFile.GetComponentFromIDRef(ConvertIDRef(Component->GetIDRef(), IDRefs));
      Copy->SetLink(ConvertIDRef(Component->GetLink(), IDRefs));
    }
    const int TextLists = Form->TextListCount();
    for (int Index = 0; Index < TextLists; ++Index)
      ConvertTextLinks(Form->GetTextList(Index), NewFile, IDRefs);
    const int MessageLists = Form->MessageListCount();
    for (int Index = 0; Index < MessageLists; ++Index)
      ConvertMessageLinks(Form->GetMessageList(Index), NewFile, IDRefs);
  }
  const int TextLists = Project.TextListCount();
  for (int Index = 0; Index < TextLists; ++Index)
    ConvertTextLinks(Project.GetTextList(Index), NewFile, IDRefs);
  const int MessageLists = Project.MessageListCount();
  for (int Index = 0; Index < MessageLists; ++Index)
    ConvertMessageLinks(Project.GetMessageList(Index), NewFile, IDRefs);
}

void ConvertTextLinks(TConstTextListPointer TextList, TTranslationProject& NewFile,
                      const IDRefMap& IDRefs) {
  const int Count = TextList->Count();
  for (int Index = 0; Index < Count; ++Index) {
    const TConstTextPointer Text = TextList->Get(Index);
    if (!Text->HasLink())
      continue;
    // A text is handled the same way as a component: the copy is found through its own converted
    // IDRef, and its link is set to the converted target.
    TTextPointer Copy = NewFile.GetTextFromIDRef(ConvertIDRef(Text->GetIDRef(), IDRefs));
    Copy->SetLink(ConvertIDRef(Text->GetLink(), IDRefs));
  }
}

void ConvertMessageLinks(TConstMessageListPointer MessageList, TTranslationProject& NewFile,
                         const IDRefMap& IDRefs) {
  const int Count = MessageList->Count();
  for (int Index = 0; Index < Count; ++Index) {
    const TConstMessagePointer Message = MessageList->Get(Index);
    // A message has two independent links, title and message, and each is converted on its own. A
    // message with both links looks its copy up twice.
    if (Message->HasTitleLink()) {
      TMessagePointer Copy = NewFile.GetMessageFromIDRef(ConvertIDRef(Message->GetIDRef(), IDRefs));
      Copy->SetTitleLink(ConvertIDRef(Message->GetTitleLink(), IDRefs));
    }
    if (Message->HasMessageLink()) {
      TMessagePointer Copy = NewFile.GetMessageFromIDRef(ConvertIDRef(Message->GetIDRef(), IDRefs));
      Copy->SetMessageLink(ConvertIDRef(Message->GetMessageLink(), IDRefs));
    }
  }
}

} // namespace Translation::TranslatorsFile
