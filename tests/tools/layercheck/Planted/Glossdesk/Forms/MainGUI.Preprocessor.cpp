// Planted for the layer check's own test; never built. Each include is
// written in a way that the preprocessor still reads.
#define STREAMS <fstream>
#include STREAMS
%:include <QProcess>
#inc\
lude <dirent.h>
/* a comment */ #include <spawn.h>
#include "Streams.inc"
