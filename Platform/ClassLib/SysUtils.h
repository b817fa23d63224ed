#pragma once

#include <exception>
#include <string>
#include <utility>

#include "Include/Cpp/Errors/SourceLocation.h"

namespace ClassLib {

// Base of the class library's own exceptions. Event handlers that let one
// escape reach TApplication::HandleException; EAbort is dropped there silently.
class Exception : public std::exception {
public:
  explicit Exception(std::string Message) : MMessage(std::move(Message)) {}
  virtual const std::string& GetMessage() const { return MMessage; }
  void SetMessage(const std::string& Message) { MMessage = Message; }
  const char* what() const noexcept override { return MMessage.c_str(); }
  // The run-time class name, as the class library reports it.
  virtual const char* ClassName() const { return "Exception"; }

private:
  std::string MMessage;
};

#define CLASSLIB_DECLARE_EXCEPTION(Class, Base)                                                    \
  class Class : public Base {                                                                      \
  public:                                                                                          \
    using Base::Base;                                                                              \
    const char* ClassName() const override { return #Class; }                                      \
  }

// The silent exception: unwinds without a message.
CLASSLIB_DECLARE_EXCEPTION(EAbort, Exception);
CLASSLIB_DECLARE_EXCEPTION(EInvalidOperation, Exception);
CLASSLIB_DECLARE_EXCEPTION(EComponentError, Exception);
CLASSLIB_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
CLASSLIB_DECLARE_EXCEPTION(EListError, Exception);
CLASSLIB_DECLARE_EXCEPTION(EStreamError, Exception);
CLASSLIB_DECLARE_EXCEPTION(EReadError, EStreamError);
CLASSLIB_DECLARE_EXCEPTION(EWriteError, EStreamError);

// Carries an exception that the class library did not raise itself (one of the
// system's EException family, a standard exception or anything else) to the
// application's exception event.
class EExternalException : public Exception {
public:
  EExternalException(std::string Message, std::exception_ptr Original)
      : Exception(std::move(Message)), MOriginal(std::move(Original)) {}
  // With the message of Thrown, the standard exception that Original holds,
  // read where it is asked (what) and not copied: a fatal road reports a
  // message of any size without a copy of it.
  EExternalException(const std::exception& Thrown, std::exception_ptr Original)
      : Exception(std::string()), MOriginal(std::move(Original)), MThrownText(Thrown.what()) {}
  const char* ClassName() const override { return "EExternalException"; }
  const char* what() const noexcept override {
    return MThrownText != nullptr ? MThrownText : Exception::what();
  }
  // Thrown's message is copied where it is asked for this way.
  const std::string& GetMessage() const override {
    if (MThrownText == nullptr)
      return Exception::GetMessage();
    if (!MCopied)
      MCopy = MThrownText;
    MCopied = true;
    return MCopy;
  }
  // The exception as it was thrown.
  const std::exception_ptr& GetOriginal() const { return MOriginal; }

private:
  std::exception_ptr MOriginal;
  const char* MThrownText = nullptr;
  mutable std::string MCopy;
  mutable bool MCopied = false;
};

// Notes a throw of the class library as the process's most recent throw.
void RecordRaise(const char* ClassName, const std::string& File, int Line);

// Raises Class, made of Message and whatever else its constructor takes
// (More), from File and Line.
template <class Class, class... TMore>
[[noreturn]] void Raise(const std::string& Message, const std::string& File, int Line,
                        TMore&&... More) {
  Class E(Message, std::forward<TMore>(More)...);
  RecordRaise(E.ClassName(), File, Line);
  throw E;
}

} // namespace ClassLib

#define CLASSLIB_RAISE(Class, Message) ::ClassLib::Raise<Class>((Message), SOURCE_MODULE, __LINE__)
#define CLASSLIB_RAISE_WITH(Class, Message, ...)                                                   \
  ::ClassLib::Raise<Class>((Message), SOURCE_MODULE, __LINE__, __VA_ARGS__)
