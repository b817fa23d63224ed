#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/Registry.h"

class TRegistryKey;

// A class reference to a component class: whether a component is of that
// class or of a class derived from it.
using TComponentClass = bool (*)(const ClassLib::TComponent* Component);
template <class T> bool IsOfClass(const ClassLib::TComponent* Component) {
  return dynamic_cast<const T*>(Component) != nullptr;
}

// The strategy that stores and restores the state of the components of one
// class. Instances live only in the process-wide saver list.
class TComponentSaver {
public:
  TComponentSaver() = default;
  TComponentSaver(const TComponentSaver&) = delete;
  TComponentSaver& operator=(const TComponentSaver&) = delete;
  virtual ~TComponentSaver() = default;

  // The component class that this saver handles.
  virtual TComponentClass GetClassType() const = 0;
  // Apply or write the state of one component; Registry stands at the form
  // key.
  virtual void LoadComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component) = 0;
  virtual void SaveComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component) = 0;
};

// A class reference to a saver class: makes a new instance of the class.
using TComponentSaverClass = std::unique_ptr<TComponentSaver> (*)();
template <class T> std::unique_ptr<TComponentSaver> SaverClass() {
  return std::make_unique<T>();
}

using TRegistryEvent =
    ClassLib::TEvent<void(ClassLib::TObject* Sender, ClassLib::TRegistry* Registry)>;
using TRegistryErrorEvent =
    ClassLib::TEvent<void(ClassLib::TObject* Sender, const ClassLib::ERegistryException& E)>;
using TCanSaveEvent = ClassLib::TEvent<void(ClassLib::TObject* Sender,
                                            ClassLib::TComponent* Component, bool& CanSave)>;

// Placed on a form, remembers where the form stood, how large it was, whether
// it was maximised, and the states of the components the form owns that a
// registered saver handles. The state is applied once, when the form has been
// built from its resource, and written once, when the form is torn down
// (while its controls still hold their values), below
// <Key>\<form's Name>\ under HKEY_CURRENT_USER.
//
// Values that are missing, of another type than expected, or in keys that
// cannot be opened count as missing: the component keeps its designed state.
// The state is written whole or not at all, in one change of the registry. A
// state that cannot be written is dropped, and OnSaveError hears why; the
// form still goes. Written within an event (a dialog freed by a command),
// the state is part of the event's changes, which are written, or their
// failure told, as the event ends (ClassLib::TDispatchScope). Its values are
// stored whether or not they changed, so that the place of a window
// (left, top, width, height, state) lands whole: one editor's or another's.
class TFormStateSaver : public ClassLib::TComponent {
public:
  explicit TFormStateSaver(ClassLib::TComponent* AOwner);

  // The root of the stored state (not owned; it may belong to another
  // module). The saver forgets it when it is destroyed.
  TRegistryKey* GetKey() const { return MKey; }
  void SetKey(TRegistryKey* Value);
  // When false, nothing is loaded or saved.
  bool GetEnabled() const { return MEnabled; }
  void SetEnabled(bool Value) { MEnabled = Value; }
  // When true, the form is maximised before the stored state is applied.
  void SetMaximized(bool Value) { MMaximized = Value; }

  // Raised after the stored state has been applied, and after the state has
  // been written, with the registry open at the form key for reading; OnLoad
  // only where a state is stored.
  TRegistryEvent OnLoad;
  TRegistryEvent OnSave;
  // May veto saving one component.
  TCanSaveEvent OnCanSave;
  // Raised when the state could not be written, with the registry's failure;
  // none of it is written then.
  TRegistryErrorEvent OnSaveError;

  // The process-wide saver list: registering makes one instance of the class
  // and appends it (a class registered twice is there twice; the first match
  // is used); UnRegister frees every saver.
  static void RegisterComponentSaver(TComponentSaverClass SaverClass);
  static void RegisterComponentSavers(std::initializer_list<TComponentSaverClass> SaverClasses);
  static void UnRegisterComponentSavers();
  // The first saver of the list whose class the component is of, or null.
  static TComponentSaver* FindComponentSaver(const ClassLib::TComponent* Component);

  // The form key: Key's path, the owner's Name and a backslash. Requires Key.
  std::string GetFormKey() const;
  // False for a component without a name; else what OnCanSave says.
  bool CanSave(ClassLib::TComponent* Component);
  void LoadComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component);
  // Raises ERegistryException when the state cannot be written.
  void SaveComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component);
  // The owner form and each component it owns, in its order.
  void LoadState();
  void SaveState();

protected:
  ~TFormStateSaver() override;
  void Loaded() override;
  void Notification(ClassLib::TComponent* AComponent, ClassLib::TOperation Operation) override;

private:
  TRegistryKey* MKey = nullptr;
  bool MEnabled = true;
  bool MMaximized = false;
  bool MSaved = false;
};
