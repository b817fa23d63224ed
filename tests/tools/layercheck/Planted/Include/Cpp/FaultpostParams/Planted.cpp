// Planted for the layer check's own test; never built.
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Translation/Form.h"
