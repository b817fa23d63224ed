#pragma once

#include "Include/Cpp/FileUtils/FileError.h"
#include "Include/Cpp/Utils/Result.h"

namespace FileUtils {

// What a call of the file library gives back: a value of T, or the system's
// reason why there is none.
template <class T> using TResult = Utils::TResult<T, TFileError>;

} // namespace FileUtils
