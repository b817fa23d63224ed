#pragma once

#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Controls/EqualSizers.h"
#include "Controls/FormStateSaver.h"
#include "Controls/Gradient.h"
#include "Controls/PageControlEx.h"
#include "Controls/SplitterAligner.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Utils/NodeMap.h"
#include "Include/Cpp/Utils/SafePointer.h"
#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ComCtrls.ToolBar.h"
#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Graphics.h"
#include "Platform/ClassLib/ImgList.h"
#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/Messages.h"
#include "Platform/ClassLib/StdCtrls.h"

class TReopenList;

namespace Glossdesk {

class TSettings;
class TProgressForm;

// The kinds of the project tree's nodes, the type of each node's entry in the
// node map.
enum TNodeType {
  PROJECT_NODE = 0,
  FORM_GROUP_NODE = 1,
  FORM_NODE = 2,
  TEXT_LIST_GROUP_NODE = 3,
  TEXT_LIST_NODE = 4,
  MESSAGE_LIST_GROUP_NODE = 5,
  MESSAGE_LIST_NODE = 6,
  COMPONENT_GROUP_NODE = 7,
  COMPONENT_NODE = 8,
  TEXT_NODE = 9,
  MESSAGE_NODE = 10,
  IMAGE_LIST_NODE = 11,
};

// The editor's main window: the project as a tree on the left, the page of
// the selected node on the right, the tool bar and the menu above, and one
// action behind every command. One class over several files; each group of
// members below names the file that holds its code.
class TMainForm : public ClassLib::TForm {
public:
  explicit TMainForm(ClassLib::TComponent* AOwner);

  // ---- Design (MainGUI.Design.cpp): the controls, in the order of the
  // window from top to bottom and left to right.
  ClassLib::TToolBar* MainToolBar = nullptr;
  ClassLib::TToolButton* NewBtn = nullptr;
  ClassLib::TToolButton* OpenBtn = nullptr;
  ClassLib::TToolButton* SaveBtn = nullptr;
  ClassLib::TToolButton* ImportTranslatorsFileBtn = nullptr;
  ClassLib::TToolButton* ExportTranslatorsFileBtn = nullptr;
  ClassLib::TToolButton* ExportLangDBBtn = nullptr;
  ClassLib::TToolButton* SearchBtn = nullptr;
  ClassLib::TToolButton* CutBtn = nullptr;
  ClassLib::TToolButton* CopyBtn = nullptr;
  ClassLib::TToolButton* PasteBtn = nullptr;
  ClassLib::TToolButton* ExpandAllNodesBtn = nullptr;
  ClassLib::TToolButton* GoToPreviousSearchResultBtn = nullptr;
  ClassLib::TToolButton* GoToNextSearchResultBtn = nullptr;
  ClassLib::TPanel* AnchorBugFixPanel = nullptr;
  TSplitterAligner* SplitterAligner = nullptr;
  ClassLib::TPanel* ProjectContentPanel = nullptr;
  ClassLib::TPanel* ProjectViewPanel = nullptr;
  ClassLib::TLabel* ProjectContentLabel = nullptr;
  ClassLib::TTreeView* ProjectView = nullptr;
  TPageControlEx* ButtonPages = nullptr;
  ClassLib::TSplitter* Splitter = nullptr;
  ClassLib::TPanel* EditPanel = nullptr;
  TFixedHeightPanel* EditTitlePanel = nullptr;
  TGradient* TitleGradient = nullptr;
  ClassLib::TLabel* TitleLabel = nullptr;
  ClassLib::TPanel* EditContentPanel = nullptr;
  TPageControlEx* EditPages = nullptr;
  ClassLib::TTabSheet* TextTab = nullptr;
  ClassLib::TTabSheet* ComponentTab = nullptr;
  ClassLib::TTabSheet* ImageListTab = nullptr;
  ClassLib::TTabSheet* FormTab = nullptr;
  ClassLib::TTabSheet* GroupTab = nullptr;
  ClassLib::TTabSheet* ProjectTab = nullptr;
  ClassLib::TTabSheet* TextListTab = nullptr;
  ClassLib::TTabSheet* MessageTab = nullptr;
  ClassLib::TTabSheet* MessageListTab = nullptr;
  ClassLib::TTabSheet* EmptyTab = nullptr;
  ClassLib::TMainMenu* MainMenu = nullptr;
  ClassLib::TMenuItem* FileMItem = nullptr;
  ClassLib::TMenuItem* ReopenMItem = nullptr;
  ClassLib::TMenuItem* EditMItem = nullptr;
  ClassLib::TMenuItem* NavigationMItem = nullptr;
  ClassLib::TMenuItem* ViewMItem = nullptr;
  ClassLib::TMenuItem* HelpMItem = nullptr;
  ClassLib::TPopupMenu* EditPopupMenu = nullptr;
  ClassLib::TPopupMenu* IDEditPopupMenu = nullptr;
  ClassLib::TMenuItem* UseUpperCaseUnderscoreIDsMItem = nullptr;
  ClassLib::TImageList* ActionImages = nullptr;
  ClassLib::TImageList* NodeImages = nullptr;
  TFormStateSaver* FormStateSaver = nullptr;
  ClassLib::TApplicationEvents* ApplicationEvents = nullptr;
  ClassLib::TOpenDialog* OpenDialog = nullptr;
  ClassLib::TSaveDialog* SaveProjectDialog = nullptr;
  ClassLib::TSaveDialog* ExportLanguageDBDialog = nullptr;
  ClassLib::TSaveDialog* ExportTranslatorsFileDialog = nullptr;
  ClassLib::TOpenDialog* ImportTranslatorsFileDialog = nullptr;
  ClassLib::TOpenDialog* ImportFormsDialog = nullptr;
  ClassLib::TOpenDialog* ImportExcludeListDialog = nullptr;
  ClassLib::TSaveDialog* ExportExcludeListDialog = nullptr;
  ClassLib::TOpenDialog* ImportTextListDialog = nullptr;
  ClassLib::TOpenDialog* AddImageDialog = nullptr;
  ClassLib::TActionList* Actions = nullptr;

  // ---- Actions (MainGUI.Actions.cpp): the 60 actions, made from the table
  // of ActionTable(); the menus and the tool bar are lists of them.
  ClassLib::TAction* ExitAction = nullptr;
  ClassLib::TAction* OpenAction = nullptr;
  ClassLib::TAction* AboutAction = nullptr;
  ClassLib::TAction* ExportLanguageDBAction = nullptr;
  ClassLib::TAction* NewAction = nullptr;
  ClassLib::TAction* EditCutAction = nullptr;
  ClassLib::TAction* EditCopyAction = nullptr;
  ClassLib::TAction* EditPasteAction = nullptr;
  ClassLib::TAction* EditSelectAllAction = nullptr;
  ClassLib::TAction* ExportTranslatorsFileAction = nullptr;
  ClassLib::TAction* ImportTranslatorsFileAction = nullptr;
  ClassLib::TAction* AddImageAction = nullptr;
  ClassLib::TAction* DeleteImageAction = nullptr;
  ClassLib::TAction* AddTextListAction = nullptr;
  ClassLib::TAction* DeleteTextListAction = nullptr;
  ClassLib::TAction* MoveTextListUpAction = nullptr;
  ClassLib::TAction* MoveTextListDownAction = nullptr;
  ClassLib::TAction* AddTextAction = nullptr;
  ClassLib::TAction* DeleteTextAction = nullptr;
  ClassLib::TAction* MoveTextUpAction = nullptr;
  ClassLib::TAction* MoveTextDownAction = nullptr;
  ClassLib::TAction* ImportFormsAction = nullptr;
  ClassLib::TAction* AddFormAction = nullptr;
  ClassLib::TAction* DeleteFormAction = nullptr;
  ClassLib::TAction* MoveFormUpAction = nullptr;
  ClassLib::TAction* MoveFormDownAction = nullptr;
  ClassLib::TAction* AddComponentAction = nullptr;
  ClassLib::TAction* DeleteComponentAction = nullptr;
  ClassLib::TAction* MoveComponentUpAction = nullptr;
  ClassLib::TAction* MoveComponentDownAction = nullptr;
  ClassLib::TAction* AddLanguageAction = nullptr;
  ClassLib::TAction* DeleteLanguageAction = nullptr;
  ClassLib::TAction* SaveAction = nullptr;
  ClassLib::TAction* SaveAsAction = nullptr;
  ClassLib::TAction* ImportCommonFormsAction = nullptr;
  ClassLib::TAction* ImportExcludeListAction = nullptr;
  ClassLib::TAction* ExportExcludeListAction = nullptr;
  ClassLib::TAction* SearchAction = nullptr;
  ClassLib::TAction* ClearSearchResultAction = nullptr;
  ClassLib::TAction* ImportTextListAction = nullptr;
  ClassLib::TAction* ReplaceImageAction = nullptr;
  ClassLib::TAction* AddMessageListAction = nullptr;
  ClassLib::TAction* DeleteMessageListAction = nullptr;
  ClassLib::TAction* MoveMessageListUpAction = nullptr;
  ClassLib::TAction* MoveMessageListDownAction = nullptr;
  ClassLib::TAction* AddMessageAction = nullptr;
  ClassLib::TAction* DeleteMessageAction = nullptr;
  ClassLib::TAction* MoveMessageUpAction = nullptr;
  ClassLib::TAction* MoveMessageDownAction = nullptr;
  ClassLib::TAction* InsertTextAction = nullptr;
  ClassLib::TAction* GoToNextNodeAction = nullptr;
  ClassLib::TAction* GoToPreviousNodeAction = nullptr;
  ClassLib::TAction* GoToNextSearchResultAction = nullptr;
  ClassLib::TAction* GoToPreviousSearchResultAction = nullptr;
  ClassLib::TAction* ExpandAllNodesAction = nullptr;
  ClassLib::TAction* CollapseAllNodesAction = nullptr;
  ClassLib::TAction* ViewLabelsAction = nullptr;
  ClassLib::TAction* ViewIdentifiersAction = nullptr;
  ClassLib::TAction* SelectAllLanguagesAction = nullptr;
  ClassLib::TAction* DeselectAllLanguagesAction = nullptr;

  static std::span<const ClassLib::TActionRow<TMainForm>> ActionTable();
  // The menus and the tool bar as lists of actions, in their order; a null
  // entry is a separator (the Reopen item stands in the File menu after
  // OpenAction).
  static std::span<ClassLib::TAction* TMainForm::* const> FileMenuActions();
  static std::span<ClassLib::TAction* TMainForm::* const> EditMenuActions();
  static std::span<ClassLib::TAction* TMainForm::* const> NavigationMenuActions();
  static std::span<ClassLib::TAction* TMainForm::* const> ViewMenuActions();
  static std::span<ClassLib::TAction* TMainForm::* const> HelpMenuActions();
  static std::span<ClassLib::TAction* TMainForm::* const> EditPopupActions();
  static std::span<ClassLib::TAction* TMainForm::* const> ToolBarActions();

  // The update handlers shared by actions with one enabling rule.
  void ProjectLoadedUpdate(ClassLib::TObject* Sender);
  void ProjectModifiedUpdate(ClassLib::TObject* Sender);

  // ---- Life cycle (MainGUI.cpp).
  // Ends the start: clears the start-up flag, shows the window, opens the
  // project named on the command line and sets the caption.
  void Initialize();
  void ReopenListChanged(TReopenList* Sender);
  void HistoryItemClick(ClassLib::TObject* Sender);
  void UpdateCaption();
  bool OpenProjectFromParameters();
  void OpenDroppedFiles(ClassLib::TMessage& Message);
  void FormClose(ClassLib::TObject* Sender, ClassLib::TCloseAction& Action);
  void ExitActionExecute(ClassLib::TObject* Sender);
  void AboutActionExecute(ClassLib::TObject* Sender);
  // Every exception that escapes a handler: reported through the error
  // reporter, then exit code 3.
  void ApplicationEventsException(ClassLib::TObject* Sender, ClassLib::Exception& E);

  // ---- Project file commands (MainGUI.cpp; their free functions in
  // MainGUI.Files.cpp).
  // False only when opening was tried and failed.
  bool OpenProject(const FileUtils::TFileName& FileName);
  void OpenActionExecute(ClassLib::TObject* Sender);
  void NewActionExecute(ClassLib::TObject* Sender);
  void CloseProject();
  bool IsUnsaved() const;
  // False when the user cancels or the chosen save fails.
  bool SaveChanges();
  bool SaveProject();
  bool SaveProjectAs();
  void SaveActionExecute(ClassLib::TObject* Sender);
  void SaveAsActionExecute(ClassLib::TObject* Sender);

  // ---- Tree and pages (MainGUI.Tree.cpp): as far as the file commands need
  // them; the tree's items and the pages' fields come with the tree.
  void BuildProjectView();
  void UpdatePages();
  void ProjectViewChange(ClassLib::TObject* Sender, ClassLib::TTreeNode* Node);
  void ProjectViewClick(ClassLib::TObject* Sender);
  void PagesChanging(ClassLib::TObject* Sender, bool& AllowChange);

  // ---- Editing (MainGUI.Edit.cpp).
  void UseUpperCaseUnderscoreIDdsMItemClick(ClassLib::TObject* Sender);

  // Read access for tests and the later parts of the window.
  Translation::TTranslationProject* GetProject() const;
  bool HasFileLock() const { return MFileLock != nullptr; }
  TReopenList* GetReopenList() const { return MReopenList; }
  bool GetUpperCaseIDs() const { return MUpperCaseIDs; }

protected:
  ~TMainForm() override;
  // Closes the project while the controls still stand: the project, its work
  // copy and the lock go first.
  void BeforeDestruction() override;
  // Dropped files and the reopen list's broadcast between running instances.
  void WndMessage(ClassLib::TMessage& Message) override;

private:
  void Design();
  void BuildMenus();
  void BuildToolBar();
  void MakeActionImages();
  void RebuildReopenMenu();
  // The lock on the user's file: that file open for reading, shared with
  // nobody. Null when the file cannot be opened (it is gone).
  void LockFile(const FileUtils::TFileName& FileName);
  // Gives the project tree the keyboard, or makes it the control that gets
  // it when the window can take it.
  void FocusProjectView();
  void ShowBusy();
  void HideBusy();

  // ---- Members (MainGUI.cpp unless noted).
  TSettings* MSettings = nullptr;
  Memory::TSafePointer<Translation::TTranslationProject> MTranslationProject;
  FileUtils::TFile* MFileLock = nullptr;
  // MainGUI.Tree.cpp.
  Utils::TNodeMap MNodeMap;
  std::set<ClassLib::TTreeNode*> MDisabledComponentNodes;
  std::set<ClassLib::TTreeNode*> MSearchResultNodes;
  std::set<std::string> MNewComponents;
  std::vector<ClassLib::TTreeNode*> MSearchResults;
  std::map<ClassLib::TTreeNode*, int> MNodeIndexCache;
  TProgressForm* MProgressForm = nullptr;
  TReopenList* MReopenList = nullptr;
  bool MFillingPage = false;
  bool MUpperCaseIDs = false;
  ClassLib::TCursor MSavedCursor = ClassLib::crDefault;
};

// The number of the message between running instances that their reopen
// lists changed; its WParam is the sender's process identifier.
unsigned GetReopenListChangedMessage();

// ---- Project file commands without a window (MainGUI.Files.cpp).

// The one disk-space warning of the file commands.
void ShowDiskFullError();
// The temporary folder of the work copies; the name is empty.
FileUtils::TFileName GetTempFolder();
// Sets the dialog's initial folder to the one remembered under Name, else to
// the documents folder.
void LoadInitialDirDialog(ClassLib::TOpenDialog* Dialog, const std::string& Name);
// Remembers the current folder (the chosen file's) under Name.
void SaveInitialDirDialog(const std::string& Name);
// The first free "Temp#<n>.~TRPRJ" in the folder of FileName.
FileUtils::TFileName GetTempFileName(const FileUtils::TFileName& FileName);
// The checks of a file before it is opened, in order; the first that fails
// shows its box and gives false.
bool CanOpenTranslationProject(const FileUtils::TFileName& FileName);
// The checks, then the work copy made as a new private file; false (with a
// box) when either fails.
bool MakeWorkTranslationProject(const FileUtils::TFileName& FileName,
                                const FileUtils::TFileName& WorkFileName);
// A project on a new work copy of FileName, or null after a box.
std::unique_ptr<Translation::TTranslationProject>
OpenTranslationProject(const FileUtils::TFileName& FileName);
// A new empty project on a new work copy, or null after a box.
std::unique_ptr<Translation::TTranslationProject> NewTranslationProject(const std::string& DefaultLanguage);
// Writes the project over FileName (created or replaced at once); false after
// a box when it cannot. TargetIsLockedByUs: FileName is the project's own
// file, which this window's lock holds (no other program does).
bool SaveTranslationProject(Translation::TTranslationProject& Project,
                            const FileUtils::TFileName& FileName, bool TargetIsLockedByUs = false);

// ---- Helpers of the edit pages (MainGUI.PageHelpers.cpp).
void DrawHighlightFrame(ClassLib::TCanvas* Canvas, int Left, int Top, int Right, int Bottom);
bool HasLowerCase(const std::string& Text);
std::string MakeIdentifier(const std::string& Text);
std::string ToUpperCaseUnderscoreID(const std::string& Text);
Translation::TTextPointer GetTextFromID(Translation::TTranslationProject& Project, const std::string& ID);
Translation::TMessagePointer GetMessageFromID(Translation::TTranslationProject& Project,
                                              const std::string& ID);
void AssignNewImage(Translation::TFormPointer Form);

// The main window of the program.
extern TMainForm* MainForm;

} // namespace Glossdesk
