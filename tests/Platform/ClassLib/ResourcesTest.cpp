/*
 * Checks that FindProgramResource finds a resource by its name and fills the string with its
 * bytes, while an unknown, empty or slash-ended name returns false and leaves the string as it
 * was.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/ClassLib/Classes.h"

using namespace ClassLib;

namespace {

TEST(ProgramResources, AreFoundByTheirNameWithTheirBytes) {
  std::string Bytes = "unchanged";
  ASSERT_TRUE(FindProgramResource("TEST_RESOURCE", Bytes));
  EXPECT_EQ(Bytes, "A resource of the test program.\r\n");
  for (const char* Missing : {"NO_SUCH_RESOURCE", "", "TEST_RESOURCE/"}) {
    std::string Kept = "unchanged";
    EXPECT_FALSE(FindProgramResource(Missing, Kept)) << Missing;
    EXPECT_EQ(Kept, "unchanged");
  }
}

} // namespace
