#pragma once

// What the X server and the window manager hold of a window, read with xprop
// and xwininfo: the properties a manager sets or reads (its state of the
// window, the window's motif hints and size limits), and the place of a
// window's frame in the server's own pixels (with a scale factor the
// program's pixels are not the server's). Callers skip where
// HasXWindowTools() is false.

#include <QRect>
#include <QSize>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Programs.h"

namespace TestSupport {

inline bool HasXWindowTools() {
  return !FindProgram("xprop").empty() && !FindProgram("xwininfo").empty();
}

// What Program prints for Arguments (its errors discarded).
inline std::string ProgramOutput(const std::string& Program, const std::string& Arguments) {
  std::string Output;
  FILE* Pipe = popen((FindProgram(Program) + " " + Arguments + " 2>/dev/null").c_str(), "r");
  if (Pipe == nullptr)
    return Output;
  char Buffer[256];
  while (std::fgets(Buffer, sizeof Buffer, Pipe) != nullptr)
    Output += Buffer;
  pclose(Pipe);
  return Output;
}

// xprop's line for Property of Window (of the root window for 0):
// "NAME(TYPE) = value, value" or "NAME:  not found.".
inline std::string XProperty(const std::string& Property, unsigned long Window = 0) {
  return ProgramOutput("xprop",
                       (Window != 0 ? "-id " + std::to_string(Window) : std::string("-root")) +
                           " " + Property);
}

// Property as numbers written in hexadecimal: window ids and the like.
inline std::vector<unsigned long> XPropertyNumbers(const std::string& Property,
                                                   unsigned long Window = 0) {
  const std::string Output = XProperty(Property, Window);
  std::vector<unsigned long> Numbers;
  // "NAME(TYPE): window id # 0x200003, 0x200007" or "NAME(TYPE) = 0x..., 0x..."
  const std::size_t Start = Output.find_first_of("#=");
  if (Start == std::string::npos)
    return Numbers;
  std::istringstream Values(Output.substr(Start + 1));
  std::string Value;
  while (std::getline(Values, Value, ','))
    if (Value.find("0x") != std::string::npos)
      Numbers.push_back(std::stoul(Value, nullptr, 16));
  return Numbers;
}

// Property as the names of atoms: "_NET_WM_ACTION_MOVE", ...
inline std::vector<std::string> XPropertyAtoms(const std::string& Property,
                                               unsigned long Window = 0) {
  const std::string Output = XProperty(Property, Window);
  std::vector<std::string> Names;
  const std::size_t Start = Output.find('=');
  if (Start == std::string::npos)
    return Names;
  std::istringstream Values(Output.substr(Start + 1));
  std::string Value;
  while (std::getline(Values, Value, ',')) {
    const std::size_t First = Value.find_first_not_of(" \n");
    const std::size_t Last = Value.find_last_not_of(" \n");
    if (First != std::string::npos)
      Names.push_back(Value.substr(First, Last - First + 1));
  }
  return Names;
}

// The window manager's state of Window (WM_STATE): "Normal", "Iconic",
// "Withdrawn", or empty where the manager set none.
inline std::string WindowManagerState(unsigned long Window) {
  const std::string Output = XProperty("WM_STATE", Window);
  const std::string Label = "window state: ";
  const std::size_t At = Output.find(Label);
  if (At == std::string::npos)
    return std::string();
  const std::size_t Start = At + Label.size();
  return Output.substr(Start, Output.find_first_of(" \n", Start) - Start);
}

// What Window asks of the window manager by its motif hints
// (_MOTIF_WM_HINTS): whether it offers minimising, maximising and closing,
// and whether it asks for a title bar. A window offers one where both its
// functions and its decorations (the frame's buttons) do (closing has no
// decoration of its own): hints that leave a field out offer everything
// there, and a field with its "all" bit offers all but what it names.
struct TMotifOffers {
  bool Found = false;
  bool Minimise = true;
  bool Maximise = true;
  bool Close = true;
  bool Title = true;
};

inline TMotifOffers MotifOffers(unsigned long Window) {
  TMotifOffers Offers;
  const std::vector<unsigned long> Hints = XPropertyNumbers("_MOTIF_WM_HINTS", Window);
  if (Hints.size() < 3)
    return Offers;
  Offers.Found = true;
  // The first number says which fields are given: bit 0 the functions
  // (the second number), bit 1 the decorations (the third). Bit 0 of a
  // field is "all"; the functions' minimise, maximise and close are bits 3,
  // 4 and 5, the decorations' title bit 3, minimise and maximise bits 5 and
  // 6.
  const auto Offered = [&](unsigned long Given, std::size_t Field, unsigned long Bit) {
    if ((Hints[0] & Given) == 0)
      return true;
    const unsigned long Value = Hints[Field];
    return (Value & 1) != 0 ? (Value & Bit) == 0 : (Value & Bit) != 0;
  };
  Offers.Minimise = Offered(0x1, 1, 0x8) && Offered(0x2, 2, 0x20);
  Offers.Maximise = Offered(0x1, 1, 0x10) && Offered(0x2, 2, 0x40);
  Offers.Close = Offered(0x1, 1, 0x20);
  Offers.Title = Offered(0x2, 2, 0x8);
  return Offers;
}

// The smallest and the largest size that Window gives the window manager
// (WM_NORMAL_HINTS); a null size where it gives none.
inline std::pair<QSize, QSize> SizeLimits(unsigned long Window) {
  const std::string Hints = XProperty("WM_NORMAL_HINTS", Window);
  const auto Size = [&](const char* Label) {
    const std::size_t At = Hints.find(Label);
    int Width = 0, Height = 0;
    if (At == std::string::npos ||
        std::sscanf(Hints.c_str() + At + std::strlen(Label), "%d by %d", &Width, &Height) != 2)
      return QSize();
    return QSize(Width, Height);
  };
  return {Size("minimum size:"), Size("maximum size:")};
}

// Where the server has Window's frame, in its own pixels: the client's
// place less the frame's extents that the manager announces. Empty when
// either is unknown.
inline QRect ServerFrame(unsigned long Window) {
  const std::string Info = ProgramOutput("xwininfo", "-id " + std::to_string(Window));
  const auto Value = [&](const char* Name, int& Number) {
    const std::size_t At = Info.find(Name);
    if (At != std::string::npos)
      Number = std::atoi(Info.c_str() + At + std::strlen(Name));
    return At != std::string::npos;
  };
  int X = 0, Y = 0, Width = 0, Height = 0;
  if (!Value("Absolute upper-left X:", X) || !Value("Absolute upper-left Y:", Y) ||
      !Value("Width:", Width) || !Value("Height:", Height))
    return QRect();
  const std::string Extents = XProperty("_NET_FRAME_EXTENTS", Window);
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
  const std::size_t Equals = Extents.find('=');
  if (Equals == std::string::npos || std::sscanf(Extents.c_str() + Equals + 1, "%d , %d , %d , %d",
                                                 &Left, &Right, &Top, &Bottom) != 4)
    return QRect();
  return QRect(X - Left, Y - Top, Width + Left + Right, Height + Top + Bottom);
}

} // namespace TestSupport
