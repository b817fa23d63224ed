// Planted for the layer check's own test; never built. Its own library is
// within reach.
#include "Include/Cpp/Translation/Impl/FormImpl.h"
