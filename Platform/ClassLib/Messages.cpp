// Messages registered by name.
#include "Platform/ClassLib/Messages.h"

#include <map>

namespace ClassLib {

namespace {

std::string Folded(const std::string& Name) {
  std::string Result = Name;
  for (char& C : Result)
    if (C >= 'a' && C <= 'z')
      C = static_cast<char>(C - 'a' + 'A');
  return Result;
}

} // namespace

unsigned RegisterWindowMessage(const std::string& Name) {
  if (Name.empty())
    return 0;
  static std::map<std::string, unsigned> Registered;
  const auto [It, Inserted] =
      Registered.emplace(Folded(Name), 0xC000u + static_cast<unsigned>(Registered.size()));
  return It->second;
}

} // namespace ClassLib
