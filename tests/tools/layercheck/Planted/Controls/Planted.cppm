// A module of the language, whose interface CMake compiles.
#include <QWidget>
