// The tree view: nodes with stable addresses over Qt's tree widget items,
// the selection and its change event, pictures of an image list, custom
// drawing through the canvas, moving and expanding nodes.
#include "Platform/ClassLib/ComCtrls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <cstddef>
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

} // namespace

// The Qt item of a node, which holds the node: one allocation for both, and
// the node goes with its item.
class TTreeItem final : public QTreeWidgetItem {
public:
  static void* operator new(std::size_t Size) {
    return Size == sizeof(TTreeItem) ? Room().Take() : ::operator new(Size);
  }
  static void operator delete(void* Item, std::size_t Size) {
    if (Size == sizeof(TTreeItem))
      Room().Give(Item);
    else
      ::operator delete(Item);
  }

  explicit TTreeItem(TTreeNodes* Owner) : MNode(Owner) {
    MNode.MItem = this;
    ++Owner->MCount;
  }
  ~TTreeItem() override { --MNode.MOwner->MCount; }
  // The text is the node's alone, read from it when the row is shown: no
  // second copy of it per row.
  QVariant data(int Column, int Role) const override {
    if (Column == 0 && (Role == Qt::DisplayRole || Role == Qt::EditRole))
      return ToQString(MNode.MText);
    return QTreeWidgetItem::data(Column, Role);
  }
  void TextChanged() { emitDataChanged(); }
  TTreeNode* GetNode() { return &MNode; }
  // The node's row is drawn again: its picture changed. Within an update of
  // the nodes the whole tree is drawn at its end anyway.
  void PictureChanged() {
    if (MNode.MOwner->MUpdateCount == 0)
      emitDataChanged();
  }

private:
  // Made on first use and kept to the end of the process: rows that Qt
  // drops during its own shutdown still find it.
  static TRowRoom& Room() {
    static TRowRoom* const Rows = new TRowRoom(sizeof(TTreeItem), alignof(TTreeItem));
    return *Rows;
  }

  TTreeNode MNode;
};

namespace {

// The tree widget, which can be told to lay its rows out once, later.
//
// A top-level node added within an update waits outside the tree, with the
// subtree built below it, until the tree is next looked at: a row added
// below an item in the tree costs the model's insertion bookkeeping and its
// signals each time, one added below a waiting item costs none of it.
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

  void Wait(QTreeWidgetItem* Item) { MWaiting.push_back(Item); }
  // Whether Item is one of the waiting items or below one.
  bool IsWaiting(const QTreeWidgetItem* Item) const {
    return !MWaiting.empty() && Item->treeWidget() == nullptr;
  }
  // A waiting item is expanded once it is in the tree.
  bool GetWaitingExpanded(QTreeWidgetItem* Item) const {
    return std::find(MExpand.begin(), MExpand.end(), Item) != MExpand.end();
  }
  void SetWaitingExpanded(QTreeWidgetItem* Item, bool Value) {
    const auto At = std::find(MExpand.begin(), MExpand.end(), Item);
    if (Value && At == MExpand.end())
      MExpand.push_back(Item);
    else if (!Value && At != MExpand.end())
      MExpand.erase(At);
  }
  // Puts the waiting items into the tree at once, after its top-level items,
  // in the order they were added.
  void Attach() {
    if (MWaiting.empty())
      return;
    const QList<QTreeWidgetItem*> Items(MWaiting.begin(), MWaiting.end());
    std::vector<QTreeWidgetItem*> Expand;
    Expand.swap(MExpand);
    MWaiting.clear();
    addTopLevelItems(Items);
    for (QTreeWidgetItem* Item : Expand)
      Item->setExpanded(true);
  }

  // Letters typed in the tree select the next row whose name starts with
  // them, as Qt's tree does; the names are read as the nodes hold them,
  // where Qt's search would make the shown text of every row it passes.
  void keyboardSearch(const QString& Search) override;

private:
  std::vector<QTreeWidgetItem*> MWaiting;
  std::vector<QTreeWidgetItem*> MExpand;
  // What was typed so far, and when the last letter came.
  QString MTyped;
  QElapsedTimer MLastLetter;
};

// The tree widget as it is: waiting items stay out.
TTreeWidget* WidgetOfTree(const TCustomTreeView* View) {
  return static_cast<TTreeWidget*>(WidgetOf(View));
}

// The tree widget with every node in it.
QTreeWidget* TreeOf(const TCustomTreeView* View) {
  TTreeWidget* Tree = WidgetOfTree(View);
  if (Tree != nullptr)
    Tree->Attach();
  return Tree;
}

// The index of a child of Parent (a top-level item for null).
int IndexIn(QTreeWidgetItem* Parent, QTreeWidget* Tree, QTreeWidgetItem* Item) {
  return Parent != nullptr ? Parent->indexOfChild(Item) : Tree->indexOfTopLevelItem(Item);
}
int CountIn(QTreeWidgetItem* Parent, QTreeWidget* Tree) {
  return Parent != nullptr ? Parent->childCount() : Tree->topLevelItemCount();
}
QTreeWidgetItem* ChildIn(QTreeWidgetItem* Parent, QTreeWidget* Tree, int Index) {
  return Parent != nullptr ? Parent->child(Index) : Tree->topLevelItem(Index);
}
void InsertIn(QTreeWidgetItem* Parent, QTreeWidget* Tree, int Index, QTreeWidgetItem* Item) {
  if (Parent != nullptr)
    Parent->insertChild(Index, Item);
  else
    Tree->insertTopLevelItem(Index, Item);
}
QTreeWidgetItem* TakeFrom(QTreeWidget* Tree, QTreeWidgetItem* Item) {
  if (QTreeWidgetItem* Parent = Item->parent())
    return Parent->takeChild(Parent->indexOfChild(Item));
  return Tree->takeTopLevelItem(Tree->indexOfTopLevelItem(Item));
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

// The next code point of UTF-8 Text from At, which it passes; a byte that
// starts no sequence stands for itself.
char32_t NextCodePoint(const std::string& Text, std::size_t& At) {
  const auto Lead = static_cast<unsigned char>(Text[At++]);
  if (Lead < 0x80)
    return Lead;
  const int Follow = Lead >= 0xF0 ? 3 : Lead >= 0xE0 ? 2 : Lead >= 0xC0 ? 1 : 0;
  char32_t Point = Lead & (0x3F >> Follow);
  for (int Index = 0; Index < Follow && At < Text.size(); ++Index) {
    const auto Next = static_cast<unsigned char>(Text[At]);
    if ((Next & 0xC0) != 0x80)
      break;
    Point = (Point << 6) | (Next & 0x3F);
    ++At;
  }
  return Point;
}

// Whether Name starts with Prefix, given case-folded, in any case.
bool StartsWithFolded(const std::string& Name, const std::u32string& Prefix) {
  std::size_t At = 0;
  for (const char32_t Wanted : Prefix)
    if (At >= Name.size() || QChar::toCaseFolded(NextCodePoint(Name, At)) != Wanted)
      return false;
  return true;
}

} // namespace

void TTreeWidget::keyboardSearch(const QString& Search) {
  Attach();
  const bool GoesOn = !Search.isEmpty() && MLastLetter.isValid() &&
                      MLastLetter.elapsed() <= QApplication::keyboardInputInterval();
  MLastLetter.start();
  MTyped = GoesOn ? MTyped + Search : Search;
  // A new search starts below the current row, one that goes on at it; the
  // same letter again and again steps through the rows that start with it.
  bool Below = !GoesOn;
  QString Looked = MTyped;
  if (MTyped.size() > 1 && MTyped.count(MTyped.back()) == MTyped.size()) {
    Looked = MTyped.left(1);
    Below = true;
  }
  if (Looked.isEmpty())
    return;
  std::u32string Prefix;
  for (const char32_t Point : Looked.toUcs4())
    Prefix += QChar::toCaseFolded(Point);
  // The first match after the current row, else the first one above it.
  QTreeWidgetItem* const Current = currentItem();
  bool Passed = Current == nullptr;
  QTreeWidgetItem* Above = nullptr;
  QTreeWidgetItem* Found = nullptr;
  auto Visit = [&](QTreeWidgetItem* Row) {
    const bool AtCurrent = Row == Current;
    if (AtCurrent)
      Passed = true;
    if ((AtCurrent && Below) ||
        !StartsWithFolded(static_cast<TTreeItem*>(Row)->GetNode()->GetText(), Prefix))
      return false;
    if (!Passed) {
      if (Above == nullptr)
        Above = Row;
      return false;
    }
    Found = Row;
    return true;
  };
  VisitShownRows(this, nullptr, Visit);
  if (Found == nullptr)
    Found = Above;
  if (Found != nullptr && Found != Current)
    setCurrentItem(Found);
}

namespace {

// The expanded items of a subtree, to be opened again after a move.
void CollectExpanded(QTreeWidgetItem* Item, std::vector<QTreeWidgetItem*>& Expanded) {
  if (Item->isExpanded())
    Expanded.push_back(Item);
  for (int I = 0; I < Item->childCount(); ++I)
    CollectExpanded(Item->child(I), Expanded);
}

} // namespace

// --- TTreeNode ----------------------------------------------------------------------

TCustomTreeView* TTreeNode::GetTreeView() const {
  return MOwner->MOwner;
}

void TTreeNode::SetText(const std::string& Value) {
  if (Value == MText)
    return;
  MText = Value;
  static_cast<TTreeItem*>(MItem)->TextChanged();
  if (auto* Tree = static_cast<TTreeWidget*>(MItem->treeWidget());
      Tree != nullptr && MOwner->MUpdateCount == 0)
    Tree->MakeRoomFor(MItem);
}

// The pictures are the node's alone: the delegate reads them from it.
void TTreeNode::SetImageIndex(int Value) {
  if (Value == MImageIndex)
    return;
  MImageIndex = Value;
  static_cast<TTreeItem*>(MItem)->PictureChanged();
}

void TTreeNode::SetSelectedIndex(int Value) {
  if (Value == MSelectedIndex)
    return;
  MSelectedIndex = Value;
  static_cast<TTreeItem*>(MItem)->PictureChanged();
}

TTreeNode* TTreeNode::GetParent() const {
  return TCustomTreeView::NodeOf(MItem->parent());
}

int TTreeNode::GetCount() const {
  return MItem->childCount();
}

TTreeNode* TTreeNode::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount())
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return TCustomTreeView::NodeOf(MItem->child(Index));
}

int TTreeNode::GetIndex() const {
  return IndexIn(MItem->parent(), TreeOf(GetTreeView()), MItem);
}

int TTreeNode::GetLevel() const {
  int Level = 0;
  for (QTreeWidgetItem* Parent = MItem->parent(); Parent != nullptr; Parent = Parent->parent())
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
  return GetCount() > 0 ? TCustomTreeView::NodeOf(MItem->child(0)) : nullptr;
}

TTreeNode* TTreeNode::GetLastChild() const {
  return GetCount() > 0 ? TCustomTreeView::NodeOf(MItem->child(GetCount() - 1)) : nullptr;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  QTreeWidget* Tree = TreeOf(GetTreeView());
  const int Index = IndexIn(MItem->parent(), Tree, MItem);
  return Index + 1 < CountIn(MItem->parent(), Tree)
             ? TCustomTreeView::NodeOf(ChildIn(MItem->parent(), Tree, Index + 1))
             : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  QTreeWidget* Tree = TreeOf(GetTreeView());
  const int Index = IndexIn(MItem->parent(), Tree, MItem);
  return Index > 0 ? TCustomTreeView::NodeOf(ChildIn(MItem->parent(), Tree, Index - 1)) : nullptr;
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
  const TTreeWidget* Tree = WidgetOfTree(GetTreeView());
  if (Tree->IsWaiting(MItem))
    return Tree->GetWaitingExpanded(MItem);
  return MItem->isExpanded();
}

void TTreeNode::SetExpanded(bool Value) {
  TTreeWidget* Tree = WidgetOfTree(GetTreeView());
  if (Tree->IsWaiting(MItem))
    Tree->SetWaitingExpanded(MItem, Value);
  else
    MItem->setExpanded(Value);
}

void TTreeNode::Expand(bool Recurse) {
  SetExpanded(true);
  if (Recurse)
    for (int I = 0; I < GetCount(); ++I)
      GetItem(I)->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
  SetExpanded(false);
  if (Recurse)
    for (int I = 0; I < GetCount(); ++I)
      GetItem(I)->Collapse(true);
}

bool TTreeNode::GetSelected() const {
  return GetTreeView()->GetSelected() == this;
}

void TTreeNode::SetSelected(bool Value) {
  if (Value)
    GetTreeView()->SetSelected(this);
  else if (GetSelected())
    GetTreeView()->SetSelected(nullptr);
}

void TTreeNode::MakeVisible() {
  for (QTreeWidgetItem* Parent = MItem->parent(); Parent != nullptr; Parent = Parent->parent())
    Parent->setExpanded(true);
  TreeOf(GetTreeView())->scrollToItem(MItem);
}

// The part of the tree's viewport that shows Item (empty while out of
// view): the whole width, as the branch lines left of the text share the
// row's selection colour.
static QRect RowArea(QTreeWidget* Tree, QTreeWidgetItem* Item) {
  const QRect Row = Tree->visualItemRect(Item);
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
  MOwner->Delete(this);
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
  const bool IntoChild = Mode == naAddChild || Mode == naAddChildFirst;
  for (QTreeWidgetItem* Up = Destination != nullptr ? Destination->MItem : nullptr; Up != nullptr;
       Up = Up->parent())
    if (Up == MItem)
      CLASSLIB_RAISE(EInvalidOperation, "Cannot move a node into its own subtree");
  QTreeWidgetItem* Current = Tree->currentItem();
  std::vector<QTreeWidgetItem*> Expanded;
  CollectExpanded(MItem, Expanded);
  TWidgetChange Quiet(View);
  TakeFrom(Tree, MItem);
  QTreeWidgetItem* Parent = Destination == nullptr ? nullptr
                            : IntoChild            ? Destination->MItem
                                                   : Destination->MItem->parent();
  int Index = 0;
  switch (Mode) {
  case naInsert:
    Index =
        Destination != nullptr ? IndexIn(Parent, Tree, Destination->MItem) : CountIn(Parent, Tree);
    break;
  case naAddFirst:
  case naAddChildFirst:
    Index = 0;
    break;
  default:
    Index = CountIn(Parent, Tree);
    break;
  }
  InsertIn(Parent, Tree, Index, MItem);
  for (QTreeWidgetItem* Item : Expanded)
    Item->setExpanded(true);
  if (Current != nullptr && Tree->currentItem() != Current)
    Tree->setCurrentItem(Current);
}

// --- TTreeNodes ---------------------------------------------------------------------

TTreeNode* TTreeNodes::GetFirstNode() const {
  QTreeWidget* Tree = TreeOf(MOwner);
  return Tree->topLevelItemCount() > 0 ? TCustomTreeView::NodeOf(Tree->topLevelItem(0)) : nullptr;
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
  TTreeWidget* Widget = WidgetOfTree(MOwner);
  auto* Item = new TTreeItem(this);
  TTreeNode* Node = Item->GetNode();
  Node->MText = Text;
  Node->MData = Data;
  const bool Append = Mode == naAdd || (Mode == naAddChild && Relative == nullptr);
  if (MUpdateCount > 0 && Append && (Relative == nullptr || Relative->MItem->parent() == nullptr)) {
    Widget->Wait(Item);
    return Node;
  }
  if (Relative != nullptr && Mode == naAddChild && Widget->IsWaiting(Relative->MItem)) {
    Relative->MItem->addChild(Item);
    return Node;
  }
  QTreeWidget* Tree = TreeOf(MOwner);
  QTreeWidgetItem* Parent = nullptr;
  int Index = 0;
  switch (Mode) {
  case naAddChild:
  case naAddChildFirst:
    Parent = Relative != nullptr ? Relative->MItem : nullptr;
    Index = Mode == naAddChild ? CountIn(Parent, Tree) : 0;
    break;
  case naInsert:
    Parent = Relative != nullptr ? Relative->MItem->parent() : nullptr;
    Index = Relative != nullptr ? IndexIn(Parent, Tree, Relative->MItem) : CountIn(Parent, Tree);
    break;
  case naAddFirst:
    Parent = Relative != nullptr ? Relative->MItem->parent() : nullptr;
    Index = 0;
    break;
  default:
    Parent = Relative != nullptr ? Relative->MItem->parent() : nullptr;
    Index = CountIn(Parent, Tree);
    break;
  }
  InsertIn(Parent, Tree, Index, Item);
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
  // Out of the tree first, while every node is whole: a selection that
  // moves away from it raises the change event then.
  QTreeWidgetItem* Item = TakeFrom(TreeOf(MOwner), Node->MItem);
  delete Item;
}

void TTreeNodes::Clear() {
  QTreeWidget* Tree = TreeOf(MOwner);
  while (Tree->topLevelItemCount() > 0)
    Delete(TCustomTreeView::NodeOf(Tree->topLevelItem(Tree->topLevelItemCount() - 1)));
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

// The tree itself fills the part of a selected row left of its text (the
// branch lines) in its palette's highlight: that part follows the colour the
// delegate gives the rest of the row, with the focus and without it.
static void ShowSelectionColour(TCustomTreeView* View, QTreeWidget* Tree) {
  const TColor Colour = Tree->hasFocus()           ? clHighlight
                        : View->GetHideSelection() ? View->GetColor()
                                                   : clBtnFace;
  QPalette Palette = Tree->palette();
  for (QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive})
    Palette.setColor(Group, QPalette::Highlight, ToQColor(Colour));
  Tree->setPalette(Palette);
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
      if (auto* Tree = qobject_cast<QTreeWidget*>(Watched)) {
        ShowSelectionColour(MView, Tree);
        Tree->viewport()->update();
      }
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
  QTreeWidget* Tree = TreeOf(this);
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
  QObject::connect(
      Tree, &QTreeWidget::currentItemChanged, Tree,
      [this](QTreeWidgetItem* Current, QTreeWidgetItem*) { CurrentItemChanged(Current); });
  QObject::connect(Tree, &QTreeWidget::itemCollapsed, Tree, [this](QTreeWidgetItem*) {
    if (!ChangingWidget() && !MClosing && !IsDestroying())
      KeepSelectionVisible();
  });
  SetBounds(0, 0, 121, 97);
  ColorChanged();
}

TCustomTreeView::~TCustomTreeView() {
  MClosing = true;
  if (QTreeWidget* Tree = TreeOf(this))
    Tree->disconnect();
}

void TCustomTreeView::BeforeDestruction() {
  MClosing = true;
  if (QTreeWidget* Tree = TreeOf(this)) {
    QObject::disconnect(Tree, &QTreeWidget::currentItemChanged, nullptr, nullptr);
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
    TreeOf(this)->scrollToItem(Node->MItem, QAbstractItemView::PositionAtTop);
}

TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) const {
  QTreeWidget* Tree = TreeOf(this);
  const QPoint InViewport = Tree->viewport()->mapFrom(Tree, QPoint(X, Y));
  return NodeOf(Tree->itemAt(InViewport));
}

void TCustomTreeView::FullExpand() {
  TreeOf(this)->expandAll();
}

void TCustomTreeView::FullCollapse() {
  {
    // Once, when the whole tree is laid out again.
    TWidgetChange Quiet(this);
    TreeOf(this)->collapseAll();
  }
  KeepSelectionVisible();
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
  if (QTreeWidget* Tree = TreeOf(this))
    ShowSelectionColour(this, Tree);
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
  ShowSelectionColour(this, Tree);
}

} // namespace ClassLib
