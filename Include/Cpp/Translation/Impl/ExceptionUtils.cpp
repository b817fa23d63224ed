#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"

#include "Include/Cpp/Utils/Tracker.h"

namespace TranslationImpl {

void InvalidFile(const std::string& Message) {
  TRACK("InvalidFile");
  THROW_EXCEPTION(Translation::EInvalidFile, Message, "InvalidFile");
}

void OutOfDiskSpace() {
  TRACK("OutOfDiskSpace");
  THROW_EXCEPTION(Translation::EOutOfDiskSpace, "Out of disk space.", "OutOfDiskSpace");
}

} // namespace TranslationImpl
