// What a screen reader is told of the layer's controls, read through Qt's
// accessible interfaces as its desktop bridge reads them: names from labels,
// from captions, actions and hints; descriptions from hints or given; the
// roles and states of forms, pictures, groups, separators, combo boxes and
// tab controls; and no interface outlives its control.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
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
  // A control of class T on the form holding one item.
  template <class T> T* AddHolding(const std::string& Item) {
    T* Control = Add<T>();
    Control->GetItems()->Add(Item);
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
};

TEST_F(Accessibility, ALabelNamesTheFieldItStandsForAndLabelsIt) {
  const std::vector<TField> Fields = {
      {"edit",
       [](Accessibility& T) {
         auto* Edit = T.Add<TEdit>();
         Edit->SetText("Notes");
         return Edit;
       }},
      {"rich edit",
       [](Accessibility& T) {
         auto* Edit = T.Add<TRichEdit>();
         Edit->SetText("A comment\nof two lines");
         return Edit;
       }},
      {"drop-down list",
       [](Accessibility& T) {
         auto* Box = T.Add<TComboBox>();
         Box->SetStyle(csDropDownList);
         Box->GetItems()->Add("TLabel");
         Box->GetItems()->Add("TPanel");
         Box->SetItemIndex(0);
         return Box;
       }},
      {"combo box to type in",
       [](Accessibility& T) {
         auto* Box = T.Add<TComboBox>();
         Box->GetItems()->Add("earlier");
         Box->SetText("typed");
         return Box;
       }},
      {"list",
       [](Accessibility& T) {
         auto* List = T.Add<TListBox>();
         List->GetItems()->Add("German");
         List->SetItemIndex(0);
         return List;
       }},
      {"check list",
       [](Accessibility& T) {
         auto* List = T.Add<TCheckListBox>();
         List->GetItems()->Add("French");
         return List;
       }},
      {"tree",
       [](Accessibility& T) {
         auto* Tree = T.Add<TTreeView>();
         Tree->SetSelected(Tree->GetItems()->Add(nullptr, "Project"));
         return Tree;
       }},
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
    EXPECT_TRUE(ToldRelated(Control, QAccessible::Label, Label));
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
    EXPECT_FALSE(ToldRelated(Control, QAccessible::Label, Label));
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
  EXPECT_EQ(Interface->childCount(), 0) << "its parts are not heard apart";
  EXPECT_EQ(Interface->child(0), nullptr);
  // Holding a field, it is a pane again, whose parts are heard.
  Add<TEdit>(Box);
  EXPECT_EQ(Told(Box)->role(), QAccessible::Client);
  EXPECT_GT(Told(Box)->childCount(), 0);
}

TEST_F(Accessibility, APictureIsAGraphicNamedAsGiven) {
  auto* Image = Add<TImage>();
  Image->SetAccessibleName("Error");
  Form->Show();
  QAccessibleInterface* Interface = Told(Image);
  ASSERT_NE(Interface, nullptr);
  EXPECT_EQ(Interface->role(), QAccessible::Graphic);
  EXPECT_EQ(ToldName(Image), "Error");
  EXPECT_FALSE(Interface->state().focusable);
}

// A description given goes before the long hint, follows every change and
// gives the hint back when it is taken away.
TEST_F(Accessibility, ADescriptionGivenGoesBeforeTheHint) {
  auto* Box = Add<TScrollBox>();
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    const char* Heard;
  };
  const TStep Steps[] = {
      {"a hint", [&] { Box->SetHint("Keys|Arrows move the cross"); }, "Arrows move the cross"},
      {"a description given", [&] { Box->SetAccessibleDescription("Cross at 0, 0; no rectangle"); },
       "Cross at 0, 0; no rectangle"},
      {"another hint", [&] { Box->SetHint("Other|Another hint"); }, "Cross at 0, 0; no rectangle"},
      {"another description", [&] { Box->SetAccessibleDescription("Cross at 1, 0; no rectangle"); },
       "Cross at 1, 0; no rectangle"},
      {"the description taken away", [&] { Box->SetAccessibleDescription(""); }, "Another hint"},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Step.Do();
    EXPECT_EQ(Description(Box), Step.Heard);
  }
}

// A panel is a pane; named, it is the group of the choices it holds, which
// are heard in it.
TEST_F(Accessibility, ANamedPanelIsTheGroupOfWhatItHolds) {
  auto* Panel = Add<TPanel>();
  Panel->SetCaption("");
  auto* Choice = Add<TRadioButton>(Panel);
  Choice->SetCaption("Search in text");
  Form->Show();
  EXPECT_EQ(Told(Panel)->role(), QAccessible::Client);
  Panel->SetAccessibleName("Search in");
  EXPECT_EQ(Told(Panel)->role(), QAccessible::Grouping);
  EXPECT_EQ(ToldName(Panel), "Search in");
  EXPECT_EQ(Told(Choice)->parent(), Told(Panel));
  EXPECT_FALSE(Told(Panel)->state().focusable);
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
  // The field that has the keyboard with the box is heard within the box,
  // by its name: it has none of its own, which the reader would say twice.
  auto* Label = Add<TLabel>();
  Label->SetCaption("Search for:");
  Label->SetFocusControl(Typed);
  EXPECT_EQ(ToldName(Typed), "Search for:");
  EXPECT_EQ(Field->child(1)->text(QAccessible::Name).toStdString(), "");
  Label->SetFocusControl(List);
  List->SetStyle(csDropDown);
  ASSERT_EQ(Interface->childCount(), 2);
  EXPECT_EQ(Interface->child(1)->text(QAccessible::Name).toStdString(), "");
}

// The names of a combo box's selected items, as a reader hears them after
// the box's text: " [name]" each.
std::string SelectedItems(const TControl* Box) {
  std::string Said;
  for (const std::string& Item : TestSupport::ToldSelectedItems(Box))
    Said += " [" + Item + "]";
  return Said;
}

// What a combo box shows: the text that the reader reads, and the item
// selected in its list while the list is closed, as the choice moves and
// when there is none.
TEST_F(Accessibility, AComboBoxGivesItsChosenItemAsItsTextAndAsTheSelectedItemOfItsList) {
  auto* List = Add<TComboBox>();
  List->SetStyle(csDropDownList);
  for (const char* Language : {"English", "German", "French"})
    List->GetItems()->Add(Language);
  Form->Show();
  // The text that the reader reads, and the names of the list's selected
  // items.
  const auto Heard = [&] {
    QAccessibleInterface* Interface = Told(List);
    std::string Said;
    if (QAccessibleTextInterface* Text = Interface->textInterface())
      Said = Text->text(0, Text->characterCount()).toStdString();
    else
      Said = "(no text)";
    Said += SelectedItems(List);
    return Said;
  };
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    const char* Heard;
  };
  const TStep Steps[] = {
      {"none chosen", [] {}, ""},
      {"chosen in code", [&] { List->SetItemIndex(0); }, "English [English]"},
      {"moved", [&] { List->SetItemIndex(2); }, "French [French]"},
      {"chosen by its text", [&] { List->SetText("German"); }, "German [German]"},
      {"an item put before it", [&] { List->GetItems()->Insert(0, "Danish"); }, "German [German]"},
      {"none again", [&] { List->SetItemIndex(-1); }, ""},
      {"the list opened and closed on a choice",
       [&] {
         List->SetItemIndex(1);
         auto* Box = static_cast<QComboBox*>(WidgetOf(List));
         Box->showPopup();
         Box->hidePopup();
       },
       "English [English]"},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Step.Do();
    EXPECT_EQ(Heard(), Step.Heard);
  }
}

// An empty item, as the pages' image boxes offer for no image, is heard by
// a name of its own, as the box's text and as the list's item; what the box
// holds and gives stays empty.
TEST_F(Accessibility, AnEmptyChoiceIsHeardByANameAndStaysEmpty) {
  auto* List = Add<TComboBox>();
  List->SetStyle(csDropDownList);
  for (const char* Image : {"", "Main.jpg", "Dialog.jpg"})
    List->GetItems()->Add(Image);
  Form->Show();
  const auto Heard = [&] {
    QAccessibleInterface* Interface = Told(List);
    QAccessibleTextInterface* Text = Interface->textInterface();
    std::string Said = Text->text(0, Text->characterCount()).toStdString();
    Said += " / " + Interface->text(QAccessible::Value).toStdString();
    Said += SelectedItems(List);
    return Said;
  };
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    const char* Heard;
    const char* Text;
  };
  const TStep Steps[] = {
      {"none chosen", [] {}, " / ", ""},
      {"the empty item chosen", [&] { List->SetItemIndex(0); }, "(none) / (none) [(none)]", ""},
      {"an image chosen", [&] { List->SetItemIndex(2); }, "Dialog.jpg / Dialog.jpg [Dialog.jpg]",
       "Dialog.jpg"},
      {"its text taken away", [&] { List->GetItems()->Put(2, ""); }, "(none) / (none) [(none)]",
       ""},
      {"the empty item given a text",
       [&] {
         List->GetItems()->Put(0, "Back.jpg");
         List->SetItemIndex(0);
       },
       "Back.jpg / Back.jpg [Back.jpg]", "Back.jpg"},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Step.Do();
    EXPECT_EQ(Heard(), Step.Heard);
    EXPECT_EQ(List->GetText(), Step.Text);
  }
  EXPECT_EQ(List->GetItems()->Get(2), "") << "the item holds no text of the name";
}

// The text that a reader takes for a value as the keys move it: a list to
// choose from has its text selected as a whole while it shows it chosen
// (with the keyboard, its list closed); a picture's text, its description,
// is never selected, also while it has the keyboard (a reader would take
// its change for the selection deleted); a box to type in selects nothing
// of its own (its field does), a pane has no text.
TEST_F(Accessibility, AChoiceIsSelectedWhileItHasTheKeyboardAPicturesPlaceNever) {
  auto* List = Add<TComboBox>();
  List->SetStyle(csDropDownList);
  for (const char* Item : {"English", "", "German"})
    List->GetItems()->Add(Item);
  List->SetItemIndex(0);
  auto* Typed = Add<TComboBox>();
  Typed->SetText("word");
  auto* Picture = Add<TScrollBox>();
  Add<TImage>(Picture);
  Picture->SetAccessibleDescription("Cross at 0, 0; no rectangle");
  auto* Pane = Add<TScrollBox>();
  Add<TEdit>(Pane);
  auto* Edit = Add<TEdit>();
  Form->Show();
  App->ProcessMessages();
  auto* Box = static_cast<QComboBox*>(WidgetOf(List));
  // The text of Control's interface, its selected part in brackets.
  const auto Heard = [](const TControl* Control) -> std::string {
    QAccessibleTextInterface* Text = Told(Control)->textInterface();
    if (Text == nullptr)
      return "(no text)";
    const QString Whole = Text->text(0, Text->characterCount());
    if (Text->selectionCount() == 0)
      return Whole.toStdString();
    int Start = 0;
    int End = 0;
    Text->selection(0, &Start, &End);
    return (Whole.left(Start) + "[" + Whole.mid(Start, End - Start) + "]" + Whole.mid(End))
        .toStdString();
  };
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    const char* List;
    const char* Picture;
    const char* Typed;
  };
  const TStep Steps[] = {
      {"an edit has the keyboard", [&] { Edit->SetFocus(); }, "English",
       "Cross at 0, 0; no rectangle", "word"},
      {"the list has it", [&] { List->SetFocus(); }, "[English]", "Cross at 0, 0; no rectangle",
       "word"},
      {"the empty item chosen", [&] { List->SetItemIndex(1); }, "[(none)]",
       "Cross at 0, 0; no rectangle", "word"},
      {"none chosen", [&] { List->SetItemIndex(-1); }, "", "Cross at 0, 0; no rectangle", "word"},
      {"its list open",
       [&] {
         List->SetItemIndex(2);
         Box->showPopup();
       },
       "German", "Cross at 0, 0; no rectangle", "word"},
      {"its list closed", [&] { Box->hidePopup(); }, "[German]", "Cross at 0, 0; no rectangle",
       "word"},
      {"the picture has it", [&] { Picture->SetFocus(); }, "German", "Cross at 0, 0; no rectangle",
       "word"},
      {"the cross moved", [&] { Picture->SetAccessibleDescription("Cross at 1, 0; no rectangle"); },
       "German", "Cross at 1, 0; no rectangle", "word"},
      {"the box to type in has it", [&] { Typed->SetFocus(); }, "German",
       "Cross at 1, 0; no rectangle", "word"},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Step.Do();
    App->ProcessMessages();
    EXPECT_EQ(Heard(List), Step.List);
    EXPECT_EQ(Heard(Picture), Step.Picture);
    EXPECT_EQ(Heard(Typed), Step.Typed);
  }
  EXPECT_EQ(Heard(Pane), "(no text)") << "a pane of fields";
}

// The text of Field as Orca reads a field that it enters: run by run of its
// attributes from the start, then the text from the first run's start to
// the last one's end.
std::string ReadByRuns(QAccessibleInterface* Field) {
  QAccessibleTextInterface* Text = Field != nullptr ? Field->textInterface() : nullptr;
  if (Text == nullptr)
    return "(no text)";
  int First = -1;
  int Last = 0;
  for (int Offset = 0; Offset < Text->characterCount();) {
    int Start = 0;
    int End = 0;
    Text->attributes(Offset, &Start, &End);
    if (First < 0)
      First = std::max(Start, Offset);
    Last = End;
    Offset = std::max(End, Offset + 1);
  }
  return First < 0 ? "" : Text->text(First, Last).toStdString();
}

// Every field's text is read whole by a reader that reads it run by run:
// the one-line fields (an edit, the field of a box to type in) as the
// others, entered or not, a letter or many.
TEST_F(Accessibility, EveryFieldsTextIsReadWholeRunByRun) {
  struct TCase {
    const char* Kind;
    std::function<QAccessibleInterface*()> Make;
    const char* Heard;
  };
  // An edit on the form showing Text.
  const auto EditOf = [&](const char* Text) {
    auto* Edit = Add<TEdit>();
    Edit->SetText(Text);
    return Edit;
  };
  const TCase Cases[] = {
      {"edit", [&] { return Told(EditOf("NoteForm")); }, "NoteForm"},
      {"edit of one letter", [&] { return Told(EditOf("N")); }, "N"},
      {"edit entered, its text selected",
       [&] {
         TEdit* Edit = EditOf("Pocket Note");
         Edit->SetFocus();
         return Told(Edit);
       },
       "Pocket Note"},
      {"edit read only",
       [&] {
         TEdit* Edit = EditOf("TitleLabel");
         Edit->SetReadOnly(true);
         return Told(Edit);
       },
       "TitleLabel"},
      {"empty edit", [&] { return Told(EditOf("")); }, ""},
      {"field of a box to type in",
       [&] {
         auto* Box = Add<TComboBox>();
         Box->GetItems()->Add("earlier");
         Box->SetText("Gaelic text");
         return Told(Box)->child(1);
       },
       "Gaelic text"},
      {"field of a box made one to type in",
       [&] {
         auto* Box = Add<TComboBox>();
         Box->SetStyle(csDropDownList);
         Box->SetStyle(csDropDown);
         Box->SetText("Irish");
         return Told(Box)->child(1);
       },
       "Irish"},
      {"drop-down list",
       [&] {
         auto* Box = Add<TComboBox>();
         Box->SetStyle(csDropDownList);
         Box->GetItems()->Add("Gaelic");
         Box->SetItemIndex(0);
         return Told(Box);
       },
       "Gaelic"},
      {"rich edit",
       [&] {
         auto* Edit = Add<TRichEdit>();
         Edit->SetText("A comment\nof two lines");
         return Told(Edit);
       },
       "A comment\nof two lines"},
  };
  Form->Show();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Kind);
    QAccessibleInterface* Field = Case.Make();
    App->ProcessMessages();
    ASSERT_NE(Field, nullptr);
    EXPECT_EQ(ReadByRuns(Field), Case.Heard);
  }
}

// A tab control that Tab passes by takes the keyboard by no click on a tab
// either, and tells the reader that it cannot have it; one that Tab stops
// at can.
TEST_F(Accessibility, ATabControlThatTabPassesByIsNotFocusable) {
  auto* Pages = Add<TPageControl>();
  Pages->SetBounds(0, 40, 300, 200);
  for (const char* Caption : {"One", "Two"}) {
    auto* Sheet = new TTabSheet(Form.get());
    Sheet->SetCaption(Caption);
    Sheet->SetPageControl(Pages);
  }
  auto* Edit = Add<TEdit>();
  Edit->SetBounds(0, 0, 100, 21);
  Form->Show();
  const auto ClickSecondTab = [&] {
    const TRect Tab = Pages->TabRect(1);
    const QPoint At((Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2);
    QMouseEvent Press(QEvent::MouseButtonPress, At, WidgetOf(Pages)->mapToGlobal(At),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(WidgetOf(Pages), &Press);
  };
  EXPECT_TRUE(Told(Pages)->state().focusable);
  Pages->SetTabStop(false);
  EXPECT_FALSE(Told(Pages)->state().focusable);
  Edit->SetFocus();
  ClickSecondTab();
  EXPECT_EQ(Pages->GetActivePageIndex(), 1) << "the click turns the page";
  EXPECT_EQ(Form->GetActiveControl(), Edit) << "and leaves the keyboard where it is";
  Pages->SetTabStop(true);
  EXPECT_TRUE(Told(Pages)->state().focusable);
}

// --- Interfaces of freed controls -----------------------------------------------------

// Qt keeps each widget's interface, and those of its parts, until the widget
// goes: none stays behind a freed control, where a later widget at the same
// address would be handed it.
TEST_F(Accessibility, NoInterfaceOutlivesItsControl) {
  struct TKind {
    const char* Name;
    std::function<TControl*()> Make;
  };
  const TKind Kinds[] = {
      {"form",
       [] {
         auto* Other = new TForm(nullptr);
         Other->SetCaption("Other");
         Other->Show();
         return Other;
       }},
      {"edit", [this] { return Add<TEdit>(); }},
      {"rich edit", [this] { return Add<TRichEdit>(); }},
      {"combo box to type in", [this] { return AddHolding<TComboBox>("earlier"); }},
      {"drop-down list",
       [this] {
         auto* Box = AddHolding<TComboBox>("English");
         Box->SetStyle(csDropDownList);
         Box->SetItemIndex(0);
         return Box;
       }},
      {"list", [this] { return AddHolding<TListBox>("German"); }},
      {"check list", [this] { return AddHolding<TCheckListBox>("French"); }},
      {"tree view",
       [this] {
         auto* Tree = Add<TTreeView>();
         TTreeNode* Root = Tree->GetItems()->Add(nullptr, "Project");
         Tree->GetItems()->AddChild(Root, "Forms");
         Tree->FullExpand();
         Tree->SetSelected(Root);
         return Tree;
       }},
      {"check box", [this] { return Add<TCheckBox>(); }},
      {"radio button", [this] { return Add<TRadioButton>(); }},
      {"button", [this] { return Add<TButton>(); }},
      {"speed button", [this] { return Add<TSpeedButton>(); }},
      {"label", [this] { return Add<TLabel>(); }},
      {"image", [this] { return Add<TImage>(); }},
      {"paint box", [this] { return Add<TPaintBox>(); }},
      {"panel",
       [this] {
         auto* Panel = Add<TPanel>();
         Add<TEdit>(Panel);
         return Panel;
       }},
      {"scroll box of pictures",
       [this] {
         auto* Box = Add<TScrollBox>();
         Add<TImage>(Box);
         return Box;
       }},
      {"pages",
       [this] {
         auto* Pages = Add<TPageControl>();
         auto* Sheet = new TTabSheet(Form.get());
         Sheet->SetPageControl(Pages);
         Add<TEdit>(Sheet);
         return Pages;
       }},
      {"tool bar",
       [this] {
         auto* Bar = Add<TToolBar>();
         for (TToolButtonStyle Style : {tbsButton, tbsSeparator}) {
           auto* Button = new TToolButton(Form.get());
           Button->SetStyle(Style);
           Button->SetParent(Bar);
         }
         return Bar;
       }},
  };
  for (const TKind& Kind : Kinds) {
    SCOPED_TRACE(Kind.Name);
    TControl* Control = Kind.Make();
    Form->Show();
    App->ProcessMessages();
    // The control's interface and those of its parts that Qt keeps for
    // their objects, as a reader walks them (the rows of a tree Qt makes
    // anew at every question).
    std::vector<QAccessible::Id> IDs;
    const std::function<void(QAccessibleInterface*)> Keep = [&](QAccessibleInterface* Interface) {
      if (Interface->object() != nullptr)
        IDs.push_back(QAccessible::uniqueId(Interface));
      for (int Index = 0; Index < Interface->childCount(); ++Index)
        if (QAccessibleInterface* Child = Interface->child(Index))
          Keep(Child);
    };
    QAccessibleInterface* Interface = Told(Control);
    ASSERT_NE(Interface, nullptr);
    Keep(Interface);
    Control->Free();
    App->ProcessMessages();
    for (const QAccessible::Id ID : IDs)
      EXPECT_EQ(QAccessible::accessibleInterface(ID), nullptr)
          << "interface " << ID << " of " << IDs.size() << " stays";
  }
}

} // namespace
