// The common layout, drawing and candidate list of the link dialogs.
#include "Glossdesk/Forms/LinkSelection.h"

#include <type_traits>

#include "Glossdesk/Forms/SettingsNotice.h"
#include "Platform/ClassLib/Graphics.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

// A window: blue title bar, white client area.
const char WindowPicture[] = R"(/* XPM */
static char* Window[] = {
"19 17 5 1",
"  c None",
"k c #000000",
"b c #000080",
"w c #FFFFFF",
"g c #C0C0C0",
"                   ",
" kkkkkkkkkkkkkkkkk ",
" kbbbbbbbbbbbbbwbk ",
" kbbbbbbbbbbbbbbbk ",
" kgggggggggggggggk ",
" kgwwwwwwwwwwwwwgk ",
" kgwwwwwwwwwwwwwgk ",
" kgwwwwwwwwwwwwwgk ",
" kgwwwwwwwwwwwwwgk ",
" kgwwwwwwwwwwwwwgk ",
" kgwwwwwwwwwwwwwgk ",
" kgwwwwwwwwwwwwwgk ",
" kgwwwwwwwwwwwwwgk ",
" kgggggggggggggggk ",
" kkkkkkkkkkkkkkkkk ",
"                   ",
"                   "};
)";

// A component: a push button with a caption line.
const char ComponentPicture[] = R"(/* XPM */
static char* Component[] = {
"19 17 5 1",
"  c None",
"k c #000000",
"w c #FFFFFF",
"g c #C0C0C0",
"d c #808080",
"                   ",
"                   ",
"                   ",
"                   ",
"  wwwwwwwwwwwwwwk  ",
"  wggggggggggggdk  ",
"  wggggggggggggdk  ",
"  wgggkkkkkkgggdk  ",
"  wggggggggggggdk  ",
"  wggggggggggggdk  ",
"  wddddddddddddk   ",
"  kkkkkkkkkkkkkk   ",
"                   ",
"                   ",
"                   ",
"                   ",
"                   "};
)";

// A message box: a small window with a yellow sign.
const char MessagePicture[] = R"(/* XPM */
static char* Message[] = {
"19 17 6 1",
"  c None",
"k c #000000",
"b c #000080",
"w c #FFFFFF",
"y c #FFFF00",
"g c #C0C0C0",
"                   ",
" kkkkkkkkkkkkkkkkk ",
" kbbbbbbbbbbbbbbbk ",
" kgggggggggggggggk ",
" kgggggkgggggggggk ",
" kggggkykggggggggk ",
" kgggkyyykgkkkkkgk ",
" kgggkykykgggggggk ",
" kggkyykyykgkkkkgk ",
" kggkyyyyykggggggk ",
" kgkyyykyyykggggkk ",
" kgkkkkkkkkkgggggk ",
" kgggggggggggggggk ",
" kggggggkkkkkggggk ",
" kgggggggggggggggk ",
" kkkkkkkkkkkkkkkkk ",
"                   "};
)";

// A page of text.
const char TextPicture[] = R"(/* XPM */
static char* Text[] = {
"19 17 4 1",
"  c None",
"k c #000000",
"w c #FFFFFF",
"d c #808080",
"    kkkkkkkkkk     ",
"    kwwwwwwwwkk    ",
"    kwwwwwwwwkwk   ",
"    kwddddwwwkkkk  ",
"    kwwwwwwwwwwwk  ",
"    kwdddddddddwk  ",
"    kwwwwwwwwwwwk  ",
"    kwdddddddwwwk  ",
"    kwwwwwwwwwwwk  ",
"    kwddddddddwwk  ",
"    kwwwwwwwwwwwk  ",
"    kwdddddwwwwwk  ",
"    kwwwwwwwwwwwk  ",
"    kwddddddddwwk  ",
"    kwwwwwwwwwwwk  ",
"    kkkkkkkkkkkkk  ",
"                   "};
)";

// Looks up the XPM text for Picture and appends its graphic to Images, so the order of calls fixes
// each picture's index in the list. sizeof minus one leaves the raw string's terminating null out
// of the byte count given to LoadFromBytes.
void AddPicture(TImageList* Images, TLinkNodePicture Picture) {
  const char* Data = nullptr;
  std::size_t Size = 0;
  switch (Picture) {
  case lnpWindow:
    Data = WindowPicture;
    Size = sizeof(WindowPicture) - 1;
    break;
  case lnpComponent:
    Data = ComponentPicture;
    Size = sizeof(ComponentPicture) - 1;
    break;
  case lnpMessage:
    Data = MessagePicture;
    Size = sizeof(MessagePicture) - 1;
    break;
  case lnpText:
    Data = TextPicture;
    Size = sizeof(TextPicture) - 1;
    break;
  }
  TPicture Loaded;
  Loaded.LoadFromBytes(Data, Size);
  // The loaded graphic is passed on as a bitmap; Images was set to 19 x 17 by the caller before
  // any picture is added, the size every picture text here is drawn in.
  Images->Add(dynamic_cast<const TBitmap*>(Loaded.GetGraphic()));
}

// Makes a component owned by Form, which goes to the constructor, and names it. Only types derived
// from TControl also get Form as their parent; if constexpr keeps the SetParent call out of the
// code for the others, such as the image list, the application events and the state saver.
template <class T> T* Create(TForm* Form, const std::string& Name) {
  T* Component = new T(Form);
  Component->SetName(Name);
  if constexpr (std::is_base_of_v<TControl, T>)
    Component->SetParent(Form);
  return Component;
}

// The designed client area, and the margins and heights of the layout.
constexpr int ClientWidth = 361;
// The buttons' top, the detail boxes and the tree are all measured up from this height, so
// changing it moves the whole layout.
constexpr int ClientHeight = 457;
constexpr int Margin = 8;
constexpr int LabelHeight = 13;
constexpr int BoxHeight = 40;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

} // namespace

// Positions are built so each rests on the one before: the buttons from the bottom edge, the boxes
// upwards from the buttons, and the tree filling what is left between its label and the top box.
// The returned struct holds plain pointers to controls that Form owns.
TLinkFormControls DesignLinkForm(TForm* Form, const TLinkFormDesign& Design, TRegistryKey* Key) {
  TLinkFormControls Controls;
  Form->SetName(Design.FormName);
  Form->SetCaption(Design.Caption);
  Form->SetBorderStyle(bsSizeable);
  Form->SetBorderIcons({biSystemMenu});
  Form->SetPosition(poMainFormCenter);
  Form->SetScaled(false);
  Form->SetClientWidth(ClientWidth);
  Form->SetClientHeight(ClientHeight);

  // Made before the tree, which takes it as its image list further down; Design.Pictures decides
  // which picture gets index 0, 1 and so on.
  Controls.NodeImages = Create<TImageList>(Form, "NodeImages");
  Controls.NodeImages->SetWidth(19);
  Controls.NodeImages->SetHeight(17);
  for (TLinkNodePicture Picture : Design.Pictures)
    AddPicture(Controls.NodeImages, Picture);

  // 457 - 8 - 25 = 424, so both buttons start at 424 and end 8 pixels above the client bottom.
  const int ButtonTop = ClientHeight - Margin - ButtonHeight;
  Controls.OKBtn = Create<TButton>(Form, "OKBtn");
  // OK's left is 361 - 2 * (8 + 75) = 195, so it ends at 270 and leaves an 8-pixel gap before
  // Cancel at 361 - 8 - 75 = 278, which ends 8 pixels from the right edge.
  Controls.OKBtn->SetBounds(ClientWidth - 2 * (Margin + ButtonWidth), ButtonTop, ButtonWidth,
                            ButtonHeight);
  Controls.OKBtn->SetAnchors({akRight, akBottom});
  Controls.OKBtn->SetCaption("&OK");
  Controls.OKBtn->SetDefault(true);
  Controls.CancelBtn = Create<TButton>(Form, "CancelBtn");
  Controls.CancelBtn->SetBounds(ClientWidth - Margin - ButtonWidth, ButtonTop, ButtonWidth,
                                ButtonHeight);
  Controls.CancelBtn->SetAnchors({akRight, akBottom});
  Controls.CancelBtn->SetCaption("&Cancel");
  Controls.CancelBtn->SetCancel(true);
  // Only Cancel gets a modal result here; OK gets none in this function.
  Controls.CancelBtn->SetModalResult(mrCancel);

  // The boxes stand above the buttons, the last one lowest.
  const int BoxCount = static_cast<int>(Design.DetailBoxes.size());
  // Bottom is the lower edge of the next box to place: 424 - 8 = 416 to start with.
  int Bottom = ButtonTop - Margin;
  Controls.DetailLabels.resize(BoxCount);
  Controls.DetailBoxes.resize(BoxCount);
  // Walking from the last box to the first puts each box directly above the one placed before, so
  // Design's order reads top to bottom; the vectors were resized first so each Index can be stored
  // in place.
  for (int Index = BoxCount - 1; Index >= 0; --Index) {
    const TLinkFormDesign::TDetailBox& Detail = Design.DetailBoxes[Index];
    TRichEditEx* Box = Create<TRichEditEx>(Form, Detail.BoxName);
    Box->SetBounds(Margin, Bottom - BoxHeight, ClientWidth - 2 * Margin, BoxHeight);
    Box->SetAnchors({akLeft, akRight, akBottom});
    Box->SetReadOnly(true);
    Box->SetColor(clBtnFace);
    Box->SetPlainText(true);
    Box->SetScrollBars(ssVertical);
    TLabel* Label = Create<TLabel>(Form, Detail.LabelName);
    // The label sits 3 pixels above its box: with Bottom at 416 the box spans 376 to 416 and the
    // label 360 to 373.
    Label->SetBounds(Margin, Bottom - BoxHeight - 3 - LabelHeight, 200, LabelHeight);
    Label->SetAnchors({akLeft, akBottom});
    Label->SetCaption(Detail.LabelCaption);
    Label->SetFocusControl(Box);
    Controls.DetailBoxes[Index] = Box;
    Controls.DetailLabels[Index] = Label;
    // Each box with its label takes 40 + 3 + 13 + 4 = 60 pixels; after one box Bottom is 356,
    // after two 296.
    Bottom -= BoxHeight + 3 + LabelHeight + 4;
  }

  Controls.TreeLabel = Create<TLabel>(Form, Design.TreeLabelName);
  Controls.TreeLabel->SetBounds(Margin, Margin, 250, LabelHeight);
  Controls.TreeLabel->SetCaption(Design.TreeLabelCaption);
  // 8 + 13 + 3 = 24, just under the tree's label.
  const int TreeTop = Margin + LabelHeight + 3;
  Controls.Tree = Create<TTreeView>(Form, Design.TreeName);
  // The height is what the boxes left: with one box 356 - 24 = 332, with two 296 - 24 = 272.
  Controls.Tree->SetBounds(Margin, TreeTop, ClientWidth - 2 * Margin, Bottom - TreeTop);
  // Anchored on all four sides, the tree takes any change of size, while the boxes and buttons,
  // anchored to the bottom, move with the lower edge.
  Controls.Tree->SetAnchors({akLeft, akTop, akRight, akBottom});
  Controls.Tree->SetImages(Controls.NodeImages);
  Controls.Tree->SetIndent(22);
  Controls.Tree->SetReadOnly(true);
  // With HideSelection off, the chosen candidate stays highlighted while the focus is on OK or a
  // detail box.
  Controls.Tree->SetHideSelection(false);
  Controls.Tree->SetShowRoot(Design.ShowRoot);
  Controls.TreeLabel->SetFocusControl(Controls.Tree);

  // Tree, OK and Cancel take 0 to 2; the boxes follow from 3 in their top-to-bottom order.
  Controls.Tree->SetTabOrder(0);
  Controls.OKBtn->SetTabOrder(1);
  Controls.CancelBtn->SetTabOrder(2);
  for (int Index = 0; Index < BoxCount; ++Index)
    Controls.DetailBoxes[Index]->SetTabOrder(3 + Index);

  Controls.ApplicationEvents = Create<TApplicationEvents>(Form, "ApplicationEvents");

  Controls.FormStateSaver = Create<TFormStateSaver>(Form, "FormStateSaver");
  Controls.FormStateSaver->SetKey(Key);
  Controls.FormStateSaver->SetEnabled(true);
  Controls.FormStateSaver->SetMaximized(false);
  Controls.FormStateSaver->OnSaveError = &FormStateNotSaved;

  // The tree has the focus when the form first shows.
  Form->SetActiveControl(Controls.Tree);
  return Controls;
}

void ApplyCandidateFont(TCustomTreeView* Tree, TCustomDrawState State,
                        const TCandidateFacts& Facts) {
  // With no fact set the font stays as the tree set it, so plain candidates draw in the default
  // look.
  if (!Facts.InSet && !Facts.CurrentLink && !Facts.Off)
    return;
  TFont* Font = Tree->GetCanvas()->GetFont();
  // The colour changes only when the node is not drawn selected, so the selection colours stay
  // readable. Matching wins over disabled: a disabled candidate that matches is blue, not grey.
  if (!State.Contains(cdsSelected))
    Font->SetColor(Facts.InSet ? clBlue : Facts.Off ? clGray : clWindowText);
  // Styles are only added to the current ones, never removed. A disabled candidate that neither
  // matches nor is the target gets no style, only grey; an enabled one always gets bold.
  TFontStyles Style = Font->GetStyle();
  if (!Facts.Off)
    Style.Include(fsBold);
  else if (Facts.InSet || Facts.CurrentLink)
    Style.Include(fsItalic);
  Font->SetStyle(Style);
}

// std::map iterates in ascending key order, which gives the sorted list. Nodes go after any
// already in the tree, and Matching is not cleared: the matching nodes are added to what it holds.
void FillSortedCandidates(TTreeView* Tree, const std::map<std::string, int>& Candidates,
                          const std::function<bool(int IDRef)>& Matches, int CurrentLink,
                          std::set<TTreeNode*>& Matching) {
  TTreeNodes* Items = Tree->GetItems();
  // The additions are bracketed by BeginUpdate and EndUpdate so the tree does not redraw for each
  // node.
  Items->BeginUpdate();
  for (const auto& [ID, IDRef] : Candidates) {
    TTreeNode* Node = Items->AddObject(nullptr, ID, NodeData(IDRef));
    Node->SetImageIndex(0);
    Node->SetSelectedIndex(0);
    if (Matches(IDRef))
      Matching.insert(Node);
    // When several identifiers map to the IDRef equal to CurrentLink, the last one in identifier
    // order stays selected; when none does, the selection is left as it was.
    if (CurrentLink == IDRef)
      Tree->SetSelected(Node);
  }
  Items->EndUpdate();
  // Scrolling waits until EndUpdate, once all nodes are in place; with nothing selected nothing
  // scrolls.
  if (TTreeNode* Selected = Tree->GetSelected())
    Selected->MakeVisible();
}

// The level check keeps other nodes out: with candidates at level 1 under group nodes at level 0,
// selecting a group node gives null.
TTreeNode* SelectedCandidate(const TTreeView* Tree, int CandidateLevel) {
  TTreeNode* Node = Tree->GetSelected();
  return Node != nullptr && Node->GetLevel() == CandidateLevel ? Node : nullptr;
}

// Boxes and texts pair by index; a box without a text is emptied and texts beyond the last box are
// ignored, so three boxes with two texts leave the third box empty.
void ShowCandidateTexts(const std::vector<TRichEditEx*>& Boxes,
                        const std::vector<std::string>& Texts) {
  for (std::size_t Index = 0; Index < Boxes.size(); ++Index)
    Boxes[Index]->SetText(Index < Texts.size() ? Texts[Index] : std::string());
}

} // namespace Glossdesk
