// What a screen reader is told of the layer's controls, read through Qt's
// accessible interfaces as its desktop bridge reads them: names from labels,
// from captions, actions and hints; descriptions from hints; the roles and
// states of forms, pictures, separators and combo boxes.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/Buttons.h"
#include "Platform/ClassLib/CheckLst.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/AccessibleControls.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;

namespace {

using TestSupport::Told;
using TestSupport::ToldName;
using TestSupport::ToldRelated;
using TestSupport::ToldText;

std::string Description(const TControl* Control) {
  return ToldText(Control, QAccessible::Description);
}

class Accessibility : public TestSupport::TFormTest {
public:
  void SetUp() override {
    TFormTest::SetUp();
    Form->SetName("TestForm");
    Form->SetCaption("Test Form");
  }
  // A control of class T on Parent (the form unless given).
  template <class T> T* Add(TWinControl* Parent = nullptr) {
    auto* Control = new T(Form.get());
    Control->SetParent(Parent != nullptr ? Parent : Form.get());
    return Control;
  }
  TAction* AddAction(const std::string& Caption, const std::string& Hint) {
    auto* Action = new TAction(Form.get());
    Action->SetCaption(Caption);
    Action->SetHint(Hint);
    Action->OnExecute = [](TObject*) {};
    return Action;
  }
};

// --- Labels ---------------------------------------------------------------------------

// Every kind of field that a label stands for: the field as it is made, with
// a value of its own that is never its name.
struct TField {
  const char* Kind;
  std::function<TWinControl*(Accessibility&)> Make;
  // Whether Qt's interface of the field tells its label (item views tell
  // none: their label tells them).
  bool ToldItsLabel;
};

TEST_F(Accessibility, ALabelNamesTheFieldItStandsForAndLabelsIt) {
  const std::vector<TField> Fields = {
      {"edit",
       [](Accessibility& T) {
         auto* Edit = T.Add<TEdit>();
         Edit->SetText("Notes");
         return Edit;
       },
       true},
      {"rich edit",
       [](Accessibility& T) {
         auto* Edit = T.Add<TRichEdit>();
         Edit->SetText("A comment\nof two lines");
         return Edit;
       },
       true},
      {"drop-down list",
       [](Accessibility& T) {
         auto* Box = T.Add<TComboBox>();
         Box->SetStyle(csDropDownList);
         Box->GetItems()->Add("TLabel");
         Box->GetItems()->Add("TPanel");
         Box->SetItemIndex(0);
         return Box;
       },
       true},
      {"combo box to type in",
       [](Accessibility& T) {
         auto* Box = T.Add<TComboBox>();
         Box->GetItems()->Add("earlier");
         Box->SetText("typed");
         return Box;
       },
       true},
      {"list",
       [](Accessibility& T) {
         auto* List = T.Add<TListBox>();
         List->GetItems()->Add("German");
         List->SetItemIndex(0);
         return List;
       },
       false},
      {"check list",
       [](Accessibility& T) {
         auto* List = T.Add<TCheckListBox>();
         List->GetItems()->Add("French");
         return List;
       },
       false},
      {"tree",
       [](Accessibility& T) {
         auto* Tree = T.Add<TTreeView>();
         Tree->SetSelected(Tree->GetItems()->Add(nullptr, "Project"));
         return Tree;
       },
       false},
  };
  for (const TField& Field : Fields) {
    SCOPED_TRACE(Field.Kind);
    TWinControl* Control = Field.Make(*this);
    const std::string Value = ToldText(Control, QAccessible::Value);
    EXPECT_EQ(ToldName(Control), "") << "nothing names it yet";
    auto* Label = Add<TLabel>();
    Label->SetCaption("&Languages:");
    Label->SetFocusControl(Control);
    // Named as the label shows it, and labelled by it, from both ends.
    EXPECT_EQ(ToldName(Control), "Languages:");
    EXPECT_NE(ToldName(Control), Value);
    EXPECT_TRUE(ToldRelated(Label, QAccessible::Labelled, Control));
    if (Field.ToldItsLabel) {
      EXPECT_TRUE(ToldRelated(Control, QAccessible::Label, Label));
    }
    EXPECT_EQ(ToldName(Label), "Languages:") << "the label itself is heard as it shows";
    // The name follows the label's caption; a name of the control's own
    // goes first.
    Label->SetCaption("Spoken && written:");
    EXPECT_EQ(ToldName(Control), "Spoken & written:");
    EXPECT_EQ(ToldName(Label), "Spoken & written:");
    Control->SetAccessibleName("Own name");
    EXPECT_EQ(ToldName(Control), "Own name");
    Control->SetAccessibleName("");
    // A label that stands for another control, or that goes, names it no
    // more.
    Label->SetFocusControl(nullptr);
    EXPECT_EQ(ToldName(Control), "");
    EXPECT_FALSE(ToldRelated(Label, QAccessible::Labelled, Control));
    Label->SetFocusControl(Control);
    Label->Free();
    EXPECT_EQ(ToldName(Control), "");
  }
}

// --- Buttons ----------------------------------------------------------------------------

TEST_F(Accessibility, AButtonWithoutACaptionIsNamedByItsActionOrItsHint) {
  struct TCase {
    const char* Caption;
    const char* ActionCaption; // null: no action
    const char* Hint;          // the action's, or the button's own
    const char* Name;
    const char* Description;
  };
  const TCase Cases[] = {
      {" ", "&Open...", "Open a project", "Open", "Open a project (Ctrl+O)"},
      {" ", "", "Select all languages", "Select all languages", "Select all languages (Ctrl+O)"},
      {" ", "Cu&t", "Cut|Cuts the selection", "Cut", "Cuts the selection"},
      {"...", nullptr, "Select Link... (Alt+Down)", "Select Link", "Select Link... (Alt+Down)"},
      {"...", nullptr, "Sort (A to Z)", "Sort (A to Z)", "Sort (A to Z)"},
      {"&Add", "Add Text", "Adds a text", "Add", "Adds a text (Ctrl+O)"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto* Button = Add<TSpeedButton>();
    Button->SetCaption(Case.Caption);
    if (Case.ActionCaption != nullptr) {
      TAction* Action = AddAction(Case.ActionCaption, Case.Hint);
      Action->SetShortCut(ShortCut('O', {ssCtrl}));
      Button->SetAction(Action);
    } else {
      Button->SetHint(Case.Hint);
    }
    EXPECT_EQ(ToldName(Button), Case.Name);
    EXPECT_EQ(Description(Button), Case.Description);
    EXPECT_EQ(Told(Button)->role(), QAccessible::Button);
  }
}

TEST_F(Accessibility, AButtonsNameFollowsItsAction) {
  auto* Button = Add<TSpeedButton>();
  Button->SetCaption(" ");
  TAction* Action = AddAction("Add Text", "Adds a text");
  Button->SetAction(Action);
  EXPECT_EQ(ToldName(Button), "Add Text");
  Action->SetCaption("Insert Text...");
  EXPECT_EQ(ToldName(Button), "Insert Text");
  Action->SetCaption("");
  EXPECT_EQ(ToldName(Button), "Adds a text");
}

TEST_F(Accessibility, AToolBarsButtonsAreNamedByTheirActionsAndItsSeparatorsAreSeparators) {
  auto* Bar = Add<TToolBar>();
  TAction* Open = AddAction("&Open...", "Open a project");
  TAction* Cut = AddAction("Cu&t", "Cut|Cuts the selection");
  std::vector<TToolButton*> Buttons;
  for (TAction* Action : {Open, static_cast<TAction*>(nullptr), Cut}) {
    auto* Button = new TToolButton(Form.get());
    if (Action != nullptr)
      Button->SetAction(Action);
    else
      Button->SetStyle(tbsSeparator);
    Button->SetParent(Bar);
    Buttons.push_back(Button);
  }
  Form->Show();
  EXPECT_EQ(Told(Bar)->role(), QAccessible::ToolBar);
  struct TExpected {
    QAccessible::Role Role;
    const char* Name;
    const char* Description;
  };
  const TExpected Expected[] = {{QAccessible::Button, "Open", "Open a project"},
                                {QAccessible::Separator, "", ""},
                                {QAccessible::Button, "Cut", "Cuts the selection"}};
  for (std::size_t Index = 0; Index < Buttons.size(); ++Index) {
    SCOPED_TRACE(Index);
    QAccessibleInterface* Interface = Told(Buttons[Index]);
    ASSERT_NE(Interface, nullptr);
    EXPECT_EQ(Interface->role(), Expected[Index].Role);
    EXPECT_EQ(ToldName(Buttons[Index]), Expected[Index].Name);
    EXPECT_EQ(Description(Buttons[Index]), Expected[Index].Description);
    EXPECT_FALSE(Interface->state().focusable);
  }
  // A button made a separator is heard as one from then on, and back.
  Buttons[2]->SetStyle(tbsSeparator);
  EXPECT_EQ(Told(Buttons[2])->role(), QAccessible::Separator);
  Buttons[2]->SetStyle(tbsButton);
  EXPECT_EQ(Told(Buttons[2])->role(), QAccessible::Button);
  EXPECT_EQ(ToldName(Buttons[2]), "Cut");
}

// --- Pictures, forms and combo boxes ------------------------------------------------------

TEST_F(Accessibility, AScrollBoxOfPicturesIsAPictureNamedAndDescribedAsGiven) {
  auto* Box = Add<TScrollBox>();
  Box->SetAccessibleName("Screenshot");
  Box->SetHint("Keys: arrows move the cross");
  EXPECT_EQ(Told(Box)->role(), QAccessible::Client) << "nothing in it yet";
  Add<TImage>(Box);
  Add<TPaintBox>(Box);
  QAccessibleInterface* Interface = Told(Box);
  EXPECT_EQ(Interface->role(), QAccessible::Graphic);
  EXPECT_TRUE(Interface->state().focusable);
  EXPECT_EQ(ToldName(Box), "Screenshot");
  EXPECT_EQ(Description(Box), "Keys: arrows move the cross");
  // Holding a field, it is a pane again.
  Add<TEdit>(Box);
  EXPECT_EQ(Told(Box)->role(), QAccessible::Client);
}

TEST_F(Accessibility, AFormIsAFrameOrADialogAndModalWhileShownModally) {
  QAccessibleInterface* Interface = Told(Form.get());
  ASSERT_NE(Interface, nullptr);
  EXPECT_EQ(Interface->role(), QAccessible::Window) << "a sizeable window";
  EXPECT_EQ(Interface->text(QAccessible::Name).toStdString(), "Test Form");
  EXPECT_FALSE(Interface->state().modal);
  Form->SetBorderStyle(bsDialog);
  EXPECT_EQ(Told(Form.get())->role(), QAccessible::Dialog);
  Form->SetBorderStyle(bsSizeable);
  // Shown modally, a sizeable form is a modal dialog while it is up.
  bool Seen = false;
  Modals->Expect("TestForm", [&](TCustomForm& Shown) {
    Seen = true;
    QAccessibleInterface* Up = Told(&Shown);
    EXPECT_EQ(Up->role(), QAccessible::Dialog);
    EXPECT_TRUE(Up->state().modal);
    Shown.SetModalResult(mrOk);
  });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_TRUE(Seen);
  EXPECT_EQ(Told(Form.get())->role(), QAccessible::Window);
  EXPECT_FALSE(Told(Form.get())->state().modal);
}

TEST_F(Accessibility, AComboBoxHoldsItsListAndItsFieldAndOpensByItsAction) {
  auto* List = Add<TComboBox>();
  List->SetStyle(csDropDownList);
  List->GetItems()->Add("English");
  List->GetItems()->Add("German");
  List->SetItemIndex(1);
  auto* Typed = Add<TComboBox>();
  Typed->SetText("word");
  Form->Show();
  auto* Box = static_cast<QComboBox*>(WidgetOf(List));
  QAccessibleInterface* Interface = Told(List);
  EXPECT_EQ(Interface->role(), QAccessible::ComboBox);
  EXPECT_EQ(Interface->text(QAccessible::Value).toStdString(), "German");
  EXPECT_EQ(Interface->childCount(), 1);
  ASSERT_NE(Interface->child(0), nullptr);
  EXPECT_EQ(Interface->child(0)->object(), Box->view());
  EXPECT_EQ(Interface->indexOfChild(Interface->child(0)), 0);
  EXPECT_FALSE(Interface->state().editable);
  EXPECT_TRUE(Interface->state().expandable);
  QAccessibleActionInterface* Actions = Interface->actionInterface();
  ASSERT_NE(Actions, nullptr);
  EXPECT_TRUE(Actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
  Actions->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(Box->view()->isVisible());
  EXPECT_TRUE(Interface->state().expanded);
  Actions->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_FALSE(Box->view()->isVisible());

  QAccessibleInterface* Field = Told(Typed);
  EXPECT_EQ(Field->text(QAccessible::Value).toStdString(), "word");
  EXPECT_TRUE(Field->state().editable);
  ASSERT_EQ(Field->childCount(), 2);
  EXPECT_EQ(Field->child(1)->object(),
            static_cast<QObject*>(static_cast<QComboBox*>(WidgetOf(Typed))->lineEdit()));
  EXPECT_EQ(Field->focusChild(), Field->child(1));
  // The field that has the keyboard with the box is named as the box is.
  auto* Label = Add<TLabel>();
  Label->SetCaption("Search for:");
  Label->SetFocusControl(Typed);
  EXPECT_EQ(Field->child(1)->text(QAccessible::Name).toStdString(), "Search for:");
  // A box that comes to take typing names its new field too.
  Label->SetFocusControl(List);
  List->SetStyle(csDropDown);
  ASSERT_EQ(Interface->childCount(), 2);
  EXPECT_EQ(Interface->child(1)->text(QAccessible::Name).toStdString(), "Search for:");
}

} // namespace
