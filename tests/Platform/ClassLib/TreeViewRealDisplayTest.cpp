// A tree view on a real X server (Xvfb): whether the keys go to the tree
// shows on the screen, in the colour of its selection (the whole row, its
// branch part too) and a focus rectangle, as Tab moves the focus in and out. Skipped where Xvfb or
// xdotool is not installed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTreeWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Platform/ClassLib/FormOnARealDisplay.h"

using namespace ClassLib;
using TestSupport::TOwned;

namespace {

class TreeViewOnARealDisplay : public TestSupport::TFormOnARealDisplay {
protected:
  void SetUp() override {
    if (!MakeForm(Bounds(40, 40, 320, 240)))
      return;
    Tree = new TTreeView(Form.get());
    Tree->SetParent(Form.get());
    Tree->SetBounds(8, 40, 200, 120);
    // The project tree's setting: the selection stays visible without the
    // focus.
    Tree->SetHideSelection(false);
    TTreeNode* Root = Tree->GetItems()->Add(nullptr, "Project");
    Tree->GetItems()->AddChild(Root, "Form");
    Root->Expand(false);
    Tree->SetSelected(Root);
    ShowWithTheKeyboardInTheLine();
  }

  // The selected row as the X server shows it: from its text on, or the
  // part left of it (the branch lines).
  QImage SelectedRow(bool Branches = false) {
    App->ProcessMessages();
    auto* Widget = static_cast<QTreeWidget*>(WidgetOf(Tree));
    Widget->viewport()->repaint();
    QWidget* Window = WidgetOf(Form.get());
    QRect Row = Widget->visualItemRect(Widget->currentItem());
    if (Branches)
      Row = QRect(0, Row.top(), Row.left(), Row.height());
    const QPoint At = Widget->viewport()->mapTo(Window, Row.topLeft());
    QGuiApplication::sync();
    return QGuiApplication::primaryScreen()
        ->grabWindow(Window->winId(), At.x(), At.y(), Row.width(), Row.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  // The colour at the left end of the row's branch part.
  QRgb BranchColour() {
    const QImage Part = SelectedRow(true);
    return Part.isNull() ? 0 : Part.pixel(1, Part.height() / 2);
  }

  static bool Near(QRgb Pixel, const QColor& Color) {
    return std::abs(qRed(Pixel) - Color.red()) <= 2 &&
           std::abs(qGreen(Pixel) - Color.green()) <= 2 &&
           std::abs(qBlue(Pixel) - Color.blue()) <= 2;
  }
  // Pixels of the row's bottom line that have Color.
  static int OnBottomLine(const QImage& Row, const QColor& Color) {
    int Count = 0;
    for (int X = 0; X < Row.width(); ++X)
      Count += Near(Row.pixel(X, Row.height() - 1), Color) ? 1 : 0;
    return Count;
  }
  // The colour at the row's right end, past its text.
  static QRgb Background(const QImage& Row) { return Row.pixel(Row.width() - 4, Row.height() / 2); }

  TTreeView* Tree = nullptr;
};

TEST_F(TreeViewOnARealDisplay, TabInAndOutChangesHowTheSelectionIsDrawn) {
  const QColor Highlight = ToQColor(clHighlight);
  const QColor HighlightText = ToQColor(clHighlightText);
  const QColor Face = ToQColor(clBtnFace);
  ASSERT_NE(Highlight, Face);

  const QImage Before = SelectedRow();
  EXPECT_TRUE(Near(Background(Before), Face))
      << "unfocused, the kept selection is in the button face";
  EXPECT_EQ(OnBottomLine(Before, HighlightText), 0);
  EXPECT_TRUE(Near(BranchColour(), Face))
      << "the branch part of the row is drawn apart from the rest";

  Type({"Tab"});
  ASSERT_TRUE(WaitFor([&] { return Tree->Focused(); })) << "Tab did not reach the tree";
  const QImage In = SelectedRow();
  EXPECT_TRUE(Near(Background(In), Highlight))
      << "focused, the selection is in the highlight colour";
  EXPECT_GE(OnBottomLine(In, HighlightText), 3) << "no focus rectangle around the focused row";
  EXPECT_TRUE(Near(BranchColour(), Highlight));

  Type({"shift+Tab"});
  ASSERT_TRUE(WaitFor([&] { return Line->Focused(); })) << "Shift+Tab did not leave the tree";
  const QImage Out = SelectedRow();
  EXPECT_TRUE(Near(Background(Out), Face));
  EXPECT_TRUE(Near(BranchColour(), Face));
  EXPECT_EQ(Out, Before) << "leaving the tree draws it as before";
}

// Given the focus with nothing selected, the tree marks its first row with
// the focus rectangle and selects nothing, so that nothing acts on a node
// that is not drawn selected; the first arrow key selects that row.
TEST_F(TreeViewOnARealDisplay, TheFocusWithoutASelectionSelectsNothingUntilAKey) {
  // A tree whose nodes were never selected, next in the tab order.
  Tree->SetTabStop(false);
  Tree = new TTreeView(Form.get());
  Tree->SetParent(Form.get());
  Tree->SetBounds(8, 166, 200, 40);
  Tree->SetHideSelection(false);
  Tree->GetItems()->Add(nullptr, "First");
  Tree->GetItems()->Add(nullptr, "Second");
  std::vector<std::string> Changes;
  Tree->OnChange = [&](TObject*, TTreeNode* Node) {
    Changes.push_back(Node != nullptr ? Node->GetText() : "(none)");
  };
  QWidget* Widget = WidgetOf(Tree);
  App->ProcessMessages();
  const QImage Before = ScreenOf(Widget);
  Type({"Tab"});
  ASSERT_TRUE(WaitFor([&] { return Tree->Focused(); })) << "Tab did not reach the tree";
  EXPECT_TRUE(WaitFor([&] { return ScreenOf(Widget) != Before; }))
      << "nothing shows that the tree has the keyboard";
  EXPECT_EQ(Tree->GetSelected(), nullptr);
  EXPECT_EQ(Changes, std::vector<std::string>{});
  Type({"Down"});
  ASSERT_TRUE(WaitFor([&] { return Tree->GetSelected() != nullptr; })) << "Down selected nothing";
  EXPECT_EQ(Tree->GetSelected()->GetText(), "First") << "the row that had the focus mark";
  EXPECT_EQ(Changes, std::vector<std::string>{"First"});
  EXPECT_TRUE(Near(Background(SelectedRow()), ToQColor(clHighlight)));
}

// A tree that hides its selection without the focus shows none then.
TEST_F(TreeViewOnARealDisplay, AHiddenSelectionShowsOnlyWithTheFocus) {
  Tree->SetHideSelection(true);
  const QColor Window = ToQColor(Tree->GetColor());
  EXPECT_TRUE(Near(Background(SelectedRow()), Window));
  EXPECT_TRUE(Near(BranchColour(), Window));
  Type({"Tab"});
  ASSERT_TRUE(WaitFor([&] { return Tree->Focused(); }));
  EXPECT_TRUE(Near(Background(SelectedRow()), ToQColor(clHighlight)));
  EXPECT_TRUE(Near(BranchColour(), ToQColor(clHighlight)));
}

} // namespace
