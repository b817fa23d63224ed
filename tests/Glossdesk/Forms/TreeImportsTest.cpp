// The imports on the nodes of the project tree, driven through the window's
// actions: when each is offered, and how the tree follows the model; and
// every file command onto the longest names.
#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Glossdesk/Forms/ProjectCommands.h"
#include "Glossdesk/Forms/ProjectFiles.h"
#include "Glossdesk/Forms/SelectExportLangGUI.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/TextListUtils.h"
#include "Include/Cpp/Utils/Progress.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"
#include "tests/Glossdesk/Forms/ProjectTreeFixture.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/LongNames.h"
#include "tests/support/MessageBoxRecorder.h"

namespace MainWindowTests {
namespace {

using namespace ClassLib;
using TestSupport::ReadWholeFile;
using TestSupport::WriteWholeFile;

std::string FormFile(const std::string& FormID, const std::vector<std::string>& Components) {
  std::string Text =
      "object " + FormID + ": T" + FormID + "\r\n  Caption = 'The " + FormID + "'\r\n";
  for (const std::string& Component : Components)
    Text += "  object " + Component + ": TButton\r\n    Caption = 'Press " + Component +
            "'\r\n  end\r\n";
  return Text + "end\r\n";
}

class TreeImports : public TProjectTreeTest {
protected:
  void SetUp() override {
    TProjectTreeTest::SetUp();
    OpenTreeProject();
  }
  // The first node of that kind in tree order; the second when Second.
  TTreeNode* First(int NodeKind, bool Second = false) const {
    for (TTreeNode* Node = Root(); Node != nullptr; Node = Node->GetNext())
      if (Node->GetData() != nullptr && Kind(Node) == NodeKind) {
        if (!Second)
          return Node;
        Second = false;
      }
    return nullptr;
  }
  void SelectAndIdle(TTreeNode* Node) {
    Select(Node);
    Testing::RunIdle();
  }
  TTreeNode* FormsNode() const { return First(Glossdesk::FORM_GROUP_NODE); }
  // The "Text Lists" node of the project's or a form's node.
  TTreeNode* TextLists(TTreeNode* Owner) const {
    for (int Index = 0; Index < Owner->GetCount(); ++Index)
      if (Kind(Owner->GetItem(Index)) == Glossdesk::TEXT_LIST_GROUP_NODE)
        return Owner->GetItem(Index);
    return nullptr;
  }
  TTreeNode* MainFormNode() const { return FormsNode()->GetItem(0); }
  // The texts of the children of Node.
  static std::vector<std::string> Children(TTreeNode* Node) {
    std::vector<std::string> Texts;
    for (int Index = 0; Index < Node->GetCount(); ++Index)
      Texts.push_back(Node->GetItem(Index)->GetText());
    return Texts;
  }
  // The component group of the form node.
  TTreeNode* Components(TTreeNode* FormNode) const {
    for (int Index = 0; Index < FormNode->GetCount(); ++Index)
      if (Kind(FormNode->GetItem(Index)) == Glossdesk::COMPONENT_GROUP_NODE)
        return FormNode->GetItem(Index);
    return nullptr;
  }
};

TEST_F(TreeImports, EachImportIsOfferedOnItsNodeOnly) {
  struct TCase {
    const char* Name;
    TTreeNode* Node;
    bool Forms, ExcludeLists, TextList;
  };
  TTreeNode* ProjectTextLists = TextLists(Root());
  TTreeNode* FormTextLists = TextLists(MainFormNode());
  ASSERT_NE(ProjectTextLists, nullptr);
  ASSERT_NE(FormTextLists, nullptr);
  const TCase Cases[] = {
      {"project", Root(), false, false, false},
      {"Forms", FormsNode(), true, false, false},
      {"a form", MainFormNode(), false, true, false},
      {"a component", First(Glossdesk::COMPONENT_NODE), false, false, false},
      {"the project's Text Lists", ProjectTextLists, false, false, true},
      {"a form's Text Lists", FormTextLists, false, false, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SelectAndIdle(Case.Node);
    EXPECT_EQ(Window->ImportFormsAction->GetEnabled(), Case.Forms);
    EXPECT_EQ(Window->ImportCommonFormsAction->GetEnabled(), Case.Forms);
    EXPECT_EQ(Window->ExportExcludeListAction->GetEnabled(), Case.ExcludeLists);
    EXPECT_EQ(Window->ImportExcludeListAction->GetEnabled(), Case.ExcludeLists);
    EXPECT_EQ(Window->ImportTextListAction->GetEnabled(), Case.TextList);
  }
}

// Three files, the second no form file: the others are placed, one warning
// names the second, and the "Forms" node ends expanded with the new form.
// A form that exists is rebuilt in place, and its first new component is
// selected.
TEST_F(TreeImports, ImportedFormsArePlacedInTheTree) {
  const std::string Main = Files + "/Main.dfm", Bad = Files + "/Bad.dfm",
                    Options = Files + "/Options.dfm";
  WriteWholeFile(Main,
                 FormFile("MainForm", {"OKButton", "CancelButton", "NameLabel", "HelpButton"}));
  WriteWholeFile(Bad, "no form at all");
  WriteWholeFile(Options, FormFile("OptionsForm", {"Apply"}));
  SelectAndIdle(FormsNode());
  Dialogs().Expect("Select forms to import", {Main, Bad, Options});
  Boxes->Expect("Import form failed", Utils::IDOK);
  Window->ImportFormsAction->Execute();
  EXPECT_EQ(Boxes->GetShown()[0].Text.rfind("Was unable to import the form '" + Bad + "'", 0), 0u);
  EXPECT_EQ(Children(FormsNode()).size(), 3u);
  EXPECT_TRUE(FormsNode()->GetExpanded());
  TTreeNode* MainComponents = Components(MainFormNode());
  ASSERT_NE(MainComponents, nullptr);
  ASSERT_EQ(MainComponents->GetCount(), 4);
  EXPECT_EQ(Window->ProjectView->GetSelected(), MainComponents->GetItem(3));
  EXPECT_EQ(Project()->FormCount(), 3);
  EXPECT_EQ(Project()->GetForm(2)->GetID(), "OptionsForm");
}

TEST_F(TreeImports, CommonFormsNeedTwoFiles) {
  const std::string One = Files + "/One.dfm";
  WriteWholeFile(One, FormFile("Dlg", {"Ok"}));
  SelectAndIdle(FormsNode());
  Dialogs().Expect("Select forms to import", {One}).ExpectCancel("Select forms to import");
  Boxes->Expect("Import Forms", "You must at least select two files.", Utils::IDOK);
  Window->ImportCommonFormsAction->Execute();
  EXPECT_EQ(Project()->FormCount(), 2);
}

TEST_F(TreeImports, AnExcludeListIsProposedUnderTheFormsIdentifier) {
  SelectAndIdle(MainFormNode());
  const std::string Path = Files + "/MainForm.excllst";
  Dialogs().Expect("Export Exclude List", {Path});
  Window->ExportExcludeListAction->Execute();
  EXPECT_EQ(Dialogs().GetShown()[0].FileName, "MainForm");
  EXPECT_EQ(ReadWholeFile(Path), "OKButton\r\nCancelButton\r\nNameLabel\r\n");

  // Held by another program: the warning, then the dialog again.
  FileUtils::TFile Holder(Path, FileUtils::TFile::OPEN_READ_WRITE, FileUtils::TFile::SHARE_NONE);
  TestSupport::TMessageBoxRecorder Recorder;
  Recorder.PressEnter = false;
  Recorder.Answer = Utils::IDYES;
  Dialogs().Expect("Export Exclude List", {Path}).ExpectCancel("Export Exclude List");
  Window->ExportExcludeListAction->Execute();
  ASSERT_EQ(Recorder.Boxes.size(), 2u);
  EXPECT_EQ(Recorder.Boxes[1].Text, "Was unable to overwrite the file '" + Path + "'.");
}

TEST_F(TreeImports, AnImportedExcludeListLeavesTheOtherComponentsInTheTree) {
  const std::string Path = Files + "/Some.excllst";
  WriteWholeFile(Path, " cancelbutton \r\nx\r\n\r\n");
  SelectAndIdle(MainFormNode());
  Dialogs().Expect("Import Exclude List", {Path});
  Window->ImportExcludeListAction->Execute();
  TTreeNode* MainComponents = Components(MainFormNode());
  ASSERT_NE(MainComponents, nullptr);
  ASSERT_EQ(MainComponents->GetCount(), 2);
  EXPECT_EQ(Project()->GetForm(0)->ComponentCount(), 2);
  EXPECT_EQ(Project()->GetForm(0)->GetComponent(1)->GetID(), "NameLabel");
}

TEST_F(TreeImports, AnImportedTextListIsSelectedUnderTheProjectsTextLists) {
  TTreeNode* Lists = TextLists(Root());
  ASSERT_NE(Lists, nullptr);
  const int Before = Lists->GetCount();
  const std::string Path = Files + "/Strings.xml";
  WriteWholeFile(Path, "<Root><Desc ID=\"Save\" Caption=\"Save the file\"/></Root>");
  SelectAndIdle(Lists);
  Dialogs().Expect("Import Text List", {Path});
  Window->ImportTextListAction->Execute();
  ASSERT_EQ(Lists->GetCount(), Before + 1);
  TTreeNode* Added = Lists->GetItem(Before);
  EXPECT_EQ(Window->ProjectView->GetSelected(), Added);
  EXPECT_TRUE(Added->GetExpanded());
  EXPECT_EQ(Project()->TextListCount(), 2);

  // A file the import refuses changes nothing.
  WriteWholeFile(Path, "<Root/>");
  SelectAndIdle(Lists);
  Dialogs().Expect("Import Text List", {Path});
  Boxes->Expect("Import Failed", Utils::IDOK);
  Window->ImportTextListAction->Execute();
  EXPECT_EQ(Lists->GetCount(), Before + 1);
  EXPECT_EQ(Project()->TextListCount(), 2);
}

// The imports only read their file: one that the user may not change (of
// another owner, on a read-only medium) is taken as any other.
TEST_F(TreeImports, ImportsTakeAFileTheUserMayNotChange) {
  const std::string Exclude = Files + "/Some.excllst";
  WriteWholeFile(Exclude, "CancelButton\r\n");
  const std::string List = Files + "/Strings.xml";
  WriteWholeFile(List, "<Root><Desc ID=\"Save\" Caption=\"Save the file\"/></Root>");
  for (const std::string& Path : {Exclude, List})
    fs::permissions(Path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TestSupport::TWithoutFilePermissionPrivileges AsAUser;
  SelectAndIdle(MainFormNode());
  Dialogs().Expect("Import Exclude List", {Exclude});
  Window->ImportExcludeListAction->Execute();
  EXPECT_EQ(Project()->GetForm(0)->ComponentCount(), 2);
  SelectAndIdle(TextLists(Root()));
  Dialogs().Expect("Import Text List", {List});
  Window->ImportTextListAction->Execute();
  EXPECT_EQ(Project()->TextListCount(), 2);
  EXPECT_EQ(Dialogs().GetShown().size(), 2u) << "no dialog asked again";
}

// What the screen shows while a command runs, in order: the cursor, the
// progress form coming and going, and the paintings of the main window
// while the work runs. At the work's first beat the window is marked for
// painting, as a window uncovered then would be.
class TBusyLog : public ClassLib::AScreenHook, public QObject {
public:
  explicit TBusyLog(QWidget* Window) : MWindow(Window) {
    ClassLib::AddScreenHook(this);
    Window->installEventFilter(this);
    MPrevious = Progress::SetHeartbeatHandler([this] {
      if (MProgressShown && !MMarked) {
        MMarked = true;
        MWindow->update();
      }
    });
  }
  ~TBusyLog() override {
    Progress::SetHeartbeatHandler(std::move(MPrevious));
    MWindow->removeEventFilter(this);
    ClassLib::RemoveScreenHook(this);
  }
  void CursorChanged(ClassLib::TCursor Cursor) override {
    Events.push_back(Cursor == ClassLib::crHourGlass ? "hourglass"
                     : Cursor == ClassLib::crDefault ? "default"
                                                     : "other cursor");
  }
  void FormVisibilityChanged(ClassLib::TCustomForm& Form, bool Visible) override {
    if (Form.GetName() != "ProgressForm")
      return;
    Events.push_back(Visible ? "progress shown" : "progress hidden");
    MProgressShown = Visible;
  }
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == MWindow && Event->type() == QEvent::Paint && MProgressShown && MMarked &&
        (Events.empty() || Events.back() != "painted"))
      Events.push_back("painted");
    return false;
  }
  std::vector<std::string> Events;

private:
  QWidget* MWindow;
  bool MProgressShown = false;
  bool MMarked = false;
  Progress::THeartbeatHandler MPrevious;
};

// Every command that can run long shows the progress form and keeps the
// window painted while it works, and the hourglass stands until its end,
// also where the command selects a node and its page is filled.
TEST_F(TreeImports, LongCommandsShowTheProgressFormAndKeepTheWindowPainted) {
  const auto Interval = Progress::GetHeartbeatInterval();
  Progress::SetHeartbeatInterval(std::chrono::microseconds(0));
  const std::string Main = Files + "/Main.dfm", Strings = Files + "/Strings.xml",
                    Exclude = Files + "/Some.excllst", Database = Files + "/Tree.cldb";
  WriteWholeFile(Main, FormFile("MainForm", {"OKButton", "CancelButton", "NameLabel", "More"}));
  WriteWholeFile(Strings, "<Root><Desc ID=\"Save\" Caption=\"Save the file\"/>"
                          "<Desc ID=\"Open\" Caption=\"Open a file\"/></Root>");
  WriteWholeFile(Exclude, "More\r\n");
  TTreeNode* ProjectTextLists = TextLists(Root());
  ASSERT_NE(ProjectTextLists, nullptr);
  struct TCase {
    const char* Name;
    TTreeNode* Selected;
    std::function<void()> Run;
  };
  const TCase Cases[] = {
      {"form import, the form's new component selected", FormsNode(),
       [&] {
         Dialogs().Expect("Select forms to import", {Main});
         Window->ImportFormsAction->Execute();
       }},
      {"exclude-list import", MainFormNode(),
       [&] {
         Dialogs().Expect("Import Exclude List", {Exclude});
         Window->ImportExcludeListAction->Execute();
       }},
      {"text-list import, the new list selected", ProjectTextLists,
       [&] {
         Dialogs().Expect("Import Text List", {Strings});
         Window->ImportTextListAction->Execute();
       }},
      {"language database export", nullptr,
       [&] {
         Dialogs().Expect("Export Language DB", {Database});
         Window->ExportLanguageDBAction->Execute();
       }},
      {"save", nullptr, [&] { ASSERT_TRUE(Window->SaveProject()); }},
      {"open", nullptr, [&] { Open(WriteTreeProject(Files + "/Other.ctrprj")); }},
  };
  const std::vector<std::string> Expected = {"hourglass", "progress shown", "painted",
                                             "progress hidden", "default"};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (Case.Selected != nullptr)
      SelectAndIdle(Case.Selected);
    App->ProcessMessages();
    TBusyLog Log(WidgetOf(Window));
    Case.Run();
    EXPECT_EQ(Log.Events, Expected);
  }
  Progress::SetHeartbeatInterval(Interval);
}

// Every command that writes or reads a file takes a name of the most bytes a
// name may have, whose part before its last dot leaves no room for another
// extension: the save onto such a project file (Ctrl+S), and, with such a
// name chosen, Save As, both exports, exclude lists both ways and every
// import, each through its action where the file dialog keeps the name as
// typed (it adds its extension to a name without a dot), and through its
// road below the window with every name. None shows a box, and each file
// is written or read whole.
TEST_F(TreeImports, EveryFileCommandTakesTheLongestNames) {
  const Glossdesk::TSharedProgress Progress{new Progress::TProgress};
  // Read back once the window lets go of them.
  std::vector<std::string> Saved;
  int Row = 0;
  for (const std::string& Name : TestSupport::LongestNames()) {
    SCOPED_TRACE(Name);
    const std::string Folder = MakeFolder(Files + "/" + std::to_string(++Row));
    // The file of one command, in a folder of its own.
    auto Target = [&](const std::string& Kind) {
      return MakeFolder(Folder + "/" + Kind) + "/" + Name;
    };
    const std::string Path = Target("project");
    Open(WriteTreeProject(Path));
    Project()->SetID("Demo");
    Window->SaveAction->Execute();
    EXPECT_FALSE(Project()->IsModified());
    Saved.push_back(Path);
    EXPECT_EQ(FilesStartingWith(Folder + "/project", ""), std::vector<std::string>{Name});

    // The roads below the window, as the commands take them.
    EXPECT_EQ(Glossdesk::ExportLanguageDBFile(*Project(), Target("database"), Progress),
              Glossdesk::TExportResult::WRITTEN);
    EXPECT_EQ(ReadWholeFile(Target("database")).substr(0, 4), "CLDB");
    const std::string Returned = Target("translators");
    EXPECT_EQ(Glossdesk::ExportTranslatorsFileTo("DE", *Project(), Returned, Progress),
              Glossdesk::TExportResult::WRITTEN);
    EXPECT_TRUE(Glossdesk::ImportTranslatorsFileFrom(*Project(), Returned, Progress));
    const std::string Exclude = Target("exclude");
    EXPECT_EQ(Glossdesk::WriteExcludeList(Exclude, Project()->GetForm(0)),
              Glossdesk::TExportResult::WRITTEN);
    EXPECT_EQ(ReadWholeFile(Exclude), "OKButton\r\nCancelButton\r\nNameLabel\r\n");
    WriteWholeFile(Exclude, "NameLabel\r\n");
    EXPECT_TRUE(Glossdesk::ImportExcludeList(Exclude, Project()->GetForm(0), Progress));
    EXPECT_EQ(Project()->GetForm(0)->ComponentCount(), 2);
    const std::string Form = Target("form");
    WriteWholeFile(Form, FormFile("LongForm", {"Ok"}));
    std::set<std::string> NewComponents;
    Glossdesk::ImportFormFiles(*Project(), NewComponents, {Form}, Progress, {});
    EXPECT_EQ(Project()->GetFormIndex("LongForm"), 2);
    const std::string Strings = Target("strings");
    WriteWholeFile(Strings, "<Root><Desc ID=\"Long\" Caption=\"A long one\"/></Root>");
    EXPECT_TRUE(Translation::TextListUtils::ImportTextList(*Project(), Strings));
    EXPECT_EQ(Project()->TextListCount(), 2);
    ASSERT_TRUE(Window->SaveProject());
    if (Name.find('.') == std::string::npos)
      continue;

    // Through the actions and their dialogs.
    Open(WriteTreeProject(Target("window")));
    Project()->SetID("Demo");
    const std::string SavedAs = Target("saved as");
    Dialogs().Expect("Save Translation Project", {SavedAs});
    Window->SaveAsAction->Execute();
    EXPECT_EQ(Project()->GetFileName().GetFileName(), SavedAs);
    Saved.push_back(SavedAs);
    Dialogs().Expect("Export Language DB", {Target("window database")});
    Window->ExportLanguageDBAction->Execute();
    EXPECT_EQ(ReadWholeFile(Target("window database")).substr(0, 4), "CLDB");
    Modals->Expect("SelectExportLangForm", [](TCustomForm& Form) {
      dynamic_cast<Glossdesk::TSelectExportLangForm&>(Form).OKBtn->Click();
    });
    const std::string WindowReturned = Target("window translators");
    Dialogs().Expect("Export Translator's File", {WindowReturned});
    Window->ExportTranslatorsFileAction->Execute();
    Dialogs().Expect("Import Translator's File", {WindowReturned});
    Boxes->Expect("Import Translator's File", "The file was successfully imported.", Utils::IDOK);
    Window->ImportTranslatorsFileAction->Execute();
    SelectAndIdle(MainFormNode());
    const std::string WindowExclude = Target("window exclude");
    Dialogs().Expect("Export Exclude List", {WindowExclude});
    Window->ExportExcludeListAction->Execute();
    EXPECT_EQ(ReadWholeFile(WindowExclude), "OKButton\r\nCancelButton\r\nNameLabel\r\n");
    WriteWholeFile(WindowExclude, "NameLabel\r\n");
    Dialogs().Expect("Import Exclude List", {WindowExclude});
    Window->ImportExcludeListAction->Execute();
    EXPECT_EQ(Project()->GetForm(0)->ComponentCount(), 2);
    SelectAndIdle(FormsNode());
    Dialogs().Expect("Select forms to import", {Form});
    Window->ImportFormsAction->Execute();
    EXPECT_EQ(Project()->GetFormIndex("LongForm"), 2);
    SelectAndIdle(TextLists(Root()));
    Dialogs().Expect("Import Text List", {Strings});
    Window->ImportTextListAction->Execute();
    EXPECT_EQ(Project()->TextListCount(), 2);
    EXPECT_EQ(Dialogs().GetPendingCount(), 0);
    EXPECT_EQ(Boxes->GetPendingCount(), 0);
    ASSERT_TRUE(Window->SaveProject());
  }
  Open(WriteTreeProject(Files + "/Last.ctrprj"));
  for (const std::string& Path : Saved)
    EXPECT_TRUE(Translation::TTranslationProject::VerifyCheckSum(Path)) << Path;
}

} // namespace
} // namespace MainWindowTests
