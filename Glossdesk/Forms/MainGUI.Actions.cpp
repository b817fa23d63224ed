// The main window's actions, one row each, and the menus and the tool bar as
// lists of them.
#include "Glossdesk/Forms/MainGUI.h"

#include "Platform/ClassLib/StdActns.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

using TRow = TActionRow<TMainForm>;
using M = TMainForm;

// Builds a shortcut by OR-ing the modifier flag into the key code; the cast turns the integer
// result back into TShortCut. Being constexpr, these helpers can be used in the static Rows table,
// as in Ctrl('O') for Open or Ctrl(VK_UP) for the move-up rows.
constexpr TShortCut Ctrl(WORD Key) {
  return static_cast<TShortCut>(Key | scCtrl);
}
// Ctrl+Shift serves the imports of the translator's file (I), forms (F), common forms (M), exclude
// list (X) and text list (L), as well as Replace Image (R), Insert Text (T), Expand and Collapse
// All (E, C) and the language selection (A, D); no two rows share one of these letters.
constexpr TShortCut CtrlShift(WORD Key) {
  return static_cast<TShortCut>(Key | scCtrl | scShift);
}
// Ctrl+Alt takes E, X, C, L and I, each once. The same letter can stand for three commands by its
// modifiers: Ctrl+E exports the translator's file, Ctrl+Alt+E the language DB and Ctrl+Shift+E
// expands all nodes.
constexpr TShortCut CtrlAlt(WORD Key) {
  return static_cast<TShortCut>(Key | scCtrl | scAlt);
}

// The form import has a shortcut of its own, since Ctrl+Shift+I is the
// translator's file import; so have the other commands of the button pages,
// for the keyboard: Import Common Forms, the two exclude lists, Import Text
// List, Insert Text and Replace Image.
const TRow Rows[] = {
    {&M::ExitAction, "ExitAction", "Exit", "Close the program", 0, -1, &M::ExitActionExecute,
     nullptr, "File"},
    {&M::OpenAction, "OpenAction", "Open...", "Open Study...", Ctrl('O'), 1, &M::OpenActionExecute,
     nullptr, "File"},
    {&M::AboutAction, "AboutAction", "About", "About", 0, -1, &M::AboutActionExecute, nullptr,
     "Help"},
    {&M::ExportLanguageDBAction, "ExportLanguageDBAction", "Export Language DB...",
     "Export Language DB...", CtrlAlt('E'), 9, &M::ExportLanguageDBActionExecute,
     &M::ProjectHasItemsUpdate, "File", 0, false, false},
    {&M::NewAction, "NewAction", "New...", "New...", Ctrl('N'), 0, &M::NewActionExecute, nullptr,
     "File"},
    {&M::EditCutAction, "EditCutAction", "Cu&t",
     "Cut|Cuts the selection and puts it on the Clipboard", Ctrl('X'), 4, nullptr, nullptr, "Edit",
     0, false, true, &MakeAction<TEditCut>},
    {&M::EditCopyAction, "EditCopyAction", "&Copy",
     "Copy|Copies the selection and puts it on the Clipboard", Ctrl('C'), 5, nullptr, nullptr,
     "Edit", 0, false, true, &MakeAction<TEditCopy>},
    {&M::EditPasteAction, "EditPasteAction", "&Paste", "Paste|Inserts Clipboard contents",
     Ctrl('V'), 6, nullptr, nullptr, "Edit", 0, false, true, &MakeAction<TEditPaste>},
    {&M::EditSelectAllAction, "EditSelectAllAction", "Select &All",
     "Select All|Selects the entire document", Ctrl('A'), -1, nullptr, nullptr, "Edit", 0, false,
     true, &MakeAction<TEditSelectAll>},
    {&M::ExportTranslatorsFileAction, "ExportTranslatorsFileAction", "Export Translator's File...",
     "Export Translator's File...", Ctrl('E'), 8, &M::ExportTranslatorsFileActionExecute,
     &M::ProjectHasItemsAndLanguagesUpdate, "File", 0, false, false},
    {&M::ImportTranslatorsFileAction, "ImportTranslatorsFileAction", "Import Translator's File...",
     "Import Translator's File...", CtrlShift('I'), 7, &M::ImportTranslatorsFileActionExecute,
     &M::ProjectLoadedUpdate, "File", 0, false, false},
    {&M::AddImageAction, "AddImageAction", "Add Image...", "Add Image...", 0, -1,
     &M::AddImageActionExecute, &M::AddImageActionUpdate, "Images", 0, false, false},
    {&M::DeleteImageAction, "DeleteImageAction", "Delete Image", "Delete Image", 0, -1,
     &M::DeleteImageActionExecute, &M::ImageLineSelectedUpdate, "Images", 0, false, false},
    {&M::AddTextListAction, "AddTextListAction", "Add Text List", "Add Text List", 0, -1,
     &M::AddTextListActionExecute, &M::TextListGroupNodeUpdate, "TextListGroup", 0, false, false},
    {&M::DeleteTextListAction, "DeleteTextListAction", "Delete Text List", "Delete Text List", 0,
     -1, &M::DeleteTextListActionExecute, &M::TextListNodeUpdate, "TextListGroup", 0, false, false},
    {&M::MoveTextListUpAction, "MoveTextListUpAction", "Move Up", "Move Up", Ctrl(VK_UP), -1,
     &M::MoveTextListUpActionExecute, &M::ItemBeforeSelectedUpdate, "TextListGroup", 0, false,
     false},
    {&M::MoveTextListDownAction, "MoveTextListDownAction", "Move Down", "Move Down", Ctrl(VK_DOWN),
     -1, &M::MoveTextListDownActionExecute, &M::ItemAfterSelectedUpdate, "TextListGroup", 0, false,
     false},
    {&M::AddTextAction, "AddTextAction", "Add Text", "Add Text", 0, -1, &M::AddTextActionExecute,
     &M::TextListOrTextNodeUpdate, "TextList", 0, false, false},
    {&M::DeleteTextAction, "DeleteTextAction", "Delete Text", "Delete Text", 0, -1,
     &M::DeleteTextActionExecute, &M::TextNodeUpdate, "TextList", 0, false, false},
    {&M::MoveTextUpAction, "MoveTextUpAction", "Move Up", "Move Up", Ctrl(VK_UP), -1,
     &M::MoveTextUpActionExecute, &M::ItemBeforeSelectedUpdate, "TextList", 0, false, false},
    {&M::MoveTextDownAction, "MoveTextDownAction", "Move Down", "Move Down", Ctrl(VK_DOWN), -1,
     &M::MoveTextDownActionExecute, &M::ItemAfterSelectedUpdate, "TextList", 0, false, false},
    {&M::ImportFormsAction, "ImportFormsAction", "Import Forms...", "Import Forms...",
     CtrlShift('F'), -1, &M::ImportFormsActionExecute, &M::FormGroupNodeUpdate, "Form", 0, false,
     false},
    {&M::AddFormAction, "AddFormAction", "Add Form", "Add Form", 0, -1, &M::AddFormActionExecute,
     &M::FormGroupNodeUpdate, "Form", 0, false, false},
    {&M::DeleteFormAction, "DeleteFormAction", "Delete Form", "Delete Form", 0, -1,
     &M::DeleteFormActionExecute, &M::FormNodeUpdate, "Form", 0, false, false},
    {&M::MoveFormUpAction, "MoveFormUpAction", "Move Up", "Move Up", Ctrl(VK_UP), -1,
     &M::MoveFormUpActionExecute, &M::ItemBeforeSelectedUpdate, "Form", 0, false, false},
    {&M::MoveFormDownAction, "MoveFormDownAction", "Move Down", "Move Down", Ctrl(VK_DOWN), -1,
     &M::MoveFormDownActionExecute, &M::ItemAfterSelectedUpdate, "Form", 0, false, false},
    {&M::AddComponentAction, "AddComponentAction", "Add Component", "Add Component",
     Ctrl(VK_INSERT), -1, &M::AddComponentActionExecute, &M::ComponentGroupOrComponentNodeUpdate,
     "Component", 0, false, false},
    {&M::DeleteComponentAction, "DeleteComponentAction", "Delete Component", "Delete Component", 0,
     -1, &M::DeleteComponentActionExecute, &M::ComponentNodeUpdate, "Component", 0, false, false},
    {&M::MoveComponentUpAction, "MoveComponentUpAction", "Move Up", "Move Up", Ctrl(VK_UP), -1,
     &M::MoveComponentUpActionExecute, &M::ItemBeforeSelectedUpdate, "Component", 0, false, false},
    {&M::MoveComponentDownAction, "MoveComponentDownAction", "Move Down", "Move Down",
     Ctrl(VK_DOWN), -1, &M::MoveComponentDownActionExecute, &M::ItemAfterSelectedUpdate,
     "Component", 0, false, false},
    {&M::AddLanguageAction, "AddLanguageAction", "Add Language...", "Add Language...", 0, -1,
     &M::AddLanguageActionExecute, &M::LanguagesEditableUpdate, "Languages", 0, false, false},
    {&M::DeleteLanguageAction, "DeleteLanguageAction", "Delete Language", "Delete Language", 0, -1,
     &M::DeleteLanguageActionExecute, &M::DeleteLanguageActionUpdate, "Languages", 0, false, false},
    {&M::SaveAction, "SaveAction", "Save", "Save", Ctrl('S'), 2, &M::SaveActionExecute,
     &M::ProjectModifiedUpdate, "File", 0, false, false},
    {&M::SaveAsAction, "SaveAsAction", "Save As...", "Save As...", 0, -1, &M::SaveAsActionExecute,
     &M::ProjectLoadedUpdate, "File", 0, false, false},
    {&M::ImportCommonFormsAction, "ImportCommonFormsAction", "Import Common Forms...",
     "Import Common Forms...", CtrlShift('M'), -1, &M::ImportCommonFormsActionExecute,
     &M::FormGroupNodeUpdate, "Form", 0, false, false},
    {&M::ImportExcludeListAction, "ImportExcludeListAction", "Import Exclude List...",
     "Import Exclude List...", CtrlShift('X'), -1, &M::ImportExcludeListActionExecute,
     &M::FormNodeUpdate, "Form", 0, false, false},
    {&M::ExportExcludeListAction, "ExportExcludeListAction", "Export Exclude List...",
     "Export Exclude List...", CtrlAlt('X'), -1, &M::ExportExcludeListActionExecute,
     &M::FormNodeUpdate, "Form", 0, false, false},
    {&M::SearchAction, "SearchAction", "Search...", "Search...", Ctrl('F'), 10,
     &M::SearchActionExecute, &M::ProjectLoadedUpdate, "Edit", 0, false, false},
    {&M::ClearSearchResultAction, "ClearSearchResultAction", "Clear Search Result",
     "Clear Search Result", CtrlAlt('C'), -1, &M::ClearSearchResultActionExecute,
     &M::ClearSearchResultActionUpdate, "Edit", 0, false, false},
    {&M::ImportTextListAction, "ImportTextListAction", "Import Text List...", "Import Text List...",
     CtrlShift('L'), -1, &M::ImportTextListActionExecute, &M::ProjectTextListGroupNodeUpdate,
     "TextListGroup", 0, false, false},
    {&M::ReplaceImageAction, "ReplaceImageAction", "Replace Image...", "Replace Image...",
     CtrlShift('R'), -1, &M::ReplaceImageActionExecute, &M::ImageLineSelectedUpdate, "Images", 0,
     false, false},
    {&M::AddMessageListAction, "AddMessageListAction", "Add Message List", "Add Message List", 0,
     -1, &M::AddMessageListActionExecute, &M::MessageListGroupNodeUpdate, "MessageListGroup", 0,
     false, false},
    {&M::DeleteMessageListAction, "DeleteMessageListAction", "Delete Message List",
     "Delete Message List", 0, -1, &M::DeleteMessageListActionExecute, &M::MessageListNodeUpdate,
     "MessageListGroup", 0, false, false},
    {&M::MoveMessageListUpAction, "MoveMessageListUpAction", "Move Up", "Move Up", 0, -1,
     &M::MoveMessageListUpActionExecute, &M::ItemBeforeSelectedUpdate, "MessageListGroup", 0, false,
     false},
    {&M::MoveMessageListDownAction, "MoveMessageListDownAction", "Move Down", "Move Down", 0, -1,
     &M::MoveMessageListDownActionExecute, &M::ItemAfterSelectedUpdate, "MessageListGroup", 0,
     false, false},
    {&M::AddMessageAction, "AddMessageAction", "Add Message", "Add Message", 0, -1,
     &M::AddMessageActionExecute, &M::MessageListOrMessageNodeUpdate, "MessageList", 0, false,
     false},
    {&M::DeleteMessageAction, "DeleteMessageAction", "Delete Message", "Delete Message", 0, -1,
     &M::DeleteMessageActionExecute, &M::MessageNodeUpdate, "MessageList", 0, false, false},
    {&M::MoveMessageUpAction, "MoveMessageUpAction", "Move Up", "Move Up", 0, -1,
     &M::MoveMessageUpActionExecute, &M::ItemBeforeSelectedUpdate, "MessageList", 0, false, false},
    {&M::MoveMessageDownAction, "MoveMessageDownAction", "Move Down", "Move Down", 0, -1,
     &M::MoveMessageDownActionExecute, &M::ItemAfterSelectedUpdate, "MessageList", 0, false, false},
    {&M::InsertTextAction, "InsertTextAction", "Insert Text", "Insert Text", CtrlShift('T'), -1,
     &M::InsertTextActionExecute, &M::TextNodeUpdate, "TextList", 0, false, false},
    {&M::GoToNextNodeAction, "GoToNextNodeAction", "Go To Next Node", "Go To Next Node", VK_NEXT,
     14, &M::GoToNextNodeActionExecute, &M::GoToNextNodeActionUpdate, "Navigation", 0, false,
     false},
    {&M::GoToPreviousNodeAction, "GoToPreviousNodeAction", "Go To Previous Node",
     "Go To Previous Node", VK_PRIOR, 13, &M::GoToPreviousNodeActionExecute,
     &M::GoToPreviousNodeActionUpdate, "Navigation", 0, false, false},
    {&M::GoToNextSearchResultAction, "GoToNextSearchResultAction", "Go To Next Search Result",
     "Go To Next Search Result", Ctrl(VK_NEXT), 12, &M::GoToNextSearchResultActionExecute,
     &M::GoToNextSearchResultActionUpdate, "Navigation", 0, false, false},
    {&M::GoToPreviousSearchResultAction, "GoToPreviousSearchResultAction",
     "Go To Previous Search Result", "Go To Previous Search Result", Ctrl(VK_PRIOR), 11,
     &M::GoToPreviousSearchResultActionExecute, &M::GoToPreviousSearchResultActionUpdate,
     "Navigation", 0, false, false},
    {&M::ExpandAllNodesAction, "ExpandAllNodesAction", "Expand All Nodes", "Expand All Nodes",
     CtrlShift('E'), 15, &M::ExpandAllNodesActionExecute, &M::TreeHasNodesUpdate, "View", 0, false,
     false},
    {&M::CollapseAllNodesAction, "CollapseAllNodesAction", "Collapse All Nodes",
     "Collapse All Nodes", CtrlShift('C'), -1, &M::CollapseAllNodesActionExecute,
     &M::TreeHasNodesUpdate, "View", 0, false, false},
    {&M::ViewLabelsAction, "ViewLabelsAction", "View Labels", "View Labels", CtrlAlt('L'), -1,
     &M::ViewLabelsActionExecute, &M::ProjectLoadedUpdate, "View", 1, false, false},
    {&M::ViewIdentifiersAction, "ViewIdentifiersAction", "View Identifiers", "View Identifiers",
     CtrlAlt('I'), -1, &M::ViewIdentifiersActionExecute, &M::ProjectLoadedUpdate, "View", 1, true,
     false},
    {&M::SelectAllLanguagesAction, "SelectAllLanguagesAction", "", "Select all languages",
     CtrlShift('A'), -1, &M::SelectAllLanguagesActionExecute, &M::LanguagesEditableUpdate,
     "Languages", 0, false, false},
    {&M::DeselectAllLanguagesAction, "DeselectAllLanguagesAction", "", "Deselect all languages",
     CtrlShift('D'), -1, &M::DeselectAllLanguagesActionExecute, &M::LanguagesEditableUpdate,
     "Languages", 0, false, false},
};

using TField = TAction* TMainForm::*;

// The null entries split the File menu into groups: New and Open; Save and Save As; the
// translator's file export and import; the language DB export; and Exit last. Each field named
// here also has a row in Rows.
const TField FileMenu[] = {&M::NewAction,
                           &M::OpenAction,
                           nullptr,
                           &M::SaveAction,
                           &M::SaveAsAction,
                           nullptr,
                           &M::ExportTranslatorsFileAction,
                           &M::ImportTranslatorsFileAction,
                           nullptr,
                           &M::ExportLanguageDBAction,
                           nullptr,
                           &M::ExitAction};
// The search pair comes first, then the four clipboard actions, whose rows name no execute or
// update handler of the form and are made through MakeAction with a standard edit action class
// instead.
const TField EditMenu[] = {&M::SearchAction,       &M::ClearSearchResultAction, nullptr,
                           &M::EditCutAction,      &M::EditCopyAction,          &M::EditPasteAction,
                           &M::EditSelectAllAction};
// Node moves come before search-result moves. Their rows give plain Page Down and Page Up to the
// node moves and the same keys with Ctrl to the search-result moves.
const TField NavigationMenu[] = {&M::GoToNextNodeAction, &M::GoToPreviousNodeAction, nullptr,
                                 &M::GoToNextSearchResultAction,
                                 &M::GoToPreviousSearchResultAction};
// View Identifiers comes before View Labels here, although Rows lists View Labels first; the menus
// take their order from these lists, not from Rows.
const TField ViewMenu[] = {&M::ExpandAllNodesAction, &M::CollapseAllNodesAction, nullptr,
                           &M::ViewIdentifiersAction, &M::ViewLabelsAction};
// The Help menu holds About only, an action that has no update handler in its row.
const TField HelpMenu[] = {&M::AboutAction};
// The same four clipboard actions as the Edit menu, without the search pair and without a null
// entry.
const TField EditPopup[] = {&M::EditCutAction, &M::EditCopyAction, &M::EditPasteAction,
                            &M::EditSelectAllAction};
// The tool bar's order differs from the menus': the translator's file import comes before its
// export, only Expand All is present, not Collapse All, and the previous search result comes
// before the next. Save As, Exit and About are absent.
const TField ToolBar[] = {&M::NewAction,
                          &M::OpenAction,
                          &M::SaveAction,
                          nullptr,
                          &M::ImportTranslatorsFileAction,
                          &M::ExportTranslatorsFileAction,
                          nullptr,
                          &M::ExportLanguageDBAction,
                          nullptr,
                          &M::SearchAction,
                          nullptr,
                          &M::EditCutAction,
                          &M::EditCopyAction,
                          &M::EditPasteAction,
                          nullptr,
                          &M::ExpandAllNodesAction,
                          nullptr,
                          &M::GoToPreviousSearchResultAction,
                          &M::GoToNextSearchResultAction};

} // namespace

// Rows has static storage, so the returned span stays valid for the whole run and each call views
// the same array. Shared settings are visible there: the move rows of text lists, texts, forms and
// components all use Ctrl+Up and Ctrl+Down, the message-list and message move rows have no
// shortcut, and every move row uses ItemBeforeSelectedUpdate or ItemAfterSelectedUpdate.
std::span<const TActionRow<TMainForm>> TMainForm::ActionTable() {
  return Rows;
}

// Each menu accessor returns a span over one fixed array with its null entries included, so the
// span's size counts the group breaks as well as the actions.
std::span<const TField> TMainForm::FileMenuActions() {
  return FileMenu;
}
std::span<const TField> TMainForm::EditMenuActions() {
  return EditMenu;
}
// The node and search-result moves, split into two groups by one null entry.
std::span<const TField> TMainForm::NavigationMenuActions() {
  return NavigationMenu;
}
// The expand and collapse pair, then the identifier and label views after a null entry.
std::span<const TField> TMainForm::ViewMenuActions() {
  return ViewMenu;
}
std::span<const TField> TMainForm::HelpMenuActions() {
  return HelpMenu;
}
// No null entries: the popup is the clipboard actions only.
std::span<const TField> TMainForm::EditPopupActions() {
  return EditPopup;
}
// Null entries split the tool bar into eight groups, from the file commands to the search-result
// moves.
std::span<const TField> TMainForm::ToolBarActions() {
  return ToolBar;
}

// Shared by the rows that need only an open project: Import Translator's File, Save As, Search,
// View Labels and View Identifiers. A sender that is not a TAction fails the dynamic_cast and is
// left unchanged.
void TMainForm::ProjectLoadedUpdate(TObject* Sender) {
  if (auto* Action = dynamic_cast<TAction*>(Sender))
    Action->SetEnabled(!MTranslationProject.IsNull());
}

// Used by Save only. The && stops before IsModified when no project is open, so the call never
// goes through a null project; a freshly opened project that nobody has changed leaves Save
// disabled.
void TMainForm::ProjectModifiedUpdate(TObject* Sender) {
  if (auto* Action = dynamic_cast<TAction*>(Sender))
    Action->SetEnabled(!MTranslationProject.IsNull() && MTranslationProject->IsModified());
}

} // namespace Glossdesk
