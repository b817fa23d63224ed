// Planted for the layer check's own test; never built.
#include <QTimer>
#include "Platform/ClassLib/Forms.h"
