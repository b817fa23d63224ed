/*
 * Keeps the failure records of the libraries' exceptions. Each EException constructor copies its
 * TExceptionInfo into one process-wide last-exception record and saves its message. Each
 * constructor level then stamps its class name, so the most-derived name wins.
 * THROW_SYSTEM_EXCEPTION separately calls RecordThrow to note the throw site. All this shared
 * state lives in three heap objects made on first use.
 */
#include "Include/Cpp/Errors/Exceptions.h"

#include <cerrno>
#include <cstring>

#include "Include/Cpp/Utils/Tracker.h"

namespace Exceptions {

// ExceptionName stays empty until SetExceptionName fills it; the constructors never set it.
class TExceptionInfoImpl {
public:
  std::string Message;
  std::string ExceptionName;
  std::string Function;
  std::string File;
  int Line = 0;
  std::string CompileDate;
  std::string CompileTime;
};

TExceptionInfo::TExceptionInfo() : MImpl(new TExceptionInfoImpl) {}

TExceptionInfo::TExceptionInfo(const std::string& Message, const std::string& Function,
                               const std::string& File, int Line, const std::string& CompileDate,
                               const std::string& CompileTime)
    : MImpl(new TExceptionInfoImpl) {
  TRACK("TExceptionInfoImpl::TExceptionInfoImpl", Message);
  MImpl->Message = Message;
  MImpl->Function = Function;
  MImpl->File = File;
  MImpl->Line = Line;
  MImpl->CompileDate = CompileDate;
  MImpl->CompileTime = CompileTime;
}

TExceptionInfo& TExceptionInfo::operator=(const TExceptionInfo& Other) = default;
TExceptionInfo::~TExceptionInfo() = default;

std::string TExceptionInfo::GetMessage() const {
  return MImpl->Message;
}
std::string TExceptionInfo::GetExceptionName() const {
  return MImpl->ExceptionName;
}
std::string TExceptionInfo::GetFunction() const {
  return MImpl->Function;
}
std::string TExceptionInfo::GetFile() const {
  return MImpl->File;
}
int TExceptionInfo::GetLine() const {
  return MImpl->Line;
}
std::string TExceptionInfo::GetCompileDate() const {
  return MImpl->CompileDate;
}
std::string TExceptionInfo::GetCompileTime() const {
  return MImpl->CompileTime;
}
void TExceptionInfo::SetExceptionName(const std::string& Name) {
  MImpl->ExceptionName = Name;
}

namespace {

// Function-local statics, so exceptions raised during another module's static
// initialisation find them built; never destroyed, so that a fatal road that
// reports them as the process ends finds them whole.
TExceptionInfo& LastInfo() {
  static TExceptionInfo& Info = *new TExceptionInfo;
  return Info;
}

std::string& LastMessage() {
  static std::string& Message = *new std::string;
  return Message;
}

TThrowRecord& LastThrow() {
  static TThrowRecord& Record = *new TThrowRecord;
  return Record;
}

} // namespace

EException::EException(const TExceptionInfo& Info) : MMessage(Info.GetMessage()) {
  TRACK("EException::EException", MMessage);
  // The copy comes before RecordExceptionName so the name it sets is not overwritten by the
  // incoming record's name, which is empty for a fresh record.
  LastInfo() = Info;
  LastMessage() = MMessage;
  // A class declared with DECLARE_EXCEPTION_CLASS calls this again after the base constructor,
  // e.g. ECorruptDataError replaces "Exceptions::EException" in the record.
  RecordExceptionName(ClassName);
}

const char* EException::what() const noexcept {
  return MMessage.c_str();
}

void EException::RecordExceptionName(const char* Name) {
  MClassName = Name;
  LastInfo().SetExceptionName(Name);
}

TExceptionInfo& GetLastExceptionInfo() {
  return LastInfo();
}

const std::string& GetLastExceptionMessage() {
  return LastMessage();
}

std::string GetLastErrorText() {
  // errno is copied at once, before any other call can change it; 0 yields an empty text.
  const int Error = errno;
  if (Error == 0)
    return std::string();
  char Buffer[256];
  // GNU strerror_r returns the text, which may or may not live in Buffer.
  const char* Text = strerror_r(Error, Buffer, sizeof(Buffer));
  return Text != nullptr ? std::string(Text) : std::string();
}

const TThrowRecord& GetLastThrowRecord() {
  return LastThrow();
}

void RecordThrow(const char* TypeName, const std::string& File, int Line) {
  // Each field is overwritten, so only the latest throw is kept.
  LastThrow().TypeName = TypeName;
  LastThrow().File = File;
  LastThrow().Line = Line;
}

} // namespace Exceptions
