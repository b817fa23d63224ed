/*
 * Lays out a panel's children in one row or column. AlignControls passes the client rectangle to
 * MakeLayout, and each subclass calls Stack for its own axis. Stack asks CanChangeSize, which is
 * decided by the marker panel classes and the OnCanChange events, which children keep their
 * extent. The remaining room is shared among the others by weight, which TRelativeSizePanel
 * supplies.
 */
#include "Controls/EqualSizers.h"

#include <algorithm>
#include <vector>

using namespace ClassLib;

namespace {

// Panels of the layout take no caption from their name.
void NoCaptionFromName(TControl* Control) {
  // This is a set difference, so every other style flag of the control is kept.
  Control->SetControlStyle(Control->GetControlStyle() - TControlStyle{csSetCaption});
}

} // namespace

// --- TEqualSizer ------------------------------------------------------------------

TEqualSizer::TEqualSizer(TComponent* AOwner) : TCustomPanel(AOwner) {
  NoCaptionFromName(this);
}

bool TEqualSizer::TakesPart(const TControl* Control) const {
  // At design time hidden children still take part, so the designer shows the whole layout.
  return Control->GetVisible() || GetComponentState().Contains(csDesigning);
}

int TEqualSizer::WeightOf(const TControl* Control) {
  if (const auto* Relative = dynamic_cast<const TRelativeSizePanel*>(Control))
    return Relative->GetRelativeSize();
  return 1;
}

int TEqualSizer::GetUnitCount() {
  int Units = 0;
  for (int I = 0; I < GetControlCount(); ++I) {
    TControl* Control = GetControl(I);
    if (TakesPart(Control) && CanChangeSize(Control))
      Units += WeightOf(Control);
  }
  return Units;
}

void TEqualSizer::AlignControls(TControl*, TRect& Rect) {
  AdjustClientRect(Rect);
  if (IsLoading())
    return;
  // Example: with 3 children, a client area 3 pixels or less in either direction skips the layout
  // and leaves the children where they were.
  if (GetControlCount() < Rect.Width() && GetControlCount() < Rect.Height())
    MakeLayout(Rect);
}

void TEqualSizer::Stack(const TRect& R, bool Vertical) {
  if (GetControlCount() == 0)
    return;
  const auto Extent = [Vertical](const TControl* C) {
    return Vertical ? C->GetHeight() : C->GetWidth();
  };
  const auto Start = [Vertical](const TControl* C) {
    return Vertical ? C->GetTop() : C->GetLeft();
  };
  int Available = Vertical ? R.Height() : R.Width();
  std::vector<TControl*> Work;
  for (int I = 0; I < GetControlCount(); ++I) {
    TControl* Control = GetControl(I);
    if (!TakesPart(Control))
      continue;
    if (!CanChangeSize(Control))
      Available -= Extent(Control);
    Work.push_back(Control);
  }
  if (Work.empty())
    return;
  // Children that keep their size and need more than there is leave the
  // others nothing, never less.
  Available = std::max(Available, 0);
  // stable_sort keeps the child order among children with the same start, so ties do not swap
  // between layouts.
  std::stable_sort(Work.begin(), Work.end(),
                   [&Start](const TControl* A, const TControl* B) { return Start(A) < Start(B); });
  TControl* Last = nullptr;
  // Scans from the end of the sorted list for the last resizable child.
  for (auto It = Work.rbegin(); It != Work.rend() && Last == nullptr; ++It)
    if (CanChangeSize(*It))
      Last = *It;
  const int Units = GetUnitCount();
  // Example: weights 1, 2 and 1 give 4 units, and with 103 pixels Unit is 25. The last child takes
  // 103 - 3*25 = 28, which absorbs the remainder.
  const int Unit = Units >= 1 ? Available / Units : 0;
  const int LastShare = Last != nullptr ? Available - (Units - WeightOf(Last)) * Unit : 0;
  int Position = Vertical ? R.Top : R.Left;
  for (TControl* Control : Work) {
    int Size;
    if (CanChangeSize(Control))
      Size = Control == Last ? LastShare : WeightOf(Control) * Unit;
    else
      Size = Extent(Control);
    if (Vertical)
      Control->SetBounds(R.Left, Position, R.Width(), Size);
    else
      Control->SetBounds(Position, R.Top, Size, R.Height());
    // A child that keeps its size may have taken another than it was given.
    Position += CanChangeSize(Control) ? Size : Extent(Control);
  }
}

// --- TVerticalEqualSizer, THorizontalEqualSizer -----------------------------------

TVerticalEqualSizer::TVerticalEqualSizer(TComponent* AOwner) : TEqualSizer(AOwner) {}

bool TVerticalEqualSizer::CanChangeSize(TControl* Control) {
  // The class check comes before the event, so a handler cannot make a TFixedHeightPanel
  // resizable.
  if (dynamic_cast<TFixedHeightPanel*>(Control) != nullptr)
    return false;
  bool Result = true;
  RaiseEvent(this, OnCanChangeHeight, this, Control, Result);
  return Result;
}

void TVerticalEqualSizer::MakeLayout(const TRect& Rect) {
  Stack(Rect, true);
}

THorizontalEqualSizer::THorizontalEqualSizer(TComponent* AOwner) : TEqualSizer(AOwner) {}

bool THorizontalEqualSizer::CanChangeSize(TControl* Control) {
  // The class check comes before the event, so a handler cannot make a TFixedWidthPanel resizable.
  if (dynamic_cast<TFixedWidthPanel*>(Control) != nullptr)
    return false;
  bool Result = true;
  RaiseEvent(this, OnCanChangeWidth, this, Control, Result);
  return Result;
}

void THorizontalEqualSizer::MakeLayout(const TRect& Rect) {
  Stack(Rect, false);
}

// --- Marker and weighted panels ---------------------------------------------------

TFixedHeightPanel::TFixedHeightPanel(TComponent* AOwner) : TPanel(AOwner) {
  NoCaptionFromName(this);
}

TFixedWidthPanel::TFixedWidthPanel(TComponent* AOwner) : TPanel(AOwner) {
  NoCaptionFromName(this);
}

TRelativeSizePanel::TRelativeSizePanel(TComponent* AOwner) : TPanel(AOwner) {
  NoCaptionFromName(this);
}

void TRelativeSizePanel::SetRelativeSize(int Value) {
  // A weight of at least 1 means a weighted child always gets a share of units.
  MRelativeSize = std::clamp(Value, 1, 1000);
}
