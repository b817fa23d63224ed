#pragma once

#include <functional>

#include "Platform/ClassLib/ExtCtrls.h"

using TCanChangeSizeEvent = ClassLib::TEvent<void(
    ClassLib::TObject* Sender, ClassLib::TControl* Control, bool& CanChangeSize)>;

// A panel that stacks its visible children (top to bottom, or left to right)
// in the order of their tops (lefts), each across the whole client area, and
// shares the room by weight among those that may be resized: a
// TRelativeSizePanel weighs its RelativeSize, any other child 1. The last
// resizable child takes what the division leaves. The children's own
// alignment and anchors do not count here. Room is shared only while the
// client area is wider and higher than the number of children; when the
// children that keep their size need more than there is, the others get
// nothing.
class TEqualSizer : public ClassLib::TCustomPanel {
public:
  // The sum of the weights of the children that take part and may be resized.
  int GetUnitCount();

protected:
  explicit TEqualSizer(ClassLib::TComponent* AOwner);
  ~TEqualSizer() override = default;

  virtual bool CanChangeSize(ClassLib::TControl* Control) = 0;
  virtual void MakeLayout(const ClassLib::TRect& Rect) = 0;
  void AlignControls(ClassLib::TControl* AControl, ClassLib::TRect& Rect) override;

  bool TakesPart(const ClassLib::TControl* Control) const;
  static int WeightOf(const ClassLib::TControl* Control);
  // The layout along one axis: Vertical stacks by tops and heights.
  void Stack(const ClassLib::TRect& Rect, bool Vertical);
};

// Shares its height; a TFixedHeightPanel keeps its height.
class TVerticalEqualSizer : public TEqualSizer {
public:
  explicit TVerticalEqualSizer(ClassLib::TComponent* AOwner);
  // May keep a child's height.
  TCanChangeSizeEvent OnCanChangeHeight;

protected:
  ~TVerticalEqualSizer() override = default;
  bool CanChangeSize(ClassLib::TControl* Control) override;
  void MakeLayout(const ClassLib::TRect& Rect) override;
};

// Shares its width; a TFixedWidthPanel keeps its width.
class THorizontalEqualSizer : public TEqualSizer {
public:
  explicit THorizontalEqualSizer(ClassLib::TComponent* AOwner);
  // May keep a child's width.
  TCanChangeSizeEvent OnCanChangeWidth;

protected:
  ~THorizontalEqualSizer() override = default;
  bool CanChangeSize(ClassLib::TControl* Control) override;
  void MakeLayout(const ClassLib::TRect& Rect) override;
};

// A panel whose class tells a vertical sizer to keep its height.
class TFixedHeightPanel : public ClassLib::TPanel {
public:
  explicit TFixedHeightPanel(ClassLib::TComponent* AOwner);

protected:
  ~TFixedHeightPanel() override = default;
};

// A panel whose class tells a horizontal sizer to keep its width.
class TFixedWidthPanel : public ClassLib::TPanel {
public:
  explicit TFixedWidthPanel(ClassLib::TComponent* AOwner);

protected:
  ~TFixedWidthPanel() override = default;
};

// A panel with its own weight in an equal sizer, 1 to 1000. A new weight
// counts from the sizer's next layout.
class TRelativeSizePanel : public ClassLib::TPanel {
public:
  explicit TRelativeSizePanel(ClassLib::TComponent* AOwner);
  int GetRelativeSize() const { return MRelativeSize; }
  // Values below 1 store 1, values above 1000 store 1000.
  void SetRelativeSize(int Value);

protected:
  ~TRelativeSizePanel() override = default;

private:
  int MRelativeSize = 1;
};
