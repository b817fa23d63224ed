/*
 * Tests the decimal conversions between 32-bit integers and text. IntToString and UnsignedToString
 * must write only digits, with a minus sign for negatives only, whatever the global C++ locale is.
 * StringToInt must accept one whole, optionally signed decimal number after leading white space,
 * and report success through its bool result and its out parameter. Most tests are driven by
 * tables of cases, and each expectation streams its input so that a failure names its row.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>

#include "Include/Cpp/Conversion/Conversion.h"

TEST(IntToString, WritesPlainDecimalDigits) {
  // The minimum row matters because its magnitude, 2147483648, does not fit in int32_t, so a
  // conversion that negates the value before writing digits would fail here.
  const struct {
    std::int32_t Value;
    const char* Text;
  } Cases[] = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {1234567, "1234567"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
  };
  // Streaming Case.Value names the failing row in the message.
  for (const auto& Case : Cases)
    EXPECT_EQ(IntToString(Case.Value), Case.Text) << Case.Value;
}

TEST(UnsignedToString, WritesTheFullUnsignedRange) {
  EXPECT_EQ(UnsignedToString(0), "0");
  EXPECT_EQ(UnsignedToString(42), "42");
  EXPECT_EQ(UnsignedToString(std::numeric_limits<std::uint32_t>::max()), "4294967295");
  // The cast of -1 wraps modulo 2^32 to 4294967295, the same value as the maximum on the line
  // above.
  EXPECT_EQ(UnsignedToString(static_cast<std::uint32_t>(-1)), "4294967295");
}

TEST(IntToString, HasNoDigitGroupingUnderAGroupingGlobalLocale) {
  // A locale that groups digits must not leak into identifiers and attributes.
  struct TGrouping : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
  };
  // The facet groups digits by three with a comma, so a formatter that used the global locale
  // would write 1,234,567. locale::global returns the old locale, and it is put back before any
  // expectation runs.
  const std::locale Previous = std::locale::global(std::locale(std::locale(), new TGrouping));
  const std::string Signed = IntToString(1234567);
  const std::string Unsigned = UnsignedToString(4000000000u);
  std::int32_t Value = 0;
  // Reading the text must ignore the grouping facet as well.
  const bool Read = StringToInt("1234567", Value);
  std::locale::global(Previous);
  EXPECT_EQ(Signed, "1234567");
  EXPECT_EQ(Unsigned, "4000000000");
  EXPECT_TRUE(Read);
  EXPECT_EQ(Value, 1234567);
}

// The rows accept leading white space (all six isspace characters), one sign and leading zeros.
// They reject trailing characters, including a single space, values one past either limit,
// hexadecimal, doubled signs and input that has no digits.
TEST(StringToInt, AcceptsAWholeNumberAndNothingElse) {
  const struct {
    const char* Text;
    bool Result;
    std::int32_t Value; // checked only when Result is true
  } Cases[] = {
      {"42", true, 42},
      {"   42", true, 42},
      {"\t\n\r\v\f42", true, 42},
      {"-0", true, 0},
      {"+7", true, 7},
      {"007", true, 7},
      {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
      {"2147483647", true, std::numeric_limits<std::int32_t>::max()},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"42 ", false, 0},
      {"42a", false, 0},
      {"42.5", false, 0},
      {"0x10", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"+-5", false, 0},
      {"-+5", false, 0},
      {"- 5", false, 0},
      {"abc", false, 0},
  };
  for (const auto& Case : Cases) {
    // The sentinel 12345 differs from every expected value, so a success that never writes Value
    // fails the check below.
    std::int32_t Value = 12345;
    // The quotes make inputs that are empty or only white space readable in the failure message.
    EXPECT_EQ(StringToInt(Case.Text, Value), Case.Result) << '"' << Case.Text << '"';
    if (Case.Result) {
      EXPECT_EQ(Value, Case.Value) << '"' << Case.Text << '"';
    }
  }
}

TEST(StringToInt, AZeroByteAfterTheDigitsIsSomethingAfterTheNumber) {
  std::int32_t Value = 0;
  // The (pointer, length) constructor keeps the zero byte that a C-string constructor would cut
  // off, so the parser must look at the whole string length.
  EXPECT_FALSE(StringToInt(std::string("42\0", 3), Value));
  // The literal is split so that the escape is not read together with the digits as one octal
  // escape.
  EXPECT_FALSE(StringToInt(std::string("\0"
                                       "42",
                                       3),
                           Value));
}
