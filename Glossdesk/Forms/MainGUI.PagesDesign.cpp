// The design of the edit pages and of the button column beside the tree:
// every control with its place, its caption and the properties that matter.
// The change handlers of the fields come with the editing.
#include "Glossdesk/Forms/MainGUI.h"

#include <initializer_list>
#include <utility>

namespace Glossdesk {

using namespace ClassLib;

namespace {

// The width the pages are designed at; the fields stretch with the page.
constexpr int PageWidth = 480;
constexpr int Margin = 8;

// The pictures of the buttons, 16 x 16: 0 add, 1 delete, 2 up, 3 down,
// 4 import, 5 export, 6 insert, 7 replace, 8 select all, 9 select none.
void DrawButtonGlyph(TBitmap& Bitmap, int Kind) {
  Bitmap.SetSize(16, 16);
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 16; ++X)
      Bitmap.SetPixel(X, Y, clFuchsia);
  auto Fill = [&Bitmap](int Left, int Top, int Right, int Bottom, TColor Color) {
    for (int Y = Top; Y <= Bottom; ++Y)
      for (int X = Left; X <= Right; ++X)
        Bitmap.SetPixel(X, Y, Color);
  };
  const TColor Green = RGB(40, 140, 60);
  const TColor Red = RGB(190, 40, 40);
  const TColor Blue = RGB(40, 80, 180);
  switch (Kind) {
  case 0:
    Fill(7, 2, 8, 13, Green);
    Fill(2, 7, 13, 8, Green);
    break;
  case 1:
    for (int I = 3; I <= 12; ++I) {
      Fill(I, I, I + 1, I, Red);
      Fill(15 - I - 1, I, 15 - I, I, Red);
    }
    break;
  case 2:
    for (int Row = 0; Row < 6; ++Row)
      Fill(7 - Row, 3 + Row, 8 + Row, 3 + Row, Blue);
    Fill(6, 9, 9, 13, Blue);
    break;
  case 3:
    Fill(6, 2, 9, 6, Blue);
    for (int Row = 0; Row < 6; ++Row)
      Fill(2 + Row, 7 + Row, 13 - Row, 7 + Row, Blue);
    break;
  case 4:
  case 5:
    Fill(2, 9, 13, 13, RGB(128, 128, 128));
    Fill(3, 10, 12, 12, clWhite);
    Fill(7, 1, 8, 8, Kind == 4 ? Green : Blue);
    Fill(5, Kind == 4 ? 6 : 2, 10, Kind == 4 ? 7 : 3, Kind == 4 ? Green : Blue);
    break;
  case 6:
    Fill(2, 2, 13, 4, RGB(128, 128, 128));
    Fill(2, 11, 13, 13, RGB(128, 128, 128));
    Fill(7, 5, 8, 10, Green);
    Fill(5, 7, 10, 8, Green);
    break;
  case 7:
    Fill(2, 2, 13, 13, RGB(150, 200, 240));
    Fill(3, 9, 12, 12, Green);
    break;
  default:
    Fill(2, 2, 13, 13, clBlack);
    Fill(3, 3, 12, 12, clWhite);
    if (Kind == 8) {
      Fill(5, 8, 6, 10, clBlack);
      Fill(7, 9, 8, 11, clBlack);
      Fill(9, 5, 10, 9, clBlack);
    }
    break;
  }
}

} // namespace

void TMainForm::DesignPages() {
  auto Glyph = [](TSpeedButton* Button, int Kind) {
    TBitmap Bitmap;
    DrawButtonGlyph(Bitmap, Kind);
    Button->SetGlyph(&Bitmap);
  };
  // A caption above its field, at the left of the page.
  auto Caption = [this](TLabel*& Field, const std::string& Name, TWinControl* Parent,
                        const std::string& Text, int Top) {
    Field = Create<TLabel>(this, Name, Parent);
    Field->SetBounds(Margin, Top, PageWidth - 2 * Margin, 16);
    Field->SetCaption(Text);
  };
  // A field across the page, stretching with it.
  auto Place = [](TControl* Control, int Top, int Height, int Right = Margin) {
    Control->SetBounds(Margin, Top, PageWidth - Margin - Right, Height);
    Control->SetAnchors({akLeft, akTop, akRight});
  };
  auto Edit = [this](TEdit*& Field, const std::string& Name, TWinControl* Parent,
                     TPopupMenu* Menu) {
    Field = Create<TEdit>(this, Name, Parent);
    Field->SetPopupMenu(Menu);
    return Field;
  };
  auto Rich = [this](TRichEditEx*& Field, const std::string& Name, TWinControl* Parent) {
    Field = Create<TRichEditEx>(this, Name, Parent);
    Field->SetScrollBars(ssBoth);
    Field->SetPopupMenu(EditPopupMenu);
    return Field;
  };
  // A count or a code the user reads only.
  auto Display = [](TEdit* Field) {
    Field->SetReadOnly(true);
    Field->SetColor(clBtnFace);
    Field->SetTabStop(false);
  };
  auto Check = [this](TCheckBox*& Field, const std::string& Name, TWinControl* Parent,
                      const std::string& Text, int Left, int Top) {
    Field = Create<TCheckBox>(this, Name, Parent);
    Field->SetBounds(Left, Top, 200, 17);
    Field->SetCaption(Text);
  };
  auto Button = [this, &Glyph](TSpeedButton*& Field, const std::string& Name, TWinControl* Parent,
                               TAction* Action, int Glyphs, int Left, int Top) {
    Field = Create<TSpeedButton>(this, Name, Parent);
    Field->SetBounds(Left, Top, 23, 22);
    Field->SetAction(Action);
    Field->SetCaption(" ");
    Field->SetShowHint(true);
    Glyph(Field, Glyphs);
  };
  auto LinkButton = [this](TSpeedButton*& Field, const std::string& Name, TWinControl* Parent,
                           int Top) {
    Field = Create<TSpeedButton>(this, Name, Parent);
    Field->SetBounds(PageWidth - Margin - 23, Top, 23, 21);
    Field->SetAnchors({akTop, akRight});
    Field->SetCaption("...");
    Field->SetHint(SelectLinkHint());
    Field->SetShowHint(true);
  };
  // Below the screenshot: three lines on the mouse, then the keys over two
  // lines that wrap with the page's width.
  constexpr int KeysHelpHeight = 30;
  constexpr int HelpHeight = 3 * 16 + KeysHelpHeight;
  auto HelpLabels = [this](TTabSheet* Tab,
                           std::initializer_list<std::pair<TLabel**, const char*>> Fields,
                           TLabel*& KeysField, const std::string& KeysName) {
    const char* const Texts[] = {
        "Use left mouse button to set upper left corner in the highlight rectangle.",
        "Use right mouse button to set bottom right corner in the highlight rectangle.",
        "Press Ctrl key and click any mouse button to remove the highlight rectangle."};
    int Index = 0;
    for (const auto& [Field, Name] : Fields) {
      *Field = Create<TLabel>(this, Name, Tab);
      (*Field)->SetBounds(Margin, 700 - HelpHeight + 16 * Index, PageWidth - 2 * Margin, 16);
      (*Field)->SetAnchors({akLeft, akBottom});
      (*Field)->SetCaption(Texts[Index++]);
    }
    KeysField = Create<TLabel>(this, KeysName, Tab);
    KeysField->SetAutoSize(false);
    KeysField->SetWordWrap(true);
    KeysField->SetBounds(Margin, 700 - KeysHelpHeight, PageWidth - 2 * Margin, KeysHelpHeight);
    KeysField->SetAnchors({akLeft, akRight, akBottom});
    KeysField->SetCaption(
        "Keys: arrows move the cross (Shift: 10 pixels), Enter sets the upper left corner, "
        "Shift+Enter the bottom right one, Ctrl+Enter removes the rectangle.");
  };
  // The screenshot area: a scroll box holding the picture with the paint box
  // laid over it.
  auto Screenshot = [this](TScrollBox*& Box, TImage*& Image, TPaintBox*& PaintBox,
                           const std::string& Prefix, const std::string& PaintBoxName,
                           TTabSheet* Tab, int Top) {
    Box = Create<TScrollBox>(this, Prefix + "SB", Tab);
    Box->SetBounds(Margin, Top, PageWidth - 2 * Margin, 700 - HelpHeight - 8 - Top);
    Box->SetAnchors({akLeft, akTop, akRight, akBottom});
    // The arrows and Enter set the highlight rectangle's corners.
    Box->SetWantedKeys(DLGC_WANTARROWS | DLGC_WANTRETURN);
    Image = Create<TImage>(this, Prefix, Box);
    Image->SetBounds(5, 5, 20, 20);
    Image->SetAutoSize(true);
    PaintBox = Create<TPaintBox>(this, PaintBoxName, Box);
    PaintBox->SetBounds(5, 5, 20, 20);
    PaintBox->SetCursor(crCross);
  };
  auto ImageCombo = [this](TComboBox*& Field, const std::string& Name, TWinControl* Parent) {
    Field = Create<TComboBox>(this, Name, Parent);
    Field->SetStyle(csDropDownList);
    return Field;
  };
  auto Order = [](std::initializer_list<TWinControl*> Controls) {
    int Index = 0;
    for (TWinControl* Control : Controls)
      Control->SetTabOrder(Index++);
  };
  for (TTabSheet* Tab : {TextTab, ComponentTab, ImageListTab, FormTab, GroupTab, ProjectTab,
                         TextListTab, MessageTab, MessageListTab, EmptyTab})
    Tab->SetBounds(0, 0, PageWidth, 700);

  // ---- Button column.
  struct TButtonRow {
    TSpeedButton* TMainForm::*Field;
    const char* Name;
    TAction* TMainForm::*Action;
    int Glyph;
  };
  auto ButtonTab = [this, &Button](TTabSheet*& Tab, const std::string& Name,
                                   std::initializer_list<TButtonRow> Rows) {
    Tab = Create<TTabSheet>(this, Name);
    Tab->SetPageControl(ButtonPages);
    int Top = 2;
    for (const TButtonRow& Row : Rows) {
      Button(this->*Row.Field, Row.Name, Tab, this->*Row.Action, Row.Glyph, 2, Top);
      Top += 24;
    }
  };
  using M = TMainForm;
  ButtonTab(TextListGroupButtonsTab, "TextListGroupButtonsTab",
            {{&M::AddTextListBtn, "AddTextListBtn", &M::AddTextListAction, 0},
             {&M::ImportTextListBtn, "ImportTextListBtn", &M::ImportTextListAction, 4}});
  ButtonTab(TextListButtonsTab, "TextListButtonsTab",
            {{&M::TextListAddTextBtn, "TextListAddTextBtn", &M::AddTextAction, 0},
             {&M::DeleteTextListBtn, "DeleteTextListBtn", &M::DeleteTextListAction, 1},
             {&M::MoveTextListUpBtn, "MoveTextListUpBtn", &M::MoveTextListUpAction, 2},
             {&M::MoveTextListDownBtn, "MoveTextListDownBtn", &M::MoveTextListDownAction, 3}});
  ButtonTab(TextButtonsTab, "TextButtonsTab",
            {{&M::TextAddTextBtn, "TextAddTextBtn", &M::AddTextAction, 0},
             {&M::InsertTextBtn, "InsertTextBtn", &M::InsertTextAction, 6},
             {&M::DeleteTxtBtn, "DeleteTxtBtn", &M::DeleteTextAction, 1},
             {&M::MoveTextUpBtn, "MoveTextUpBtn", &M::MoveTextUpAction, 2},
             {&M::MoveTextDownBtn, "MoveTextDownBtn", &M::MoveTextDownAction, 3}});
  ButtonTab(FormGroupButtonsTab, "FormGroupButtonsTab",
            {{&M::AddFormBtn, "AddFormBtn", &M::AddFormAction, 0},
             {&M::ImportFormsBtn, "ImportFormsBtn", &M::ImportFormsAction, 4},
             {&M::ImportCommonFormsBtn, "ImportCommonFormsBtn", &M::ImportCommonFormsAction, 4}});
  ButtonTab(FormButtonsTab, "FormButtonsTab",
            {{&M::DeleteFormBtn, "DeleteFormBtn", &M::DeleteFormAction, 1},
             {&M::MoveFormUpBtn, "MoveFormUpBtn", &M::MoveFormUpAction, 2},
             {&M::MoveFormDownBtn, "MoveFormDownBtn", &M::MoveFormDownAction, 3},
             {&M::ImportExludeListBtn, "ImportExludeListBtn", &M::ImportExcludeListAction, 4},
             {&M::ExportExludeListBtn, "ExportExludeListBtn", &M::ExportExcludeListAction, 5}});
  ButtonTab(ComponentGroupButtonsTab, "ComponentGroupButtonsTab",
            {{&M::AddComponentBtn, "AddComponentBtn", &M::AddComponentAction, 0}});
  ButtonTab(ComponentButtonsTab, "ComponentButtonsTab",
            {{&M::ComponentAddComponentBtn, "ComponentAddComponentBtn", &M::AddComponentAction, 0},
             {&M::DeleteComponentBtn, "DeleteComponentBtn", &M::DeleteComponentAction, 1},
             {&M::MoveComponentUpBtn, "MoveComponentUpBtn", &M::MoveComponentUpAction, 2},
             {&M::MoveComponentDownBtn, "MoveComponentDownBtn", &M::MoveComponentDownAction, 3}});
  ButtonTab(MessageListGroupButtonsTab, "MessageListGroupButtonsTab",
            {{&M::AddMessageListBtn, "AddMessageListBtn", &M::AddMessageListAction, 0}});
  ButtonTab(
      MessageListButtonsTab, "MessageListButtonsTab",
      {{&M::MessageListAddMessageBtn, "MessageListAddMessageBtn", &M::AddMessageAction, 0},
       {&M::DeleteMessageListBtn, "DeleteMessageListBtn", &M::DeleteMessageListAction, 1},
       {&M::MoveMessageListUpBtn, "MoveMessageListUpBtn", &M::MoveMessageListUpAction, 2},
       {&M::MoveMessageListDownBtn, "MoveMessageListDownBtn", &M::MoveMessageListDownAction, 3}});
  ButtonTab(MessageButtonsTab, "MessageButtonsTab",
            {{&M::MessageAddMessageBtn, "MessageAddMessageBtn", &M::AddMessageAction, 0},
             {&M::DeleteMessageBtn, "DeleteMessageBtn", &M::DeleteMessageAction, 1},
             {&M::MoveMessageUpBtn, "MoveMessageUpBtn", &M::MoveMessageUpAction, 2},
             {&M::MoveMessageDownBtn, "MoveMessageDownBtn", &M::MoveMessageDownAction, 3}});

  // ---- Group page.
  GroupInfoLabel = Create<TLabel>(this, "GroupInfoLabel", GroupTab);
  GroupInfoLabel->SetBounds(Margin, 8, PageWidth - 2 * Margin, 16);
  GroupInfoLabel->SetCaption("Use the button(s) to the left to add items to the group.");
  Caption(GroupCountLabel, "GroupCountLabel", GroupTab, "Number of items in the group:", 40);
  Place(Edit(GroupCountEdit, "GroupCountEdit", GroupTab, EditPopupMenu), 56, 21);
  Display(GroupCountEdit);

  // ---- Project page.
  Caption(ProjectIDLabel, "ProjectIDLabel", ProjectTab, "Identifier:", 4);
  Place(Edit(ProjectIDEdit, "ProjectIDEdit", ProjectTab, EditPopupMenu), 20, 21);
  ProjectIDEdit->SetMaxLength(64);
  Caption(ProjectLabelLabel, "ProjectLabelLabel", ProjectTab, "Label:", 46);
  Place(Edit(ProjectLabelEdit, "ProjectLabelEdit", ProjectTab, EditPopupMenu), 62, 21);
  Caption(ProjectCommentLabel, "ProjectCommentLabel", ProjectTab, "Comment:", 88);
  Place(Rich(ProjectCommentEdit, "ProjectCommentEdit", ProjectTab), 104, 80);
  VersionES = Create<THorizontalEqualSizer>(this, "VersionES", ProjectTab);
  Place(VersionES, 190, 42, 0);
  VersionES->SetBevelOuter(bvNone);
  VersionES->SetCaption("");
  auto VersionHalf = [this](TPanel*& Panel, const std::string& PanelName, TLabel*& Label,
                            const std::string& LabelName, const std::string& Text, TEdit*& Field,
                            const std::string& FieldName) {
    Panel = Create<TPanel>(this, PanelName, VersionES);
    Panel->SetBevelOuter(bvNone);
    Panel->SetCaption("");
    Label = Create<TLabel>(this, LabelName, Panel);
    Label->SetBounds(0, 0, 150, 16);
    Label->SetCaption(Text);
    Field = Create<TEdit>(this, FieldName, Panel);
    Field->SetBounds(0, 16, 200, 21);
    Field->SetAnchors({akLeft, akTop, akRight});
    Field->SetPopupMenu(EditPopupMenu);
  };
  VersionHalf(VersionPanel, "VersionPanel", VersionLabel, "VersionLabel", "Version:", VersionEdit,
              "VersionEdit");
  VersionHalf(BackVersionPanel, "BackVersionPanel", BackVersionLabel, "BackVersionLabel",
              "Back Version:", BackVersionEdit, "BackVersionEdit");
  BackVersionPanel->SetLeft(240);
  Check(AutoIncVersionChk, "AutoIncVersionChk", ProjectTab,
        "Automatically increment version numbers", Margin, 236);
  AutoIncVersionChk->SetWidth(300);
  Caption(TestFileLabel, "TestFileLabel", ProjectTab, "Test File:", 258);
  Place(Edit(TestFileEdit, "TestFileEdit", ProjectTab, EditPopupMenu), 274, 21);
  Caption(ProjectItemCountLabel, "ProjectItemCountLabel", ProjectTab,
          "Number of text strings in the project:", 300);
  Place(Edit(ProjectItemCountEdit, "ProjectItemCountEdit", ProjectTab, EditPopupMenu), 316, 21);
  Display(ProjectItemCountEdit);
  Caption(DefaultLangLabel, "DefaultLangLabel", ProjectTab, "Default Language:", 342);
  Place(Edit(DefaultLangEdit, "DefaultLangEdit", ProjectTab, EditPopupMenu), 358, 21);
  Display(DefaultLangEdit);
  Caption(LanguagesLabel, "LanguagesLabel", ProjectTab, "Languages:", 384);
  LanguagesLB = Create<TCheckListBox>(this, "LanguagesLB", ProjectTab);
  LanguagesLB->SetBounds(Margin, 400, PageWidth - 2 * Margin - 28, 700 - 32 - 400);
  LanguagesLB->SetAnchors({akLeft, akTop, akRight, akBottom});
  const int ButtonLeft = PageWidth - Margin - 23;
  Button(SpeedButton1, "SpeedButton1", ProjectTab, AddLanguageAction, 0, ButtonLeft, 400);
  Button(SpeedButton2, "SpeedButton2", ProjectTab, DeleteLanguageAction, 1, ButtonLeft, 424);
  Button(SelectChildrenBtn, "SelectChildrenBtn", ProjectTab, SelectAllLanguagesAction, 8,
         ButtonLeft, 448);
  Button(DeselectChildrenBtn, "DeselectChildrenBtn", ProjectTab, DeselectAllLanguagesAction, 9,
         ButtonLeft, 472);
  for (TSpeedButton* Side : {SpeedButton1, SpeedButton2, SelectChildrenBtn, DeselectChildrenBtn})
    Side->SetAnchors({akTop, akRight});
  Label4 = Create<TLabel>(this, "Label4", ProjectTab);
  Label4->SetBounds(Margin, 700 - 24, PageWidth - 2 * Margin, 16);
  Label4->SetAnchors({akLeft, akBottom});
  Label4->SetCaption("Only checked languages will be included in the exported language DBs.");
  Order({ProjectIDEdit, ProjectLabelEdit, ProjectCommentEdit, VersionES, AutoIncVersionChk,
         TestFileEdit, LanguagesLB, ProjectItemCountEdit, DefaultLangEdit});

  // ---- Form page.
  Caption(FormIDLabel, "FormIDLabel", FormTab, "Identifier:", 4);
  Place(Edit(FormIDEdit, "FormIDEdit", FormTab, EditPopupMenu), 20, 21);
  Caption(FormLabelLabel, "FormLabelLabel", FormTab, "Label:", 46);
  Place(Edit(FormLabelEdit, "FormLabelEdit", FormTab, EditPopupMenu), 62, 21);
  Caption(FormCaptionLabel, "FormCaptionLabel", FormTab, "Caption:", 88);
  Place(Edit(FormCaptionEdit, "FormCaptionEdit", FormTab, EditPopupMenu), 104, 21);
  Caption(FormCommentLabel, "FormCommentLabel", FormTab, "Comment:", 130);
  Place(Rich(FormCommentEdit, "FormCommentEdit", FormTab), 146, 70);
  Caption(FormImageLabel, "FormImageLabel", FormTab, "Image:", 222);
  Place(ImageCombo(FormImageCB, "FormImageCB", FormTab), 238, 21);
  Screenshot(FormImageSB, FormImage, FormPB, "FormImage", "FormPB", FormTab, 266);
  HelpLabels(FormTab, {{&Label1, "Label1"}, {&Label2, "Label2"}, {&Label3, "Label3"}},
             FormImageKeysLabel, "FormImageKeysLabel");
  Order({FormIDEdit, FormLabelEdit, FormCaptionEdit, FormCommentEdit, FormImageCB, FormImageSB});

  // ---- Text list and message list pages.
  Caption(TextListLabelLabel, "TextListLabelLabel", TextListTab, "Label:", 4);
  Place(Edit(TextListLabelEdit, "TextListLabelEdit", TextListTab, EditPopupMenu), 20, 21);
  Caption(TextListItemCountLabel, "TextListItemCountLabel", TextListTab,
          "Number of items in the text list:", 46);
  Place(Edit(TextListItemCountEdit, "TextListItemCountEdit", TextListTab, EditPopupMenu), 62, 21);
  Display(TextListItemCountEdit);
  Caption(TextListCommentLabel, "TextListCommentLabel", TextListTab, "Comment:", 88);
  Place(Rich(TextListCommentEdit, "TextListCommentEdit", TextListTab), 104, 700 - 8 - 104);
  TextListCommentEdit->SetAnchors({akLeft, akTop, akRight, akBottom});
  Order({TextListLabelEdit, TextListCommentEdit, TextListItemCountEdit});

  Caption(MessageListLabelLabel, "MessageListLabelLabel", MessageListTab, "Label:", 4);
  Place(Edit(MessageListLabelEdit, "MessageListLabelEdit", MessageListTab, EditPopupMenu), 20, 21);
  Caption(MessageListItemCountLabel, "MessageListItemCountLabel", MessageListTab,
          "Number of items in the text list:", 46);
  Place(Edit(MessageListItemCountEdit, "MessageListItemCountEdit", MessageListTab, EditPopupMenu),
        62, 21);
  Display(MessageListItemCountEdit);
  Caption(MessageListCommentLabel, "MessageListCommentLabel", MessageListTab, "Comment:", 88);
  Place(Rich(MessageListCommentEdit, "MessageListCommentEdit", MessageListTab), 104, 700 - 8 - 104);
  MessageListCommentEdit->SetAnchors({akLeft, akTop, akRight, akBottom});
  // The label first, then the comment, as on the text list's page.
  Order({MessageListLabelEdit, MessageListCommentEdit, MessageListItemCountEdit});

  // ---- Image list page.
  ImageListButtonPanel = Create<TPanel>(this, "ImageListButtonPanel", ImageListTab);
  ImageListButtonPanel->SetWidth(30);
  ImageListButtonPanel->SetAlign(alRight);
  ImageListButtonPanel->SetBevelOuter(bvNone);
  ImageListButtonPanel->SetCaption("");
  Button(AddImageBtn, "AddImageBtn", ImageListButtonPanel, AddImageAction, 0, 4, 4);
  Button(ReplaceImageBtn, "ReplaceImageBtn", ImageListButtonPanel, ReplaceImageAction, 7, 4, 28);
  Button(DeleteImageBtn, "DeleteImageBtn", ImageListButtonPanel, DeleteImageAction, 1, 4, 52);
  ImageListES = Create<TVerticalEqualSizer>(this, "ImageListES", ImageListTab);
  ImageListES->SetAlign(alClient);
  ImageListES->SetBevelOuter(bvNone);
  ImageListES->SetCaption("");
  ImageListPanel = Create<TRelativeSizePanel>(this, "ImageListPanel", ImageListES);
  ImageListPanel->SetRelativeSize(3);
  ImageListPanel->SetBevelOuter(bvNone);
  ImageListPanel->SetCaption("");
  ImageListPanel->SetBounds(0, 0, PageWidth - 30, 260);
  ImageListImagePanel = Create<TRelativeSizePanel>(this, "ImageListImagePanel", ImageListES);
  ImageListImagePanel->SetRelativeSize(5);
  ImageListImagePanel->SetColor(clSilver);
  ImageListImagePanel->SetBorderWidth(10);
  ImageListImagePanel->SetBorderStyle(bsSingle);
  ImageListImagePanel->SetCaption("");
  ImageListImagePanel->SetBounds(0, 260, PageWidth - 30, 440);
  Caption(ImageListLabel, "ImageListLabel", ImageListPanel, "Images:", 4);
  ImageListLB = Create<TListBox>(this, "ImageListLB", ImageListPanel);
  ImageListLB->SetBounds(Margin, 20, PageWidth - 30 - 2 * Margin, 260 - 20 - 70);
  ImageListLB->SetAnchors({akLeft, akTop, akRight, akBottom});
  Caption(ImageLabelLabel, "ImageLabelLabel", ImageListPanel, "Label:", 260 - 66);
  ImageLabelLabel->SetAnchors({akLeft, akBottom});
  Edit(ImageLabelEdit, "ImageLabelEdit", ImageListPanel, EditPopupMenu);
  ImageLabelEdit->SetBounds(Margin, 260 - 50, PageWidth - 30 - 2 * Margin, 21);
  ImageLabelEdit->SetAnchors({akLeft, akRight, akBottom});
  Caption(ImageListImageLabel, "ImageListImageLabel", ImageListPanel, "Image:", 260 - 20);
  ImageListImageLabel->SetAnchors({akLeft, akBottom});
  ImageListImage = Create<TImage>(this, "ImageListImage", ImageListImagePanel);
  ImageListImage->SetAlign(alClient);
  ImageListImage->SetCenter(true);
  ImageListImage->SetProportional(true);
  Order({ImageListLB, ImageLabelEdit});

  // ---- Text page.
  Caption(TextIDLabel, "TextIDLabel", TextTab, "Identifier:", 4);
  Place(Edit(TextIDEdit, "TextIDEdit", TextTab, IDEditPopupMenu), 20, 21);
  Caption(TextLabelLabel, "TextLabelLabel", TextTab, "Label:", 46);
  Place(Edit(TextLabelEdit, "TextLabelEdit", TextTab, EditPopupMenu), 62, 21);
  Caption(TextLinkLabel, "TextLinkLabel", TextTab, "Link:", 88);
  Place(Edit(TextLinkEdit, "TextLinkEdit", TextTab, nullptr), 104, 21, Margin + 27);
  TextLinkEdit->SetText(" ");
  LinkButton(SelectTextLinkBtn, "SelectTextLinkBtn", TextTab, 104);
  Check(TextEnabledChk, "TextEnabledChk", TextTab, "Enabled", Margin, 132);
  TextEnabledChk->SetChecked(true);
  Caption(TextTextLabel, "TextTextLabel", TextTab, "Text:", 154);
  Place(Rich(TextTextEdit, "TextTextEdit", TextTab), 170, 70);
  Check(TextMultiLineChk, "TextMultiLineChk", TextTab, "MultiLine", Margin, 244);
  Caption(TextCommentLabel, "TextCommentLabel", TextTab, "Comment:", 266);
  Place(Rich(TextCommentEdit, "TextCommentEdit", TextTab), 282, 60);
  Caption(TextImageLabel, "TextImageLabel", TextTab, "Image:", 346);
  Place(ImageCombo(TextImageCB, "TextImageCB", TextTab), 362, 21);
  Screenshot(TextImageSB, TextImage, TextPB, "TextImage", "TextPB", TextTab, 390);
  HelpLabels(TextTab,
             {{&TextImageHelp1Label, "TextImageHelp1Label"},
              {&TextImageHelp2Label, "TextImageHelp2Label"},
              {&TextImage3HelpLabel, "TextImage3HelpLabel"}},
             TextImageKeysLabel, "TextImageKeysLabel");
  Order({TextIDEdit, TextLabelEdit, TextEnabledChk, TextTextEdit, TextMultiLineChk, TextCommentEdit,
         TextImageCB, TextImageSB, TextLinkEdit});

  // ---- Message page.
  Caption(MessageIDLabel, "MessageIDLabel", MessageTab, "Identifier:", 4);
  Place(Edit(MessageIDEdit, "MessageIDEdit", MessageTab, IDEditPopupMenu), 20, 21);
  Caption(MessageLabelLabel, "MessageLabelLabel", MessageTab, "Label:", 46);
  Place(Edit(MessageLabelEdit, "MessageLabelEdit", MessageTab, EditPopupMenu), 62, 21);
  Caption(MessageTitleLinkLabel, "MessageTitleLinkLabel", MessageTab, "Title Link:", 88);
  Place(Edit(MessageTitleLinkEdit, "MessageTitleLinkEdit", MessageTab, nullptr), 104, 21,
        Margin + 27);
  MessageTitleLinkEdit->SetText(" ");
  LinkButton(SelectMessageTitleLinkBtn, "SelectMessageTitleLinkBtn", MessageTab, 104);
  Caption(MessageTitleLabel, "MessageTitleLabel", MessageTab, "Title:", 130);
  Place(Edit(MessageTitleEdit, "MessageTitleEdit", MessageTab, EditPopupMenu), 146, 21);
  Caption(MessageMessageLinkLabel, "MessageMessageLinkLabel", MessageTab, "Message Link:", 172);
  Place(Edit(MessageMessageLinkEdit, "MessageMessageLinkEdit", MessageTab, nullptr), 188, 21,
        Margin + 27);
  MessageMessageLinkEdit->SetText(" ");
  LinkButton(SelectMessageMessageLinkBtn, "SelectMessageMessageLinkBtn", MessageTab, 188);
  MessageES = Create<TVerticalEqualSizer>(this, "MessageES", MessageTab);
  MessageES->SetBounds(0, 214, PageWidth, 700 - 214);
  MessageES->SetAnchors({akLeft, akTop, akRight, akBottom});
  MessageES->SetBevelOuter(bvNone);
  MessageES->SetCaption("");
  auto Third = [this](TRelativeSizePanel*& Panel, const std::string& PanelName, TLabel*& Label,
                      const std::string& LabelName, const std::string& Text, TRichEditEx*& Field,
                      const std::string& FieldName, int Top, auto& Rich) {
    Panel = Create<TRelativeSizePanel>(this, PanelName, MessageES);
    Panel->SetRelativeSize(1);
    Panel->SetBevelOuter(bvNone);
    Panel->SetCaption("");
    Panel->SetBounds(0, Top, PageWidth, 160);
    Label = Create<TLabel>(this, LabelName, Panel);
    Label->SetBounds(Margin, 2, 200, 16);
    Label->SetCaption(Text);
    Rich(Field, FieldName, Panel);
    Field->SetBounds(Margin, 18, PageWidth - 2 * Margin, 160 - 22);
    Field->SetAnchors({akLeft, akTop, akRight, akBottom});
  };
  Third(MessageMessagePanel, "MessageMessagePanel", MessageMessageLabel, "MessageMessageLabel",
        "Message:", MessageMessageEdit, "MessageMessageEdit", 0, Rich);
  Third(MessageCommentPanel, "MessageCommentPanel", MessageCommentLabel, "MessageCommentLabel",
        "Translation help:", MessageCommentEdit, "MessageCommentEdit", 160, Rich);
  Third(MessageNotePanel, "MessageNotePanel", MessageNoteLabel, "MessageNoteLabel",
        "Note:", MessageNoteEdit, "MessageNoteEdit", 320, Rich);
  Order({MessageIDEdit, MessageLabelEdit, MessageTitleEdit, MessageES, MessageTitleLinkEdit,
         MessageMessageLinkEdit});

  // ---- Component page.
  Caption(ComponentIDLabel, "ComponentIDLabel", ComponentTab, "Identifier:", 4);
  Place(Edit(ComponentIDEdit, "ComponentIDEdit", ComponentTab, EditPopupMenu), 20, 21);
  Caption(ComponentLabelLabel, "ComponentLabelLabel", ComponentTab, "Label:", 46);
  Place(Edit(ComponentLabelEdit, "ComponentLabelEdit", ComponentTab, EditPopupMenu), 62, 21);
  Caption(ComponentTypeLabel, "ComponentTypeLabel", ComponentTab, "Type:", 88);
  ComponentTypeCB = Create<TComboBox>(this, "ComponentTypeCB", ComponentTab);
  Place(ComponentTypeCB, 104, 21);
  ComponentTypeCB->SetPopupMenu(EditPopupMenu);
  for (const char* Type : {"TLabel", "TPanel", "TCheckBox", "TButton", "TAction", "TMenuItem"})
    ComponentTypeCB->GetItems()->Add(Type);
  Caption(ComponentLinkLabel, "ComponentLinkLabel", ComponentTab, "Link:", 130);
  Place(Edit(ComponentLinkEdit, "ComponentLinkEdit", ComponentTab, nullptr), 146, 21, Margin + 27);
  ComponentLinkEdit->SetText(" ");
  LinkButton(SelectComponentLinkBtn, "SelectComponentLinkBtn", ComponentTab, 146);
  Check(ComponentEnabledChk, "ComponentEnabledChk", ComponentTab, "Enabled", Margin, 174);
  Caption(ComponentCaptionLabel, "ComponentCaptionLabel", ComponentTab, "Caption:", 194);
  Place(Rich(ComponentCaptionEdit, "ComponentCaptionEdit", ComponentTab), 210, 50);
  Check(ComponentShowCaptionChk, "ComponentShowCaptionChk", ComponentTab, "Show", Margin, 264);
  ComponentShowCaptionChk->SetWidth(80);
  Check(ComponentMultiLineCaptionChk, "ComponentMultiLineCaptionChk", ComponentTab, "MultiLine",
        100, 264);
  ComponentMultiLineCaptionChk->SetWidth(100);
  Caption(ComponentHintLabel, "ComponentHintLabel", ComponentTab, "Hint:", 284);
  Place(Rich(ComponentHintEdit, "ComponentHintEdit", ComponentTab), 300, 50);
  Check(ComponentShowHintChk, "ComponentShowHintChk", ComponentTab, "Show", Margin, 354);
  ComponentShowHintChk->SetWidth(80);
  Check(HintUsesCaptionChk, "HintUsesCaptionChk", ComponentTab, "Hint uses caption", 100, 354);
  Caption(ComponentCommentLabel, "ComponentCommentLabel", ComponentTab, "Comment:", 374);
  Place(Rich(ComponentCommentEdit, "ComponentCommentEdit", ComponentTab), 390, 50);
  Caption(ComponentImageLabel, "ComponentImageLabel", ComponentTab, "Image:", 444);
  Place(ImageCombo(ComponentImageCB, "ComponentImageCB", ComponentTab), 460, 21);
  Screenshot(ComponentImageSB, ComponentImage, ComponentPB, "ComponentImage", "ComponentPB",
             ComponentTab, 488);
  HelpLabels(ComponentTab,
             {{&ComponentImageHelp1Label, "ComponentImageHelp1Label"},
              {&ComponentImageHelp2Label, "ComponentImageHelp2Label"},
              {&ComponentImage3HelpLabel, "ComponentImage3HelpLabel"}},
             ComponentImageKeysLabel, "ComponentImageKeysLabel");
  Order({ComponentIDEdit, ComponentLabelEdit, ComponentTypeCB, ComponentEnabledChk,
         ComponentCaptionEdit, ComponentShowCaptionChk, ComponentMultiLineCaptionChk,
         ComponentHintEdit, ComponentShowHintChk, ComponentCommentEdit, ComponentImageCB,
         ComponentImageSB, ComponentLinkEdit, HintUsesCaptionChk});
}

} // namespace Glossdesk
