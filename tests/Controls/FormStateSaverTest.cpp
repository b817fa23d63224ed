#include <gtest/gtest.h>

#include <QWidget>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Componentsavers.h"
#include "Controls/FormStateSaver.h"
#include "Controls/RegistryKey.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "Platform/System/Registry.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScratchFolder.h"

using namespace ClassLib;

namespace {

const char FormKey[] = "Software\\Calmora\\Glossdesk\\MainForm";
const char FormSubKey[] = "Software\\Calmora\\Glossdesk\\MainForm\\MainForm at 1280x1024";
const char SplitterSubKey[] = "Software\\Calmora\\Glossdesk\\MainForm\\Splitter at 1280x1024";

// A form laid out as the main window: a tree panel of 280 pixels beside a
// splitter, an edit panel with a page control of three pages, a check box, a
// push button and the saver. Designed with a client area of 640 x 480,
// centred on the screen.
class TSavedForm : public TForm {
public:
  using TExtra = std::function<void(TSavedForm&)>;
  TSavedForm(const std::string& Name, TRegistryKey* Key, const TExtra& Extra) : TForm(nullptr) {
    ReadResource([&] {
      SetName(Name);
      SetPosition(poScreenCenter);
      SetClientWidth(640);
      SetClientHeight(480);
      Tree = Create<TPanel>(this, "ProjectContentPanel", this);
      Tree->SetAlign(alLeft);
      Tree->SetWidth(280);
      Splitter = Create<TSplitter>(this, "Splitter", this);
      Splitter->SetBounds(280, 0, 5, 100);
      auto* EditPanel = Create<TPanel>(this, "EditPanel", this);
      EditPanel->SetAlign(alClient);
      Pages = Create<TPageControl>(this, "EditPages", EditPanel);
      for (const char* Page : {"TextTab", "FormTab", "EmptyTab"}) {
        auto* Sheet = Create<TTabSheet>(this, Page);
        Sheet->SetPageControl(Pages);
      }
      Pages->SetActivePage(Pages->GetPage(2));
      Check = Create<TCheckBox>(this, "ViewIDsChk", this);
      Create<TButton>(this, "OKBtn", this);
      Saver = Create<TFormStateSaver>(this, "FormStateSaver");
      Saver->SetKey(Key);
      if (Extra)
        Extra(*this);
    });
  }

  TPanel* Tree = nullptr;
  TSplitter* Splitter = nullptr;
  TPageControl* Pages = nullptr;
  TCheckBox* Check = nullptr;
  TFormStateSaver* Saver = nullptr;
};

using TFormPtr = TestSupport::TOwned<TSavedForm>;

// Whether the form stands centred on a screen of that size, its client area
// as designed (the frame, once shown, adds to the outer size).
void ExpectCentred(const TSavedForm& Form, int ScreenWidth, int ScreenHeight) {
  EXPECT_EQ(Form.GetLeft(), (ScreenWidth - Form.GetWidth()) / 2);
  EXPECT_EQ(Form.GetTop(), (ScreenHeight - Form.GetHeight()) / 2);
  EXPECT_EQ(Form.GetClientWidth(), 640);
  EXPECT_EQ(Form.GetClientHeight(), 480);
}

std::string ActivePage(const TSavedForm& Form) {
  return Form.Pages->GetActivePage() != nullptr ? Form.Pages->GetActivePage()->GetName() : "";
}

class FormStateSaver : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    TGuiTest::SetUp();
    Platform::Testing::SetRegistryFolder(Folder.Path());
    Testing::SetScreenSize(1280, 1024);
    Key.reset(new TRegistryKey(nullptr));
    Key->SetKey("Software\\Calmora\\Glossdesk\\");
  }
  void TearDown() override {
    Key.reset();
    Testing::ResetScreen();
    Platform::Testing::SetRegistryFolder("");
    TGuiTest::TearDown();
  }

  TFormPtr Open(const TSavedForm::TExtra& Extra = {}, const std::string& Name = "MainForm") {
    return TFormPtr(new TSavedForm(Name, Key.get(), Extra));
  }
  // The values of a key: integers as their decimal text, strings quoted.
  static std::string Value(const std::string& Path, const std::string& Name) {
    TRegistry Registry;
    if (!Registry.OpenKey(Path, false) || !Registry.ValueExists(Name))
      return "missing";
    if (Registry.GetDataType(Name) == rdString)
      return '\'' + Registry.ReadString(Name) + '\'';
    return std::to_string(Registry.ReadInteger(Name));
  }
  static void Write(const std::string& Path, const std::string& Name, int Number) {
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(Path, true));
    Registry.WriteInteger(Name, Number);
  }
  static void Write(const std::string& Path, const std::string& Name, const std::string& Text) {
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(Path, true));
    Registry.WriteString(Name, Text);
  }
  // A first session that leaves the form at (40, 50, 700, 500) with a tree of
  // 300 pixels, FormTab active and the check box ticked.
  void FirstSession() {
    TFormPtr Form = Open();
    Form->Show();
    Form->SetBounds(40, 50, 700, 500);
    Form->Tree->SetWidth(300);
    Form->Pages->SetActivePage(Form->Pages->GetPage(1));
    Form->Check->SetChecked(true);
  }

  TestSupport::TScratchFolder Folder;
  TestSupport::TOwned<TRegistryKey> Key;
};

} // namespace

TEST_F(FormStateSaver, AFirstShowKeepsTheDesignAndTheStateComesBackAfterARestart) {
  {
    TFormPtr Form = Open();
    Form->Show();
    // Centred by its position mode on the 1280 x 1024 screen.
    ExpectCentred(*Form, 1280, 1024);
    EXPECT_EQ(Form->Tree->GetWidth(), 280);
    EXPECT_EQ(ActivePage(*Form), "EmptyTab");
    EXPECT_FALSE(Form->Check->GetChecked());
  }
  FirstSession();
  EXPECT_EQ(Value(FormSubKey, "Left"), "40");
  EXPECT_EQ(Value(FormSubKey, "Top"), "50");
  EXPECT_EQ(Value(FormSubKey, "Width"), "700");
  EXPECT_EQ(Value(FormSubKey, "Height"), "500");
  EXPECT_EQ(Value(FormSubKey, "Maximized"), "0");
  EXPECT_EQ(Value(SplitterSubKey, "ControlWidth"), "300");
  EXPECT_EQ(Value(FormKey, "EditPages"), "'FormTab'");
  EXPECT_EQ(Value(FormKey, "ViewIDsChk"), "1");
  EXPECT_EQ(Value(FormKey, "OKBtn"), "0");
  // Panels and pages have no saver; the saver itself neither.
  EXPECT_EQ(Value(FormKey, "EditPanel"), "missing");
  EXPECT_EQ(Value(FormKey, "FormTab"), "missing");

  TFormPtr Form = Open();
  EXPECT_EQ(Form->GetBoundsRect(), Bounds(40, 50, 700, 500));
  EXPECT_EQ(Form->GetPosition(), poDesigned);
  EXPECT_EQ(Form->Tree->GetWidth(), 300);
  EXPECT_EQ(ActivePage(*Form), "FormTab");
  EXPECT_TRUE(Form->Check->GetChecked());
  // Shown, the frame comes out of the client area: the outer size stays.
  Form->Show();
  EXPECT_EQ(Form->GetBoundsRect(), Bounds(40, 50, 700, 500));
  EXPECT_LE(Form->GetClientWidth(), 700);
}

TEST_F(FormStateSaver, PlacementIsKeptPerScreenSize) {
  FirstSession();
  int Left = 0;
  Testing::SetScreenSize(1024, 768);
  {
    TFormPtr Form = Open();
    EXPECT_EQ(Form->GetBoundsRect(), Bounds(0, 0, 640, 480));
    EXPECT_EQ(Form->GetPosition(), poScreenCenter);
    EXPECT_EQ(Form->Tree->GetWidth(), 280);
    // Pages and check boxes do not depend on the screen.
    EXPECT_EQ(ActivePage(*Form), "FormTab");
    EXPECT_TRUE(Form->Check->GetChecked());
    Form->Show();
    ExpectCentred(*Form, 1024, 768);
    Left = Form->GetLeft();
  }
  EXPECT_EQ(Value(std::string(FormKey) + "\\MainForm at 1024x768", "Left"), std::to_string(Left));
  EXPECT_EQ(Value(FormSubKey, "Left"), "40");
}

TEST_F(FormStateSaver, AMaximisedFormKeepsItsLastNormalBoundsAndComesBackMaximised) {
  FirstSession();
  {
    TFormPtr Form = Open();
    Form->Show();
    Form->SetWindowState(wsMaximized);
    ASSERT_EQ(Form->GetWindowState(), wsMaximized);
  }
  EXPECT_EQ(Value(FormSubKey, "Maximized"), "1");
  EXPECT_EQ(Value(FormSubKey, "Left"), "40");
  EXPECT_EQ(Value(FormSubKey, "Width"), "700");
  TFormPtr Form = Open();
  EXPECT_EQ(Form->GetBoundsRect(), Bounds(40, 50, 700, 500));
  EXPECT_EQ(Form->GetWindowState(), wsMaximized);
  Form->Show();
  EXPECT_TRUE(WidgetOf(Form.get())->isMaximized());
}

TEST_F(FormStateSaver, AFixedBorderKeepsOnlyItsPosition) {
  Write(FormSubKey, "Width", 900); // not read for a fixed border
  const auto Dialog = [](TSavedForm& Form) { Form.SetBorderStyle(bsDialog); };
  {
    TFormPtr Form = Open(Dialog);
    EXPECT_EQ(Form->GetWidth(), 640);
    Form->Show();
    Form->SetBounds(30, 40, 640, 480);
  }
  EXPECT_EQ(Value(FormSubKey, "Left"), "30");
  EXPECT_EQ(Value(FormSubKey, "Top"), "40");
  EXPECT_EQ(Value(FormSubKey, "Width"), "900");
  EXPECT_EQ(Value(FormSubKey, "Height"), "missing");
  EXPECT_EQ(Value(FormSubKey, "Maximized"), "missing");
}

TEST_F(FormStateSaver, ValuesOfAnotherTypeCountAsMissing) {
  Write(FormSubKey, "Left", "x");
  Write(FormSubKey, "Top", 77);
  Write(FormSubKey, "Width", 800);
  Write(FormSubKey, "Maximized", "1");
  Write(FormKey, "EditPages", 1);
  Write(FormKey, "ViewIDsChk", "1");
  Write(SplitterSubKey, "ControlWidth", "300");
  TFormPtr Form = Open();
  EXPECT_EQ(Form->GetBoundsRect(), Bounds(0, 77, 800, 480));
  EXPECT_EQ(Form->GetPosition(), poDesigned);
  EXPECT_EQ(Form->GetWindowState(), wsNormal);
  EXPECT_EQ(ActivePage(*Form), "EmptyTab");
  EXPECT_FALSE(Form->Check->GetChecked());
  EXPECT_EQ(Form->Tree->GetWidth(), 280);
}

// A damaged or hostile placement (a hand-edited file, a screen that went)
// brings the window back whole inside the work area, never off every screen,
// larger than it or of no size; a placement that fits stays as it was.
TEST_F(FormStateSaver, APlacementOffTheWorkAreaComesBackInsideIt) {
  constexpr int Huge = std::numeric_limits<int>::max();
  constexpr int Least = std::numeric_limits<int>::min();
  const TRect WorkArea = Bounds(0, 40, 1280, 944); // a panel above
  struct TCase {
    int Left, Top, Width, Height;
    TRect Expected;
  };
  const TCase Cases[] = {
      {40, 50, 700, 500, Bounds(40, 50, 700, 500)},
      {Huge, Huge, Huge, Huge, WorkArea},
      {Least, Least, 700, 500, Bounds(0, 40, 700, 500)},
      {5000, 3000, 700, 500, Bounds(580, 484, 700, 500)},
      {-5000, 100, 700, 500, Bounds(0, 100, 700, 500)},
      {1200, 900, 700, 500, Bounds(580, 484, 700, 500)},
      {Huge - 10, 100, 700, 500, Bounds(580, 100, 700, 500)},
      {40, 50, 2000, 300, Bounds(0, 50, 1280, 300)},
      // No size at all keeps the designed one (a width or height of 0 below).
      {40, 50, -500, 0, Bounds(40, 50, 0, 0)},
      {40, 50, Least, 500, Bounds(40, 50, 0, 500)},
  };
  Testing::SetWorkArea(WorkArea);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Left) + ", " + std::to_string(Case.Top) + ", " +
                 std::to_string(Case.Width) + ", " + std::to_string(Case.Height));
    Write(FormSubKey, "Left", Case.Left);
    Write(FormSubKey, "Top", Case.Top);
    Write(FormSubKey, "Width", Case.Width);
    Write(FormSubKey, "Height", Case.Height);
    TFormPtr Form = Open();
    Form->Show();
    const TRect Expected = Case.Expected;
    EXPECT_EQ(Form->GetLeft(), Expected.Left);
    EXPECT_EQ(Form->GetTop(), Expected.Top);
    // A size read as missing leaves the designed client area.
    if (Expected.Width() > 0)
      EXPECT_EQ(Form->GetWidth(), Expected.Width());
    else
      EXPECT_EQ(Form->GetClientWidth(), 640);
    if (Expected.Height() > 0)
      EXPECT_EQ(Form->GetHeight(), Expected.Height());
    else
      EXPECT_EQ(Form->GetClientHeight(), 480);
    const QRect Frame = WidgetOf(Form.get())->frameGeometry();
    EXPECT_EQ(Frame.topLeft(), QPoint(Form->GetLeft(), Form->GetTop()));
    EXPECT_EQ(Frame.size(), QSize(Form->GetWidth(), Form->GetHeight()));
    Form->Hide();
  }
}

// A fixed border keeps its designed size; only its position is brought in.
TEST_F(FormStateSaver, AFixedBorderOffTheWorkAreaIsMovedIn) {
  Write(FormSubKey, "Left", 99999);
  Write(FormSubKey, "Top", -99999);
  TFormPtr Form = Open([](TSavedForm& Form) { Form.SetBorderStyle(bsDialog); });
  EXPECT_EQ(Form->GetBoundsRect(), Bounds(1280 - 640, 0, 640, 480));
}

TEST_F(FormStateSaver, AStoredPageThatNoLongerExistsChangesNothing) {
  // Page names must match exactly.
  for (const char* Stored : {"OldTab", "formtab", ""}) {
    Write(FormKey, "EditPages", Stored);
    TFormPtr Form = Open();
    EXPECT_EQ(ActivePage(*Form), "EmptyTab") << Stored;
    Form->Saver->SetEnabled(false);
  }
}

// The saver's failures, as OnSaveError hears them.
struct TSaveFailures {
  std::vector<int> Errors;
  int Saves = 0;
  TSavedForm::TExtra Handlers() {
    return [this](TSavedForm& Form) {
      Form.Saver->OnSaveError = [this, &Form](TObject* Sender, const ERegistryException& E) {
        EXPECT_EQ(Sender, Form.Saver);
        Errors.push_back(E.GetSystemError());
      };
      Form.Saver->OnSave = [this](TObject*, TRegistry*) { ++Saves; };
    };
  }
};

TEST_F(FormStateSaver, ARegistryThatCannotBeUsedLeavesTheDesignAndTheFormStillGoes) {
  ASSERT_EQ(mkdir((Folder / "Registry.txt").c_str(), 0700), 0);
  TSaveFailures Failures;
  {
    TFormPtr Form = Open(Failures.Handlers());
    Form->Show();
    ExpectCentred(*Form, 1280, 1024);
    EXPECT_EQ(ActivePage(*Form), "EmptyTab");
    Form->Tree->SetWidth(310);
  }
  struct stat Status {};
  ASSERT_EQ(stat((Folder / "Registry.txt").c_str(), &Status), 0);
  EXPECT_TRUE(S_ISDIR(Status.st_mode));
  EXPECT_EQ(Failures.Errors, std::vector<int>{EISDIR});
  EXPECT_EQ(Failures.Saves, 0);
}

// A full disk or a folder without write permission: the writes stop at the
// first that fails, which OnSaveError hears once with the system's reason;
// what was stored stays, and the form still goes.
TEST_F(FormStateSaver, AStateThatCannotBeWrittenIsHeardOnceAndTheStoredOneStays) {
  FirstSession();
  TSaveFailures Failures;
  {
    TFormPtr Form = Open(Failures.Handlers());
    Form->Show();
    Form->SetBounds(60, 70, 720, 520);
    Form->Tree->SetWidth(320);
    Form->Pages->SetActivePage(Form->Pages->GetPage(0));
    const TestSupport::TReadOnlyFolder ReadOnly(Folder.Path());
    Form.reset();
  }
  EXPECT_EQ(Failures.Errors, std::vector<int>{EACCES});
  EXPECT_EQ(Failures.Saves, 0);
  EXPECT_EQ(Value(FormSubKey, "Left"), "40");
  EXPECT_EQ(Value(SplitterSubKey, "ControlWidth"), "300");
  EXPECT_EQ(Value(FormKey, "EditPages"), "'FormTab'");
}

TEST_F(FormStateSaver, ADisabledSaverOrOneWithoutKeyDoesNothing) {
  FirstSession();
  const std::string Before = TestSupport::ReadWholeFile(Folder / "Registry.txt");
  const std::vector<TSavedForm::TExtra> Extras = {
      [](TSavedForm& Form) { Form.Saver->SetEnabled(false); },
      [](TSavedForm& Form) { Form.Saver->SetKey(nullptr); },
  };
  for (const auto& Extra : Extras) {
    TFormPtr Form = Open(Extra);
    EXPECT_EQ(Form->GetBoundsRect(), Bounds(0, 0, 640, 480));
    EXPECT_EQ(ActivePage(*Form), "EmptyTab");
    Form->Pages->SetActivePage(Form->Pages->GetPage(0));
    Form.reset();
    EXPECT_EQ(TestSupport::ReadWholeFile(Folder / "Registry.txt"), Before);
  }
}

TEST_F(FormStateSaver, TheKeyComponentGoingFirstLeavesTheSaverWithoutKey) {
  TFormPtr Form = Open();
  Key.reset();
  EXPECT_EQ(Form->Saver->GetKey(), nullptr);
  Form->Pages->SetActivePage(Form->Pages->GetPage(0));
  Form.reset();
  EXPECT_EQ(Value(FormKey, "EditPages"), "missing");
}

TEST_F(FormStateSaver, LoadAndSaveRaiseTheirEventsAndOnCanSaveVetoes) {
  FirstSession();
  std::vector<std::string> Events;
  const auto Handlers = [&Events](TSavedForm& Form) {
    Form.Saver->OnLoad = [&Events, &Form](TObject* Sender, TRegistry* Registry) {
      EXPECT_EQ(Sender, Form.Saver);
      // The state is applied already.
      Events.push_back("Load " + Registry->GetCurrentPath() + " " +
                       std::to_string(Form.Tree->GetWidth()));
    };
    Form.Saver->OnSave = [&Events](TObject*, TRegistry* Registry) {
      Events.push_back("Save " + Registry->GetCurrentPath());
    };
    Form.Saver->OnCanSave = [&Events](TObject*, TComponent* Component, bool& CanSave) {
      EXPECT_TRUE(CanSave);
      Events.push_back(Component->GetName());
      if (Component->GetName() == "ViewIDsChk")
        CanSave = false;
    };
  };
  TFormPtr Form = Open(Handlers);
  EXPECT_EQ(Events, std::vector<std::string>{std::string("Load ") + FormKey + " 300"});
  Events.clear();
  Form->Check->SetChecked(false);
  Form->Pages->SetActivePage(Form->Pages->GetPage(0));
  Form.reset();
  EXPECT_EQ(Events,
            (std::vector<std::string>{"MainForm", "ProjectContentPanel", "Splitter", "EditPanel",
                                      "EditPages", "TextTab", "FormTab", "EmptyTab", "ViewIDsChk",
                                      "OKBtn", "FormStateSaver", std::string("Save ") + FormKey}));
  EXPECT_EQ(Value(FormKey, "EditPages"), "'TextTab'");
  EXPECT_EQ(Value(FormKey, "ViewIDsChk"), "1"); // vetoed: the old value stays
}

// Controls made after the saver go before it at the teardown, each with a
// removal notice to the saver: the state is written at the first, while
// every control still holds its value, and never again from the half-torn
// form.
TEST_F(FormStateSaver, ATeardownSavesOnceWhileEveryControlHoldsItsValue) {
  int Saves = 0;
  TFormPtr Form = Open([&Saves](TSavedForm& Form) {
    Create<TCheckBox>(&Form, "LateChk", &Form)->SetChecked(true);
    Create<TCheckBox>(&Form, "LaterChk", &Form)->SetChecked(true);
    Form.Saver->OnSave = [&Saves](TObject*, TRegistry*) { ++Saves; };
  });
  Form.reset();
  EXPECT_EQ(Saves, 1);
  EXPECT_EQ(Value(FormKey, "LateChk"), "1");
  EXPECT_EQ(Value(FormKey, "LaterChk"), "1");
}

TEST_F(FormStateSaver, MaximizedMaximisesTheFormBeforeTheStateIsApplied) {
  TFormPtr Form = Open([](TSavedForm& F) { F.Saver->SetMaximized(true); });
  EXPECT_EQ(Form->GetWindowState(), wsMaximized);
}

TEST_F(FormStateSaver, ASplitterFillingOrUnalignedStoresNothing) {
  for (TAlign Align : {alClient, alNone}) {
    {
      TFormPtr Form = Open([Align](TSavedForm& F) { F.Splitter->SetAlign(Align); });
    }
    EXPECT_EQ(Value(SplitterSubKey, "ControlWidth"), "missing") << Align;
    EXPECT_EQ(Value(SplitterSubKey, "ControlHeight"), "missing") << Align;
  }
}

// A damaged stored size of a splitter's control: one below nothing counts as
// missing, one wider than any work area is limited so that the splitter stays
// where a maximised window shows it; a size that could have been made stays.
TEST_F(FormStateSaver, ADamagedSplitterSizeKeepsTheSplitterReachable) {
  struct TCase {
    int Stored, Expected;
  };
  const TCase Cases[] = {
      {300, 300},   {0, 0}, // closed by a snap
      {1000, 1000},         // wider than the form, as a maximised window allows
      {-50, 280},   {std::numeric_limits<int>::min(), 280},
      {5000, 1275}, {std::numeric_limits<int>::max(), 1275},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Stored);
    Write(SplitterSubKey, "ControlWidth", Case.Stored);
    TFormPtr Form = Open();
    Form->Show();
    EXPECT_EQ(Form->Tree->GetWidth(), Case.Expected);
    EXPECT_EQ(Form->Splitter->GetLeft(), Case.Expected);
  }
}

namespace {

// Records which instance was asked to load a form.
std::vector<const void*> LoadingSavers;
class TRecordingSaver : public TComponentSaver {
public:
  TComponentClass GetClassType() const override { return &IsOfClass<TForm>; }
  void LoadComponent(TRegistry*, TComponent*) override { LoadingSavers.push_back(this); }
  void SaveComponent(TRegistry*, TComponent*) override {}
};

} // namespace

TEST_F(FormStateSaver, ASaverRegisteredTwiceIsThereTwiceAndTheFirstServes) {
  struct TRestore {
    ~TRestore() {
      TFormStateSaver::UnRegisterComponentSavers();
      TFormStateSaver::RegisterComponentSavers(
          {&SaverClass<TFormSaver>, &SaverClass<TButtonControlSaver>, &SaverClass<TSplitterSaver>,
           &SaverClass<TPageControlSaver>});
    }
  } Restore;
  TFormStateSaver::UnRegisterComponentSavers();
  TFormStateSaver::RegisterComponentSaver(&SaverClass<TRecordingSaver>);
  TFormStateSaver::RegisterComponentSaver(&SaverClass<TRecordingSaver>);
  // A form's state is loaded only where its key is there.
  Write(FormSubKey, "Left", 40);
  LoadingSavers.clear();
  {
    TFormPtr Form = Open();
    Form.reset();
  }
  ASSERT_EQ(LoadingSavers.size(), 1u);
  // A second form is served by the same first instance.
  TFormPtr Form = Open();
  ASSERT_EQ(LoadingSavers.size(), 2u);
  EXPECT_EQ(LoadingSavers[0], LoadingSavers[1]);
  EXPECT_EQ(TFormStateSaver::FindComponentSaver(Form.get()), LoadingSavers[0]);
  // Nothing else is handled: none of these savers knows page controls.
  EXPECT_EQ(TFormStateSaver::FindComponentSaver(Form->Pages), nullptr);
}

TEST_F(FormStateSaver, TheProgramsOwnRegistrationsChangeNoLookup) {
  TComponentSaver* Before = nullptr;
  TFormPtr Form = Open();
  Before = TFormStateSaver::FindComponentSaver(Form->Pages);
  ASSERT_NE(Before, nullptr);
  TFormStateSaver::RegisterComponentSavers(
      {&SaverClass<TFormSaver>, &SaverClass<TSplitterSaver>, &SaverClass<TPageControlSaver>});
  EXPECT_EQ(TFormStateSaver::FindComponentSaver(Form->Pages), Before);
  EXPECT_NE(TFormStateSaver::FindComponentSaver(Form->Check), nullptr);
  // The edit saver is not among the registered ones.
  auto* Edit = new TRichEdit(Form.get());
  EXPECT_EQ(TFormStateSaver::FindComponentSaver(Edit), nullptr);
}

TEST_F(FormStateSaver, TheEditSaverStoresTextsOnceRegistered) {
  struct TRestore {
    ~TRestore() {
      TFormStateSaver::UnRegisterComponentSavers();
      TFormStateSaver::RegisterComponentSavers(
          {&SaverClass<TFormSaver>, &SaverClass<TButtonControlSaver>, &SaverClass<TSplitterSaver>,
           &SaverClass<TPageControlSaver>});
    }
  } Restore;
  TFormStateSaver::RegisterComponentSaver(&SaverClass<TCustomEditSaver>);
  const auto WithEdits = [](TSavedForm& Form) {
    auto* Name = new TEdit(&Form);
    Name->SetName("NameEdit");
    Name->SetParent(&Form);
    auto* Memo = new TRichEdit(&Form);
    Memo->SetName("MemoEdit");
    Memo->SetParent(&Form);
  };
  {
    TFormPtr Form = Open(WithEdits);
    Testing::Find<TEdit>(Form.get(), "NameEdit")->SetText("a name");
    Testing::Find<TRichEdit>(Form.get(), "MemoEdit")->SetText("two\r\nlines");
  }
  EXPECT_EQ(Value(FormKey, "NameEdit"), "'a name'");
  EXPECT_EQ(Value(FormKey, "MemoEdit"), "'two\r\nlines'");
  TFormPtr Form = Open(WithEdits);
  EXPECT_EQ(Testing::Find<TEdit>(Form.get(), "NameEdit")->GetText(), "a name");
  EXPECT_EQ(Testing::Find<TRichEdit>(Form.get(), "MemoEdit")->GetText(), "two\r\nlines");
}

// Two running instances of a program, each a process of its own: one keeps
// the main window open while the other stores a dialog's state; what each
// stored is there for the next start.
TEST(FormStateSaverInstances, TwoInstancesKeepEachOthersValues) {
  TestSupport::TScratchFolder Folder;
  Platform::Testing::SetRegistryFolder(Folder.Path());
  int ToChild[2], ToParent[2];
  ASSERT_EQ(pipe(ToChild), 0);
  ASSERT_EQ(pipe(ToParent), 0);
  const auto Say = [](int Fd) { return write(Fd, "x", 1) == 1; };
  const auto Hear = [](int Fd) {
    char Byte;
    return read(Fd, &Byte, 1) == 1;
  };
  const pid_t Child = fork();
  ASSERT_NE(Child, -1);
  if (Child == 0) {
    // The first instance: its main window stays open until the other
    // instance has stored its dialog, then goes with its own state.
    bool Ok = true;
    {
      TApplication App;
      Testing::SetScreenSize(1280, 1024);
      TestSupport::TOwned<TRegistryKey> Key(new TRegistryKey(nullptr));
      Key->SetKey("Software\\Calmora\\Glossdesk\\");
      TestSupport::TOwned<TSavedForm> Main(new TSavedForm("MainForm", Key.get(), {}));
      Ok = Say(ToParent[1]) && Hear(ToChild[0]);
      Main->Tree->SetWidth(333);
      Main->Pages->SetActivePage(Main->Pages->GetPage(0));
      Main.reset();
    }
    Ok = Ok && Say(ToParent[1]);
    _exit(Ok ? 0 : 1);
  }
  ASSERT_TRUE(Hear(ToParent[0]));
  {
    // The second instance stores a dialog while the first is running.
    TApplication App;
    Testing::SetScreenSize(1280, 1024);
    TestSupport::TOwned<TRegistryKey> Key(new TRegistryKey(nullptr));
    Key->SetKey("Software\\Calmora\\Glossdesk\\");
    {
      TestSupport::TOwned<TSavedForm> Dialog(new TSavedForm("SelectTextLinkForm", Key.get(), {}));
      Dialog->Show();
      Dialog->SetBounds(11, 22, 333, 444);
    }
    ASSERT_TRUE(Say(ToChild[1]));
    ASSERT_TRUE(Hear(ToParent[0]));
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);

    // The next start of either finds both.
    TestSupport::TOwned<TSavedForm> Main(new TSavedForm("MainForm", Key.get(), {}));
    EXPECT_EQ(Main->Tree->GetWidth(), 333);
    EXPECT_EQ(ActivePage(*Main), "TextTab");
    TestSupport::TOwned<TSavedForm> Dialog(new TSavedForm("SelectTextLinkForm", Key.get(), {}));
    EXPECT_EQ(Dialog->GetBoundsRect(), Bounds(11, 22, 333, 444));
    Testing::ResetScreen();
  }
  Platform::Testing::SetRegistryFolder("");
}
