#pragma once

#include <cstdint>
#include <string>

// Messages sent to a control at once with TControl::Perform, as the class
// library's controls take them: the standard edit commands, the typed
// character, the tab control's page-area query, the mouse buttons, and
// messages registered by name.
namespace ClassLib {

struct TMessage {
  unsigned Msg = 0;
  std::uintptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::intptr_t Result = 0;
};

constexpr unsigned WM_SIZE = 0x0005;
constexpr unsigned WM_PAINT = 0x000F;
// WParam: the drop (HDROP), read with DragQueryFile (ShellAPI.h).
constexpr unsigned WM_DROPFILES = 0x0233;
// WParam: the character's code.
constexpr unsigned WM_CHAR = 0x0102;
// LParam: the position in client coordinates (MakeLParam); WParam: the
// MK_ flags of the buttons and keys held.
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
constexpr unsigned WM_MBUTTONUP = 0x0208;
constexpr unsigned WM_CUT = 0x0300;
constexpr unsigned WM_COPY = 0x0301;
constexpr unsigned WM_PASTE = 0x0302;
constexpr unsigned WM_CLEAR = 0x0303;
// LParam: the address of a TRect. WParam 0: the control's rectangle in, the
// page area out; otherwise the other way round.
constexpr unsigned TCM_ADJUSTRECT = 0x1328;

constexpr std::uintptr_t MK_LBUTTON = 0x0001;
constexpr std::uintptr_t MK_RBUTTON = 0x0002;
constexpr std::uintptr_t MK_SHIFT = 0x0004;
constexpr std::uintptr_t MK_CONTROL = 0x0008;
constexpr std::uintptr_t MK_MBUTTON = 0x0010;

// A mouse position as a mouse message carries it: X in the low 16 bits, Y in
// the next 16, each signed.
constexpr std::intptr_t MakeLParam(int X, int Y) {
  return static_cast<std::intptr_t>(
      (static_cast<std::uint32_t>(static_cast<std::uint16_t>(X))) |
      (static_cast<std::uint32_t>(static_cast<std::uint16_t>(Y)) << 16));
}
constexpr int LParamX(std::intptr_t LParam) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(LParam & 0xFFFF));
}
constexpr int LParamY(std::intptr_t LParam) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((LParam >> 16) & 0xFFFF));
}

// The number of a message known by its name: every registration of one name
// (letter case ignored) gives the same number for the life of the process,
// from 0xC000 on. An empty name gives 0.
unsigned RegisterWindowMessage(const std::string& Name);
// The name a registered message was registered under; empty for any other.
std::string GetRegisteredMessageName(unsigned Msg);

// Sends a message to every form of every running instance without waiting
// for the other instances: this process's forms handle it before the call
// returns, every other instance's when its message loop next runs. Only a
// registered message reaches other instances (by its name, over the instance
// channel of the runtime folder); another one stays in this process. Sent
// within an event, it leaves for the other instances once the event's
// changes of the registry are written (as the event ends, or before a
// nested message loop: TDispatchScope), so that what it announces is there
// for them to read.
void BroadcastMessage(unsigned Msg, std::uintptr_t WParam, std::intptr_t LParam);

// The application listens for the broadcasts of other instances while it
// lives (Forms.Application.cpp). Test hook: handles the broadcasts that have
// arrived, then returns.
void StartMessageChannel();
void StopMessageChannel();
void ReceiveBroadcasts();

} // namespace ClassLib
