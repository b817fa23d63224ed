/*
 * Tests the Memory handles. A handle made from a new object owns it and deletes it when destroyed
 * or reassigned. Handles and const views copied from it share its cell, see null once the object
 * is gone, and fail an invariant on access. TItem's live count is zeroed in SetUp and checked in
 * TearDown, so each test sees exactly when an object dies and any leak or double deletion fails.
 * The later tests cover TShared, which deletes its object with its last copy, both when it wraps
 * an owning handle and when the assigned value lives inside the object being released.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Include/Cpp/Utils/ConstSafePointer.h"
#include "Include/Cpp/Utils/SafePointer.h"
#include "Include/Cpp/Utils/Shared.h"
#include "tests/support/FatalStandIn.h"

namespace {

// An object that counts its live instances, so a test sees exactly when it dies.
struct TItem {
  // Live instance count: every constructor raises it and the destructor lowers it, so a test must
  // end with all of its objects destroyed.
  static int Alive;
  int Value = 0;
  TItem() { ++Alive; }
  explicit TItem(int V) : Value(V) { ++Alive; }
  // Copies count too, so a temporary such as TItem(4) assigned through a handle balances the count
  // when it dies.
  TItem(const TItem& Other) : Value(Other.Value) { ++Alive; }
  TItem& operator=(const TItem&) = default;
  ~TItem() { --Alive; }
};
int TItem::Alive = 0;

// A base with a virtual destructor, deleted through the base handle.
struct TBase {
  virtual ~TBase() = default;
};
struct TDerived : TBase {
  TItem Member;
};

// A node that holds the next node by a handle inside itself.
struct TNode {
  TItem Item;
  // A non-owning copy of another node's handle, so that Head = Head->Next reads its right side
  // from inside the object the assignment deletes.
  Memory::TSafePointer<TNode> Next;
  Memory::TShared<TNode>* SharedNext = nullptr;
  // Releases one share of the next node when this node dies, so TShared assignment is tested with
  // its right side freed by the release.
  ~TNode() { delete SharedNext; }
};

class SafePointerTest : public ::testing::Test {
protected:
  void SetUp() override { TItem::Alive = 0; }
  void TearDown() override { EXPECT_EQ(TItem::Alive, 0) << "an object leaked or died twice"; }
};

using TItemPointer = Memory::TSafePointer<TItem>;
using TConstItemPointer = Memory::TConstSafePointer<TItem>;

} // namespace

TEST_F(SafePointerTest, CopyIsNotOwnerAndSeesTheOwnersDeletion) {
  // Owner lives on the heap so the test can destroy it at a chosen point while Copy stays alive.
  auto* Owner = new TItemPointer(new TItem(7));
  TItemPointer Copy(*Owner);
  {
    TItemPointer Temporary(Copy);
    EXPECT_EQ(Temporary->Value, 7);
  }
  EXPECT_EQ(TItem::Alive, 1) << "a destroyed copy must not delete the object";
  EXPECT_FALSE(Copy.IsNull());
  delete Owner;
  EXPECT_EQ(TItem::Alive, 0);
  EXPECT_TRUE(Copy.IsNull());
  // The cast discards the read value; the access itself must trip the invariant, through ->,
  // through * and through a const handle.
  EXPECT_INVARIANT(static_cast<void>(Copy->Value), "MValue->Value!=NULL",
                   "Trying to access an deallocated object.");
  EXPECT_INVARIANT(static_cast<void>(*Copy), "MValue->Value!=NULL",
                   "Trying to access an deallocated object.");
  const TItemPointer& ConstCopy = Copy;
  EXPECT_INVARIANT(static_cast<void>(ConstCopy->Value), "MValue->Value!=NULL",
                   "Trying to access an deallocated object.");
}

TEST_F(SafePointerTest, AccessFailuresNameTheFunctionAndModule) {
  // Empty and the view made from it hold nothing, so every access in Cases fails; the table checks
  // that the fatal report names the operator and the header module, without its extension.
  TItemPointer Empty;
  TConstItemPointer View(Empty);
  struct TCase {
    std::function<void()> Access;
    const char* Function;
    const char* Module;
  };
  const std::vector<TCase> Cases = {
      {[&] { (void)Empty->Value; }, "TSafePointer<T>::operator ->",
       "Include/Cpp/Utils/SafePointer"},
      {[&] { (void)(*Empty).Value; }, "TSafePointer<T>::operator *",
       "Include/Cpp/Utils/SafePointer"},
      {[&] { Empty = TItem(1); }, "TSafePointer<T>::operator =", "Include/Cpp/Utils/SafePointer"},
      {[&] { (void)View->Value; }, "TConstSafePointer<T>::operator ->",
       "Include/Cpp/Utils/ConstSafePointer"},
  };
  for (const TCase& Case : Cases) {
    EXPECT_FATAL(Case.Access());
    EXPECT_EQ(TestSupport::LastFatalCall().Function, Case.Function);
    EXPECT_EQ(TestSupport::LastFatalCall().File, Case.Module);
  }
  // The same assignment again, now checking the condition and message rather than the location.
  EXPECT_INVARIANT(Empty = TItem(1), "MValue->Value!=NULL",
                   "Trying to assign a value to an deallocated object.");
}

TEST_F(SafePointerTest, ConstViewSharesTheCellAndSeesTheDeletion) {
  auto* Owner = new TItemPointer(new TItem(3));
  // View and ViewCopy share the owner's cell, so deleting the owner makes both null without a
  // second deletion.
  TConstItemPointer View(*Owner);
  TConstItemPointer ViewCopy(View);
  EXPECT_EQ(View->Value, 3);
  delete Owner;
  EXPECT_EQ(TItem::Alive, 0);
  EXPECT_TRUE(ViewCopy.IsNull());
  EXPECT_INVARIANT(static_cast<void>(ViewCopy->Value), "MValue->Value!=NULL",
                   "Trying to access an deallocated object.");
}

TEST_F(SafePointerTest, CellOutlivesTheObjectUntilTheLastHandleOrViewGoes) {
  // Run under ASan: whichever handle goes last frees the cell, once.
  auto* Owner = new TItemPointer(new TItem);
  auto* Copy = new TItemPointer(*Owner);
  auto* View = new TConstItemPointer(*Copy);
  // The owner goes first and a const view goes last; the second half reverses this, with a copy
  // going first and the owner last.
  delete Owner;
  EXPECT_TRUE(Copy->IsNull());
  delete Copy;
  EXPECT_TRUE(View->IsNull());
  delete View;

  auto* First = new TItemPointer(new TItem);
  auto* Second = new TItemPointer(*First);
  delete Second;
  EXPECT_FALSE(First->IsNull());
  delete First;
}

TEST_F(SafePointerTest, AssignmentBetweenHandles) {
  TItemPointer Owner(new TItem(1));
  TItemPointer Copy(Owner);

  // Self-assignment, through a second name as a caller would, changes nothing.
  const TItemPointer& SameOwner = Owner;
  Owner = SameOwner;
  EXPECT_EQ(TItem::Alive, 1);
  EXPECT_EQ(Owner->Value, 1);

  // Assigning another handle to the owner deletes its object first; the old
  // copies see it.
  TItemPointer Other(new TItem(2));
  Owner = Other;
  EXPECT_EQ(TItem::Alive, 1);
  EXPECT_TRUE(Copy.IsNull());
  EXPECT_EQ(Owner->Value, 2);

  // The assigned handle is not an owner: destroying it leaves the object.
  {
    TItemPointer Assigned;
    Assigned = Other;
  }
  EXPECT_EQ(TItem::Alive, 1);
  // After Owner = Other, Owner no longer owns anything, so DeletePointer on it is fatal; item 2 is
  // freed when Other goes out of scope.
  EXPECT_FATAL(Owner.DeletePointer());
}

TEST_F(SafePointerTest, AssigningAHandleThatLivesInsideTheOwnersObject) {
  Memory::TSafePointer<TNode> Head(new TNode);
  Memory::TSafePointer<TNode> Tail(new TNode);
  Tail->Item.Value = 9;
  Head->Next = Tail; // a non-owning copy stored inside Head's object
  Head = Head->Next; // deletes Head's object, which holds the right side
  // Head's old node is gone and Tail's item remains, so the count is 1; Tail deletes that node at
  // the end while Head, not an owner, leaves it alone.
  EXPECT_EQ(Head->Item.Value, 9);
  EXPECT_EQ(TItem::Alive, 1);
}

TEST_F(SafePointerTest, SetPointerAndDeletePointerServeOneCellForAWholeRun) {
  // The cell starts empty, and Window shares it before any object exists.
  TItemPointer Project;
  TItemPointer Window(Project);
  EXPECT_TRUE(Window.IsNull());

  Project.SetPointer(new TItem(1));
  EXPECT_EQ(Window->Value, 1) << "every handle copied from the cell sees the new object";
  {
    TItem Refused(5);
    // A cell that already holds an object refuses a second one, and Project keeps item 1.
    EXPECT_INVARIANT(Project.SetPointer(&Refused), "MValue->Value==NULL",
                     "The pointer has already been set.");
  }
  EXPECT_EQ(Project->Value, 1);

  EXPECT_INVARIANT(Window.DeletePointer(), "MIsOwner", "Trying to delete unowned pointer.");
  Project.DeletePointer();
  EXPECT_EQ(TItem::Alive, 0);
  EXPECT_TRUE(Window.IsNull());
  Project.DeletePointer(); // empty cell: nothing
  Window.DeletePointer();  // empty cell: nothing, even for a non-owner

  // After DeletePointer the same cell takes a new object, Window sees it, and Project deletes it
  // at the end of the test.
  Project.SetPointer(new TItem(2));
  EXPECT_EQ(Window->Value, 2);
  EXPECT_EQ(TItem::Alive, 1);
}

TEST_F(SafePointerTest, NullObjectsAreRefused) {
  // A temporary built from nullptr fails the constructor's parameter check.
  EXPECT_INVARIANT(TItemPointer(nullptr), "InitialValue!=NULL", "Invalid parameter.");
  EXPECT_EQ(TestSupport::LastFatalCall().Function, "TSafePointer<T>::TSafePointer");
  TItemPointer Empty;
  EXPECT_INVARIANT(Empty.SetPointer(nullptr), "Value!=NULL", "Invalid parameter.");
  EXPECT_EQ(TestSupport::LastFatalCall().Function, "TSafePointer<T>::SetPointer");
  EXPECT_TRUE(Empty.IsNull());
}

TEST_F(SafePointerTest, AssigningAValueUsesTheObjectsOwnAssignment) {
  TItemPointer Owner(new TItem(1));
  TItemPointer Copy(Owner);
  TItem* const Before = &*Owner;
  // Assigning a value through a non-owning copy uses TItem's copy assignment on the shared object,
  // so its address stays the same and the temporary dies at once.
  Copy = TItem(4);
  EXPECT_EQ(&*Owner, Before) << "the handle keeps its object";
  EXPECT_EQ(Owner->Value, 4);
}

TEST_F(SafePointerTest, ObjectIsDeletedThroughItsVirtualDestructor) {
  {
    // Only TBase's virtual destructor reaches TDerived::Member, so Alive returning to 0 shows that
    // it ran.
    Memory::TSafePointer<TBase> Owner(new TDerived);
    EXPECT_EQ(TItem::Alive, 1);
  }
  EXPECT_EQ(TItem::Alive, 0);
}

TEST_F(SafePointerTest, SharedDeletesWithTheLastCopy) {
  {
    Memory::TShared<TItem> Default;
    EXPECT_EQ(Default->Value, 0) << "made without an argument it holds a fresh default object";
    // Trace: three shares of Default; erasing one leaves two; giving Other to Copies[0] leaves one
    // copy of Default; self-assignment must not free Other.
    std::vector<Memory::TShared<TItem>> Copies(3, Default);
    Copies.erase(Copies.begin());
    Memory::TShared<TItem> Other(new TItem(8));
    Copies[0] = Other; // releases one share of Default
    Copies[0] = Copies[0];
    EXPECT_EQ(TItem::Alive, 2);
    Copies.clear();
    EXPECT_EQ(TItem::Alive, 2) << "Default and Other still hold their objects";
    EXPECT_EQ((*Other).Value, 8);
  }
  EXPECT_EQ(TItem::Alive, 0);
}

TEST_F(SafePointerTest, SharedRefusesNullThroughTheAssertion) {
  // Unlike the handles, TShared reports null through the standard assert hook.
  EXPECT_FATAL(Memory::TShared<TItem>(nullptr));
  EXPECT_EQ(TestSupport::LastFatalCall().Hook, "_assert");
  EXPECT_EQ(TestSupport::LastFatalCall().Condition, "InitialValue!=NULL");
  EXPECT_EQ(TestSupport::LastFatalCall().File, "Include/Cpp/Utils/Shared");
}

TEST_F(SafePointerTest, SharedOfAnOwningHandleDeletesTheItemWithTheLastEntry) {
  // The containers' pattern: entries share one owning handle; callers keep copies.
  TItemPointer Seen;
  {
    // One owning handle is wrapped; push, swap and pop leave a single share, so destroying the
    // vector deletes the item and Seen, a non-owning copy, turns null.
    std::vector<Memory::TShared<TItemPointer>> Entries;
    Entries.emplace_back(new TItemPointer(new TItem(6)));
    Seen = *Entries[0];
    Entries.push_back(Entries[0]);
    std::swap(Entries[0], Entries[1]);
    Entries.pop_back();
    EXPECT_EQ(Seen->Value, 6);
  }
  EXPECT_TRUE(Seen.IsNull());
  EXPECT_EQ(TItem::Alive, 0);
}

TEST_F(SafePointerTest, SharedAssignmentFromInsideTheReleasedObject) {
  // Head's node holds a heap TShared of the next node. Assigning that to Head drops Head's node,
  // whose destructor deletes SharedNext, so the right side must be taken before the release.
  Memory::TShared<TNode> Head(new TNode);
  Head->SharedNext = new Memory::TShared<TNode>(new TNode);
  (*Head->SharedNext)->Item.Value = 3;
  Head = *Head->SharedNext; // the last share of Head's node holds the right side
  EXPECT_EQ(Head->Item.Value, 3);
  EXPECT_EQ(TItem::Alive, 1);
}

TEST_F(SafePointerTest, ConstViewAssignment) {
  TItemPointer A(new TItem(1));
  TItemPointer B(new TItem(2));
  TConstItemPointer View(A);
  TConstItemPointer Other;
  EXPECT_TRUE(Other.IsNull());
  // Views can be reassigned, including to themselves, and each keeps the object it was last given.
  Other = View;
  View = TConstItemPointer(B);
  const TConstItemPointer& SameView = View;
  View = SameView;
  EXPECT_EQ(Other->Value, 1);
  EXPECT_EQ(View->Value, 2);
}
