// The design of the edit pages and of the button column beside the tree:
// every control with its place, its caption and the properties that matter.
// The change handlers of the fields come with the editing.
#include "Glossdesk/Forms/MainGUI.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Glossdesk {

using namespace ClassLib;

namespace {

// The size the pages are designed at; the fields stretch with the page.
constexpr int PageWidth = 480;
constexpr int PageHeight = 700;
// The least room a page lays its fields out in, about what it has in the
// window at the window's smallest size: a page shown smaller (a screen too
// small for the window, a large scale) scrolls instead of laying its
// fields over one another.
constexpr int PageMinWidth = 360;
constexpr int PageMinHeight = 600;
constexpr int Margin = 8;
constexpr int CaptionHeight = 16;
constexpr int EditHeight = 21;
constexpr int CheckHeight = 17;
// Below a row, before the next one.
constexpr int RowGap = 5;
// Below the image choice, before the screenshot.
constexpr int ImageChoiceGap = 7;
// The least height of a screenshot's box: enough of the picture to find a
// control on it and mark it. A page whose rows leave less at its least room
// takes more room and scrolls.
constexpr int ScreenshotMinHeight = 120;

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

// A check box of a row: where the form keeps it, its name, caption, left
// edge and width, and what a screen reader calls it where its caption alone
// does not tell it from another of the page (null: its caption).
struct TCheck {
  TCheckBox* TMainForm::*Field;
  const char* Name;
  const char* Text;
  int Left = Margin;
  int Width = 200;
  const char* Heard = nullptr;
};

// The rows of one page from the top down. Each row starts where the one
// above it ended, after the gap that one leaves below itself, so a row goes
// in without moving the numbers of the rows below it.
class TPageRows {
public:
  TPageRows(TMainForm& Form, TWinControl* Page, int Top = 4, int Width = PageWidth)
      : MForm(Form), MPage(Page), MTop(Top), MWidth(Width) {}

  // Where the next row starts.
  int Top() const { return MTop; }

  // A caption above the field of the next row, at the left of the page: the
  // label of the next field placed, which it names.
  TLabel* Caption(TLabel*& Field, const std::string& Name, const std::string& Text,
                  int GapBelow = 0) {
    Field = Create<TLabel>(&MForm, Name, MPage);
    Field->SetBounds(Margin, MTop, PageWidth - 2 * Margin, CaptionHeight);
    Field->SetCaption(Text);
    MTop += CaptionHeight + GapBelow;
    MCaption = Field;
    return Field;
  }

  // The caption above stands for Field, which is placed by hand.
  void Labels(TWinControl* Field) {
    if (MCaption != nullptr)
      MCaption->SetFocusControl(Field);
    MCaption = nullptr;
  }

  // Control as a row across the page (or the width given), stretching with
  // it; Right is the room left at its right.
  void Place(TControl* Control, int Height, int GapBelow = RowGap, int Right = Margin) {
    Control->SetBounds(Margin, MTop, MWidth - Margin - Right, Height);
    Control->SetAnchors({akLeft, akTop, akRight});
    MTop += Height + GapBelow;
    if (auto* Field = dynamic_cast<TWinControl*>(Control))
      Labels(Field);
  }

  // An edit field with the edit fields' pop-up menu.
  TEdit* Edit(TEdit*& Field, const std::string& Name, int GapBelow = RowGap) {
    Field = MakeEdit(Field, Name, MForm.EditPopupMenu);
    Place(Field, EditHeight, GapBelow);
    return Field;
  }

  // A count or a code the user reads only.
  TEdit* Display(TEdit*& Field, const std::string& Name) {
    Edit(Field, Name);
    Field->SetReadOnly(true);
    Field->SetColor(clBtnFace);
    Field->SetTabStop(false);
    return Field;
  }

  TRichEditEx* Rich(TRichEditEx*& Field, const std::string& Name, int Height,
                    int GapBelow = RowGap) {
    Place(MakeRich(Field, Name, MPage), Height, GapBelow);
    return Field;
  }

  // A link field, without pop-up menu, and its "..." button at its right.
  void Link(TEdit*& Field, const std::string& Name, TSpeedButton*& Button,
            const std::string& ButtonName, int GapBelow = RowGap) {
    const int Top = MTop;
    Place(MakeEdit(Field, Name, nullptr), EditHeight, GapBelow, Margin + 27);
    Field->SetText(" ");
    Button = Create<TSpeedButton>(&MForm, ButtonName, MPage);
    Button->SetBounds(PageWidth - Margin - 23, Top, 23, 21);
    Button->SetAnchors({akTop, akRight});
    Button->SetCaption("...");
    Button->SetHint(TMainForm::SelectLinkHint());
    Button->SetShowHint(true);
  }

  // Check boxes side by side.
  void Checks(std::initializer_list<TCheck> Boxes, int GapBelow = RowGap) {
    for (const TCheck& Box : Boxes) {
      TCheckBox*& Field = MForm.*Box.Field;
      Field = Create<TCheckBox>(&MForm, Box.Name, MPage);
      Field->SetBounds(Box.Left, MTop, Box.Width, CheckHeight);
      Field->SetCaption(Box.Text);
      if (Box.Heard != nullptr)
        Field->SetAccessibleName(Box.Heard);
    }
    MTop += CheckHeight + GapBelow;
  }

  // The choice of a screenshot, then the screenshot filling the page down
  // to its help lines (HelpLabels, next): a scroll box holding the picture
  // with the paint box laid over it.
  void Screenshot(TComboBox*& Choice, const std::string& ChoiceName, TScrollBox*& Box,
                  TImage*& Image, TPaintBox*& PaintBox, const std::string& Prefix,
                  const std::string& PaintBoxName) {
    Choice = Create<TComboBox>(&MForm, ChoiceName, MPage);
    Choice->SetStyle(csDropDownList);
    Place(Choice, EditHeight, ImageChoiceGap);
    Box = Create<TScrollBox>(&MForm, Prefix + "SB", MPage);
    Box->SetAccessibleName("Screenshot");
    Box->SetBounds(Margin, MTop, PageWidth - 2 * Margin, ScreenshotMinHeight);
    Box->SetAnchors({akLeft, akTop, akRight, akBottom});
    MScreenshot = Box;
    // The arrows and Enter set the highlight rectangle's corners.
    Box->SetWantedKeys(DLGC_WANTARROWS | DLGC_WANTRETURN);
    Image = Create<TImage>(&MForm, Prefix, Box);
    Image->SetBounds(5, 5, 20, 20);
    Image->SetAutoSize(true);
    PaintBox = Create<TPaintBox>(&MForm, PaintBoxName, Box);
    PaintBox->SetBounds(5, 5, 20, 20);
    PaintBox->SetCursor(crCross);
  }

  // The help lines below the screenshot, at the page's bottom: three on the
  // mouse, then the keys, each as high as its lines wrap at the page's least
  // width, which the page keeps room for below the screenshot's least
  // height.
  void HelpLabels(std::initializer_list<std::pair<TLabel**, const char*>> Fields,
                  TLabel*& KeysField, const std::string& KeysName) {
    const char* const Texts[] = {
        "Use left mouse button to set upper left corner in the highlight rectangle.",
        "Use right mouse button to set bottom right corner in the highlight rectangle.",
        "Press Ctrl key and click any mouse button to remove the highlight rectangle."};
    std::vector<TLabel*> Help;
    int Index = 0;
    for (const auto& [Field, Name] : Fields) {
      *Field = Create<TLabel>(&MForm, Name, MPage);
      (*Field)->SetCaption(Texts[Index++]);
      Help.push_back(*Field);
    }
    KeysField = Create<TLabel>(&MForm, KeysName, MPage);
    KeysField->SetCaption(
        "Keys: arrows move the cross (Shift: 10 pixels), Enter sets the upper left corner, "
        "Shift+Enter the bottom right one, Ctrl+Enter removes the rectangle.");
    Help.push_back(KeysField);
    auto* Sheet = dynamic_cast<TTabSheet*>(MPage);
    const int LeastWidth =
        (Sheet != nullptr ? Sheet->GetLeastClientWidth() : PageWidth) - 2 * Margin;
    // Whole lines, as the captions above stand.
    std::vector<int> Heights;
    int HelpHeight = 0;
    for (TLabel* Label : Help) {
      Label->SetAutoSize(false);
      Label->SetWordWrap(true);
      const int Line = std::max(Label->TextHeightAt(1 << 20), 1);
      Heights.push_back(std::max((Label->TextHeightAt(LeastWidth) + Line - 1) / Line, 1) *
                        CaptionHeight);
      HelpHeight += Heights.back();
    }
    // The page's least room holds the screenshot's least height over the
    // help. Where that is more than the page's designed height, the page is
    // laid out in that room, in which its anchors are measured: laid out in
    // less, the box would keep the difference less than its least height.
    int Bottom = PageHeight;
    if (MScreenshot != nullptr && Sheet != nullptr) {
      const TPoint Least = Sheet->GetMinContentSize();
      const int Room =
          std::max(Least.Y, MScreenshot->GetTop() + ScreenshotMinHeight + 8 + HelpHeight);
      Sheet->SetMinContentSize(Least.X, Room);
      Bottom = std::max(Bottom, Room);
    }
    const int HelpTop = Bottom - HelpHeight;
    int Top = HelpTop;
    for (std::size_t Each = 0; Each < Help.size(); ++Each) {
      Help[Each]->SetBounds(Margin, Top, PageWidth - 2 * Margin, Heights[Each]);
      Help[Each]->SetAnchors({akLeft, akRight, akBottom});
      Top += Heights[Each];
    }
    if (MScreenshot != nullptr)
      MScreenshot->SetHeight(HelpTop - 8 - MScreenshot->GetTop());
    MTop = PageHeight;
  }

  TEdit* MakeEdit(TEdit*& Field, const std::string& Name, TPopupMenu* Menu) {
    Field = Create<TEdit>(&MForm, Name, MPage);
    Field->SetPopupMenu(Menu);
    return Field;
  }

  TRichEditEx* MakeRich(TRichEditEx*& Field, const std::string& Name, TWinControl* Parent) {
    Field = Create<TRichEditEx>(&MForm, Name, Parent);
    Field->SetScrollBars(ssBoth);
    Field->SetPopupMenu(MForm.EditPopupMenu);
    return Field;
  }

private:
  TMainForm& MForm;
  TWinControl* MPage;
  int MTop;
  int MWidth;
  // The caption whose field comes next.
  TLabel* MCaption = nullptr;
  // The screenshot whose help lines come next.
  TScrollBox* MScreenshot = nullptr;
};

// A speed button bound to Action, with the picture of its kind.
void MakeButton(TMainForm& Form, TSpeedButton*& Field, const std::string& Name, TWinControl* Parent,
                TAction* Action, int Glyph, int Left, int Top) {
  Field = Create<TSpeedButton>(&Form, Name, Parent);
  Field->SetBounds(Left, Top, 23, 22);
  Field->SetAction(Action);
  Field->SetCaption(" ");
  Field->SetShowHint(true);
  TBitmap Bitmap;
  DrawButtonGlyph(Bitmap, Glyph);
  Field->SetGlyph(&Bitmap);
}

// The order in which Tab goes through a page's fields.
void TabOrder(std::initializer_list<TWinControl*> Controls) {
  int Index = 0;
  for (TWinControl* Control : Controls)
    Control->SetTabOrder(Index++);
}

} // namespace

void TMainForm::DesignPages() {
  for (TTabSheet* Tab : {TextTab, ComponentTab, ImageListTab, FormTab, GroupTab, ProjectTab,
                         TextListTab, MessageTab, MessageListTab, EmptyTab}) {
    Tab->SetBounds(0, 0, PageWidth, PageHeight);
    Tab->SetMinContentSize(PageMinWidth, PageMinHeight);
  }
  DesignButtonPages();
  DesignGroupPage();
  DesignProjectPage();
  DesignFormPage();
  DesignListPage(TextListTab, "TextList", TextListLabelLabel, TextListLabelEdit,
                 TextListItemCountLabel, TextListItemCountEdit, TextListCommentLabel,
                 TextListCommentEdit);
  DesignListPage(MessageListTab, "MessageList", MessageListLabelLabel, MessageListLabelEdit,
                 MessageListItemCountLabel, MessageListItemCountEdit, MessageListCommentLabel,
                 MessageListCommentEdit);
  // The message list's comment comes before its label.
  TabOrder({MessageListCommentEdit, MessageListLabelEdit, MessageListItemCountEdit});
  DesignImageListPage();
  DesignTextPage();
  DesignMessagePage();
  DesignComponentPage();
}

void TMainForm::DesignButtonPages() {
  struct TButtonRow {
    TSpeedButton* TMainForm::*Field;
    const char* Name;
    TAction* TMainForm::*Action;
    int Glyph;
  };
  // One tab per kind of node, its buttons from the top down.
  auto ButtonTab = [this](TTabSheet*& Tab, const std::string& Name,
                          std::initializer_list<TButtonRow> Rows) {
    Tab = Create<TTabSheet>(this, Name);
    Tab->SetPageControl(ButtonPages);
    int Top = 2;
    for (const TButtonRow& Row : Rows) {
      MakeButton(*this, this->*Row.Field, Row.Name, Tab, this->*Row.Action, Row.Glyph, 2, Top);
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
}

void TMainForm::DesignGroupPage() {
  TPageRows Rows(*this, GroupTab, 8);
  Rows.Caption(GroupInfoLabel, "GroupInfoLabel",
               "Use the button(s) to the left to add items to the group.", 16);
  Rows.Caption(GroupCountLabel, "GroupCountLabel", "Number of items in the group:");
  Rows.Display(GroupCountEdit, "GroupCountEdit");
}

void TMainForm::DesignProjectPage() {
  TPageRows Rows(*this, ProjectTab);
  Rows.Caption(ProjectIDLabel, "ProjectIDLabel", "Identifier:");
  Rows.Edit(ProjectIDEdit, "ProjectIDEdit")->SetMaxLength(64);
  Rows.Caption(ProjectLabelLabel, "ProjectLabelLabel", "Label:");
  Rows.Edit(ProjectLabelEdit, "ProjectLabelEdit");
  Rows.Caption(ProjectCommentLabel, "ProjectCommentLabel", "Comment:");
  Rows.Rich(ProjectCommentEdit, "ProjectCommentEdit", 80, 6);
  // The version and the back version side by side, each half of the row.
  VersionES = Create<THorizontalEqualSizer>(this, "VersionES", ProjectTab);
  Rows.Place(VersionES, 42, 4, 0);
  VersionES->SetBevelOuter(bvNone);
  VersionES->SetCaption("");
  auto VersionHalf = [this](TPanel*& Panel, const std::string& PanelName, TLabel*& Label,
                            const std::string& LabelName, const std::string& Text, TEdit*& Field,
                            const std::string& FieldName) {
    Panel = Create<TPanel>(this, PanelName, VersionES);
    Panel->SetBevelOuter(bvNone);
    Panel->SetCaption("");
    Label = Create<TLabel>(this, LabelName, Panel);
    Label->SetBounds(0, 0, 150, CaptionHeight);
    Label->SetCaption(Text);
    Field = Create<TEdit>(this, FieldName, Panel);
    Field->SetBounds(0, CaptionHeight, 200, EditHeight);
    Field->SetAnchors({akLeft, akTop, akRight});
    Field->SetPopupMenu(EditPopupMenu);
    Label->SetFocusControl(Field);
  };
  VersionHalf(VersionPanel, "VersionPanel", VersionLabel, "VersionLabel", "Version:", VersionEdit,
              "VersionEdit");
  VersionHalf(BackVersionPanel, "BackVersionPanel", BackVersionLabel, "BackVersionLabel",
              "Back Version:", BackVersionEdit, "BackVersionEdit");
  BackVersionPanel->SetLeft(240);
  Rows.Checks({{&TMainForm::AutoIncVersionChk, "AutoIncVersionChk",
                "Automatically increment version numbers", Margin, 300}});
  Rows.Caption(TestFileLabel, "TestFileLabel", "Test File:");
  Rows.Edit(TestFileEdit, "TestFileEdit");
  Rows.Caption(ProjectItemCountLabel, "ProjectItemCountLabel",
               "Number of text strings in the project:");
  Rows.Display(ProjectItemCountEdit, "ProjectItemCountEdit");
  Rows.Caption(DefaultLangLabel, "DefaultLangLabel", "Default Language:");
  Rows.Display(DefaultLangEdit, "DefaultLangEdit");
  Rows.Caption(LanguagesLabel, "LanguagesLabel", "Languages:");
  // The languages fill the page down to the line below them; their buttons
  // stand in a column at the right.
  const int Top = Rows.Top();
  LanguagesLB = Create<TCheckListBox>(this, "LanguagesLB", ProjectTab);
  LanguagesLB->SetBounds(Margin, Top, PageWidth - 2 * Margin - 28, PageHeight - 32 - Top);
  LanguagesLB->SetAnchors({akLeft, akTop, akRight, akBottom});
  Rows.Labels(LanguagesLB);
  const int ButtonLeft = PageWidth - Margin - 23;
  MakeButton(*this, SpeedButton1, "SpeedButton1", ProjectTab, AddLanguageAction, 0, ButtonLeft,
             Top);
  MakeButton(*this, SpeedButton2, "SpeedButton2", ProjectTab, DeleteLanguageAction, 1, ButtonLeft,
             Top + 24);
  MakeButton(*this, SelectChildrenBtn, "SelectChildrenBtn", ProjectTab, SelectAllLanguagesAction, 8,
             ButtonLeft, Top + 48);
  MakeButton(*this, DeselectChildrenBtn, "DeselectChildrenBtn", ProjectTab,
             DeselectAllLanguagesAction, 9, ButtonLeft, Top + 72);
  for (TSpeedButton* Side : {SpeedButton1, SpeedButton2, SelectChildrenBtn, DeselectChildrenBtn})
    Side->SetAnchors({akTop, akRight});
  Label4 = Create<TLabel>(this, "Label4", ProjectTab);
  Label4->SetBounds(Margin, PageHeight - 24, PageWidth - 2 * Margin, CaptionHeight);
  Label4->SetAnchors({akLeft, akBottom});
  Label4->SetCaption("Only checked languages will be included in the exported language DBs.");
  TabOrder({ProjectIDEdit, ProjectLabelEdit, ProjectCommentEdit, VersionES, AutoIncVersionChk,
            TestFileEdit, LanguagesLB, ProjectItemCountEdit, DefaultLangEdit});
}

void TMainForm::DesignFormPage() {
  TPageRows Rows(*this, FormTab);
  Rows.Caption(FormIDLabel, "FormIDLabel", "Identifier:");
  Rows.Edit(FormIDEdit, "FormIDEdit");
  Rows.Caption(FormLabelLabel, "FormLabelLabel", "Label:");
  Rows.Edit(FormLabelEdit, "FormLabelEdit");
  Rows.Caption(FormCaptionLabel, "FormCaptionLabel", "Caption:");
  Rows.Edit(FormCaptionEdit, "FormCaptionEdit");
  Rows.Caption(FormCommentLabel, "FormCommentLabel", "Comment:");
  Rows.Rich(FormCommentEdit, "FormCommentEdit", 70, 6);
  Rows.Caption(FormImageLabel, "FormImageLabel", "Image:");
  Rows.Screenshot(FormImageCB, "FormImageCB", FormImageSB, FormImage, FormPB, "FormImage",
                  "FormPB");
  Rows.HelpLabels({{&Label1, "Label1"}, {&Label2, "Label2"}, {&Label3, "Label3"}},
                  FormImageKeysLabel, "FormImageKeysLabel");
  TabOrder({FormIDEdit, FormLabelEdit, FormCaptionEdit, FormCommentEdit, FormImageCB, FormImageSB});
}

void TMainForm::DesignListPage(TTabSheet* Tab, const std::string& Prefix, TLabel*& LabelLabel,
                               TEdit*& LabelEdit, TLabel*& CountLabel, TEdit*& CountEdit,
                               TLabel*& CommentLabel, TRichEditEx*& CommentEdit) {
  TPageRows Rows(*this, Tab);
  Rows.Caption(LabelLabel, Prefix + "LabelLabel", "Label:");
  Rows.Edit(LabelEdit, Prefix + "LabelEdit");
  Rows.Caption(CountLabel, Prefix + "ItemCountLabel", "Number of items in the text list:");
  Rows.Display(CountEdit, Prefix + "ItemCountEdit");
  Rows.Caption(CommentLabel, Prefix + "CommentLabel", "Comment:");
  // The comment fills the rest of the page.
  Rows.Rich(CommentEdit, Prefix + "CommentEdit", PageHeight - 8 - Rows.Top());
  CommentEdit->SetAnchors({akLeft, akTop, akRight, akBottom});
  // The label first, then the comment.
  TabOrder({LabelEdit, CommentEdit, CountEdit});
}

void TMainForm::DesignImageListPage() {
  // The list of images above, the selected picture below, in the sizes of
  // 3 to 5; the buttons at the right.
  constexpr int ListHeight = 260;
  ImageListButtonPanel = Create<TPanel>(this, "ImageListButtonPanel", ImageListTab);
  ImageListButtonPanel->SetWidth(30);
  ImageListButtonPanel->SetAlign(alRight);
  ImageListButtonPanel->SetBevelOuter(bvNone);
  ImageListButtonPanel->SetCaption("");
  MakeButton(*this, AddImageBtn, "AddImageBtn", ImageListButtonPanel, AddImageAction, 0, 4, 4);
  MakeButton(*this, ReplaceImageBtn, "ReplaceImageBtn", ImageListButtonPanel, ReplaceImageAction, 7,
             4, 28);
  MakeButton(*this, DeleteImageBtn, "DeleteImageBtn", ImageListButtonPanel, DeleteImageAction, 1, 4,
             52);
  ImageListES = Create<TVerticalEqualSizer>(this, "ImageListES", ImageListTab);
  ImageListES->SetAlign(alClient);
  ImageListES->SetBevelOuter(bvNone);
  ImageListES->SetCaption("");
  ImageListPanel = Create<TRelativeSizePanel>(this, "ImageListPanel", ImageListES);
  ImageListPanel->SetRelativeSize(3);
  ImageListPanel->SetBevelOuter(bvNone);
  ImageListPanel->SetCaption("");
  ImageListPanel->SetBounds(0, 0, PageWidth - 30, ListHeight);
  ImageListImagePanel = Create<TRelativeSizePanel>(this, "ImageListImagePanel", ImageListES);
  ImageListImagePanel->SetRelativeSize(5);
  ImageListImagePanel->SetColor(clSilver);
  ImageListImagePanel->SetBorderWidth(10);
  ImageListImagePanel->SetBorderStyle(bsSingle);
  ImageListImagePanel->SetCaption("");
  ImageListImagePanel->SetBounds(0, ListHeight, PageWidth - 30, PageHeight - ListHeight);
  // In the list's panel: the list, then kept at the panel's bottom the
  // selected image's label and the caption of the picture below.
  TPageRows Rows(*this, ImageListPanel, 4, PageWidth - 30);
  Rows.Caption(ImageListLabel, "ImageListLabel", "Images:");
  ImageListLB = Create<TListBox>(this, "ImageListLB", ImageListPanel);
  Rows.Place(ImageListLB, ListHeight - 20 - 70, 4);
  ImageListLB->SetAnchors({akLeft, akTop, akRight, akBottom});
  Rows.Caption(ImageLabelLabel, "ImageLabelLabel", "Label:")->SetAnchors({akLeft, akBottom});
  Rows.Place(Rows.MakeEdit(ImageLabelEdit, "ImageLabelEdit", EditPopupMenu), EditHeight, 9);
  ImageLabelEdit->SetAnchors({akLeft, akRight, akBottom});
  Rows.Caption(ImageListImageLabel, "ImageListImageLabel", "Image:")
      ->SetAnchors({akLeft, akBottom});
  ImageListImage = Create<TImage>(this, "ImageListImage", ImageListImagePanel);
  // The caption above names the picture, which takes no keyboard.
  ImageListImage->SetAccessibleName(ImageListImageLabel->GetCaption());
  ImageListImage->SetAlign(alClient);
  ImageListImage->SetCenter(true);
  ImageListImage->SetProportional(true);
  TabOrder({ImageListLB, ImageLabelEdit});
}

void TMainForm::DesignTextPage() {
  TPageRows Rows(*this, TextTab);
  Rows.Caption(TextIDLabel, "TextIDLabel", "Identifier:");
  Rows.Edit(TextIDEdit, "TextIDEdit")->SetPopupMenu(IDEditPopupMenu);
  Rows.Caption(TextLabelLabel, "TextLabelLabel", "Label:");
  Rows.Edit(TextLabelEdit, "TextLabelEdit");
  Rows.Caption(TextLinkLabel, "TextLinkLabel", "Link:");
  Rows.Link(TextLinkEdit, "TextLinkEdit", SelectTextLinkBtn, "SelectTextLinkBtn", 7);
  Rows.Checks({{&TMainForm::TextEnabledChk, "TextEnabledChk", "Enabled"}});
  TextEnabledChk->SetChecked(true);
  Rows.Caption(TextTextLabel, "TextTextLabel", "Text:");
  Rows.Rich(TextTextEdit, "TextTextEdit", 70, 4);
  Rows.Checks({{&TMainForm::TextMultiLineChk, "TextMultiLineChk", "MultiLine"}});
  Rows.Caption(TextCommentLabel, "TextCommentLabel", "Comment:");
  Rows.Rich(TextCommentEdit, "TextCommentEdit", 60, 4);
  Rows.Caption(TextImageLabel, "TextImageLabel", "Image:");
  Rows.Screenshot(TextImageCB, "TextImageCB", TextImageSB, TextImage, TextPB, "TextImage",
                  "TextPB");
  Rows.HelpLabels({{&TextImageHelp1Label, "TextImageHelp1Label"},
                   {&TextImageHelp2Label, "TextImageHelp2Label"},
                   {&TextImage3HelpLabel, "TextImage3HelpLabel"}},
                  TextImageKeysLabel, "TextImageKeysLabel");
  TabOrder({TextIDEdit, TextLabelEdit, TextEnabledChk, TextTextEdit, TextMultiLineChk,
            TextCommentEdit, TextImageCB, TextImageSB, TextLinkEdit});
}

void TMainForm::DesignMessagePage() {
  TPageRows Rows(*this, MessageTab);
  Rows.Caption(MessageIDLabel, "MessageIDLabel", "Identifier:");
  Rows.Edit(MessageIDEdit, "MessageIDEdit")->SetPopupMenu(IDEditPopupMenu);
  Rows.Caption(MessageLabelLabel, "MessageLabelLabel", "Label:");
  Rows.Edit(MessageLabelEdit, "MessageLabelEdit");
  Rows.Caption(MessageTitleLinkLabel, "MessageTitleLinkLabel", "Title Link:");
  Rows.Link(MessageTitleLinkEdit, "MessageTitleLinkEdit", SelectMessageTitleLinkBtn,
            "SelectMessageTitleLinkBtn");
  // The page's two link buttons look alike: a screen reader tells them
  // apart.
  SelectMessageTitleLinkBtn->SetAccessibleName("Select title link");
  Rows.Caption(MessageTitleLabel, "MessageTitleLabel", "Title:");
  Rows.Edit(MessageTitleEdit, "MessageTitleEdit");
  Rows.Caption(MessageMessageLinkLabel, "MessageMessageLinkLabel", "Message Link:");
  Rows.Link(MessageMessageLinkEdit, "MessageMessageLinkEdit", SelectMessageMessageLinkBtn,
            "SelectMessageMessageLinkBtn");
  SelectMessageMessageLinkBtn->SetAccessibleName("Select message link");
  // The message, the translators' help and the note share the rest of the
  // page in thirds.
  const int Top = Rows.Top();
  MessageES = Create<TVerticalEqualSizer>(this, "MessageES", MessageTab);
  MessageES->SetBounds(0, Top, PageWidth, PageHeight - Top);
  MessageES->SetAnchors({akLeft, akTop, akRight, akBottom});
  MessageES->SetBevelOuter(bvNone);
  MessageES->SetCaption("");
  constexpr int ThirdHeight = 160;
  auto Third = [this, &Rows](TRelativeSizePanel*& Panel, const std::string& PanelName,
                             TLabel*& Label, const std::string& LabelName, const std::string& Text,
                             TRichEditEx*& Field, const std::string& FieldName, int Top) {
    Panel = Create<TRelativeSizePanel>(this, PanelName, MessageES);
    Panel->SetRelativeSize(1);
    Panel->SetBevelOuter(bvNone);
    Panel->SetCaption("");
    Panel->SetBounds(0, Top, PageWidth, ThirdHeight);
    Label = Create<TLabel>(this, LabelName, Panel);
    Label->SetBounds(Margin, 2, 200, CaptionHeight);
    Label->SetCaption(Text);
    Rows.MakeRich(Field, FieldName, Panel);
    Field->SetBounds(Margin, 18, PageWidth - 2 * Margin, ThirdHeight - 22);
    Field->SetAnchors({akLeft, akTop, akRight, akBottom});
    Label->SetFocusControl(Field);
  };
  Third(MessageMessagePanel, "MessageMessagePanel", MessageMessageLabel, "MessageMessageLabel",
        "Message:", MessageMessageEdit, "MessageMessageEdit", 0);
  Third(MessageCommentPanel, "MessageCommentPanel", MessageCommentLabel, "MessageCommentLabel",
        "Translation help:", MessageCommentEdit, "MessageCommentEdit", ThirdHeight);
  Third(MessageNotePanel, "MessageNotePanel", MessageNoteLabel, "MessageNoteLabel",
        "Note:", MessageNoteEdit, "MessageNoteEdit", 2 * ThirdHeight);
  TabOrder({MessageIDEdit, MessageLabelEdit, MessageTitleEdit, MessageES, MessageTitleLinkEdit,
            MessageMessageLinkEdit});
}

void TMainForm::DesignComponentPage() {
  TPageRows Rows(*this, ComponentTab);
  Rows.Caption(ComponentIDLabel, "ComponentIDLabel", "Identifier:");
  Rows.Edit(ComponentIDEdit, "ComponentIDEdit");
  Rows.Caption(ComponentLabelLabel, "ComponentLabelLabel", "Label:");
  Rows.Edit(ComponentLabelEdit, "ComponentLabelEdit");
  Rows.Caption(ComponentTypeLabel, "ComponentTypeLabel", "Type:");
  ComponentTypeCB = Create<TComboBox>(this, "ComponentTypeCB", ComponentTab);
  Rows.Place(ComponentTypeCB, EditHeight);
  ComponentTypeCB->SetPopupMenu(EditPopupMenu);
  for (const char* Type : {"TLabel", "TPanel", "TCheckBox", "TButton", "TAction", "TMenuItem"})
    ComponentTypeCB->GetItems()->Add(Type);
  Rows.Caption(ComponentLinkLabel, "ComponentLinkLabel", "Link:");
  Rows.Link(ComponentLinkEdit, "ComponentLinkEdit", SelectComponentLinkBtn,
            "SelectComponentLinkBtn", 7);
  Rows.Checks({{&TMainForm::ComponentEnabledChk, "ComponentEnabledChk", "Enabled"}}, 3);
  Rows.Caption(ComponentCaptionLabel, "ComponentCaptionLabel", "Caption:");
  Rows.Rich(ComponentCaptionEdit, "ComponentCaptionEdit", 50, 4);
  Rows.Checks({{&TMainForm::ComponentShowCaptionChk, "ComponentShowCaptionChk", "Show", Margin, 80,
                "Show caption"},
               {&TMainForm::ComponentMultiLineCaptionChk, "ComponentMultiLineCaptionChk",
                "MultiLine", 100, 100}},
              3);
  Rows.Caption(ComponentHintLabel, "ComponentHintLabel", "Hint:");
  Rows.Rich(ComponentHintEdit, "ComponentHintEdit", 50, 4);
  Rows.Checks(
      {{&TMainForm::ComponentShowHintChk, "ComponentShowHintChk", "Show", Margin, 80, "Show hint"},
       {&TMainForm::HintUsesCaptionChk, "HintUsesCaptionChk", "Hint uses caption", 100}},
      3);
  Rows.Caption(ComponentCommentLabel, "ComponentCommentLabel", "Comment:");
  Rows.Rich(ComponentCommentEdit, "ComponentCommentEdit", 50, 4);
  Rows.Caption(ComponentImageLabel, "ComponentImageLabel", "Image:");
  Rows.Screenshot(ComponentImageCB, "ComponentImageCB", ComponentImageSB, ComponentImage,
                  ComponentPB, "ComponentImage", "ComponentPB");
  Rows.HelpLabels({{&ComponentImageHelp1Label, "ComponentImageHelp1Label"},
                   {&ComponentImageHelp2Label, "ComponentImageHelp2Label"},
                   {&ComponentImage3HelpLabel, "ComponentImage3HelpLabel"}},
                  ComponentImageKeysLabel, "ComponentImageKeysLabel");
  TabOrder({ComponentIDEdit, ComponentLabelEdit, ComponentTypeCB, ComponentEnabledChk,
            ComponentCaptionEdit, ComponentShowCaptionChk, ComponentMultiLineCaptionChk,
            ComponentHintEdit, ComponentShowHintChk, ComponentCommentEdit, ComponentImageCB,
            ComponentImageSB, ComponentLinkEdit, HintUsesCaptionChk});
}

} // namespace Glossdesk
