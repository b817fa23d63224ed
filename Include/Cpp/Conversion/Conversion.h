#pragma once

#include <cstdint>
#include <string>

// Decimal text of integers and the strict reading of integers from texts
// (attribute values, identifiers, messages). Independent of the global locale.

// Decimal digits with a leading minus sign for a negative value.
std::string IntToString(std::int32_t Value);

// Decimal digits of Value read as unsigned.
std::string UnsignedToString(std::uint32_t Value);

// Reads a signed 32-bit decimal integer: leading white space, an optional sign
// and digits, and nothing at all after the digits. Value is written in any
// case but holds the number only when the result is true.
bool StringToInt(const std::string& Text, std::int32_t& Value);
