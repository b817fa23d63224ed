// Actions and action lists: execute and update handlers, the properties
// their clients show, radio groups, and the links that keep clients told.
#include "Platform/ClassLib/ActnList.h"

#include <algorithm>

#include "Platform/ClassLib/Dispatch_p.h"
#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

// --- TActionLink ------------------------------------------------------------------

TActionLink::TActionLink(std::function<void()> OnChange) : MOnChange(std::move(OnChange)) {}

// Removes this link from the action's list so that the action never keeps a pointer to a destroyed
// link.
TActionLink::~TActionLink() {
  SetAction(nullptr);
}

// An unchanged action returns without notifying; any real change, to null included, calls
// MOnChange, so a client also hears when its action goes away.
void TActionLink::SetAction(TBasicAction* Action) {
  if (Action == MAction)
    return;
  if (MAction != nullptr) {
    auto& Links = MAction->MLinks;
    Links.erase(std::remove(Links.begin(), Links.end(), this), Links.end());
  }
  MAction = Action;
  if (MAction != nullptr)
    MAction->MLinks.push_back(this);
  if (MOnChange)
    MOnChange();
}

// --- TBasicAction -----------------------------------------------------------------

TBasicAction::~TBasicAction() {
  DetachLinks();
}

// Links are let go while the component is still whole; the destructor's second call then finds the
// list empty.
void TBasicAction::BeforeDestruction() {
  DetachLinks();
  TComponent::BeforeDestruction();
}

void TBasicAction::DetachLinks() {
  // Each SetAction(nullptr) erases the link from MLinks, so the loop always shrinks the list and
  // ends.
  while (!MLinks.empty())
    MLinks.back()->SetAction(nullptr);
}

void TBasicAction::Changed() {
  // A copy is walked because a handler may attach or detach links; each link is checked against
  // the live list, so one detached by an earlier handler is not called.
  const std::vector<TActionLink*> Links = MLinks;
  for (TActionLink* Link : Links)
    if (std::find(MLinks.begin(), MLinks.end(), Link) != MLinks.end() && Link->MOnChange)
      Link->MOnChange();
}

bool TBasicAction::Execute() {
  return RaiseEvent(this, OnExecute, this);
}

bool TBasicAction::Update() {
  return RaiseEvent(this, OnUpdate, this);
}

// --- TContainedAction -------------------------------------------------------------

TContainedAction::~TContainedAction() {
  SetActionList(nullptr);
}

// Mirrors TActionLink::SetAction: the action leaves the old list and is appended to the new one,
// so GetIndex reflects the order of joining.
void TContainedAction::SetActionList(TActionList* Value) {
  if (Value == MActionList)
    return;
  if (MActionList != nullptr) {
    auto& Actions = MActionList->MActions;
    Actions.erase(std::remove(Actions.begin(), Actions.end(), this), Actions.end());
  }
  MActionList = Value;
  if (MActionList != nullptr)
    MActionList->MActions.push_back(this);
}

int TContainedAction::GetIndex() const {
  if (MActionList == nullptr)
    return -1;
  const auto& Actions = MActionList->MActions;
  const auto It = std::find(Actions.begin(), Actions.end(), this);
  return It == Actions.end() ? -1 : static_cast<int>(It - Actions.begin());
}

// --- TCustomAction ----------------------------------------------------------------

void TCustomAction::SetCaption(const std::string& Value) {
  if (Value == MCaption)
    return;
  MCaption = Value;
  Changed();
}

void TCustomAction::SetHint(const std::string& Value) {
  if (Value == MHint)
    return;
  MHint = Value;
  Changed();
}

void TCustomAction::SetShortCut(TShortCut Value) {
  if (Value == MShortCut)
    return;
  MShortCut = Value;
  Changed();
}

void TCustomAction::SetImageIndex(int Value) {
  if (Value == MImageIndex)
    return;
  MImageIndex = Value;
  Changed();
}

void TCustomAction::SetEnabled(bool Value) {
  if (Value == MEnabled)
    return;
  MEnabled = Value;
  Changed();
}

void TCustomAction::SetVisible(bool Value) {
  if (Value == MVisible)
    return;
  MVisible = Value;
  Changed();
}

namespace {

// The actions that share a radio group with Action: those of its action
// list, else those of its owner.
std::vector<TCustomAction*> GroupOf(TCustomAction* Action) {
  std::vector<TCustomAction*> Group;
  const auto Take = [&](TComponent* Candidate) {
    auto* Other = dynamic_cast<TCustomAction*>(Candidate);
    if (Other != nullptr && Other != Action && Other->GetGroupIndex() == Action->GetGroupIndex())
      Group.push_back(Other);
  };
  if (TActionList* List = Action->GetActionList()) {
    for (int I = 0; I < List->GetActionCount(); ++I)
      Take(List->GetAction(I));
  } else if (TComponent* Owner = Action->GetOwner()) {
    for (int I = 0; I < Owner->GetComponentCount(); ++I)
      if (auto* Other = dynamic_cast<TContainedAction*>(Owner->GetComponent(I));
          Other != nullptr && Other->GetActionList() == nullptr)
        Take(Other);
  }
  return Group;
}

} // namespace

void TCustomAction::SetChecked(bool Value) {
  if (Value == MChecked)
    return;
  MChecked = Value;
  // Each other member gets SetChecked(false), which does not recurse into the group, since Value
  // is false.
  if (Value && MGroupIndex > 0)
    for (TCustomAction* Other : GroupOf(this))
      Other->SetChecked(false);
  Changed();
}

void TCustomAction::SetGroupIndex(int Value) {
  if (Value == MGroupIndex)
    return;
  MGroupIndex = Value;
  // Joining a group whose member is checked leaves only one checked.
  if (MChecked && MGroupIndex > 0)
    for (TCustomAction* Other : GroupOf(this))
      Other->SetChecked(false);
  Changed();
}

// Update runs first so the update handler can disable the action before it is run. Example:
// actions A and B of group 1 with AutoCheck, A checked: executing B checks B and unchecks A;
// executing A again leaves it checked.
bool TCustomAction::Execute() {
  Update();
  if (!MEnabled)
    return false;
  if (MAutoCheck && !(MChecked && MGroupIndex > 0))
    SetChecked(!MChecked);
  return ExecuteEnabled();
}

bool TCustomAction::ExecuteEnabled() {
  return TBasicAction::Execute();
}

// --- TActionList ------------------------------------------------------------------

TActionList::~TActionList() {
  // Actions are only taken out of the list, not destroyed; each call removes one from MActions, so
  // the loop ends.
  while (!MActions.empty())
    MActions.back()->SetActionList(nullptr);
}

void TActionList::SetImages(TCustomImageList* Value) {
  MImages = Value;
}

TContainedAction* TActionList::GetAction(int Index) const {
  if (Index < 0 || Index >= GetActionCount())
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return MActions[static_cast<std::size_t>(Index)];
}

} // namespace ClassLib
