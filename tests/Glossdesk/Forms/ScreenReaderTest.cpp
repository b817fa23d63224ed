// What a screen reader hears of every form of the editor and of the reporter,
// read through Qt's accessible interfaces of the forms' widgets, as the
// desktop's bridge reads them, each form up as the program shows it: every
// control that Tab takes the keyboard to is named, and not by a value of its
// own; nothing that Tab passes by and no click reaches is focusable; every
// field, list and tree that a label stands for is named and labelled by it;
// a combo box gives its chosen item; a tree's rows without children are
// neither expanded nor collapsed; every button is named; no two controls
// sound alike; every picture is a named graphic; the form is a window or a
// dialog, modal while it is.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Faultpost/Main.h"
#include "Glossdesk/Forms/AboutGUI.h"
#include "Glossdesk/Forms/AddLangGUI.h"
#include "Glossdesk/Forms/ProgressGUI.h"
#include "Glossdesk/Forms/SearchGUI.h"
#include "Glossdesk/Forms/SelectComponentLinkGUI.h"
#include "Glossdesk/Forms/SelectExportLangGUI.h"
#include "Glossdesk/Forms/SelectMessageLinkGUI.h"
#include "Glossdesk/Forms/SelectTextLinkGUI.h"
#include "Glossdesk/Forms/SplashGUI.h"
#include "Platform/ClassLib/Buttons.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Faultpost/ReporterWindowFixture.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/AccessibleControls.h"

namespace {

using namespace ClassLib;

using TestSupport::Told;
using TestSupport::ToldName;
using TestSupport::ToldRelated;

// The values that a field shows of its own: its text, its items, its
// selected node.
std::set<std::string> OwnValues(const TControl* Control) {
  std::set<std::string> Values;
  if (dynamic_cast<const TCustomEdit*>(Control) != nullptr)
    Values.insert(Control->GetText());
  if (const auto* Box = dynamic_cast<const TCustomComboBox*>(Control)) {
    Values.insert(Box->GetText());
    for (int Index = 0; Index < Box->GetItems()->GetCount(); ++Index)
      Values.insert(Box->GetItems()->Get(Index));
  }
  if (const auto* List = dynamic_cast<const TCustomListBox*>(Control))
    for (int Index = 0; Index < List->GetItems()->GetCount(); ++Index)
      Values.insert(List->GetItems()->Get(Index));
  if (const auto* Tree = dynamic_cast<const TCustomTreeView*>(Control))
    if (const TTreeNode* Node = Tree->GetSelected())
      Values.insert(Node->GetText());
  return Values;
}

bool IsItemView(const TControl* Control) {
  return dynamic_cast<const TCustomListBox*>(Control) != nullptr ||
         dynamic_cast<const TCustomTreeView*>(Control) != nullptr;
}

// Whether a control that Tab passes by takes the keyboard all the same: an
// edit by a click (its text is selected and copied), a radio button by the
// arrows within its group.
bool TakesKeyboardBesidesTab(const TControl* Control) {
  return dynamic_cast<const TCustomEdit*>(Control) != nullptr ||
         dynamic_cast<const TRadioButton*>(Control) != nullptr;
}

// Every interface that a reader reaches from Root, Root with them.
std::set<QAccessibleInterface*> Reachable(QAccessibleInterface* Root) {
  std::set<QAccessibleInterface*> Found;
  std::vector<QAccessibleInterface*> Open{Root};
  while (!Open.empty()) {
    QAccessibleInterface* Next = Open.back();
    Open.pop_back();
    if (Next == nullptr || !Found.insert(Next).second)
      continue;
    for (int Index = 0; Index < Next->childCount(); ++Index)
      Open.push_back(Next->child(Index));
  }
  return Found;
}

// A combo box gives the item it shows as its text, and as the one selected
// item of its list where it is one of them; an empty item chosen (an image
// box's for no image) is heard as "(none)", never as nothing.
void ExpectChoiceHeard(const TCustomComboBox* Box, QAccessibleInterface* Interface) {
  QAccessibleTextInterface* Text = Interface->textInterface();
  ASSERT_NE(Text, nullptr) << "the combo box gives no text";
  const bool Chosen = Box->GetItemIndex() >= 0;
  const std::string Heard = Chosen && Box->GetText().empty() ? "(none)" : Box->GetText();
  EXPECT_EQ(Text->text(0, Text->characterCount()).toStdString(), Heard);
  const std::vector<std::string> Selected = TestSupport::ToldSelectedItems(Box);
  EXPECT_EQ(Selected, Chosen ? std::vector<std::string>{Heard} : std::vector<std::string>{});
}

// Whether Node's row shows: every branch above it is expanded.
bool RowShows(const TTreeNode* Node) {
  for (const TTreeNode* Up = Node->GetParent(); Up != nullptr; Up = Up->GetParent())
    if (!Up->GetExpanded())
      return false;
  return true;
}

// The rows that a reader finds in the tree, one for each node whose row
// shows, in their order: a row without children is neither expanded nor
// collapsed, one with them expandable.
void ExpectRowsHeard(const TCustomTreeView* Tree, QAccessibleInterface* Interface) {
  QAccessibleTableInterface* Rows = Interface->tableInterface();
  ASSERT_NE(Rows, nullptr);
  int Row = 0;
  for (const TTreeNode* Node = Tree->GetItems()->GetFirstNode(); Node != nullptr;
       Node = Node->GetNext()) {
    if (!RowShows(Node))
      continue;
    SCOPED_TRACE("node " + Node->GetText());
    ASSERT_LT(Row, Rows->rowCount());
    QAccessibleInterface* Cell = Rows->cellAt(Row++, 0);
    ASSERT_NE(Cell, nullptr);
    EXPECT_EQ(Cell->text(QAccessible::Name).toStdString(), Node->GetText());
    const QAccessible::State State = Cell->state();
    if (Node->GetCount() == 0) {
      EXPECT_FALSE(State.expandable || State.expanded || State.collapsed)
          << "a row without children is expanded or collapsed";
    } else {
      EXPECT_TRUE(State.expandable);
      EXPECT_EQ(State.expanded, Node->GetExpanded());
    }
  }
  EXPECT_EQ(Row, Rows->rowCount());
}

// Every control of Form that shows, as the screen reader hears it.
void ExpectHeardRight(TCustomForm& Form, QAccessible::Role Role, bool Modal) {
  SCOPED_TRACE("form " + Form.GetName());
  QAccessibleInterface* Window = Told(&Form);
  ASSERT_NE(Window, nullptr);
  EXPECT_EQ(Window->role(), Role);
  EXPECT_EQ(Window->state().modal, Modal);
  EXPECT_EQ(Window->text(QAccessible::Name).toStdString(), Form.GetCaption());
  const std::set<QAccessibleInterface*> Reached = Reachable(Window);
  // The controls heard by each name and description.
  std::map<std::pair<std::string, std::string>, std::string> SoundAlike;
  for (int Index = 0; Index < Form.GetComponentCount(); ++Index) {
    const auto* Control = dynamic_cast<const TControl*>(Form.GetComponent(Index));
    if (Control == nullptr || !Control->GetShowing() || Control == &Form)
      continue;
    SCOPED_TRACE(Control->GetName());
    QAccessibleInterface* Interface = Told(Control);
    ASSERT_NE(Interface, nullptr);
    const std::string Heard = Interface->text(QAccessible::Name).toStdString();
    // What Tab reaches; the fields that it passes by (counts, codes) are
    // named by their labels below. Nothing that Tab passes by and that takes
    // the keyboard no other way is focusable.
    const auto* Windowed = dynamic_cast<const TWinControl*>(Control);
    if (Windowed != nullptr && Windowed->GetTabStop() && Windowed->CanFocus()) {
      EXPECT_TRUE(Interface->state().focusable);
      EXPECT_NE(Heard, "") << "a control that takes the keyboard has no name";
      EXPECT_EQ(OwnValues(Control).count(Heard), 0u) << "named by its value \"" << Heard << "\"";
    }
    if (Windowed != nullptr && !Windowed->GetTabStop() && !TakesKeyboardBesidesTab(Control)) {
      EXPECT_FALSE(Interface->state().focusable) << "nothing reaches it";
    }
    // A control heard, besides the labels, which name their fields, is told
    // apart from every other by its name or its description.
    if (dynamic_cast<const TCustomLabel*>(Control) == nullptr && !Heard.empty()) {
      const auto [Alike, New] = SoundAlike.emplace(
          std::make_pair(Heard, Interface->text(QAccessible::Description).toStdString()),
          Control->GetName());
      EXPECT_TRUE(New) << "heard as \"" << Heard << "\", as " << Alike->second << " is";
    }
    if (const auto* Box = dynamic_cast<const TCustomComboBox*>(Control))
      ExpectChoiceHeard(Box, Interface);
    if (const auto* Tree = dynamic_cast<const TCustomTreeView*>(Control))
      ExpectRowsHeard(Tree, Interface);
    if (IsItemView(Control) && !Heard.empty()) {
      EXPECT_FALSE(Interface->relations(QAccessible::Label).isEmpty())
          << "a list or tree named by no label";
    }
    // A picture is a named graphic, or a part of one, not heard apart.
    if (dynamic_cast<const TImage*>(Control) != nullptr) {
      if (Reached.count(Interface) != 0) {
        EXPECT_EQ(Interface->role(), QAccessible::Graphic);
        EXPECT_NE(Heard, "") << "an unnamed picture";
      } else {
        EXPECT_EQ(Told(Control->GetParent())->role(), QAccessible::Graphic)
            << "a picture that a reader does not reach";
      }
    }
    if (const auto* Label = dynamic_cast<const TCustomLabel*>(Control)) {
      const TWinControl* Field = Label->GetFocusControl();
      if (Field == nullptr || !Field->GetShowing())
        continue;
      EXPECT_EQ(ToldName(Field), Label->GetDisplayText()) << "the field of the label";
      EXPECT_TRUE(ToldRelated(Label, QAccessible::Labelled, Field));
      EXPECT_TRUE(ToldRelated(Field, QAccessible::Label, Label)) << Field->GetName();
    }
    const auto* Tool = dynamic_cast<const TToolButton*>(Control);
    if (Tool != nullptr && Tool->GetStyle() == tbsSeparator) {
      EXPECT_EQ(Interface->role(), QAccessible::Separator);
    } else if (Tool != nullptr || dynamic_cast<const TSpeedButton*>(Control) != nullptr ||
               dynamic_cast<const TButton*>(Control) != nullptr) {
      EXPECT_EQ(Interface->role(), QAccessible::Button);
      EXPECT_NE(QString::fromStdString(Heard).trimmed().toStdString(), "")
          << "a button has no name";
      EXPECT_NE(Heard, "...");
    }
  }
}

// The names of a tool bar's buttons, in their order; a separator as "|".
std::vector<std::string> ToolBarHeard(const TToolBar* Bar) {
  std::vector<std::string> Names;
  for (int Index = 0; Index < Bar->GetControlCount(); ++Index) {
    const auto* Button = dynamic_cast<const TToolButton*>(Bar->GetControl(Index));
    if (Button != nullptr && Told(Button)->role() == QAccessible::Separator)
      Names.push_back("|");
    else
      Names.push_back(ToldName(Bar->GetControl(Index)));
  }
  return Names;
}

// The editor's forms in its world, with the tree project open in the main
// window; the reporter's window beside them, its data in the scratch folder
// and its language-text files beside the test program.
class ScreenReader : public MainWindowTests::TProjectTreeTest {
protected:
  void SetUp() override {
    TProjectTreeTest::SetUp();
    App->CreateForm(Glossdesk::SearchForm);
    OpenTreeProject();
    Window->Show();
  }
  void TearDown() override {
    TProjectTreeTest::TearDown();
    Glossdesk::SearchForm = nullptr;
    Faultpost::LanguageTexts.Close();
  }

  using TCheck = std::function<void(TCustomForm&)>;

  // Runs Command, which shows the modal dialog Name, checks the dialog while
  // it is up, then cancels it.
  void WhileModal(const std::string& Name, const std::function<void()>& Command,
                  const TCheck& Check) {
    bool Shown = false;
    Modals->Expect(Name, [&](TCustomForm& Dialog) {
      Shown = true;
      Check(Dialog);
      Dialog.SetModalResult(mrCancel);
    });
    Command();
    EXPECT_TRUE(Shown) << Name << " was not shown";
  }

  std::string ReporterData = Scratch / "reporter";
  TestSupport::TEnvironmentVariable ReporterDataHome{"XDG_DATA_HOME", ReporterData};
};

// One row per form: how the program shows it (Show calls Check while the
// form is up, once per state worth hearing), and what it is to the reader.
struct TFormCase {
  const char* Form;
  QAccessible::Role Role;
  bool Modal;
  std::function<void(const std::function<void(TCustomForm&)>&)> Show;
};

TEST_F(ScreenReader, EveryFormOfTheEditorAndTheReporterIsHeardRight) {
  using C = ScreenReader::TCheck;
  const TFormCase Cases[] = {
      {"the main window on every page, then with every node expanded", QAccessible::Window, false,
       [this](const C& Check) {
         for (TTreeNode* Node = Root(); Node != nullptr; Node = Node->GetNext()) {
           SCOPED_TRACE("node " + Node->GetText());
           Select(Node);
           Check(*Window);
         }
         Window->ExpandAllNodesAction->Execute();
         Check(*Window);
       }},
      {"Search", QAccessible::Dialog, true,
       [this](const C& Check) {
         WhileModal(
             "SearchForm", [&] { Window->SearchAction->Execute(); }, Check);
       }},
      // The new project's language, asked before the open one is closed.
      {"Select Default Language", QAccessible::Dialog, true,
       [this](const C& Check) {
         WhileModal(
             "SelectDefaultLangForm", [&] { Window->NewAction->Execute(); }, Check);
       }},
      {"Add Language", QAccessible::Dialog, true,
       [this](const C& Check) {
         Select(Root());
         WhileModal(
             "AddLangForm", [&] { Window->AddLanguageAction->Execute(); }, Check);
       }},
      {"Export Translator's File", QAccessible::Dialog, true,
       [this](const C& Check) {
         Project()->SetID("Demo");
         WhileModal(
             "SelectExportLangForm", [&] { Window->ExportTranslatorsFileAction->Execute(); },
             Check);
       }},
      {"Component Link Selection", QAccessible::Dialog, true,
       [this](const C& Check) {
         Select(At({0, 0, 3, 2}));
         WhileModal(
             "SelectComponentLinkForm", [&] { Window->SelectComponentLinkBtn->Click(); }, Check);
       }},
      {"Text Link Selection", QAccessible::Dialog, true,
       [this](const C& Check) {
         Select(At({0, 0, 1, 0, 1}));
         WhileModal(
             "SelectTextLinkForm", [&] { Window->SelectTextLinkBtn->Click(); }, Check);
       }},
      {"Message Link Selection", QAccessible::Dialog, true,
       [this](const C& Check) {
         Select(At({2, 0, 1}));
         WhileModal(
             "SelectMessageLinkForm", [&] { Window->SelectMessageTitleLinkBtn->Click(); }, Check);
       }},
      {"About", QAccessible::Dialog, true,
       [this](const C& Check) {
         WhileModal(
             "AboutForm", [&] { Window->AboutAction->Execute(); }, Check);
       }},
      {"progress", QAccessible::Dialog, false,
       [](const C& Check) {
         TestSupport::TOwned<Glossdesk::TProgressForm> Progress(new Glossdesk::TProgressForm());
         Progress->Show();
         Check(*Progress);
       }},
      {"splash", QAccessible::Window, false,
       [](const C& Check) {
         TestSupport::TOwned<Glossdesk::TSplashForm> Splash(new Glossdesk::TSplashForm());
         Splash->Show();
         Check(*Splash);
       }},
      {"the reporter's window", QAccessible::Dialog, false,
       [this](const C& Check) {
         Faultpost::WriteParamsFile(Faultpost::GetParamsFileName(), ReporterTest::SampleReport());
         TestSupport::TOwned<Faultpost::TMainForm> Reporter(new Faultpost::TMainForm(nullptr));
         Reporter->Show();
         App->ProcessMessages();
         Check(*Reporter);
         EXPECT_EQ(ToldName(Reporter->InfoEdit), Reporter->GetCaption());
         EXPECT_EQ(ToldName(Reporter->ErrorMessageEdit), "Error information:");
       }},
  };
  for (const TFormCase& Case : Cases) {
    SCOPED_TRACE(Case.Form);
    int Checked = 0;
    Case.Show([&](TCustomForm& Form) {
      ++Checked;
      ExpectHeardRight(Form, Case.Role, Case.Modal);
    });
    EXPECT_GT(Checked, 0);
  }

  // What the reader hears besides: the tool bar's buttons by their
  // commands, its separators as separators;
  EXPECT_EQ(
      ToolBarHeard(Window->MainToolBar),
      (std::vector<std::string>{"New", "Open", "Save", "|", "Import Translator's File",
                                "Export Translator's File", "|", "Export Language DB", "|",
                                "Search", "|", "Cut", "Copy", "Paste", "|", "Expand All Nodes", "|",
                                "Go To Previous Search Result", "Go To Next Search Result"}));
  // a link's button by what it chooses, the message's two by which link;
  Select(At({0, 0, 1, 0, 1}));
  EXPECT_EQ(ToldName(Window->SelectTextLinkBtn), "Select Link");
  Select(At({2, 0, 1}));
  EXPECT_EQ(ToldName(Window->SelectMessageTitleLinkBtn), "Select title link");
  EXPECT_EQ(ToldName(Window->SelectMessageMessageLinkBtn), "Select message link");
  // the component's two check boxes by what they show;
  Select(At({0, 0, 3, 0}));
  EXPECT_EQ(ToldName(Window->ComponentShowCaptionChk), "Show caption");
  EXPECT_EQ(ToldName(Window->ComponentShowHintChk), "Show hint");
  // the screenshot as a picture, with the cross and the rectangle said
  // besides its name.
  Select(At({0, 0}));
  ASSERT_TRUE(Window->FormImageSB->GetShowing());
  QAccessibleInterface* Screenshot = Told(Window->FormImageSB);
  EXPECT_EQ(Screenshot->role(), QAccessible::Graphic);
  EXPECT_EQ(Screenshot->text(QAccessible::Name).toStdString(), "Screenshot");
  EXPECT_EQ(Screenshot->text(QAccessible::Description).toStdString(),
            "Cross at 0, 0; no rectangle");
}

} // namespace
