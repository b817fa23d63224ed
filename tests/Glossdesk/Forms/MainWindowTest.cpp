/*
 * Checks the main window through the TMainWindowTest fixture, which supplies the window, the
 * application, a scratch folder and project writer, and scripted message boxes, dialogs and modal
 * forms. The action list, menus and tool bar are compared against tables kept here; the action
 * table is also checked against the window's own TMainForm::ActionTable. Each box or dialog a step
 * raises must first be queued with Expect, and GetPendingCount() of zero afterwards shows that
 * every queued one was used. Most tests concern the reopen list, which is stored under the
 * registry key plus "File History". Every editor instance shares that list and rereads it on the
 * reopen-list-changed message, unless the message carries the receiving instance's own identity.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Glossdesk/Forms/StartUpFlag.h"
#include "Glossdesk/Include/Cpp/Settings.h"
#include "Include/Cpp/Menues/ReopenList.h"
#include "Platform/ClassLib/Menus_p.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/ClassLib/ShellAPI.h"
#include "tests/Glossdesk/Forms/MainWindowFixture.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OtherProcess.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;
using Glossdesk::TMainForm;

// One expected action. The tests read the rows by index, in the window's action order. ShortCut is
// the text ShortCutToText must return, and "" stands for an action without one. Image is the index
// into ActionImages, with -1 for no picture.
struct TActionCase {
  const char* Name;
  const char* Category;
  const char* Caption;
  const char* Hint;
  const char* ShortCut;
  int Image;
};

// The actions as the window has them; the form import has Ctrl+Shift+F, since
// Ctrl+Shift+I is the translator's file import.
const TActionCase ActionCases[] = {
    {"ExitAction", "File", "Exit", "Close the program", "", -1},
    {"OpenAction", "File", "Open...", "Open Study...", "Ctrl+O", 1},
    {"AboutAction", "Help", "About", "About", "", -1},
    {"ExportLanguageDBAction", "File", "Export Language DB...", "Export Language DB...",
     "Ctrl+Alt+E", 9},
    {"NewAction", "File", "New...", "New...", "Ctrl+N", 0},
    {"EditCutAction", "Edit", "Cu&t", "Cut|Cuts the selection and puts it on the Clipboard",
     "Ctrl+X", 4},
    {"EditCopyAction", "Edit", "&Copy", "Copy|Copies the selection and puts it on the Clipboard",
     "Ctrl+C", 5},
    {"EditPasteAction", "Edit", "&Paste", "Paste|Inserts Clipboard contents", "Ctrl+V", 6},
    {"EditSelectAllAction", "Edit", "Select &All", "Select All|Selects the entire document",
     "Ctrl+A", -1},
    {"ExportTranslatorsFileAction", "File", "Export Translator's File...",
     "Export Translator's File...", "Ctrl+E", 8},
    {"ImportTranslatorsFileAction", "File", "Import Translator's File...",
     "Import Translator's File...", "Shift+Ctrl+I", 7},
    {"AddImageAction", "Images", "Add Image...", "Add Image...", "", -1},
    {"DeleteImageAction", "Images", "Delete Image", "Delete Image", "", -1},
    {"AddTextListAction", "TextListGroup", "Add Text List", "Add Text List", "", -1},
    {"DeleteTextListAction", "TextListGroup", "Delete Text List", "Delete Text List", "", -1},
    {"MoveTextListUpAction", "TextListGroup", "Move Up", "Move Up", "Ctrl+Up", -1},
    {"MoveTextListDownAction", "TextListGroup", "Move Down", "Move Down", "Ctrl+Down", -1},
    {"AddTextAction", "TextList", "Add Text", "Add Text", "", -1},
    {"DeleteTextAction", "TextList", "Delete Text", "Delete Text", "", -1},
    {"MoveTextUpAction", "TextList", "Move Up", "Move Up", "Ctrl+Up", -1},
    {"MoveTextDownAction", "TextList", "Move Down", "Move Down", "Ctrl+Down", -1},
    {"ImportFormsAction", "Form", "Import Forms...", "Import Forms...", "Shift+Ctrl+F", -1},
    {"AddFormAction", "Form", "Add Form", "Add Form", "", -1},
    {"DeleteFormAction", "Form", "Delete Form", "Delete Form", "", -1},
    {"MoveFormUpAction", "Form", "Move Up", "Move Up", "Ctrl+Up", -1},
    {"MoveFormDownAction", "Form", "Move Down", "Move Down", "Ctrl+Down", -1},
    {"AddComponentAction", "Component", "Add Component", "Add Component", "Ctrl+Ins", -1},
    {"DeleteComponentAction", "Component", "Delete Component", "Delete Component", "", -1},
    {"MoveComponentUpAction", "Component", "Move Up", "Move Up", "Ctrl+Up", -1},
    {"MoveComponentDownAction", "Component", "Move Down", "Move Down", "Ctrl+Down", -1},
    {"AddLanguageAction", "Languages", "Add Language...", "Add Language...", "", -1},
    {"DeleteLanguageAction", "Languages", "Delete Language", "Delete Language", "", -1},
    {"SaveAction", "File", "Save", "Save", "Ctrl+S", 2},
    {"SaveAsAction", "File", "Save As...", "Save As...", "", -1},
    {"ImportCommonFormsAction", "Form", "Import Common Forms...", "Import Common Forms...",
     "Shift+Ctrl+M", -1},
    {"ImportExcludeListAction", "Form", "Import Exclude List...", "Import Exclude List...",
     "Shift+Ctrl+X", -1},
    {"ExportExcludeListAction", "Form", "Export Exclude List...", "Export Exclude List...",
     "Ctrl+Alt+X", -1},
    {"SearchAction", "Edit", "Search...", "Search...", "Ctrl+F", 10},
    {"ClearSearchResultAction", "Edit", "Clear Search Result", "Clear Search Result", "Ctrl+Alt+C",
     -1},
    {"ImportTextListAction", "TextListGroup", "Import Text List...", "Import Text List...",
     "Shift+Ctrl+L", -1},
    {"ReplaceImageAction", "Images", "Replace Image...", "Replace Image...", "Shift+Ctrl+R", -1},
    {"AddMessageListAction", "MessageListGroup", "Add Message List", "Add Message List", "", -1},
    {"DeleteMessageListAction", "MessageListGroup", "Delete Message List", "Delete Message List",
     "", -1},
    {"MoveMessageListUpAction", "MessageListGroup", "Move Up", "Move Up", "", -1},
    {"MoveMessageListDownAction", "MessageListGroup", "Move Down", "Move Down", "", -1},
    {"AddMessageAction", "MessageList", "Add Message", "Add Message", "", -1},
    {"DeleteMessageAction", "MessageList", "Delete Message", "Delete Message", "", -1},
    {"MoveMessageUpAction", "MessageList", "Move Up", "Move Up", "", -1},
    {"MoveMessageDownAction", "MessageList", "Move Down", "Move Down", "", -1},
    {"InsertTextAction", "TextList", "Insert Text", "Insert Text", "Shift+Ctrl+T", -1},
    {"GoToNextNodeAction", "Navigation", "Go To Next Node", "Go To Next Node", "PgDn", 14},
    {"GoToPreviousNodeAction", "Navigation", "Go To Previous Node", "Go To Previous Node", "PgUp",
     13},
    {"GoToNextSearchResultAction", "Navigation", "Go To Next Search Result",
     "Go To Next Search Result", "Ctrl+PgDn", 12},
    {"GoToPreviousSearchResultAction", "Navigation", "Go To Previous Search Result",
     "Go To Previous Search Result", "Ctrl+PgUp", 11},
    {"ExpandAllNodesAction", "View", "Expand All Nodes", "Expand All Nodes", "Shift+Ctrl+E", 15},
    {"CollapseAllNodesAction", "View", "Collapse All Nodes", "Collapse All Nodes", "Shift+Ctrl+C",
     -1},
    {"ViewLabelsAction", "View", "View Labels", "View Labels", "Ctrl+Alt+L", -1},
    {"ViewIdentifiersAction", "View", "View Identifiers", "View Identifiers", "Ctrl+Alt+I", -1},
    {"SelectAllLanguagesAction", "Languages", "", "Select all languages", "Shift+Ctrl+A", -1},
    {"DeselectAllLanguagesAction", "Languages", "", "Deselect all languages", "Shift+Ctrl+D", -1},
};

using MainWindow = TMainWindowTest;

// Compares case Index with action Index, so a row moved in the table fails as surely as a changed
// caption.
TEST_F(MainWindow, HasTheSixtyActionsWithTheirCategoryCaptionHintShortcutAndPicture) {
  // Guards the table itself: a row added or lost here would otherwise shift every later
  // comparison.
  ASSERT_EQ(std::size(ActionCases), 60u);
  ASSERT_EQ(Window->Actions->GetActionCount(), 60);
  for (int Index = 0; Index < 60; ++Index) {
    const TActionCase& Case = ActionCases[Index];
    SCOPED_TRACE(Case.Name);
    // A list entry that is not a TAction stops this case, because the getters below need the
    // TAction interface.
    auto* Action = dynamic_cast<TAction*>(Window->Actions->GetAction(Index));
    ASSERT_NE(Action, nullptr);
    EXPECT_EQ(Action->GetName(), Case.Name);
    EXPECT_EQ(Action->GetCategory(), Case.Category);
    EXPECT_EQ(Action->GetCaption(), Case.Caption);
    EXPECT_EQ(Action->GetHint(), Case.Hint);
    // Shortcuts are compared as text, so the expected strings follow ShortCutToText's modifier
    // order, for example "Shift+Ctrl+I" rather than "Ctrl+Shift+I".
    EXPECT_EQ(ShortCutToText(Action->GetShortCut()), Case.ShortCut);
    EXPECT_EQ(Action->GetImageIndex(), Case.Image);
    // The window's field of that name holds it.
    for (const TActionRow<TMainForm>& Row : TMainForm::ActionTable())
      if (std::string(Row.Name) == Case.Name) {
        // Row.Field is a pointer to a TMainForm member. A name missing from ActionTable makes no
        // check here; that case is left to the next test's list of names.
        EXPECT_EQ(Window->*Row.Field, Action);
      }
  }
  // Sixteen pictures cover every index the table uses, whose highest value is 15
  // (ExpandAllNodesAction).
  EXPECT_EQ(Window->ActionImages->GetCount(), 16);
}

TEST_F(MainWindow, ActionNamesAreUniqueAndOnlyTheMoveActionsShareShortcuts) {
  // Names collects each ActionTable name once; ByShortCut maps every assigned shortcut to the
  // actions holding it.
  std::set<std::string> Names;
  std::map<TShortCut, std::vector<std::string>> ByShortCut;
  for (const TActionRow<TMainForm>& Row : TMainForm::ActionTable()) {
    // set::insert gives false as .second for a name already present, so the failure message names
    // the duplicate.
    EXPECT_TRUE(Names.insert(Row.Name).second) << Row.Name;
    // A zero shortcut means none, so actions without one are never grouped together as sharing.
    if (Row.ShortCut != 0)
      ByShortCut[Row.ShortCut].push_back(Row.Name);
  }
  // The move actions of each node kind share Ctrl+Up and Ctrl+Down as
  // designed: the selected node's kind gives them out.
  for (const auto& [ShortCut, Holders] : ByShortCut)
    if (Holders.size() > 1)
      for (const std::string& Name : Holders) {
        // Any shortcut held twice or more may only be held by Move actions. Ctrl+Up, for example,
        // is held by the four Move...UpAction rows of text lists, texts, forms and components.
        EXPECT_NE(Name.find("Move"), std::string::npos) << ShortCutToText(ShortCut) << " " << Name;
      }
}

TEST_F(MainWindow, CommandsStartEnabledOrWaitForAProject) {
  // Enabled states are read only after the idle pass has run, so the check sees the states that
  // pass leaves behind.
  Testing::RunIdle();
  for (TAction* Action :
       {Window->ExitAction, Window->OpenAction, Window->AboutAction, Window->NewAction})
    EXPECT_TRUE(Action->GetEnabled()) << Action->GetName();
  // With no project open, saving and importing forms stay off.
  EXPECT_FALSE(Window->SaveAction->GetEnabled());
  EXPECT_FALSE(Window->SaveAsAction->GetEnabled());
  EXPECT_FALSE(Window->ImportFormsAction->GetEnabled());
}

// The captions of a menu's items, "-" for a line.
std::vector<std::string> Captions(TMenuItem* Menu) {
  // One caption per item, in menu order. A separator shows as "-", as the comment above says.
  std::vector<std::string> Result;
  for (int Index = 0; Index < Menu->GetCount(); ++Index)
    Result.push_back(Menu->GetItem(Index)->GetCaption());
  return Result;
}

TEST_F(MainWindow, MenusHoldTheirActionsInOrder) {
  TMenuItem* Items = Window->MainMenu->GetItems();
  // Captions are compared raw, so the "&" accelerator markers must match exactly as well.
  EXPECT_EQ(Captions(Items),
            (std::vector<std::string>{"&File", "&Edit", "&Navigation", "&View", "&Help"}));
  // "Reopen" is the submenu that the reopen tests fill with one item per stored project.
  EXPECT_EQ(Captions(Window->FileMItem),
            (std::vector<std::string>{"New...", "Open...", "Reopen", "-", "Save", "Save As...", "-",
                                      "Export Translator's File...", "Import Translator's File...",
                                      "-", "Export Language DB...", "-", "Exit"}));
  EXPECT_EQ(Captions(Window->EditMItem),
            (std::vector<std::string>{"Search...", "Clear Search Result", "-", "Cu&t", "&Copy",
                                      "&Paste", "Select &All"}));
  EXPECT_EQ(Captions(Window->NavigationMItem),
            (std::vector<std::string>{"Go To Next Node", "Go To Previous Node", "-",
                                      "Go To Next Search Result", "Go To Previous Search Result"}));
  EXPECT_EQ(Captions(Window->ViewMItem),
            (std::vector<std::string>{"Expand All Nodes", "Collapse All Nodes", "-",
                                      "View Identifiers", "View Labels"}));
  EXPECT_EQ(Captions(Window->HelpMItem), (std::vector<std::string>{"About"}));
  // The popup of the identifier edit repeats the clipboard actions and ends with the upper-case
  // switch, whose checked state the settings test reads.
  EXPECT_EQ(Captions(Window->IDEditPopupMenu->GetItems()),
            (std::vector<std::string>{"Cu&t", "&Copy", "&Paste", "Select &All", "-",
                                      "USE_UPPERCASE_UNDERSCORE_IDS"}));
}

TEST_F(MainWindow, TheToolBarHoldsItsButtonsLeftToRightWithLinesBetweenGroups) {
  struct TCase {
    // The Name is checked only for real buttons, because separators are not looked up by name.
    const char* Name; // "": a separator
    TAction* Action;
  };
  // Left-to-right order. A null action marks a separator, and the style check below depends on
  // that.
  const TCase Cases[] = {{"NewBtn", Window->NewAction},
                         {"OpenBtn", Window->OpenAction},
                         {"SaveBtn", Window->SaveAction},
                         {"", nullptr},
                         {"ImportTranslatorsFileBtn", Window->ImportTranslatorsFileAction},
                         {"ExportTranslatorsFileBtn", Window->ExportTranslatorsFileAction},
                         {"", nullptr},
                         {"ExportLangDBBtn", Window->ExportLanguageDBAction},
                         {"", nullptr},
                         {"SearchBtn", Window->SearchAction},
                         {"", nullptr},
                         {"CutBtn", Window->EditCutAction},
                         {"CopyBtn", Window->EditCopyAction},
                         {"PasteBtn", Window->EditPasteAction},
                         {"", nullptr},
                         {"ExpandAllNodesBtn", Window->ExpandAllNodesAction},
                         {"", nullptr},
                         {"GoToPreviousSearchResultBtn", Window->GoToPreviousSearchResultAction},
                         {"GoToNextSearchResultBtn", Window->GoToNextSearchResultAction}};
  // The control count must equal the 19 rows exactly; otherwise Cases[Index] below would read past
  // the table.
  ASSERT_EQ(Window->MainToolBar->GetControlCount(), static_cast<int>(std::size(Cases)));
  // Starting at -1 lets a first button at left 0 pass the strictly-greater check.
  int Left = -1;
  for (int Index = 0; Index < Window->MainToolBar->GetControlCount(); ++Index) {
    const TCase& Case = Cases[Index];
    SCOPED_TRACE(Index);
    auto* Button = dynamic_cast<TToolButton*>(Window->MainToolBar->GetControl(Index));
    ASSERT_NE(Button, nullptr);
    EXPECT_EQ(Button->GetAction(), Case.Action);
    // The expected style comes from the row alone: a null action means tbsSeparator, anything else
    // tbsButton.
    EXPECT_EQ(Button->GetStyle(), Case.Action == nullptr ? tbsSeparator : tbsButton);
    if (Case.Action != nullptr) {
      // FindComponent by the button's name must return this very control, tying the name to its
      // position.
      EXPECT_EQ(Window->FindComponent(Case.Name), Button);
    }
    // Strictly growing left edges prove that the control index order is the on-screen order.
    EXPECT_GT(Button->GetLeft(), Left);
    Left = Button->GetLeft();
  }
}

TEST_F(MainWindow, StoredSettingsChooseTheViewAndTheUpperCaseSwitch) {
  // The fixture starts with settings that choose the identifier view and the upper-case switch.
  EXPECT_TRUE(Window->ViewIdentifiersAction->GetChecked());
  EXPECT_TRUE(Window->UseUpperCaseUnderscoreIDsMItem->GetChecked());
  EXPECT_TRUE(Window->GetUpperCaseIDs());
  // Clicking toggles the item, and GetUpperCaseIDs follows at once.
  Window->UseUpperCaseUnderscoreIDsMItem->Click();
  EXPECT_FALSE(Window->GetUpperCaseIDs());
  // Writes the view choice through the same registry key the window reads its settings from.
  Glossdesk::TSettings(Glossdesk::GlobalsModule->RegistryKey).SetViewIDs(false);
  Window->Free();
  // Freeing and rebuilding the window makes it read its settings anew; the upper-case state it
  // then shows can only come from what the click stored.
  MakeWindow();
  // Labels and identifiers are exclusive views: turning ViewIDs off checks ViewLabelsAction.
  EXPECT_TRUE(Window->ViewLabelsAction->GetChecked());
  EXPECT_FALSE(Window->ViewIdentifiersAction->GetChecked());
  EXPECT_FALSE(Window->UseUpperCaseUnderscoreIDsMItem->GetChecked());
  EXPECT_FALSE(Window->GetUpperCaseIDs());
}

TEST_F(MainWindow, InitializeEndsTheStartAndShowsTheWindow) {
  // Nothing is called here, so these hold for the window as the fixture leaves it.
  EXPECT_FALSE(Glossdesk::IsStartingUp());
  EXPECT_TRUE(Window->GetVisible());
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->EmptyTab);
}

TEST_F(MainWindow, AboutShowsTheAboutBoxModally) {
  Modals->Expect("AboutForm", [](ClassLib::TCustomForm& Form) {
    EXPECT_EQ(Form.GetCaption(), "About");
    Form.SetModalResult(ClassLib::mrCancel);
  });
  // Modals answers the About form with mrCancel, so Execute returns without a real modal loop.
  Window->AboutAction->Execute();
  // GetShown lists each modal form in the order it was shown; exactly one is expected.
  EXPECT_EQ(Modals->GetShown(), std::vector<std::string>{"AboutForm"});
}

// The splash picture keeps the window disabled while a project named on the
// command line opens: the tree gets the keyboard once the window is enabled.
TEST_F(MainWindow, AProjectOpensWhileTheSplashKeepsTheWindowDisabled) {
  // Disabled, as during the splash picture, before the project opens.
  Window->SetEnabled(false);
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Demo.ctrprj")));
  // The tree is made the active control even while the window is disabled.
  EXPECT_EQ(Window->GetActiveControl(), Window->ProjectView);
  Window->SetEnabled(true);
  // Actual focus arrives only once the window is enabled again.
  EXPECT_TRUE(Window->ProjectView->Focused());
}

TEST_F(MainWindow, CaptionNamesTheProjectOrSaysItIsNew) {
  // With no project open, the caption is the bare program name and version.
  EXPECT_EQ(Window->GetCaption(), "Glossdesk v1.04");
  NewProject();
  EXPECT_EQ(Window->GetCaption(), "Glossdesk v1.04 - [New Project]");
  // The application title follows the caption, so the task bar shows the same text.
  EXPECT_EQ(App->GetTitle(), "Glossdesk v1.04 - [New Project]");
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Demo.ctrprj")));
  EXPECT_EQ(Window->GetCaption(), "Glossdesk v1.04 - [Demo]");
  EXPECT_EQ(App->GetTitle(), "Glossdesk v1.04 - [Demo]");
  Window->CloseProject();
  // CloseProject alone is not relied on to refresh the caption; the explicit UpdateCaption call is
  // what the last check depends on.
  Window->UpdateCaption();
  EXPECT_EQ(Window->GetCaption(), "Glossdesk v1.04");
}

TEST_F(MainWindow, TheTreeShowsTheProjectNodeAndThePageFollowsIt) {
  // The second WriteProject argument is the project's label, which becomes the root node's text
  // and the title.
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Labelled.ctrprj", "My Product")));
  // Four nodes in all for the written project, with the root selected after opening.
  ASSERT_EQ(Window->ProjectView->GetItems()->GetCount(), 4);
  TTreeNode* Node = Window->ProjectView->GetSelected();
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(Node->GetText(), "My Product");
  EXPECT_EQ(Window->EditPages->GetActivePage(), Window->ProjectTab);
  EXPECT_EQ(Window->TitleLabel->GetCaption(), "My Product");
  // The user cannot switch pages: only the selection does.
  bool Allow = true;
  // RaiseEvent calls OnChanging with Allow by reference. The handler must clear it, so the pages
  // change only when the tree selection does.
  RaiseEvent(Window->EditPages, Window->EditPages->OnChanging, Window->EditPages, Allow);
  EXPECT_FALSE(Allow);
  NewProject();
  // A new project's root node shows "Translation Project" before any label is set.
  EXPECT_EQ(Window->ProjectView->GetSelected()->GetText(), "Translation Project");
}

TEST_F(MainWindow, OpeningAddsToTheReopenMenuWhoseFirstItemHasCtrlL) {
  const std::string First = WriteProject(Files + "/First.ctrprj");
  const std::string Second = WriteProject(Files + "/Second.ctrprj");
  // An empty reopen list leaves the submenu disabled.
  EXPECT_FALSE(Window->ReopenMItem->GetEnabled());
  ASSERT_TRUE(Window->OpenProject(First));
  ASSERT_TRUE(Window->OpenProject(Second));
  ASSERT_EQ(Window->ReopenMItem->GetCount(), 2);
  // Newest first, numbered from &0; only item 0 carries Ctrl+L.
  EXPECT_EQ(Window->ReopenMItem->GetItem(0)->GetCaption(), "&0 " + Second);
  EXPECT_EQ(ShortCutToText(Window->ReopenMItem->GetItem(0)->GetShortCut()), "Ctrl+L");
  EXPECT_EQ(Window->ReopenMItem->GetItem(1)->GetCaption(), "&1 " + First);
  // Reopening First moves it back to the top, so it becomes "&0".
  Window->ReopenMItem->GetItem(1)->Click();
  EXPECT_EQ(Project()->GetFileName().GetFileName(), First);
  EXPECT_EQ(Window->ReopenMItem->GetItem(0)->GetCaption(), "&0 " + First);
}

TEST_F(MainWindow, AReopenEntryWhoseFileIsGoneIsRemovedWithAWarning) {
  const std::string Gone = WriteProject(Files + "/Gone.ctrprj");
  ASSERT_TRUE(Window->OpenProject(Gone));
  NewProject();
  // First the project is opened so it is listed, then it is left for a new one, and only then is
  // its file deleted.
  fs::remove(Gone);
  // Queues the expected caption, text and answer; the missing-file text puts the name in quotes,
  // followed by a second line.
  Boxes->Expect("Open Translation Project",
                "'" + Gone +
                    "'\nCan't find the specified file. The file may have been moved or deleted.",
                Utils::IDOK);
  Window->ReopenMItem->GetItem(0)->Click();
  // The entry is gone from the menu, from the list object and, with nothing left, the submenu is
  // disabled.
  EXPECT_EQ(Window->ReopenMItem->GetCount(), 0);
  EXPECT_FALSE(Window->ReopenMItem->GetEnabled());
  EXPECT_EQ(Window->GetReopenList()->Count(), 0);
}

// An entry that is no file name here (stored by hand, or by an editor on a
// system that takes longer names) gets its box when chosen, and nothing
// more: it stays on the list, for this editor and every other, and the
// project open stays open.
TEST_F(MainWindow, AReopenEntryThatIsNoFileNameGetsItsBoxAndStays) {
  const std::string Open = WriteProject(Files + "/Open.ctrprj");
  const std::string Kept = Files + "/Kept.ctrprj";
  std::string LongPath = Files;
  // Appends "/" plus 100 'p' characters, 101 characters a step, until the path passes 4096
  // characters.
  while (LongPath.size() <= 4096)
    LongPath += "/" + std::string(100, 'p');
  const struct {
    const char* What;
    std::string Name;
  } Cases[] = {
      {"a name longer than a file system takes", Files + "/" + std::string(256, 'n') + ".ctrprj"},
      {"a path longer than a file system takes", LongPath + ".ctrprj"},
  };
  // The key every instance shares; "H" is passed to each TReopenList built on it.
  const std::string Key = Glossdesk::GlobalsModule->RegistryKey->GetKey() + "File History";
  ASSERT_TRUE(Window->OpenProject(Open));
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    {
      // Kept in its own block, so this list object is gone before the window rereads the stored
      // list.
      TReopenList Stored(Key, "H");
      Stored.Add(Kept);
      Stored.Add(Case.Name);
    }
    // An identity one above this instance's makes the window take the message as another
    // instance's and reload.
    Window->Perform(Glossdesk::GetReopenListChangedMessage(),
                    static_cast<std::uintptr_t>(Platform::GetInstanceIdentity()) + 1, 0);
    // Three entries: the case's name and Kept from the store, plus Open, added when it was opened.
    ASSERT_EQ(Window->GetReopenList()->Count(), 3);
    ASSERT_EQ(Window->GetReopenList()->Item(0), Case.Name);
    Boxes->Expect("Open Translation Project", "'" + Case.Name + "' is not a valid file name.",
                  Utils::IDOK);
    Window->ReopenMItem->GetItem(0)->Click();
    // The single "not a valid file name" box was shown and answered.
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
    ASSERT_NE(Project(), nullptr);
    // The project already open stays open after the bad entry.
    EXPECT_EQ(Project()->GetFileName().GetFileName(), Open);
    const std::vector<std::string> Expected = {Case.Name, Kept, Open};
    std::vector<std::string> Shown, Stored;
    for (int Index = 0; Index < Window->GetReopenList()->Count(); ++Index)
      Shown.push_back(Window->GetReopenList()->Item(Index));
    EXPECT_EQ(Shown, Expected);
    ASSERT_EQ(Window->ReopenMItem->GetCount(), 3);
    EXPECT_EQ(Window->ReopenMItem->GetItem(0)->GetCaption(), "&0 " + Case.Name);
    // A fresh reader sees what the store holds, as any other instance would.
    const TReopenList Reread(Key, "H");
    for (int Index = 0; Index < Reread.Count(); ++Index)
      Stored.push_back(Reread.Item(Index));
    EXPECT_EQ(Stored, Expected) << "as every other editor reads it";
    // Removes this case's entry so the next case starts again from Kept and Open.
    TReopenList(Key, "H").Remove(Case.Name);
  }
}

// Choosing an entry in File > Reopen builds the list anew, which frees the
// entry while its click still runs; the click must end on whole objects.
TEST_F(MainWindow, AReopenEntryChosenInTheMenuOpensItsFileOrDropsIt) {
  const std::string First = WriteProject(Files + "/First.ctrprj");
  const std::string Second = WriteProject(Files + "/Second.ctrprj");
  ASSERT_TRUE(Window->OpenProject(First));
  // The open dialog will return Second when Ctrl+O asks for a file.
  Dialogs().Expect("Select file to open", {Second});
  Testing::PressKey(Window, 'O', {ssCtrl});
  ASSERT_EQ(Project()->GetFileName().GetFileName(), Second);
  // Triggers the menu's own action, the way a real menu click arrives; ProcessMessages then runs
  // whatever the click left queued, before the checks.
  const auto Choose = [this](int Index) {
    MenuOf(Window->ReopenMItem)->actions().at(Index)->trigger();
    App->ProcessMessages();
  };
  // With Second newest, index 1 is First.
  Choose(1);
  EXPECT_EQ(Project()->GetFileName().GetFileName(), First);
  ASSERT_EQ(Window->ReopenMItem->GetCount(), 2);
  EXPECT_EQ(Window->ReopenMItem->GetItem(0)->GetCaption(), "&0 " + First);
  // The menu widget holds exactly as many actions as items, so no entry from before the rebuild is
  // left over.
  EXPECT_EQ(MenuOf(Window->ReopenMItem)->actions().size(), 2);
  fs::remove(Second);
  Boxes->Expect("Open Translation Project",
                "'" + Second +
                    "'\nCan't find the specified file. The file may have been moved or deleted.",
                Utils::IDOK);
  // The list is now First, Second; index 1 is the deleted Second, which must be dropped with its
  // box.
  Choose(1);
  ASSERT_EQ(Window->ReopenMItem->GetCount(), 1);
  EXPECT_EQ(Window->ReopenMItem->GetItem(0)->GetCaption(), "&0 " + First);
  EXPECT_EQ(Project()->GetFileName().GetFileName(), First);
}

// Only the reopen menu's items carry the handler: any other sender is a
// broken call, reported as one for the window's module and the check's line.
TEST_F(MainWindow, AReopenClickFromAnythingButAMenuItemIsFatal) {
  // EXPECT_INVARIANT expects the call to fail the check whose condition text is "MenuItem!=NULL",
  // with that message.
  EXPECT_INVARIANT(Window->HistoryItemClick(Window), "MenuItem!=NULL", "Sender is no menu item.");
}

TEST_F(MainWindow, TheReopenMessageReloadsTheListOnlyWhenAnotherInstanceSentIt) {
  // Another instance's list, stored meanwhile.
  TReopenList Stored(Glossdesk::GlobalsModule->RegistryKey->GetKey() + "File History", "H");
  Stored.Add("/elsewhere/Other.ctrprj");
  const unsigned Message = Glossdesk::GetReopenListChangedMessage();
  // The instance's own identity: the stored entry must not be loaded, so the menu stays empty.
  Window->Perform(Message, static_cast<std::uintptr_t>(Platform::GetInstanceIdentity()), 0);
  EXPECT_EQ(Window->ReopenMItem->GetCount(), 0);
  // Any other identity reloads the list, and the entry written above appears.
  Window->Perform(Message, static_cast<std::uintptr_t>(Platform::GetInstanceIdentity()) + 1, 0);
  ASSERT_EQ(Window->ReopenMItem->GetCount(), 1);
  EXPECT_EQ(Window->ReopenMItem->GetItem(0)->GetCaption(), "&0 /elsewhere/Other.ctrprj");
}

TEST_F(MainWindow, AnotherRunningInstancesChangeReachesTheReopenMenu) {
  const std::string Key = Glossdesk::GlobalsModule->RegistryKey->GetKey() + "File History";
  // TOtherProcess runs the lambda in a process of its own; BodySucceeded reports that it returned
  // true.
  TestSupport::TOtherProcess Other([&] {
    // The other instance: its list changes, and it tells every instance.
    TReopenList List(Key, "H");
    List.Add("/elsewhere/FromTheOther.ctrprj");
    // Sent with the child's own identity, which this window must take as another instance's.
    BroadcastMessage(Glossdesk::GetReopenListChangedMessage(),
                     static_cast<std::uintptr_t>(Platform::GetInstanceIdentity()), 0);
    return true;
  });
  ASSERT_TRUE(Other.BodySucceeded());
  // Delivers the broadcasts waiting for this process to the window.
  ReceiveBroadcasts();
  ASSERT_EQ(Window->ReopenMItem->GetCount(), 1);
  EXPECT_EQ(Window->ReopenMItem->GetItem(0)->GetCaption(), "&0 /elsewhere/FromTheOther.ctrprj");
}

// The user chose a gone file in File > Reopen, and another editor changed
// the shared list while the box about it was up: what was chosen goes, by
// its name, and nothing else, however the list moved meanwhile; the editor
// goes on. The other editor works in this process, as it writes the list
// and tells the others, or in a process of its own.
TEST_F(MainWindow, AGoneReopenEntryGoesByItsNameWhateverAnotherEditorDidWhileTheBoxWasUp) {
  const std::string A = WriteProject(Files + "/A.ctrprj");
  const std::string B = WriteProject(Files + "/B.ctrprj");
  const std::string C = WriteProject(Files + "/C.ctrprj");
  const std::string D = Files + "/D.ctrprj";
  // A is deleted at once, so choosing it gives the missing-file box.
  fs::remove(A);
  const std::string Key = Glossdesk::GlobalsModule->RegistryKey->GetKey() + "File History";
  const unsigned Message = Glossdesk::GetReopenListChangedMessage();
  // An identity the window takes as another instance's.
  const auto OtherId = static_cast<std::uintptr_t>(Platform::GetInstanceIdentity()) + 1;
  // Make is the other editor's change to the shared list; Left is the list expected afterwards,
  // newest first.
  struct TChange {
    const char* Name;
    std::function<void(TReopenList&)> Make;
    std::vector<std::string> Left;
  };
  // In the first case the list shrinks to C, B, so item 2 no longer exists. In the second it
  // becomes D, C, B, A, and item 2 is B, which must stay.
  const TChange Changes[] = {
      // The stale index is past the end of the list.
      {"it dropped the same gone file", [&](TReopenList& List) { List.Remove(A); }, {C, B}},
      // The stale index names another entry.
      {"it opened another file", [&](TReopenList& List) { List.Add(D); }, {D, C, B}},
  };
  struct TWay {
    const char* Name;
    std::function<void(const TChange&)> Change;
  };
  const TWay Ways[] = {
      {"in this process",
       [&](const TChange& Change) {
         // Writes the store and tells this window directly, as a second editor in the same process
         // would.
         TReopenList Other(Key, "H");
         Change.Make(Other);
         Window->Perform(Message, OtherId, 0);
       }},
      {"in a process of its own",
       [&](const TChange& Change) {
         // Here the child writes the store and broadcasts; the window hears of it only through
         // ReceiveBroadcasts.
         TestSupport::TOtherProcess Other([&] {
           TReopenList List(Key, "H");
           Change.Make(List);
           BroadcastMessage(Message, static_cast<std::uintptr_t>(Platform::GetInstanceIdentity()),
                            0);
           return true;
         });
         ASSERT_TRUE(Other.BodySucceeded());
         ReceiveBroadcasts();
       }},
  };
  // The box, while it is up, lets the other editor work.
  struct TBoxUp : Utils::AMessageBoxHandler {
    int MessageBox(const Utils::TMessageBoxRequest& Request) override {
      Texts.push_back(Request.Text);
      Meanwhile();
      return Utils::IDOK;
    }
    std::function<void()> Meanwhile;
    std::vector<std::string> Texts;
  };
  const auto Captions = [this] {
    std::vector<std::string> Result;
    for (int Index = 0; Index < Window->ReopenMItem->GetCount(); ++Index)
      Result.push_back(Window->ReopenMItem->GetItem(Index)->GetCaption());
    return Result;
  };
  for (const TWay& Way : Ways)
    for (const TChange& Change : Changes) {
      SCOPED_TRACE(std::string(Way.Name) + ", " + Change.Name);
      {
        // Both editors start from C, B, A, the newest first.
        TReopenList Stored(Key, "H");
        // Clears all four names, then adds A, B, C, so the list reads C, B, A.
        for (const std::string& Name : {D, A, B, C})
          Stored.Remove(Name);
        for (const std::string& Name : {A, B, C})
          Stored.Add(Name);
      }
      // The window reloads, so both editors start from the same list.
      Window->Perform(Message, OtherId, 0);
      ASSERT_EQ(Captions(), (std::vector<std::string>{"&0 " + C, "&1 " + B, "&2 " + A}));
      TBoxUp Box;
      Box.Meanwhile = [&] { Way.Change(Change); };
      // SetMessageBoxHandler returns the handler it replaces, and the next line restores it so
      // Boxes scripts later steps again.
      Utils::AMessageBoxHandler* Script = Utils::SetMessageBoxHandler(&Box);
      // Item 2 is A, the file already deleted.
      Window->ReopenMItem->GetItem(2)->Click();
      Utils::SetMessageBoxHandler(Script);
      App->ProcessMessages();
      // Exactly one box, and it names A, whatever the list looked like when it closed.
      EXPECT_EQ(Box.Texts,
                std::vector<std::string>{
                    "'" + A +
                    "'\nCan't find the specified file. The file may have been moved or deleted."});
      std::vector<std::string> Left, Shown;
      for (int Index = 0; Index < Window->GetReopenList()->Count(); ++Index)
        Left.push_back(Window->GetReopenList()->Item(Index));
      // Builds the expected captions, for example "&0 " + D, "&1 " + C, "&2 " + B in the second
      // case.
      for (int Index = 0; Index < static_cast<int>(Change.Left.size()); ++Index)
        Shown.push_back(
            std::string("&").append(std::to_string(Index)).append(" ").append(Change.Left[Index]));
      EXPECT_EQ(Left, Change.Left);
      EXPECT_EQ(Captions(), Shown);
      TReopenList Stored(Key, "H");
      std::vector<std::string> Kept;
      for (int Index = 0; Index < Stored.Count(); ++Index)
        Kept.push_back(Stored.Item(Index));
      // The stored list must match too, so other editors see A removed and nothing else.
      EXPECT_EQ(Kept, Change.Left) << "as every other editor reads it";
    }
}

TEST_F(MainWindow, OfSeveralDroppedFilesTheFirstIsOpened) {
  const std::string A = WriteProject(Files + "/A.ctrprj");
  const std::string B = WriteProject(Files + "/B.ctrprj");
  const std::string C = WriteProject(Files + "/C.ctrprj");
  // Dropped in the order B, A, C: the first name, not the alphabetically first, is opened.
  Testing::DropFiles(Window, {B, A, C});
  ASSERT_NE(Project(), nullptr);
  EXPECT_EQ(Project()->GetFileName().GetFileName(), B);
  // Only the opened file joins the reopen list, not the other two.
  EXPECT_EQ(Window->GetReopenList()->Count(), 1);
}

TEST_F(MainWindow, ADroppedNameThatIsNoFileNameGetsAMessage) {
  // The explicit length of 15 keeps the embedded NUL, which a char* constructor would stop at,
  // leaving "bad".
  const std::string Bad("bad\0name.ctrprj", 15);
  Boxes->Expect("Open Translation Project", "'" + Bad + "' is not a valid file name.", Utils::IDOK);
  Testing::DropFiles(Window, {Bad});
  EXPECT_EQ(Project(), nullptr);
}

TEST_F(MainWindow, ANameForSaveAsThatIsNoFileNameIsToldInTheSaveBoxAndAskedAgain) {
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Named.ctrprj")));
  const std::string Bad = Files + "/" + std::string("bad\0name.ctrprj", 15);
  // The save dialog returns the bad name, the box follows, and the dialog asked again is
  // cancelled, so SaveProjectAs gives false.
  Dialogs().Expect("Save Translation Project", {Bad}).ExpectCancel("Save Translation Project");
  Boxes->Expect("Save Translation Project", "'" + Bad + "' is not a valid file name.", Utils::IDOK);
  EXPECT_FALSE(Window->SaveProjectAs());
  EXPECT_EQ(Dialogs().GetPendingCount(), 0);
  EXPECT_EQ(Boxes->GetPendingCount(), 0);
  // The project keeps its old name after the refused one.
  EXPECT_EQ(Project()->GetFileName().GetFileName(), Files + "/Named.ctrprj");
}

TEST_F(MainWindow, TheCommandLinesFileThatSortsFirstIsOpened) {
  const std::string Zed = WriteProject(Files + "/zed.ctrprj");
  const std::string Alpha = WriteProject(Files + "/Alpha.ctrprj");
  const std::string Missing = Files + "/missing.ctrprj";
  // A switch, a name with no file and a repeated name are mixed in. The expected result is Alpha,
  // which comes before "missing.ctrprj" and "zed.ctrprj" in plain byte order.
  const char* const Arguments[] = {"Glossdesk",     Zed.c_str(),   "/ns",
                                   Missing.c_str(), Alpha.c_str(), Alpha.c_str()};
  Glossdesk::SetCommandLine(6, Arguments);
  EXPECT_TRUE(Window->OpenProjectFromParameters());
  EXPECT_EQ(Project()->GetFileName().GetFileName(), Alpha);
}

// A project file cut off inside its header, its size field mended so that
// every check before the reading passes: only the reading finds it.
std::string WriteShortProject(const std::string& Path) {
  // Removed first so that WriteProject writes a fresh, whole project.
  fs::remove(Path);
  // Keeps only the first 200 bytes of the whole file.
  std::string Bytes = TestSupport::ReadWholeFile(WriteProject(Path)).substr(0, 200);
  // The two stores rewrite header fields of the cut bytes so that the checks before the reading
  // agree with the shortened file.
  TestSupport::FileBytes::Store(Bytes, 14, Bytes.size(), 6);
  TestSupport::FileBytes::Store(Bytes, 20, 0, 8);
  TestSupport::WriteWholeFile(Path, Bytes);
  return Path;
}

// The box of a corrupt file names the file the user chose, whichever way it
// came, never the work copy that the editor read.
TEST_F(MainWindow, ACorruptFileIsNamedAsTheUserChoseItOnEveryRoad) {
  // Good is the project each road starts from and must still have open at the end.
  const std::string Good = WriteProject(Files + "/Good.ctrprj");
  const std::string Short = Files + "/Short.ctrprj";
  struct TRoad {
    const char* Name;
    std::function<void(TMainForm&)> Open;
  };
  const TRoad Roads[] = {
      {"open dialog",
       [&](TMainForm& Form) {
         // The dialog returns Short; a second open dialog, if one is asked for, is cancelled.
         Dialogs().Expect("Select file to open", {Short}).ExpectCancel("Select file to open");
         Form.OpenAction->Execute();
       }},
      {"reopen menu",
       [&](TMainForm& Form) {
         // The file was opened whole before.
         fs::remove(Short);
         WriteProject(Short);
         // Opening Short whole puts it on the list; opening Good next makes Short item 1.
         ASSERT_TRUE(Form.OpenProject(Short));
         ASSERT_TRUE(Form.OpenProject(Good));
         // Cut after it was listed, so only the reopen click meets the short file.
         WriteShortProject(Short);
         Form.ReopenMItem->GetItem(1)->Click();
       }},
      {"command line",
       [&](TMainForm& Form) {
         const char* const Arguments[] = {"Glossdesk", Short.c_str()};
         Glossdesk::SetCommandLine(2, Arguments);
         // A corrupt file on the command line makes OpenProjectFromParameters return false.
         EXPECT_FALSE(Form.OpenProjectFromParameters());
       }},
      {"dropped", [&](TMainForm& Form) { Testing::DropFiles(&Form, {Short}); }},
  };
  for (const TRoad& Road : Roads) {
    SCOPED_TRACE(Road.Name);
    // Each road starts with Good open, so a failed open has something to leave in place.
    ASSERT_TRUE(Window->OpenProject(Good));
    // Rewritten cut every round, because the reopen road writes it whole before its open.
    WriteShortProject(Short);
    Boxes->Expect("Corrupt file",
                  "Could not open the file because it was corrupt. It contained the following "
                  "error:\nThe file \"" +
                      Short + "\" is shorter than its header.",
                  Utils::IDOK);
    Road.Open(*Window);
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
    // The failed open leaves the previous project open.
    EXPECT_EQ(Project()->GetFileName().GetFileName(), Good) << "the open project stays";
    // One "Temp#" file remains, Good's work copy; the failed read leaves none of its own.
    EXPECT_EQ(FilesStartingWith(Temp, "Temp#").size(), 1u) << "its work copy alone";
  }
}

TEST_F(MainWindow, ClosingWithChangesAsksAndCancelKeepsEverything) {
  NewProject();
  Modify();
  // Cancel in the save question must stop the exit, so the application keeps running and the
  // project stays.
  Boxes->Expect("Save changes?", "Do you want to save the translation project?", IDCANCEL);
  Window->ExitAction->Execute();
  EXPECT_FALSE(App->GetTerminated());
  EXPECT_NE(Project(), nullptr);
  // No means discard: the close goes on and ends the application.
  Boxes->Expect("Save changes?", "Do you want to save the translation project?", Utils::IDNO);
  Window->Close();
  EXPECT_TRUE(App->GetTerminated());
}

TEST_F(MainWindow, ClosingWithoutChangesAsksNothing) {
  ASSERT_TRUE(Window->OpenProject(WriteProject(Files + "/Calm.ctrprj")));
  // No box is queued, so the close must end the application without asking.
  Window->Close();
  EXPECT_TRUE(App->GetTerminated());
}

} // namespace
} // namespace MainWindowTests
