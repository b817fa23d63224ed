#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ImgList.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Platform/ClassLib/MouseInput.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;
using TestSupport::TOwned;

namespace {

// A tree on a shown form, with every change event written down.
class TreeViews : public TestSupport::TFormTest {
protected:
  void SetUp() override {
    TFormTest::SetUp();
    Tree = new TTreeView(Form.get());
    Tree->SetParent(Form.get());
    Tree->SetBounds(0, 0, 300, 300);
    Tree->OnChange = [this](TObject* Sender, TTreeNode* Node) {
      EXPECT_EQ(Sender, Tree);
      Changes.push_back(Node != nullptr ? Node->GetText() : "(none)");
    };
    Form->Show();
  }
  // Root with A (A1, A2) and B (B1).
  void Build() {
    Root = Tree->GetItems()->Add(nullptr, "Root");
    A = Tree->GetItems()->AddChild(Root, "A");
    A1 = Tree->GetItems()->AddChild(A, "A1");
    A2 = Tree->GetItems()->AddChild(A, "A2");
    B = Tree->GetItems()->AddChild(Root, "B");
    B1 = Tree->GetItems()->AddChild(B, "B1");
  }
  // The row of Node in the tree widget; null while its branch has no rows.
  QTreeWidgetItem* RowOf(TTreeNode* Node) const {
    auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
    if (Node->GetParent() == nullptr)
      return Widget->topLevelItem(Node->GetIndex());
    QTreeWidgetItem* Parent = RowOf(Node->GetParent());
    return Parent != nullptr ? Parent->child(Node->GetIndex()) : nullptr;
  }
  // The texts of the rows that show, as the tree widget has them, and as
  // the nodes say they should be.
  std::vector<std::string> ShownRows() const {
    auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
    std::vector<std::string> Texts;
    for (QTreeWidgetItem* Row = Widget->topLevelItem(0); Row != nullptr;
         Row = Widget->itemBelow(Row))
      Texts.push_back(Row->text(0).toStdString());
    return Texts;
  }
  std::vector<std::string> ShownNodes() const {
    std::vector<std::string> Texts;
    const std::function<void(TTreeNode*)> Add = [&](TTreeNode* Node) {
      for (; Node != nullptr; Node = Node->GetNextSibling()) {
        Texts.push_back(Node->GetText());
        if (Node->GetExpanded())
          Add(Node->GetFirstChild());
      }
    };
    Add(Tree->GetItems()->GetFirstNode());
    return Texts;
  }
  std::vector<std::string> Order() const {
    std::vector<std::string> Texts;
    for (TTreeNode* Node = Tree->GetItems()->GetFirstNode(); Node != nullptr;
         Node = Node->GetNext())
      Texts.push_back(Node->GetText());
    return Texts;
  }
  TTreeView* Tree = nullptr;
  TTreeNode *Root = nullptr, *A = nullptr, *A1 = nullptr, *A2 = nullptr, *B = nullptr,
            *B1 = nullptr;
  std::vector<std::string> Changes;
};

TEST_F(TreeViews, NodesKnowTheirPlaceInTreeOrder) {
  Build();
  EXPECT_EQ(Tree->GetItems()->GetCount(), 6);
  EXPECT_EQ(Order(), (std::vector<std::string>{"Root", "A", "A1", "A2", "B", "B1"}));
  struct TCase {
    TTreeNode* Node;
    int Index, Level, Absolute;
    TTreeNode *Parent, *Next, *Prev;
  };
  const TCase Cases[] = {
      {Root, 0, 0, 0, nullptr, A, nullptr}, {A, 0, 1, 1, Root, A1, Root}, {A2, 1, 2, 3, A, B, A1},
      {B, 1, 1, 4, Root, B1, A2},           {B1, 0, 2, 5, B, nullptr, B},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Node->GetText());
    EXPECT_EQ(Case.Node->GetIndex(), Case.Index);
    EXPECT_EQ(Case.Node->GetLevel(), Case.Level);
    EXPECT_EQ(Case.Node->GetAbsoluteIndex(), Case.Absolute);
    EXPECT_EQ(Tree->GetItems()->GetNodeFromIndex(Case.Absolute), Case.Node);
    EXPECT_EQ(Case.Node->GetParent(), Case.Parent);
    EXPECT_EQ(Case.Node->GetNext(), Case.Next);
    EXPECT_EQ(Case.Node->GetPrev(), Case.Prev);
  }
  EXPECT_FALSE(A->GetExpanded()) << "collapsed branches count in tree order";
  EXPECT_EQ(Tree->GetItems()->GetNodeFromIndex(6), nullptr);
  EXPECT_EQ(A->GetItem(1), A2);
  EXPECT_THROW(A->GetItem(2), EListError);
}

TEST_F(TreeViews, SelectingInCodeRaisesChangeAndShowsTheNode) {
  Build();
  Tree->SetSelected(A2);
  EXPECT_EQ(Changes, std::vector<std::string>{"A2"});
  EXPECT_TRUE(A->GetExpanded()) << "its collapsed ancestors open";
  EXPECT_TRUE(Root->GetExpanded());
  EXPECT_TRUE(A2->GetSelected());
  B1->SetSelected(true);
  Tree->SetSelected(nullptr);
  EXPECT_EQ(Changes, (std::vector<std::string>{"A2", "B1", "(none)"}));
  EXPECT_EQ(Tree->GetSelected(), nullptr);
}

TEST_F(TreeViews, DeletingTheSelectedNodeMovesTheSelectionWithAChange) {
  Build();
  Tree->SetSelected(A1);
  Changes.clear();
  A1->Delete();
  ASSERT_EQ(Changes.size(), 1u);
  EXPECT_EQ(Tree->GetSelected() != nullptr ? Tree->GetSelected()->GetText() : "(none)", Changes[0]);
  EXPECT_EQ(Tree->GetItems()->GetCount(), 5);
  B->DeleteChildren();
  EXPECT_FALSE(B->HasChildren());
  Tree->GetItems()->Clear();
  EXPECT_EQ(Tree->GetItems()->GetCount(), 0);
  EXPECT_EQ(Tree->GetSelected(), nullptr);
}

TEST_F(TreeViews, MovingKeepsNodesTheirSubtreesTheSelectionAndRaisesNoChange) {
  Build();
  A->Expand(false);
  B->SetData(reinterpret_cast<void*>(7));
  Tree->SetSelected(B);
  Changes.clear();
  B->MoveTo(A, naInsert); // move up
  EXPECT_EQ(Order(), (std::vector<std::string>{"Root", "B", "B1", "A", "A1", "A2"}));
  EXPECT_EQ(Tree->GetSelected(), B) << "the same node object";
  EXPECT_EQ(B->GetData(), reinterpret_cast<void*>(7));
  EXPECT_TRUE(A->GetExpanded()) << "a moved neighbour keeps its state";
  A->MoveTo(B, naInsert); // the next sibling moves in front: move down
  EXPECT_EQ(Order(), (std::vector<std::string>{"Root", "A", "A1", "A2", "B", "B1"}));
  EXPECT_TRUE(A->GetExpanded()) << "a moved node keeps its expansion";
  A2->MoveTo(B, naAddChildFirst);
  EXPECT_EQ(Order(), (std::vector<std::string>{"Root", "A", "A1", "B", "A2", "B1"}));
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(Tree->GetSelected(), B);
  EXPECT_THROW(Root->MoveTo(B1, naAddChild), EInvalidOperation);
}

TEST_F(TreeViews, UpdatesSuspendPaintingButNotEvents) {
  Build();
  QWidget* Widget = WidgetOf(Tree);
  Tree->GetItems()->BeginUpdate();
  Tree->GetItems()->BeginUpdate();
  EXPECT_FALSE(Widget->updatesEnabled());
  Tree->SetSelected(B1);
  EXPECT_EQ(Changes, std::vector<std::string>{"B1"});
  Tree->GetItems()->EndUpdate();
  EXPECT_FALSE(Widget->updatesEnabled());
  Tree->GetItems()->EndUpdate();
  EXPECT_TRUE(Widget->updatesEnabled());
}

// The keyboard moving into the tree and out again, the tree drawn each
// time, leaves the palette that the tree is drawn with as it was. The style
// keeps its pictures of the tree's branches under that palette's key: a new
// palette at every move of the focus made new pictures every time, never
// drawn again and kept for the rest of the session.
TEST_F(TreeViews, TheFocusMovingInAndOutKeepsThePaletteTheTreeIsDrawnWith) {
  Build();
  Root->Expand(false);
  Tree->SetSelected(A);
  TEdit* Other = new TEdit(Form.get());
  Other->SetParent(Form.get());
  Other->SetBounds(0, 310, 100, 21);
  QWidget* Widget = WidgetOf(Tree);
  const qint64 Palette = Widget->palette().cacheKey();
  for (int Move = 0; Move < 3; ++Move) {
    for (TWinControl* Focus : {static_cast<TWinControl*>(Tree), static_cast<TWinControl*>(Other)}) {
      Focus->SetFocus();
      App->ProcessMessages();
      ASSERT_TRUE(Focus->Focused());
      EXPECT_FALSE(Widget->grab().isNull());
    }
  }
  EXPECT_EQ(Widget->palette().cacheKey(), Palette);
}

// A tree built within an update, as the editor builds a project's: the
// nodes are whole at every step, in the update and after it, the expanded
// ones show their rows once it ends, and the tree's model is told of the
// new top-level subtree once, not of every row below it.
TEST_F(TreeViews, ASubtreeBuiltWithinAnUpdateIsWholeAndInsertedOnce) {
  auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
  int Inserts = 0;
  QObject::connect(Widget->model(), &QAbstractItemModel::rowsInserted,
                   [&Inserts](const QModelIndex&, int, int) { ++Inserts; });
  TTreeNodes* Items = Tree->GetItems();
  Items->BeginUpdate();
  Build();
  TTreeNode* Other = Items->Add(Root, "Other");
  Root->Expand(false);
  A->Expand(false);
  B->Expand(false);
  B->Collapse(false);
  const std::vector<std::string> Whole = {"Root", "A", "A1", "A2", "B", "B1", "Other"};
  struct TCase {
    TTreeNode* Node;
    TTreeNode* Parent;
    int Count;
    bool Expanded;
  };
  const TCase Cases[] = {{Root, nullptr, 2, true},
                         {A, Root, 2, true},
                         {A2, A, 0, false},
                         {B, Root, 1, false},
                         {Other, nullptr, 0, false}};
  const auto Check = [&](const char* When) {
    SCOPED_TRACE(When);
    EXPECT_EQ(Items->GetCount(), 7);
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(Case.Node->GetText());
      EXPECT_EQ(Case.Node->GetParent(), Case.Parent);
      EXPECT_EQ(Case.Node->GetCount(), Case.Count);
      EXPECT_EQ(Case.Node->GetExpanded(), Case.Expanded);
    }
  };
  // Looked at only through the nodes, the tree waits.
  Check("within the update, before the tree was looked at");
  EXPECT_EQ(Inserts, 0);
  EXPECT_EQ(Order(), Whole);
  Check("within the update");
  Items->EndUpdate();
  Check("after the update");
  EXPECT_EQ(Order(), Whole);
  EXPECT_EQ(Inserts, 1) << "one insertion for the new top-level nodes";
  App->ProcessMessages();
  EXPECT_FALSE(Widget->visualItemRect(Widget->topLevelItem(0)->child(0)->child(1)).isEmpty())
      << "A2 shows: A is expanded";
  EXPECT_EQ(RowOf(B1), nullptr) << "B1 has no row: B was collapsed again";
  EXPECT_TRUE(
      Widget->model()->hasChildren(Widget->model()->index(1, 0, Widget->model()->index(0, 0))))
      << "B shows that it has children";
  EXPECT_EQ(ShownRows(), ShownNodes());
  // Selecting within a later update puts the waiting nodes in first.
  Items->BeginUpdate();
  TTreeNode* Late = Items->Add(nullptr, "Late");
  TTreeNode* Below = Items->AddChild(Late, "Below");
  Tree->SetSelected(Below);
  EXPECT_EQ(Changes, std::vector<std::string>{"Below"});
  Items->EndUpdate();
  EXPECT_EQ(Tree->GetSelected(), Below);
}

// The rows show their node's text, also after it changed: the tree's model
// reads it from the node.
TEST_F(TreeViews, RowsShowTheTextOfTheirNode) {
  Build();
  Root->Expand(false);
  auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
  QTreeWidgetItem* Item = Widget->topLevelItem(0)->child(1);
  EXPECT_EQ(Item->text(0), "B");
  int Changed = 0;
  QObject::connect(Widget->model(), &QAbstractItemModel::dataChanged,
                   [&Changed](const QModelIndex&, const QModelIndex&) { ++Changed; });
  B->SetText("Birches");
  EXPECT_EQ(Item->text(0), QString::fromUtf8("Birches"));
  const QModelIndex Index = Widget->model()->index(1, 0, Widget->model()->index(0, 0));
  EXPECT_EQ(Widget->model()->data(Index).toString(), QString::fromUtf8("Birches"));
  EXPECT_EQ(Changed, 1);
  B->SetText("Birches");
  EXPECT_EQ(Changed, 1) << "the same text again changes nothing";
}

// A tree of more rows than the layer carves from one piece of memory (a
// project's tree has tens of thousands): every row holds its own node, read
// and written all through, and the tree made again after it was cleared
// reuses the rows given back. Under the address sanitizer a row beyond the
// memory of its piece is reported as it is made.
TEST_F(TreeViews, EveryRowOfAManyThousandRowTreeIsWholeAndMadeAgainAfterAClear) {
  const int Rows = 1500;
  auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    Tree->GetItems()->BeginUpdate();
    TTreeNode* Top = Tree->GetItems()->Add(nullptr, "Top");
    std::vector<TTreeNode*> Nodes;
    for (int Index = 0; Index < Rows; ++Index)
      Nodes.push_back(Tree->GetItems()->AddChild(Top, "Row " + std::to_string(Index)));
    Top->Expand(false);
    Tree->GetItems()->EndUpdate();
    ASSERT_EQ(Tree->GetItems()->GetCount(), Rows + 1);
    for (int Index = 0; Index < Rows; ++Index)
      Nodes[Index]->SetText(Nodes[Index]->GetText() + " of " + std::to_string(Round));
    ASSERT_EQ(Widget->topLevelItemCount(), 1);
    QTreeWidgetItem* TopItem = Widget->topLevelItem(0);
    ASSERT_EQ(TopItem->childCount(), Rows);
    for (int Index = 0; Index < Rows; ++Index) {
      EXPECT_EQ(Nodes[Index]->GetIndex(), Index);
      EXPECT_EQ(TopItem->child(Index)->text(0).toStdString(),
                "Row " + std::to_string(Index) + " of " + std::to_string(Round));
    }
    Tree->GetItems()->Clear();
    EXPECT_EQ(Tree->GetItems()->GetCount(), 0);
    EXPECT_EQ(Widget->topLevelItemCount(), 0);
  }
}

// The rows are drawn on the tree's viewport: Repaint draws them again at
// once, Invalidate at the next round of the message loop, so that a change
// of what the custom drawing reads shows.
TEST_F(TreeViews, RepaintAndInvalidateDrawTheRowsAgain) {
  Build();
  Tree->FullExpand();
  App->ProcessMessages();
  int Drawn = 0;
  Tree->OnCustomDrawItem = [&](TCustomTreeView*, TTreeNode*, TCustomDrawState, bool&) { ++Drawn; };
  Tree->Repaint();
  EXPECT_EQ(Drawn, 6) << "Repaint";
  Drawn = 0;
  Tree->Invalidate();
  App->ProcessMessages();
  EXPECT_EQ(Drawn, 6) << "Invalidate";
}

// A node's row alone is drawn again: at once by its Repaint, with the next
// painting by its Invalidate; a row out of view not at all.
TEST_F(TreeViews, ANodesRowAloneIsDrawnAgainAtOnceOrWithTheNextPainting) {
  Build();
  Tree->FullExpand();
  App->ProcessMessages();
  std::vector<std::string> Drawn;
  Tree->OnCustomDrawItem = [&](TCustomTreeView*, TTreeNode* Node, TCustomDrawState, bool&) {
    Drawn.push_back(Node->GetText());
  };
  A1->Repaint();
  EXPECT_EQ(Drawn, std::vector<std::string>{"A1"}) << "Repaint";
  Drawn.clear();
  A1->Invalidate();
  EXPECT_TRUE(Drawn.empty()) << "Invalidate draws nothing at once";
  App->ProcessMessages();
  EXPECT_EQ(Drawn, std::vector<std::string>{"A1"}) << "Invalidate";
  A->Collapse(false);
  App->ProcessMessages();
  Drawn.clear();
  A1->Repaint();
  A1->Invalidate();
  App->ProcessMessages();
  EXPECT_TRUE(Drawn.empty()) << "a row out of view";
}

// A name wider than the tree is shown whole: the tree scrolls sideways to
// its end instead of cutting it short with "...".
TEST_F(TreeViews, LongNamesAreShownWholeAndTheTreeScrollsSideways) {
  Tree->SetBounds(0, 0, 120, 200);
  const std::string Long = "PinnedCheck:TCheckBox with a name far wider than the tree";
  TTreeNode* Parent = Tree->GetItems()->Add(nullptr, "Components");
  TTreeNode* Node = Tree->GetItems()->AddChild(Parent, Long);
  Tree->FullExpand();
  App->ProcessMessages();
  auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
  QScrollBar* Sideways = Widget->horizontalScrollBar();
  ASSERT_TRUE(Sideways->isVisible()) << "no horizontal scroll bar";
  const int TextWidth = Widget->fontMetrics().horizontalAdvance(QString::fromStdString(Long));
  QTreeWidgetItem* Item = Widget->topLevelItem(0)->child(0);
  EXPECT_GE(Widget->visualItemRect(Item).width(), TextWidth) << "the row is cut short";
  Sideways->setValue(Sideways->maximum());
  App->ProcessMessages();
  EXPECT_LE(Widget->visualItemRect(Item).right(), Widget->viewport()->width())
      << "the end of the name cannot be scrolled into sight";
  // A short tree needs no scrolling.
  Node->SetText("Short");
  Tree->SetBounds(0, 0, 300, 200);
  App->ProcessMessages();
  EXPECT_FALSE(Sideways->isVisible());
}

// A row renamed to a longer name can be read to its end at once: the tree's
// sideways range grows with it, its branch left open.
TEST_F(TreeViews, ARowRenamedLongerWidensTheSidewaysRange) {
  Tree->SetBounds(0, 0, 120, 200);
  TTreeNode* Form = Tree->GetItems()->Add(nullptr, "MainForm");
  TTreeNode* Components = Tree->GetItems()->AddChild(Form, "Components");
  TTreeNode* Child = Tree->GetItems()->AddChild(Components, "OKBtn");
  Tree->FullExpand();
  App->ProcessMessages();
  auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
  QScrollBar* Sideways = Widget->horizontalScrollBar();
  const std::string Long(72, 'W');
  // Each deeper row needs more room than the one renamed before it.
  for (TTreeNode* Node : {Form, Components, Child}) {
    SCOPED_TRACE(Node->GetLevel());
    Node->SetText(Long);
    App->ProcessMessages();
    QTreeWidgetItem* Item = Widget->topLevelItem(0);
    for (int Level = 0; Level < Node->GetLevel(); ++Level)
      Item = Item->child(0);
    const int TextWidth = Widget->fontMetrics().horizontalAdvance(QString::fromStdString(Long));
    EXPECT_GE(Widget->visualItemRect(Item).width(), TextWidth) << "the row is cut short";
    Sideways->setValue(Sideways->maximum());
    App->ProcessMessages();
    EXPECT_LE(Widget->visualItemRect(Item).right(), Widget->viewport()->width())
        << "the end of the name cannot be scrolled into sight";
    Sideways->setValue(0);
    Node->SetText("Short");
  }
}

// With pictures, each row is as wide as its picture and its name together:
// the column sized to its rows must not cut a picture's width off the names.
TEST_F(TreeViews, RowsWithPicturesAreShownWhole) {
  TOwned<TImageList> Images(new TImageList(nullptr));
  Images->SetWidth(16);
  Images->SetHeight(16);
  TBitmap Bitmap;
  QImage Picture(16, 16, QImage::Format_RGB32);
  Picture.fill(Qt::darkYellow);
  Bitmap.SetImage(Picture);
  Images->Add(&Bitmap);
  Tree->SetImages(Images.get());
  TTreeNodes* Items = Tree->GetItems();
  TTreeNode* Project = Items->Add(nullptr, "Pocket Notes");
  TTreeNode* Forms = Items->AddChild(Project, "Forms");
  TTreeNode* Lists = Items->AddChild(Project, "Message Lists");
  const std::vector<TTreeNode*> Nodes = {Project, Forms, Items->AddChild(Forms, "NoteForm"),
                                         Items->AddChild(Forms, "FindForm"), Lists};
  for (TTreeNode* Node : Nodes)
    Node->SetImageIndex(0);
  Tree->FullExpand();
  App->ProcessMessages();
  auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
  const std::function<QTreeWidgetItem*(TTreeNode*)> ItemOf = [&](TTreeNode* Node) {
    return Node->GetParent() == nullptr ? Widget->topLevelItem(Node->GetIndex())
                                        : ItemOf(Node->GetParent())->child(Node->GetIndex());
  };
  for (TTreeNode* Node : Nodes) {
    const int Needed = Images->GetWidth() + Widget->fontMetrics().horizontalAdvance(
                                                QString::fromStdString(Node->GetText()));
    EXPECT_GE(Widget->visualItemRect(ItemOf(Node)).width(), Needed)
        << Node->GetText() << " is cut short";
  }
}

TEST_F(TreeViews, ExpandCollapseAndTopItem) {
  Build();
  Tree->FullExpand();
  for (TTreeNode* Node : {Root, A, B})
    EXPECT_TRUE(Node->GetExpanded());
  Tree->FullCollapse();
  for (TTreeNode* Node : {Root, A, B})
    EXPECT_FALSE(Node->GetExpanded());
  Root->Expand(true);
  EXPECT_TRUE(B->GetExpanded());
  Root->Collapse(false);
  EXPECT_TRUE(B->GetExpanded()) << "only the node itself";
  Tree->SetTopItem(Root);
  EXPECT_EQ(Tree->GetTopItem(), Root);
}

// A node without children is neither expanded nor collapsed, for the tree
// and for a screen reader, whatever would expand it: code, its branch, the
// whole tree, the keys, or its last child leaving an expanded node. A row
// with children can be expanded. A child added later finds it collapsed.
TEST_F(TreeViews, ANodeWithoutChildrenIsNeitherExpandedNorCollapsed) {
  const auto Key = [this](Qt::Key Code, const QString& Text) {
    QKeyEvent Press(QEvent::KeyPress, Code, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(WidgetOf(Tree), &Press);
  };
  // The row of Node as a screen reader finds it among the tree's.
  const auto RowHeard = [this](const TTreeNode* Node) -> QAccessibleInterface* {
    QAccessibleInterface* View = QAccessible::queryAccessibleInterface(WidgetOf(Tree));
    for (int Index = 0; View != nullptr && Index < View->childCount(); ++Index) {
      QAccessibleInterface* Row = View->child(Index);
      if (Row != nullptr && Row->role() == QAccessible::TreeItem &&
          Row->text(QAccessible::Name).toStdString() == Node->GetText())
        return Row;
    }
    return nullptr;
  };
  TTreeNode* Empty = nullptr;
  struct TCase {
    const char* Name;
    std::function<void()> Expand;
  };
  const TCase Cases[] = {
      {"in code",
       [&] {
         Root->Expand(false);
         A->Expand(false);
         A1->SetExpanded(true);
         Empty->Expand(false);
       }},
      {"with their branch", [&] { Root->Expand(true); }},
      {"all at once", [this] { Tree->FullExpand(); }},
      {"by +",
       [&] {
         Tree->SetSelected(A2);
         Key(Qt::Key_Plus, "+");
         Tree->SetSelected(Empty);
         Key(Qt::Key_Plus, "+");
       }},
      {"by * below them", [&] { Key(Qt::Key_Asterisk, "*"); }},
      {"its last children gone",
       [&] {
         Tree->FullExpand();
         A1->Delete();
         A2->Delete();
       }},
      {"its last child moved away",
       [&] {
         Tree->FullExpand();
         B1->MoveTo(Empty, naAddChild);
         B1->Delete();
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Tree->GetItems()->Clear();
    Build();
    Empty = Tree->GetItems()->Add(nullptr, "Empty");
    Tree->SetFocus();
    Tree->SetSelected(Root);
    Case.Expand();
    App->ProcessMessages();
    for (TTreeNode* Node = Root; Node != nullptr; Node = Node->GetNext()) {
      SCOPED_TRACE(Node->GetText());
      QAccessibleInterface* Row = RowHeard(Node);
      if (Row == nullptr)
        continue; // in a collapsed branch
      const QAccessible::State State = Row->state();
      if (Node->GetCount() == 0) {
        EXPECT_FALSE(Node->GetExpanded());
        EXPECT_FALSE(State.expanded);
        EXPECT_FALSE(State.collapsed);
        EXPECT_FALSE(State.expandable);
      } else {
        EXPECT_TRUE(State.expandable);
        EXPECT_EQ(State.expanded, Node->GetExpanded());
      }
    }
    Tree->GetItems()->AddChild(Empty, "Later");
    EXPECT_FALSE(Empty->GetExpanded());
    EXPECT_TRUE(RowHeard(Empty)->state().expandable);
    EXPECT_FALSE(RowHeard(Empty)->state().expanded);
  }
}

// A collapse that hides the selected node gives the selection, with a
// change, to its nearest ancestor that still shows; one that hides nothing
// selected changes nothing.
TEST_F(TreeViews, ACollapseThatHidesTheSelectionMovesItToTheNearestShownAncestor) {
  struct TCase {
    const char* Name;
    const char* Selected;
    std::function<void()> Collapse;
    std::vector<std::string> Changes;
  };
  const TCase Cases[] = {
      {"all", "A2", [this] { Tree->FullCollapse(); }, {"Root"}},
      {"the parent", "A2", [this] { A->Collapse(false); }, {"A"}},
      {"the parent, then the grandparent",
       "A1",
       [this] {
         A->SetExpanded(false);
         Root->Collapse(false);
       },
       {"A", "Root"}},
      {"another branch", "A1", [this] { B->Collapse(true); }, {}},
      {"the node itself", "A", [this] { A->Collapse(false); }, {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Tree->GetItems()->Clear();
    Build();
    Tree->FullExpand();
    for (TTreeNode* Node = Root; Node != nullptr; Node = Node->GetNext())
      if (Node->GetText() == Case.Selected)
        Tree->SetSelected(Node);
    Changes.clear();
    Case.Collapse();
    EXPECT_EQ(Changes, Case.Changes);
    ASSERT_NE(Tree->GetSelected(), nullptr);
    EXPECT_EQ(Tree->GetSelected()->GetText(),
              Case.Changes.empty() ? Case.Selected : Case.Changes.back());
  }
}

TEST_F(TreeViews, CustomDrawSeesEveryNodeWithItsStateAndItsFontIsUsed) {
  Build();
  Tree->FullExpand();
  std::vector<std::pair<std::string, bool>> Drawn;
  Tree->OnCustomDrawItem = [&](TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                               bool& DefaultDraw) {
    EXPECT_EQ(Sender, Tree);
    EXPECT_TRUE(DefaultDraw);
    Drawn.emplace_back(Node->GetText(), State.Contains(cdsSelected));
    if (Node == B1) {
      Sender->GetCanvas()->GetFont()->SetColor(clRed);
      Sender->GetCanvas()->GetFont()->SetStyle({fsBold});
    }
  };
  Tree->SetSelected(A1);
  const QImage Shot = WidgetOf(Tree)->grab().toImage();
  EXPECT_EQ(Drawn.size(), 6u);
  for (const auto& [Text, Selected] : Drawn)
    EXPECT_EQ(Selected, Text == "A1") << Text;
  // The red text of B1 is on its row, nowhere else.
  auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
  const QRect Row = Widget->visualItemRect(Widget->topLevelItem(0)->child(1)->child(0))
                        .translated(Widget->viewport()->geometry().topLeft());
  int RedInRow = 0, RedElsewhere = 0;
  for (int Y = 0; Y < Shot.height(); ++Y)
    for (int X = 0; X < Shot.width(); ++X) {
      const QColor C = Shot.pixelColor(X, Y);
      if (C.red() > 180 && C.green() < 90 && C.blue() < 90)
        ++(Row.contains(X, Y) ? RedInRow : RedElsewhere);
    }
  EXPECT_GT(RedInRow, 0);
  EXPECT_EQ(RedElsewhere, 0);
}

TEST_F(TreeViews, NodesShowTheirPicturesAndTheSelectedOneWhileSelected) {
  TOwned<TImageList> Images(new TImageList(nullptr));
  Images->SetWidth(19);
  Images->SetHeight(17);
  for (QColor Colour : {QColor(Qt::green), QColor(Qt::blue)}) {
    TBitmap Bitmap;
    QImage Picture(19, 17, QImage::Format_RGB32);
    Picture.fill(Colour);
    Bitmap.SetImage(Picture);
    Images->Add(&Bitmap);
  }
  Tree->SetImages(Images.get());
  TTreeNode* Node = Tree->GetItems()->Add(nullptr, "Folder");
  Node->SetImageIndex(0);
  Node->SetSelectedIndex(1);
  const auto Has = [&](QColor Colour) {
    const QImage Shot = WidgetOf(Tree)->grab().toImage();
    for (int Y = 0; Y < Shot.height(); ++Y)
      for (int X = 0; X < Shot.width(); ++X)
        if (Shot.pixelColor(X, Y) == Colour)
          return true;
    return false;
  };
  EXPECT_TRUE(Has(Qt::green));
  EXPECT_FALSE(Has(Qt::blue));
  Tree->SetSelected(Node);
  EXPECT_TRUE(Has(Qt::blue));
  EXPECT_FALSE(Has(Qt::green));
  // The row holds the picture and the whole name beside it.
  auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
  App->ProcessMessages();
  EXPECT_GE(Widget->visualItemRect(Widget->topLevelItem(0)).width(),
            19 + Widget->fontMetrics().horizontalAdvance("Folder"));
  Images.reset();
  EXPECT_EQ(Tree->GetImages(), nullptr) << "the tree lets go of a list that goes";
}

// A picture is one icon for as long as it is in the list, however often it is
// drawn, so that what the style caches for it is kept once; the icons follow
// the pictures when one is deleted or all are replaced.
TEST_F(TreeViews, EachPictureIsDrawnWithItsOneIconWhileItIsInTheList) {
  TOwned<TImageList> Images(new TImageList(nullptr));
  const auto Add = [&](QColor Colour) {
    TBitmap Bitmap;
    QImage Picture(16, 16, QImage::Format_RGB32);
    Picture.fill(Colour);
    Bitmap.SetImage(Picture);
    Images->Add(&Bitmap);
  };
  const auto Colour = [&](int Index) {
    return Images->GetIcon(Index).pixmap(16, 16).toImage().pixelColor(8, 8);
  };
  Add(Qt::green);
  Add(Qt::blue);
  Tree->SetImages(Images.get());
  TTreeNode* Node = Tree->GetItems()->Add(nullptr, "Folder");
  Node->SetImageIndex(1);
  const qint64 Icon = Images->GetIcon(1).cacheKey();
  for (int Drawing = 0; Drawing < 3; ++Drawing)
    WidgetOf(Tree)->grab();
  EXPECT_EQ(Images->GetIcon(1).cacheKey(), Icon);
  EXPECT_EQ(Colour(0), QColor(Qt::green));
  Images->Delete(0);
  EXPECT_EQ(Images->GetIcon(0).cacheKey(), Icon) << "the blue picture moved up with its icon";
  EXPECT_EQ(Colour(0), QColor(Qt::blue));
  Images->Clear();
  Add(Qt::red);
  EXPECT_EQ(Colour(0), QColor(Qt::red));
  EXPECT_THROW(Images->GetIcon(1), EListError);
}

TEST_F(TreeViews, AClickRaisesOnClickAndSelectsTheNodeUnderTheMouse) {
  Build();
  int Clicks = 0;
  Tree->OnClick = [&](TObject*) { ++Clicks; };
  auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
  const QRect Row = Widget->visualItemRect(Widget->topLevelItem(0));
  TestSupport::ClickLeft(Widget->viewport(), Row.center().x(), Row.center().y());
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Tree->GetSelected(), Root);
  EXPECT_EQ(Changes, std::vector<std::string>{"Root"});
}

} // namespace

// Letters typed in the tree select the next shown row whose name starts with
// them, in any case: letters typed in quick succession make one name, the
// same letter again and again steps through the rows it starts, and the rows
// of a closed branch are passed over.
TEST_F(TreeViews, TypedLettersSelectTheNextShownRowWhoseNameStartsWithThem) {
  TTreeNode* Project = Tree->GetItems()->Add(nullptr, "Project");
  for (const char* Name : {"Alpha", "beta", "\xC3\x84rger", "alpine"})
    Tree->GetItems()->AddChild(Project, Name);
  TTreeNode* Gamma = Tree->GetItems()->AddChild(Project, "Gamma");
  Tree->GetItems()->AddChild(Gamma, "Able");
  Project->Expand(false);
  Tree->SetSelected(Project);
  Tree->SetFocus();
  QWidget* Widget = WidgetOf(Tree);
  const int Interval = QApplication::keyboardInputInterval();
  QApplication::setKeyboardInputInterval(200);
  auto Type = [&](const char* Letters) {
    for (const QChar Letter : QString::fromUtf8(Letters)) {
      QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(Letter));
      QCoreApplication::sendEvent(Widget, &Press);
    }
  };
  struct TCase {
    const char* Typed;
    const char* Selected;
  };
  const TCase Cases[] = {
      {"a", "Alpha"},
      {"A", "alpine"},  // a new search starts below the current row
      {"aaa", "Alpha"}, // round the end, past the closed branch's Able
      {"Be", "beta"},   // one name
      {"bz", "beta"},   // no such name: the selection stays
      {"aa", "Alpha"},  // alpine, and the same letter again moves on to Alpha
      {"\xC3\xA4", "\xC3\x84rger"},
      {"ab", "alpine"}, // a finds alpine; Able, in a closed branch, is passed over
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    // The next letters start a new search.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    Type(Case.Typed);
    ASSERT_NE(Tree->GetSelected(), nullptr);
    EXPECT_EQ(Tree->GetSelected()->GetText(), Case.Selected);
  }
  Gamma->Expand(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  Type("ab");
  EXPECT_EQ(Tree->GetSelected()->GetText(), "Able") << "once the branch is open";
  QApplication::setKeyboardInputInterval(Interval);
}

namespace {

// A tree with a branch of many rows that was never expanded, as a project's
// forms and text lists are: Root (expanded) holds Branch, whose Group0 to
// Group9 hold five items each, and Other; Branch's nodes have no rows until
// it is expanded, and every node is reached through the nodes all the same.
class LazyTreeViews : public TreeViews {
protected:
  static std::string Named(const char* Prefix, int Number) {
    return std::string(Prefix).append(std::to_string(Number));
  }
  void SetUp() override {
    TreeViews::SetUp();
    BuildBranch();
  }
  void BuildBranch() {
    TTreeNodes* Items = Tree->GetItems();
    Items->Clear();
    Groups.clear();
    Items->BeginUpdate();
    Root = Items->Add(nullptr, "Root");
    Branch = Items->AddChild(Root, "Branch");
    for (int Group = 0; Group < 10; ++Group) {
      Groups.push_back(Items->AddChild(Branch, Named("Group", Group)));
      for (int Item = 0; Item < 5; ++Item)
        Items->AddChild(Groups.back(), Named("G", Group).append(Named("I", Item)));
    }
    Other = Items->AddChild(Root, "Other");
    Root->Expand(false);
    Items->EndUpdate();
    Deep = Groups[2]->GetItem(3);
    App->ProcessMessages();
  }
  // Every node's absolute index is its place in tree order, both ways.
  void ExpectAbsoluteIndexes() const {
    int Index = 0;
    for (TTreeNode* Node = Tree->GetItems()->GetFirstNode(); Node != nullptr;
         Node = Node->GetNext(), ++Index) {
      EXPECT_EQ(Node->GetAbsoluteIndex(), Index) << Node->GetText();
      EXPECT_EQ(Tree->GetItems()->GetNodeFromIndex(Index), Node) << Node->GetText();
    }
    EXPECT_EQ(Index, Tree->GetItems()->GetCount());
  }
  TTreeNode* Branch = nullptr;
  TTreeNode* Other = nullptr;
  TTreeNode* Deep = nullptr;
  std::vector<TTreeNode*> Groups;
};

TEST_F(LazyTreeViews, ANeverExpandedBranchHasNoRowsButShowsItHasChildren) {
  auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
  EXPECT_EQ(Tree->GetItems()->GetCount(), 63);
  EXPECT_EQ(RowOf(Groups[0]), nullptr);
  EXPECT_EQ(RowOf(Deep), nullptr);
  ASSERT_NE(RowOf(Branch), nullptr);
  EXPECT_EQ(RowOf(Branch)->childCount(), 0);
  EXPECT_TRUE(Widget->model()->hasChildren(Widget->indexFromItem(RowOf(Branch))));
  EXPECT_FALSE(Widget->model()->hasChildren(Widget->indexFromItem(RowOf(Other))));
  EXPECT_EQ(ShownRows(), (std::vector<std::string>{"Root", "Branch", "Other"}));
  EXPECT_EQ(Deep->GetText(), "G2I3");
  EXPECT_EQ(Deep->GetLevel(), 3);
  EXPECT_EQ(Deep->GetParent(), Groups[2]);
  ExpectAbsoluteIndexes();
  EXPECT_EQ(Deep->GetAbsoluteIndex(), 2 + 2 * 6 + 1 + 3);
}

// A node deep in the branch, reached from code, gets the rows of its path
// and shows as before: selected with one change event, or only shown.
TEST_F(LazyTreeViews, ANodeDeepInANeverExpandedBranchIsSelectedOrShownFromCode) {
  struct TCase {
    const char* Name;
    std::function<void()> Reach;
    std::vector<std::string> Changes;
  };
  const TCase Cases[] = {
      {"selected by the tree", [this] { Tree->SetSelected(Deep); }, {"G2I3"}},
      {"selected by the node", [this] { Deep->SetSelected(true); }, {"G2I3"}},
      {"made visible", [this] { Deep->MakeVisible(); }, {}},
      {"made the top row",
       [this] {
         Deep->MakeVisible();
         Tree->SetTopItem(Deep);
       },
       {}},
  };
  // A few rows high, so that scrolling shows.
  Tree->SetBounds(0, 0, 300, 80);
  const std::vector<std::string> Whole = Order();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Tree->SetTopItem(Root);
    Tree->FullCollapse();
    Tree->SetSelected(nullptr);
    Changes.clear();
    Case.Reach();
    App->ProcessMessages();
    EXPECT_EQ(Changes, Case.Changes);
    EXPECT_EQ(Tree->GetSelected(), Case.Changes.empty() ? nullptr : Deep);
    EXPECT_EQ(Deep->GetSelected(), !Case.Changes.empty());
    for (TTreeNode* Up = Deep->GetParent(); Up != nullptr; Up = Up->GetParent())
      EXPECT_TRUE(Up->GetExpanded()) << Up->GetText();
    auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
    ASSERT_NE(RowOf(Deep), nullptr);
    EXPECT_TRUE(Widget->viewport()->rect().intersects(Widget->visualItemRect(RowOf(Deep))))
        << "the node is scrolled into view";
    EXPECT_EQ(ShownRows(), ShownNodes());
    EXPECT_EQ(Order(), Whole);
    ExpectAbsoluteIndexes();
  }
  EXPECT_EQ(Tree->GetTopItem(), Deep);
}

// Nodes deleted and moved inside the branch, before it has rows, are where
// the nodes say once it shows; the selected node moved into it stays
// selected without a change event, another one goes in without a row.
TEST_F(LazyTreeViews, DeletingAndMovingInsideANeverExpandedBranch) {
  TTreeNode* Last = Tree->GetItems()->AddChild(Root, "Last");
  Tree->SetSelected(Other);
  Changes.clear();
  Groups[3]->Delete();
  Groups[0]->MoveTo(Groups[2], naInsert);
  Groups[9]->DeleteChildren();
  Groups[1]->GetItem(4)->MoveTo(Groups[5], naAddChildFirst);
  Other->MoveTo(Groups[6], naAddChild);
  Last->MoveTo(Groups[8], naAddChildFirst);
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(Tree->GetSelected(), Other);
  EXPECT_EQ(RowOf(Last), nullptr) << "its new branch has no rows";
  EXPECT_EQ(Tree->GetItems()->GetCount(), 64 - 6 - 5);
  std::vector<std::string> Expected = {"Root", "Branch"};
  const auto AddGroup = [&](int Group, std::vector<std::string> First,
                            std::vector<std::string> Then) {
    Expected.push_back(Named("Group", Group));
    Expected.insert(Expected.end(), First.begin(), First.end());
    for (const std::string& Item : Then)
      Expected.push_back(Named("G", Group).append(Item));
  };
  const std::vector<std::string> Five = {"I0", "I1", "I2", "I3", "I4"};
  AddGroup(1, {}, {"I0", "I1", "I2", "I3"});
  AddGroup(0, {}, Five);
  AddGroup(2, {}, Five);
  AddGroup(4, {}, Five);
  AddGroup(5, {"G1I4"}, Five);
  AddGroup(6, {}, Five);
  Expected.push_back("Other");
  AddGroup(7, {}, Five);
  AddGroup(8, {"Last"}, Five);
  AddGroup(9, {}, {});
  EXPECT_EQ(Order(), Expected);
  ExpectAbsoluteIndexes();
  EXPECT_EQ(ShownRows(), ShownNodes());
  Branch->Expand(true);
  EXPECT_EQ(ShownRows(), Expected) << "the rows follow the nodes";
  auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
  EXPECT_FALSE(Widget->model()->hasChildren(Widget->indexFromItem(RowOf(Groups[9]))))
      << "a group emptied before it had rows shows no children";
  EXPECT_EQ(Tree->GetSelected(), Other);
  EXPECT_TRUE(Changes.empty());
}

// Expanded and collapsed by code, by the keys the user has (Right, +, -,
// *) and all at once, the branch shows the rows the nodes say; the rows
// made stay, and no change event comes of it.
TEST_F(LazyTreeViews, ExpandingAndCollapsingANeverExpandedBranch) {
  const auto Key = [this](Qt::Key Code, const QString& Text = QString()) {
    QKeyEvent Press(QEvent::KeyPress, Code, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(WidgetOf(Tree), &Press);
  };
  struct TCase {
    const char* Name;
    std::function<void()> Expand;
    bool Every; // every branch below opens
    std::function<void()> Collapse;
  };
  const TCase Cases[] = {
      {"by code", [this] { Branch->Expand(false); }, false, [this] { Branch->Collapse(false); }},
      {"by Right and Left", [&] { Key(Qt::Key_Right); }, false, [&] { Key(Qt::Key_Left); }},
      {"by + and -", [&] { Key(Qt::Key_Plus, "+"); }, false, [&] { Key(Qt::Key_Minus, "-"); }},
      {"by *", [&] { Key(Qt::Key_Asterisk, "*"); }, true, [&] { Key(Qt::Key_Left); }},
      {"all at once", [this] { Tree->FullExpand(); }, true, [this] { Tree->FullCollapse(); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    BuildBranch();
    Tree->SetFocus();
    Tree->SetSelected(Branch);
    Changes.clear();
    Case.Expand();
    App->ProcessMessages();
    EXPECT_TRUE(Branch->GetExpanded());
    for (TTreeNode* Group : Groups)
      EXPECT_EQ(Group->GetExpanded(), Case.Every) << Group->GetText();
    EXPECT_EQ(ShownRows(), ShownNodes());
    EXPECT_EQ(ShownRows().size(), Case.Every ? 63u : 13u);
    EXPECT_TRUE(Changes.empty());
    Case.Collapse();
    App->ProcessMessages();
    EXPECT_FALSE(Branch->GetExpanded());
    EXPECT_EQ(ShownRows(), ShownNodes());
    EXPECT_NE(RowOf(Groups[0]), nullptr) << "the rows made stay";
    // Down from the branch opened again goes to its first child.
    Tree->SetSelected(Branch);
    Changes.clear();
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    EXPECT_EQ(Changes, std::vector<std::string>{"Group0"});
    ExpectAbsoluteIndexes();
  }
}

} // namespace
