// Walks over every item of the project: the reset of links to an erased
// item, the test of every link after loading, and the erasure of one
// language's values. Counts are taken once before each loop.
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"

namespace TranslationImpl {

namespace {

// A link of -1 is the value these walks write when they clear a link, so it never counts as
// erased, even when IDRefs holds -1.
bool Erased(const std::set<int>& IDRefs, int Link) {
  return Link != -1 && IDRefs.count(Link) != 0;
}

// Only texts whose link is in IDRefs are changed, and they get -1. Setting a link does not change
// the list's size, so the count taken before the loop stays valid.
void ClearTextLinks(Translation::TTextListPointer TextList, const std::set<int>& IDRefs) {
  const int Count = TextList->Count();
  for (int Index = 0; Index < Count; ++Index) {
    Translation::TTextPointer Text = TextList->Get(Index);
    if (Erased(IDRefs, Text->GetLink()))
      Text->SetLink(-1);
  }
}

// The title link and the message link are tested apart, so one can be cleared while the other
// stays. Example: with IDRefs {7}, a title link of 7 and a message link of 9, the title link
// becomes -1 and the message link stays 9.
void ClearMessageLinks(Translation::TMessageListPointer MessageList, const std::set<int>& IDRefs) {
  const int Count = MessageList->Count();
  for (int Index = 0; Index < Count; ++Index) {
    Translation::TMessagePointer Message = MessageList->Get(Index);
    if (Erased(IDRefs, Message->GetTitleLink()))
      Message->SetTitleLink(-1);
    if (Erased(IDRefs, Message->GetMessageLink()))
      Message->SetMessageLink(-1);
  }
}

// The prefix carries the opening quote, and this adds the number, the closing quote and the
// period. Example: "Invalid Text link. Link='" with 12 gives "Invalid Text link. Link='12'.".
void Fail(const char* Prefix, int Link) {
  InvalidFile(std::string(Prefix) + IntToString(Link) + "'.");
}

} // namespace

// One number is wrapped in a one-element set, so there is a single walk for one item or for many.
void TTranslationProjectImpl::ClearLinksTo(int IDRef) {
  ClearLinksTo(std::set<int>{IDRef});
}

// Erasing a list or a form clears the links to all its items in this one
// walk, not in one walk per item.
void TTranslationProjectImpl::ClearLinksTo(const std::set<int>& IDRefs) {
  // With nothing to clear, the walk over every item is skipped.
  if (IDRefs.empty())
    return;
  // Each link is tested on its own, so the order of the walk (project lists, then each form) does
  // not change the result.
  const int TextLists = TextListCount();
  for (int Index = 0; Index < TextLists; ++Index)
    ClearTextLinks(GetTextList(Index), IDRefs);
  const int MessageLists = MessageListCount();
  for (int Index = 0; Index < MessageLists; ++Index)
    ClearMessageLinks(GetMessageList(Index), IDRefs);
  const int Forms = FormCount();
  // A form holds its own components, text lists and message lists, and all three are walked.
  for (int FormIndex = 0; FormIndex < Forms; ++FormIndex) {
    Translation::TFormPointer Form = GetForm(FormIndex);
    const int Components = Form->ComponentCount();
    for (int Index = 0; Index < Components; ++Index) {
      Translation::TComponentPointer Component = Form->GetComponent(Index);
      if (Erased(IDRefs, Component->GetLink()))
        Component->SetLink(-1);
    }
    const int FormTextLists = Form->TextListCount();
    for (int Index = 0; Index < FormTextLists; ++Index)
      ClearTextLinks(Form->GetTextList(Index), IDRefs);
    const int FormMessageLists = Form->MessageListCount();
    for (int Index = 0; Index < FormMessageLists; ++Index)
      ClearMessageLinks(Form->GetMessageList(Index), IDRefs);
  }
}

// Each link is checked against the registry of its own kind: text links against texts, both
// message links against messages, and component links against components. Only links for which
// Has*Link is true are checked.
void TTranslationProjectImpl::CheckLinks() const {
  // The lambdas capture this, so the Contains* look-ups reach the project's registries. The same
  // check serves the project's lists and the lists of each form.
  auto CheckTexts = [this](Translation::TConstTextListPointer TextList) {
    const int Count = TextList->Count();
    for (int Index = 0; Index < Count; ++Index) {
      Translation::TConstTextPointer Text = TextList->Get(Index);
      if (Text->HasLink() && !ContainsText(Text->GetLink()))
        Fail("Invalid Text link. Link='", Text->GetLink());
    }
  };
  auto CheckMessages = [this](Translation::TConstMessageListPointer MessageList) {
    const int Count = MessageList->Count();
    for (int Index = 0; Index < Count; ++Index) {
      Translation::TConstMessagePointer Message = MessageList->Get(Index);
      // A title link must name a message, just as the message link does.
      if (Message->HasTitleLink() && !ContainsMessage(Message->GetTitleLink()))
        Fail("Invalid Message Title link. Link='", Message->GetTitleLink());
      if (Message->HasMessageLink() && !ContainsMessage(Message->GetMessageLink()))
        Fail("Invalid Message link. Link='", Message->GetMessageLink());
    }
  };
  const int TextLists = TextListCount();
  for (int Index = 0; Index < TextLists; ++Index)
    CheckTexts(GetTextList(Index));
  const int MessageLists = MessageListCount();
  for (int Index = 0; Index < MessageLists; ++Index)
    CheckMessages(GetMessageList(Index));
  const int Forms = FormCount();
  for (int FormIndex = 0; FormIndex < Forms; ++FormIndex) {
    const Translation::TConstFormPointer Form = GetForm(FormIndex);
    const int Components = Form->ComponentCount();
    for (int Index = 0; Index < Components; ++Index) {
      Translation::TConstComponentPointer Component = Form->GetComponent(Index);
      if (Component->HasLink() && !ContainsComponent(Component->GetLink()))
        Fail("Invalid Component link. Link='", Component->GetLink());
    }
    const int FormTextLists = Form->TextListCount();
    for (int Index = 0; Index < FormTextLists; ++Index)
      CheckTexts(Form->GetTextList(Index));
    const int FormMessageLists = Form->MessageListCount();
    for (int Index = 0; Index < FormMessageLists; ++Index)
      CheckMessages(Form->GetMessageList(Index));
  }
}

// Each value for LanguageCode is set to an empty string rather than removed. This covers form
// captions, component captions and hints, texts, and message titles and bodies. Values of other
// languages are left untouched.
void TTranslationProjectImpl::EraseLanguageValues(const std::string& LanguageCode) {
  auto ClearTexts = [&LanguageCode](Translation::TTextListPointer TextList) {
    const int Count = TextList->Count();
    for (int Index = 0; Index < Count; ++Index)
      TextList->Get(Index)->SetText(LanguageCode, TUnicode(""));
  };
  auto ClearMessages = [&LanguageCode](Translation::TMessageListPointer MessageList) {
    const int Count = MessageList->Count();
    for (int Index = 0; Index < Count; ++Index) {
      Translation::TMessagePointer Message = MessageList->Get(Index);
      Message->SetTitle(LanguageCode, TUnicode(""));
      Message->SetMessage(LanguageCode, TUnicode(""));
    }
  };
  // Every item is set on its own, so doing the forms first and the project's lists after does not
  // change the result.
  const int Forms = FormCount();
  for (int FormIndex = 0; FormIndex < Forms; ++FormIndex) {
    Translation::TFormPointer Form = GetForm(FormIndex);
    Form->SetCaption(LanguageCode, TUnicode(""));
    const int Components = Form->ComponentCount();
    for (int Index = 0; Index < Components; ++Index) {
      Translation::TComponentPointer Component = Form->GetComponent(Index);
      Component->SetCaption(LanguageCode, TUnicode(""));
      Component->SetHint(LanguageCode, TUnicode(""));
    }
    const int FormTextLists = Form->TextListCount();
    for (int Index = 0; Index < FormTextLists; ++Index)
      ClearTexts(Form->GetTextList(Index));
    const int FormMessageLists = Form->MessageListCount();
    for (int Index = 0; Index < FormMessageLists; ++Index)
      ClearMessages(Form->GetMessageList(Index));
  }
  const int TextLists = TextListCount();
  for (int Index = 0; Index < TextLists; ++Index)
    ClearTexts(GetTextList(Index));
  const int MessageLists = MessageListCount();
  for (int Index = 0; Index < MessageLists; ++Index)
    ClearMessages(GetMessageList(Index));
}

} // namespace TranslationImpl
