#pragma once

#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

class TRegistryKey;

namespace Glossdesk {

class TSettingsImpl;

// The editor's two switches of the user interface, kept in the registry below
// the program's key ("<key>Settings\"). Nothing is kept in memory: every get
// reads the registry again, so a value that another running instance stored
// is seen at once. A value that is missing, or of another type than a number,
// reads as true, and so does every value of a registry that cannot be read.
// A setter whose value cannot be stored raises ClassLib::ERegistryException
// with the system's reason; within a command (an event of the class
// library), the value is stored with the command's other changes as the
// command ends, or before a dialog that it shows, which tells a failure
// (ClassLib::TDispatchScope).
class TSettings : public TCopyProtected {
public:
  // RegistryKey is not owned and must outlive the settings.
  explicit TSettings(TRegistryKey* RegistryKey);
  ~TSettings() override;

  // Identifiers typed into the edit pages are rewritten in upper case with
  // underscores for blanks.
  void SetUppercaseIDs(bool Value);
  bool GetUppercaseIDs() const;
  // The project tree shows identifiers (true) or labels (false).
  void SetViewIDs(bool Value);
  bool GetViewIDs() const;

private:
  Memory::TImplPointer<TSettingsImpl> MImpl;
};

} // namespace Glossdesk
