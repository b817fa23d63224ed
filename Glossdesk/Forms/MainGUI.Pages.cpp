// The page of the selected node: the button column, the edit page and the
// title follow the selection, and each page filler copies the selected item
// into its page. Filling sets the page-filling flag, so that the change
// events it raises store nothing.
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/BusyCursor.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "Glossdesk/Forms/MainGUI.Edit_p.h"
#include "Include/Cpp/Errors/Require.h"
#include "Include/Cpp/FileUtils/DataBuffer.h"
#include "Include/Cpp/Language/LanguageCodes.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/ClassLib/SysUtils.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

using EditSupport::Shown;

// Marks a field that a link fills: greyed and read-only, else editable.
template <class TField> void Lock(TField* Field, bool Locked) {
  // A locked field takes the button-face colour and becomes read-only, and an unlocked one gets
  // back the window colour, so its look always matches whether it can be typed into.
  Field->SetColor(Locked ? clBtnFace : clWindow);
  Field->SetReadOnly(Locked);
}

} // namespace

// ---- Switching ------------------------------------------------------------------

namespace {

using M = TMainForm;
using TActionField = TAction* TMainForm::*;
using TTabField = TTabSheet* TMainForm::*;

// The keys a kind of node hands to its actions, in the order of the key
// columns of TKindPage.
const char* const KindKeys[] = {"Ctrl+I", "Ctrl+Del", "Ctrl+Up", "Ctrl+Down"};

// What the selection of a node of one kind shows. A kind without an action
// for a key leaves that key's column null.
struct TKindPage {
  // Compared with the node entry's type in UpdatePages to pick this kind's row; a kind with no row
  // shows only the node's text as the title.
  TNodeType Kind;
  // Column Key of this array gets the shortcut text KindKeys[Key], so Keys[2] receives Ctrl+Up;
  // the array's size is taken from KindKeys, so the two cannot differ in length.
  TActionField Keys[std::size(KindKeys)];
  TTabField Buttons; // null: the button column hides
  TTabField Page;
  const char* Title; // null: the node's own text
  // Called last in UpdatePages, after the button and edit pages are active, with the selected
  // node.
  void (*Fill)(TMainForm& Window, TTreeNode* Node);
};

// A group's count is its direct child nodes, one per form, text list or message list below it; the
// component group row uses its own filler instead.
void CountChildren(TMainForm& Window, TTreeNode* Node) {
  Window.GroupCountEdit->SetText(std::to_string(Node->GetCount()));
}

// One key serves every kind: Ctrl+I adds, Ctrl+Del deletes, and every Move
// Up and Move Down action of the rows below holds Ctrl+Up and Ctrl+Down (the
// action table's Move rows start with them too, the one place where rows
// share keys). ClearShortCuts takes the keys from all of them before a
// selection hands them to its own kind's actions, so that one action at a
// time holds each key.
const TKindPage KindPages[] = {
    {PROJECT_NODE,
     {&M::AddLanguageAction, &M::DeleteLanguageAction, nullptr, nullptr},
     nullptr,
     &M::ProjectTab,
     nullptr,
     [](TMainForm& Window, TTreeNode*) { Window.ShowProjectPage(); }},
    {FORM_GROUP_NODE,
     {&M::AddFormAction, nullptr, nullptr, nullptr},
     &M::FormGroupButtonsTab,
     &M::GroupTab,
     nullptr,
     CountChildren},
    {FORM_NODE,
     {nullptr, &M::DeleteFormAction, &M::MoveFormUpAction, &M::MoveFormDownAction},
     &M::FormButtonsTab,
     &M::FormTab,
     "Form",
     [](TMainForm& Window, TTreeNode*) { Window.ShowFormPage(); }},
    {TEXT_LIST_GROUP_NODE,
     {&M::AddTextListAction, nullptr, nullptr, nullptr},
     &M::TextListGroupButtonsTab,
     &M::GroupTab,
     nullptr,
     CountChildren},
    {TEXT_LIST_NODE,
     {&M::AddTextAction, &M::DeleteTextListAction, &M::MoveTextListUpAction,
      &M::MoveTextListDownAction},
     &M::TextListButtonsTab,
     &M::TextListTab,
     "Text List",
     [](TMainForm& Window, TTreeNode*) { Window.ShowTextListPage(); }},
    {MESSAGE_LIST_GROUP_NODE,
     {&M::AddMessageListAction, nullptr, nullptr, nullptr},
     &M::MessageListGroupButtonsTab,
     &M::GroupTab,
     nullptr,
     CountChildren},
    {MESSAGE_LIST_NODE,
     {&M::AddMessageAction, &M::DeleteMessageListAction, &M::MoveMessageListUpAction,
      &M::MoveMessageListDownAction},
     &M::MessageListButtonsTab,
     &M::MessageListTab,
     "Message List",
     [](TMainForm& Window, TTreeNode*) { Window.ShowMessageListPage(); }},
    {COMPONENT_GROUP_NODE,
     {&M::AddComponentAction, nullptr, nullptr, nullptr},
     &M::ComponentGroupButtonsTab,
     &M::GroupTab,
     nullptr,
     [](TMainForm& Window, TTreeNode*) {
       // A component group's count also tells how many of its components are new.
       Window.GroupCountEdit->SetText(Window.GetSelectedComponentGroupCount());
     }},
    {COMPONENT_NODE,
     {nullptr, &M::DeleteComponentAction, &M::MoveComponentUpAction, &M::MoveComponentDownAction},
     &M::ComponentButtonsTab,
     &M::ComponentTab,
     "Component",
     [](TMainForm& Window, TTreeNode*) { Window.ShowComponentPage(true); }},
    {TEXT_NODE,
     {&M::AddTextAction, &M::DeleteTextAction, &M::MoveTextUpAction, &M::MoveTextDownAction},
     &M::TextButtonsTab,
     &M::TextTab,
     "Text",
     [](TMainForm& Window, TTreeNode*) { Window.ShowTextPage(true); }},
    {MESSAGE_NODE,
     {&M::AddMessageAction, &M::DeleteMessageAction, &M::MoveMessageUpAction,
      &M::MoveMessageDownAction},
     &M::MessageButtonsTab,
     &M::MessageTab,
     "Message",
     [](TMainForm& Window, TTreeNode*) { Window.ShowMessagePage(); }},
    {IMAGE_LIST_NODE,
     {&M::AddImageAction, &M::DeleteImageAction, nullptr, nullptr},
     nullptr,
     &M::ImageListTab,
     nullptr,
     [](TMainForm& Window, TTreeNode*) { Window.ShowImageListPage(); }},
};

} // namespace

// A shortcut of 0 means no key. Rows share some actions (AddTextAction and AddMessageAction each
// sit in two rows), so an action may be cleared twice, which leaves it just as cleared.
void TMainForm::ClearShortCuts() {
  for (const TKindPage& Row : KindPages)
    for (TActionField Field : Row.Keys)
      if (Field != nullptr)
        (this->*Field)->SetShortCut(0);
}

std::string TMainForm::GetSelectedComponentGroupCount() {
  TTreeNode* Selected = ProjectView->GetSelected();
  REQUIRE(Selected != nullptr, "ProjectView->Selected!=NULL", "Nothing selected.",
          "TMainForm::GetSelectedComponentGroupCount");
  // Each child of the selected component group node is one component node, which the loop below
  // counts as new or not.
  const int Total = Selected->GetCount();
  int New = 0;
  for (int Index = 0; Index < Total; ++Index) {
    TTreeNode* Node = Selected->GetItem(Index);
    // The key of a new component is its form's ID, a colon and its own ID, the same
    // "Form:Component" form the link edit uses for a component of another form.
    if (MNewComponents.count(GetComponentForm(Node)->GetID() + ":" +
                             GetNodeComponent(Node)->GetID()) > 0)
      ++New;
  }
  // With no new components the count is the bare total, such as "7"; with 2 of 7 new it reads "2
  // new, 7 total".
  if (New < 1)
    return std::to_string(Total);
  return std::to_string(New) + " new, " + std::to_string(Total) + " total";
}

void TMainForm::UpdatePages() {
  // Short work at every move in the tree; a long picture read for the page
  // puts the hourglass on the screen itself.
  TBusyCursor Busy(TBusyWork::Short);
  // Taken before any page changes, since switching the active page can move or drop the keyboard
  // focus.
  const bool PageHadKeys = EditPages->ContainsControl(GetActiveControl());
  TTreeNode* Node = ProjectView->GetSelected();
  // A page is shown only when a node is selected, carries a data entry and a project is loaded;
  // otherwise the window falls back to the empty page below.
  if (Node != nullptr && Node->GetData() != nullptr && !MTranslationProject.IsNull()) {
    // Clearing all keys first takes them from the previous kind's actions before this kind's
    // actions get them.
    ClearShortCuts();
    TitleGradient->SetVisible(true);
    const int Kind = NodeEntry(Node).GetType();
    const auto Row = std::ranges::find_if(
        KindPages, [Kind](const TKindPage& Page) { return Page.Kind == Kind; });
    // A kind without a row keeps whatever button and edit pages were active and keeps no
    // shortcuts, since all were just cleared.
    if (Row == std::end(KindPages))
      TitleLabel->SetCaption(Node->GetText());
    else {
      for (std::size_t Key = 0; Key < std::size(KindKeys); ++Key)
        if (Row->Keys[Key] != nullptr)
          (this->*Row->Keys[Key])->SetShortCut(TextToShortCut(KindKeys[Key]));
      // Kinds whose row has no button column (the project and image lists) hide the whole column.
      ButtonPages->SetVisible(Row->Buttons != nullptr);
      if (Row->Buttons != nullptr)
        ButtonPages->SetActivePage(this->*Row->Buttons);
      TitleLabel->SetCaption(Row->Title != nullptr ? Row->Title : Node->GetText());
      EditPages->SetActivePage(this->*Row->Page);
      // The fill runs once its page is active, so the fields it sets are those on the page now
      // shown.
      Row->Fill(*this, Node);
    }
  } else {
    // With nothing to show, the title band, button column and title text go away and the empty
    // page takes the edit area.
    TitleGradient->SetVisible(false);
    EditPages->SetActivePage(EmptyTab);
    TitleLabel->SetCaption("");
    ButtonPages->SetVisible(false);
  }
  // Another item's page shows from its top, not where the last item's was
  // scrolled to (its top fields hidden); the same item's, filled again,
  // stays where the user scrolled it.
  void* Shown = Node != nullptr ? Node->GetData() : nullptr;
  // Nodes are told apart by their data pointer, so refilling the same item (after an edit, or a
  // click on the selected node) keeps its scroll position, while another item resets it.
  if (Shown != MShownNodeData) {
    MShownNodeData = Shown;
    TTabSheet* Page = EditPages->GetActivePage();
    // After scrolling to the top, a focused field on this page is brought back into view, so the
    // keyboard never sits on a field scrolled out of sight.
    Page->SetScrollPosition({0, 0});
    if (TWinControl* Active = GetActiveControl();
        Active != nullptr && Page->ContainsControl(Active))
      Page->ScrollInView(Active);
  }
  // Only a focus that was inside the edit pages before the switch is moved; a focus in the tree or
  // elsewhere is left alone.
  if (PageHadKeys)
    KeepKeysOnAField();
}

// A page without a field for the keyboard (a group's, the empty one) would
// hold it where nothing shows it and no key does anything: the tree, where
// the keys that changed the page came from, takes it.
void TMainForm::KeepKeysOnAField() {
  TWinControl* Active = GetActiveControl();
  // The focus counts as lost when it rests on the page control itself or on its active sheet
  // rather than on a field; the tree takes it only when it can receive focus.
  if ((Active == EditPages || Active == EditPages->GetActivePage()) && ProjectView->CanFocus())
    SetActiveControl(ProjectView);
}

void TMainForm::ProjectViewChange(TObject* /*Sender*/, TTreeNode* /*Node*/) {
  // Every selection change, by key or by mouse, rebuilds the page and the shortcuts.
  UpdatePages();
}

void TMainForm::ProjectViewClick(TObject* /*Sender*/) {
  // A click on the node already selected raises no change event, so the click refills its page as
  // well.
  UpdatePages();
}

void TMainForm::PagesChanging(TObject* /*Sender*/, bool& AllowChange) {
  // Only the window chooses the page, by the selected node.
  AllowChange = false;
}

// ---- Project, form, list and image pages -----------------------------------------

void TMainForm::ShowProjectPage() {
  TRACK("TMainForm::ShowProjectPage");
  EditSupport::TFillingGuard Filling(MFillingPage);
  const Translation::TTranslationProject& Project = *MTranslationProject;
  ProjectIDEdit->SetText(Project.GetID());
  ProjectLabelEdit->SetText(Shown(Project.GetLabel()));
  ProjectCommentEdit->SetText(Shown(Project.GetComment()));
  // Each fill resets the font colour of these edits to the normal text colour, so a colour set for
  // an earlier item does not carry over to this one.
  VersionEdit->GetFont()->SetColor(clWindowText);
  VersionEdit->SetText(std::to_string(Project.GetVersion()));
  BackVersionEdit->GetFont()->SetColor(clWindowText);
  BackVersionEdit->SetText(std::to_string(Project.GetBackVersion()));
  AutoIncVersionChk->SetChecked(Project.GetAutoIncVersion());
  TestFileEdit->GetFont()->SetColor(clWindowText);
  TestFileEdit->SetText(Shown(Project.GetTestFile()));
  // The item count is recomputed over the whole project each time the project page is shown.
  ProjectItemCountEdit->SetText(std::to_string(CountProjectItems()));
  DefaultLangEdit->SetText(Project.GetDefaultLanguage());
  UpdateLanguageList();
}

void TMainForm::ShowFormPage() {
  TRACK("TMainForm::ShowFormPage");
  EditSupport::TFillingGuard Filling(MFillingPage);
  Translation::TConstFormPointer Form = GetSelectedForm();
  FormIDEdit->GetFont()->SetColor(clWindowText);
  FormIDEdit->SetText(Form->GetID());
  FormLabelEdit->SetText(Shown(Form->GetLabel()));
  FormCaptionEdit->SetText(Shown(Form->GetCaption("")));
  FormCommentEdit->SetText(Shown(Form->GetComment()));
  // A form's image choices come from the form's own image list.
  FillImageCB(FormImageCB, Form->GetImageList(), Form->GetImage(), FormImage, FormPB);
}

void TMainForm::ShowTextListPage() {
  TRACK("TMainForm::ShowTextListPage");
  EditSupport::TFillingGuard Filling(MFillingPage);
  Translation::TConstTextListPointer List = GetSelectedTextList();
  TextListLabelEdit->SetText(Shown(List->GetLabel()));
  TextListItemCountEdit->SetText(std::to_string(List->Count()));
  TextListCommentEdit->SetText(Shown(List->GetComment()));
}

void TMainForm::ShowMessageListPage() {
  TRACK("TMainForm::ShowMessageListPage");
  EditSupport::TFillingGuard Filling(MFillingPage);
  Translation::TConstMessageListPointer List = GetSelectedMessageList();
  MessageListLabelEdit->SetText(Shown(List->GetLabel()));
  MessageListItemCountEdit->SetText(std::to_string(List->Count()));
  MessageListCommentEdit->SetText(Shown(List->GetComment()));
}

void TMainForm::ShowImageListPage() {
  TRACK("TMainForm::ShowImageListPage");
  EditSupport::TFillingGuard Filling(MFillingPage);
  Translation::TConstImageListPointer List = GetSelectedImageList();
  TStrings* Items = ImageListLB->GetItems();
  Items->BeginUpdate();
  // The list box is rebuilt with one entry per image, in the image list's order, so a list box
  // index is an image index.
  Items->Clear();
  for (int Index = 0; Index < List->Count(); ++Index)
    Items->Add(Shown(List->GetLabel(Index)));
  Items->EndUpdate();
  // The first image is selected when there is one; with an empty list no item is selected and
  // ShowSelectedImage clears the label and picture.
  if (Items->GetCount() > 0)
    ImageListLB->SetItemIndex(0);
  ShowSelectedImage();
}

void TMainForm::ShowSelectedImage() {
  TRACK("TMainForm::ShowSelectedImage");
  EditSupport::TFillingGuard Filling(MFillingPage);
  Translation::TConstImageListPointer List = GetSelectedImageList();
  const int Index = ImageListLB->GetItemIndex();
  if (Index < 0) {
    ImageLabelEdit->SetText("");
    ImageListImage->GetPicture()->SetGraphic(nullptr);
    return;
  }
  ImageLabelEdit->SetText(Shown(List->GetLabel(Index)));
  // CreateJPEGImage hands over a new picture; the unique_ptr deletes it when this function
  // returns.
  std::unique_ptr<TJPEGImage> Picture(CreateJPEGImage(List->GetImageData(Index)));
  // Only a picture with a width is set; a zero-width one clears the image instead.
  ImageListImage->GetPicture()->SetGraphic(Picture->GetWidth() > 0 ? Picture.get() : nullptr);
  Picture->PrepareDrawing();
}

// ---- Text and message pages -------------------------------------------------------

void TMainForm::ShowTextPage(bool UpdateLinkEdit) {
  TRACK("TMainForm::ShowTextPage");
  EditSupport::TFillingGuard Filling(MFillingPage);
  Translation::TConstTextPointer Text = GetSelectedText();
  TextIDEdit->GetFont()->SetColor(clWindowText);
  TextIDEdit->SetText(Text->GetID());
  // True refills the link edit from the stored link; false leaves the link edit with what the user
  // typed there.
  if (UpdateLinkEdit) {
    TextLinkEdit->GetFont()->SetColor(clWindowText);
    if (Text->HasLink()) {
      // The const project yields a const text pointer, which Text can hold; from here on Text is
      // the linked text, so every field below shows the link target's values.
      Text = std::as_const(*MTranslationProject).GetTextFromIDRef(Text->GetLink());
      TextLinkEdit->SetText(Text->GetID());
    } else
      TextLinkEdit->SetText("");
  } else if (Text->HasLink())
    Text = std::as_const(*MTranslationProject).GetTextFromIDRef(Text->GetLink());
  // Locking follows the selected text's own link, not the target's, since Text may now point at
  // the linked text.
  UpdateTextLinkState();
  TextLabelEdit->SetText(Shown(Text->GetLabel()));
  TextEnabledChk->SetChecked(Text->GetEnabled());
  TextTextEdit->SetText(Shown(Text->GetText("")));
  TextMultiLineChk->SetChecked(Text->GetMultiLine());
  TextCommentEdit->SetText(Shown(Text->GetComment()));
  // The image choices come from the list that owns the text whose values are shown, which is the
  // link target's list when linked.
  FillImageCB(TextImageCB, Text->GetOwnerTextList()->GetImageList(), Text->GetImage(), TextImage,
              TextPB);
}

void TMainForm::ShowMessagePage() {
  TRACK("TMainForm::ShowMessagePage");
  EditSupport::TFillingGuard Filling(MFillingPage);
  Translation::TMessagePointer Message = GetSelectedMessage();
  const Translation::TTranslationProject& Project = *MTranslationProject;
  MessageIDEdit->GetFont()->SetColor(clWindowText);
  MessageIDEdit->SetText(Message->GetID());
  MessageLabelEdit->SetText(Shown(Message->GetLabel()));
  MessageCommentEdit->SetText(Shown(Message->GetComment()));
  MessageNoteEdit->SetText(Shown(Message->GetNote("")));
  MessageTitleLinkEdit->GetFont()->SetColor(clWindowText);
  // Title and message text are linked separately, so a message can take its title from one message
  // and its text from another, or keep either of its own.
  if (Message->HasTitleLink()) {
    Translation::TConstMessagePointer Source = Project.GetMessageFromIDRef(Message->GetTitleLink());
    // The link edit shows the source message's ID, and the field beside it shows the source's
    // title.
    MessageTitleLinkEdit->SetText(Source->GetID());
    MessageTitleEdit->SetText(Shown(Source->GetTitle("")));
  } else {
    MessageTitleLinkEdit->SetText("");
    MessageTitleEdit->SetText(Shown(Message->GetTitle("")));
  }
  UpdateMessageTitleLinkState();
  MessageMessageLinkEdit->GetFont()->SetColor(clWindowText);
  if (Message->HasMessageLink()) {
    Translation::TConstMessagePointer Source =
        Project.GetMessageFromIDRef(Message->GetMessageLink());
    MessageMessageLinkEdit->SetText(Source->GetID());
    MessageMessageEdit->SetText(Shown(Source->GetMessage("")));
  } else {
    MessageMessageLinkEdit->SetText("");
    MessageMessageEdit->SetText(Shown(Message->GetMessage("")));
  }
  UpdateMessageMessageLinkState();
}

// ---- Component page -------------------------------------------------------------

void TMainForm::ShowComponentPage(bool UpdateLinkEdit) {
  TRACK("TMainForm::ShowComponentPage");
  EditSupport::TFillingGuard Filling(MFillingPage);
  Translation::TConstComponentPointer Component = GetSelectedComponent();
  const Translation::TTranslationProject& Project = *MTranslationProject;
  ComponentIDEdit->GetFont()->SetColor(clWindowText);
  ComponentIDEdit->SetText(Component->GetID());
  // As in ShowTextPage, true rewrites the link edit from the stored link and false keeps what the
  // user typed.
  if (UpdateLinkEdit) {
    ComponentLinkEdit->GetFont()->SetColor(clWindowText);
    if (Component->HasLink()) {
      Translation::TConstComponentPointer Linked =
          Project.GetComponentFromIDRef(Component->GetLink());
      Translation::TConstFormPointer LinkedForm = Linked->GetOwnerForm();
      // Forms are compared by IDRef: a link within the same form shows the bare component ID, and
      // one into another form shows "FormID:ComponentID".
      if (LinkedForm->GetIDRef() == Component->GetOwnerForm()->GetIDRef())
        ComponentLinkEdit->SetText(Linked->GetID());
      else
        ComponentLinkEdit->SetText(LinkedForm->GetID() + ":" + Linked->GetID());
      // From here on Component is the link target, so all fields below show its values.
      Component = Linked;
    } else
      ComponentLinkEdit->SetText("");
  } else if (Component->HasLink())
    Component = Project.GetComponentFromIDRef(Component->GetLink());
  // Locking reads the selected component, not the target now held in Component.
  UpdateComponentLinkState();
  ComponentLabelEdit->SetText(Shown(Component->GetLabel()));
  ComponentTypeCB->SetText(Component->GetType());
  ComponentEnabledChk->SetChecked(Component->GetEnabled());
  ComponentCaptionEdit->SetText(Shown(Component->GetCaption("")));
  ComponentShowCaptionChk->SetChecked(Component->GetShowCaption());
  ComponentMultiLineCaptionChk->SetChecked(Component->GetMultiLineCaption());
  HintUsesCaptionChk->SetChecked(Component->GetHintUsesCaption());
  // When the hint uses the caption, the hint field shows the caption and the show-hint box is
  // checked, whatever hint and show-hint value are stored.
  if (Component->GetHintUsesCaption()) {
    ComponentHintEdit->SetText(Shown(Component->GetCaption("")));
    ComponentShowHintChk->SetChecked(true);
  } else {
    ComponentHintEdit->SetText(Shown(Component->GetHint("")));
    ComponentShowHintChk->SetChecked(Component->GetShowHint());
  }
  ComponentCommentEdit->SetText(Shown(Component->GetComment()));
  // The image list is the one of the form owning the shown component, which is the target's form
  // when linked.
  FillImageCB(ComponentImageCB, Component->GetOwnerForm()->GetImageList(), Component->GetImage(),
              ComponentImage, ComponentPB);
}

// ---- What the pages show beside the item ---------------------------------------------

void TMainForm::UpdateLanguageList() {
  const Translation::TTranslationProject& Project = *MTranslationProject;
  TStrings* Items = LanguagesLB->GetItems();
  Items->BeginUpdate();
  Items->Clear();
  for (int Index = 0; Index < Project.LanguageCount(); ++Index)
    Items->Add(Shown(LanguageCodes::GetLanguageName(Project.GetLanguage(Index))));
  Items->EndUpdate();
  // Checks are set after EndUpdate, once all the items exist, by index in the project's language
  // order.
  for (int Index = 0; Index < Project.LanguageCount(); ++Index)
    LanguagesLB->SetChecked(Index, Project.IsLanguageSelected(Index));
  // The first language is selected when there is one; an empty list has no selection (-1).
  LanguagesLB->SetItemIndex(Items->GetCount() > 0 ? 0 : -1);
}

int TMainForm::CountProjectItems() {
  const Translation::TTranslationProject& Project = *MTranslationProject;
  int Count = 0;
  // The generic lambda serves both a form and the project, since both offer the same text list and
  // message list calls; each text counts once and each message twice.
  auto CountLists = [&Count](const auto& Owner) {
    for (int Index = 0; Index < Owner.TextListCount(); ++Index)
      Count += Owner.GetTextList(Index)->Count();
    for (int Index = 0; Index < Owner.MessageListCount(); ++Index)
      Count += 2 * Owner.GetMessageList(Index)->Count();
  };
  // A form counts 1 for a non-empty caption, and each enabled component 1 for a shown caption and
  // 1 for a shown hint. Example: a captioned form with 3 enabled components showing both, a text
  // list of 4 texts and a message list of 2 messages counts 1 + 6 + 4 + 4 = 15.
  for (int FormIndex = 0; FormIndex < Project.FormCount(); ++FormIndex) {
    Translation::TConstFormPointer Form = Project.GetForm(FormIndex);
    if (!Form->GetCaption("").empty())
      ++Count;
    for (int Index = 0; Index < Form->ComponentCount(); ++Index) {
      Translation::TConstComponentPointer Component = Form->GetComponent(Index);
      if (!Component->GetEnabled())
        continue;
      Count += Component->GetShowCaption() ? 1 : 0;
      Count += Component->GetShowHint() ? 1 : 0;
    }
    // The form pointer is dereferenced through operator-> so that the lambda receives the form
    // object itself.
    CountLists(*Form.operator->());
  }
  // The project's own lists, beside those of its forms, are counted last.
  CountLists(Project);
  return Count;
}

void TMainForm::FillImageCB(TComboBox* ComboBox, Translation::TConstImageListPointer ImageList,
                            int ImageID, TImage* Image, TPaintBox* PaintBox) {
  EditSupport::TFillingGuard Filling(MFillingPage);
  TStrings* Items = ComboBox->GetItems();
  Items->BeginUpdate();
  Items->Clear();
  // Entry 0 is the empty choice, so combo entry N + 1 stands for image index N.
  Items->Add("");
  for (int Index = 0; Index < ImageList->Count(); ++Index)
    Items->Add(Shown(ImageList->GetLabel(Index)));
  Items->EndUpdate();
  // No image is the empty first entry, chosen as the user chooses it, so
  // that it is shown and heard as such ("(none)" to a screen reader); an
  // image that the offered list does not hold is shown as no choice.
  int Entry = ImageID < 1 ? 0 : -1;
  for (int Index = 0; ImageID >= 1 && Index < ImageList->Count(); ++Index)
    if (ImageList->GetID(Index) == ImageID)
      Entry = Index + 1;
  ComboBox->SetItemIndex(Entry);
  UpdateImageCBSelection(ComboBox, ImageList, Image, PaintBox);
}

void TMainForm::UpdateImageCBSelection(TComboBox* ComboBox,
                                       Translation::TConstImageListPointer ImageList, TImage* Image,
                                       TPaintBox* PaintBox) {
  REQUIRE(Image != nullptr && PaintBox != nullptr, "Image!=NULL && PaintBox!=NULL",
          "Invalid paramter.", "TMainForm::UpdateImageCBSelection");
  // Image and paint box sit on the same spot, the paint box sized to the shown picture or to the
  // empty place.
  Image->SetLeft(5);
  Image->SetTop(5);
  PaintBox->SetLeft(5);
  PaintBox->SetTop(5);
  std::unique_ptr<TJPEGImage> Picture;
  // Entries 0 (empty choice) and -1 (none) load nothing; entry N reads image N - 1.
  if (ComboBox->GetItemIndex() > 0)
    Picture.reset(CreateJPEGImage(ImageList->GetImageData(ComboBox->GetItemIndex() - 1)));
  // A picture counts as shown only with both width and height above zero; a failed decode or empty
  // data lands in the empty branch.
  if (Picture && Picture->GetWidth() > 0 && Picture->GetHeight() > 0) {
    Image->GetPicture()->SetGraphic(Picture.get());
    // What takes long in the first drawing is done here, in the command's
    // own work, under its hourglass.
    Picture->PrepareDrawing();
    // The paint box takes the picture's exact size.
    PaintBox->SetWidth(Picture->GetWidth());
    PaintBox->SetHeight(Picture->GetHeight());
  } else {
    // No image, or bytes that are no picture: the empty 20 x 20 place.
    Image->GetPicture()->SetGraphic(nullptr);
    Image->SetWidth(20);
    Image->SetHeight(20);
    PaintBox->SetWidth(20);
    PaintBox->SetHeight(20);
  }
  // The paint box is redrawn for its new size.
  PaintBox->Invalidate();
  TellScreenshotPlace(PaintBox);
}

// The caller owns the returned picture and must delete it; it is returned even when decoding
// fails.
TJPEGImage* TMainForm::CreateJPEGImage(const Translation::TImageData& Data) {
  auto* Picture = new TJPEGImage;
  const std::int32_t Size = Data->GetSize();
  // A negative or zero size gives an empty buffer, and no bytes are read.
  std::vector<unsigned char> Bytes(static_cast<std::size_t>(Size > 0 ? Size : 0));
  if (!Bytes.empty())
    Data->Read(Bytes.data(), 0, Size);
  try {
    // Only EInvalidGraphic is caught; a picture whose bytes did not decode is returned undecoded.
    Picture->LoadFromBytes(Bytes.data(), Bytes.size());
  } catch (const EInvalidGraphic&) {
    // A screenshot whose bytes do not decode shows no picture; selecting its
    // item must not end the program.
  }
  return Picture;
}

// Called while filling the component page, after the link edit is set, so locks match the stored
// link.
void TMainForm::UpdateComponentLinkState() {
  Translation::TConstComponentPointer Component = GetSelectedComponent();
  const bool Linked = Component->HasLink();
  Lock(ComponentLabelEdit, Linked);
  Lock(ComponentCaptionEdit, Linked);
  Lock(ComponentCommentEdit, Linked);
  // The hint field is locked both for a linked component and for one whose hint is its caption,
  // since the field then shows the caption.
  Lock(ComponentHintEdit, Linked || Component->GetHintUsesCaption());
  // Controls without a read-only state are disabled instead of locked when the component is
  // linked.
  for (TControl* Control : std::initializer_list<TControl*>{
           ComponentTypeCB, ComponentEnabledChk, ComponentShowCaptionChk,
           ComponentMultiLineCaptionChk, HintUsesCaptionChk, ComponentImageCB})
    Control->SetEnabled(!Linked);
  // The show-hint box is only for an unlinked component with its own hint; otherwise it stays as
  // set by the fill.
  ComponentShowHintChk->SetEnabled(!Linked && !Component->GetHintUsesCaption());
}

void TMainForm::UpdateTextLinkState() {
  // Text fields are locked and the check boxes and image combo disabled while the selected text
  // has a link.
  const bool Linked = GetSelectedText()->HasLink();
  Lock(TextLabelEdit, Linked);
  Lock(TextTextEdit, Linked);
  Lock(TextCommentEdit, Linked);
  TextEnabledChk->SetEnabled(!Linked);
  TextMultiLineChk->SetEnabled(!Linked);
  TextImageCB->SetEnabled(!Linked);
}

void TMainForm::UpdateMessageTitleLinkState() {
  // Only the title field locks; the title link edit stays editable so the link can be changed or
  // removed.
  Lock(MessageTitleEdit, GetSelectedMessage()->HasTitleLink());
}

void TMainForm::UpdateMessageMessageLinkState() {
  // The message field locks on its own link, apart from the title's link.
  Lock(MessageMessageEdit, GetSelectedMessage()->HasMessageLink());
}

} // namespace Glossdesk
