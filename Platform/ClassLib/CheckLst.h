#pragma once

#include "Platform/ClassLib/StdCtrls.h"

namespace ClassLib {

// A list box whose items carry a check box. Checked in code raises nothing;
// the user's tick (a click on the box, the space bar) raises OnClickCheck.
class TCheckListBox : public TCustomListBox {
public:
  explicit TCheckListBox(TComponent* AOwner);

  bool GetChecked(int Index) const;
  void SetChecked(int Index, bool Value);

  TNotifyEvent OnClickCheck;

protected:
  ~TCheckListBox() override = default;
  // Raises OnClickCheck.
  virtual void ClickCheck();
};

} // namespace ClassLib
