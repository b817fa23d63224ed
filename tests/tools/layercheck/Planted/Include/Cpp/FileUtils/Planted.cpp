// Planted for the layer check's own test; never built.
#include "Include/Cpp/FileUtils/Planted.h"
#include "Include/Cpp/Errors/Exceptions.h"
#include "Platform/ClassLib/Forms.h"
#include <QWidget>
#include <vector>
#include <sys/stat.h>
