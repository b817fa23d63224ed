/*
 * Tests the Qt-backed controls of the class library on a form supplied by TFormTest. Each control
 * is shown through a widget placed in its parent's widget. The tests check that parenting,
 * freeing, visibility, fonts, colours, captions and painting carry over to those widgets. Labels,
 * buttons and rich edits are checked through both the control API and the QLabel, QPushButton or
 * QTextEdit reached by WidgetOf. The form is driven with Testing::ClickWithMouse and PressKey, and
 * App->ProcessMessages runs pending events where a test waits for them. The last test checks the
 * translation between Qt keys and virtual keys.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/support/GuiTest.h"

using namespace ClassLib;
namespace Testing = ClassLib::Testing;

namespace {

class Controls : public TestSupport::TFormTest {
protected:
  void SetUp() override {
    TFormTest::SetUp();
    Form->SetName("TestForm");
  }
  // Every control made here is owned by the form, so it is found and freed through the form; the
  // parent defaults to the form when none is given.
  template <class T> T* Add(const std::string& Name, TWinControl* Parent = nullptr) {
    return Create<T>(Form.get(), Name, Parent != nullptr ? Parent : Form.get());
  }
};

// --- Parents and ownership ----------------------------------------------------------

TEST_F(Controls, AControlsWidgetLivesInItsParentsWidget) {
  auto* Panel = Add<TPanel>("Panel");
  auto* Button = Add<TButton>("Button", Panel);
  EXPECT_EQ(Button->GetParent(), Panel);
  // The control's parent is mirrored in the Qt widget tree.
  EXPECT_EQ(WidgetOf(Button)->parentWidget(), WidgetOf(Panel));
  EXPECT_EQ(Panel->GetControlCount(), 1);
  EXPECT_EQ(Panel->GetControl(0), Button);
  // ContainsControl looks through nested parents: Button sits on Panel, not directly on the form.
  EXPECT_TRUE(Form->ContainsControl(Button));
  EXPECT_EQ(GetParentForm(Button), Form.get());
  // Moving it to the form.
  Button->SetParent(Form.get());
  EXPECT_EQ(Panel->GetControlCount(), 0);
  EXPECT_EQ(WidgetOf(Button)->parentWidget(), WidgetOf(Form.get()));
  // Taken off every parent, it belongs to no form and shows nowhere.
  Button->SetParent(nullptr);
  EXPECT_EQ(GetParentForm(Button), nullptr);
  // Without a parent the widget is not visible.
  EXPECT_FALSE(WidgetOf(Button)->isVisible());
}

TEST_F(Controls, AControlCannotStandInsideItself) {
  auto* Outer = Add<TPanel>("Outer");
  auto* Inner = Add<TPanel>("Inner", Outer);
  // The control itself and its own child are both rejected as parents, since either would make a
  // cycle.
  for (TWinControl* Parent : std::vector<TWinControl*>{Outer, Inner}) {
    try {
      Outer->SetParent(Parent);
      FAIL() << "no exception";
    } catch (const EInvalidOperation& E) {
      EXPECT_EQ(E.GetMessage(), "A control cannot have itself as its parent");
    }
  }
  // A failed SetParent leaves the old parent in place.
  EXPECT_EQ(Outer->GetParent(), Form.get());
}

TEST_F(Controls, FreeingAPanelFreesTheControlsOnIt) {
  auto* Panel = Add<TPanel>("Panel");
  Add<TButton>("Button", Panel);
  Add<TLabel>("Label", Panel);
  auto* Outside = Add<TButton>("Outside");
  // The form owns all four controls, including the two whose parent is Panel.
  EXPECT_EQ(Form->GetComponentCount(), 4);
  // Freeing a parent frees its child controls too, even though the form owns them.
  Panel->Free();
  EXPECT_EQ(Form->GetComponentCount(), 1);
  EXPECT_EQ(Form->GetComponent(0), Outside);
  EXPECT_EQ(Form->GetControlCount(), 1);
}

TEST_F(Controls, AControlSurvivesItsWidgetBeingFreedByQt) {
  auto* Panel = Add<TPanel>("Panel");
  auto* Button = Add<TButton>("Button", Panel);
  // Deletes the widget behind the control's back, as Qt does with child widgets; WidgetOf then
  // reports null.
  delete WidgetOf(Button);
  EXPECT_EQ(WidgetOf(Button), nullptr);
  // Setters must go on working with no widget behind the control.
  Button->SetCaption("still usable");
  Button->SetBounds(1, 2, 3, 4);
  EXPECT_EQ(Button->GetCaption(), "still usable");
  Panel->Free();
  EXPECT_EQ(Form->GetComponentCount(), 0);
}

TEST_F(Controls, VisibilityAndEnablingReachTheWidgets) {
  // The form is shown first so that showing depends only on the chain of parents.
  Form->Show();
  auto* Panel = Add<TPanel>("Panel");
  auto* Button = Add<TButton>("Button", Panel);
  EXPECT_TRUE(Button->GetShowing());
  EXPECT_TRUE(WidgetOf(Button)->isVisible());
  // Hiding the parent ends the button's showing but leaves its own Visible flag set, and a control
  // that is not showing cannot take focus.
  Panel->Hide();
  EXPECT_FALSE(Button->GetShowing());
  EXPECT_TRUE(Button->GetVisible());
  EXPECT_FALSE(Button->CanFocus());
  Panel->Show();
  // Disabling the parent disables the button's widget while the button's own Enabled stays true;
  // it still cannot take focus.
  Panel->SetEnabled(false);
  EXPECT_FALSE(WidgetOf(Button)->isEnabled());
  EXPECT_TRUE(Button->GetEnabled());
  EXPECT_FALSE(Button->CanFocus());
}

TEST_F(Controls, ControlsCreatedAtRunTimeTakeTheirNameAsCaption) {
  auto* Panel = Add<TPanel>("Panel1");
  EXPECT_EQ(Panel->GetCaption(), "Panel1");
  Panel->SetName("Panel2"); // the caption still equals the name: it follows
  EXPECT_EQ(Panel->GetCaption(), "Panel2");
  Panel->SetCaption("Options");
  // Once the caption differs from the name, a rename leaves it alone.
  Panel->SetName("Panel3");
  EXPECT_EQ(Panel->GetCaption(), "Options");
  // Images have no caption; a resource's controls keep their design text.
  auto* Image = Add<TImage>("Image1");
  EXPECT_EQ(Image->GetCaption(), "");
  TButton* Loaded = nullptr;
  // A control created inside ReadResource does not take its name as caption.
  Form->ReadResource([&] { Loaded = Add<TButton>("LoadedButton"); });
  EXPECT_EQ(Loaded->GetCaption(), "");
}

// A bevel's ring: the top left corner in the top colour, the other three in the
// bottom colour (a raised panel: highlight, then shadow; a lowered one the
// other way round).
TEST_F(Controls, APanelsBevelDrawsThreeCornersInTheBottomColour) {
  struct TCase {
    TBevelCut Cut;
    TColor Top, Bottom;
  };
  const TCase Cases[] = {{bvRaised, clBtnHighlight, clBtnShadow},
                         {bvLowered, clBtnShadow, clBtnHighlight}};
  auto* Panel = Add<TPanel>("Panel");
  // An empty caption keeps text out of the picture, so the middle pixel shows the face colour.
  Panel->SetCaption("");
  // 60 by 40, so the last pixel column is 59 and the last row 39.
  Panel->SetBounds(10, 10, 60, 40);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Cut);
    Panel->SetBevelOuter(Case.Cut);
    // grab renders the widget as it would paint on screen.
    const QImage Picture = WidgetOf(Panel)->grab().toImage();
    ASSERT_EQ(Picture.size(), QSize(60, 40));
    const QColor Top = ToQColor(Case.Top), Bottom = ToQColor(Case.Bottom);
    EXPECT_EQ(Picture.pixelColor(0, 0), Top) << "top left";
    EXPECT_EQ(Picture.pixelColor(59, 0), Bottom) << "top right";
    EXPECT_EQ(Picture.pixelColor(0, 39), Bottom) << "bottom left";
    EXPECT_EQ(Picture.pixelColor(59, 39), Bottom) << "bottom right";
    // The edges between them.
    EXPECT_EQ(Picture.pixelColor(30, 0), Top);
    EXPECT_EQ(Picture.pixelColor(0, 20), Top);
    EXPECT_EQ(Picture.pixelColor(30, 39), Bottom);
    EXPECT_EQ(Picture.pixelColor(59, 20), Bottom);
    // The inside of the ring is filled with clBtnFace.
    EXPECT_EQ(Picture.pixelColor(30, 20), ToQColor(clBtnFace));
  }
}

// --- Fonts and colours ----------------------------------------------------------------

TEST_F(Controls, FontsComeFromTheParentUntilSetOnTheControl) {
  auto* Panel = Add<TPanel>("Panel");
  auto* Label = Add<TLabel>("Label", Panel);
  EXPECT_EQ(Label->GetFont()->GetName(), "MS Sans Serif");
  EXPECT_EQ(Label->GetFont()->GetHeight(), -11);
  EXPECT_TRUE(Label->GetParentFont());
  // Changing the form's font reaches the label through the panel while ParentFont holds.
  Form->GetFont()->SetStyle({fsBold});
  EXPECT_EQ(Label->GetFont()->GetStyle(), TFontStyles{fsBold});
  EXPECT_TRUE(Label->GetParentFont());
  EXPECT_TRUE(WidgetOf(Label)->font().bold());
  // A font of its own ends the inheritance.
  Label->GetFont()->SetColor(clRed);
  // Any change to the label's own font clears ParentFont.
  EXPECT_FALSE(Label->GetParentFont());
  Form->GetFont()->SetSize(12);
  // The label keeps its height; the panel, still inheriting, follows the form's new size.
  EXPECT_EQ(Label->GetFont()->GetHeight(), -11);
  EXPECT_EQ(Panel->GetFont()->GetHeight(), -16);
  // Turning ParentFont back on drops the label's own changes, its colour included.
  Label->SetParentFont(true);
  EXPECT_EQ(Label->GetFont()->GetHeight(), -16);
  EXPECT_EQ(Label->GetFont()->GetColor(), clWindowText);
}

TEST_F(Controls, ColoursComeFromTheParentWhenAsked) {
  auto* Panel = Add<TPanel>("Panel");
  // A rich edit starts with its own window colour, not the panel's.
  auto* Edit = Add<TRichEdit>("Edit", Panel);
  EXPECT_EQ(Edit->GetColor(), clWindow);
  EXPECT_EQ(Panel->GetColor(), clBtnFace);
  Edit->SetParentColor(true);
  EXPECT_EQ(Edit->GetColor(), clBtnFace);
  // The edit's colour lands on the Base role, the text area, while the panel's lands on Window.
  EXPECT_EQ(WidgetOf(Edit)->palette().color(QPalette::Base),
            WidgetOf(Panel)->palette().color(QPalette::Window));
  Panel->SetColor(clGreen);
  EXPECT_EQ(Edit->GetColor(), clGreen);
  // clGreen comes out as RGB 0, 128, 0.
  EXPECT_EQ(WidgetOf(Edit)->palette().color(QPalette::Base), QColor(0, 128, 0));
  // Setting a colour clears ParentColor, so later panel changes no longer reach the edit.
  Edit->SetColor(clYellow);
  EXPECT_FALSE(Edit->GetParentColor());
  Panel->SetColor(clRed);
  EXPECT_EQ(Edit->GetColor(), clYellow);
}

// --- Labels -------------------------------------------------------------------------

TEST_F(Controls, LabelsShowAcceleratorsAsTheClassLibraryDoes) {
  auto* Label = Add<TLabel>("Label");
  struct TCase {
    const char* Caption;
    bool ShowAccelChar;
    const char* Shown;
  };
  // One & marks the accelerator and is dropped from the shown text, && shows a single &, and with
  // ShowAccelChar off the caption is shown as it is.
  const TCase Cases[] = {{"&Report", true, "Report"},
                         {"Fish && Chips", true, "Fish & Chips"},
                         {"&Report", false, "&Report"},
                         {"Error information:", true, "Error information:"}};
  for (const TCase& Case : Cases) {
    Label->SetShowAccelChar(Case.ShowAccelChar);
    Label->SetCaption(Case.Caption);
    EXPECT_EQ(Label->GetDisplayText(), Case.Shown);
    // The QLabel shows the same text as GetDisplayText.
    EXPECT_EQ(static_cast<QLabel*>(WidgetOf(Label))->text().toStdString(), Case.Shown);
  }
}

TEST_F(Controls, AutoSizedLabelsTakeTheSizeOfTheirText) {
  auto* Label = Add<TLabel>("Label");
  // These bounds are only a start: the caption sets the size because AutoSize is on by default.
  Label->SetBounds(100, 10, 65, 17);
  Label->SetCaption("Error information:");
  const int OneLine = Label->GetHeight();
  EXPECT_GT(Label->GetWidth(), 40);
  EXPECT_GT(OneLine, 5);
  const int Width = Label->GetWidth();
  Label->SetCaption("Error information: with more");
  EXPECT_GT(Label->GetWidth(), Width);
  // Growing keeps the left edge.
  EXPECT_EQ(Label->GetLeft(), 100);
  // Right-justified labels keep their right edge.
  Label->SetAlignment(taRightJustify);
  // The right edge is taken before the caption shrinks, to check it stays put.
  const int Right = Label->GetLeft() + Label->GetWidth();
  Label->SetCaption("Short");
  EXPECT_EQ(Label->GetLeft() + Label->GetWidth(), Right);
  // Word-wrapped labels break their lines at their width and grow downwards.
  Label->SetAlignment(taLeftJustify);
  Label->SetWordWrap(true);
  // With word wrap on, the width set here is where the lines break.
  Label->SetWidth(60);
  Label->SetCaption("many words that need several lines here");
  EXPECT_LE(Label->GetWidth(), 60);
  // More than twice the height of one line means at least three lines.
  EXPECT_GT(Label->GetHeight(), 2 * OneLine);
  // Without AutoSize the bounds stay.
  Label->SetAutoSize(false);
  Label->SetBounds(0, 0, 10, 10);
  Label->SetCaption("anything at all");
  // Without AutoSize, neither the caption nor its length moves the bounds.
  EXPECT_EQ(Label->GetBoundsRect(), Bounds(0, 0, 10, 10));
}

TEST_F(Controls, WordWrappedAutoSizedLabelsFitTheirText) {
  auto* Label = Add<TLabel>("Label");
  Label->SetCaption("Hi");
  // The size of a single short word on one line, the yardstick for the cases below.
  const int OneWord = Label->GetWidth();
  const int OneLine = Label->GetHeight();
  Label->SetWordWrap(true);
  struct TCase {
    const char* Caption;
    int Width;    // before the caption
    int MaxWidth; // the label's width after it, at most
    int MinLines; // lines, at least
  };
  const TCase Cases[] = {
      {"one two three four five six seven eight", 80, 80, 3}, // breaks at the width
      {"Hi", 200, OneWord, 1},                                // a short text: its width
  };
  for (const TCase& Case : Cases) {
    // The width is set before the caption because a wrapped label breaks at the width it has when
    // the caption arrives.
    Label->SetWidth(Case.Width);
    Label->SetCaption(Case.Caption);
    EXPECT_LE(Label->GetWidth(), Case.MaxWidth) << Case.Caption;
    EXPECT_GT(Label->GetWidth(), 0) << Case.Caption;
    EXPECT_GE(Label->GetHeight(), Case.MinLines * OneLine) << Case.Caption;
  }
  // The control's width and the QLabel's width agree.
  EXPECT_EQ(Label->GetWidth(), static_cast<QLabel*>(WidgetOf(Label))->width());
}

TEST_F(Controls, LabelsReportClicks) {
  Form->Show();
  auto* Label = Add<TLabel>("Label");
  Label->SetCaption("Click me");
  int Clicks = 0;
  int PanelDowns = 0;
  Label->OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Label);
    ++Clicks;
  };
  // Counts mouse presses that would reach the form beneath the label.
  Form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++PanelDowns; };
  // The simulated click lands on the label's widget.
  Testing::ClickWithMouse(Label);
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(PanelDowns, 0); // the click was the label's alone
}

// --- Buttons ------------------------------------------------------------------------

TEST_F(Controls, ButtonsShowTheirCaptionAndSetTheirFormsModalResult) {
  auto* Button = Add<TButton>("Button");
  Button->SetCaption("&Report");
  // The & stays in the QPushButton text, where Qt treats it as the mnemonic.
  EXPECT_EQ(static_cast<QPushButton*>(WidgetOf(Button))->text(), "&Report");
  // A new button is 75 by 25 at the origin.
  EXPECT_EQ(Button->GetBoundsRect(), Bounds(0, 0, 75, 25));
  Button->SetDefault(true);
  EXPECT_TRUE(static_cast<QPushButton*>(WidgetOf(Button))->isDefault());
  // A click sets the form's ModalResult to mrYes before OnClick runs.
  Button->SetModalResult(mrYes);
  int Clicks = 0;
  Button->OnClick = [&](TObject*) {
    EXPECT_EQ(Form->GetModalResult(), mrYes); // set before the handler runs
    ++Clicks;
  };
  Button->Click();
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Form->GetModalResult(), mrYes);
}

// A click whose handler frees the button and puts a new one in its place:
// the old one has left its form at once (its name is free), the rest of the
// click still finds it whole, and its widget goes after the event.
TEST_F(Controls, AButtonFreedByItsOwnClickGoesAfterTheClick) {
  struct TCase {
    const char* Way;
    std::function<void(TButton*)> Click;
  };
  // Four ways to click the same button: Space reaches it through its focus, Enter because it is
  // the default, and code and mouse click it directly.
  const TCase Cases[] = {
      {"with the mouse", [](TButton* Button) { Testing::ClickWithMouse(Button); }},
      {"by Space", [this](TButton*) { Testing::PressKey(Form.get(), VK_SPACE); }},
      {"by Enter on the default button",
       [this](TButton*) { Testing::PressKey(Form.get(), VK_RETURN); }},
      {"in code", [](TButton* Button) { Button->Click(); }},
  };
  Form->Show();
  TButton* Button = nullptr;
  int Clicks = 0;
  // A std::function so the click handler can call Place again; each call makes a fresh focused
  // default button named Button and stores it in Button.
  std::function<void()> Place = [&] {
    Button = Add<TButton>("Button");
    Button->SetDefault(true);
    Button->SetFocus();
    Button->OnClick = [&](TObject* Sender) {
      auto* Clicked = static_cast<TButton*>(Sender);
      // Free takes the button off its form at once, so the Place that follows can reuse the name
      // Button.
      Clicked->Free();
      Place();
      // The handler goes on after the rebuild, with what it holds.
      ++Clicks;
      EXPECT_NE(Clicked, Button);
      // The freed button can still be read here, already without a parent.
      EXPECT_EQ(Clicked->GetParent(), nullptr);
      EXPECT_EQ(Form->FindComponent("Button"), Button) << "the name went with the old button";
    };
  };
  Place();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Way);
    Clicks = 0;
    TButton* Old = Button;
    // QPointer becomes null when Qt deletes the widget, so the test can watch it go without
    // holding a dangling pointer.
    const QPointer<QWidget> OldWidget = WidgetOf(Old);
    Case.Click(Old);
    EXPECT_EQ(Clicks, 1);
    EXPECT_NE(Button, Old);
    // The old widget is deleted only once pending events are processed.
    App->ProcessMessages();
    EXPECT_TRUE(OldWidget.isNull()) << "deleted once the event was over";
    // The new button has a widget of its own.
    EXPECT_FALSE(WidgetOf(Button) == nullptr);
  }
}

// --- Rich edit ----------------------------------------------------------------------

TEST_F(Controls, RichEditTextGoesOutWithCrLfAndComesInWithAnyLineEnd) {
  auto* Edit = Add<TRichEdit>("Edit");
  struct TCase {
    const char* In;
    const char* Shown;
    const char* Out;
  };
  // CR LF, LF and CR all go in as one break; the widget holds plain LF; GetText puts CR LF back at
  // every break. Spaces, tabs and other characters pass through unchanged.
  const TCase Cases[] = {
      {"one\r\ntwo", "one\ntwo", "one\r\ntwo"},
      {"one\ntwo\n", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"one\rtwo", "one\ntwo", "one\r\ntwo"},
      {"\r\n\r\n", "\n\n", "\r\n\r\n"},
      {"  lead and trail\t ", "  lead and trail\t ", "  lead and trail\t "},
      {"no\xC2\xA0"
       "break",
       "no\xC2\xA0"
       "break",
       "no\xC2\xA0"
       "break"},
      {"", "", ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.In);
    Edit->SetText(Case.In);
    // toRawText gives paragraph breaks as QChar::ParagraphSeparator, turned into LF here for the
    // comparison.
    EXPECT_EQ(static_cast<QTextEdit*>(WidgetOf(Edit))
                  ->document()
                  ->toRawText()
                  .replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
              QString::fromUtf8(Case.Shown));
    EXPECT_EQ(Edit->GetText(), Case.Out);
  }
}

TEST_F(Controls, RichEditRaisesOnChangeForEveryRealChange) {
  Form->Show();
  auto* Edit = Add<TRichEdit>("Edit");
  int Changes = 0;
  Edit->OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Edit);
    ++Changes;
  };
  Edit->SetText("first");
  // The first text counts as one change.
  EXPECT_EQ(Changes, 1);
  Edit->SetText("first"); // the same text: no change
  Edit->SetText("first\n");
  Edit->SetText("first\r\n"); // the same text with other line ends
  // Only one real change so far: a trailing LF and a trailing CR LF are the same text.
  EXPECT_EQ(Changes, 2);
  Edit->GetFont()->SetStyle({fsItalic}); // not a change of the text
  Edit->SetColor(clInfoBk);
  Edit->SetReadOnly(false);
  EXPECT_EQ(Changes, 2);
  // Focus and a caret past the end make the typed key append to the text.
  Edit->SetFocus();
  Edit->SetSelStart(100);
  Testing::PressKey(Form.get(), 'Z');
  // Typing counts as a change, just as SetText does.
  EXPECT_EQ(Changes, 3);
  // Typing into a read-only field changes nothing.
  Edit->SetReadOnly(true);
  Testing::PressKey(Form.get(), 'Y');
  EXPECT_EQ(Changes, 3);
  // The key press types a lowercase z after the line end.
  EXPECT_EQ(Edit->GetText(), "first\r\nz");
}

TEST_F(Controls, RichEditLinesAndSelection) {
  auto* Edit = Add<TRichEdit>("Edit");
  EXPECT_EQ(Edit->GetText(), "Edit"); // named at run time: its name is its text
  Edit->Clear();
  EXPECT_EQ(Edit->GetLineCount(), 0);
  Edit->SetText("alpha\r\nbeta\r\ngamma");
  EXPECT_EQ(Edit->GetLineCount(), 3);
  EXPECT_EQ(Edit->GetLine(1), "beta");
  // A line past the last gives an empty string.
  EXPECT_EQ(Edit->GetLine(3), "");
  // A line end counts as one position.
  Edit->SetSelStart(6);
  Edit->SetSelLength(6);
  EXPECT_EQ(Edit->GetSelStart(), 6);
  EXPECT_EQ(Edit->GetSelLength(), 6);
  EXPECT_EQ(Edit->GetSelText(), "beta\r\ng");
  Edit->SelectAll();
  // Five letters, a line end, four letters, a line end and five letters make 16.
  EXPECT_EQ(Edit->GetSelLength(), 16);
  Edit->SetSelStart(100); // beyond the end: at the end
  EXPECT_EQ(Edit->GetSelStart(), 16);
  EXPECT_EQ(Edit->GetSelLength(), 0);
  // With the caret at the end, replacing the empty selection appends.
  Edit->SetSelText("\r\ndelta");
  EXPECT_EQ(Edit->GetText(), "alpha\r\nbeta\r\ngamma\r\ndelta");
}

TEST_F(Controls, RichEditSettingsReachTheWidget) {
  auto* Edit = Add<TRichEdit>("Edit");
  auto* Widget = static_cast<QTextEdit*>(WidgetOf(Edit));
  Edit->SetReadOnly(true);
  Edit->SetScrollBars(ssVertical);
  Edit->SetWordWrap(false);
  Edit->SetBorderStyle(bsNone);
  EXPECT_TRUE(Widget->isReadOnly());
  // Read-only still allows selecting text by keyboard.
  EXPECT_TRUE(Widget->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
  // ssVertical gives a vertical bar as needed and no horizontal bar.
  EXPECT_EQ(Widget->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(Widget->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(Widget->lineWrapMode(), QTextEdit::NoWrap);
  EXPECT_EQ(Widget->frameShape(), QFrame::NoFrame);
  // Enter stays in a field that can be written, a read-only one leaves it to
  // the form; Esc never stays.
  EXPECT_EQ(Edit->GetDialogCode() & (DLGC_WANTRETURN | DLGC_WANTALLKEYS), 0u);
  Edit->SetReadOnly(false);
  // A writable field wants Enter but not all keys.
  EXPECT_EQ(Edit->GetDialogCode() & (DLGC_WANTRETURN | DLGC_WANTALLKEYS), DLGC_WANTRETURN);
  Edit->SetWantReturns(false);
  // With WantReturns off, Enter goes back to the form.
  EXPECT_EQ(Edit->GetDialogCode() & (DLGC_WANTRETURN | DLGC_WANTALLKEYS), 0u);
}

// Without word wrap, the lines of a wrapped head wrap at the field's width
// and those after them keep their own breaks, for every text set later; with
// word wrap, every line wraps. The text itself gains no breaks.
TEST_F(Controls, ARichEditsWrappedHeadWrapsAboveLinesThatKeepTheirBreaks) {
  auto* Edit = Add<TRichEdit>("Edit");
  auto* Widget = static_cast<QTextEdit*>(WidgetOf(Edit));
  // 200 pixels wide, far narrower than each line of at least 300 characters.
  Edit->SetBounds(0, 0, 200, 150);
  std::string Long;
  // Repeats the phrase until the line reaches at least 300 characters.
  while (Long.size() < 300)
    Long += "words that run past the field's width ";
  const std::string Text = Long + "\r\n" + Long + "\r\n" + Long;
  const struct {
    bool WordWrap;
    int Head;
    // Whether each of the three lines wraps.
    std::vector<bool> Wraps;
  } Cases[] = {
      {false, 0, {false, false, false}}, {false, 1, {true, false, false}},
      {false, 2, {true, true, false}},   {true, 0, {true, true, true}},
      {true, 1, {true, true, true}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.WordWrap) + " " + std::to_string(Case.Head));
    Edit->SetWordWrap(Case.WordWrap);
    // Head is how many leading lines wrap while WordWrap is off; with WordWrap on, every line
    // wraps whatever Head is.
    Edit->SetWrappedHeadLines(Case.Head);
    // Set anew for each row: the head holds for a text set after it.
    Edit->SetText("");
    Edit->SetText(Text);
    EXPECT_EQ(Edit->GetText(), Text);
    ASSERT_EQ(Edit->GetLineCount(), 3);
    // Asking for the document size forces the layout, so each block's line count is up to date.
    Widget->document()->documentLayout()->documentSize();
    std::vector<bool> Wraps;
    for (QTextBlock Block = Widget->document()->begin(); Block.isValid(); Block = Block.next())
      Wraps.push_back(Block.layout()->lineCount() > 1);
    EXPECT_EQ(Wraps, Case.Wraps);
  }
}

// --- Keys ---------------------------------------------------------------------------

TEST(Keys, QtKeysTranslateToVirtualKeysAndBack) {
  struct TCase {
    int Qt;
    unsigned Modifiers;
    WORD Virtual;
  };
  // KeypadModifier tells keypad keys apart: keypad Enter maps to VK_RETURN like Return, keypad 5
  // to VK_NUMPAD0 + 5, keypad minus to VK_SUBTRACT. Backtab is Tab with Shift, and a dead key
  // gives 0.
  const TCase Cases[] = {
      {Qt::Key_Return, 0, VK_RETURN},
      {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
      {Qt::Key_Escape, 0, VK_ESCAPE},
      {Qt::Key_Tab, 0, VK_TAB},
      {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},
      {Qt::Key_A, 0, 'A'},
      {Qt::Key_Z, Qt::ControlModifier, 'Z'},
      {Qt::Key_5, 0, '5'},
      {Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD0 + 5},
      {Qt::Key_F1, 0, VK_F1},
      {Qt::Key_F12, 0, VK_F12},
      {Qt::Key_Delete, 0, VK_DELETE},
      {Qt::Key_PageDown, 0, VK_NEXT},
      {Qt::Key_Left, 0, VK_LEFT},
      {Qt::Key_Comma, 0, 0xBC},
      {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
      {Qt::Key_Dead_Acute, 0, 0},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(VirtualKeyFromQt(Case.Qt, Case.Modifiers), Case.Virtual) << Case.Qt;
  EXPECT_EQ(QtKeyFromVirtual(VK_RETURN), Qt::Key_Return);
  EXPECT_EQ(QtKeyFromVirtual(VK_TAB), Qt::Key_Tab);
  EXPECT_EQ(QtKeyFromVirtual('Q'), Qt::Key_Q);
  // Mouse buttons join the modifier keys in one shift state.
  EXPECT_EQ(ShiftFromQt(Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton),
            (TShiftState{ssShift, ssCtrl, ssLeft}));
  // ShortCut ORs the key code with a flag for each modifier.
  EXPECT_EQ(ShortCut('S', {ssCtrl}), 'S' | scCtrl);
  EXPECT_EQ(ShortCut(VK_F1, {ssShift, ssAlt}), VK_F1 | scShift | scAlt);
}

} // namespace
