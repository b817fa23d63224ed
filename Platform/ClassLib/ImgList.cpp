// Image lists: rows of equally sized pictures, drawn by index.
#include "Platform/ClassLib/ImgList.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

TChangeLink::TChangeLink(std::function<void()> OnChange) : MOnChange(std::move(OnChange)) {}

// Unlinking here removes this link from its list, so the list never keeps a pointer to a destroyed
// link.
TChangeLink::~TChangeLink() {
  SetSender(nullptr);
}

// Setting the same list again does nothing, which keeps each link in at most one list and only
// once. Any real change, including to null, moves the link between the lists' MLinks and calls the
// client's callback.
void TChangeLink::SetSender(TCustomImageList* List) {
  if (List == MSender)
    return;
  if (MSender != nullptr) {
    auto& Links = MSender->MLinks;
    Links.erase(std::remove(Links.begin(), Links.end(), this), Links.end());
  }
  MSender = List;
  if (MSender != nullptr)
    MSender->MLinks.push_back(this);
  if (MOnChange)
    MOnChange();
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::~TCustomImageList() {
  // Each SetSender(nullptr) erases the last link from MLinks and notifies its client, so the loop
  // ends once every client has been told.
  while (!MLinks.empty())
    MLinks.back()->SetSender(nullptr);
}

void TCustomImageList::Change() {
  // A callback may register or unregister links. The loop therefore walks a copy, and the
  // membership test skips any link that was removed during it.
  const std::vector<TChangeLink*> Links = MLinks;
  for (TChangeLink* Link : Links)
    if (std::find(MLinks.begin(), MLinks.end(), Link) != MLinks.end() && Link->MOnChange)
      Link->MOnChange();
  RaiseEvent(this, OnChange, this);
}

void TCustomImageList::SetWidth(int Value) {
  // Zero, negative or unchanged sizes are ignored. Any other size clears every picture, and Clear
  // raises Change.
  if (Value == MWidth || Value <= 0)
    return;
  MWidth = Value;
  Clear();
}

void TCustomImageList::SetHeight(int Value) {
  if (Value == MHeight || Value <= 0)
    return;
  MHeight = Value;
  Clear();
}

int TCustomImageList::AddImage(const QImage& Strip) {
  if (Strip.isNull() || Strip.width() == 0 || Strip.height() == 0)
    return -1;
  const QImage Source = Strip.convertToFormat(QImage::Format_ARGB32);
  const int First = GetCount();
  // The strip is cut into MWidth-wide pictures, at least one. At width 16, a 40-pixel strip gives
  // 2 pictures and its last 8 columns are dropped, while a 10-pixel strip gives 1 picture with its
  // columns at the left and the rest transparent. Only the top MHeight rows are used.
  const int Count = std::max(1, Source.width() / MWidth);
  for (int I = 0; I < Count; ++I) {
    auto Picture = std::make_unique<QImage>(MWidth, MHeight, QImage::Format_ARGB32);
    Picture->fill(Qt::transparent);
    QPainter Painter(Picture.get());
    // Source mode copies alpha as it is, rather than blending it onto the transparent fill.
    Painter.setCompositionMode(QPainter::CompositionMode_Source);
    Painter.drawImage(QPoint(0, 0), Source, QRect(I * MWidth, 0, MWidth, MHeight));
    Painter.end();
    MImages.push_back(std::move(Picture));
  }
  // One Change covers the whole strip; the index returned is that of its first picture.
  Change();
  return First;
}

int TCustomImageList::Add(const TBitmap* Image, const TBitmap*) {
  return Image != nullptr ? AddImage(Image->GetImage()) : -1;
}

int TCustomImageList::AddMasked(const TBitmap* Image, TColor MaskColor) {
  if (Image == nullptr)
    return -1;
  // WithTransparentColor compares RGB only, so the mask colour's alpha does not matter.
  return AddImage(WithTransparentColor(Image->GetImage(), ToQColor(MaskColor).rgb()));
}

const QImage& TCustomImageList::GetImage(int Index) const {
  if (Index < 0 || Index >= GetCount())
    CLASSLIB_RAISE(EListError, "List index out of bounds (" + std::to_string(Index) + ")");
  return *MImages[static_cast<std::size_t>(Index)];
}

const QIcon& TCustomImageList::GetIcon(int Index) const {
  const QImage& Image = GetImage(Index);
  // Icons are made lazily: MIcons grows to the number of pictures, and each icon is created on its
  // first request and kept.
  if (MIcons.size() < MImages.size())
    MIcons.resize(MImages.size());
  std::unique_ptr<QIcon>& Icon = MIcons[static_cast<std::size_t>(Index)];
  if (!Icon)
    Icon = std::make_unique<QIcon>(QPixmap::fromImage(Image));
  return *Icon;
}

void TCustomImageList::Delete(int Index) {
  // Called for its EListError on a bad index, before anything is erased.
  GetImage(Index);
  MImages.erase(MImages.begin() + Index);
  // MIcons may be shorter than MImages. Erasing only when the entry exists keeps icon indexes
  // aligned with picture indexes.
  if (static_cast<std::size_t>(Index) < MIcons.size())
    MIcons.erase(MIcons.begin() + Index);
  Change();
}

void TCustomImageList::Clear() {
  MImages.clear();
  MIcons.clear();
  Change();
}

void TCustomImageList::GetBitmap(int Index, TBitmap* Image) const {
  // A null Image returns before GetImage runs, so a bad index then raises nothing.
  if (Image != nullptr)
    Image->SetImage(GetImage(Index));
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) const {
  // Unlike GetImage, a bad index here is silently ignored.
  if (Canvas == nullptr || Index < 0 || Index >= GetCount())
    return;
  TBitmap Picture;
  if (Enabled) {
    Picture.SetImage(GetImage(Index));
  } else {
    QImage Grey = GetImage(Index).convertToFormat(QImage::Format_ARGB32);
    for (int Row = 0; Row < Grey.height(); ++Row) {
      auto* Line = reinterpret_cast<QRgb*>(Grey.scanLine(Row));
      for (int Column = 0; Column < Grey.width(); ++Column) {
        // Maps grey 0..255 into 128..255: black becomes 128 and white 255, which lightens the
        // picture. Each pixel keeps its alpha.
        const int Level = 128 + qGray(Line[Column]) / 2;
        Line[Column] = qRgba(Level, Level, Level, qAlpha(Line[Column]));
      }
    }
    Picture.SetImage(Grey);
  }
  Canvas->Draw(X, Y, &Picture);
}

} // namespace ClassLib
