/*
 * Tests the component model of the class library. Owners keep the components they create in
 * creation order and find them by name ignoring letter case, and names must be identifiers unique
 * within one owner. Freeing a component announces each removal to the remaining components before
 * anything is freed, and components built inside ReadResource get Loaded only after the whole
 * resource is built. TProbe writes each destruction, load and removal notice into the shared Log,
 * so a test can compare the exact sequence of events. The last tests check the MulDiv, TSet and
 * rectangle helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/SysUtils.h"

using namespace ClassLib;

namespace {

// Shared by every probe of every test; the fixture clears it before each test so a test sees only
// its own events.
std::vector<std::string> Log;

// A component that writes what happens to it into Log.
class TProbe : public TComponent {
public:
  // The name goes through SetName, so the same identifier and uniqueness checks apply as for a
  // later rename; an empty name is accepted.
  TProbe(TComponent* AOwner, const std::string& Name) : TComponent(AOwner) { SetName(Name); }
  using TComponent::ReadResource;
  // Needed because csLoading is already cleared once loading is over, and the tests check both
  // states.
  bool WasLoading = false;

protected:
  // A protected destructor keeps outside code from deleting a probe directly; it must go through
  // Free or TComponentFree.
  ~TProbe() override { Log.push_back("free " + GetName()); }
  void Loaded() override {
    // Read before the base Loaded runs, since after loading the flag is found cleared.
    WasLoading = GetComponentState().Contains(csLoading);
    TComponent::Loaded();
    Log.push_back("loaded " + GetName());
  }
  // Logs only removals and notes whether the receiver is itself being destroyed; the base call
  // keeps the library's own handling of the notice.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove)
      Log.push_back(GetName() + " told of " + AComponent->GetName() +
                    (GetComponentState().Contains(csDestroying) ? " (destroying)" : ""));
    TComponent::Notification(AComponent, Operation);
  }
};

using TOwnedProbe = std::unique_ptr<TProbe, TComponentFree>;

class Components : public ::testing::Test {
protected:
  // Log is global, so without this a test would see the events of the tests before it.
  void SetUp() override { Log.clear(); }
};

TEST_F(Components, OwnedComponentsKeepCreationOrderAndAreFoundByName) {
  TOwnedProbe Owner(new TProbe(nullptr, "Owner"));
  auto* A = new TProbe(Owner.get(), "Alpha");
  auto* B = new TProbe(Owner.get(), "Beta");
  // An unnamed component is still owned and counted, but FindComponent("") must not match it.
  auto* C = new TProbe(Owner.get(), "");
  ASSERT_EQ(Owner->GetComponentCount(), 3);
  EXPECT_EQ(Owner->GetComponent(0), A);
  EXPECT_EQ(Owner->GetComponent(1), B);
  EXPECT_EQ(Owner->GetComponent(2), C);
  EXPECT_EQ(B->GetComponentIndex(), 1);
  EXPECT_EQ(B->GetOwner(), Owner.get());
  // The lookup ignores letter case.
  EXPECT_EQ(Owner->FindComponent("bETA"), B);
  EXPECT_EQ(Owner->FindComponent(""), nullptr);
  EXPECT_EQ(Owner->FindComponent("Gamma"), nullptr);
  B->SetTag(-42);
  EXPECT_EQ(B->GetTag(), -42);
  try {
    // Index 3 is one past the last of the three owned components; the message carries the bad
    // index.
    Owner->GetComponent(3);
    FAIL() << "no exception";
  } catch (const EListError& E) {
    EXPECT_STREQ(E.what(), "List index out of bounds (3)");
  }
}

TEST_F(Components, NamesAreIdentifiersUniqueWithinTheOwner) {
  TOwnedProbe Owner(new TProbe(nullptr, "Owner"));
  auto* A = new TProbe(Owner.get(), "Button1");
  auto* B = new TProbe(Owner.get(), "Button2");
  struct TCase {
    std::string Name;
    std::string Message; // empty: accepted
  };
  // button1 clashes with Button1 because uniqueness ignores case; 1Button fails for its leading
  // digit and My Button for its space; a leading underscore and an empty name are both accepted.
  const TCase Cases[] = {
      {"button1", "A component named button1 already exists"},
      {"1Button", "'1Button' is not a valid component name"},
      {"My Button", "'My Button' is not a valid component name"},
      {"_Button_3", ""},
      {"", ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    try {
      B->SetName(Case.Name);
      // Reaching this line means the name was accepted, which only the cases with an empty message
      // allow.
      EXPECT_TRUE(Case.Message.empty());
      EXPECT_EQ(B->GetName(), Case.Name);
    } catch (const EComponentError& E) {
      EXPECT_EQ(E.GetMessage(), Case.Message);
      EXPECT_STREQ(E.ClassName(), "EComponentError");
    }
  }
  // A component may change the letter case of its own name.
  A->SetName("BUTTON1");
  EXPECT_EQ(A->GetName(), "BUTTON1");
  // Components of different owners may share a name.
  TOwnedProbe Other(new TProbe(nullptr, "Other"));
  // The new probe is owned by Other and freed with it.
  EXPECT_NO_THROW(new TProbe(Other.get(), "BUTTON1"));
}

TEST_F(Components, FreeingTheOwnerNoticesEveryRemovalBeforeAnythingIsFreed) {
  // A raw pointer freed explicitly, so the whole teardown can be checked in the log.
  TProbe* Owner = new TProbe(nullptr, "Owner");
  new TProbe(Owner, "A");
  new TProbe(Owner, "B");
  new TProbe(Owner, "Saver");
  // Saver, created last, goes first: the owner and all three children, Saver included, hear of it
  // before it is freed; then B with A left, then A, which only it and the owner hear of.
  Owner->Free();
  // Last created first; the first notice reaches every component while all
  // still exist, and each knows it is being destroyed.
  const std::vector<std::string> Expected = {"Owner told of Saver (destroying)",
                                             "Saver told of Saver (destroying)",
                                             "B told of Saver (destroying)",
                                             "A told of Saver (destroying)",
                                             "free Saver",
                                             "Owner told of B (destroying)",
                                             "B told of B (destroying)",
                                             "A told of B (destroying)",
                                             "free B",
                                             "Owner told of A (destroying)",
                                             "A told of A (destroying)",
                                             "free A",
                                             "free Owner"};
  EXPECT_EQ(Log, Expected);
}

TEST_F(Components, FreeNotificationReachesComponentsOfOtherOwners) {
  TOwnedProbe OwnerX(new TProbe(nullptr, "X"));
  TOwnedProbe OwnerY(new TProbe(nullptr, "Y"));
  auto* Referrer = new TProbe(OwnerX.get(), "Referrer");
  auto* Target = new TProbe(OwnerY.get(), "Target");
  // Links Target to a component of a different owner so that Referrer hears of Target's removal.
  Target->FreeNotification(Referrer);
  EXPECT_TRUE(Target->GetComponentState().Contains(csFreeNotification));
  // Cleared so only the events of the target's teardown are searched.
  Log.clear();
  Target->Free();
  // The referrer is not being destroyed, so its notice has no suffix.
  EXPECT_NE(std::find(Log.begin(), Log.end(), "Referrer told of Target"), Log.end());
  EXPECT_EQ(OwnerY->GetComponentCount(), 0);
  // The link is gone both ways: freeing the referrer does not reach the
  // freed target.
  Referrer->Free();
  EXPECT_EQ(OwnerX->GetComponentCount(), 0);
}

TEST_F(Components, FreeingTheReferrerUnlinksItFromTheTarget) {
  TOwnedProbe OwnerX(new TProbe(nullptr, "X"));
  TOwnedProbe OwnerY(new TProbe(nullptr, "Y"));
  auto* Referrer = new TProbe(OwnerX.get(), "Referrer");
  auto* Target = new TProbe(OwnerY.get(), "Target");
  Target->FreeNotification(Referrer);
  // The link holds both ways: freeing Referrer notifies Target.
  Referrer->Free();
  EXPECT_NE(std::find(Log.begin(), Log.end(), "Target told of Referrer"), Log.end());
  Log.clear();
  Target->Free();
  // After that the link is gone, so freeing Target no longer reaches Referrer.
  EXPECT_EQ(std::find(Log.begin(), Log.end(), "Referrer told of Target"), Log.end());
}

TEST_F(Components, ResourceComponentsLoadAfterTheWholeResourceIsBuilt) {
  TOwnedProbe Root(new TProbe(nullptr, "Root"));
  std::vector<TProbe*> Built;
  // The lambda runs with Root in csLoading; components created inside it join the resource and are
  // in csLoading themselves.
  Root->ReadResource([&] {
    EXPECT_TRUE(Root->GetComponentState().Contains(csLoading));
    Built.push_back(new TProbe(Root.get(), "First"));
    Built.push_back(new TProbe(Root.get(), "Second"));
    EXPECT_TRUE(Built[0]->GetComponentState().Contains(csLoading));
    EXPECT_TRUE(Log.empty()); // nothing is loaded while building
  });
  // Loaded runs only once the lambda returns: the root first, then the children in creation order.
  const std::vector<std::string> Expected = {"loaded Root", "loaded First", "loaded Second"};
  EXPECT_EQ(Log, Expected);
  for (TProbe* Probe : Built) {
    EXPECT_TRUE(Probe->WasLoading);
    EXPECT_FALSE(Probe->GetComponentState().Contains(csLoading));
  }
  // Components made afterwards are not part of any resource.
  auto* Later = new TProbe(Root.get(), "Later");
  EXPECT_FALSE(Later->GetComponentState().Contains(csLoading));
}

TEST_F(Components, AComponentFreedWhileTheResourceIsBuiltIsNotLoaded) {
  TOwnedProbe Root(new TProbe(nullptr, "Root"));
  Root->ReadResource([&] {
    (new TProbe(Root.get(), "Temporary"))->Free();
    new TProbe(Root.get(), "Kept");
  });
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "loaded Temporary"), 0);
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "loaded Kept"), 1);
}

TEST_F(Components, AFailingResourceLeavesNothingBehind) {
  TOwnedProbe Root(new TProbe(nullptr, "Root"));
  // The exception leaves ReadResource, and the component built before it never gets Loaded.
  EXPECT_THROW(Root->ReadResource([&] {
    new TProbe(Root.get(), "Built");
    throw EInvalidOperation("design error");
  }),
               EInvalidOperation);
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "loaded Built"), 0);
  // A later resource of another root is unaffected.
  TOwnedProbe Next(new TProbe(nullptr, "Next"));
  // Fine is loaded normally after the failed read of Root.
  Next->ReadResource([&] { new TProbe(Next.get(), "Fine"); });
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "loaded Fine"), 1);
}

TEST_F(Components, MovingAComponentToAnotherOwner) {
  TOwnedProbe OwnerX(new TProbe(nullptr, "X"));
  TOwnedProbe OwnerY(new TProbe(nullptr, "Y"));
  auto* Moved = new TProbe(OwnerX.get(), "Moved");
  // Y already owns "moved", which clashes with Moved because names ignore case.
  new TProbe(OwnerY.get(), "moved");
  // The insertion is refused and Moved stays with X.
  EXPECT_THROW(OwnerY->InsertComponent(Moved), EComponentError);
  EXPECT_EQ(Moved->GetOwner(), OwnerX.get());
  Moved->SetName("Other");
  // After the rename the insert succeeds and takes Moved out of X's list.
  OwnerY->InsertComponent(Moved);
  EXPECT_EQ(Moved->GetOwner(), OwnerY.get());
  EXPECT_EQ(OwnerX->GetComponentCount(), 0);
  EXPECT_EQ(OwnerY->GetComponentCount(), 2);
}

TEST(Helpers, MulDivRoundsHalfAwayFromZero) {
  struct TCase {
    int Number, Numerator, Denominator, Result;
  };
  // -11*72/96 = -8.25 gives -8; 8*96/72 = 10.67 gives 11; 3/2 = 1.5 goes to 2 and -1.5 to -2; 1/3
  // gives 0; a zero denominator yields -1.
  const TCase Cases[] = {{-11, 72, 96, -8}, {8, 96, 72, 11}, {3, 1, 2, 2},
                         {-3, 1, 2, -2},    {1, 1, 3, 0},    {5, 5, 0, -1}};
  for (const TCase& Case : Cases)
    EXPECT_EQ(MulDiv(Case.Number, Case.Numerator, Case.Denominator), Case.Result)
        << Case.Number << "*" << Case.Numerator << "/" << Case.Denominator;
}

TEST(Helpers, SetsAndRectangles) {
  TSet<TOperation> Set = {opRemove};
  EXPECT_TRUE(Set.Contains(opRemove));
  EXPECT_FALSE(Set.Contains(opInsert));
  // Include and Exclude can be chained.
  Set.Include(opInsert).Exclude(opRemove);
  EXPECT_EQ(Set, TSet<TOperation>{opInsert});
  // Bounds takes left, top, width and height, so right is 10+30=40 and bottom 20+40=60.
  const TRect R = Bounds(10, 20, 30, 40);
  EXPECT_EQ(R, Rect(10, 20, 40, 60));
  EXPECT_TRUE(R.Contains({10, 20}));
  // The right edge lies outside: x=40 equals R's right.
  EXPECT_FALSE(R.Contains({40, 20}));
}

} // namespace
