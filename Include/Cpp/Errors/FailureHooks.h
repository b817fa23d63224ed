#pragma once

#include <string>

#include "Include/Cpp/Errors/SourceLocation.h"

// The failure hooks. The libraries call them without defining them: every
// program (and the test stand-in) defines both. Neither returns.

// Called after a precondition or invariant check has failed, with the
// condition's source text, a message, the checking function's name and its
// source module and line.
[[noreturn]] void InvariantTest(const std::string& Condition, const std::string& Message,
                                const std::string& Function, const std::string& File, int Line);

// The failure routine of the program's own assertion macro, with the failed
// expression's text and its source module (SOURCE_MODULE_NAME) and line.
extern "C" [[noreturn]] void _assert(const char* Expression, const char* File, int Line);

// The program's assertion: a failed one takes the same road as InvariantTest.
#define ASSERT(Expression)                                                                         \
  ((Expression) ? static_cast<void>(0) : _assert(#Expression, SOURCE_MODULE_NAME, __LINE__))
