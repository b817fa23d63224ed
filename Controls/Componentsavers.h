#pragma once

#include <string>

#include "Controls/FormStateSaver.h"

// The savers of the form-state saver, one per component class. A component's
// own subkey lies below the form key and is named "<Name> at <W>x<H>" after
// the primary screen's size, so each screen size has its own placement.
// Registered by the unit's initialisation as the program starts (every
// program that has the controls links them whole), in this order:
// TFormSaver, TButtonControlSaver, TSplitterSaver, TPageControlSaver.
// TCustomEditSaver is never registered, so edit texts are not stored.

// The component's subkey name for the screen's current size.
std::string ComponentSubKey(const ClassLib::TComponent* Component);

// Forms: "Left" and "Top", and for a sizeable form "Width", "Height" and
// "Maximized", in the form's own subkey. Bounds are written only in the
// normal state, so a maximised or minimised form keeps its last normal bounds.
class TFormSaver : public TComponentSaver {
public:
  TComponentClass GetClassType() const override;
  void LoadComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component) override;
  void SaveComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component) override;
};

// Push buttons, check boxes and radio buttons: the checked state as a
// Boolean value named after the component, in the form key.
class TButtonControlSaver : public TComponentSaver {
public:
  TComponentClass GetClassType() const override;
  void LoadComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component) override;
  void SaveComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component) override;
};

// Edits: the text as a string value named after the component.
class TCustomEditSaver : public TComponentSaver {
public:
  TComponentClass GetClassType() const override;
  void LoadComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component) override;
  void SaveComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component) override;
};

// Splitters: the width ("ControlWidth", left or right alignment) or height
// ("ControlHeight", top or bottom alignment) of the control the splitter
// resizes, in the splitter's subkey. Other alignments store nothing.
class TSplitterSaver : public TComponentSaver {
public:
  TComponentClass GetClassType() const override;
  void LoadComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component) override;
  void SaveComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component) override;
};

// Page controls: the Name of the active page as a string value named after
// the component. A stored name that no page has changes nothing; a page
// control without an active page stores nothing.
class TPageControlSaver : public TComponentSaver {
public:
  TComponentClass GetClassType() const override;
  void LoadComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component) override;
  void SaveComponent(ClassLib::TRegistry* Registry, ClassLib::TComponent* Component) override;
};
