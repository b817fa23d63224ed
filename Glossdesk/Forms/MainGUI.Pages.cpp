// The page of the selected node: the button column, the edit page and the
// title follow the selection, and each page filler copies the selected item
// into its page. Filling sets the page-filling flag, so that the change
// events it raises store nothing.
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Forms/BusyCursor.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "Include/Cpp/Errors/FailureHooks.h"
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

// Saves the page-filling flag, sets it, and puts the saved value back, so a
// filling inside another leaves the flag set until the outer one ends.
class TFillingPage {
public:
  explicit TFillingPage(bool& Flag) : MFlag(Flag), MSaved(Flag) { MFlag = true; }
  ~TFillingPage() { MFlag = MSaved; }
  TFillingPage(const TFillingPage&) = delete;
  TFillingPage& operator=(const TFillingPage&) = delete;

private:
  bool& MFlag;
  bool MSaved;
};

std::string Shown(const std::string& ModelText) {
  return Unicode::UTF8ToAnsi(ModelText);
}

// Marks a field that a link fills: greyed and read-only, else editable.
template <class TField> void Lock(TField* Field, bool Locked) {
  Field->SetColor(Locked ? clBtnFace : clWindow);
  Field->SetReadOnly(Locked);
}

} // namespace

// ---- Switching ------------------------------------------------------------------

void TMainForm::ClearShortCuts() {
  TAction* const Actions[] = {
      AddFormAction,           DeleteFormAction,          MoveFormUpAction,
      MoveFormDownAction,      AddComponentAction,        DeleteComponentAction,
      MoveComponentUpAction,   MoveComponentDownAction,   AddTextListAction,
      DeleteTextListAction,    MoveTextListUpAction,      MoveTextListDownAction,
      AddTextAction,           DeleteTextAction,          MoveTextUpAction,
      MoveTextDownAction,      AddMessageListAction,      DeleteMessageListAction,
      MoveMessageListUpAction, MoveMessageListDownAction, AddMessageAction,
      DeleteMessageAction,     MoveMessageUpAction,       MoveMessageDownAction,
      AddImageAction,          DeleteImageAction,         AddLanguageAction,
      DeleteLanguageAction};
  for (TAction* Action : Actions)
    Action->SetShortCut(0);
}

std::string TMainForm::GetSelectedComponentGroupCount() {
  TTreeNode* Selected = ProjectView->GetSelected();
  if (Selected == nullptr)
    InvariantTest("ProjectView->Selected!=NULL", "Nothing selected.",
                  "TMainForm::GetSelectedComponentGroupCount", SOURCE_MODULE, __LINE__);
  const int Total = Selected->GetCount();
  int New = 0;
  for (int Index = 0; Index < Total; ++Index) {
    TTreeNode* Node = Selected->GetItem(Index);
    if (MNewComponents.count(GetComponentForm(Node)->GetID() + ":" +
                             GetNodeComponent(Node)->GetID()) > 0)
      ++New;
  }
  if (New < 1)
    return std::to_string(Total);
  return std::to_string(New) + " new, " + std::to_string(Total) + " total";
}

void TMainForm::UpdatePages() {
  TBusyCursor Busy;
  const bool PageHadKeys = EditPages->ContainsControl(GetActiveControl());
  TTreeNode* Node = ProjectView->GetSelected();
  if (Node != nullptr && Node->GetData() != nullptr && !MTranslationProject.IsNull()) {
    ClearShortCuts();
    TitleGradient->SetVisible(true);
    TitleLabel->SetCaption(Node->GetText());
    auto Keys = [](std::initializer_list<std::pair<TAction*, const char*>> Pairs) {
      for (const auto& [Action, Key] : Pairs)
        Action->SetShortCut(TextToShortCut(Key));
    };
    auto Buttons = [this](TTabSheet* Tab) {
      ButtonPages->SetVisible(Tab != nullptr);
      if (Tab != nullptr)
        ButtonPages->SetActivePage(Tab);
    };
    auto Group = [this](const std::string& Count) {
      GroupCountEdit->SetText(Count);
      EditPages->SetActivePage(GroupTab);
    };
    switch (NodeEntry(Node).GetType()) {
    case PROJECT_NODE:
      Keys({{AddLanguageAction, "Ctrl+I"}, {DeleteLanguageAction, "Ctrl+Del"}});
      Buttons(nullptr);
      EditPages->SetActivePage(ProjectTab);
      ShowProjectPage();
      break;
    case FORM_GROUP_NODE:
      Keys({{AddFormAction, "Ctrl+I"}});
      Buttons(FormGroupButtonsTab);
      Group(std::to_string(Node->GetCount()));
      break;
    case FORM_NODE:
      Keys({{DeleteFormAction, "Ctrl+Del"},
            {MoveFormUpAction, "Ctrl+Up"},
            {MoveFormDownAction, "Ctrl+Down"}});
      Buttons(FormButtonsTab);
      TitleLabel->SetCaption("Form");
      EditPages->SetActivePage(FormTab);
      ShowFormPage();
      break;
    case TEXT_LIST_GROUP_NODE:
      Keys({{AddTextListAction, "Ctrl+I"}});
      Buttons(TextListGroupButtonsTab);
      Group(std::to_string(Node->GetCount()));
      break;
    case TEXT_LIST_NODE:
      Keys({{AddTextAction, "Ctrl+I"},
            {DeleteTextListAction, "Ctrl+Del"},
            {MoveTextListUpAction, "Ctrl+Up"},
            {MoveTextListDownAction, "Ctrl+Down"}});
      Buttons(TextListButtonsTab);
      TitleLabel->SetCaption("Text List");
      EditPages->SetActivePage(TextListTab);
      ShowTextListPage();
      break;
    case MESSAGE_LIST_GROUP_NODE:
      Keys({{AddMessageListAction, "Ctrl+I"}});
      Buttons(MessageListGroupButtonsTab);
      Group(std::to_string(Node->GetCount()));
      break;
    case MESSAGE_LIST_NODE:
      Keys({{AddMessageAction, "Ctrl+I"},
            {DeleteMessageListAction, "Ctrl+Del"},
            {MoveMessageListUpAction, "Ctrl+Up"},
            {MoveMessageListDownAction, "Ctrl+Down"}});
      Buttons(MessageListButtonsTab);
      TitleLabel->SetCaption("Message List");
      EditPages->SetActivePage(MessageListTab);
      ShowMessageListPage();
      break;
    case COMPONENT_GROUP_NODE:
      Keys({{AddComponentAction, "Ctrl+I"}});
      Buttons(ComponentGroupButtonsTab);
      Group(GetSelectedComponentGroupCount());
      break;
    case COMPONENT_NODE:
      Keys({{DeleteComponentAction, "Ctrl+Del"},
            {MoveComponentUpAction, "Ctrl+Up"},
            {MoveComponentDownAction, "Ctrl+Down"}});
      Buttons(ComponentButtonsTab);
      TitleLabel->SetCaption("Component");
      EditPages->SetActivePage(ComponentTab);
      ShowComponentPage(true);
      break;
    case TEXT_NODE:
      Keys({{AddTextAction, "Ctrl+I"},
            {DeleteTextAction, "Ctrl+Del"},
            {MoveTextUpAction, "Ctrl+Up"},
            {MoveTextDownAction, "Ctrl+Down"}});
      Buttons(TextButtonsTab);
      TitleLabel->SetCaption("Text");
      EditPages->SetActivePage(TextTab);
      ShowTextPage(true);
      break;
    case MESSAGE_NODE:
      Keys({{AddMessageAction, "Ctrl+I"},
            {DeleteMessageAction, "Ctrl+Del"},
            {MoveMessageUpAction, "Ctrl+Up"},
            {MoveMessageDownAction, "Ctrl+Down"}});
      Buttons(MessageButtonsTab);
      TitleLabel->SetCaption("Message");
      EditPages->SetActivePage(MessageTab);
      ShowMessagePage();
      break;
    case IMAGE_LIST_NODE:
      Keys({{AddImageAction, "Ctrl+I"}, {DeleteImageAction, "Ctrl+Del"}});
      Buttons(nullptr);
      EditPages->SetActivePage(ImageListTab);
      ShowImageListPage();
      break;
    default:
      break;
    }
  } else {
    TitleGradient->SetVisible(false);
    EditPages->SetActivePage(EmptyTab);
    TitleLabel->SetCaption("");
    ButtonPages->SetVisible(false);
  }
  if (PageHadKeys)
    KeepKeysOnAField();
}

// A page without a field for the keyboard (a group's, the empty one) would
// hold it where nothing shows it and no key does anything: the tree, where
// the keys that changed the page came from, takes it.
void TMainForm::KeepKeysOnAField() {
  TWinControl* Active = GetActiveControl();
  if ((Active == EditPages || Active == EditPages->GetActivePage()) && ProjectView->CanFocus())
    SetActiveControl(ProjectView);
}

void TMainForm::ProjectViewChange(TObject* /*Sender*/, TTreeNode* /*Node*/) {
  UpdatePages();
}

void TMainForm::ProjectViewClick(TObject* /*Sender*/) {
  UpdatePages();
}

void TMainForm::PagesChanging(TObject* /*Sender*/, bool& AllowChange) {
  // Only the window chooses the page, by the selected node.
  AllowChange = false;
}

// ---- Project, form, list and image pages -----------------------------------------

void TMainForm::ShowProjectPage() {
  TRACK("TMainForm::ShowProjectPage");
  TFillingPage Filling(MFillingPage);
  const Translation::TTranslationProject& Project = *MTranslationProject;
  ProjectIDEdit->SetText(Project.GetID());
  ProjectLabelEdit->SetText(Shown(Project.GetLabel()));
  ProjectCommentEdit->SetText(Shown(Project.GetComment()));
  VersionEdit->GetFont()->SetColor(clWindowText);
  VersionEdit->SetText(std::to_string(Project.GetVersion()));
  BackVersionEdit->GetFont()->SetColor(clWindowText);
  BackVersionEdit->SetText(std::to_string(Project.GetBackVersion()));
  AutoIncVersionChk->SetChecked(Project.GetAutoIncVersion());
  TestFileEdit->GetFont()->SetColor(clWindowText);
  TestFileEdit->SetText(Shown(Project.GetTestFile()));
  ProjectItemCountEdit->SetText(std::to_string(CountProjectItems()));
  DefaultLangEdit->SetText(Project.GetDefaultLanguage());
  UpdateLanguageList();
}

void TMainForm::ShowFormPage() {
  TRACK("TMainForm::ShowFormPage");
  TFillingPage Filling(MFillingPage);
  Translation::TConstFormPointer Form = GetSelectedForm();
  FormIDEdit->GetFont()->SetColor(clWindowText);
  FormIDEdit->SetText(Form->GetID());
  FormLabelEdit->SetText(Shown(Form->GetLabel()));
  FormCaptionEdit->SetText(Shown(Form->GetCaption("")));
  FormCommentEdit->SetText(Shown(Form->GetComment()));
  FillImageCB(FormImageCB, Form->GetImageList(), Form->GetImage(), FormImage, FormPB);
}

void TMainForm::ShowTextListPage() {
  TRACK("TMainForm::ShowTextListPage");
  TFillingPage Filling(MFillingPage);
  Translation::TConstTextListPointer List = GetSelectedTextList();
  TextListLabelEdit->SetText(Shown(List->GetLabel()));
  TextListItemCountEdit->SetText(std::to_string(List->Count()));
  TextListCommentEdit->SetText(Shown(List->GetComment()));
}

void TMainForm::ShowMessageListPage() {
  TRACK("TMainForm::ShowMessageListPage");
  TFillingPage Filling(MFillingPage);
  Translation::TConstMessageListPointer List = GetSelectedMessageList();
  MessageListLabelEdit->SetText(Shown(List->GetLabel()));
  MessageListItemCountEdit->SetText(std::to_string(List->Count()));
  MessageListCommentEdit->SetText(Shown(List->GetComment()));
}

void TMainForm::ShowImageListPage() {
  TRACK("TMainForm::ShowImageListPage");
  TFillingPage Filling(MFillingPage);
  Translation::TConstImageListPointer List = GetSelectedImageList();
  TStrings* Items = ImageListLB->GetItems();
  Items->BeginUpdate();
  Items->Clear();
  for (int Index = 0; Index < List->Count(); ++Index)
    Items->Add(Shown(List->GetLabel(Index)));
  Items->EndUpdate();
  if (Items->GetCount() > 0)
    ImageListLB->SetItemIndex(0);
  ShowSelectedImage();
}

void TMainForm::ShowSelectedImage() {
  TRACK("TMainForm::ShowSelectedImage");
  TFillingPage Filling(MFillingPage);
  Translation::TConstImageListPointer List = GetSelectedImageList();
  const int Index = ImageListLB->GetItemIndex();
  if (Index < 0) {
    ImageLabelEdit->SetText("");
    ImageListImage->GetPicture()->SetGraphic(nullptr);
    return;
  }
  ImageLabelEdit->SetText(Shown(List->GetLabel(Index)));
  std::unique_ptr<TJPEGImage> Picture(CreateJPEGImage(List->GetImageData(Index)));
  ImageListImage->GetPicture()->SetGraphic(Picture->GetWidth() > 0 ? Picture.get() : nullptr);
}

// ---- Text and message pages -------------------------------------------------------

void TMainForm::ShowTextPage(bool UpdateLinkEdit) {
  TRACK("TMainForm::ShowTextPage");
  TFillingPage Filling(MFillingPage);
  Translation::TConstTextPointer Text = GetSelectedText();
  TextIDEdit->GetFont()->SetColor(clWindowText);
  TextIDEdit->SetText(Text->GetID());
  if (UpdateLinkEdit) {
    TextLinkEdit->GetFont()->SetColor(clWindowText);
    if (Text->HasLink()) {
      Text = std::as_const(*MTranslationProject).GetTextFromIDRef(Text->GetLink());
      TextLinkEdit->SetText(Text->GetID());
    } else
      TextLinkEdit->SetText("");
  } else if (Text->HasLink())
    Text = std::as_const(*MTranslationProject).GetTextFromIDRef(Text->GetLink());
  UpdateTextLinkState();
  TextLabelEdit->SetText(Shown(Text->GetLabel()));
  TextEnabledChk->SetChecked(Text->GetEnabled());
  TextTextEdit->SetText(Shown(Text->GetText("")));
  TextMultiLineChk->SetChecked(Text->GetMultiLine());
  TextCommentEdit->SetText(Shown(Text->GetComment()));
  FillImageCB(TextImageCB, Text->GetOwnerTextList()->GetImageList(), Text->GetImage(), TextImage,
              TextPB);
}

void TMainForm::ShowMessagePage() {
  TRACK("TMainForm::ShowMessagePage");
  TFillingPage Filling(MFillingPage);
  Translation::TMessagePointer Message = GetSelectedMessage();
  const Translation::TTranslationProject& Project = *MTranslationProject;
  MessageIDEdit->GetFont()->SetColor(clWindowText);
  MessageIDEdit->SetText(Message->GetID());
  MessageLabelEdit->SetText(Shown(Message->GetLabel()));
  MessageCommentEdit->SetText(Shown(Message->GetComment()));
  MessageNoteEdit->SetText(Shown(Message->GetNote("")));
  MessageTitleLinkEdit->GetFont()->SetColor(clWindowText);
  if (Message->HasTitleLink()) {
    Translation::TConstMessagePointer Source = Project.GetMessageFromIDRef(Message->GetTitleLink());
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
  TFillingPage Filling(MFillingPage);
  Translation::TConstComponentPointer Component = GetSelectedComponent();
  const Translation::TTranslationProject& Project = *MTranslationProject;
  ComponentIDEdit->GetFont()->SetColor(clWindowText);
  ComponentIDEdit->SetText(Component->GetID());
  if (UpdateLinkEdit) {
    ComponentLinkEdit->GetFont()->SetColor(clWindowText);
    if (Component->HasLink()) {
      Translation::TConstComponentPointer Linked =
          Project.GetComponentFromIDRef(Component->GetLink());
      Translation::TConstFormPointer LinkedForm = Linked->GetOwnerForm();
      if (LinkedForm->GetIDRef() == Component->GetOwnerForm()->GetIDRef())
        ComponentLinkEdit->SetText(Linked->GetID());
      else
        ComponentLinkEdit->SetText(LinkedForm->GetID() + ":" + Linked->GetID());
      Component = Linked;
    } else
      ComponentLinkEdit->SetText("");
  } else if (Component->HasLink())
    Component = Project.GetComponentFromIDRef(Component->GetLink());
  UpdateComponentLinkState();
  ComponentLabelEdit->SetText(Shown(Component->GetLabel()));
  ComponentTypeCB->SetText(Component->GetType());
  ComponentEnabledChk->SetChecked(Component->GetEnabled());
  ComponentCaptionEdit->SetText(Shown(Component->GetCaption("")));
  ComponentShowCaptionChk->SetChecked(Component->GetShowCaption());
  ComponentMultiLineCaptionChk->SetChecked(Component->GetMultiLineCaption());
  HintUsesCaptionChk->SetChecked(Component->GetHintUsesCaption());
  if (Component->GetHintUsesCaption()) {
    ComponentHintEdit->SetText(Shown(Component->GetCaption("")));
    ComponentShowHintChk->SetChecked(true);
  } else {
    ComponentHintEdit->SetText(Shown(Component->GetHint("")));
    ComponentShowHintChk->SetChecked(Component->GetShowHint());
  }
  ComponentCommentEdit->SetText(Shown(Component->GetComment()));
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
  for (int Index = 0; Index < Project.LanguageCount(); ++Index)
    LanguagesLB->SetChecked(Index, Project.IsLanguageSelected(Index));
  LanguagesLB->SetItemIndex(Items->GetCount() > 0 ? 0 : -1);
}

int TMainForm::CountProjectItems() {
  const Translation::TTranslationProject& Project = *MTranslationProject;
  int Count = 0;
  auto CountLists = [&Count](const auto& Owner) {
    for (int Index = 0; Index < Owner.TextListCount(); ++Index)
      Count += Owner.GetTextList(Index)->Count();
    for (int Index = 0; Index < Owner.MessageListCount(); ++Index)
      Count += 2 * Owner.GetMessageList(Index)->Count();
  };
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
    CountLists(*Form.operator->());
  }
  CountLists(Project);
  return Count;
}

void TMainForm::FillImageCB(TComboBox* ComboBox, Translation::TConstImageListPointer ImageList,
                            int ImageID, TImage* Image, TPaintBox* PaintBox) {
  TFillingPage Filling(MFillingPage);
  TStrings* Items = ComboBox->GetItems();
  Items->BeginUpdate();
  Items->Clear();
  Items->Add("");
  for (int Index = 0; Index < ImageList->Count(); ++Index)
    Items->Add(Shown(ImageList->GetLabel(Index)));
  Items->EndUpdate();
  // An image that the offered list does not hold is shown as no choice.
  int Entry = -1;
  for (int Index = 0; ImageID >= 1 && Index < ImageList->Count(); ++Index)
    if (ImageList->GetID(Index) == ImageID)
      Entry = Index + 1;
  ComboBox->SetItemIndex(Entry);
  UpdateImageCBSelection(ComboBox, ImageList, Image, PaintBox);
}

void TMainForm::UpdateImageCBSelection(TComboBox* ComboBox,
                                       Translation::TConstImageListPointer ImageList, TImage* Image,
                                       TPaintBox* PaintBox) {
  if (Image == nullptr || PaintBox == nullptr)
    InvariantTest("Image!=NULL && PaintBox!=NULL", "Invalid paramter.",
                  "TMainForm::UpdateImageCBSelection", SOURCE_MODULE, __LINE__);
  Image->SetLeft(5);
  Image->SetTop(5);
  PaintBox->SetLeft(5);
  PaintBox->SetTop(5);
  std::unique_ptr<TJPEGImage> Picture;
  if (ComboBox->GetItemIndex() > 0)
    Picture.reset(CreateJPEGImage(ImageList->GetImageData(ComboBox->GetItemIndex() - 1)));
  if (Picture && Picture->GetWidth() > 0 && Picture->GetHeight() > 0) {
    Image->GetPicture()->SetGraphic(Picture.get());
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
  PaintBox->Invalidate();
}

TJPEGImage* TMainForm::CreateJPEGImage(const Translation::TImageData& Data) {
  auto* Picture = new TJPEGImage;
  const std::int32_t Size = Data->GetSize();
  std::vector<unsigned char> Bytes(static_cast<std::size_t>(Size > 0 ? Size : 0));
  if (!Bytes.empty())
    Data->Read(Bytes.data(), 0, Size);
  try {
    Picture->LoadFromBytes(Bytes.data(), Bytes.size());
  } catch (const EInvalidGraphic&) {
    // A screenshot whose bytes do not decode shows no picture; selecting its
    // item must not end the program.
  }
  return Picture;
}

void TMainForm::UpdateComponentLinkState() {
  Translation::TConstComponentPointer Component = GetSelectedComponent();
  const bool Linked = Component->HasLink();
  Lock(ComponentLabelEdit, Linked);
  Lock(ComponentCaptionEdit, Linked);
  Lock(ComponentCommentEdit, Linked);
  Lock(ComponentHintEdit, Linked || Component->GetHintUsesCaption());
  for (TControl* Control : std::initializer_list<TControl*>{
           ComponentTypeCB, ComponentEnabledChk, ComponentShowCaptionChk,
           ComponentMultiLineCaptionChk, HintUsesCaptionChk, ComponentImageCB})
    Control->SetEnabled(!Linked);
  ComponentShowHintChk->SetEnabled(!Linked && !Component->GetHintUsesCaption());
}

void TMainForm::UpdateTextLinkState() {
  const bool Linked = GetSelectedText()->HasLink();
  Lock(TextLabelEdit, Linked);
  Lock(TextTextEdit, Linked);
  Lock(TextCommentEdit, Linked);
  TextEnabledChk->SetEnabled(!Linked);
  TextMultiLineChk->SetEnabled(!Linked);
  TextImageCB->SetEnabled(!Linked);
}

void TMainForm::UpdateMessageTitleLinkState() {
  Lock(MessageTitleEdit, GetSelectedMessage()->HasTitleLink());
}

void TMainForm::UpdateMessageMessageLinkState() {
  Lock(MessageMessageEdit, GetSelectedMessage()->HasMessageLink());
}

} // namespace Glossdesk
