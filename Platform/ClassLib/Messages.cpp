// Messages registered by name.
#include "Platform/ClassLib/Messages.h"

#include <map>
#include <vector>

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

namespace {

// The registered names in the order of their numbers, as first given.
std::vector<std::string>& RegisteredNames() {
  static std::vector<std::string> Names;
  return Names;
}

} // namespace

unsigned RegisterWindowMessage(const std::string& Name) {
  if (Name.empty())
    return 0;
  static std::map<std::string, unsigned> Registered;
  const auto [It, Inserted] =
      Registered.emplace(Folded(Name), 0xC000u + static_cast<unsigned>(Registered.size()));
  if (Inserted)
    RegisteredNames().push_back(Name);
  return It->second;
}

std::string GetRegisteredMessageName(unsigned Msg) {
  if (Msg < 0xC000u || Msg - 0xC000u >= RegisteredNames().size())
    return std::string();
  return RegisteredNames()[Msg - 0xC000u];
}

} // namespace ClassLib
