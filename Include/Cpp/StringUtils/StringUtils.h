#pragma once

#include <string>

// The number conversions belong to the same set of text helpers.
#include "Include/Cpp/Conversion/Conversion.h"

// Text helpers over narrow (UTF-8) strings; each returns a new value and
// leaves its argument alone.
namespace StringUtils {

// ASCII letters mapped to upper (lower) case; every other byte, those of
// multi-byte UTF-8 characters included, stays as it is, so the result has
// exactly as many bytes as Text.
std::string UpperCase(const std::string& Text);
std::string LowerCase(const std::string& Text);

// Blank, tab, carriage return and line feed.
bool IsWhiteSpace(char C);

// Text without the white space at either end, where white space is a byte of
// IsWhiteSpace or a whole no-break space (C2 A0). Empty when the first byte
// that is not white space is a zero byte.
std::string Trim(const std::string& Text);

// Each line feed becomes a blank and each carriage return is dropped.
std::string RemoveLineBreaks(const std::string& Text);

} // namespace StringUtils

// True when both strings hold the same bytes; case and zero bytes count.
bool IsSameString(const std::string& First, const std::string& Second);
