// Planted for the layer check's own test; never built.
#include <QWidget>
#include "Platform/ClassLib/QtSupport_p.h"
#include <fcntl.h>
