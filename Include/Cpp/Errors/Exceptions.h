#pragma once

#include <exception>
#include <string>

#include "Include/Cpp/Errors/SourceLocation.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace Exceptions {

class TExceptionInfoImpl;

// Names a failure: message, raising function, source file and line, and the
// compile date and time of that source file.
class TExceptionInfo {
public:
  TExceptionInfo();
  TExceptionInfo(const std::string& Message, const std::string& Function, const std::string& File,
                 int Line, const std::string& CompileDate, const std::string& CompileTime);
  TExceptionInfo(const TExceptionInfo&) = delete;
  TExceptionInfo& operator=(const TExceptionInfo& Other);
  ~TExceptionInfo();

  std::string GetMessage() const;
  std::string GetExceptionName() const;
  std::string GetFunction() const;
  std::string GetFile() const;
  int GetLine() const;
  std::string GetCompileDate() const;
  std::string GetCompileTime() const;

private:
  friend class EException;
  void SetExceptionName(const std::string& Name);
  Memory::TImplPointer<TExceptionInfoImpl> MImpl;
};

// Base of every exception of the system's libraries.
class EException : public std::exception {
public:
  static constexpr const char* ClassName = "Exceptions::EException";
  explicit EException(const TExceptionInfo& Info);
  ~EException() override = default;
  // The message of this exception.
  const char* what() const noexcept override;
  // The name constant of this exception's most-derived class, as its record
  // names it.
  const char* GetClassName() const noexcept { return MClassName; }
  // The system's error number of the failure that this exception reports,
  // 0 where the system gave none: the reason travels with the exception, so
  // that a caller that catches it tells a full disk from other failures.
  int GetSystemError() const noexcept { return MSystemError; }
  void SetSystemError(int Error) noexcept { MSystemError = Error; }

protected:
  // Leaves Name in the last-exception record and as this exception's class
  // name; each constructor of the hierarchy calls it, so the most-derived
  // class's name stays.
  void RecordExceptionName(const char* Name);

private:
  std::string MMessage;
  const char* MClassName = ClassName;
  int MSystemError = 0;
};

// The record of the most recently constructed EException.
TExceptionInfo& GetLastExceptionInfo();

// The message of the most recently constructed EException.
const std::string& GetLastExceptionMessage();

// The system's text for errno as it stands now.
std::string GetLastErrorText();

// The record of the most recent throw made by the libraries' raising
// functions: exception type name, source file and line. Empty until the
// first throw.
struct TThrowRecord {
  std::string TypeName;
  std::string File;
  int Line = 0;
};
const TThrowRecord& GetLastThrowRecord();
void RecordThrow(const char* TypeName, const std::string& File, int Line);

} // namespace Exceptions

// Declares a module's exception class: derived directly from EException, no
// members, with its qualified name as a constant.
#define DECLARE_EXCEPTION_CLASS(Class, QualifiedName)                                              \
  class Class : public ::Exceptions::EException {                                                  \
  public:                                                                                          \
    static constexpr const char* ClassName = QualifiedName;                                        \
    explicit Class(const ::Exceptions::TExceptionInfo& Info) : ::Exceptions::EException(Info) {    \
      RecordExceptionName(ClassName);                                                              \
    }                                                                                              \
  }

// A record naming the calling site: its module path, line and compile stamp.
#define EXCEPTION_INFO(Message, Function)                                                          \
  ::Exceptions::TExceptionInfo((Message), (Function), SOURCE_MODULE, __LINE__, __DATE__, __TIME__)

// Builds the exception from a record at this site, records the throw and throws it.
#define THROW_EXCEPTION(Class, Message, Function)                                                  \
  THROW_SYSTEM_EXCEPTION(Class, Message, Function, 0)

// The same for a failure of the system with the error number Error, which the
// exception carries (GetSystemError).
#define THROW_SYSTEM_EXCEPTION(Class, Message, Function, Error)                                    \
  do {                                                                                             \
    Class Exception_(EXCEPTION_INFO(Message, Function));                                           \
    Exception_.SetSystemError(Error);                                                              \
    ::Exceptions::RecordThrow(Class::ClassName, SOURCE_MODULE, __LINE__);                          \
    throw Exception_;                                                                              \
  } while (false)
