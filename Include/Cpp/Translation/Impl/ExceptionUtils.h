#pragma once

#include <string>

#include "Include/Cpp/Errors/Exceptions.h"

namespace Translation {

// A project file or translator's file that is malformed or inconsistent.
DECLARE_EXCEPTION_CLASS(EInvalidFile, "Translation::EInvalidFile");
// A disk that cannot take what the project has to write.
DECLARE_EXCEPTION_CLASS(EOutOfDiskSpace, "Translation::EOutOfDiskSpace");

} // namespace Translation

namespace TranslationImpl {

// The only places that raise the two exceptions of the translation library.
[[noreturn]] void InvalidFile(const std::string& Message);
[[noreturn]] void OutOfDiskSpace();

} // namespace TranslationImpl
