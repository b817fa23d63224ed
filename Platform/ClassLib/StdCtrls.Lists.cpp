// List boxes: a list of strings of which the user picks one.
#include "Platform/ClassLib/StdCtrls.h"

#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionFocusRect>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

// A list framed as a single-line edit is, so that it shows the keyboard as
// plainly as the edit fields: the selected row's colour alone hardly
// changes. Empty, it also shows a focus rectangle where its first item
// would stand, as the class library's list box draws.
class TListBoxWidget : public TWidgetAdapter<QListWidget> {
public:
  TListBoxWidget() {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(EditFrameBand);
  }

  bool event(QEvent* Event) override {
    const bool Result = TWidgetAdapter<QListWidget>::event(Event);
    if (Event->type() == QEvent::Paint)
      PaintEditFrame(this, false);
    return Result;
  }

protected:
  // Qt tells a screen reader that the current item has the keyboard whenever
  // the item changes; a list without the keyboard (filled by a page) tells
  // nothing of the kind, which the reader would follow.
  void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override {
    if (hasFocus())
      TWidgetAdapter<QListWidget>::currentChanged(Current, Previous);
    else
      QAbstractItemView::currentChanged(Current, Previous);
  }

  void paintEvent(QPaintEvent* Event) override {
    TWidgetAdapter<QListWidget>::paintEvent(Event);
    if (count() > 0 || !hasFocus())
      return;
    QPainter Painter(viewport());
    QStyleOptionFocusRect Option;
    Option.initFrom(this);
    Option.rect = QRect(0, 0, viewport()->width(), fontMetrics().height() + 2);
    Option.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Option, &Painter, this);
  }
  void focusInEvent(QFocusEvent* Event) override {
    TWidgetAdapter<QListWidget>::focusInEvent(Event);
    update();
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* Event) override {
    TWidgetAdapter<QListWidget>::focusOutEvent(Event);
    update();
    viewport()->update();
  }
};

QListWidget* List(const TCustomListBox* Control) {
  return static_cast<QListWidget*>(WidgetOf(Control));
}

// The items of a list box, held by its widget.
class TListBoxStrings : public TStrings {
public:
  TListBoxStrings(TCustomListBox* Owner, bool Checkable) : MOwner(Owner), MCheckable(Checkable) {}

  int GetCount() const override {
    const QListWidget* Widget = List(MOwner);
    return Widget != nullptr ? Widget->count() : 0;
  }
  std::string Get(int Index) const override {
    CheckIndex(Index);
    return FromQString(List(MOwner)->item(Index)->text());
  }
  void Put(int Index, const std::string& S) override {
    CheckIndex(Index);
    TWidgetChange Guard(MOwner);
    List(MOwner)->item(Index)->setText(ToQString(S));
  }
  void Insert(int Index, const std::string& S) override {
    CheckIndex(Index, true);
    TWidgetChange Guard(MOwner);
    auto* Item = new QListWidgetItem(ToQString(S));
    if (MCheckable) {
      Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
      Item->setCheckState(Qt::Unchecked);
    }
    List(MOwner)->insertItem(Index, Item);
  }
  void Delete(int Index) override {
    CheckIndex(Index);
    TWidgetChange Guard(MOwner);
    delete List(MOwner)->takeItem(Index);
  }
  void Clear() override {
    if (QListWidget* Widget = List(MOwner)) {
      TWidgetChange Guard(MOwner);
      Widget->clear();
    }
  }

protected:
  void SetUpdateState(bool Updating) override {
    if (QListWidget* Widget = List(MOwner))
      Widget->setUpdatesEnabled(!Updating);
  }

private:
  TCustomListBox* MOwner;
  bool MCheckable;
};

} // namespace

TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomListBox(AOwner, false) {}

TCustomListBox::TCustomListBox(TComponent* AOwner, bool Checkable)
    : TWinControl(AOwner, new TListBoxWidget) {
  MControlStyle = {csSetCaption, csDoubleClicks, csOpaque};
  MItems = std::make_unique<TListBoxStrings>(this, Checkable);
  QListWidget* Widget = List(this);
  Widget->setSelectionMode(QAbstractItemView::SingleSelection);
  Widget->setFocusPolicy(Qt::StrongFocus);
  // The user's choice; choices made in code raise nothing, and neither does
  // the cursor that the widget places on the first item when it is entered.
  QObject::connect(Widget, &QListWidget::itemSelectionChanged, Widget, [this] {
    if (!ChangingWidget())
      RunAsEvent(this, [this] { Click(); });
  });
  SetTabStop(true);
  SetColor(clWindow);
  ColorChanged();
  SetBounds(0, 0, 121, 97);
}

int TCustomListBox::GetItemIndex() const {
  const QListWidget* Widget = List(this);
  if (Widget == nullptr)
    return -1;
  const QListWidgetItem* Current = Widget->currentItem();
  return Current != nullptr && Current->isSelected() ? Widget->currentRow() : -1;
}

void TCustomListBox::SetItemIndex(int Value) {
  QListWidget* Widget = List(this);
  if (Widget == nullptr)
    return;
  TWidgetChange Guard(this);
  if (Value < 0 || Value >= Widget->count()) {
    Widget->setCurrentRow(-1);
    Widget->clearSelection();
    return;
  }
  Widget->setCurrentRow(Value);
  Widget->scrollToItem(Widget->item(Value));
}

void TCustomListBox::ColorChanged() {
  QListWidget* Widget = List(this);
  if (Widget == nullptr)
    return;
  SetPaletteColor(Widget, QPalette::Base, ToQColor(GetColor()));
  TWinControl::ColorChanged();
  Widget->setAutoFillBackground(false);
}

} // namespace ClassLib
