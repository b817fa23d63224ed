// A source of an extension that CMake compiles as C++ as well.
#include <unistd.h>
