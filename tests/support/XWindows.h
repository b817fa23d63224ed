#pragma once

// What the X server and the window manager hold of a window, read with xprop
// and xwininfo: the properties a manager sets or reads, and the place of a
// window's frame in the server's own pixels (with a scale factor the
// program's pixels are not the server's). Callers skip where
// HasXWindowTools() is false.

#include <QRect>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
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
