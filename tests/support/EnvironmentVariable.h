#pragma once

#include <cstdlib>
#include <string>

namespace TestSupport {

// Sets an environment variable for the life of the object (clears it for a
// null Value), then gives it back the value it had, or clears it again.
class TEnvironmentVariable {
public:
  TEnvironmentVariable(const char* Name, const char* Value) : MName(Name) {
    const char* Old = std::getenv(Name);
    MHadValue = Old != nullptr;
    if (MHadValue)
      MOldValue = Old;
    if (Value != nullptr)
      setenv(Name, Value, 1);
    else
      unsetenv(Name);
  }
  TEnvironmentVariable(const char* Name, const std::string& Value)
      : TEnvironmentVariable(Name, Value.c_str()) {}
  ~TEnvironmentVariable() {
    if (MHadValue)
      setenv(MName.c_str(), MOldValue.c_str(), 1);
    else
      unsetenv(MName.c_str());
  }
  TEnvironmentVariable(const TEnvironmentVariable&) = delete;
  TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
  std::string MName;
  bool MHadValue = false;
  std::string MOldValue;
};

} // namespace TestSupport
