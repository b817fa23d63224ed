#include "Platform/ClassLib/ActnList.h"

namespace ClassLib {

bool TBasicAction::Execute() {
  if (!OnExecute)
    return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate)
    return false;
  OnUpdate(this);
  return true;
}

bool TAction::Execute() {
  Update();
  return MEnabled && TBasicAction::Execute();
}

} // namespace ClassLib
