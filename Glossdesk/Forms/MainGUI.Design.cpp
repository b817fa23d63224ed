// The main window's design: its controls, their properties and layout, the
// menus and the tool bar, and the handlers their events are bound to.
#include "Glossdesk/Forms/MainGUI.h"

#include <span>
#include <type_traits>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/SettingsNotice.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

// The action pictures, 19 x 17 pixels each, drawn from rows of letters: "."
// is the background (transparent), every other letter a colour.
struct TGlyph {
  // Seventeen row strings, top row first; MakeActionImages reads letters 0 to 18 of each, so every
  // row must hold at least 19 letters.
  const char* Rows[17];
};

// Maps a glyph letter to its pixel colour. Any letter not listed falls to clFuchsia, the mask
// colour, and so comes out transparent like the background; a new colour needs its own case here.
TColor GlyphColor(char Letter) {
  switch (Letter) {
  case 'k':
    return clBlack;
  case 'w':
    return clWhite;
  case 'y':
    return RGB(240, 200, 60);
  case 'b':
    return RGB(40, 80, 180);
  case 'g':
    return RGB(40, 140, 60);
  case 'r':
    return RGB(190, 40, 40);
  case 's':
    return RGB(128, 128, 128);
  default:
    return clFuchsia;
  }
}

// Index 0 New, 1 Open, 2 Save, 3 (unused), 4 Cut, 5 Copy, 6 Paste, 7 import
// translator's file, 8 export translator's file, 9 export language database,
// 10 search, 11 previous hit, 12 next hit, 13 previous node, 14 next node,
// 15 expand all.
const TGlyph Glyphs[] = {
    {{"...................", "....kkkkkkkk.......", "....kwwwwwwkk......", "....kwwwwwwkwk.....",
      "....kwwwwwwkkkk....", "....kwwwwwwwwwk....", "....kwwwwwwwwwk....", "....kwwwwwwwwwk....",
      "....kwwwwwwwwwk....", "....kwwwwwwwwwk....", "....kwwwwwwwwwk....", "....kwwwwwwwwwk....",
      "....kwwwwwwwwwk....", "....kwwwwwwwwwk....", "....kkkkkkkkkkk....", "...................",
      "..................."}},
    {{"...................", "...................", "...................", "..kkkkk............",
      ".kyyyyyk...........", ".kyyyyyykkkkkkk....", ".kyyyyyyyyyyyyk....", ".kyykkkkkkkkkkkkk..",
      ".kyykyyyyyyyyyyyk..", ".kykyyyyyyyyyyyk...", ".kykyyyyyyyyyyyk...", ".kkyyyyyyyyyyyk....",
      ".kkyyyyyyyyyyyk....", ".kkkkkkkkkkkkkk....", "...................", "...................",
      "..................."}},
    {{"...................", "..kkkkkkkkkkkkkk...", "..kbbkwwwwwwkbbk...", "..kbbkwwwwwwkbbk...",
      "..kbbkwwwwwwkbbk...", "..kbbkwwwwwwkbbk...", "..kbbbkkkkkkbbbk...", "..kbbbbbbbbbbbbk...",
      "..kbbkkkkkkkkbbk...", "..kbbkwwwwwwkbbk...", "..kbbkwwwwwwkbbk...", "..kbbkwwwwwwkbbk...",
      "..kbbkwwwwwwkbbk...", "..kkkkkkkkkkkkkk...", "...................", "...................",
      "..................."}},
    {{"...................", "...................", "...................", "...................",
      "...................", "...................", "...................", "...................",
      "...................", "...................", "...................", "...................",
      "...................", "...................", "...................", "...................",
      "..................."}},
    {{"...................", ".....k.....k.......", ".....k.....k.......", ".....k.....k.......",
      "......k...k........", "......k...k........", ".......k.k.........", "........k..........",
      ".......k.k.........", "......rrr.rrr......", ".....r...r...r.....", ".....r...r...r.....",
      ".....r...r...r.....", "......rrr.rrr......", "...................", "...................",
      "..................."}},
    {{"...................", "..kkkkkkk..........", "..kwwwwwk..........", "..kwkkkwk..........",
      "..kwwwwwkkkkkkk....", "..kwkkkwkwwwwwkk...", "..kwwwwwkwkkkwkwk..", "..kwkkkwkwwwwwkkkk.",
      "..kwwwwwkwkkkkwwk..", "..kkkkkkkwwwwwwwk..", "........kwkkkkkwk..", "........kwwwwwwwk..",
      "........kwkkkkkwk..", "........kwwwwwwwk..", "........kkkkkkkkk..", "...................",
      "..................."}},
    {{"...................", ".......kkk.........", "..kkkkkkwkkkkk.....", ".kyyyykwwwkyyyk....",
      ".kyyykkkkkkkyyk....", ".kyyyyyyyyyyyyk....", ".kyyyyykkkkkkkkk...", ".kyyyyykwwwwwwkwk..",
      ".kyyyyykwkkkkwkkkk.", ".kyyyyykwwwwwwwwwk.", ".kyyyyykwkkkkkkkwk.", ".kyyyyykwwwwwwwwwk.",
      ".kkkkkkkwkkkkkkkwk.", ".......kwwwwwwwwwk.", ".......kkkkkkkkkkk.", "...................",
      "..................."}},
    {{"...................", "........g..........", "........gg.........", "..ggggggggg........",
      "..ggggggggggg......", "..ggggggggg........", "........gg.kkkkkk..", "........g..kwwwwkk.",
      "...........kwwwwwk.", "...........kwkkkwk.", "...........kwwwwwk.", "...........kwkkkwk.",
      "...........kwwwwwk.", "...........kkkkkkk.", "...................", "...................",
      "..................."}},
    {{"...................", "..kkkkkk...........", "..kwwwwkk..........", "..kwwwwwk...g......",
      "..kwkkkwk...gg.....", "..kwwwwwkggggggg...", "..kwkkkwkgggggggg..", "..kwwwwwkggggggg...",
      "..kwkkkwk...gg.....", "..kwwwwwk...g......", "..kkkkkkk..........", "...................",
      "...................", "...................", "...................", "...................",
      "..................."}},
    {{"...................", "....kkkkkkkkkk.....", "...ksssssssssssk...", "...kkkkkkkkkkkkk...",
      "...ksssssssssssk...", "...ksssssssssssk...", "...kkkkkkkkkkkkk...", "...ksssssssssssk...",
      "...ksssssssssssk...", "...kkkkkkkkkkkkk...", "...ksssssssssssk...", "....kkkkkkkkkkk.rr.",
      "...............rrr.", "..............rrrrr", "...............rrr.", "................r..",
      "..................."}},
    {{"...................", "....kkkkk..........", "...kwwwwwk.........", "..kwwwwwwwk........",
      "..kwwwwwwwk........", "..kwwwwwwwk........", "..kwwwwwwwk........", "...kwwwwwk.........",
      "....kkkkkkk........", "..........kk.......", "...........kk......", "............kk.....",
      ".............kk....", "..............k....", "...................", "...................",
      "..................."}},
    {{"...................", "...................", "...........r.......", "..........rr.......",
      ".........rrr.......", "........rrrrrrrr...", ".......rrrrrrrrr...", "........rrrrrrrr...",
      ".........rrr.......", "..........rr.......", "...........r.......", "...................",
      "...................", "...................", "...................", "...................",
      "..................."}},
    {{"...................", "...................", ".......r...........", ".......rr..........",
      ".......rrr.........", "...rrrrrrrr........", "...rrrrrrrrr.......", "...rrrrrrrr........",
      ".......rrr.........", ".......rr..........", ".......r...........", "...................",
      "...................", "...................", "...................", "...................",
      "..................."}},
    {{"...................", ".........b.........", "........bbb........", ".......bbbbb.......",
      "......bbbbbbb......", ".....bbbbbbbbb.....", "........bbb........", "........bbb........",
      "........bbb........", "........bbb........", "........bbb........", "...................",
      "...................", "...................", "...................", "...................",
      "..................."}},
    {{"...................", "...................", "...................", "...................",
      "........bbb........", "........bbb........", "........bbb........", "........bbb........",
      "........bbb........", ".....bbbbbbbbb.....", "......bbbbbbb......", ".......bbbbb.......",
      "........bbb........", ".........b.........", "...................", "...................",
      "..................."}},
    {{"...................", "..kkkkk............", "..k...k............", "..k.k.kssssss......",
      "..k...k............", "..kkkkk............", "....s..............", "....s.kkkkk........",
      "....s.k...k........", "....sskk.kkssssss..", "......k...k........", "......kkkkk........",
      "...................", "...................", "...................", "...................",
      "..................."}},
};

// The node pictures, 19 x 17 pixels each, drawn from rectangles: 0 the
// project, 1 a closed folder, 2 an open folder, 3 a form, 4 a list, 5 an
// image list, 6 a component, 7 a text, 8 a message.
void DrawNodeImage(TBitmap& Bitmap, int Index) {
  // Draws a rectangle whose edges are both included: the outermost rows and columns get Line, the
  // inside Fill. Box(1, 3, 8, 6) thus covers columns 1 to 8 and rows 3 to 6, 32 pixels, of which
  // the 12 inner ones (columns 2 to 7, rows 4 and 5) take Fill. Passing the same colour twice
  // gives a solid block.
  auto Box = [&Bitmap](int Left, int Top, int Right, int Bottom, TColor Line, TColor Fill) {
    for (int Y = Top; Y <= Bottom; ++Y)
      for (int X = Left; X <= Right; ++X)
        Bitmap.SetPixel(X, Y, Y == Top || Y == Bottom || X == Left || X == Right ? Line : Fill);
  };
  // Grey lines standing for text, on every second row from Top: Lines(9, 9, 15, 15) paints rows 9,
  // 11, 13 and 15, columns 9 to 15. A Bottom that the step of two skips over is not drawn.
  auto Lines = [&Bitmap](int Left, int Top, int Right, int Bottom) {
    for (int Y = Top; Y <= Bottom; Y += 2)
      for (int X = Left; X <= Right; ++X)
        Bitmap.SetPixel(X, Y, RGB(128, 128, 128));
  };
  // A white box with a three-row blue title strip, rows Top to Top + 2, drawn over its upper
  // border.
  auto Window = [&Box](int Left, int Top, int Right, int Bottom) {
    Box(Left, Top, Right, Bottom, clBlack, clWhite);
    Box(Left, Top, Right, Top + 2, clBlack, RGB(40, 80, 180));
  };
  // Later boxes paint over earlier ones, so within each case the drawing order is the layering.
  // Every coordinate used stays inside the 19 x 17 bitmap, columns 0 to 18 and rows 0 to 16.
  const TColor Folder = RGB(240, 200, 60);
  // Pixels no box touches keep the colour the caller filled in, which DesignToolBar makes the mask
  // colour.
  switch (Index) {
  case 0:
    Window(1, 1, 15, 12);
    // Drawn after the window, so this sheet lies on top of the window's lower right part.
    Box(7, 6, 17, 16, clBlack, clWhite);
    Lines(9, 9, 15, 15);
    break;
  case 1:
    // The tab covers rows 3 to 6, but the body drawn next puts its top border on row 5 and its
    // fill on row 6, so only rows 3 and 4 of the tab stand above the folder.
    Box(1, 3, 8, 6, clBlack, Folder);
    Box(1, 5, 17, 15, clBlack, Folder);
    break;
  case 2:
    Box(1, 3, 8, 6, clBlack, Folder);
    Box(1, 5, 15, 15, clBlack, Folder);
    // The lighter flap is drawn last and reaches column 18, the bitmap's last column, so it covers
    // the lower part of the narrower body, which ends at column 15.
    Box(4, 9, 18, 15, clBlack, RGB(250, 225, 120));
    break;
  case 3:
    Window(1, 2, 17, 15);
    break;
  case 4:
    Window(1, 1, 13, 11);
    Box(5, 5, 17, 16, clBlack, clWhite);
    Lines(7, 8, 15, 14);
    break;
  case 5:
    Box(1, 2, 17, 15, clBlack, RGB(150, 200, 240));
    // Line and fill are the same here, so these two boxes are solid blocks over the light blue
    // frame.
    Box(2, 11, 16, 14, RGB(40, 140, 60), RGB(40, 140, 60));
    Box(12, 4, 14, 6, RGB(240, 200, 60), RGB(240, 200, 60));
    break;
  case 6:
    Box(6, 2, 12, 15, clBlack, RGB(128, 128, 128));
    Box(3, 5, 15, 12, clBlack, RGB(128, 128, 128));
    Box(7, 6, 11, 11, clBlack, clWhite);
    break;
  case 7:
    Box(3, 1, 15, 16, clBlack, clWhite);
    Lines(5, 4, 13, 14);
    break;
  // Index 8, and any index outside 0 to 8, draws the message picture.
  default:
    Window(1, 2, 17, 15);
    Box(6, 10, 12, 13, clBlack, RGB(200, 200, 200));
    break;
  }
}

} // namespace

// Turns each entry of Glyphs into a 19 x 17 bitmap and appends it to ActionImages, so an entry's
// position in Glyphs is its image index. The all-background entry 3 is still added, which keeps
// the later indexes in place. '.' maps to clFuchsia here, and AddMasked with that colour makes
// those pixels transparent. It must run after ActionImages exists.
void TMainForm::MakeActionImages() {
  for (const TGlyph& Glyph : Glyphs) {
    TBitmap Bitmap;
    Bitmap.SetSize(19, 17);
    for (int Y = 0; Y < 17; ++Y)
      for (int X = 0; X < 19; ++X) {
        // Rows are indexed first, then the column within the row.
        const char Letter = Glyph.Rows[Y][X];
        Bitmap.SetPixel(X, Y, Letter == '.' ? clFuchsia : GlyphColor(Letter));
      }
    ActionImages->AddMasked(&Bitmap, clFuchsia);
  }
}

namespace {

using M = TMainForm;
using TEntry = TActionEntry<TMainForm>;

// The menus and the tool bar as lists of actions, in their order; {} is a
// separator. The File menu's Reopen item, which the reopen list fills,
// stands between its two lists.
const TEntry FileItemsBeforeReopen[] = {{&M::NewAction}, {&M::OpenAction}};
// Begins with a separator, so a line parts the Reopen item from Save.
const TEntry FileItemsAfterReopen[] = {{},
                                       {&M::SaveAction},
                                       {&M::SaveAsAction},
                                       {},
                                       {&M::ExportTranslatorsFileAction},
                                       {&M::ImportTranslatorsFileAction},
                                       {},
                                       {&M::ExportLanguageDBAction},
                                       {},
                                       {&M::ExitAction}};
const TEntry EditItems[] = {
    {&M::SearchAction},       {&M::ClearSearchResultAction}, {},
    {&M::EditCutAction},      {&M::EditCopyAction},          {&M::EditPasteAction},
    {&M::EditSelectAllAction}};
const TEntry NavigationItems[] = {{&M::GoToNextNodeAction},
                                  {&M::GoToPreviousNodeAction},
                                  {},
                                  {&M::GoToNextSearchResultAction},
                                  {&M::GoToPreviousSearchResultAction}};
const TEntry ViewItems[] = {{&M::ExpandAllNodesAction},
                            {&M::CollapseAllNodesAction},
                            {},
                            {&M::ViewIdentifiersAction},
                            {&M::ViewLabelsAction}};
const TEntry HelpItems[] = {{&M::AboutAction}};
// The pop-up menu of the edit fields; the identifier fields' one adds a line
// and the upper-case switch.
const TEntry EditPopupItems[] = {
    {&M::EditCutAction}, {&M::EditCopyAction}, {&M::EditPasteAction}, {&M::EditSelectAllAction}};
// A list holding only a separator, so that AddActionItems can put one dividing line before the
// upper-case item in IDEditPopupMenu.
const TEntry Separator[] = {{}};
// Besides its action, each button entry carries a name for the button.
const TEntry ToolBarButtons[] = {
    {&M::NewAction, "NewBtn"},
    {&M::OpenAction, "OpenBtn"},
    {&M::SaveAction, "SaveBtn"},
    {},
    {&M::ImportTranslatorsFileAction, "ImportTranslatorsFileBtn"},
    {&M::ExportTranslatorsFileAction, "ExportTranslatorsFileBtn"},
    {},
    {&M::ExportLanguageDBAction, "ExportLangDBBtn"},
    {},
    {&M::SearchAction, "SearchBtn"},
    {},
    {&M::EditCutAction, "CutBtn"},
    {&M::EditCopyAction, "CopyBtn"},
    {&M::EditPasteAction, "PasteBtn"},
    {},
    {&M::ExpandAllNodesAction, "ExpandAllNodesBtn"},
    {},
    {&M::GoToPreviousSearchResultAction, "GoToPreviousSearchResultBtn"},
    {&M::GoToNextSearchResultAction, "GoToNextSearchResultBtn"}};

} // namespace

// Builds the main menu and both pop-up menus from the action lists above. The menus take their
// pictures from ActionImages and the entries name action fields of the form, so DesignToolBar,
// which makes both, must run first. Items appear in the order they are added.
void TMainForm::BuildMenus() {
  MainMenu = Create<TMainMenu>(this, "MainMenu");
  MainMenu->SetImages(ActionImages);
  // Creates one top-level menu owned by the form under Name, appends it to the menu bar and fills
  // it from Items; the & in a caption marks its keyboard accelerator letter.
  auto AddMenu = [this](TMenuItem*& Field, const std::string& Name, const std::string& Caption,
                        std::span<const TEntry> Items) {
    Field = Create<TMenuItem>(this, Name);
    Field->SetCaption(Caption);
    MainMenu->GetItems()->Add(Field);
    AddActionItems(this, Field, Items);
  };
  AddMenu(FileMItem, "FileMItem", "&File", FileItemsBeforeReopen);
  // The File menu is filled in three steps so the Reopen item lands between the two lists: the
  // first two actions, then this item, then the rest appended to the same FileMItem. No children
  // are added to this item here.
  ReopenMItem = Create<TMenuItem>(this, "ReopenMItem");
  ReopenMItem->SetCaption("Reopen");
  FileMItem->Add(ReopenMItem);
  AddActionItems(this, FileMItem, FileItemsAfterReopen);
  AddMenu(EditMItem, "EditMItem", "&Edit", EditItems);
  AddMenu(NavigationMItem, "NavigationMItem", "&Navigation", NavigationItems);
  AddMenu(ViewMItem, "ViewMItem", "&View", ViewItems);
  AddMenu(HelpMItem, "HelpMItem", "&Help", HelpItems);
  // Attached to the window only once all its menus are in place.
  SetMenu(MainMenu);

  EditPopupMenu = Create<TPopupMenu>(this, "EditPopupMenu");
  EditPopupMenu->SetImages(ActionImages);
  AddActionItems(this, EditPopupMenu->GetItems(), EditPopupItems);
  // The identifier fields' menu repeats the edit entries, so both pop-ups run the same actions.
  // After a separator it gets a plain menu item that is not an action entry.
  IDEditPopupMenu = Create<TPopupMenu>(this, "IDEditPopupMenu");
  IDEditPopupMenu->SetImages(ActionImages);
  AddActionItems(this, IDEditPopupMenu->GetItems(), EditPopupItems);
  AddActionItems(this, IDEditPopupMenu->GetItems(), Separator);
  UseUpperCaseUnderscoreIDsMItem = Create<TMenuItem>(this, "UseUpperCaseUnderscoreIDsMItem");
  UseUpperCaseUnderscoreIDsMItem->SetCaption("USE_UPPERCASE_UNDERSCORE_IDS");
  // Not an action entry, so its click is bound here through OnClick.
  UseUpperCaseUnderscoreIDsMItem->OnClick =
      Bind(this, &TMainForm::UseUpperCaseUnderscoreIDdsMItemClick);
  IDEditPopupMenu->GetItems()->Add(UseUpperCaseUnderscoreIDsMItem);
}

// Builds the whole window, and the order of calls matters. DesignToolBar makes the image lists and
// actions that the tree and BuildMenus use; DesignTreeAndSplitter makes SplitterAligner, the
// parent DesignEditPanel puts its panel on. The edit fields BindEditHandlers binds must already
// exist when it runs, so it comes after the page design, and SetActiveControl needs ProjectView.
void TMainForm::Design() {
  SetName("MainForm");
  SetCaption("Glossdesk");
  // The client area starts at 777 x 865; the constraints keep the user from shrinking the window
  // below 650 x 750.
  SetClientWidth(777);
  SetClientHeight(865);
  GetConstraints()->SetMinWidth(650);
  GetConstraints()->SetMinHeight(750);
  SetPosition(poScreenCenter);
  // Not scaled: sizes and positions stay in the pixels written here whatever the screen's font
  // scaling.
  SetScaled(false);
  OnClose = Bind(this, &TMainForm::FormClose);

  DesignToolBar();
  DesignTreeAndSplitter();
  DesignEditPanel();

  BuildMenus();
  DesignPages();
  BindEditHandlers();

  // The saver works with GlobalsModule's RegistryKey, and a failed save goes to FormStateNotSaved.
  FormStateSaver = Create<TFormStateSaver>(this, "FormStateSaver");
  FormStateSaver->SetKey(GlobalsModule->RegistryKey);
  FormStateSaver->SetEnabled(true);
  FormStateSaver->SetMaximized(false);
  FormStateSaver->OnSaveError = &FormStateNotSaved;

  ApplicationEvents = Create<TApplicationEvents>(this, "ApplicationEvents");
  // Exceptions that reach the application's event loop unhandled go to ApplicationEventsException.
  ApplicationEvents->OnException = Bind(this, &TMainForm::ApplicationEventsException);

  // The screenshots, their highlight rectangles and the links of the pages.
  BindImageEvents();
  BindLinkEvents();

  DesignFileDialogs();

  // Keyboard focus starts in the project tree.
  SetActiveControl(ProjectView);
}

// The pictures of the actions and of the tree nodes, the actions, and the
// tool bar above everything.
void TMainForm::DesignToolBar() {
  // Both image lists hold 19 x 17 pictures, the size every glyph and node bitmap is drawn at; the
  // list size and the bitmaps must change together.
  ActionImages = Create<TImageList>(this, "ActionImages");
  ActionImages->SetWidth(19);
  ActionImages->SetHeight(17);
  MakeActionImages();
  NodeImages = Create<TImageList>(this, "NodeImages");
  NodeImages->SetWidth(19);
  NodeImages->SetHeight(17);
  // Nine node pictures, indexes 0 to 8 in the order DrawNodeImage numbers them. Each bitmap is
  // first filled with clFuchsia, so every pixel DrawNodeImage leaves alone turns transparent when
  // AddMasked takes that colour as the mask.
  for (int Index = 0; Index < 9; ++Index) {
    TBitmap Bitmap;
    Bitmap.SetSize(19, 17);
    for (int Y = 0; Y < 17; ++Y)
      for (int X = 0; X < 19; ++X)
        Bitmap.SetPixel(X, Y, clFuchsia);
    DrawNodeImage(Bitmap, Index);
    NodeImages->AddMasked(&Bitmap, clFuchsia);
  }

  // The actions take their pictures from ActionImages, which is filled above before CreateActions
  // builds them from ActionTable().
  Actions = Create<TActionList>(this, "Actions");
  Actions->SetImages(ActionImages);
  CreateActions(this, ActionTable(), Actions);

  // Top-aligned, the tool bar takes a 33-pixel strip and the client-aligned AnchorBugFixPanel gets
  // the rest of the form. Its buttons follow ToolBarButtons.
  MainToolBar = Create<TToolBar>(this, "MainToolBar", this);
  MainToolBar->SetAlign(alTop);
  MainToolBar->SetHeight(33);
  MainToolBar->SetEdgeLines(true);
  MainToolBar->SetShowHint(true);
  MainToolBar->SetImages(ActionImages);
  AddActionButtons(this, MainToolBar, ToolBarButtons);
}

// The left half: the project tree with the button column beside it, and
// the splitter that parts it from the edit panel.
void TMainForm::DesignTreeAndSplitter() {
  // Fills the form below the tool bar; the panels made here and in DesignEditPanel all hang from
  // it through SplitterAligner.
  AnchorBugFixPanel = Create<TPanel>(this, "AnchorBugFixPanel", this);
  AnchorBugFixPanel->SetAlign(alClient);
  AnchorBugFixPanel->SetBevelOuter(bvNone);
  AnchorBugFixPanel->SetCaption("");

  SplitterAligner = Create<TSplitterAligner>(this, "SplitterAligner", AnchorBugFixPanel);
  SplitterAligner->SetAlign(alClient);
  SplitterAligner->SetBevelOuter(bvNone);
  SplitterAligner->SetCaption("");

  // 280 pixels wide at the start and left-aligned; the splitter placed after it resizes it.
  ProjectContentPanel = Create<TPanel>(this, "ProjectContentPanel", SplitterAligner);
  ProjectContentPanel->SetWidth(280);
  ProjectContentPanel->SetAlign(alLeft);
  ProjectContentPanel->SetBevelOuter(bvNone);
  ProjectContentPanel->SetCaption("");

  // A 31-pixel column on the right of the project panel, hidden at the start. It shares
  // PagesChanging with EditPages.
  ButtonPages = Create<TPageControlEx>(this, "ButtonPages", ProjectContentPanel);
  ButtonPages->SetWidth(31);
  ButtonPages->SetAlign(alRight);
  ButtonPages->SetTabsVisible(false);
  // Without tabs the page controls show no focus: Tab goes past them to the
  // controls on the pages.
  ButtonPages->SetTabStop(false);
  ButtonPages->SetShowHint(true);
  ButtonPages->SetVisible(false);
  ButtonPages->OnChanging = Bind(this, &TMainForm::PagesChanging);

  ProjectViewPanel = Create<TPanel>(this, "ProjectViewPanel", ProjectContentPanel);
  ProjectViewPanel->SetAlign(alClient);
  ProjectViewPanel->SetBevelOuter(bvNone);
  ProjectViewPanel->SetCaption("");

  ProjectContentLabel = Create<TLabel>(this, "ProjectContentLabel", ProjectViewPanel);
  ProjectContentLabel->SetCaption("Project Content:");
  ProjectContentLabel->SetAlign(alTop);

  // Fills the rest of ProjectViewPanel under the label. ReadOnly keeps node captions from being
  // edited in place, and with HideSelection off the selected node stays marked while focus is in
  // the edit fields. HotTrack highlights the node under the mouse, and each level is indented by
  // 22 pixels.
  ProjectView = Create<TTreeView>(this, "ProjectView", ProjectViewPanel);
  ProjectView->SetAlign(alClient);
  ProjectView->SetReadOnly(true);
  ProjectView->SetHideSelection(false);
  ProjectView->SetHotTrack(true);
  ProjectView->SetIndent(22);
  ProjectView->SetImages(NodeImages);
  ProjectView->SetTabOrder(0);
  ProjectView->OnChange = Bind(this, &TMainForm::ProjectViewChange);
  ProjectView->OnClick = Bind(this, &TMainForm::ProjectViewClick);
  // Node drawing is hooked here; the component handlers repaint the selected node after storing a
  // change.
  ProjectView->OnCustomDrawItem = Bind(this, &TMainForm::ProjectViewCustomDrawItem);
  ProjectContentLabel->SetFocusControl(ProjectView);

  // Left 280, the project panel's width, places the splitter right after that panel among the
  // left-aligned controls, and the edit panel fills what is left. MinSize 250 keeps the panel at
  // least 250 pixels wide, and with AutoSnap off a drag below that stops at the limit instead of
  // collapsing the panel.
  Splitter = Create<TSplitter>(this, "Splitter", SplitterAligner);
  Splitter->SetLeft(280);
  Splitter->SetWidth(5);
  Splitter->SetAlign(alLeft);
  Splitter->SetMinSize(250);
  Splitter->SetAutoSnap(false);
}

// The right half: the title bar above the page control of the edit pages.
void TMainForm::DesignEditPanel() {
  // Client-aligned on SplitterAligner, it takes the width right of the splitter.
  EditPanel = Create<TPanel>(this, "EditPanel", SplitterAligner);
  EditPanel->SetAlign(alClient);
  EditPanel->SetBevelOuter(bvNone);
  EditPanel->SetCaption("");

  EditTitlePanel = Create<TFixedHeightPanel>(this, "EditTitlePanel", EditPanel);
  EditTitlePanel->SetHeight(49);
  EditTitlePanel->SetAlign(alTop);
  EditTitlePanel->SetBevelOuter(bvNone);
  EditTitlePanel->SetCaption("");

  TitleGradient = Create<TGradient>(this, "TitleGradient", EditTitlePanel);
  // Covers rows 21 to 43 of the 49-row title panel, as wide as the panel is when this runs; the
  // right anchor then stretches it with the panel. TitleLabel, rows 25 to 40 from column 8, lies
  // inside it and is transparent, so the gradient shows behind the text.
  TitleGradient->SetBounds(0, 21, EditTitlePanel->GetWidth(), 23);
  TitleGradient->SetAnchors({akLeft, akTop, akRight});
  TitleGradient->SetFromColor(clBtnShadow);
  TitleGradient->SetToColor(clBtnFace);
  TitleGradient->SetDirection(gdHorizontal);

  TitleLabel = Create<TLabel>(this, "TitleLabel", EditTitlePanel);
  TitleLabel->SetBounds(8, 25, 400, 16);
  TitleLabel->SetTransparent(true);
  TitleLabel->GetFont()->SetStyle({fsBold});
  TitleLabel->SetCaption("");

  EditContentPanel = Create<TPanel>(this, "EditContentPanel", EditPanel);
  EditContentPanel->SetAlign(alClient);
  EditContentPanel->SetBevelOuter(bvNone);
  EditContentPanel->SetCaption("");

  // Without tabs the user cannot switch pages; which page shows is set by code, as SetActivePage
  // below does.
  EditPages = Create<TPageControlEx>(this, "EditPages", EditContentPanel);
  EditPages->SetAlign(alClient);
  EditPages->SetTabsVisible(false);
  EditPages->SetTabStop(false);
  EditPages->SetTabOrder(1);
  EditPages->OnChanging = Bind(this, &TMainForm::PagesChanging);
  // Tabs and TabNames are parallel: the tab at each index gets the name at the same index, and the
  // loop runs over the size of Tabs. A new page therefore needs an entry at the same place in both
  // arrays. Pages join EditPages in this order, EmptyTab last.
  TTabSheet** const Tabs[] = {&TextTab,        &ComponentTab, &ImageListTab, &FormTab,
                              &GroupTab,       &ProjectTab,   &TextListTab,  &MessageTab,
                              &MessageListTab, &EmptyTab};
  const char* const TabNames[] = {"TextTab",        "ComponentTab", "ImageListTab", "FormTab",
                                  "GroupTab",       "ProjectTab",   "TextListTab",  "MessageTab",
                                  "MessageListTab", "EmptyTab"};
  for (std::size_t Index = 0; Index < std::size(Tabs); ++Index) {
    *Tabs[Index] = Create<TTabSheet>(this, TabNames[Index]);
    (*Tabs[Index])->SetPageControl(EditPages);
  }
  // The window starts on the empty page.
  EditPages->SetActivePage(EmptyTab);
}

// The dialogs of the file commands, the imports and the exports.
void TMainForm::DesignFileDialogs() {
  // Open checks that the path and the file exist and refuses read-only files.
  const TOpenOptions OpenOptions = {ofHideReadOnly, ofPathMustExist, ofFileMustExist,
                                    ofNoReadOnlyReturn, ofEnableSizing};
  // The imports only read their file: one that the user may not change (of
  // another owner, on a read-only medium) is taken. Open refuses it, since
  // the editor saves to the file it opened.
  const TOpenOptions ImportOptions = {ofHideReadOnly, ofPathMustExist, ofFileMustExist,
                                      ofEnableSizing};
  // Multi-select is used only by the form and image imports.
  const TOpenOptions MultiOpenOptions = {ofHideReadOnly, ofAllowMultiSelect, ofPathMustExist,
                                         ofFileMustExist, ofEnableSizing};
  // Save asks before overwriting an existing file and refuses read-only targets; unlike the open
  // sets, it does not require the file to exist.
  const TOpenOptions SaveOptions = {ofOverwritePrompt, ofHideReadOnly, ofPathMustExist,
                                    ofNoReadOnlyReturn, ofEnableSizing};
  // Sets up one dialog and stores it in Field. The created type is the one Field points to: *Field
  // is an lvalue, so decltype gives a reference to that class and remove_reference_t strips the
  // reference. An open-dialog field thus gets an open dialog and a save-dialog field a save
  // dialog, with no type given at the call.
  auto Dialog = [this](auto*& Field, const std::string& Name, const std::string& Title,
                       const std::string& DefaultExt, const std::string& Filter,
                       TOpenOptions Options) {
    Field = Create<std::remove_reference_t<decltype(*Field)>>(this, Name);
    Field->SetTitle(Title);
    Field->SetDefaultExt(DefaultExt);
    Field->SetFilter(Filter);
    Field->SetOptions(Options);
  };
  // Filters are description|pattern pairs; the text list filter holds two pairs, so its dialog
  // also offers any file.
  const std::string ProjectFilter = "Calmora Translation Project (*.ctrprj)|*.ctrprj";
  const std::string TranslatorsFilter = "Translator's File (*.ctrf)|*.ctrf";
  const std::string ExcludeFilter = "Exclude List(*.excllst)|*.excllst";
  Dialog(OpenDialog, "OpenDialog", "Select file to open", "*.ctrprj", ProjectFilter, OpenOptions);
  Dialog(SaveProjectDialog, "SaveProjectDialog", "Save Translation Project", "*.ctrprj",
         ProjectFilter, SaveOptions);
  Dialog(ExportLanguageDBDialog, "ExportLanguageDBDialog", "Export Language DB", "*.cldb",
         "Calmora Language DB (*.cldb)|*.cldb", SaveOptions);
  Dialog(ExportTranslatorsFileDialog, "ExportTranslatorsFileDialog", "Export Translator's File",
         "*.ctrf", TranslatorsFilter, SaveOptions);
  Dialog(ImportTranslatorsFileDialog, "ImportTranslatorsFileDialog", "Import Translator's File",
         "*.ctrf", TranslatorsFilter, ImportOptions);
  Dialog(ImportFormsDialog, "ImportFormsDialog", "Select forms to import", "*.dfm",
         "Borland Form (*.dfm)|*.dfm", MultiOpenOptions);
  Dialog(ImportExcludeListDialog, "ImportExcludeListDialog", "Import Exclude List", "*.excllst",
         ExcludeFilter, ImportOptions);
  Dialog(ExportExcludeListDialog, "ExportExcludeListDialog", "Export Exclude List", "*.excllst",
         ExcludeFilter, SaveOptions);
  Dialog(ImportTextListDialog, "ImportTextListDialog", "Import Text List", "*.xml",
         "XML File (*.xml)|*.xml|Any file (*.*)|*.*", ImportOptions);
  Dialog(AddImageDialog, "AddImageDialog", "Select image file", "*.jpg", "JPEG Image (*jpg)|*.jpg",
         MultiOpenOptions);
}

} // namespace Glossdesk
