#pragma once

// A shared library that MainWindowFatal links: its own clean-up, which the
// dynamic loader runs at the process's end after the program's exit handlers
// and static destructors, beside every other library's, starts a thread
// that runs Road, where one is set, and waits until Taken says the road is
// taken, 20 seconds at most.
void SetCleanUpRoad(void (*Road)(), bool (*Taken)());
// Calls exit with Code from the library, as Qt does where its display
// connection breaks: a call that the dynamic loader binds.
[[noreturn]] void ExitFromTheLibrary(int Code);
