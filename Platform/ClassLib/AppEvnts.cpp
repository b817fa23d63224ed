#include "Platform/ClassLib/AppEvnts.h"

#include <algorithm>

namespace ClassLib {

namespace {

std::vector<TApplicationEvents*>& Registry() {
  static std::vector<TApplicationEvents*> List;
  return List;
}

} // namespace

TApplicationEvents::TApplicationEvents(TComponent* AOwner) : TComponent(AOwner) {
  Registry().push_back(this);
}

TApplicationEvents::~TApplicationEvents() {
  Leave();
}

void TApplicationEvents::BeforeDestruction() {
  // Freed within its own event it lives on to the event's end, but is asked
  // no more.
  Leave();
  TComponent::BeforeDestruction();
}

void TApplicationEvents::Leave() {
  auto& List = Registry();
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

bool TApplicationEvents::Dispatch(const std::function<void(TApplicationEvents&)>& Call) {
  MCancelDispatch = false;
  Call(*this);
  if (!IsApplicationEvents(this)) // freed by its own handler
    return false;
  const bool Cancelled = MCancelDispatch;
  MCancelDispatch = false;
  return Cancelled;
}

std::vector<TApplicationEvents*> ApplicationEventsList() {
  return Registry();
}

bool IsApplicationEvents(const TApplicationEvents* Component) {
  const auto& List = Registry();
  return std::find(List.begin(), List.end(), Component) != List.end();
}

} // namespace ClassLib
