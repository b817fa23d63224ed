#pragma once

#include "Include/Cpp/Errors/FailureHooks.h"

// The one spelling of a fatal check, in the model and in the windows: a
// failed precondition ends the program through InvariantTest with the
// condition's text, the message and the checking function, reported for the
// module and line where the check stands. A macro, so that the line is the
// check's own and not that of a helper.
#define REQUIRE(Condition, ConditionText, Message, Function)                                       \
  do {                                                                                             \
    if (!(Condition))                                                                              \
      InvariantTest(ConditionText, Message, Function, SOURCE_MODULE, __LINE__);                    \
  } while (false)
