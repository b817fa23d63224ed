#include "Include/Cpp/Conversion/Conversion.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace {

template <class TValue> std::string ToDecimal(TValue Value) {
  // Room for the digits of the widest value and its sign.
  char Buffer[std::numeric_limits<TValue>::digits10 + 3];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
  return std::string(Buffer, Result.ptr);
}

// The white space that formatted extraction skips in the classic locale.
bool IsStreamSpace(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\v' || C == '\f' || C == '\r';
}

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

} // namespace

std::string IntToString(std::int32_t Value) {
  return ToDecimal(Value);
}

std::string UnsignedToString(std::uint32_t Value) {
  return ToDecimal(Value);
}

bool StringToInt(const std::string& Text, std::int32_t& Value) {
  const char* Position = Text.data();
  const char* const End = Text.data() + Text.size();
  while (Position != End && IsStreamSpace(*Position))
    ++Position;
  // std::from_chars takes a minus sign but no plus sign; exactly one sign
  // may stand before the digits.
  const char* Digits = Position;
  if (Digits != End && (*Digits == '+' || *Digits == '-'))
    ++Digits;
  if (Digits == End || !IsDigit(*Digits)) {
    Value = 0;
    return false;
  }
  if (*Position == '+')
    ++Position;
  const auto Result = std::from_chars(Position, End, Value);
  if (Result.ec == std::errc::result_out_of_range) {
    // What a stream leaves behind after an overflow.
    Value = *Position == '-' ? std::numeric_limits<std::int32_t>::min()
                             : std::numeric_limits<std::int32_t>::max();
    return false;
  }
  if (Result.ec != std::errc())
    return false;
  return Result.ptr == End;
}
