#pragma once

// What the replacement (Replacement.cpp) tells the watch of a fatal road's
// report (SetFatalRoadTaken): the report's file is made through it.
namespace Platform {

// A replacement made its new file Path: while the calling thread's fatal
// road reports, that is the report's file, removed should the report be
// ended before it is in place.
void WatchReplacementFile(const char* Path);
// That new file took its target's place (Placed), or went.
void EndReplacementFileWatch(bool Placed);

} // namespace Platform
