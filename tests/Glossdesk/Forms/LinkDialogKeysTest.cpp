// The link dialogs on a real X server, driven by keys alone: the tree has
// the focus first, Tab walks tree, OK, Cancel and the detail boxes showing
// where the focus is, Enter links the chosen candidate and Esc leaves the
// item. Skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "Glossdesk/Forms/SelectComponentLinkGUI.h"
#include "Glossdesk/Forms/SelectMessageLinkGUI.h"
#include "Glossdesk/Forms/SelectTextLinkGUI.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Glossdesk/Forms/LinkDialogFixture.h"
#include "tests/support/RealDisplay.h"

namespace {

using namespace LinkDialogTests;
using ClassLib::TCustomForm;
using ClassLib::TWinControl;
using ClassLib::WidgetOf;
using TestSupport::TOwned;

class LinkDialogKeys
    : public TLinkDialogTestOn<TestSupport::TRealDisplayTest<TestSupport::TGuiTest>> {
protected:
  void SetUp() override {
    TLinkDialogTestOn::SetUp();
    if (IsSkipped())
      return;
    Main.reset(new TestSupport::TResourceForm(nullptr));
    Main->ReadResource([this] {
      Main->SetName("MainForm");
      Main->SetClientWidth(600);
      Main->SetClientHeight(500);
    });
    Main->Show();
    ASSERT_TRUE(BecomesActive(WidgetOf(Main.get()))) << "the main window did not become active";
  }
  void TearDown() override {
    Main.reset();
    TLinkDialogTestOn::TearDown();
  }

  // As WaitFor, with the idle pass that the modal loop makes before it
  // waits (the driver runs inside that loop, so the loop itself is not
  // waiting meanwhile).
  bool Settles(const std::function<bool()>& Done) {
    return WaitFor([&] {
      ClassLib::Testing::RunIdle();
      return Done();
    });
  }

  // The dialog is up, above the main window and holding the keyboard, with
  // the focus in Tree.
  void ExpectActiveAboveTheMainWindow(TCustomForm& Dialog, TWinControl* Tree) {
    QWidget* Window = WidgetOf(&Dialog);
    ASSERT_TRUE(BecomesActive(Window)) << "the dialog did not become active";
    EXPECT_EQ(Window->windowHandle()->transientParent(), WidgetOf(Main.get())->windowHandle());
    EXPECT_TRUE(WaitFor([&] { return Dialog.GetActiveControl() == Tree; }));
  }

  // Tab moves the focus along Order, and each control shows it has it.
  void ExpectTabWalks(const std::vector<TWinControl*>& Order) {
    TLinkDialogTestOn::ExpectTabWalks(Order, [] { ClassLib::Testing::RunIdle(); });
  }

  // The selected node's text, once the keys have been handled.
  bool SelectedBecomes(ClassLib::TTreeView* Tree, const std::string& Text) {
    return WaitFor(
        [&] { return Tree->GetSelected() != nullptr && Tree->GetSelected()->GetText() == Text; });
  }

  TOwned<TestSupport::TResourceForm> Main;
};

TEST_F(LinkDialogKeys, ComponentLinkDialog) {
  AddForm("Form1", "Main", {{"Item", "OK"}, {"Target", "Cancel", "Leave"}});
  Translation::TComponentPointer Item = Component(0, "Item");
  const int Target = Component(0, "Target")->GetIDRef();
  for (const bool Confirm : {false, true}) {
    SCOPED_TRACE(Confirm ? "Enter" : "Esc");
    TOwned<Glossdesk::TSelectComponentLinkForm> Dialog(
        new Glossdesk::TSelectComponentLinkForm(Project.get(), Item, Key.get()));
    Modals->Expect("SelectComponentLinkForm", [&](TCustomForm& Form) {
      auto& D = static_cast<Glossdesk::TSelectComponentLinkForm&>(Form);
      ExpectActiveAboveTheMainWindow(D, D.ComponentView);
      Type({"Down", "Right", "Down"});
      EXPECT_TRUE(SelectedBecomes(D.ComponentView, "Target:TButton"));
      EXPECT_TRUE(
          Settles([&] { return D.OKBtn->GetEnabled() && D.HintEdit->GetText() == "Leave"; }));
      ExpectTabWalks({D.OKBtn, D.CancelBtn, D.CaptionEdit, D.HintEdit, D.ComponentView});
      Type({Confirm ? "Return" : "Escape"});
      WaitFor([&] { return D.GetModalResult() != ClassLib::mrNone; });
    });
    EXPECT_EQ(Dialog->ShowModal(), Confirm ? ClassLib::mrOk : ClassLib::mrCancel);
    EXPECT_EQ(Item->GetLink(), Confirm ? Target : -1);
  }
}

TEST_F(LinkDialogKeys, MessageLinkDialog) {
  AddMessages({{"Item", "Hi", "There"}, {"Beta", "B", "Bee"}, {"Alpha", "A", "Ay"}});
  Translation::TMessagePointer Item = Messages["Item"];
  for (const bool Confirm : {false, true}) {
    SCOPED_TRACE(Confirm ? "Enter" : "Esc");
    TOwned<Glossdesk::TSelectMessageLinkForm> Dialog(
        new Glossdesk::TSelectMessageLinkForm(Project.get(), Item, true, Key.get()));
    Modals->Expect("SelectMessageLinkForm", [&](TCustomForm& Form) {
      auto& D = static_cast<Glossdesk::TSelectMessageLinkForm&>(Form);
      ExpectActiveAboveTheMainWindow(D, D.MessageView);
      Type({"Down", "Down"});
      EXPECT_TRUE(SelectedBecomes(D.MessageView, "Beta"));
      EXPECT_TRUE(
          Settles([&] { return D.OKBtn->GetEnabled() && D.MessageEdit->GetText() == "Bee"; }));
      ExpectTabWalks({D.OKBtn, D.CancelBtn, D.TitleEdit, D.MessageEdit, D.MessageView});
      Type({Confirm ? "Return" : "Escape"});
      WaitFor([&] { return D.GetModalResult() != ClassLib::mrNone; });
    });
    EXPECT_EQ(Dialog->ShowModal(), Confirm ? ClassLib::mrOk : ClassLib::mrCancel);
    EXPECT_EQ(Item->GetTitleLink(), Confirm ? Messages["Beta"]->GetIDRef() : -1);
    EXPECT_FALSE(Item->HasMessageLink());
  }
}

TEST_F(LinkDialogKeys, TextLinkDialog) {
  AddTexts({{"Item", "Save"}, {"Beta", "Other"}, {"Alpha", "Save"}});
  Translation::TTextPointer Item = Texts["Item"];
  for (const bool Confirm : {false, true}) {
    SCOPED_TRACE(Confirm ? "Enter" : "Esc");
    TOwned<Glossdesk::TSelectTextLinkForm> Dialog(
        new Glossdesk::TSelectTextLinkForm(Project.get(), Item, Key.get()));
    Modals->Expect("SelectTextLinkForm", [&](TCustomForm& Form) {
      auto& D = static_cast<Glossdesk::TSelectTextLinkForm&>(Form);
      ExpectActiveAboveTheMainWindow(D, D.TextView);
      Type({"Down", "Down"});
      EXPECT_TRUE(SelectedBecomes(D.TextView, "Beta"));
      EXPECT_TRUE(
          Settles([&] { return D.OKBtn->GetEnabled() && D.TextEdit->GetText() == "Other"; }));
      ExpectTabWalks({D.OKBtn, D.CancelBtn, D.TextEdit, D.TextView});
      Type({Confirm ? "Return" : "Escape"});
      WaitFor([&] { return D.GetModalResult() != ClassLib::mrNone; });
    });
    EXPECT_EQ(Dialog->ShowModal(), Confirm ? ClassLib::mrOk : ClassLib::mrCancel);
    EXPECT_EQ(Item->GetLink(), Confirm ? Texts["Beta"]->GetIDRef() : -1);
  }
}

// On an unlinked text the list has the keyboard but no node is selected:
// OK is disabled and Enter links nothing; the first arrow selects a node,
// drawn selected, and only then Enter links it.
TEST_F(LinkDialogKeys, TheTextLinkDialogActsOnlyOnTheNodeItShowsSelected) {
  AddTexts({{"Item", "Save"}, {"Beta", "Other"}, {"Alpha", "Save"}});
  Translation::TTextPointer Item = Texts["Item"];
  TOwned<Glossdesk::TSelectTextLinkForm> Dialog(
      new Glossdesk::TSelectTextLinkForm(Project.get(), Item, Key.get()));
  Modals->Expect("SelectTextLinkForm", [&](TCustomForm& Form) {
    auto& D = static_cast<Glossdesk::TSelectTextLinkForm&>(Form);
    ExpectActiveAboveTheMainWindow(D, D.TextView);
    EXPECT_TRUE(Settles([&] { return !D.OKBtn->GetEnabled(); })) << "OK acts on no shown node";
    EXPECT_EQ(D.TextView->GetSelected(), nullptr);
    // Enter first: once Down has been handled, so has Enter.
    Type({"Return", "Down"});
    ASSERT_TRUE(SelectedBecomes(D.TextView, "Alpha")) << "Down selected no node";
    EXPECT_EQ(D.GetModalResult(), ClassLib::mrNone) << "Enter acted with nothing selected";
    EXPECT_FALSE(Item->HasLink());
    // The node is drawn in the selection colour: the ground around its
    // picture and its name (a row not selected has none of it).
    auto* Tree = static_cast<QTreeWidget*>(WidgetOf(D.TextView));
    const QColor Highlight = ClassLib::ToQColor(ClassLib::clHighlight);
    EXPECT_TRUE(WaitFor([&] {
      const QImage Row = ScreenOf(Tree->viewport()).copy(Tree->visualItemRect(Tree->currentItem()));
      return ShareInColour(Row, Highlight) > 0.15;
    })) << "the selected node is not drawn selected";
    EXPECT_TRUE(Settles([&] { return D.OKBtn->GetEnabled(); }));
    Type({"Return"});
    WaitFor([&] { return D.GetModalResult() != ClassLib::mrNone; });
  });
  EXPECT_EQ(Dialog->ShowModal(), ClassLib::mrOk);
  EXPECT_EQ(Item->GetLink(), Texts["Alpha"]->GetIDRef());
}

} // namespace
