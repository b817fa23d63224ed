#pragma once

#include <cstdint>
#include <string>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/System/Registry.h"

namespace ClassLib {

CLASSLIB_DECLARE_EXCEPTION(ERegistryException, Exception);

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The registry object of the class library over the current user's registry
// (HKEY_CURRENT_USER, the only root there is). It stands at a current key:
// none until a key is opened. Key paths follow the registry's rule: one that
// starts with a backslash starts at the root, any other lies below the
// current key (below the root while none is open).
//
// Reading a missing integer, or a value of another type than the read asks
// for, raises ERegistryException; a missing string reads as empty. A write
// that fails raises ERegistryException and changes nothing. Every open reads
// the registry again, so values that another running instance wrote are seen.
class TRegistry : public TObject {
public:
  TRegistry();
  ~TRegistry() override;

  // Makes Key current; with CanCreate a missing key is made with its missing
  // parents. False, with the current key unchanged, when the key is missing
  // (and not to be made) or the registry cannot be read or written.
  bool OpenKey(const std::string& Key, bool CanCreate);
  bool OpenKeyReadOnly(const std::string& Key);
  // Leaves the current key: none is current afterwards.
  void CloseKey();
  // The current key's path below the root, without backslashes at its ends;
  // empty while no key is open.
  std::string GetCurrentPath() const;
  bool HasCurrentKey() const { return MOpen; }

  bool KeyExists(const std::string& Key);
  bool DeleteKey(const std::string& Key);

  // About the current key's values as the registry was read when the key was
  // opened or last changed here.
  bool ValueExists(const std::string& Name) const;
  TRegDataType GetDataType(const std::string& Name) const;
  std::string ReadString(const std::string& Name) const;
  int ReadInteger(const std::string& Name) const;
  bool ReadBool(const std::string& Name) const { return ReadInteger(Name) != 0; }

  void WriteString(const std::string& Name, const std::string& Value);
  void WriteInteger(const std::string& Name, int Value);
  void WriteBool(const std::string& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }
  bool DeleteValue(const std::string& Name);

private:
  void RequireKey(const std::string& Name) const;
  // Key made absolute against the current key.
  std::string Absolute(const std::string& Key) const;

  Platform::TUserRegistry MRegistry;
  bool MOpen = false;
};

} // namespace ClassLib
