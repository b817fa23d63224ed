// Planted for the layer check's own test; never built.
#include "Include/Cpp/Utils/Tracker.h"
#include "../Xml/Helper.h"
