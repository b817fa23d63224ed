// The tree view: nodes with stable addresses over Qt's tree widget items,
// the selection and its change event, pictures of an image list, custom
// drawing through the canvas, moving and expanding nodes.
#include "Platform/ClassLib/ComCtrls.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "Platform/ClassLib/ImgList.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "Platform/System/Memory.h"
#ifdef GLOSSDESK_POISONS_MEMORY
#include <map>
#endif

namespace ClassLib {

namespace {

// Room for rows of one size, carved from slabs that the process keeps: a
// project's tree has tens of thousands of rows, made together and dropped
// together, so a row costs no search of the allocator, and the tree built
// after the last one was dropped reuses its memory, already in place. A
// row given back is unusable until taken again (poisoned for the address
// sanitizer), and a row is made usable only as far as its slab's memory
// goes, so that one beyond it is reported as it is used.
class TRowRoom {
public:
  TRowRoom(std::size_t Size, std::size_t Alignment)
      : MSize((Size + Alignment - 1) / Alignment * Alignment), MAlignment(Alignment) {}

  void* Take() {
    if (MFree.empty())
      AddSlab();
    void* Row = MFree.back();
    MFree.pop_back();
    Platform::UnpoisonMemory(Row, UsableSize(Row));
    return Row;
  }

  void Give(void* Row) {
    Platform::PoisonMemory(Row, MSize);
    MFree.push_back(Row);
  }

private:
  static constexpr std::size_t RowsPerSlab = 256;

  void AddSlab() {
    auto* Slab = static_cast<unsigned char*>(
        ::operator new(MSize* RowsPerSlab, std::align_val_t(MAlignment)));
    MSlabs.push_back(Slab);
#ifdef GLOSSDESK_POISONS_MEMORY
    // As far as the allocator gave, which a wrong size would fall short of.
    MSlabEnds[Slab] = Slab + Platform::AllocatedSize(Slab);
#endif
    // Taken from the slab's start first.
    for (std::size_t Index = RowsPerSlab; Index-- > 0;)
      Give(Slab + Index * MSize);
  }

  // How much of Row lies within the memory of the slab it was carved from.
  std::size_t UsableSize(void* Row) const {
#ifdef GLOSSDESK_POISONS_MEMORY
    const auto* Start = static_cast<unsigned char*>(Row);
    auto Slab = MSlabEnds.upper_bound(Start);
    if (Slab == MSlabEnds.begin())
      return 0;
    const unsigned char* End = (--Slab)->second;
    return Start < End ? std::min<std::size_t>(MSize, static_cast<std::size_t>(End - Start)) : 0;
#else
    static_cast<void>(Row);
    return MSize;
#endif
  }

  std::size_t MSize;
  std::size_t MAlignment;
  std::vector<unsigned char*> MSlabs;
  std::vector<void*> MFree;
#ifdef GLOSSDESK_POISONS_MEMORY
  std::map<const unsigned char*, const unsigned char*> MSlabEnds;
#endif
};

// Made on first use and kept to the end of the process: rows and nodes that
// are dropped during Qt's own shutdown still find their room.
template <class T> TRowRoom& RoomOf() {
  static TRowRoom* const Rows = new TRowRoom(sizeof(T), alignof(T));
  return *Rows;
}

} // namespace

// The Qt item of a node, the node's row in the tree widget.
class TTreeItem final : public QTreeWidgetItem {
public:
  static void* operator new(std::size_t Size) {
    return Size == sizeof(TTreeItem) ? RoomOf<TTreeItem>().Take() : ::operator new(Size);
  }
  static void operator delete(void* Item, std::size_t Size) {
    if (Size == sizeof(TTreeItem))
      RoomOf<TTreeItem>().Give(Item);
    else
      ::operator delete(Item);
  }

  explicit TTreeItem(TTreeNode* Node) : MNode(Node) { Node->MItem = this; }
  ~TTreeItem() override {
    if (MNode != nullptr)
      MNode->MItem = nullptr;
  }
  // The text is the node's alone, read from it when the row is shown: no
  // second copy of it per row.
  QVariant data(int Column, int Role) const override {
    if (MNode != nullptr && Column == 0 && (Role == Qt::DisplayRole || Role == Qt::EditRole))
      return ToQString(MNode->MText);
    return QTreeWidgetItem::data(Column, Role);
  }
  void TextChanged() { emitDataChanged(); }
  TTreeNode* GetNode() { return MNode; }
  // The node is freed before its row (the tree's widget goes last).
  void Forget() { MNode = nullptr; }
  // The node's row is drawn again: its picture changed. Within an update of
  // the nodes the whole tree is drawn at its end anyway.
  void PictureChanged() {
    if (MNode->GetOwner()->MUpdateCount == 0)
      emitDataChanged();
  }

private:
  TTreeNode* MNode;
};

void* TTreeNode::operator new(std::size_t Size) {
  return Size == sizeof(TTreeNode) ? RoomOf<TTreeNode>().Take() : ::operator new(Size);
}

void TTreeNode::operator delete(void* Node, std::size_t Size) {
  if (Size == sizeof(TTreeNode))
    RoomOf<TTreeNode>().Give(Node);
  else
    ::operator delete(Node);
}

namespace {

// The tree widget, which can be told to lay its rows out once, later.
class TTreeWidget : public TWidgetAdapter<QTreeWidget> {
public:
  // Expanding and adding rows then only notes what changed; the rows are
  // laid out once when they are next needed.
  void DeferLayout() { scheduleDelayedItemsLayout(); }

  // Widens the column when Item's row, shown, needs more room than it has,
  // so that the tree scrolls sideways to its end; the column is fitted
  // anew whenever rows show or hide.
  void MakeRoomFor(QTreeWidgetItem* Item) {
    int Level = rootIsDecorated() ? 1 : 0;
    for (const QTreeWidgetItem* Up = Item->parent(); Up != nullptr; Up = Up->parent()) {
      if (!Up->isExpanded())
        return;
      ++Level;
    }
    const int Needed = Level * indentation() + sizeHintForIndex(indexFromItem(Item)).width();
    if (Needed > header()->sectionSize(0))
      header()->resizeSection(0, Needed);
  }

  // Gives the top-level nodes that wait for their rows their rows.
  void Attach();

  // Letters typed in the tree select the next row whose name starts with
  // them, as Qt's tree does; the names are read as the nodes hold them,
  // where Qt's search would make the shown text of every row it passes.
  void keyboardSearch(const QString& Search) override;

  // The connections of the view's handlers to the widget's signals, which
  // the view cuts as it goes: the widget outlives it a little. Qt's own
  // connections to the widget (its accessibility's among them) stay.
  QMetaObject::Connection MCurrentChanged;
  QMetaObject::Connection MExpanded;
  QMetaObject::Connection MCollapsed;

  TCustomTreeView* MView = nullptr;

protected:
  // Qt tells a screen reader that the current row has the keyboard whenever
  // the row changes; a tree without the keyboard (filled by a page) tells
  // nothing of the kind, which the reader would follow.
  void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override {
    if (hasFocus())
      QTreeWidget::currentChanged(Current, Previous);
    else
      QAbstractItemView::currentChanged(Current, Previous);
  }

  // A selected row's part left of its text (the branch lines) is filled
  // in the colour that the delegate gives the rest of the row, with the
  // focus and without it.
  void drawRow(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;

private:
  TLetterSearch MLetters;
};

// The tree widget as it is: waiting nodes stay out.
TTreeWidget* WidgetOfTree(const TCustomTreeView* View) {
  return static_cast<TTreeWidget*>(WidgetOf(View));
}

// The tree widget with a row for every top-level node.
QTreeWidget* TreeOf(const TCustomTreeView* View) {
  TTreeWidget* Tree = WidgetOfTree(View);
  if (Tree != nullptr)
    Tree->Attach();
  return Tree;
}

QTreeWidgetItem* TakeFrom(QTreeWidget* Tree, QTreeWidgetItem* Item) {
  if (QTreeWidgetItem* Parent = Item->parent())
    return Parent->takeChild(Parent->indexOfChild(Item));
  return Tree->takeTopLevelItem(Tree->indexOfTopLevelItem(Item));
}

int CountIn(QTreeWidgetItem* Parent, QTreeWidget* Tree) {
  return Parent != nullptr ? Parent->childCount() : Tree->topLevelItemCount();
}
QTreeWidgetItem* ChildIn(QTreeWidgetItem* Parent, QTreeWidget* Tree, int Index) {
  return Parent != nullptr ? Parent->child(Index) : Tree->topLevelItem(Index);
}
// Visit(Item) for each shown row below Parent (the whole tree for null), in
// the tree's order, until it returns true; whether one did.
template <class TVisit>
bool VisitShownRows(QTreeWidget* Tree, QTreeWidgetItem* Parent, TVisit& Visit) {
  const int Count = CountIn(Parent, Tree);
  for (int Index = 0; Index < Count; ++Index) {
    QTreeWidgetItem* Item = ChildIn(Parent, Tree, Index);
    if (Visit(Item))
      return true;
    if (Item->childCount() > 0 && Item->isExpanded() && VisitShownRows(Tree, Item, Visit))
      return true;
  }
  return false;
}

} // namespace

void TTreeWidget::keyboardSearch(const QString& Search) {
  Attach();
  std::vector<QTreeWidgetItem*> Rows;
  auto Visit = [&](QTreeWidgetItem* Row) {
    Rows.push_back(Row);
    return false;
  };
  VisitShownRows(this, nullptr, Visit);
  const auto Current = std::find(Rows.begin(), Rows.end(), currentItem());
  const int Row = MLetters.Choose(
      Search, static_cast<int>(Rows.size()),
      Current != Rows.end() ? static_cast<int>(Current - Rows.begin()) : -1, [&](int Index) {
        return static_cast<TTreeItem*>(Rows[static_cast<std::size_t>(Index)])->GetNode()->GetText();
      });
  if (Row >= 0 && Rows[static_cast<std::size_t>(Row)] != currentItem())
    setCurrentItem(Rows[static_cast<std::size_t>(Row)]);
}

// How nodes get their rows: a node has one while its parent's children are
// shown (every top-level node has one once the tree is looked at). A row is
// made with the rows of its expanded branches below it, outside the tree,
// and put in at once.
class TTreeRows {
public:
  static const std::vector<TTreeNode*>& Siblings(const TTreeNode* Node) {
    return Node->GetParent() != nullptr ? Node->GetParent()->Children() : Node->GetOwner()->MRoots;
  }

  // The parent and position of a node added or moved by Mode beside
  // Relative.
  static TTreeNode* ParentFor(TTreeNode* Relative, TNodeAttachMode Mode) {
    if (Mode == naAddChild || Mode == naAddChildFirst)
      return Relative;
    return Relative != nullptr ? Relative->GetParent() : nullptr;
  }
  static int IndexFor(TTreeNodes* Nodes, TTreeNode* Relative, TTreeNode* Parent,
                      TNodeAttachMode Mode) {
    if (Mode == naInsert && Relative != nullptr)
      return static_cast<int>(Relative->MIndex);
    if (Mode == naAddFirst || Mode == naAddChildFirst)
      return 0;
    return static_cast<int>(Parent != nullptr ? Parent->Children().size() : Nodes->MRoots.size());
  }

  static void Link(TTreeNode* Node, TTreeNode* Parent, int Index) {
    Node->MUp = Parent != nullptr ? reinterpret_cast<std::uintptr_t>(Parent)
                                  : TTreeNode::TopOf(Node->GetOwner());
    if (Parent != nullptr && Parent->MChildList == nullptr)
      Parent->MChildList = std::make_unique<std::vector<TTreeNode*>>();
    std::vector<TTreeNode*>& List =
        Parent != nullptr ? *Parent->MChildList : Node->GetOwner()->MRoots;
    List.insert(List.begin() + Index, Node);
    Renumber(List, Index);
  }

  static void Unlink(TTreeNode* Node) {
    TTreeNode* Parent = Node->GetParent();
    std::vector<TTreeNode*>& List =
        Parent != nullptr ? *Parent->MChildList : Node->GetOwner()->MRoots;
    const int Index = static_cast<int>(Node->MIndex);
    List.erase(List.begin() + Index);
    Renumber(List, Index);
    if (Parent != nullptr && List.empty())
      Parent->MChildList.reset();
    Node->MUp = TTreeNode::TopOf(Node->GetOwner());
  }

  // Whether Parent's children (the top level for null) have their rows.
  static bool ChildrenShown(TTreeNodes* Nodes, TTreeNode* Parent) {
    return Parent != nullptr ? Parent->MItem != nullptr && Parent->MChildrenShown
                             : !Nodes->MRootsWaiting;
  }

  // Node's row, with the rows of its expanded branches (of every branch
  // where Deep), outside the tree.
  static QTreeWidgetItem* MakeRow(TTreeNode* Node, bool Deep) {
    auto* Item = new TTreeItem(Node);
    if (!Node->Children().empty() && (Deep || Node->MExpanded)) {
      QList<QTreeWidgetItem*> Children;
      Children.reserve(static_cast<qsizetype>(Node->Children().size()));
      for (TTreeNode* Child : Node->Children())
        Children.push_back(MakeRow(Child, Deep));
      Item->addChildren(Children);
      Node->MChildrenShown = true;
    } else {
      Node->MChildrenShown = Node->Children().empty();
      if (!Node->MChildrenShown)
        Item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    return Item;
  }

  // Gives the rows that the nodes below Node noted as expanded to Qt, which
  // knows an item's state only once it is in the tree.
  static void ApplyExpanded(TTreeNode* Node) {
    if (Node->MItem == nullptr)
      return;
    if (Node->MExpanded && !Node->MItem->isExpanded())
      Node->MItem->setExpanded(true);
    for (TTreeNode* Child : Node->Children())
      ApplyExpanded(Child);
  }

  // Notes in the nodes below Node what their rows show, before the rows
  // leave the tree.
  static void SaveExpanded(TTreeNode* Node) {
    if (Node->MItem == nullptr)
      return;
    Node->MExpanded = Node->MItem->isExpanded();
    for (TTreeNode* Child : Node->Children())
      SaveExpanded(Child);
  }

  // Gives the children of Parent (the top level for null), which has its
  // row, the rows they lack: those of every branch below them where Deep.
  static void ShowChildren(TTreeWidget* Tree, TTreeNodes* Nodes, TTreeNode* Parent, bool Deep) {
    const std::vector<TTreeNode*>& Children =
        Parent != nullptr ? Parent->Children() : Nodes->MRoots;
    if (Parent == nullptr)
      Nodes->MRootsWaiting = false;
    else
      Parent->MChildrenShown = true;
    std::vector<TTreeNode*> Made;
    for (std::size_t Start = 0; Start < Children.size();) {
      if (Children[Start]->MItem != nullptr) {
        if (Deep)
          ShowBranches(Tree, Children[Start]);
        ++Start;
        continue;
      }
      QList<QTreeWidgetItem*> Run;
      std::size_t End = Start;
      for (; End < Children.size() && Children[End]->MItem == nullptr; ++End) {
        Run.push_back(MakeRow(Children[End], Deep));
        Made.push_back(Children[End]);
      }
      if (Parent != nullptr)
        Parent->MItem->insertChildren(static_cast<int>(Start), Run);
      else
        Tree->insertTopLevelItems(static_cast<int>(Start), Run);
      Start = End;
    }
    if (Parent != nullptr &&
        Parent->MItem->childIndicatorPolicy() != QTreeWidgetItem::DontShowIndicatorWhenChildless)
      Parent->MItem->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    for (TTreeNode* Node : Made)
      ApplyExpanded(Node);
  }

  // Every node below Node, which has its row, gets its row.
  static void ShowBranches(TTreeWidget* Tree, TTreeNode* Node) {
    if (!Node->MChildrenShown)
      ShowChildren(Tree, Node->GetOwner(), Node, true);
    else
      for (TTreeNode* Child : Node->Children())
        ShowBranches(Tree, Child);
  }

  // Node and its ancestors get their rows (collapsed branches stay so).
  static QTreeWidget* ShowPath(TTreeNode* Node) {
    TTreeWidget* Tree = WidgetOfTree(Node->GetTreeView());
    Tree->Attach();
    std::vector<TTreeNode*> Path;
    for (TTreeNode* Up = Node->GetParent(); Up != nullptr && Up->MItem == nullptr;
         Up = Up->GetParent())
      Path.push_back(Up);
    if (!Path.empty() && Path.back()->GetParent() != nullptr)
      ShowChildren(Tree, Node->GetOwner(), Path.back()->GetParent(), false);
    for (auto Up = Path.rbegin(); Up != Path.rend(); ++Up)
      ShowChildren(Tree, Node->GetOwner(), *Up, false);
    if (Node->MItem == nullptr && Node->GetParent() != nullptr)
      ShowChildren(Tree, Node->GetOwner(), Node->GetParent(), false);
    return Tree;
  }

  // A new node (or one moved without its row) gets its row where its
  // parent's children have theirs; a parent without them shows that it has
  // children.
  static void Place(TTreeNode* Node) {
    TTreeNodes* Nodes = Node->GetOwner();
    TTreeNode* Parent = Node->GetParent();
    if (Parent != nullptr && Parent->MItem == nullptr)
      return;
    if (Parent == nullptr && Node->MItem == nullptr && Nodes->MUpdateCount > 0) {
      Nodes->MRootsWaiting = true;
      return;
    }
    QTreeWidget* Tree = TreeOf(Nodes->MOwner);
    if (Parent != nullptr && !Parent->MChildrenShown) {
      if (Parent->MItem->isExpanded())
        ShowChildren(static_cast<TTreeWidget*>(Tree), Nodes, Parent, false);
      else
        Parent->MItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
      return;
    }
    QTreeWidgetItem* Item = Node->MItem != nullptr ? Node->MItem : MakeRow(Node, false);
    if (Parent != nullptr)
      Parent->MItem->insertChild(Node->MIndex, Item);
    else
      Tree->insertTopLevelItem(Node->MIndex, Item);
    ApplyExpanded(Node);
  }

  // A parent without children left is neither expanded nor collapsed; one
  // whose children never had rows shows no children.
  static void ChildLeft(TTreeNode* Parent) {
    if (Parent == nullptr || !Parent->Children().empty())
      return;
    Parent->MExpanded = false;
    if (Parent->MItem == nullptr)
      return;
    if (!Parent->MChildrenShown) {
      Parent->MChildrenShown = true;
      Parent->MItem->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    if (Parent->MItem->isExpanded())
      Parent->MItem->setExpanded(false);
  }

  // Frees Node and its subtree, whose rows are gone.
  static void Free(TTreeNode* Node) {
    for (TTreeNode* Child : Node->Children())
      Free(Child);
    if (Node->MItem != nullptr)
      static_cast<TTreeItem*>(Node->MItem)->Forget();
    --Node->GetOwner()->MCount;
    delete Node;
  }

  // Every node's expanded state, also of those without rows.
  static void SetAllExpanded(const std::vector<TTreeNode*>& Nodes, bool Value) {
    for (TTreeNode* Node : Nodes) {
      Node->MExpanded = Value && Node->MChildList != nullptr;
      SetAllExpanded(Node->Children(), Value);
    }
  }

  static void Attach(TTreeWidget* Tree, TTreeNodes* Nodes) {
    if (Nodes->MRootsWaiting)
      ShowChildren(Tree, Nodes, nullptr, false);
  }

private:
  static void Renumber(std::vector<TTreeNode*>& List, int From) {
    for (std::size_t Index = static_cast<std::size_t>(From); Index < List.size(); ++Index)
      List[Index]->MIndex = static_cast<std::uint32_t>(Index);
  }
};

void TTreeWidget::Attach() {
  if (MView != nullptr)
    TTreeRows::Attach(this, MView->GetItems());
}

// --- TTreeNode ----------------------------------------------------------------------

TCustomTreeView* TTreeNode::GetTreeView() const {
  return GetOwner()->MOwner;
}

void TTreeNode::SetText(const std::string& Value) {
  if (Value == MText)
    return;
  MText = Value;
  if (MItem == nullptr)
    return;
  static_cast<TTreeItem*>(MItem)->TextChanged();
  if (auto* Tree = static_cast<TTreeWidget*>(MItem->treeWidget());
      Tree != nullptr && GetOwner()->MUpdateCount == 0)
    Tree->MakeRoomFor(MItem);
}

// A picture's index as a node holds it: one beyond that is none.
static std::int16_t PictureIndex(int Value) {
  return Value >= std::numeric_limits<std::int16_t>::min() &&
                 Value <= std::numeric_limits<std::int16_t>::max()
             ? static_cast<std::int16_t>(Value)
             : std::int16_t{-1};
}

// The pictures are the node's alone: the delegate reads them from it.
void TTreeNode::SetImageIndex(int Value) {
  if (Value == MImageIndex)
    return;
  MImageIndex = PictureIndex(Value);
  if (MItem != nullptr)
    static_cast<TTreeItem*>(MItem)->PictureChanged();
}

void TTreeNode::SetSelectedIndex(int Value) {
  if (Value == MSelectedIndex)
    return;
  MSelectedIndex = PictureIndex(Value);
  if (MItem != nullptr)
    static_cast<TTreeItem*>(MItem)->PictureChanged();
}

int TTreeNode::GetCount() const {
  return static_cast<int>(Children().size());
}

TTreeNode* TTreeNode::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount())
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return Children()[static_cast<std::size_t>(Index)];
}

int TTreeNode::GetIndex() const {
  return static_cast<int>(MIndex);
}

const std::vector<TTreeNode*>& TTreeNode::Children() const {
  static const std::vector<TTreeNode*> None;
  return MChildList != nullptr ? *MChildList : None;
}

int TTreeNode::GetLevel() const {
  int Level = 0;
  for (const TTreeNode* Parent = GetParent(); Parent != nullptr; Parent = Parent->GetParent())
    ++Level;
  return Level;
}

int TTreeNode::GetAbsoluteIndex() const {
  int Index = 0;
  for (const TTreeNode* Node = GetPrev(); Node != nullptr; Node = Node->GetPrev())
    ++Index;
  return Index;
}

TTreeNode* TTreeNode::GetFirstChild() const {
  return Children().empty() ? nullptr : Children().front();
}

TTreeNode* TTreeNode::GetLastChild() const {
  return Children().empty() ? nullptr : Children().back();
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const std::vector<TTreeNode*>& List = TTreeRows::Siblings(this);
  const auto Next = static_cast<std::size_t>(MIndex) + 1;
  return Next < List.size() ? List[Next] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  return MIndex > 0 ? TTreeRows::Siblings(this)[MIndex - 1] : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
  if (TTreeNode* Child = GetFirstChild())
    return Child;
  for (const TTreeNode* Node = this; Node != nullptr; Node = Node->GetParent())
    if (TTreeNode* Sibling = Node->GetNextSibling())
      return Sibling;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* Node = GetPrevSibling();
  if (Node == nullptr)
    return GetParent();
  while (TTreeNode* Last = Node->GetLastChild())
    Node = Last;
  return Node;
}

bool TTreeNode::GetExpanded() const {
  return MItem != nullptr ? MItem->isExpanded() : MExpanded;
}

// A node without children is neither expanded nor collapsed: a screen
// reader would promise children that are not there.
void TTreeNode::SetExpanded(bool Value) {
  MExpanded = Value && !Children().empty();
  if (MItem == nullptr)
    return;
  if (MExpanded && !MChildrenShown)
    TTreeRows::ShowChildren(WidgetOfTree(GetTreeView()), GetOwner(), this, false);
  MItem->setExpanded(MExpanded);
}

void TTreeNode::Expand(bool Recurse) {
  SetExpanded(true);
  if (Recurse)
    for (TTreeNode* Child : Children())
      Child->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
  SetExpanded(false);
  if (Recurse)
    for (TTreeNode* Child : Children())
      Child->Collapse(true);
}

bool TTreeNode::GetSelected() const {
  return MItem != nullptr && GetTreeView()->GetSelected() == this;
}

void TTreeNode::SetSelected(bool Value) {
  if (Value)
    GetTreeView()->SetSelected(this);
  else if (GetSelected())
    GetTreeView()->SetSelected(nullptr);
}

void TTreeNode::MakeVisible() {
  QTreeWidget* Tree = TTreeRows::ShowPath(this);
  std::vector<TTreeNode*> Path;
  for (TTreeNode* Up = GetParent(); Up != nullptr; Up = Up->GetParent())
    Path.push_back(Up);
  for (auto Up = Path.rbegin(); Up != Path.rend(); ++Up)
    (*Up)->SetExpanded(true);
  Tree->scrollToItem(MItem);
}

// The part of the tree's viewport that shows Item (empty while out of
// view): the whole width, as the branch lines left of the text share the
// row's selection colour.
static QRect RowArea(QTreeWidget* Tree, QTreeWidgetItem* Item) {
  const QRect Row = Item != nullptr ? Tree->visualItemRect(Item) : QRect();
  if (Row.isEmpty())
    return {};
  return {0, Row.top(), Tree->viewport()->width(), Row.height()};
}

void TTreeNode::Repaint() {
  QTreeWidget* Tree = TreeOf(GetTreeView());
  const QRect Row = RowArea(Tree, MItem);
  if (!Row.isEmpty())
    Tree->viewport()->repaint(Row);
}

void TTreeNode::Invalidate() {
  QTreeWidget* Tree = TreeOf(GetTreeView());
  const QRect Row = RowArea(Tree, MItem);
  if (!Row.isEmpty())
    Tree->viewport()->update(Row);
}

void TTreeNode::Delete() {
  GetOwner()->Delete(this);
}

void TTreeNode::DeleteChildren() {
  while (GetCount() > 0)
    GetItem(GetCount() - 1)->Delete();
}

void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
  if (Destination == this)
    return;
  TCustomTreeView* View = GetTreeView();
  QTreeWidget* Tree = TreeOf(View);
  for (const TTreeNode* Up = Destination; Up != nullptr; Up = Up->GetParent())
    if (Up == this)
      CLASSLIB_RAISE(EInvalidOperation, "Cannot move a node into its own subtree");
  QTreeWidgetItem* Current = Tree->currentItem();
  bool HoldsCurrent = false;
  for (const TTreeNode* Up = TCustomTreeView::NodeOf(Current); Up != nullptr; Up = Up->GetParent())
    HoldsCurrent = HoldsCurrent || Up == this;
  TTreeNode* Parent = TTreeRows::ParentFor(Destination, Mode);
  // The current row keeps its row: the branch it goes to gets its rows.
  if (HoldsCurrent && Parent != nullptr && !TTreeRows::ChildrenShown(GetOwner(), Parent)) {
    TTreeRows::ShowPath(Parent);
    TTreeRows::ShowChildren(WidgetOfTree(View), GetOwner(), Parent, false);
  }
  TWidgetChange Quiet(View);
  TTreeRows::SaveExpanded(this);
  if (MItem != nullptr)
    TakeFrom(Tree, MItem);
  TTreeNode* const OldParent = GetParent();
  TTreeRows::Unlink(this);
  TTreeRows::ChildLeft(OldParent);
  TTreeRows::Link(this, Parent, TTreeRows::IndexFor(GetOwner(), Destination, Parent, Mode));
  // A row that goes into a branch whose rows are not made goes.
  if (MItem != nullptr && !TTreeRows::ChildrenShown(GetOwner(), Parent))
    delete MItem;
  TTreeRows::Place(this);
  if (Current != nullptr && Tree->currentItem() != Current)
    Tree->setCurrentItem(Current);
}

// --- TTreeNodes ---------------------------------------------------------------------

TTreeNodes::~TTreeNodes() {
  for (TTreeNode* Root : MRoots)
    TTreeRows::Free(Root);
  MRoots.clear();
}

TTreeNode* TTreeNodes::GetFirstNode() const {
  return MRoots.empty() ? nullptr : MRoots.front();
}

TTreeNode* TTreeNodes::GetNodeFromIndex(int Index) const {
  if (Index < 0 || Index >= MCount)
    return nullptr;
  TTreeNode* Node = GetFirstNode();
  for (int I = 0; I < Index && Node != nullptr; ++I)
    Node = Node->GetNext();
  return Node;
}

TTreeNode* TTreeNodes::AddNode(TTreeNode* Relative, const std::string& Text, void* Data,
                               TNodeAttachMode Mode) {
  auto* Node = new TTreeNode(this);
  ++MCount;
  Node->MText = Text;
  Node->MData = Data;
  TTreeNode* Parent = TTreeRows::ParentFor(Relative, Mode);
  TTreeRows::Link(Node, Parent, TTreeRows::IndexFor(this, Relative, Parent, Mode));
  TTreeRows::Place(Node);
  return Node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& Text) {
  return AddNode(Sibling, Text, nullptr, naAdd);
}
TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& Text, void* Data) {
  return AddNode(Sibling, Text, Data, naAdd);
}
TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const std::string& Text) {
  return AddNode(Sibling, Text, nullptr, naAddFirst);
}
TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& Text) {
  return AddNode(Parent, Text, nullptr, naAddChild);
}
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& Text, void* Data) {
  return AddNode(Parent, Text, Data, naAddChild);
}
TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const std::string& Text) {
  return AddNode(Parent, Text, nullptr, naAddChildFirst);
}
TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const std::string& Text) {
  return AddNode(Sibling, Text, nullptr, naInsert);
}
TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const std::string& Text, void* Data) {
  return AddNode(Sibling, Text, Data, naInsert);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (Node == nullptr)
    return;
  // Out of the nodes and then out of the tree, while every node is whole:
  // a selection that moves away from it raises the change event then.
  TTreeNode* const Parent = Node->GetParent();
  TTreeRows::Unlink(Node);
  if (Node->MItem != nullptr)
    delete TakeFrom(WidgetOfTree(MOwner), Node->MItem);
  TTreeRows::ChildLeft(Parent);
  TTreeRows::Free(Node);
}

void TTreeNodes::Clear() {
  while (!MRoots.empty())
    Delete(MRoots.back());
}

void TTreeNodes::BeginUpdate() {
  if (MUpdateCount++ == 0) {
    QTreeWidget* Tree = TreeOf(MOwner);
    Tree->setUpdatesEnabled(false);
    // Many nodes added or expanded within the update would each lay the
    // visible rows out anew.
    static_cast<TTreeWidget*>(Tree)->DeferLayout();
  }
}

void TTreeNodes::EndUpdate() {
  if (MUpdateCount > 0 && --MUpdateCount == 0)
    TreeOf(MOwner)->setUpdatesEnabled(true);
}

// --- Drawing and the mouse ----------------------------------------------------------

// Draws each row: the node's picture for its state, then the custom-draw
// event with the canvas, then the row with the canvas's font.
class TTreeViewDelegate : public QStyledItemDelegate {
public:
  TTreeViewDelegate(TCustomTreeView* View, QObject* Parent)
      : QStyledItemDelegate(Parent), MView(View) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    auto* Tree = static_cast<QTreeWidget*>(WidgetOf(MView));
    // While the nodes are being changed (BeginUpdate) no row is drawn, also
    // when the window system asks for a picture: the custom drawing may
    // meet nodes whose items are gone.
    if (!Tree->updatesEnabled())
      return;
    QStyleOptionViewItem Opt(Option);
    initStyleOption(&Opt, Index);
    TTreeNode* Node = TCustomTreeView::NodeOf(Tree->itemFromIndex(Index));
    const bool Selected = (Opt.state & QStyle::State_Selected) != 0;
    if (Selected && MView->GetHideSelection() && !Tree->hasFocus())
      Opt.state &= ~QStyle::State_Selected;
    const bool ShownSelected = (Opt.state & QStyle::State_Selected) != 0;
    // Whether the keys go to the tree shows in its selection: in the
    // highlight colour with a focus rectangle while it has the focus, in the
    // button-face colour while it keeps its selection without it.
    const bool Focused = Tree->hasFocus();
    const TColor SelectionColor = Focused ? clHighlight : clBtnFace;
    const TColor SelectionText = Focused ? clHighlightText : clBtnText;
    for (QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive}) {
      Opt.palette.setColor(Group, QPalette::Highlight, ToQColor(SelectionColor));
      Opt.palette.setColor(Group, QPalette::HighlightedText, ToQColor(SelectionText));
    }
    if (Node != nullptr && MView->GetImages() != nullptr) {
      TCustomImageList* Images = MView->GetImages();
      const int Picture = Selected && Node->GetSelectedIndex() >= 0 ? Node->GetSelectedIndex()
                                                                    : Node->GetImageIndex();
      if (Picture >= 0 && Picture < Images->GetCount()) {
        Opt.icon = Images->GetIcon(Picture);
        Opt.features |= QStyleOptionViewItem::HasDecoration;
        Opt.decorationSize = QSize(Images->GetWidth(), Images->GetHeight());
      }
    }
    if (Node != nullptr && MView->OnCustomDrawItem) {
      TCanvas* Canvas = MView->GetCanvas();
      Canvas->GetFont()->Assign(*MView->GetFont());
      if (ShownSelected)
        Canvas->GetFont()->SetColor(SelectionText);
      Canvas->GetBrush()->Color = ShownSelected ? SelectionColor : MView->GetColor();
      Canvas->GetBrush()->Style = bsSolid;
      TCustomDrawState State;
      if (Selected)
        State.Include(cdsSelected);
      if (Tree->currentItem() == Node->MItem && Tree->hasFocus())
        State.Include(cdsFocused);
      if (Opt.state & QStyle::State_MouseOver)
        State.Include(cdsHot);
      bool DefaultDraw = true;
      Canvas->SetPainter(Painter);
      Painter->save();
      RunAsEvent(MView, [&] {
        RaiseEvent(MView, MView->OnCustomDrawItem, MView, Node, State, DefaultDraw);
      });
      Painter->restore();
      Canvas->SetPainter(nullptr);
      if (!DefaultDraw)
        return;
      Opt.font = ToQFont(*Canvas->GetFont());
      const QColor Text = ToQColor(Canvas->GetFont()->GetColor());
      for (QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive}) {
        Opt.palette.setColor(Group, QPalette::Text, Text);
        Opt.palette.setColor(Group, QPalette::HighlightedText, Text);
      }
    }
    const QWidget* Widget = Opt.widget;
    QStyle* Style = Widget != nullptr ? Widget->style() : nullptr;
    if (Style != nullptr)
      Style->drawControl(QStyle::CE_ItemViewItem, &Opt, Painter, Widget);
    // The style draws a focus rectangle only after a key moved the focus;
    // the tree's is always there while it has the focus: on the current row,
    // or on the first one while no row is current (nothing is selected then,
    // and the first key that moves selects that row).
    const bool FocusRow =
        Node != nullptr && (Tree->currentItem() != nullptr ? Tree->currentItem() == Node->MItem
                                                           : Tree->topLevelItem(0) == Node->MItem);
    if (Focused && FocusRow) {
      QRect Text = Style != nullptr
                       ? Style->subElementRect(QStyle::SE_ItemViewItemText, &Opt, Widget)
                       : Opt.rect;
      Text = Text.intersected(Opt.rect).adjusted(0, 0, -1, -1);
      Painter->save();
      QPen Pen(ToQColor(ShownSelected ? SelectionText : clWindowText), 1, Qt::DotLine);
      Painter->setPen(Pen);
      Painter->setBrush(Qt::NoBrush);
      Painter->drawRect(Text);
      Painter->restore();
    }
  }

  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    TCustomImageList* Images = MView->GetImages();
    if (Images == nullptr)
      return QStyledItemDelegate::sizeHint(Option, Index);
    // The row is as wide as it is drawn: with the node's picture left of
    // its text.
    QStyleOptionViewItem Opt(Option);
    initStyleOption(&Opt, Index);
    Opt.features |= QStyleOptionViewItem::HasDecoration;
    Opt.decorationSize = QSize(Images->GetWidth(), Images->GetHeight());
    const QWidget* Widget = Opt.widget;
    QStyle* Style = Widget != nullptr ? Widget->style() : QApplication::style();
    QSize Size = Style->sizeFromContents(QStyle::CT_ItemViewItem, &Opt, QSize(), Widget);
    Size.setHeight(std::max(Size.height(), Images->GetHeight() + 2));
    return Size;
  }

private:
  TCustomTreeView* MView;
};

// The colour is the row's alone: the tree's own palette stays as it is.
// The style keeps the pictures of the tree's branches by that palette, and
// a palette changed at every move of the focus made new ones every time,
// never drawn again and kept to the end of the process.
void TTreeWidget::drawRow(QPainter* Painter, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const {
  if (MView == nullptr) {
    QTreeWidget::drawRow(Painter, Option, Index);
    return;
  }
  const TColor Colour = hasFocus()                  ? clHighlight
                        : MView->GetHideSelection() ? MView->GetColor()
                                                    : clBtnFace;
  QStyleOptionViewItem Row(Option);
  for (QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive})
    Row.palette.setColor(Group, QPalette::Highlight, ToQColor(Colour));
  QTreeWidget::drawRow(Painter, Row, Index);
}

// Clicks land on the tree's viewport, not on the tree widget itself; focus
// changes on the tree.
class TTreeViewFilter : public QObject {
public:
  TTreeViewFilter(TCustomTreeView* View, QObject* Parent) : QObject(Parent), MView(View) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::FocusIn) {
      // Qt's tree makes its first row current, though not selected, when it
      // gets the focus without a current row; the node that OK or Enter
      // would act on must be the one drawn selected, so none becomes
      // current until a key or a click selects one. Telling the tree that
      // its current row is none, before it handles the focus, keeps it so.
      if (auto* Tree = qobject_cast<QTreeWidget*>(Watched);
          Tree != nullptr && Tree->currentItem() == nullptr)
        Tree->setCurrentItem(nullptr);
    }
    if (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut) {
      // The whole selection changes its colour, not only the current row.
      if (auto* Tree = qobject_cast<QTreeWidget*>(Watched))
        Tree->viewport()->update();
      // A screen reader follows the row that has the keyboard, however the
      // keyboard came (Tab, Shift+Tab, a click on the row already current):
      // told after the tree's own focus, which Qt tells once this event is
      // handled, the row's branch news is heard from then on.
      if (auto* Tree = qobject_cast<QTreeWidget*>(Watched);
          Tree != nullptr && Event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(
            Tree, [Tree] { TellCurrentRow(Tree); }, Qt::QueuedConnection);
    } else if (Event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Asterisk) {
      // Qt opens every branch below the current row that has rows: they
      // all get theirs first.
      TTreeWidget* Tree = WidgetOfTree(MView);
      if (TTreeNode* Node = TCustomTreeView::NodeOf(Tree->currentItem()))
        TTreeRows::ShowBranches(Tree, Node);
    } else if (Event->type() == QEvent::MouseButtonRelease) {
      auto* Mouse = static_cast<QMouseEvent*>(Event);
      if (Mouse->button() == Qt::LeftButton)
        RunAsEvent(MView, [this] { MView->Click(); });
    } else if (Event->type() == QEvent::MouseButtonDblClick) {
      auto* Mouse = static_cast<QMouseEvent*>(Event);
      if (Mouse->button() == Qt::LeftButton)
        RunAsEvent(MView, [this] { RaiseEvent(MView, MView->OnDblClick, MView); });
    }
    return false;
  }

private:
  TCustomTreeView* MView;
};

// --- TCustomTreeView ------------------------------------------------------------------

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TWinControl(AOwner, new TTreeWidget), MItems(new TTreeNodes(this)),
      MImageLink(std::make_unique<TChangeLink>([this] { ImagesChanged(); })) {
  TTreeWidget* Tree = WidgetOfTree(this);
  Tree->MView = this;
  Tree->setFocusPolicy(Qt::StrongFocus);
  SetTabStop(true);
  Tree->setColumnCount(1);
  Tree->header()->hide();
  // Names are never cut short: the one column is as wide as the widest
  // shown row, and the tree scrolls sideways when that is wider than it.
  Tree->setTextElideMode(Qt::ElideNone);
  Tree->header()->setStretchLastSection(false);
  Tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  Tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  Tree->setSelectionMode(QAbstractItemView::SingleSelection);
  Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Tree->setUniformRowHeights(true);
  Tree->setIndentation(MIndent);
  Tree->setItemDelegate(new TTreeViewDelegate(this, Tree));
  auto* Filter = new TTreeViewFilter(this, Tree);
  Tree->viewport()->installEventFilter(Filter);
  Tree->installEventFilter(Filter);
  Tree->MCurrentChanged = QObject::connect(
      Tree, &QTreeWidget::currentItemChanged, Tree,
      [this](QTreeWidgetItem* Current, QTreeWidgetItem*) { CurrentItemChanged(Current); });
  // A branch expanded by the user gets its rows. Qt's keys expand a row
  // without children too ("+", "*" below it): it stays neither expanded nor
  // collapsed.
  Tree->MExpanded =
      QObject::connect(Tree, &QTreeWidget::itemExpanded, Tree, [this, Tree](QTreeWidgetItem* Item) {
        TTreeNode* Node = NodeOf(Item);
        if (Node == nullptr)
          return;
        if (Node->Children().empty()) {
          Item->setExpanded(false);
          return;
        }
        if (!Node->MChildrenShown)
          TTreeRows::ShowChildren(Tree, MItems.get(), Node, false);
        if (Item == Tree->currentItem() && !MClosing && !MEveryBranch && !IsDestroying())
          TellExpandedState(Tree, Tree->currentIndex());
      });
  // A screen reader hears the current row's branch open and close.
  Tree->MCollapsed = QObject::connect(
      Tree, &QTreeWidget::itemCollapsed, Tree, [this, Tree](QTreeWidgetItem* Item) {
        if (MClosing || MEveryBranch || IsDestroying())
          return;
        if (!ChangingWidget())
          KeepSelectionVisible();
        const TTreeNode* Node = NodeOf(Item);
        if (Item == Tree->currentItem() && Node != nullptr && !Node->Children().empty())
          TellExpandedState(Tree, Tree->currentIndex());
      });
  SetBounds(0, 0, 121, 97);
  ColorChanged();
}

TCustomTreeView::~TCustomTreeView() {
  MClosing = true;
  if (TTreeWidget* Tree = WidgetOfTree(this)) {
    for (const QMetaObject::Connection& Handler :
         {Tree->MCurrentChanged, Tree->MExpanded, Tree->MCollapsed})
      QObject::disconnect(Handler);
    Tree->MView = nullptr;
  }
}

void TCustomTreeView::BeforeDestruction() {
  MClosing = true;
  if (TTreeWidget* Tree = WidgetOfTree(this)) {
    QObject::disconnect(Tree->MCurrentChanged);
    Tree->clear();
  }
  SetImages(nullptr);
  TWinControl::BeforeDestruction();
}

TTreeNode* TCustomTreeView::NodeOf(QTreeWidgetItem* Item) {
  auto* Tree = dynamic_cast<TTreeItem*>(Item);
  return Tree != nullptr ? Tree->GetNode() : nullptr;
}

void TCustomTreeView::CurrentItemChanged(QTreeWidgetItem* Current) {
  if (ChangingWidget() || MClosing || IsDestroying())
    return;
  TTreeNode* Node = NodeOf(Current);
  RunAsEvent(this, [this, Node] { Change(Node); });
}

void TCustomTreeView::Change(TTreeNode* Node) {
  RaiseEvent(this, OnChange, this, Node);
}

TTreeNode* TCustomTreeView::GetSelected() const {
  QTreeWidget* Tree = TreeOf(this);
  return Tree != nullptr ? NodeOf(Tree->currentItem()) : nullptr;
}

void TCustomTreeView::SetSelected(TTreeNode* Node) {
  QTreeWidget* Tree = TreeOf(this);
  if (Node == nullptr) {
    Tree->clearSelection();
    Tree->setCurrentItem(nullptr);
    return;
  }
  Node->MakeVisible();
  Tree->setCurrentItem(Node->MItem);
}

TTreeNode* TCustomTreeView::GetTopItem() const {
  QTreeWidget* Tree = TreeOf(this);
  return NodeOf(Tree->itemAt(0, 0));
}

void TCustomTreeView::SetTopItem(TTreeNode* Node) {
  if (Node != nullptr)
    TTreeRows::ShowPath(Node)->scrollToItem(Node->MItem, QAbstractItemView::PositionAtTop);
}

TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) const {
  QTreeWidget* Tree = TreeOf(this);
  const QPoint InViewport = Tree->viewport()->mapFrom(Tree, QPoint(X, Y));
  return NodeOf(Tree->itemAt(InViewport));
}

// The rows are made and laid out anew on the way, so a row's news sent
// then may name a row already gone: the current row tells its new state
// after, where it is still the current one (one that the collapse made
// current is heard as the row that has the keyboard).
template <class F> void TCustomTreeView::ChangeEveryBranch(F Change) {
  QTreeWidget* Tree = TreeOf(this);
  QTreeWidgetItem* Current = Tree->currentItem();
  const bool WasExpanded = Current != nullptr && Current->isExpanded();
  MEveryBranch = true;
  Change();
  MEveryBranch = false;
  if (Current != nullptr && Tree->currentItem() == Current && Current->isExpanded() != WasExpanded)
    TellExpandedState(Tree, Tree->currentIndex());
}

void TCustomTreeView::FullExpand() {
  ChangeEveryBranch([this] {
    TTreeWidget* Tree = WidgetOfTree(this);
    Tree->Attach();
    TTreeRows::ShowChildren(Tree, MItems.get(), nullptr, true);
    TTreeRows::SetAllExpanded(MItems->MRoots, true);
    // Every branch, then the rows laid out once; Qt's expandAll would mark
    // the rows without children expanded too.
    Tree->DeferLayout();
    for (TTreeNode* Root : MItems->MRoots)
      TTreeRows::ApplyExpanded(Root);
    Tree->doItemsLayout();
  });
}

void TCustomTreeView::FullCollapse() {
  ChangeEveryBranch([this] {
    {
      // Once, when the whole tree is laid out again.
      TWidgetChange Quiet(this);
      TTreeRows::SetAllExpanded(MItems->MRoots, false);
      TreeOf(this)->collapseAll();
    }
    KeepSelectionVisible();
  });
}

void TCustomTreeView::KeepSelectionVisible() {
  QTreeWidgetItem* Current = TreeOf(this)->currentItem();
  if (Current == nullptr)
    return;
  // The highest collapsed ancestor is the nearest one that shows.
  QTreeWidgetItem* Shown = Current;
  for (QTreeWidgetItem* Up = Current->parent(); Up != nullptr; Up = Up->parent())
    if (!Up->isExpanded())
      Shown = Up;
  if (Shown != Current)
    SetSelected(NodeOf(Shown));
}

TCustomImageList* TCustomTreeView::GetImages() const {
  return MImageLink->GetSender();
}

void TCustomTreeView::SetImages(TCustomImageList* Value) {
  if (Value == GetImages())
    return;
  MImageLink->SetSender(Value);
}

void TCustomTreeView::ImagesChanged() {
  QTreeWidget* Tree = TreeOf(this);
  if (Tree == nullptr)
    return;
  const TCustomImageList* Images = GetImages();
  Tree->setIconSize(Images != nullptr ? QSize(Images->GetWidth(), Images->GetHeight()) : QSize());
  Tree->doItemsLayout();
  Tree->viewport()->update();
}

void TCustomTreeView::SetIndent(int Value) {
  MIndent = std::max(Value, 0);
  TreeOf(this)->setIndentation(MIndent);
}

void TCustomTreeView::SetHideSelection(bool Value) {
  MHideSelection = Value;
  Invalidate();
}

void TCustomTreeView::SetHotTrack(bool Value) {
  MHotTrack = Value;
  TreeOf(this)->setMouseTracking(Value);
}

void TCustomTreeView::SetShowRoot(bool Value) {
  MShowRoot = Value;
  TreeOf(this)->setRootIsDecorated(Value);
}

void TCustomTreeView::SetBorderStyle(TBorderStyle Value) {
  MBorderStyle = Value;
  TreeOf(this)->setFrameShape(Value == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TCustomTreeView::FontChanged() {
  TWinControl::FontChanged();
  if (QTreeWidget* Tree = TreeOf(this))
    Tree->viewport()->update();
}

void TCustomTreeView::ColorChanged() {
  QTreeWidget* Tree = TreeOf(this);
  if (Tree == nullptr)
    return;
  SetPaletteColor(Tree, QPalette::Base, ToQColor(GetColor()));
}

} // namespace ClassLib
