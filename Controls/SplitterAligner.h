#pragma once

#include "Platform/ClassLib/ExtCtrls.h"

// A panel that fills its parent and, whenever it is resized, makes every
// splitter inside it, at any depth, apply its limits again to the parent's
// new size, so that a window made smaller cannot squeeze a pane below its
// splitter's minimum.
class TSplitterAligner : public ClassLib::TPanel {
public:
  explicit TSplitterAligner(ClassLib::TComponent* AOwner);

protected:
  ~TSplitterAligner() override = default;
  // The splitters' limits first, then OnResize.
  void Resize() override;
};
