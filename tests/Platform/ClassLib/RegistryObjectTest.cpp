#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/Messages.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/System/Instances.h"
#include "Platform/System/Registry.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScratchFolder.h"

using namespace ClassLib;

namespace {

class RegistryObject : public ::testing::Test {
protected:
  void SetUp() override { Platform::Testing::SetRegistryFolder(Folder.Path()); }
  void TearDown() override { Platform::Testing::SetRegistryFolder(""); }

  TestSupport::TScratchFolder Folder;
};

} // namespace

TEST_F(RegistryObject, ValuesOfEachTypeRoundTripThroughANewObject) {
  {
    TRegistry Registry;
    EXPECT_FALSE(Registry.HasCurrentKey());
    ASSERT_TRUE(Registry.OpenKey("Software\\Firm\\App\\", true));
    EXPECT_EQ(Registry.GetCurrentPath(), "Software\\Firm\\App");
    Registry.WriteInteger("Width", -12);
    Registry.WriteBool("Maximized", true);
    Registry.WriteString("Page", "EditPages");
    Registry.WriteString("Empty", "");
  }
  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey("Software\\Firm\\App", false));
  EXPECT_EQ(Registry.ReadInteger("Width"), -12);
  EXPECT_TRUE(Registry.ReadBool("Maximized"));
  EXPECT_EQ(Registry.ReadInteger("Maximized"), 1);
  EXPECT_EQ(Registry.ReadString("Page"), "EditPages");
  EXPECT_TRUE(Registry.ValueExists("Empty"));
  EXPECT_EQ(Registry.GetDataType("Width"), rdInteger);
  EXPECT_EQ(Registry.GetDataType("Page"), rdString);
  EXPECT_EQ(Registry.GetDataType("Missing"), rdUnknown);
}

TEST_F(RegistryObject, RelativeKeysOpenBelowTheCurrentOneUntilItIsClosed) {
  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey("Software\\Firm\\", true));
  ASSERT_TRUE(Registry.OpenKey("Form at 800x600", true));
  EXPECT_EQ(Registry.GetCurrentPath(), "Software\\Firm\\Form at 800x600");
  EXPECT_TRUE(Registry.KeyExists("\\Software\\Firm"));
  ASSERT_TRUE(Registry.OpenKey("\\Software", false));
  EXPECT_EQ(Registry.GetCurrentPath(), "Software");
  Registry.CloseKey();
  EXPECT_FALSE(Registry.HasCurrentKey());
  EXPECT_TRUE(Registry.KeyExists("Software\\Firm\\Form at 800x600"));
  // A missing key opens only when it may be made; the current key stays.
  ASSERT_TRUE(Registry.OpenKey("Software", false));
  EXPECT_FALSE(Registry.OpenKey("Missing", false));
  EXPECT_EQ(Registry.GetCurrentPath(), "Software");
  EXPECT_TRUE(Registry.DeleteKey("Firm"));
  EXPECT_FALSE(Registry.KeyExists("Firm"));
}

TEST_F(RegistryObject, ReadsThatCannotBeMetRaise) {
  TRegistry Registry;
  EXPECT_THROW(Registry.WriteInteger("NoKey", 1), ERegistryException);
  ASSERT_TRUE(Registry.OpenKey("K", true));
  Registry.WriteString("Text", "abc");
  Registry.WriteInteger("Number", 7);
  const struct {
    const char* What;
    std::function<void()> Read;
    const char* Message;
  } Cases[] = {
      {"integer read as string", [&] { Registry.ReadString("Number"); },
       "Invalid data type for 'Number'"},
      {"string read as integer", [&] { Registry.ReadInteger("Text"); },
       "Invalid data type for 'Text'"},
      {"missing integer", [&] { Registry.ReadInteger("Missing"); },
       "Failed to get data for 'Missing'"},
      {"missing Boolean", [&] { Registry.ReadBool("Missing"); },
       "Failed to get data for 'Missing'"},
  };
  for (const auto& Case : Cases) {
    try {
      Case.Read();
      ADD_FAILURE() << Case.What << ": no exception";
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.GetMessage(), Case.Message) << Case.What;
      EXPECT_EQ(E.GetSystemError(), 0) << Case.What; // the caller's fault, not the system's
    }
  }
  EXPECT_EQ(Registry.ReadString("Missing"), ""); // a missing string reads as empty
  EXPECT_TRUE(Registry.DeleteValue("Text"));
  EXPECT_FALSE(Registry.ValueExists("Text"));
}

// Something in the settings file's place that is no file: nothing opens,
// nothing is written, and the failure names that path besides the system's
// reason, which says nothing that the user can act on.
TEST_F(RegistryObject, ARegistryThatCannotBeReadOpensNothingAndTakesNoWrite) {
  const std::string File = Folder / "Registry.txt";
  const struct {
    const char* What;
    int (*Make)(const char*);
    int Error;
  } Cases[] = {
      {"folder", [](const char* Path) { return mkdir(Path, 0700); }, EISDIR},
      {"pipe", [](const char* Path) { return mkfifo(Path, 0600); }, EINVAL},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    std::filesystem::remove_all(File);
    ASSERT_EQ(Case.Make(File.c_str()), 0);
    TRegistry Registry;
    EXPECT_FALSE(Registry.OpenKey("Software", true));
    EXPECT_FALSE(Registry.HasCurrentKey());
    EXPECT_FALSE(Registry.KeyExists("Software"));
    try {
      Registry.OpenKeyForWriting("Software");
      ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.GetMessage(), "Failed to open key 'Software'");
      EXPECT_EQ(E.GetSystemError(), Case.Error);
      EXPECT_EQ(E.GetNotAFile(), File);
    }
    // A write with no key open is the caller's fault.
    try {
      Registry.WriteString("Page", "x");
      ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.GetMessage(), "No key is open for 'Page'");
      EXPECT_EQ(E.GetSystemError(), 0);
    }
  }
}

TEST_F(RegistryObject, AChangeThatTheSystemRefusesFailsWithItsReasonAndChangesNothing) {
  {
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey("K", true));
    Registry.WriteString("Text", "abc");
  }
  const std::string Before = TestSupport::ReadWholeFile(Folder / "Registry.txt");
  // The one system error of each change, and its message where it raises.
  const struct {
    const char* What;
    std::function<void(TRegistry&)> Change;
    const char* Message;
    // The system's reason; 0 where the fault is the caller's.
    int Error = EACCES;
  } Cases[] = {
      {"string", [](TRegistry& R) { R.WriteString("Text", "new"); },
       "Failed to set data for 'Text'"},
      {"integer", [](TRegistry& R) { R.WriteInteger("Number", 1); },
       "Failed to set data for 'Number'"},
      {"Boolean", [](TRegistry& R) { R.WriteBool("Flag", true); }, "Failed to set data for 'Flag'"},
      {"value deleted", [](TRegistry& R) { EXPECT_FALSE(R.DeleteValue("Text")); }, nullptr},
      {"key deleted", [](TRegistry& R) { EXPECT_FALSE(R.DeleteKey("\\K")); }, nullptr},
      {"key made", [](TRegistry& R) { EXPECT_FALSE(R.OpenKey("New", true)); }, nullptr},
      {"key made to write", [](TRegistry& R) { R.OpenKeyForWriting("New"); },
       "Failed to open key 'New'"},
      {"write after a failed open",
       [](TRegistry& R) {
         R.CloseKey();
         EXPECT_FALSE(R.OpenKey("New", true));
         R.WriteString("Text", "new");
       },
       "No key is open for 'Text'", 0},
  };
  TRegistry Registry;
  {
    const TestSupport::TReadOnlyFolder ReadOnly(Folder.Path());
    for (const auto& Case : Cases) {
      SCOPED_TRACE(Case.What);
      ASSERT_TRUE(Registry.OpenKey("\\K", false)); // reading still works
      try {
        Case.Change(Registry);
        EXPECT_EQ(Case.Message, nullptr) << "no exception";
      } catch (const ERegistryException& E) {
        ASSERT_NE(Case.Message, nullptr) << E.GetMessage();
        EXPECT_EQ(E.GetMessage(), Case.Message);
        EXPECT_EQ(E.GetSystemError(), Case.Error);
        EXPECT_EQ(E.GetNotAFile(), "") << "a folder that takes no write is no such case";
      }
      EXPECT_EQ(TestSupport::ReadWholeFile(Folder / "Registry.txt"), Before);
    }
  }
}

TEST_F(RegistryObject, EveryOpenSeesWhatAnotherObjectWroteMeanwhile) {
  TRegistry First;
  TRegistry Second;
  ASSERT_TRUE(First.OpenKey("K", true));
  ASSERT_TRUE(Second.OpenKey("K", false));
  First.WriteInteger("A", 1);
  EXPECT_FALSE(Second.ValueExists("A")); // as read at its open
  Second.WriteInteger("B", 2);           // keeps A
  ASSERT_TRUE(First.OpenKey("\\K", false));
  EXPECT_EQ(First.ReadInteger("A"), 1);
  EXPECT_EQ(First.ReadInteger("B"), 2);
}

namespace {

// The registry's changes made by events: an action's, as a command's.
class RegistryInEvents : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    TGuiTest::SetUp();
    Platform::Testing::SetRegistryFolder(Folder.Path());
    SetRegistryFailureHandler(
        [this](const ERegistryException& E) { Failures.push_back(E.GetSystemError()); });
    SetRegistryDamageHandler([this](const std::string& Copy) { Kept.push_back(Copy); });
    Action.reset(new TAction(nullptr));
    Window.reset(new TForm(nullptr));
    Window->SetClientWidth(200);
    Window->SetClientHeight(100);
    Window->Show();
    Item = new TMenuItem(Window.get());
  }
  void TearDown() override {
    Window.reset();
    Action.reset();
    SetRegistryFailureHandler(nullptr);
    SetRegistryDamageHandler(nullptr);
    Platform::Testing::SetRegistryFolder("");
    TGuiTest::TearDown();
  }
  std::string File() const { return TestSupport::ReadWholeFile(Folder / "Registry.txt"); }
  static void Write(const std::string& Name, int Value) {
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey("\\K", true));
    Registry.WriteInteger(Name, Value);
  }
  static bool Stored(const std::string& Name) {
    TRegistry Registry;
    return Registry.OpenKey("\\K", false) && Registry.ValueExists(Name);
  }

  // The ways into a handler that open the dispatch's scope: each runs
  // Handler through its way, and lets the EAbort that leaves it go.
  struct TDoor {
    const char* Name;
    std::function<void(const std::function<void()>& Handler)> Run;
  };
  std::vector<TDoor> Doors() {
    return {
        {"an event raised",
         [this](const std::function<void()>& Handler) {
           Action->OnExecute = [Handler](TObject*) { Handler(); };
           try {
             Action->Execute();
           } catch (const EAbort&) {
           }
         }},
        {"code run as an event",
         [this](const std::function<void()>& Handler) { RunAsEvent(Action.get(), Handler); }},
        {"a key press",
         [this](const std::function<void()>& Handler) {
           Window->OnKeyDown = [Handler](TObject*, WORD&, TShiftState) { Handler(); };
           Testing::PressKey(Window.get(), 'K');
           Window->OnKeyDown = nullptr;
         }},
        {"a menu click",
         [this](const std::function<void()>& Handler) {
           Item->OnClick = [Handler](TObject*) { Handler(); };
           try {
             Item->Click();
           } catch (const EAbort&) {
           }
         }},
    };
  }

  TestSupport::TScratchFolder Folder;
  std::vector<int> Failures;
  std::vector<std::string> Kept;
  TestSupport::TOwned<TAction> Action;
  // A shown window for the keys, and a menu item of it.
  TestSupport::TOwned<TForm> Window;
  TMenuItem* Item = nullptr;
};

// Another running instance, as far as it hears this one's messages: its
// channel in a runtime folder of the test's.
class TOtherInstance {
public:
  TOtherInstance() {
    Platform::SetRuntimeFolder(MRuntime.Path());
    Platform::SetInstanceIdentity(Id);
    MChannel = Platform::OpenInstanceChannel("messages");
    Platform::SetInstanceIdentity(0);
  }
  ~TOtherInstance() {
    Platform::SetInstanceIdentity(Id);
    Platform::CloseInstanceChannel("messages", MChannel);
    Platform::SetInstanceIdentity(0);
    Platform::SetRuntimeFolder("");
  }
  TOtherInstance(const TOtherInstance&) = delete;
  TOtherInstance& operator=(const TOtherInstance&) = delete;

  bool Listens() const { return MChannel != -1; }
  // Whether a message has reached it since it last heard one.
  bool Heard() const {
    std::string Payload;
    return Platform::ReceiveFromInstanceChannel(MChannel, Payload);
  }

private:
  const std::uint64_t Id = Platform::GetInstanceIdentity() + 1;
  TestSupport::TScratchFolder MRuntime;
  int MChannel = -1;
};

} // namespace

// The changes of a command, and of the events it raises, go to the file
// together as the command ends; its reads see them before.
TEST_F(RegistryInEvents, ACommandsChangesReplaceTheFileOnceAsItEnds) {
  Write("Old", 1);
  const std::string Before = File();
  const long Replaced = Platform::Testing::RegistryReplacementCount();
  TestSupport::TOwned<TAction> Nested(new TAction(nullptr));
  Nested->OnExecute = [](TObject*) { Write("B", 2); };
  Action->OnExecute = [&](TObject*) {
    Write("A", 1);
    Nested->Execute();
    TRegistryBatch Batch;
    Write("C", 3);
    Batch.Commit();
    EXPECT_TRUE(Stored("A") && Stored("B") && Stored("C"));
    EXPECT_EQ(File(), Before);
  };
  EXPECT_TRUE(Action->Execute());
  EXPECT_EQ(Platform::Testing::RegistryReplacementCount() - Replaced, 1);
  Platform::TUserRegistry Reader;
  ASSERT_TRUE(Reader.OpenKey("K", false));
  EXPECT_EQ(Reader.ReadInteger("A"), 1);
  EXPECT_EQ(Reader.ReadInteger("B"), 2);
  EXPECT_EQ(Reader.ReadInteger("C"), 3);
  EXPECT_TRUE(Failures.empty());
}

// A command whose changes cannot be stored goes on; the failure handler
// hears the system's reason once, and the file stays as it was. A batch of
// its own outside any event raises it to its caller instead.
TEST_F(RegistryInEvents, AFailureIsHeardOnceWithItsReasonAndChangesNothing) {
  Write("Old", 1);
  const std::string Before = File();
  bool Ran = false;
  Action->OnExecute = [&](TObject*) {
    Write("A", 1);
    TRegistryBatch Batch;
    Write("B", 2);
    Batch.Commit(); // part of the command's: nothing raised here
    Ran = true;
  };
  {
    const TestSupport::TReadOnlyFolder ReadOnly(Folder.Path());
    EXPECT_TRUE(Action->Execute());
    EXPECT_TRUE(Ran);
    EXPECT_EQ(Failures, std::vector<int>{EACCES});
    try {
      TRegistryBatch Batch;
      Write("C", 3);
      Batch.Commit();
      ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.GetSystemError(), EACCES);
    }
  }
  EXPECT_EQ(Failures.size(), 1u);
  EXPECT_EQ(File(), Before);
  EXPECT_FALSE(Stored("A") || Stored("B") || Stored("C"));
}

// An event left by an exception, through every way into a handler, drops
// the changes made within it: its own, those of the events it raised and of
// a batch of its own that committed with them. What it stored before a
// dialog is written already and stays; an inner event opened before the
// dialog drops only what it stored after it, and the handler that catches
// its exception keeps its own changes.
TEST_F(RegistryInEvents, AnEventLeftByAnExceptionDropsItsChanges) {
  TestSupport::TOwned<TAction> Nested(new TAction(nullptr));
  TestSupport::TOwned<TForm> Dialog(new TForm(nullptr));
  Dialog->SetName("Dialog");
  const auto Failing = [&](const std::function<void()>& Handler) {
    Nested->OnExecute = [Handler](TObject*) {
      Handler();
      throw EAbort("a failed command");
    };
  };
  const auto Dialogue = [&] {
    Modals->Expect("Dialog", [](TCustomForm& Form) { Form.SetModalResult(mrOk); });
    Dialog->ShowModal();
  };
  const struct {
    const char* What;
    std::function<void()> Handler;
    // Of A, B and C, those in the file afterwards.
    std::vector<std::string> Stored;
  } Handlers[] = {
      {"a handler's own changes, an inner event's and a batch's",
       [&] {
         Write("A", 1);
         Nested->OnExecute = [](TObject*) { Write("B", 1); };
         Nested->Execute();
         TRegistryBatch Batch;
         Write("C", 1);
         Batch.Commit();
         throw EAbort("a failed command");
       },
       {}},
      {"an inner event whose exception the handler catches",
       [&] {
         Write("A", 1);
         Failing([] { Write("B", 1); });
         EXPECT_THROW(Nested->Execute(), EAbort);
         Write("C", 1);
       },
       {"A", "C"}},
      {"an inner event opened before a dialog and left after it",
       [&] {
         Write("A", 1);
         Failing([&] {
           Write("B", 1);
           Dialogue();
           Write("C", 1);
         });
         EXPECT_THROW(Nested->Execute(), EAbort);
       },
       {"A", "B"}},
      {"a handler left after a dialog",
       [&] {
         Write("A", 1);
         Dialogue();
         Write("B", 1);
         throw EAbort("a failed command");
       },
       {"A"}},
  };
  for (const TDoor& Door : Doors())
    for (const auto& Handler : Handlers) {
      SCOPED_TRACE(std::string(Door.Name) + ", " + Handler.What);
      TRegistry Registry;
      Registry.DeleteKey("\\K");
      Door.Run(Handler.Handler);
      std::vector<std::string> Stored;
      for (const char* Name : {"A", "B", "C"})
        if (RegistryInEvents::Stored(Name))
          Stored.push_back(Name);
      EXPECT_EQ(Stored, Handler.Stored);
    }
  EXPECT_TRUE(Failures.empty());
}

// Another instance hears a message sent within a command only once the
// command's changes are in the file, where it reads them.
TEST_F(RegistryInEvents, AMessageToOtherInstancesLeavesOnceTheCommandsChangesAreWritten) {
  const TOtherInstance Other;
  ASSERT_TRUE(Other.Listens());
  const unsigned Msg = RegisterWindowMessage("Test_Registry_Changed");
  Action->OnExecute = [&](TObject*) {
    Write("A", 1);
    BroadcastMessage(Msg, 5, 0);
    EXPECT_FALSE(Other.Heard()) << "sent too early";
  };
  Action->Execute();
  EXPECT_TRUE(Other.Heard());
  EXPECT_NE(File().find("A=int:1"), std::string::npos);
}

// Every way into a handler is one unit of work: what a handler stores, in
// the events that it raises too, replaces the file once, as its way in ends.
TEST_F(RegistryInEvents, EveryWayIntoAHandlerStoresItsChangesInOneReplacement) {
  TestSupport::TOwned<TAction> Nested(new TAction(nullptr));
  Nested->OnExecute = [](TObject*) { Write("B", 2); };
  const auto StoreTwice = [&] {
    Write("A", 1);
    Nested->Execute();
  };
  for (const TDoor& Door : Doors()) {
    SCOPED_TRACE(Door.Name);
    Write("A", 0);
    Write("B", 0);
    const long Replaced = Platform::Testing::RegistryReplacementCount();
    Door.Run(StoreTwice);
    EXPECT_EQ(Platform::Testing::RegistryReplacementCount() - Replaced, 1);
    EXPECT_NE(File().find("A=int:1"), std::string::npos);
    EXPECT_NE(File().find("B=int:2"), std::string::npos);
  }
  EXPECT_TRUE(Failures.empty());
}

// A dialog within a command: what the command stored before it is in the
// file while it is up, and another instance has heard of it; an event of
// the dialog's loop is written as it ends; the rest of the command is a
// batch of its own.
TEST_F(RegistryInEvents, WhatACommandStoredIsWrittenBeforeADialogAndTheRestAfter) {
  const TOtherInstance Other;
  ASSERT_TRUE(Other.Listens());
  const unsigned Msg = RegisterWindowMessage("Test_Registry_Changed");
  TestSupport::TOwned<TForm> Dialog(new TForm(nullptr));
  Dialog->SetName("Dialog");
  TestSupport::TOwned<TAction> InDialog(new TAction(nullptr));
  InDialog->OnExecute = [](TObject*) { Write("B", 2); };
  std::string AtDialog;
  bool Heard = false;
  long ReplacedAtDialog = 0;
  Modals->Expect("Dialog", [&](TCustomForm& Form) {
    AtDialog = File();
    ReplacedAtDialog = Platform::Testing::RegistryReplacementCount();
    Heard = Other.Heard();
    InDialog->Execute();
    Form.SetModalResult(mrOk);
  });
  std::string AfterDialog;
  Action->OnExecute = [&](TObject*) {
    Write("A", 1);
    BroadcastMessage(Msg, 5, 0);
    Dialog->ShowModal();
    AfterDialog = File();
    Write("C", 3);
  };
  const long Replaced = Platform::Testing::RegistryReplacementCount();
  Action->Execute();
  EXPECT_EQ(ReplacedAtDialog - Replaced, 1);
  EXPECT_NE(AtDialog.find("A=int:1"), std::string::npos);
  EXPECT_TRUE(Heard);
  EXPECT_NE(AfterDialog.find("B=int:2"), std::string::npos);
  EXPECT_EQ(AfterDialog.find("C="), std::string::npos);
  EXPECT_NE(File().find("C=int:3"), std::string::npos);
  EXPECT_EQ(Platform::Testing::RegistryReplacementCount() - Replaced, 3);
  EXPECT_TRUE(Failures.empty());
}

// A settings file that could not be read is written anew by the first
// change, its bytes kept beside it: the damage handler hears of the copy
// once, as that change ends, however it was made. Reading alone keeps no
// copy and tells nothing.
TEST_F(RegistryInEvents, ADamagedFileWrittenAnewIsToldWithItsKeptCopyOnce) {
  const std::string Copy = Folder / "Registry.damaged-1.txt";
  const struct {
    const char* Way;
    std::function<void()> Change;
  } Ways[] = {
      {"a write outside any batch", [] { Write("A", 1); }},
      {"a batch of its own",
       [&] {
         TRegistryBatch Batch;
         Write("A", 1);
         EXPECT_TRUE(Kept.empty()) << "heard before the batch's end";
         Batch.Commit();
       }},
      {"an event",
       [&] {
         Action->OnExecute = [&](TObject*) {
           Write("A", 1);
           EXPECT_TRUE(Kept.empty()) << "heard before the event's end";
         };
         Action->Execute();
       }},
      {"a dialog within an event",
       [&] {
         Modals->Expect("Dialog", [&](TCustomForm& Form) {
           EXPECT_EQ(Kept, std::vector<std::string>{Copy}) << "heard before the dialog";
           Form.SetModalResult(mrOk);
         });
         TestSupport::TOwned<TForm> Dialog(new TForm(nullptr));
         Dialog->SetName("Dialog");
         Action->OnExecute = [&](TObject*) {
           Write("A", 1);
           Dialog->ShowModal();
         };
         Action->Execute();
       }},
  };
  for (const auto& Way : Ways) {
    SCOPED_TRACE(Way.Way);
    std::filesystem::remove(Copy);
    TestSupport::WriteWholeFile(Folder / "Registry.txt", std::string("\x01\x02 not settings\n"));
    Kept.clear();
    EXPECT_FALSE(Stored("A"));
    EXPECT_TRUE(Kept.empty()) << "a read keeps nothing";
    Way.Change();
    EXPECT_EQ(Kept, std::vector<std::string>{Copy});
    EXPECT_EQ(TestSupport::ReadWholeFile(Copy), "\x01\x02 not settings\n");
    EXPECT_TRUE(Stored("A"));
    Write("B", 1);
    EXPECT_EQ(Kept.size(), 1u) << "the file written anew is sound";
  }
  EXPECT_TRUE(Failures.empty());
}

// The failure of an event's changes where the settings file is no file (a
// pipe): the handler hears the system's reason with the file's path.
TEST_F(RegistryInEvents, AFailureForSomethingThatIsNoFileNamesIt) {
  Write("Old", 1);
  std::vector<std::string> NotAFile;
  SetRegistryFailureHandler(
      [&](const ERegistryException& E) { NotAFile.push_back(E.GetNotAFile()); });
  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey("\\K", false));
  Action->OnExecute = [&](TObject*) {
    Registry.WriteInteger("A", 1);
    std::filesystem::remove(Folder / "Registry.txt");
    ASSERT_EQ(mkfifo((Folder / "Registry.txt").c_str(), 0600), 0);
  };
  Action->Execute();
  EXPECT_EQ(NotAFile, std::vector<std::string>{Folder / "Registry.txt"});
}

// The registry is the dispatch's work; a second registrant is refused, so
// that no service takes the events away from it unseen, and the registry's
// work goes on.
TEST_F(RegistryInEvents, ASecondWorkOfTheDispatchIsRefused) {
  static int Begun = 0;
  static const TDispatchWork Other{
      .Begin = [] { return static_cast<std::size_t>(++Begun); },
      .Drop = [](std::size_t) {},
      .End = [] {},
      .LoopStarts = [] {},
      .LoopEnds = [] {},
  };
  EXPECT_INVARIANT(SetDispatchWork(&Other), "DispatchWork == nullptr",
                   "the dispatch's work is registered once");
  Action->OnExecute = [](TObject*) { Write("A", 1); };
  const long Replaced = Platform::Testing::RegistryReplacementCount();
  Action->Execute();
  EXPECT_EQ(Begun, 0);
  EXPECT_EQ(Platform::Testing::RegistryReplacementCount() - Replaced, 1);
}
