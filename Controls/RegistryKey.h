#pragma once

#include <string>

#include "Platform/ClassLib/Classes.h"

// The normalised form of a registry key path: every segment without the
// blanks around it, empty segments dropped, each segment followed by one
// backslash; the empty string when no segment is left.
std::string ValidateKey(const std::string& Key);

// A non-visual component that holds one registry key path below
// HKEY_CURRENT_USER, always normalised and ending in a backslash; the
// starting point of every part of the program that stores settings.
class TRegistryKey : public ClassLib::TComponent {
public:
  explicit TRegistryKey(ClassLib::TComponent* AOwner);

  const std::string& GetKey() const { return MKey; }
  // Stores the value normalised; a value with no segment stores the default
  // path. The value stored already, exactly, changes nothing.
  void SetKey(const std::string& Value);

protected:
  ~TRegistryKey() override;

private:
  std::string MKey;
};
