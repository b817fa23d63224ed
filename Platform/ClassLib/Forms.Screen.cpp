// The screen: its size and work area, its forms and the cursor.
#include "Platform/ClassLib/Forms.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <vector>

#include "Platform/ClassLib/QtSupport_p.h"

namespace ClassLib {

TScreen* Screen = nullptr;

namespace {

std::vector<AScreenHook*>& ScreenHooks() {
  static std::vector<AScreenHook*> Hooks;
  return Hooks;
}

} // namespace

void AddScreenHook(AScreenHook* Hook) {
  ScreenHooks().push_back(Hook);
}

void RemoveScreenHook(AScreenHook* Hook) {
  auto& Hooks = ScreenHooks();
  Hooks.erase(std::remove(Hooks.begin(), Hooks.end(), Hook), Hooks.end());
}

void NotifyFormVisibility(TCustomForm& Form, bool Visible) {
  const std::vector<AScreenHook*> Hooks = ScreenHooks();
  for (AScreenHook* Hook : Hooks)
    Hook->FormVisibilityChanged(Form, Visible);
}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() {
  SetCursor(crDefault);
}

namespace {

QScreen* PrimaryScreen() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return nullptr;
  return QGuiApplication::primaryScreen();
}

} // namespace

int TScreen::GetWidth() const {
  if (MSizeOverride)
    return MSizeOverride->X;
  const QScreen* Primary = PrimaryScreen();
  return Primary != nullptr ? Primary->size().width() : 0;
}

int TScreen::GetHeight() const {
  if (MSizeOverride)
    return MSizeOverride->Y;
  const QScreen* Primary = PrimaryScreen();
  return Primary != nullptr ? Primary->size().height() : 0;
}

TRect TScreen::GetPrimaryMonitorRect() const {
  if (MSizeOverride)
    return Rect(0, 0, MSizeOverride->X, MSizeOverride->Y);
  const QScreen* Primary = PrimaryScreen();
  if (Primary == nullptr)
    return TRect();
  const QRect Area = Primary->geometry();
  return Bounds(Area.x(), Area.y(), Area.width(), Area.height());
}

TRect TScreen::GetWorkAreaRect() const {
  if (MWorkAreaOverride)
    return *MWorkAreaOverride;
  if (MSizeOverride)
    return Rect(0, 0, MSizeOverride->X, MSizeOverride->Y);
  const QScreen* Primary = PrimaryScreen();
  if (Primary == nullptr)
    return TRect();
  const QRect Area = Primary->availableGeometry();
  return Bounds(Area.x(), Area.y(), Area.width(), Area.height());
}

std::vector<TRect> TScreen::GetMonitorWorkAreas() const {
  std::vector<TRect> Areas{GetWorkAreaRect()};
  if (MSizeOverride || MWorkAreaOverride || PrimaryScreen() == nullptr)
    return Areas;
  const QScreen* Primary = PrimaryScreen();
  for (const QScreen* Monitor : QGuiApplication::screens())
    if (Monitor != Primary) {
      const QRect Area = Monitor->availableGeometry();
      Areas.push_back(Bounds(Area.x(), Area.y(), Area.width(), Area.height()));
    }
  return Areas;
}

void TScreen::OverrideSize(int Width, int Height) {
  MSizeOverride = TPoint{Width, Height};
}

void TScreen::OverrideWorkArea(const TRect& WorkArea) {
  MWorkAreaOverride = WorkArea;
}

void TScreen::ResetOverrides() {
  MSizeOverride.reset();
  MWorkAreaOverride.reset();
}

TCustomForm* TScreen::GetForm(int Index) const {
  if (Index < 0 || Index >= GetFormCount())
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return MForms[static_cast<std::size_t>(Index)];
}

void TScreen::AddForm(TCustomForm* Form) {
  if (std::find(MForms.begin(), MForms.end(), Form) == MForms.end())
    MForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
  MForms.erase(std::remove(MForms.begin(), MForms.end(), Form), MForms.end());
  if (MActiveForm == Form)
    MActiveForm = nullptr;
}

void TScreen::SetCursor(TCursor Value) {
  if (Value == MCursor)
    return;
  MCursor = Value;
  {
    const std::vector<AScreenHook*> Hooks = ScreenHooks();
    for (AScreenHook* Hook : Hooks)
      Hook->CursorChanged(Value);
  }
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    MOverrideCursorSet = false;
    return;
  }
  if (Value == crDefault) {
    if (MOverrideCursorSet)
      QGuiApplication::restoreOverrideCursor();
    MOverrideCursorSet = false;
  } else if (MOverrideCursorSet) {
    QGuiApplication::changeOverrideCursor(QCursor(QtCursorOf(Value)));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(QtCursorOf(Value)));
    MOverrideCursorSet = true;
  }
}

} // namespace ClassLib
