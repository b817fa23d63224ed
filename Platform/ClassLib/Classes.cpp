#include "Platform/ClassLib/Classes.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "Include/Cpp/Errors/Require.h"
#include "Platform/ClassLib/Dispatch_p.h"
#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

int MulDiv(int Number, int Numerator, int Denominator) {
  if (Denominator == 0)
    return -1;
  const long long Product = static_cast<long long>(Number) * Numerator;
  long long Quotient = Product / Denominator;
  const long long Remainder = Product % Denominator;
  if (2 * std::llabs(Remainder) >= std::llabs(static_cast<long long>(Denominator)))
    Quotient += ((Product < 0) != (Denominator < 0)) ? -1 : 1;
  return static_cast<int>(Quotient);
}

namespace {

char AsciiUpper(char C) {
  return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
}

bool IsIdentStart(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_';
}

// The resources being built, innermost last. Components created while their
// owner is loading join the innermost one.
struct TResourceFrame {
  TComponent* Root;
  std::vector<TComponent*> Loaded;
};
std::vector<TResourceFrame*> ResourceFrames;

void Forget(TComponent* Component) {
  for (TResourceFrame* Frame : ResourceFrames)
    std::replace(Frame->Loaded.begin(), Frame->Loaded.end(), Component,
                 static_cast<TComponent*>(nullptr));
}

template <class T> void Erase(std::vector<T*>& List, T* Item) {
  List.erase(std::remove(List.begin(), List.end(), Item), List.end());
}

bool Holds(const std::vector<TComponent*>& List, TComponent* Item) {
  return std::find(List.begin(), List.end(), Item) != List.end();
}

} // namespace

bool SameText(const std::string& A, const std::string& B) {
  if (A.size() != B.size())
    return false;
  for (std::size_t I = 0; I < A.size(); ++I)
    if (AsciiUpper(A[I]) != AsciiUpper(B[I]))
      return false;
  return true;
}

bool IsValidIdent(const std::string& Name) {
  if (Name.empty() || !IsIdentStart(Name[0]))
    return false;
  return std::all_of(Name.begin() + 1, Name.end(),
                     [](char C) { return IsIdentStart(C) || (C >= '0' && C <= '9'); });
}

// --- TComponent ---------------------------------------------------------------

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner == nullptr)
    return;
  if (AOwner->MComponentState.Contains(csLoading) && !ResourceFrames.empty()) {
    MComponentState.Include(csLoading);
    ResourceFrames.back()->Loaded.push_back(this);
  }
  AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Reached without Free (a plain delete, or a constructor that threw): tear
  // down what is left at this level.
  if (!MTornDown)
    TearDown();
}

namespace {

// The work of the events dispatched (TDispatchWork), when a service has
// registered it.
const TDispatchWork* DispatchWork = nullptr;

// The components dispatching their own events, innermost last.
std::vector<const TComponent*> Dispatching;
// The components freed within one of their own events, or one of a
// component that they own, not yet deleted.
std::vector<TComponent*> Released;

bool IsDispatching(const TComponent* Component) {
  return std::find(Dispatching.begin(), Dispatching.end(), Component) != Dispatching.end();
}

// Whether Component or one that it owns dispatches an event: a form whose
// button is clicked, whose handler is the form's own.
bool HoldsDispatching(const TComponent* Component) {
  for (const TComponent* Each : Dispatching)
    for (const TComponent* Up = Each; Up != nullptr; Up = Up->GetOwner())
      if (Up == Component)
        return true;
  return false;
}

bool IsReleased(const TComponent* Component) {
  return std::find(Released.begin(), Released.end(), Component) != Released.end();
}

} // namespace

void TComponent::Free() {
  if (MFreeing) {
    // A component freed within an event is deleted here once every event
    // being dispatched is over: a nested loop (a message box that the
    // handler shows) does not end the handler that holds it.
    if (IsReleased(this) && Dispatching.empty()) {
      Released.erase(std::find(Released.begin(), Released.end(), this));
      delete this;
    }
    return;
  }
  MFreeing = true;
  ReleaseGuards();
  // Asked before the teardown takes the owned components out.
  const bool Held = HoldsDispatching(this);
  BeforeDestruction();
  if (Held || IsDispatching(this)) {
    Released.push_back(this);
    return;
  }
  delete this;
}

void DeleteReleasedComponents() {
  if (!Dispatching.empty())
    return; // the end of the outermost dispatch comes back here
  // Each one goes out of the list as it is deleted.
  const std::vector<TComponent*> Waiting = Released;
  for (TComponent* Component : Waiting)
    if (IsReleased(Component))
      Component->Free();
}

void AfterEvent(QObject* Context, std::function<void()> Call) {
  if (QCoreApplication::instance() == nullptr) {
    Call();
    return;
  }
  QTimer::singleShot(0, Context, std::move(Call));
}

void SetDispatchWork(const TDispatchWork* Work) {
  // A second registrant would silently take the first one's events away.
  REQUIRE(DispatchWork == nullptr, "DispatchWork == nullptr",
          "the dispatch's work is registered once", "SetDispatchWork");
  DispatchWork = Work;
}

TDispatchScope::TDispatchScope(TObject* Sender)
    : MComponent(dynamic_cast<TComponent*>(Sender)), MWork(DispatchWork),
      MMark(MWork != nullptr ? MWork->Begin() : 0), MExceptions(std::uncaught_exceptions()) {
  if (MComponent != nullptr)
    Dispatching.push_back(MComponent);
}

void TDispatchScope::Drop() {
  if (MWork != nullptr && !MEnded)
    MWork->Drop(MMark);
}

void TDispatchScope::End() {
  if (MEnded)
    return;
  MEnded = true;
  if (MWork != nullptr)
    MWork->End();
}

TDispatchScope::~TDispatchScope() {
  // Left by an exception, nothing of the scope's is left to finish, so the
  // end cannot fail. The scopes ended by returning call End before.
  if (std::uncaught_exceptions() > MExceptions)
    Drop();
  End();
  if (MComponent == nullptr)
    return;
  Dispatching.pop_back();
  if (Dispatching.empty() && !Released.empty())
    AfterEvent(QCoreApplication::instance(), DeleteReleasedComponents);
}

TNestedLoop::TNestedLoop() : MWork(DispatchWork) {
  if (MWork != nullptr)
    MWork->LoopStarts();
}

TNestedLoop::~TNestedLoop() {
  if (MWork != nullptr)
    MWork->LoopEnds();
}

void TComponent::BeforeDestruction() {
  TearDown();
}

bool IsSenderBeingFreed(const TObject* Sender) {
  const auto* Component = dynamic_cast<const TComponent*>(Sender);
  return Component != nullptr && Component->IsBeingFreed();
}

void TFreeGuardLink::Watch(TComponent* Component) {
  if (Component != nullptr && (Component->IsBeingFreed() || Component->IsTornDown()))
    Component = nullptr;
  if (Component == MComponent)
    return;
  if (MComponent != nullptr)
    Erase(MComponent->MGuards, this);
  MComponent = Component;
  if (MComponent != nullptr)
    MComponent->MGuards.push_back(this);
}

void TComponent::ReleaseGuards() {
  for (TFreeGuardLink* Guard : MGuards)
    Guard->MComponent = nullptr;
  MGuards.clear();
}

void TComponent::TearDown() {
  if (MTornDown)
    return;
  // Reached without Free, the guards learn it here.
  ReleaseGuards();
  Destroying();
  RemoveFreeNotifications();
  DestroyComponents();
  if (MOwner != nullptr)
    MOwner->RemoveComponent(this);
  Forget(this);
  MTornDown = true;
}

TComponent* TComponent::GetComponent(int Index) const {
  if (Index < 0 || Index >= GetComponentCount())
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return MComponents[static_cast<std::size_t>(Index)];
}

int TComponent::GetComponentIndex() const {
  if (MOwner == nullptr)
    return -1;
  const auto& List = MOwner->MComponents;
  const auto It = std::find(List.begin(), List.end(), this);
  return It == List.end() ? -1 : static_cast<int>(It - List.begin());
}

TComponent* TComponent::FindComponent(const std::string& Name) const {
  if (Name.empty())
    return nullptr;
  for (TComponent* Component : MComponents)
    if (SameText(Component->MName, Name))
      return Component;
  return nullptr;
}

void TComponent::SetName(const std::string& NewName) {
  if (MName == NewName)
    return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    CLASSLIB_RAISE(EComponentError, "'" + NewName + "' is not a valid component name");
  if (MOwner != nullptr)
    MOwner->ValidateRename(this, MName, NewName);
  else
    ValidateRename(nullptr, MName, NewName);
  MName = NewName;
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName,
                                const std::string& NewName) {
  if (AComponent != nullptr && !SameText(CurName, NewName) && AComponent->MOwner == this &&
      FindComponent(NewName) != nullptr)
    CLASSLIB_RAISE(EComponentError, "A component named " + NewName + " already exists");
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent->MOwner == this)
    return;
  // A named component joins only an owner that has no component of its name.
  if (FindComponent(AComponent->MName) != nullptr)
    CLASSLIB_RAISE(EComponentError, "A component named " + AComponent->MName + " already exists");
  if (AComponent->MOwner != nullptr)
    AComponent->MOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent->MOwner != this)
    return;
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  MComponents.push_back(AComponent);
  AComponent->MOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  Erase(MComponents, AComponent);
  AComponent->MOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this)
    return;
  if (MOwner == nullptr || AComponent->MOwner != MOwner) {
    if (!Holds(MFreeNotifies, AComponent))
      MFreeNotifies.push_back(AComponent);
    if (!Holds(AComponent->MFreeNotifies, this))
      AComponent->MFreeNotifies.push_back(this);
  }
  MComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr)
    return;
  Erase(MFreeNotifies, AComponent);
  Erase(AComponent->MFreeNotifies, this);
}

void TComponent::RemoveFreeNotifications() {
  while (!MFreeNotifies.empty()) {
    TComponent* Other = MFreeNotifies.back();
    RemoveFreeNotification(Other);
    Other->Notification(this, opRemove);
  }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove)
    RemoveFreeNotification(AComponent);
  // Passed on to every owned component, the one concerned included; handlers
  // may free components, so the list is walked by index and re-checked.
  for (std::size_t I = MComponents.size(); I > 0; --I) {
    if (I > MComponents.size())
      continue;
    MComponents[I - 1]->Notification(AComponent, Operation);
  }
}

void TComponent::Destroying() {
  if (MComponentState.Contains(csDestroying))
    return;
  MComponentState.Include(csDestroying);
  for (std::size_t I = 0; I < MComponents.size(); ++I)
    MComponents[I]->Destroying();
}

void TComponent::DestroyComponents() {
  while (!MComponents.empty()) {
    TComponent* Component = MComponents.back();
    RemoveComponent(Component);
    if (Component->MOwner == this) // a notice handler kept it; take it anyway
      Remove(Component);
    Component->Free();
  }
}

void TComponent::Loaded() {
  MComponentState.Exclude(csLoading);
}

void TComponent::ReadResource(const std::function<void()>& Build) {
  TResourceFrame Frame{this, {this}};
  MComponentState.Include(csLoading);
  ResourceFrames.push_back(&Frame);
  struct TPop {
    ~TPop() { ResourceFrames.pop_back(); }
  } Pop;
  Build();
  // Components created or freed by a Loaded handler are taken into account:
  // the list may grow, and freed entries are cleared.
  for (std::size_t I = 0; I < Frame.Loaded.size(); ++I)
    if (TComponent* Component = Frame.Loaded[I])
      Component->Loaded();
}

} // namespace ClassLib
