// Planted for the layer check's own test; never built.
#include <cstdio>
#include <fstream>
#include "Include/Cpp/Translation/Impl/FormImpl.h"
