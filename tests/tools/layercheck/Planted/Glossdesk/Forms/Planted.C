// The extension of C++ in capitals.
#include <fcntl.h>
