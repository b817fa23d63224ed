#pragma once

// What the page fillers and the change handlers of the edit pages share: the
// one page-filling guard, the conversion of a typed or a shown text,
// the identifier as the model will keep it and the raise of a source text's
// version.

#include <string>

#include "Include/Cpp/StringUtils/StringUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Xml/XMLUtils.h"
#include "Platform/ClassLib/ComCtrls.h"

namespace Glossdesk::EditSupport {

// Sets the page-filling flag for its lifetime and puts the value it found
// back, so that the change events of a filler's or a handler's own writes
// store nothing, and a filling inside another leaves the flag set until the
// outer one ends.
class TFillingGuard {
public:
  explicit TFillingGuard(bool& Flag) : MFlag(Flag), MSaved(Flag) { MFlag = true; }
  ~TFillingGuard() { MFlag = MSaved; }
  TFillingGuard(const TFillingGuard&) = delete;
  TFillingGuard& operator=(const TFillingGuard&) = delete;

private:
  bool& MFlag;
  bool MSaved;
};

// A free text of a control as the model keeps it.
inline std::string Typed(const std::string& ControlText) {
  return Unicode::AnsiToUTF8(ControlText);
}

// A free text of the model as a control shows it.
inline std::string Shown(const std::string& ModelText) {
  return Unicode::UTF8ToAnsi(ModelText);
}

// An identifier (or type name) as the model's setters will check and store
// it: the characters that XML forbids dropped, then trimmed of blanks, tabs,
// line breaks and no-break spaces. A handler tests this text, so every value
// it passes on also passes the setter's own checks.
inline std::string ModelID(const std::string& ControlText) {
  return StringUtils::Trim(XML::FilterXMLChars(ControlText));
}

// One change of a source text raises the item's version of the source
// language by one.
template <class TItemPointer> void RaiseSourceVersion(TItemPointer& Item) {
  Item->SetVersion("", Item->GetVersion("") + 1);
}

// An edit changes how the selected node is drawn (its links, its marks), and
// that node alone: its row is drawn again, not the whole tree, with the next
// painting, once for all the keys typed meanwhile.
inline void RepaintSelectedNode(ClassLib::TTreeView* View) {
  if (ClassLib::TTreeNode* Node = View->GetSelected())
    Node->Invalidate();
}

} // namespace Glossdesk::EditSupport
