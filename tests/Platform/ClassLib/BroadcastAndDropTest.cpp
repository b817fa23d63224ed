/*
 * Tests registered window messages, broadcasts within this process and from another instance, and
 * files dropped on a form. The listening form records every message numbered 0xC000 or above and
 * the file list of each drop, then hands the message to the base form. The fixture points the
 * runtime folder at a scratch folder before the base setup and clears it after the base teardown.
 * Between those, it makes two listening forms and frees them in reverse order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ClassLib/Messages.h"
#include "Platform/ClassLib/ShellAPI.h"
#include "Platform/System/Instances.h"
#include "tests/support/GuiTest.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

using namespace ClassLib;
using TestSupport::TOtherProcess;
using TestSupport::TScratchFolder;

// A form that notes the messages it is sent and the files dropped on it.
class TListeningForm : public TForm {
public:
  explicit TListeningForm(TComponent* AOwner) : TForm(AOwner) {}
  std::vector<TMessage> Messages;
  std::vector<std::vector<std::string>> Drops;

protected:
  void WndMessage(TMessage& Message) override {
    if (Message.Msg == WM_DROPFILES) {
      std::vector<std::string> Files;
      const HDROP Drop = Message.WParam;
      for (unsigned Index = 0; Index < DragQueryFileCount(Drop); ++Index)
        Files.push_back(DragQueryFile(Drop, Index));
      // Asking for the index one past the last file must give an empty string, so every drop also
      // checks that bound.
      EXPECT_EQ(DragQueryFile(Drop, DragQueryFileCount(Drop)), "");
      Drops.push_back(Files);
    } else if (Message.Msg >= 0xC000)
      Messages.push_back(Message);
    // The base form still handles each message after it has been recorded.
    TForm::WndMessage(Message);
  }
};

// Each test runs in a runtime folder of its own, so that no other running
// program hears its broadcasts; the application listens there.
class BroadcastTest : public TestSupport::TGuiTest {
protected:
  void SetUp() override {
    // Set before the base SetUp and cleared only after the base TearDown, so the application's
    // whole run falls within the scratch folder.
    Platform::SetRuntimeFolder(Runtime.Path());
    TGuiTest::SetUp();
    First.reset(new TListeningForm(nullptr));
    Second.reset(new TListeningForm(nullptr));
  }
  void TearDown() override {
    Second.reset();
    First.reset();
    TGuiTest::TearDown();
    Platform::SetRuntimeFolder("");
  }
  TScratchFolder Runtime;
  TestSupport::TOwned<TListeningForm> First;
  TestSupport::TOwned<TListeningForm> Second;
};

TEST_F(BroadcastTest, RegisteredNamesGiveTheirMessageBackAndOthersNone) {
  const unsigned Msg = RegisterWindowMessage("Test_Broadcast_Name");
  // Names match whatever their case: the upper-case spelling returns the same number, and the name
  // given back is the spelling first registered.
  EXPECT_EQ(RegisterWindowMessage("TEST_BROADCAST_NAME"), Msg);
  EXPECT_EQ(GetRegisteredMessageName(Msg), "Test_Broadcast_Name");
  // A built-in message and a number never registered both give an empty name.
  EXPECT_EQ(GetRegisteredMessageName(WM_PAINT), "");
  EXPECT_EQ(GetRegisteredMessageName(0xFFFF), "");
}

TEST_F(BroadcastTest, EveryFormOfThisProcessHandlesItBeforeTheCallReturns) {
  const unsigned Msg = RegisterWindowMessage("Test_Broadcast_Here");
  // No message loop runs here, yet both forms must already have recorded the message with its
  // WParam and LParam.
  BroadcastMessage(Msg, 77, -5);
  for (TListeningForm* Form : {First.get(), Second.get()}) {
    ASSERT_EQ(Form->Messages.size(), 1u);
    EXPECT_EQ(Form->Messages[0].Msg, Msg);
    EXPECT_EQ(Form->Messages[0].WParam, 77u);
    EXPECT_EQ(Form->Messages[0].LParam, -5);
  }
}

TEST_F(BroadcastTest, AnotherInstancesBroadcastArrivesUnderThisProcesssNumber) {
  const unsigned Msg = RegisterWindowMessage("Test_Broadcast_There");
  TOtherProcess Other([] {
    // The other instance registers its names in another order.
    RegisterWindowMessage("Test_Broadcast_Something_Else");
    // Registering another name first means the other process need not give this name the same
    // number, so First receiving Msg shows that the broadcast is matched by its name.
    BroadcastMessage(RegisterWindowMessage("test_broadcast_there"), 1234, 0);
    return true;
  });
  ASSERT_TRUE(Other.BodySucceeded());
  // The other process has finished by now; this call takes in its broadcast, and each form must
  // then hold it once.
  ReceiveBroadcasts();
  ASSERT_EQ(First->Messages.size(), 1u);
  EXPECT_EQ(First->Messages[0].Msg, Msg);
  EXPECT_EQ(First->Messages[0].WParam, 1234u);
  EXPECT_EQ(Second->Messages.size(), 1u);
}

TEST_F(BroadcastTest, DroppedFilesReachTheFormInTheOrderDropped) {
  DragAcceptFiles(First.get(), true);
  // The files are given out of sorted order, so the check shows that the drop keeps the order
  // given.
  Testing::DropFiles(First.get(), {"/tmp/b.ctrprj", "/tmp/a.ctrprj", "/tmp/c.ctrprj"});
  ASSERT_EQ(First->Drops.size(), 1u);
  EXPECT_EQ(First->Drops[0],
            (std::vector<std::string>{"/tmp/b.ctrprj", "/tmp/a.ctrprj", "/tmp/c.ctrprj"}));
  // A null drop handle counts no files and gives an empty name.
  EXPECT_EQ(DragQueryFileCount(0), 0u);
  EXPECT_EQ(DragQueryFile(0, 0), "");
}

} // namespace
