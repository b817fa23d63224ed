/*
 * Stores and restores component state for the form-state saver. Each saver recognises its class
 * through IsOfClass, then reads from or writes to a registry that the caller has opened at the
 * form key. Form and splitter savers go one level deeper, into a subkey from ComponentSubKey,
 * while the button, edit and page-control savers write one value named after the component. Reads
 * go through typed helpers that treat a value of the wrong type as missing. Form bounds and
 * splitter sizes are fitted to the monitors' work areas before they are applied.
 */
#include "Controls/Componentsavers.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/StdCtrls.h"

using namespace ClassLib;

// The unit's initialisation: the savers every form-state saver uses.
namespace {
// The lambda runs during static initialisation; the bool only gives it somewhere to run. The order
// matters because FindComponentSaver takes the first saver whose class matches.
[[maybe_unused]] const bool Registered = [] {
  TFormStateSaver::RegisterComponentSavers(
      {&SaverClass<TFormSaver>, &SaverClass<TButtonControlSaver>, &SaverClass<TSplitterSaver>,
       &SaverClass<TPageControlSaver>});
  return true;
}();
} // namespace

namespace {

// A value of the expected type; one of another type counts as missing.
std::optional<int> IntegerValue(const TRegistry* Registry, const std::string& Name) {
  // The type is checked first, so a value of another type under this name gives nullopt rather
  // than a read of the wrong kind.
  if (Registry->GetDataType(Name) != rdInteger)
    return std::nullopt;
  return Registry->ReadInteger(Name);
}

std::optional<std::string> StringValue(const TRegistry* Registry, const std::string& Name) {
  if (Registry->GetDataType(Name) != rdString)
    return std::nullopt;
  return Registry->ReadString(Name);
}

// A size: one of no pixels, or fewer, counts as missing.
std::optional<int> SizeValue(const TRegistry* Registry, const std::string& Name) {
  const std::optional<int> Size = IntegerValue(Registry, Name);
  // Example: a stored Width of 0 or -5 gives nullopt, so LoadComponent falls back to the form's
  // current width, while 640 passes through.
  return Size && *Size > 0 ? Size : std::nullopt;
}

// Window placement in wide numbers, so that stored values at the ends of the
// integer range add up without overflow.
struct TPlacement {
  long long Left, Top, Width, Height;
};

// The work area of the monitor that the placement overlaps most; the
// primary's when it overlaps none (its monitor went, or the values are
// damaged).
TRect WorkAreaOf(const TPlacement& P) {
  const std::vector<TRect> Areas = Screen->GetMonitorWorkAreas();
  // The first area stays the result when nothing overlaps, because Most only grows on a strictly
  // positive overlap.
  TRect Result = Areas.front();
  long long Most = 0;
  for (const TRect& Area : Areas) {
    // The smaller right edge minus the larger left edge; zero or less means no overlap across.
    // Example: a window spanning 100..900 against an area spanning 0..1920 gives 800.
    const long long Across =
        std::min<long long>(P.Left + P.Width, Area.Right) - std::max<long long>(P.Left, Area.Left);
    const long long Down =
        std::min<long long>(P.Top + P.Height, Area.Bottom) - std::max<long long>(P.Top, Area.Top);
    // On a tie the earlier area is kept, since only a strictly larger overlap replaces it.
    if (Across > 0 && Down > 0 && Across * Down > Most) {
      Most = Across * Down;
      Result = Area;
    }
  }
  return Result;
}

// The window comes back whole on a monitor's work area: no larger than it,
// and moved the least that puts it inside.
TPlacement InsideWorkArea(TPlacement P) {
  if (Screen == nullptr)
    return P;
  const TRect Area = WorkAreaOf(P);
  // An empty or inverted work area leaves the placement as stored, rather than shrinking the
  // window to nothing.
  if (Area.Width() <= 0 || Area.Height() <= 0)
    return P;
  // Size is limited before position, so Area.Right - Width is never below Area.Left and the clamp
  // bounds below are ordered.
  P.Width = std::min<long long>(P.Width, Area.Width());
  P.Height = std::min<long long>(P.Height, Area.Height());
  // Example: in an area spanning 0..1920, a width of 800 and a stored Left of 1500 give 1120,
  // which puts the right edge at 1920; a stored Left of -50 gives 0.
  P.Left = std::clamp<long long>(P.Left, Area.Left, Area.Right - P.Width);
  P.Top = std::clamp<long long>(P.Top, Area.Top, Area.Bottom - P.Height);
  return P;
}

// The most pixels a control may take across (Across) or down: no window is
// larger than the widest monitor's work area, less the splitter beside it.
std::optional<int> MostForControl(bool Across, int Splitter) {
  if (Screen == nullptr)
    return std::nullopt;
  int Most = 0;
  for (const TRect& Area : Screen->GetMonitorWorkAreas())
    Most = std::max(Most, Across ? Area.Width() : Area.Height());
  // Example: a widest area of 1920 and a 5-pixel splitter give 1915. A splitter wider than every
  // area gives 0. No areas, or areas of no size, give nullopt, and the stored size is then used
  // without a limit.
  return Most > 0 ? std::optional<int>(std::max(0, Most - Splitter)) : std::nullopt;
}

// A stored size of the control beside a splitter: one below nothing counts as
// missing, one larger than any window could show is limited, so that the
// splitter stays where the user can reach it.
std::optional<int> ControlSizeValue(const TRegistry* Registry, const std::string& Name, bool Across,
                                    int Splitter) {
  std::optional<int> Size = IntegerValue(Registry, Name);
  // Zero is kept here, unlike in SizeValue, so a control collapsed beside its splitter comes back
  // collapsed.
  if (!Size || *Size < 0)
    return std::nullopt;
  if (const std::optional<int> Most = MostForControl(Across, Splitter))
    Size = std::min(*Size, *Most);
  return Size;
}

bool IsSizeable(const TCustomForm* Form) {
  // Only these two border styles let the user resize the form, so only they store or restore
  // Width, Height and Maximized.
  return Form->GetBorderStyle() == bsSizeable || Form->GetBorderStyle() == bsSizeToolWin;
}

} // namespace

std::string ComponentSubKey(const TComponent* Component) {
  // Without a Screen the name ends in 0x0. Example: a form named MainForm on a 1920 by 1080 screen
  // gets the subkey "MainForm at 1920x1080".
  const int Width = Screen != nullptr ? Screen->GetWidth() : 0;
  const int Height = Screen != nullptr ? Screen->GetHeight() : 0;
  return Component->GetName() + " at " + std::to_string(Width) + "x" + std::to_string(Height);
}

// --- TFormSaver -------------------------------------------------------------------

TComponentClass TFormSaver::GetClassType() const {
  return &IsOfClass<TForm>;
}

void TFormSaver::LoadComponent(TRegistry* Registry, TComponent* Component) {
  auto* Form = dynamic_cast<TCustomForm*>(Component);
  const std::string SubKey = ComponentSubKey(Component);
  // A form with no subkey for this screen size keeps its designed placement untouched.
  if (Form == nullptr || !Registry->KeyExists(SubKey) || !Registry->OpenKey(SubKey, false))
    return;
  const bool Sizeable = IsSizeable(Form);
  const std::optional<int> Left = IntegerValue(Registry, "Left");
  const std::optional<int> Top = IntegerValue(Registry, "Top");
  // For a fixed-size form, stored sizes are ignored even when present, so the designed size always
  // wins.
  const std::optional<int> Width = Sizeable ? SizeValue(Registry, "Width") : std::nullopt;
  const std::optional<int> Height = Sizeable ? SizeValue(Registry, "Height") : std::nullopt;
  // Any one stored value is enough; the missing ones are filled from the form's current bounds
  // before the placement is fitted.
  if (Left || Top || Width || Height) {
    const TPlacement Placement =
        InsideWorkArea({Left.value_or(Form->GetLeft()), Top.value_or(Form->GetTop()),
                        Width.value_or(Form->GetWidth()), Height.value_or(Form->GetHeight())});
    // The casts keep the values: the placement comes back either as the int inputs unchanged or
    // clamped into int work-area bounds.
    Form->SetBounds(static_cast<int>(Placement.Left), static_cast<int>(Placement.Top),
                    static_cast<int>(Placement.Width), static_cast<int>(Placement.Height));
    // Placed where it was: the class library no longer centres it.
    Form->SetPosition(poDesigned);
  }
  // Read as an integer; any nonzero value maximises the form, and 0 restores the normal state.
  if (Sizeable)
    if (const std::optional<int> Maximized = IntegerValue(Registry, "Maximized"))
      Form->SetWindowState(*Maximized != 0 ? wsMaximized : wsNormal);
}

void TFormSaver::SaveComponent(TRegistry* Registry, TComponent* Component) {
  auto* Form = dynamic_cast<TCustomForm*>(Component);
  if (Form == nullptr)
    return;
  // The subkey carries the current screen size, so saving at one screen size leaves another size's
  // placement untouched.
  Registry->OpenKeyForWriting(ComponentSubKey(Component));
  const bool Sizeable = IsSizeable(Form);
  if (Form->GetWindowState() == wsNormal) {
    Registry->WriteInteger("Left", Form->GetLeft());
    Registry->WriteInteger("Top", Form->GetTop());
    if (Sizeable) {
      Registry->WriteInteger("Width", Form->GetWidth());
      Registry->WriteInteger("Height", Form->GetHeight());
    }
  }
  if (Sizeable)
    Registry->WriteBool("Maximized", Form->GetWindowState() == wsMaximized);
}

// --- TButtonControlSaver ----------------------------------------------------------

TComponentClass TButtonControlSaver::GetClassType() const {
  return &IsOfClass<TButtonControl>;
}

void TButtonControlSaver::LoadComponent(TRegistry* Registry, TComponent* Component) {
  // A missing value, or one of another type, leaves the designed checked state; any nonzero value
  // checks the control.
  if (auto* Button = dynamic_cast<TButtonControl*>(Component))
    if (const std::optional<int> Checked = IntegerValue(Registry, Component->GetName()))
      Button->SetChecked(*Checked != 0);
}

void TButtonControlSaver::SaveComponent(TRegistry* Registry, TComponent* Component) {
  if (auto* Button = dynamic_cast<TButtonControl*>(Component))
    Registry->WriteBool(Component->GetName(), Button->GetChecked());
}

// --- TCustomEditSaver -------------------------------------------------------------

TComponentClass TCustomEditSaver::GetClassType() const {
  return &IsOfClass<TCustomEdit>;
}

void TCustomEditSaver::LoadComponent(TRegistry* Registry, TComponent* Component) {
  if (auto* Edit = dynamic_cast<TCustomEdit*>(Component))
    if (const std::optional<std::string> Text = StringValue(Registry, Component->GetName()))
      Edit->SetText(*Text);
}

void TCustomEditSaver::SaveComponent(TRegistry* Registry, TComponent* Component) {
  if (auto* Edit = dynamic_cast<TCustomEdit*>(Component))
    Registry->WriteString(Component->GetName(), Edit->GetText());
}

// --- TSplitterSaver ---------------------------------------------------------------

TComponentClass TSplitterSaver::GetClassType() const {
  return &IsOfClass<TSplitter>;
}

void TSplitterSaver::LoadComponent(TRegistry* Registry, TComponent* Component) {
  auto* Splitter = dynamic_cast<TSplitter*>(Component);
  // FindControl gives the control that the splitter resizes. Without one there is nothing to
  // restore, and past this check Splitter is known to be non-null.
  TControl* Control = Splitter != nullptr ? Splitter->FindControl() : nullptr;
  const std::string SubKey = ComponentSubKey(Component);
  if (Control == nullptr || !Registry->KeyExists(SubKey) || !Registry->OpenKey(SubKey, false))
    return;
  const TAlign Align = Splitter->GetAlign();
  // Left and right splitters restore a width; every other alignment takes the height branch.
  if (Align == alLeft || Align == alRight) {
    // The splitter's own width is subtracted from the limit. Example: a 1920-wide area and a
    // 3-pixel splitter cap the control at 1917.
    if (const std::optional<int> Width =
            ControlSizeValue(Registry, "ControlWidth", true, Splitter->GetWidth()))
      Control->SetWidth(*Width);
  } else if (const std::optional<int> Height =
                 ControlSizeValue(Registry, "ControlHeight", false, Splitter->GetHeight())) {
    Control->SetHeight(*Height);
  }
}

void TSplitterSaver::SaveComponent(TRegistry* Registry, TComponent* Component) {
  auto* Splitter = dynamic_cast<TSplitter*>(Component);
  TControl* Control = Splitter != nullptr ? Splitter->FindControl() : nullptr;
  if (Control == nullptr)
    return;
  Registry->OpenKeyForWriting(ComponentSubKey(Component));
  const TAlign Align = Splitter->GetAlign();
  // This is the same split as in LoadComponent, so the value name written is the one read back.
  if (Align == alLeft || Align == alRight)
    Registry->WriteInteger("ControlWidth", Control->GetWidth());
  else
    Registry->WriteInteger("ControlHeight", Control->GetHeight());
}

// --- TPageControlSaver ------------------------------------------------------------

TComponentClass TPageControlSaver::GetClassType() const {
  return &IsOfClass<TPageControl>;
}

void TPageControlSaver::LoadComponent(TRegistry* Registry, TComponent* Component) {
  auto* Pages = dynamic_cast<TPageControl*>(Component);
  if (Pages == nullptr)
    return;
  // The page is stored by Name, not index, so added or reordered pages are still found.
  const std::optional<std::string> Name = StringValue(Registry, Component->GetName());
  if (!Name)
    return;
  // Pages are searched in index order, and the first one with that name is activated.
  for (int I = 0; I < Pages->GetPageCount(); ++I)
    if (Pages->GetPage(I)->GetName() == *Name) {
      Pages->SetActivePage(Pages->GetPage(I));
      return;
    }
}

void TPageControlSaver::SaveComponent(TRegistry* Registry, TComponent* Component) {
  auto* Pages = dynamic_cast<TPageControl*>(Component);
  // Without an active page nothing is written, so a name stored earlier stays.
  if (Pages != nullptr && Pages->GetActivePage() != nullptr)
    Registry->WriteString(Component->GetName(), Pages->GetActivePage()->GetName());
}
