#pragma once

// The tree view of ComCtrls.h (include that header).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ClassLib/Controls.h"

class QTreeWidgetItem;

namespace ClassLib {

class TCustomImageList;
class TChangeLink;
class TCustomTreeView;
class TTreeNodes;

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };

enum TCustomDrawStateItem {
  cdsSelected,
  cdsGrayed,
  cdsDisabled,
  cdsChecked,
  cdsFocused,
  cdsDefault,
  cdsHot
};
using TCustomDrawState = TSet<TCustomDrawStateItem>;

// One node of a tree view. Nodes are made and freed by the tree's Items
// only; a node keeps its address while it lives, also when it moves. The
// nodes hold the whole tree; a node gets its row in the tree widget only
// once its branch is shown (the top level, or its parent expanded once), so
// that a collapsed branch costs no rows.
class TTreeNode : public TObject {
public:
  TTreeNodes* GetOwner() const {
    const TTreeNode* Node = this;
    while ((Node->MUp & 1) == 0)
      Node = reinterpret_cast<const TTreeNode*>(Node->MUp);
    return reinterpret_cast<TTreeNodes*>(Node->MUp - 1);
  }
  TCustomTreeView* GetTreeView() const;

  const std::string& GetText() const { return MText; }
  void SetText(const std::string& Value);
  void* GetData() const { return MData; }
  void SetData(void* Value) { MData = Value; }
  // Pictures of the tree's image list: the normal one and the one shown
  // while the node is selected (-1: none).
  int GetImageIndex() const { return MImageIndex; }
  void SetImageIndex(int Value);
  int GetSelectedIndex() const { return MSelectedIndex; }
  void SetSelectedIndex(int Value);

  TTreeNode* GetParent() const {
    return (MUp & 1) != 0 ? nullptr : reinterpret_cast<TTreeNode*>(MUp);
  }
  int GetCount() const;
  // Child Index; EListError outside.
  TTreeNode* GetItem(int Index) const;
  bool HasChildren() const { return GetCount() > 0; }
  // Position among the siblings; depth (0 at the top); position in the whole
  // tree in tree order (collapsed branches included).
  int GetIndex() const;
  int GetLevel() const;
  int GetAbsoluteIndex() const;
  TTreeNode* GetFirstChild() const;
  TTreeNode* GetLastChild() const;
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next and previous node in tree order, collapsed branches included.
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;

  bool GetExpanded() const;
  void SetExpanded(bool Value);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  bool GetSelected() const;
  // Selecting a node raises the tree's OnChange.
  void SetSelected(bool Value);
  // Expands the node's ancestors and scrolls it into view.
  void MakeVisible();
  // Draws the node's row again at once, as the tree's Repaint draws every
  // row: for a change that concerns this node alone. Nothing while the row
  // is out of view or the tree's painting is suspended.
  void Repaint();
  // Has the node's row drawn again with the tree's next painting, as the
  // tree's Invalidate has every row: what changes with each key is drawn
  // once the keys are handled, without a trip to the window system per key.
  void Invalidate();
  // Frees the node with its subtree.
  void Delete();
  void DeleteChildren();
  // Moves the node with its subtree: naInsert before Destination, naAdd as
  // Destination's last sibling, naAddFirst as its first, naAddChild as its
  // last child, naAddChildFirst as its first child. A selected node stays
  // selected and no change event is raised.
  void MoveTo(TTreeNode* Destination, TNodeAttachMode Mode);

private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  friend class TTreeItem;
  friend class TTreeRows;
  friend class TTreeViewDelegate;
  explicit TTreeNode(TTreeNodes* Owner) : MUp(TopOf(Owner)) {}
  static std::uintptr_t TopOf(TTreeNodes* Owner) {
    return reinterpret_cast<std::uintptr_t>(Owner) + 1;
  }
  ~TTreeNode() override = default;
  // Nodes come from slabs of their own size.
  static void* operator new(std::size_t Size);
  static void operator delete(void* Node, std::size_t Size);

  // The children; none for a leaf, as most nodes are.
  const std::vector<TTreeNode*>& Children() const;

  // A project's tree has tens of thousands of nodes: each is kept small.
  // The parent; for a top-level node (and one taken out to be moved) the
  // tree's nodes, told apart by the lowest bit.
  std::uintptr_t MUp;
  std::unique_ptr<std::vector<TTreeNode*>> MChildList;
  // The node's row; null while its branch was never shown.
  QTreeWidgetItem* MItem = nullptr;
  std::string MText;
  void* MData = nullptr;
  // Pictures of an image list (-1 for an index beyond what these hold).
  std::int16_t MImageIndex = -1;
  std::int16_t MSelectedIndex = -1;
  // Position among the siblings.
  std::uint32_t MIndex : 30 = 0;
  // Whether the node is expanded, while it has no row (its row knows it
  // otherwise).
  std::uint32_t MExpanded : 1 = 0;
  // Whether the children have their rows.
  std::uint32_t MChildrenShown : 1 = 0;
};

// The nodes of a tree view.
class TTreeNodes : public TObject {
public:
  ~TTreeNodes() override;
  TCustomTreeView* GetOwner() const { return MOwner; }
  // Every node of the tree.
  int GetCount() const { return MCount; }
  // The node at an absolute index (tree order); null outside.
  TTreeNode* GetNodeFromIndex(int Index) const;
  TTreeNode* GetItem(int Index) const { return GetNodeFromIndex(Index); }
  TTreeNode* GetFirstNode() const;

  // Sibling's last sibling (a top-level node for null).
  TTreeNode* Add(TTreeNode* Sibling, const std::string& Text);
  TTreeNode* AddObject(TTreeNode* Sibling, const std::string& Text, void* Data);
  TTreeNode* AddFirst(TTreeNode* Sibling, const std::string& Text);
  // Parent's last child (a top-level node for null).
  TTreeNode* AddChild(TTreeNode* Parent, const std::string& Text);
  TTreeNode* AddChildObject(TTreeNode* Parent, const std::string& Text, void* Data);
  TTreeNode* AddChildFirst(TTreeNode* Parent, const std::string& Text);
  // Just before Sibling (the last top-level node for null).
  TTreeNode* Insert(TTreeNode* Sibling, const std::string& Text);
  TTreeNode* InsertObject(TTreeNode* Sibling, const std::string& Text, void* Data);
  void Delete(TTreeNode* Node);
  void Clear();
  // Suspend the tree's painting until the last EndUpdate; events still come.
  void BeginUpdate();
  void EndUpdate();

private:
  friend class TCustomTreeView;
  friend class TTreeNode;
  friend class TTreeItem;
  friend class TTreeRows;
  explicit TTreeNodes(TCustomTreeView* Owner) : MOwner(Owner) {}
  TTreeNode* AddNode(TTreeNode* Relative, const std::string& Text, void* Data,
                     TNodeAttachMode Mode);
  TCustomTreeView* MOwner;
  std::vector<TTreeNode*> MRoots;
  int MCount = 0;
  int MUpdateCount = 0;
  // Top-level nodes added within an update wait for their rows until the
  // tree is next looked at.
  bool MRootsWaiting = false;
};

using TTVChangedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVCustomDrawItemEvent = TEvent<void(TCustomTreeView* Sender, TTreeNode* Node,
                                           TCustomDrawState State, bool& DefaultDraw)>;

// A tree of nodes with texts and pictures. Selecting a node, by the user or
// in code, raises OnChange (also when the selection goes to none); a click
// raises OnClick. Given the focus with no node selected, the tree marks its
// first row with the focus rectangle and selects nothing until a key or a
// click does. Before each node is drawn OnCustomDrawItem may change the
// canvas's font (the tree's font, with the highlight text colour for a
// selected node); the node is then drawn with it unless the handler clears
// DefaultDraw. Node texts are never edited in place.
class TCustomTreeView : public TWinControl {
public:
  explicit TCustomTreeView(TComponent* AOwner);

  TTreeNodes* GetItems() { return MItems.get(); }
  const TTreeNodes* GetItems() const { return MItems.get(); }
  TTreeNode* GetSelected() const;
  void SetSelected(TTreeNode* Node);
  // The first visible row's node.
  TTreeNode* GetTopItem() const;
  void SetTopItem(TTreeNode* Node);
  void FullExpand();
  // A selected node that a collapse hides (this one, or a node's) gives the
  // selection to its nearest visible ancestor, with a change event.
  void FullCollapse();

  TCustomImageList* GetImages() const;
  void SetImages(TCustomImageList* Value);
  int GetIndent() const { return MIndent; }
  void SetIndent(int Value);
  bool GetReadOnly() const { return MReadOnly; }
  void SetReadOnly(bool Value) { MReadOnly = Value; }
  bool GetHideSelection() const { return MHideSelection; }
  void SetHideSelection(bool Value);
  bool GetHotTrack() const { return MHotTrack; }
  void SetHotTrack(bool Value);
  bool GetShowRoot() const { return MShowRoot; }
  void SetShowRoot(bool Value);
  bool GetShowLines() const { return MShowLines; }
  void SetShowLines(bool Value) { MShowLines = Value; }
  bool GetShowButtons() const { return MShowButtons; }
  void SetShowButtons(bool Value) { MShowButtons = Value; }
  TBorderStyle GetBorderStyle() const { return MBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // The canvas that OnCustomDrawItem sees.
  TCanvas* GetCanvas() { return &MCanvas; }
  // The node shown at (X, Y) of the client area, or null.
  TTreeNode* GetNodeAt(int X, int Y) const;

  unsigned GetDialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

  TTVChangedEvent OnChange;
  TTVCustomDrawItemEvent OnCustomDrawItem;

protected:
  ~TCustomTreeView() override;
  void BeforeDestruction() override;
  virtual void Change(TTreeNode* Node);
  void FontChanged() override;
  void ColorChanged() override;

private:
  friend class TTreeNode;
  friend class TTreeNodes;
  friend class TTreeRows;
  friend class TTreeViewDelegate;
  friend class TTreeViewFilter;
  static TTreeNode* NodeOf(QTreeWidgetItem* Item);
  void CurrentItemChanged(QTreeWidgetItem* Current);
  void KeepSelectionVisible();
  void ImagesChanged();
  // Opens or closes every branch by Change, telling a screen reader of the
  // current row's new state once, when the rows are laid out anew.
  template <class F> void ChangeEveryBranch(F Change);

  std::unique_ptr<TTreeNodes> MItems;
  // Holds the image list, and lets go of it when the list goes.
  std::unique_ptr<TChangeLink> MImageLink;
  TCanvas MCanvas;
  int MIndent = 19;
  bool MReadOnly = false;
  bool MHideSelection = true;
  bool MHotTrack = false;
  bool MShowRoot = true;
  bool MShowLines = true;
  bool MShowButtons = true;
  TBorderStyle MBorderStyle = bsSingle;
  bool MClosing = false;
  // Every branch opens or closes at once: no row tells its own.
  bool MEveryBranch = false;
};

class TTreeView : public TCustomTreeView {
public:
  explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}

protected:
  ~TTreeView() override = default;
};

} // namespace ClassLib
