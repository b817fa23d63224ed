// Planted for the layer check's own test; never built. Its own library and
// the folders its row names are within reach.
#include "Include/Cpp/Language/LanguageCodes.h"
#include "Include/Cpp/Translation/Impl/FormImpl.h"
