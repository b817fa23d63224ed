#pragma once

// The check every form with actions runs on its action table in its test:
//   EXPECT_EQ(TestSupport::ActionTableFaults(TMainForm::ActionTable()),
//             std::vector<std::string>{});
// Several fields of a row share a type, so a value given to the wrong field,
// or a row copied, compiles; this finds what such a slip leaves behind.

#include <cctype>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/Menus.h"

namespace TestSupport {

// True for a name a form's field can have.
inline bool IsIdentifier(const std::string& Name) {
  if (Name.empty() || std::isdigit(static_cast<unsigned char>(Name[0])))
    return false;
  for (char C : Name)
    if (!std::isalnum(static_cast<unsigned char>(C)) && C != '_')
      return false;
  return true;
}

// The faults of Table, one text each naming the rows; none for a sound
// table. A sound table gives each action a name that is an identifier and
// the row's own, a field of its own, a shortcut (where it has one) of its
// own, and an execute handler, except where the row makes a standard action,
// which runs itself.
template <class TFormClass>
std::vector<std::string>
ActionTableFaults(std::span<const ClassLib::TActionRow<TFormClass>> Table) {
  using TRow = ClassLib::TActionRow<TFormClass>;
  std::vector<std::string> Faults;
  std::map<std::string, const TRow*> Names;
  std::map<ClassLib::TShortCut, const TRow*> ShortCuts;
  for (std::size_t Index = 0; Index < Table.size(); ++Index) {
    const TRow& Row = Table[Index];
    const std::string Name = Row.Name != nullptr ? Row.Name : "";
    const std::string Where = "row " + std::to_string(Index) + " (" + Name + ")";
    if (!IsIdentifier(Name))
      Faults.push_back(Where + ": the name is not a field's name");
    else if (auto [Found, New] = Names.emplace(Name, &Row); !New)
      Faults.push_back(Where + ": the name is taken by an earlier row");
    for (std::size_t Earlier = 0; Earlier < Index; ++Earlier)
      if (Table[Earlier].Field == Row.Field)
        Faults.push_back(Where + ": the field is the one of " + Table[Earlier].Name);
    if (Row.ShortCut != 0) {
      if (auto [Found, New] = ShortCuts.emplace(Row.ShortCut, &Row); !New)
        Faults.push_back(Where + ": the shortcut " + ClassLib::ShortCutToText(Row.ShortCut) +
                         " is the one of " + Found->second->Name);
    }
    if (Row.Execute == nullptr && Row.Make == &ClassLib::MakeAction<ClassLib::TAction>)
      Faults.push_back(Where + ": no execute handler");
  }
  return Faults;
}

} // namespace TestSupport
