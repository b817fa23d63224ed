#pragma once

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

namespace TestSupport {

// Bytes whose every line end must be CR LF, with LF alone at each line end;
// a lone CR or an LF without its CR fails the test.
inline std::string CheckedCRLFToLF(const std::string& Bytes) {
  std::string Text;
  for (std::size_t I = 0; I < Bytes.size(); ++I) {
    if (Bytes[I] == '\r') {
      EXPECT_TRUE(I + 1 < Bytes.size() && Bytes[I + 1] == '\n') << "lone CR at " << I;
      continue;
    }
    if (Bytes[I] == '\n') {
      EXPECT_TRUE(I > 0 && Bytes[I - 1] == '\r') << "LF without CR at " << I;
    }
    Text += Bytes[I];
  }
  return Text;
}

} // namespace TestSupport
