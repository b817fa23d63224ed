#pragma once

namespace ClassLib {
class TControl;
}

// The mouse at the moment of the call (not as the event being handled saw
// it), with the primary and secondary buttons as the user has them when the
// desktop swaps them.
bool IsMouseButtonsSwaped();
bool IsLeftMouseButtonDown();
bool IsRightMouseButtonDown();
bool IsMiddleMouseButtonDown();
bool IsAnyMouseButtonDown();
// Whether the cursor lies over Control (a windowed control or one drawn on
// its parent, such as a label).
bool MouseOver(const ClassLib::TControl* Control);
