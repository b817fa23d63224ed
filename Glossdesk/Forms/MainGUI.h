#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Controls/EqualSizers.h"
#include "Controls/FormStateSaver.h"
#include "Controls/Gradient.h"
#include "Controls/PageControlEx.h"
#include "Controls/RichEditEx.h"
#include "Controls/SplitterAligner.h"
#include "Glossdesk/Forms/AgreedReplacement.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Pointers.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Utils/NodeMap.h"
#include "Include/Cpp/Utils/SafePointer.h"
#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/Buttons.h"
#include "Platform/ClassLib/CheckLst.h"
#include "Platform/ClassLib/ComCtrls.ToolBar.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/Dialogs.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Graphics.h"
#include "Platform/ClassLib/ImgList.h"
#include "Platform/ClassLib/Jpeg.h"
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

// The property of a node's entry in the node map that holds the "IDREF" of
// the node's item.
inline constexpr const char* IDRefProperty = "IDREF";

// The editor's main window: the project as a tree on the left, the page of
// the selected node on the right, the tool bar and the menu above, and one
// action behind every command. One class over several files; each group of
// members below names the file that holds its code.
class TMainForm : public ClassLib::TForm {
public:
  explicit TMainForm(ClassLib::TComponent* AOwner);

  // ---- Design (MainGUI.Design.cpp): the controls, in the order of the
  // window from top to bottom and left to right. The tool bar's buttons
  // (NewBtn, OpenBtn, ...) are its components by name, made from a list of
  // actions, as the menus' items are.
  ClassLib::TToolBar* MainToolBar = nullptr;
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

  // ---- The pages' controls (MainGUI.PagesDesign.cpp), page by page.
  // GroupTab.
  ClassLib::TLabel* GroupInfoLabel = nullptr;
  ClassLib::TLabel* GroupCountLabel = nullptr;
  ClassLib::TEdit* GroupCountEdit = nullptr;
  // ButtonPages: one tab of buttons per kind of node that has buttons.
  ClassLib::TTabSheet* TextListGroupButtonsTab = nullptr;
  ClassLib::TTabSheet* TextListButtonsTab = nullptr;
  ClassLib::TTabSheet* TextButtonsTab = nullptr;
  ClassLib::TTabSheet* FormGroupButtonsTab = nullptr;
  ClassLib::TTabSheet* FormButtonsTab = nullptr;
  ClassLib::TTabSheet* ComponentGroupButtonsTab = nullptr;
  ClassLib::TTabSheet* ComponentButtonsTab = nullptr;
  ClassLib::TTabSheet* MessageListGroupButtonsTab = nullptr;
  ClassLib::TTabSheet* MessageListButtonsTab = nullptr;
  ClassLib::TTabSheet* MessageButtonsTab = nullptr;
  ClassLib::TSpeedButton* AddTextListBtn = nullptr;
  ClassLib::TSpeedButton* ImportTextListBtn = nullptr;
  ClassLib::TSpeedButton* TextListAddTextBtn = nullptr;
  ClassLib::TSpeedButton* DeleteTextListBtn = nullptr;
  ClassLib::TSpeedButton* MoveTextListUpBtn = nullptr;
  ClassLib::TSpeedButton* MoveTextListDownBtn = nullptr;
  ClassLib::TSpeedButton* TextAddTextBtn = nullptr;
  ClassLib::TSpeedButton* InsertTextBtn = nullptr;
  ClassLib::TSpeedButton* DeleteTxtBtn = nullptr;
  ClassLib::TSpeedButton* MoveTextUpBtn = nullptr;
  ClassLib::TSpeedButton* MoveTextDownBtn = nullptr;
  ClassLib::TSpeedButton* AddFormBtn = nullptr;
  ClassLib::TSpeedButton* ImportFormsBtn = nullptr;
  ClassLib::TSpeedButton* ImportCommonFormsBtn = nullptr;
  ClassLib::TSpeedButton* DeleteFormBtn = nullptr;
  ClassLib::TSpeedButton* MoveFormUpBtn = nullptr;
  ClassLib::TSpeedButton* MoveFormDownBtn = nullptr;
  ClassLib::TSpeedButton* ImportExludeListBtn = nullptr;
  ClassLib::TSpeedButton* ExportExludeListBtn = nullptr;
  ClassLib::TSpeedButton* AddComponentBtn = nullptr;
  ClassLib::TSpeedButton* ComponentAddComponentBtn = nullptr;
  ClassLib::TSpeedButton* DeleteComponentBtn = nullptr;
  ClassLib::TSpeedButton* MoveComponentUpBtn = nullptr;
  ClassLib::TSpeedButton* MoveComponentDownBtn = nullptr;
  ClassLib::TSpeedButton* AddMessageListBtn = nullptr;
  ClassLib::TSpeedButton* MessageListAddMessageBtn = nullptr;
  ClassLib::TSpeedButton* DeleteMessageListBtn = nullptr;
  ClassLib::TSpeedButton* MoveMessageListUpBtn = nullptr;
  ClassLib::TSpeedButton* MoveMessageListDownBtn = nullptr;
  ClassLib::TSpeedButton* MessageAddMessageBtn = nullptr;
  ClassLib::TSpeedButton* DeleteMessageBtn = nullptr;
  ClassLib::TSpeedButton* MoveMessageUpBtn = nullptr;
  ClassLib::TSpeedButton* MoveMessageDownBtn = nullptr;
  // ProjectTab.
  ClassLib::TLabel* ProjectIDLabel = nullptr;
  ClassLib::TEdit* ProjectIDEdit = nullptr;
  ClassLib::TLabel* ProjectLabelLabel = nullptr;
  ClassLib::TEdit* ProjectLabelEdit = nullptr;
  ClassLib::TLabel* ProjectCommentLabel = nullptr;
  TRichEditEx* ProjectCommentEdit = nullptr;
  THorizontalEqualSizer* VersionES = nullptr;
  ClassLib::TPanel* VersionPanel = nullptr;
  ClassLib::TLabel* VersionLabel = nullptr;
  ClassLib::TEdit* VersionEdit = nullptr;
  ClassLib::TPanel* BackVersionPanel = nullptr;
  ClassLib::TLabel* BackVersionLabel = nullptr;
  ClassLib::TEdit* BackVersionEdit = nullptr;
  ClassLib::TCheckBox* AutoIncVersionChk = nullptr;
  ClassLib::TLabel* TestFileLabel = nullptr;
  ClassLib::TEdit* TestFileEdit = nullptr;
  ClassLib::TLabel* ProjectItemCountLabel = nullptr;
  ClassLib::TEdit* ProjectItemCountEdit = nullptr;
  ClassLib::TLabel* DefaultLangLabel = nullptr;
  ClassLib::TEdit* DefaultLangEdit = nullptr;
  ClassLib::TLabel* LanguagesLabel = nullptr;
  ClassLib::TCheckListBox* LanguagesLB = nullptr;
  ClassLib::TSpeedButton* SpeedButton1 = nullptr;
  ClassLib::TSpeedButton* SpeedButton2 = nullptr;
  ClassLib::TSpeedButton* SelectChildrenBtn = nullptr;
  ClassLib::TSpeedButton* DeselectChildrenBtn = nullptr;
  ClassLib::TLabel* Label4 = nullptr;
  // FormTab.
  ClassLib::TLabel* FormIDLabel = nullptr;
  ClassLib::TEdit* FormIDEdit = nullptr;
  ClassLib::TLabel* FormLabelLabel = nullptr;
  ClassLib::TEdit* FormLabelEdit = nullptr;
  ClassLib::TLabel* FormCaptionLabel = nullptr;
  ClassLib::TEdit* FormCaptionEdit = nullptr;
  ClassLib::TLabel* FormCommentLabel = nullptr;
  TRichEditEx* FormCommentEdit = nullptr;
  ClassLib::TLabel* FormImageLabel = nullptr;
  ClassLib::TComboBox* FormImageCB = nullptr;
  ClassLib::TScrollBox* FormImageSB = nullptr;
  ClassLib::TImage* FormImage = nullptr;
  ClassLib::TPaintBox* FormPB = nullptr;
  ClassLib::TLabel* Label1 = nullptr;
  ClassLib::TLabel* Label2 = nullptr;
  ClassLib::TLabel* Label3 = nullptr;
  ClassLib::TLabel* FormImageKeysLabel = nullptr;
  // TextListTab.
  ClassLib::TLabel* TextListLabelLabel = nullptr;
  ClassLib::TEdit* TextListLabelEdit = nullptr;
  ClassLib::TLabel* TextListItemCountLabel = nullptr;
  ClassLib::TEdit* TextListItemCountEdit = nullptr;
  ClassLib::TLabel* TextListCommentLabel = nullptr;
  TRichEditEx* TextListCommentEdit = nullptr;
  // MessageListTab.
  ClassLib::TLabel* MessageListLabelLabel = nullptr;
  ClassLib::TEdit* MessageListLabelEdit = nullptr;
  ClassLib::TLabel* MessageListItemCountLabel = nullptr;
  ClassLib::TEdit* MessageListItemCountEdit = nullptr;
  ClassLib::TLabel* MessageListCommentLabel = nullptr;
  TRichEditEx* MessageListCommentEdit = nullptr;
  // ImageListTab.
  ClassLib::TPanel* ImageListButtonPanel = nullptr;
  TVerticalEqualSizer* ImageListES = nullptr;
  TRelativeSizePanel* ImageListPanel = nullptr;
  TRelativeSizePanel* ImageListImagePanel = nullptr;
  ClassLib::TLabel* ImageListLabel = nullptr;
  ClassLib::TListBox* ImageListLB = nullptr;
  ClassLib::TLabel* ImageLabelLabel = nullptr;
  ClassLib::TEdit* ImageLabelEdit = nullptr;
  ClassLib::TLabel* ImageListImageLabel = nullptr;
  ClassLib::TImage* ImageListImage = nullptr;
  ClassLib::TSpeedButton* AddImageBtn = nullptr;
  ClassLib::TSpeedButton* ReplaceImageBtn = nullptr;
  ClassLib::TSpeedButton* DeleteImageBtn = nullptr;
  // TextTab.
  ClassLib::TLabel* TextIDLabel = nullptr;
  ClassLib::TEdit* TextIDEdit = nullptr;
  ClassLib::TLabel* TextLabelLabel = nullptr;
  ClassLib::TEdit* TextLabelEdit = nullptr;
  ClassLib::TLabel* TextLinkLabel = nullptr;
  ClassLib::TEdit* TextLinkEdit = nullptr;
  ClassLib::TSpeedButton* SelectTextLinkBtn = nullptr;
  ClassLib::TCheckBox* TextEnabledChk = nullptr;
  ClassLib::TLabel* TextTextLabel = nullptr;
  TRichEditEx* TextTextEdit = nullptr;
  ClassLib::TCheckBox* TextMultiLineChk = nullptr;
  ClassLib::TLabel* TextCommentLabel = nullptr;
  TRichEditEx* TextCommentEdit = nullptr;
  ClassLib::TLabel* TextImageLabel = nullptr;
  ClassLib::TComboBox* TextImageCB = nullptr;
  ClassLib::TScrollBox* TextImageSB = nullptr;
  ClassLib::TImage* TextImage = nullptr;
  ClassLib::TPaintBox* TextPB = nullptr;
  ClassLib::TLabel* TextImageHelp1Label = nullptr;
  ClassLib::TLabel* TextImageHelp2Label = nullptr;
  ClassLib::TLabel* TextImage3HelpLabel = nullptr;
  ClassLib::TLabel* TextImageKeysLabel = nullptr;
  // MessageTab.
  ClassLib::TLabel* MessageIDLabel = nullptr;
  ClassLib::TEdit* MessageIDEdit = nullptr;
  ClassLib::TLabel* MessageLabelLabel = nullptr;
  ClassLib::TEdit* MessageLabelEdit = nullptr;
  ClassLib::TLabel* MessageTitleLinkLabel = nullptr;
  ClassLib::TEdit* MessageTitleLinkEdit = nullptr;
  ClassLib::TSpeedButton* SelectMessageTitleLinkBtn = nullptr;
  ClassLib::TLabel* MessageTitleLabel = nullptr;
  ClassLib::TEdit* MessageTitleEdit = nullptr;
  ClassLib::TLabel* MessageMessageLinkLabel = nullptr;
  ClassLib::TEdit* MessageMessageLinkEdit = nullptr;
  ClassLib::TSpeedButton* SelectMessageMessageLinkBtn = nullptr;
  TVerticalEqualSizer* MessageES = nullptr;
  TRelativeSizePanel* MessageMessagePanel = nullptr;
  TRelativeSizePanel* MessageCommentPanel = nullptr;
  TRelativeSizePanel* MessageNotePanel = nullptr;
  ClassLib::TLabel* MessageMessageLabel = nullptr;
  TRichEditEx* MessageMessageEdit = nullptr;
  ClassLib::TLabel* MessageCommentLabel = nullptr;
  TRichEditEx* MessageCommentEdit = nullptr;
  ClassLib::TLabel* MessageNoteLabel = nullptr;
  TRichEditEx* MessageNoteEdit = nullptr;
  // ComponentTab.
  ClassLib::TLabel* ComponentIDLabel = nullptr;
  ClassLib::TEdit* ComponentIDEdit = nullptr;
  ClassLib::TLabel* ComponentLabelLabel = nullptr;
  ClassLib::TEdit* ComponentLabelEdit = nullptr;
  ClassLib::TLabel* ComponentTypeLabel = nullptr;
  ClassLib::TComboBox* ComponentTypeCB = nullptr;
  ClassLib::TLabel* ComponentLinkLabel = nullptr;
  ClassLib::TEdit* ComponentLinkEdit = nullptr;
  ClassLib::TSpeedButton* SelectComponentLinkBtn = nullptr;
  ClassLib::TCheckBox* ComponentEnabledChk = nullptr;
  ClassLib::TLabel* ComponentCaptionLabel = nullptr;
  TRichEditEx* ComponentCaptionEdit = nullptr;
  ClassLib::TCheckBox* ComponentShowCaptionChk = nullptr;
  ClassLib::TCheckBox* ComponentMultiLineCaptionChk = nullptr;
  ClassLib::TLabel* ComponentHintLabel = nullptr;
  TRichEditEx* ComponentHintEdit = nullptr;
  ClassLib::TCheckBox* HintUsesCaptionChk = nullptr;
  ClassLib::TCheckBox* ComponentShowHintChk = nullptr;
  ClassLib::TLabel* ComponentCommentLabel = nullptr;
  TRichEditEx* ComponentCommentEdit = nullptr;
  ClassLib::TLabel* ComponentImageLabel = nullptr;
  ClassLib::TComboBox* ComponentImageCB = nullptr;
  ClassLib::TScrollBox* ComponentImageSB = nullptr;
  ClassLib::TImage* ComponentImage = nullptr;
  ClassLib::TPaintBox* ComponentPB = nullptr;
  ClassLib::TLabel* ComponentImageHelp1Label = nullptr;
  ClassLib::TLabel* ComponentImageHelp2Label = nullptr;
  ClassLib::TLabel* ComponentImage3HelpLabel = nullptr;
  ClassLib::TLabel* ComponentImageKeysLabel = nullptr;

  // ---- Actions (MainGUI.Actions.cpp): the 60 actions, made from the table
  // of ActionTable(); the menus and the tool bar (MainGUI.Design.cpp) are
  // lists of them.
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

  // ---- Project file commands (MainGUI.cpp; those that need no window in
  // ProjectFiles.h).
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

  // ---- Tree building (MainGUI.Tree.cpp): every node's entry in the node
  // map holds its kind and, for item nodes and a form's group nodes, the
  // "IDREF" of its item. A builder appends the node as its parent's last child.
  void BuildProjectView();
  void BuildFormList(ClassLib::TTreeNode* ParentNode);
  void BuildTextListList(ClassLib::TTreeNode* ParentNode);
  void BuildMessageListList(ClassLib::TTreeNode* ParentNode);
  void BuildForm(ClassLib::TTreeNode* ParentNode, Translation::TConstFormPointer Form);
  // Renews the component nodes of the form at Index below FormGroupNode and
  // selects the first one that a form import added.
  void RebuildForm(ClassLib::TTreeNode* FormGroupNode, Translation::TConstFormPointer Form,
                   int Index);
  ClassLib::TTreeNode* BuildTextList(ClassLib::TTreeNode* ParentNode,
                                     Translation::TConstTextListPointer TextList);
  ClassLib::TTreeNode* BuildMessageList(ClassLib::TTreeNode* ParentNode,
                                        Translation::TConstMessageListPointer MessageList);
  void BuildImageList(ClassLib::TTreeNode* ParentNode,
                      Translation::TConstImageListPointer ImageList);
  ClassLib::TTreeNode* BuildComponent(ClassLib::TTreeNode* ParentNode,
                                      Translation::TConstComponentPointer Component);
  ClassLib::TTreeNode* BuildText(ClassLib::TTreeNode* ParentNode,
                                 Translation::TConstTextPointer Text);
  ClassLib::TTreeNode* InsertTextNode(ClassLib::TTreeNode* InsertBefore,
                                      Translation::TConstTextPointer Text);
  ClassLib::TTreeNode* BuildMessage(ClassLib::TTreeNode* ParentNode,
                                    Translation::TConstMessagePointer Message);

  // ---- Node labels and view modes (MainGUI.Tree.cpp).
  void UpdateNodeLabel(ClassLib::TTreeNode* Node);
  void UpdateNodeLabels();
  void UpdateSelectedNodeLabel();
  void ViewIdentifiersActionExecute(ClassLib::TObject* Sender);
  void ViewLabelsActionExecute(ClassLib::TObject* Sender);

  // ---- Selection accessors and the edit guard (MainGUI.Tree.cpp). A broken
  // precondition (no project, no selection, a node without entry) is fatal.
  bool CanEdit();
  Translation::TFormPointer GetFormFromIDRef(Utils::TMappedNode& Entry);
  Translation::TFormPointer GetSelectedForm();
  Translation::TFormPointer GetComponentForm(ClassLib::TTreeNode* Node);
  Translation::TFormPointer GetSelectedComponentForm();
  Translation::TComponentPointer GetNodeComponent(ClassLib::TTreeNode* Node);
  Translation::TComponentPointer GetSelectedComponent();
  Translation::TTextListPointer GetSelectedTextList();
  Translation::TTextListPointer GetTextTextList(ClassLib::TTreeNode* Node);
  Translation::TTextListPointer GetSelectedTextTextList();
  Translation::TTextPointer GetNodeText(ClassLib::TTreeNode* Node);
  Translation::TTextPointer GetSelectedText();
  Translation::TMessageListPointer GetSelectedMessageList();
  Translation::TMessageListPointer GetMessageMessageList(ClassLib::TTreeNode* Node);
  Translation::TMessageListPointer GetSelectedMessageMessageList();
  Translation::TMessagePointer GetNodeMessage(ClassLib::TTreeNode* Node);
  Translation::TMessagePointer GetSelectedMessage();
  Translation::TImageListPointer GetSelectedImageList();
  void RemoveFromNewComponents();

  // ---- Tree drawing, node deletion, node index (MainGUI.Tree.cpp).
  void ProjectViewCustomDrawItem(ClassLib::TCustomTreeView* Sender, ClassLib::TTreeNode* Node,
                                 ClassLib::TCustomDrawState State, bool& DefaultDraw);
  void DeleteNode(ClassLib::TTreeNode* Node);
  void RemoveMappedNodes(ClassLib::TTreeNode* Node, bool KeepOwnEntry);
  int GetNodeAbsoluteIndex(ClassLib::TTreeNode* Node);

  // ---- Tree navigation and expansion (MainGUI.Tree.cpp).
  void GoToNextNodeActionUpdate(ClassLib::TObject* Sender);
  void GoToNextNodeActionExecute(ClassLib::TObject* Sender);
  void GoToPreviousNodeActionUpdate(ClassLib::TObject* Sender);
  void GoToPreviousNodeActionExecute(ClassLib::TObject* Sender);
  void TreeHasNodesUpdate(ClassLib::TObject* Sender);
  void ExpandAllNodesActionExecute(ClassLib::TObject* Sender);
  void CollapseAllNodesActionExecute(ClassLib::TObject* Sender);

  // ---- Search and search results (MainGUI.Search.cpp).
  void SearchActionExecute(ClassLib::TObject* Sender);
  void ClearSearchResultActionUpdate(ClassLib::TObject* Sender);
  void ClearSearchResultActionExecute(ClassLib::TObject* Sender);
  void GoToNextSearchResultActionUpdate(ClassLib::TObject* Sender);
  void GoToNextSearchResultActionExecute(ClassLib::TObject* Sender);
  void GoToPreviousSearchResultActionUpdate(ClassLib::TObject* Sender);
  void GoToPreviousSearchResultActionExecute(ClassLib::TObject* Sender);

  // ---- Selection and pages (MainGUI.Pages.cpp).
  void UpdatePages();
  void KeepKeysOnAField();
  void ClearShortCuts();
  std::string GetSelectedComponentGroupCount();
  void ProjectViewChange(ClassLib::TObject* Sender, ClassLib::TTreeNode* Node);
  void ProjectViewClick(ClassLib::TObject* Sender);
  void PagesChanging(ClassLib::TObject* Sender, bool& AllowChange);

  // ---- Screenshots of the image lists and of the items, and the highlight
  // rectangles drawn on them (MainGUI.EditImages.cpp).
  void BindImageEvents();
  void ImageListLBClick(ClassLib::TObject* Sender);
  void ImageLabelEditChange(ClassLib::TObject* Sender);
  void AddImageActionUpdate(ClassLib::TObject* Sender);
  // Replace and Delete: an image-list node and a line of its list selected.
  void ImageLineSelectedUpdate(ClassLib::TObject* Sender);
  void AddImageActionExecute(ClassLib::TObject* Sender);
  void ReplaceImageActionExecute(ClassLib::TObject* Sender);
  void DeleteImageActionExecute(ClassLib::TObject* Sender);
  void FormImageCBClick(ClassLib::TObject* Sender);
  void ComponentImageCBClick(ClassLib::TObject* Sender);
  void TextImageCBClick(ClassLib::TObject* Sender);
  void FormPBPaint(ClassLib::TObject* Sender);
  void ComponentPBPaint(ClassLib::TObject* Sender);
  void TextPBPaint(ClassLib::TObject* Sender);
  void FormPBMouseDown(ClassLib::TObject* Sender, ClassLib::TMouseButton Button,
                       ClassLib::TShiftState Shift, int X, int Y);
  void ComponentPBMouseDown(ClassLib::TObject* Sender, ClassLib::TMouseButton Button,
                            ClassLib::TShiftState Shift, int X, int Y);
  void TextPBMouseDown(ClassLib::TObject* Sender, ClassLib::TMouseButton Button,
                       ClassLib::TShiftState Shift, int X, int Y);
  // The same rules by keys, on the focused screenshot: the arrows move the
  // point (Shift: by 10 pixels), Enter clicks there as the left button,
  // Shift+Enter as the right one, Ctrl+Enter as a click with Ctrl.
  void ImageSBKeyDown(ClassLib::TObject* Sender, ClassLib::WORD& Key, ClassLib::TShiftState Shift);
  // The point's mark shows while the screenshot has the focus.
  void ImageSBEnterExit(ClassLib::TObject* Sender);
  // The point of the screenshot in PaintBox that the keys click at, within
  // the picture.
  ClassLib::TPoint GetImagePoint(const ClassLib::TPaintBox* PaintBox) const;
  // Tells a screen reader, as what it says of the screenshot in PaintBox
  // besides its name, where the point and the highlight rectangle are
  // ("Cross at 120, 48; rectangle 100, 40 to 220, 64"): at every change.
  void TellScreenshotPlace(const ClassLib::TPaintBox* PaintBox);

  // ---- Links between items, typed or chosen in a dialog
  // (MainGUI.EditLinks.cpp).
  void BindLinkEvents();
  void ComponentLinkEditChange(ClassLib::TObject* Sender);
  void TextLinkEditChange(ClassLib::TObject* Sender);
  void MessageTitleLinkEditChange(ClassLib::TObject* Sender);
  void MessageMessageLinkEditChange(ClassLib::TObject* Sender);
  void SelectComponentLinkBtnClick(ClassLib::TObject* Sender);
  void SelectTextLinkBtnClick(ClassLib::TObject* Sender);
  void SelectMessageTitleLinkBtnClick(ClassLib::TObject* Sender);
  void SelectMessageMessageLinkBtnClick(ClassLib::TObject* Sender);
  // Alt+Down or F4 in a link field opens its dialog, as a combo box's list
  // opens; the "..." button's hint names the key.
  void LinkEditKeyDown(ClassLib::TObject* Sender, ClassLib::WORD& Key, ClassLib::TShiftState Shift);
  static std::string SelectLinkHint();
  // The message's title and text as their sources hold them: the link's
  // target, else the message itself.
  void RefillMessageTexts();

  // ---- Import and export commands (MainGUI.Exchange.cpp; their work without
  // a window in ProjectCommands.h).
  void ProjectHasItemsUpdate(ClassLib::TObject* Sender);
  void ProjectHasItemsAndLanguagesUpdate(ClassLib::TObject* Sender);
  void ExportLanguageDBActionExecute(ClassLib::TObject* Sender);
  void ExportTranslatorsFileActionExecute(ClassLib::TObject* Sender);
  void ImportTranslatorsFileActionExecute(ClassLib::TObject* Sender);
  // The kind of the selected node, -1 without a project or a node with data.
  int SelectedNodeKind();
  void ProjectTextListGroupNodeUpdate(ClassLib::TObject* Sender);
  // Builds the node of an imported form below FormsNode, or rebuilds it.
  void PlaceImportedForm(ClassLib::TTreeNode* FormsNode, const std::string& FormID);
  void ImportFormsActionExecute(ClassLib::TObject* Sender);
  void ImportCommonFormsActionExecute(ClassLib::TObject* Sender);
  void ExportExcludeListActionExecute(ClassLib::TObject* Sender);
  void ImportExcludeListActionExecute(ClassLib::TObject* Sender);
  void ImportTextListActionExecute(ClassLib::TObject* Sender);
  // The busy display of one run of a command (MainGUI.Busy_p.h).
  class TBusyCommand;

  // ---- Item commands (MainGUI.Items.cpp, with the shared steps,
  // MainGUI.TextItems.cpp and MainGUI.MessageItems.cpp): add, insert, delete
  // and move of forms, components, text lists, texts, message lists and
  // messages. Each changes the model and the tree in step; the model marks
  // the project modified. Enabled by the selected node's kind.
  // Enables the action Sender when the selected node is of one of Kinds.
  void EnableOnSelectedKinds(ClassLib::TObject* Sender, std::initializer_list<int> Kinds);
  // The update handler of the actions that need a selected node of one of
  // Kinds (Delete Form: FORM_NODE; Add Text: TEXT_LIST_NODE or TEXT_NODE).
  template <TNodeType... Kinds> void SelectedKindUpdate(ClassLib::TObject* Sender) {
    EnableOnSelectedKinds(Sender, {Kinds...});
  }
  // Every Move Up and Move Down: the selected node is an item of the kind
  // the action moves, with an item of that kind before it, or after it.
  void ItemBeforeSelectedUpdate(ClassLib::TObject* Sender);
  void ItemAfterSelectedUpdate(ClassLib::TObject* Sender);
  void AddFormActionExecute(ClassLib::TObject* Sender);
  void DeleteFormActionExecute(ClassLib::TObject* Sender);
  void MoveFormUpActionExecute(ClassLib::TObject* Sender);
  void MoveFormDownActionExecute(ClassLib::TObject* Sender);
  void AddComponentActionExecute(ClassLib::TObject* Sender);
  void DeleteComponentActionExecute(ClassLib::TObject* Sender);
  void MoveComponentUpActionExecute(ClassLib::TObject* Sender);
  void MoveComponentDownActionExecute(ClassLib::TObject* Sender);
  // Text lists and texts.
  void AddTextListActionExecute(ClassLib::TObject* Sender);
  void DeleteTextListActionExecute(ClassLib::TObject* Sender);
  void MoveTextListUpActionExecute(ClassLib::TObject* Sender);
  void MoveTextListDownActionExecute(ClassLib::TObject* Sender);
  void AddTextActionExecute(ClassLib::TObject* Sender);
  void InsertTextActionExecute(ClassLib::TObject* Sender);
  void DeleteTextActionExecute(ClassLib::TObject* Sender);
  void MoveTextUpActionExecute(ClassLib::TObject* Sender);
  void MoveTextDownActionExecute(ClassLib::TObject* Sender);
  // Message lists and messages.
  void AddMessageListActionExecute(ClassLib::TObject* Sender);
  void DeleteMessageListActionExecute(ClassLib::TObject* Sender);
  void MoveMessageListUpActionExecute(ClassLib::TObject* Sender);
  void MoveMessageListDownActionExecute(ClassLib::TObject* Sender);
  void AddMessageActionExecute(ClassLib::TObject* Sender);
  void DeleteMessageActionExecute(ClassLib::TObject* Sender);
  void MoveMessageUpActionExecute(ClassLib::TObject* Sender);
  void MoveMessageDownActionExecute(ClassLib::TObject* Sender);
  // The delete of every kind: asks (Question, the node's text and "'?"),
  // takes the item from the selection while the tree still holds it
  // (TakeItem gives back what erases it), selects the next item, else the
  // one before, else the group, removes the node with everything keyed by
  // it, then erases the item.
  using TEraseItem = std::function<void()>;
  void DeleteSelectedItem(ClassLib::TAction* Action, const std::string& Question,
                          const std::function<TEraseItem()>& TakeItem);
  // The move of every kind by Step (-1 up, 1 down): Swap exchanges the items
  // of the two node indexes in the model, then the nodes follow; the
  // selection stays on the moved node.
  void MoveSelectedItem(ClassLib::TAction* Action, int Step,
                        const std::function<void(int, int)>& Swap);
  // The delete and the move of a text list or a message list, in the form or
  // the project that owns it, by the owner's member of that kind of list.
  void DeleteSelectedList(ClassLib::TAction* Action, const std::string& Question,
                          void (Translation::TTranslationProject::*ProjectErase)(int),
                          void (Translation::TForm::*FormErase)(int));
  void MoveSelectedList(ClassLib::TAction* Action, int Step,
                        void (Translation::TTranslationProject::*ProjectSwap)(int, int),
                        void (Translation::TForm::*FormSwap)(int, int));
  // The selected node's sibling Step away when it is an item of Kind and the
  // selected node is one too; else null.
  ClassLib::TTreeNode* SelectedItemNeighbour(int Kind, int Step);
  // The form that owns the lists of a "Text Lists" or "Message Lists" node,
  // null for the project's own.
  Translation::TFormPointer GetListOwnerForm(ClassLib::TTreeNode* GroupNode);
  // The same for the selected list's group; a selection without a group
  // above it is fatal.
  Translation::TFormPointer GetSelectedListOwnerForm();
  // Gives a new item's field the keyboard with its text selected, so that
  // typing replaces the proposed value.
  void FocusNewItemField(ClassLib::TCustomEdit* Field);
  // The keyboard is in a field that takes typing (an edit, or a combo box's
  // edit): there Ctrl+Del may have been meant for a word.
  bool FocusInEditField();

  // ---- Page fillers (MainGUI.Pages.cpp): each copies the selected item into
  // its page under the page-filling flag, so no change handler stores.
  void ShowProjectPage();
  void ShowFormPage();
  void ShowTextListPage();
  void ShowMessageListPage();
  void ShowImageListPage();
  void ShowSelectedImage();
  void ShowTextPage(bool UpdateLinkEdit);
  void ShowMessagePage();
  void ShowComponentPage(bool UpdateLinkEdit);
  // What the pages show beside the item's own values: the languages, the
  // count of strings, the image choice and the fields a link locks.
  void UpdateLanguageList();
  int CountProjectItems();
  void FillImageCB(ClassLib::TComboBox* ComboBox, Translation::TConstImageListPointer ImageList,
                   int ImageID, ClassLib::TImage* Image, ClassLib::TPaintBox* PaintBox);
  void UpdateImageCBSelection(ClassLib::TComboBox* ComboBox,
                              Translation::TConstImageListPointer ImageList,
                              ClassLib::TImage* Image, ClassLib::TPaintBox* PaintBox);
  // A picture made from the stored bytes; one that is no JPEG gives an empty
  // picture. The caller owns it.
  ClassLib::TJPEGImage* CreateJPEGImage(const Translation::TImageData& Data);
  void UpdateComponentLinkState();
  void UpdateTextLinkState();
  void UpdateMessageTitleLinkState();
  void UpdateMessageMessageLinkState();

  // ---- Editing (MainGUI.Edit.cpp, MainGUI.EditLists.cpp,
  // MainGUI.EditProject.cpp). Every change of a page's field is stored at
  // once in the item of the selected node; nothing is stored while a page is
  // filled (CanEdit). A refused identifier or number turns its field red.
  // Binds the handlers below to their controls; run by the design.
  void BindEditHandlers();
  // Component page.
  void ComponentIDEditChange(ClassLib::TObject* Sender);
  void ComponentLabelEditChange(ClassLib::TObject* Sender);
  void ComponentTypeCBChange(ClassLib::TObject* Sender);
  void ComponentEnabledChkClick(ClassLib::TObject* Sender);
  void ComponentCaptionEditChange(ClassLib::TObject* Sender);
  void ComponentShowCaptionChkClick(ClassLib::TObject* Sender);
  void ComponentMultiLineCaptionChkClick(ClassLib::TObject* Sender);
  void ComponentHintEditChange(ClassLib::TObject* Sender);
  void HintUsesCaptionChkClick(ClassLib::TObject* Sender);
  void ComponentShowHintChkClick(ClassLib::TObject* Sender);
  void ComponentCommentEditChange(ClassLib::TObject* Sender);
  // Text page.
  void TextIDEditChange(ClassLib::TObject* Sender);
  void TextLabelEditChange(ClassLib::TObject* Sender);
  void TextLabelEditEnter(ClassLib::TObject* Sender);
  void TextEnabledChkClick(ClassLib::TObject* Sender);
  void TextTextEditChange(ClassLib::TObject* Sender);
  void TextMultiLineChkClick(ClassLib::TObject* Sender);
  void TextCommentEditChange(ClassLib::TObject* Sender);
  // Form page.
  void FormIDEditChange(ClassLib::TObject* Sender);
  void FormLabelEditChange(ClassLib::TObject* Sender);
  void FormCaptionEditChange(ClassLib::TObject* Sender);
  void FormCommentEditChange(ClassLib::TObject* Sender);
  // The field's text upper-cased with blanks as "_", the caret kept; in the
  // upper-case mode, for the identifiers of texts and messages.
  void RewriteUpperCaseID(ClassLib::TEdit* Field);
  // Text list, message list and message pages (MainGUI.EditLists.cpp).
  void TextListLabelEditChange(ClassLib::TObject* Sender);
  void TextListCommentEditChange(ClassLib::TObject* Sender);
  void MessageListLabelEditChange(ClassLib::TObject* Sender);
  void MessageListCommentEditChange(ClassLib::TObject* Sender);
  void MessageIDEditChange(ClassLib::TObject* Sender);
  void MessageLabelEditChange(ClassLib::TObject* Sender);
  void MessageLabelEditEnter(ClassLib::TObject* Sender);
  void MessageTitleEditChange(ClassLib::TObject* Sender);
  void MessageMessageEditChange(ClassLib::TObject* Sender);
  void MessageCommentEditChange(ClassLib::TObject* Sender);
  void MessageNoteEditChange(ClassLib::TObject* Sender);
  // Project page and its languages (MainGUI.EditProject.cpp).
  void ProjectIDEditChange(ClassLib::TObject* Sender);
  void ProjectLabelEditChange(ClassLib::TObject* Sender);
  void ProjectCommentEditChange(ClassLib::TObject* Sender);
  void VersionEditChange(ClassLib::TObject* Sender);
  void BackVersionEditChange(ClassLib::TObject* Sender);
  void AutoIncVersionChkClick(ClassLib::TObject* Sender);
  void TestFileEditChange(ClassLib::TObject* Sender);
  void UseUpperCaseUnderscoreIDdsMItemClick(ClassLib::TObject* Sender);
  // Add, Select all and Deselect all share one rule: the project node of an
  // ordinary project is selected; Delete needs a selected line as well.
  void LanguagesEditableUpdate(ClassLib::TObject* Sender);
  void DeleteLanguageActionUpdate(ClassLib::TObject* Sender);
  void AddLanguageActionExecute(ClassLib::TObject* Sender);
  void DeleteLanguageActionExecute(ClassLib::TObject* Sender);
  void SelectAllLanguagesActionExecute(ClassLib::TObject* Sender);
  void DeselectAllLanguagesActionExecute(ClassLib::TObject* Sender);
  void LanguagesLBClickCheck(ClassLib::TObject* Sender);

  // Read access for the window's helpers outside the class, the tests and
  // the benchmarks.
  Translation::TTranslationProject* GetProject() const;
  bool HasFileLock() const { return MFileLock != nullptr; }
  // Lets go of the user's file, as a window does whose lock could not be
  // taken again (tests).
  void ReleaseFileLock() { MFileLock.reset(); }
  Utils::TNodeMap& GetNodeMap() { return MNodeMap; }
  std::set<std::string>& GetNewComponents() { return MNewComponents; }
  const std::set<ClassLib::TTreeNode*>& GetDisabledComponentNodes() const {
    return MDisabledComponentNodes;
  }
  std::set<ClassLib::TTreeNode*>& GetSearchResultNodes() { return MSearchResultNodes; }
  // The caller may change the hits through it.
  std::vector<ClassLib::TTreeNode*>& GetSearchResults() {
    MHitIndexRange.reset();
    return MSearchResults;
  }
  bool GetFillingPage() const { return MFillingPage; }
  TReopenList* GetReopenList() const { return MReopenList.get(); }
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
  // The window's parts around the pages, one function each.
  void DesignToolBar();
  void DesignTreeAndSplitter();
  void DesignEditPanel();
  void DesignFileDialogs();
  // The pages, one function each (MainGUI.PagesDesign.cpp).
  void DesignPages();
  void DesignButtonPages();
  void DesignGroupPage();
  void DesignProjectPage();
  void DesignFormPage();
  // The text list's and the message list's pages, alike but for their names.
  void DesignListPage(ClassLib::TTabSheet* Tab, const std::string& Prefix,
                      ClassLib::TLabel*& LabelLabel, ClassLib::TEdit*& LabelEdit,
                      ClassLib::TLabel*& CountLabel, ClassLib::TEdit*& CountEdit,
                      ClassLib::TLabel*& CommentLabel, TRichEditEx*& CommentEdit);
  void DesignImageListPage();
  void DesignTextPage();
  void DesignMessagePage();
  void DesignComponentPage();
  void BuildMenus();
  void MakeActionImages();
  void RebuildReopenMenu();
  // The lock on the user's file: that file open for reading, shared with
  // nobody. When it cannot be taken (the file is gone, or another program
  // holds it) the lock is null, the user is told, and the result is false.
  bool LockFile(const FileUtils::TFileName& FileName);
  // Replaces the lock by NewLock, a hold on the project's file saved at
  // FileName taken before that file took its name, and takes that file as
  // the one that Save may replace, as it was written (Written).
  void TakeSavedFile(const FileUtils::TFileName& FileName,
                     std::unique_ptr<FileUtils::TFile> NewLock,
                     const std::optional<FileUtils::TWrittenFile>& Written);
  // Tells the user, once for FileName, the file the lock now holds, when its
  // file system takes no locks, so that the lock keeps nobody out.
  void WarnOfAnUnenforcedLock(const FileUtils::TFileName& FileName, const std::string& Caption);
  // Gives the project tree the keyboard, or makes it the control that gets
  // it when the window can take it.
  void FocusProjectView();
  // Tree building: a new entry of Kind in the node map, with "IDREF" when
  // IDRef is not negative, and its node below Parent (before InsertBefore).
  ClassLib::TTreeNode* AddNode(ClassLib::TTreeNode* Parent, ClassLib::TTreeNode* InsertBefore,
                               TNodeType Kind, int IDRef, const std::string& Text);
  Utils::TMappedNode& NodeEntry(ClassLib::TTreeNode* Node);
  // Fills the whole node-index cache in one walk.
  void IndexAllNodes();
  // Empties the node-index cache: the tree's shape changed.
  void ForgetNodeIndexes();
  // The lowest and the highest absolute index of the hits (there are
  // some): what the next-hit and previous-hit update handlers ask at every
  // idle pass, worked out once per change of the hits or the tree's shape.
  std::pair<int, int> GetHitIndexRange();

  // ---- Members, each group under the file that sets it up.
  // MainGUI.cpp: the settings, the project with the lock on its file, the
  // reopen list and the progress window (a form, which goes by Free).
  std::unique_ptr<TSettings> MSettings;
  Memory::TSafePointer<Translation::TTranslationProject> MTranslationProject;
  std::unique_ptr<FileUtils::TFile> MFileLock;
  // The project's file as this window opened or last saved it, with its
  // bytes: Save replaces unasked only that one, unchanged, or a file there
  // that holds the same bytes.
  TChosenTarget MFileAsSaved;
  TProgressForm* MProgressForm = nullptr;
  std::unique_ptr<TReopenList> MReopenList;
  // MainGUI.Tree.cpp: the node map and what is kept by node.
  Utils::TNodeMap MNodeMap;
  std::set<ClassLib::TTreeNode*> MDisabledComponentNodes;
  // The components a form import added and the user has not touched yet,
  // "<form ID>:<component ID>".
  std::set<std::string> MNewComponents;
  std::unordered_map<ClassLib::TTreeNode*, int> MNodeIndexCache;
  // MainGUI.Search.cpp: the hits, as a set and in tree order.
  std::set<ClassLib::TTreeNode*> MSearchResultNodes;
  std::vector<ClassLib::TTreeNode*> MSearchResults;
  // The lowest and the highest absolute index of the hits, kept while the
  // hits and the tree's shape stay as they are (GetHitIndexRange).
  std::optional<std::pair<int, int>> MHitIndexRange;
  // MainGUI.Pages.cpp: set while a page filler runs.
  bool MFillingPage = false;
  // MainGUI.Pages.cpp: the data of the node whose item the page shows.
  void* MShownNodeData = nullptr;
  // MainGUI.EditProject.cpp: the upper-case mode of new identifiers.
  bool MUpperCaseIDs = false;
  // MainGUI.EditImages.cpp: by paint box, the point of the page's screenshot
  // that the keys click at, as they or the mouse last left it ((0, 0) at
  // first).
  std::map<const ClassLib::TPaintBox*, ClassLib::TPoint> MImagePoints;
};

// The number of the message between running instances that their reopen
// lists changed; its WParam is the sender's process identifier.
unsigned GetReopenListChangedMessage();

// The main window of the program.
extern TMainForm* MainForm;

} // namespace Glossdesk
