#pragma once

// The idle stretch of the class library's test hooks, under the name the
// tests have used: benchmarks reach it without Qt of their own.

#include "Platform/ClassLib/Testing.h"

namespace TestSupport {

using ClassLib::Testing::RunIdleStretch;
using ClassLib::Testing::SettleIdle;
using ClassLib::Testing::TIdleStretchCount;

} // namespace TestSupport
