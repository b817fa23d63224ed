#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Files dropped on a window from the desktop.
namespace ClassLib {

class TWinControl;

// A drop as WM_DROPFILES carries it in WParam.
using HDROP = std::uintptr_t;

// Whether Control takes files dropped on it: each drop of local files is
// sent to it as WM_DROPFILES (Messages.h) while the drop lasts.
void DragAcceptFiles(TWinControl* Control, bool Accept);
// The number of files in the drop.
unsigned DragQueryFileCount(HDROP Drop);
// The full name of the file at Index; empty outside the drop's range.
std::string DragQueryFile(HDROP Drop, unsigned Index);

namespace Testing {
// Files dropped on Control as the desktop drops them, first to last.
void DropFiles(TWinControl* Control, const std::vector<std::string>& Files);
} // namespace Testing

} // namespace ClassLib
