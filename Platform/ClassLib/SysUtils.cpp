/*
 * Passes each throw that the class library raises on to the process-wide exception recorder.
 */
#include "Platform/ClassLib/SysUtils.h"

#include "Include/Cpp/Errors/Exceptions.h"

namespace ClassLib {

void RecordRaise(const char* ClassName, const std::string& File, int Line) {
  Exceptions::RecordThrow(ClassName, File, Line);
}

} // namespace ClassLib
