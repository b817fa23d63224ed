// Failure hooks for benchmarks and fuzz targets: a broken invariant ends the run loudly.
#include <cstdio>
#include <cstdlib>

#include "Include/Cpp/Errors/FailureHooks.h"

void InvariantTest(const std::string& Condition, const std::string& Message,
                   const std::string& Function, const std::string& File, int Line) {
  std::fprintf(stderr, "Invariant test failed: %s\n%s\nFunction=%s in file %s at line %d\n",
               Condition.c_str(), Message.c_str(), Function.c_str(), File.c_str(), Line);
  std::abort();
}

extern "C" void _assert(const char* Expression, const char* File, int Line) {
  std::fprintf(stderr, "Assertion failed: file %s, line %d, %s\n", File, Line, Expression);
  std::abort();
}
