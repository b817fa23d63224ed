// Planted for the layer check's own test; never built.
#include "Include/Cpp/Errors/Exceptions.h"
// #include <QTimer> in a comment is no include
#include <unistd.h>
#include <time.h>
