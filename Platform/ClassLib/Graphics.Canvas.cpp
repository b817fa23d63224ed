// The canvas: drawing on a control's widget while it paints.
#include "Platform/ClassLib/Graphics.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

// Drawing is allowed only while a painter is attached; any call that draws raises
// EInvalidOperation without one, while MoveTo and the measuring calls work without it.
void TCanvas::RequirePainter() const {
  if (MPainter == nullptr)
    CLASSLIB_RAISE(EInvalidOperation, "Canvas does not allow drawing");
}

namespace {

// psClear removes the pen; psDash and psDot map to Qt's dash and dot lines, and any other style
// draws solid.
void PreparePen(QPainter& Painter, const TPen& Pen) {
  if (Pen.Style == psClear) {
    Painter.setPen(Qt::NoPen);
    return;
  }
  QPen QtPen(ToQColor(Pen.Color));
  QtPen.setWidth(Pen.Width);
  QtPen.setStyle(Pen.Style == psDash  ? Qt::DashLine
                 : Pen.Style == psDot ? Qt::DotLine
                                      : Qt::SolidLine);
  Painter.setPen(QtPen);
}

void PrepareBrush(QPainter& Painter, const TBrush& Brush) {
  if (Brush.Style == bsClear)
    Painter.setBrush(Qt::NoBrush);
  else
    Painter.setBrush(ToQColor(Brush.Color));
}

} // namespace

namespace {

// A non-empty brush bitmap is tiled as the fill; otherwise the fill is the brush colour. FillRect
// and TextRect use this, while FrameRect and Rectangle fill with the colour only.
QBrush FillBrush(const TBrush& Brush) {
  if (Brush.Bitmap != nullptr && !Brush.Bitmap->GetEmpty())
    return QBrush(Brush.Bitmap->GetImage());
  return QBrush(ToQColor(Brush.Color));
}

} // namespace

// Rectangles follow the class library's rules: the right and bottom edges
// lie just outside; a rectangle with corners in any order is the same
// rectangle for Rectangle and Ellipse, while FillRect and FrameRect draw
// nothing for one that is empty or turned over.
void TCanvas::FillRect(const TRect& R) {
  RequirePainter();
  if (MBrush.Style != bsClear && R.Width() > 0 && R.Height() > 0)
    MPainter->fillRect(ToQRect(R), FillBrush(MBrush));
}

// The frame is one pixel wide and drawn in the brush colour, not the pen's, as four strips along
// the inside of R.
void TCanvas::FrameRect(const TRect& R) {
  RequirePainter();
  if (MBrush.Style == bsClear || R.Width() <= 0 || R.Height() <= 0)
    return;
  const QColor Color = ToQColor(MBrush.Color);
  MPainter->fillRect(QRect(R.Left, R.Top, R.Width(), 1), Color);
  MPainter->fillRect(QRect(R.Left, R.Bottom - 1, R.Width(), 1), Color);
  MPainter->fillRect(QRect(R.Left, R.Top, 1, R.Height()), Color);
  MPainter->fillRect(QRect(R.Right - 1, R.Top, 1, R.Height()), Color);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  RequirePainter();
  const int L = std::min(X1, X2);
  const int R = std::max(X1, X2);
  const int T = std::min(Y1, Y2);
  const int B = std::max(Y1, Y2);
  // A rectangle of zero width or height draws nothing at all, not even its outline.
  if (L == R || T == B)
    return;
  if (MBrush.Style != bsClear)
    MPainter->fillRect(QRect(L, T, R - L, B - T), ToQColor(MBrush.Color));
  if (MPen.Style == psClear)
    return;
  // The outline of a one-pixel pen runs on the columns L and R - 1 and the
  // rows T and B - 1; a wider pen is centred on it.
  const int W = std::max(1, MPen.Width);
  const int Out = W / 2;
  const QColor Color = ToQColor(MPen.Color);
  if (MPen.Style == psSolid) {
    // The outer bounds run from L - Out to R - 1 - Out + W. For example, L = 10, R = 20 and W = 3
    // give Out = 1 and Outer = 12, covering columns 9 to 20: the pen centred on column 10 spans 9
    // to 11, and the pen centred on 19 spans 18 to 20.
    const int Outer = R - 1 - Out + W - (L - Out); // width of the outer bounds
    const int OuterH = B - 1 - Out + W - (T - Out);
    MPainter->fillRect(QRect(L - Out, T - Out, Outer, W), Color);
    MPainter->fillRect(QRect(L - Out, B - 1 - Out, Outer, W), Color);
    MPainter->fillRect(QRect(L - Out, T - Out, W, OuterH), Color);
    MPainter->fillRect(QRect(R - 1 - Out, T - Out, W, OuterH), Color);
    return;
  }
  PreparePen(*MPainter, MPen);
  MPainter->setBrush(Qt::NoBrush);
  // With an odd pen width, the half-pixel shift puts the stroke's centre on pixel centres, so it
  // covers the same columns as the solid case above.
  const double Shift = (W % 2 == 1) ? 0.5 : 0.0;
  MPainter->drawRect(QRectF(L + Shift, T + Shift, R - 1 - L, B - 1 - T));
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  RequirePainter();
  if (X2 < X1)
    std::swap(X1, X2);
  if (Y2 < Y1)
    std::swap(Y1, Y2);
  PreparePen(*MPainter, MPen);
  PrepareBrush(*MPainter, MBrush);
  // Qt's width and height here include the far edge, so subtracting one keeps the right and bottom
  // edges outside, as for rectangles.
  MPainter->drawEllipse(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
}

void TCanvas::MoveTo(int X, int Y) {
  // Only the pen position moves, so this needs no painter.
  MPenPos = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
  RequirePainter();
  const TPoint From = MPenPos;
  MPenPos = {X, Y};
  const int DX = X - From.X;
  const int DY = Y - From.Y;
  if (DX == 0 && DY == 0)
    return;
  // The end point is not drawn, so that lines drawn one after another meet
  // without a pixel drawn twice: the line stops at the pixel before it
  // along its longer axis.
  int EndX = X;
  int EndY = Y;
  if (std::abs(DX) >= std::abs(DY)) {
    EndX = X - (DX > 0 ? 1 : -1);
    // The end is moved one step back along the longer axis, and the other coordinate is scaled to
    // match. For example, from (0, 0) to (10, 4): EndX = 9 and EndY = lround(9 * 4 / 10) =
    // lround(3.6) = 4, so the segment drawn is (0, 0) to (9, 4).
    EndY = From.Y + static_cast<int>(std::lround(static_cast<double>(EndX - From.X) * DY / DX));
  } else {
    EndY = Y - (DY > 0 ? 1 : -1);
    EndX = From.X + static_cast<int>(std::lround(static_cast<double>(EndY - From.Y) * DX / DY));
  }
  PreparePen(*MPainter, MPen);
  MPainter->drawLine(From.X, From.Y, EndX, EndY);
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  RequirePainter();
  const QFontMetrics Metrics(ToQFont(MFont));
  // The background covers the text's advance width and the font's line height, with (X, Y) as its
  // top left corner.
  if (MBrush.Style != bsClear)
    MPainter->fillRect(QRect(X, Y, Metrics.horizontalAdvance(ToQString(Text)), Metrics.height()),
                       ToQColor(MBrush.Color));
  MPainter->setFont(ToQFont(MFont));
  MPainter->setPen(ToQColor(MFont.GetColor()));
  // Qt draws text on its baseline, so adding the ascent makes Y the top of the text.
  MPainter->drawText(X, Y + Metrics.ascent(), ToQString(Text));
}

void TCanvas::TextRect(const TRect& R, const std::string& Text, TTextFormat Format) {
  RequirePainter();
  // Accelerator markers are removed unless tfNoPrefix is set.
  const QString Shown = Format.Contains(tfNoPrefix) ? ToQString(Text) : StripAccelerators(Text);
  int Flags = 0;
  Flags |= Format.Contains(tfCenter)  ? Qt::AlignHCenter
           : Format.Contains(tfRight) ? Qt::AlignRight
                                      : Qt::AlignLeft;
  Flags |= Format.Contains(tfVerticalCenter) ? Qt::AlignVCenter
           : Format.Contains(tfBottom)       ? Qt::AlignBottom
                                             : Qt::AlignTop;
  if (Format.Contains(tfSingleLine))
    Flags |= Qt::TextSingleLine;
  else if (Format.Contains(tfWordBreak))
    Flags |= Qt::TextWordWrap;
  const QFont Font = ToQFont(MFont);
  // The painter's state is saved so that the clip and font set here do not carry over to later
  // drawing.
  MPainter->save();
  if (!Format.Contains(tfNoClip))
    MPainter->setClipRect(ToQRect(R));
  MPainter->setFont(Font);
  if (MBrush.Style != bsClear)
    MPainter->fillRect(QFontMetrics(Font).boundingRect(ToQRect(R), Flags, Shown),
                       FillBrush(MBrush));
  MPainter->setPen(ToQColor(MFont.GetColor()));
  MPainter->drawText(ToQRect(R), Flags, Shown);
  MPainter->restore();
}

int TCanvas::TextWidth(const std::string& Text) const {
  return QFontMetrics(ToQFont(MFont)).horizontalAdvance(ToQString(Text));
}

int TCanvas::TextHeight(const std::string& Text) const {
  // Text is not measured; the result is the font's line height for any string, including an empty
  // one.
  return QFontMetrics(ToQFont(MFont)).height();
}

TRect TCanvas::GetClipRect() const {
  if (MPainter == nullptr)
    return TRect();
  if (MPainter->hasClipping()) {
    // The clip's bounds may be fractional; toAlignedRect rounds them outward to whole pixels.
    const QRect Clip = MPainter->clipBoundingRect().toAlignedRect();
    return Bounds(Clip.x(), Clip.y(), Clip.width(), Clip.height());
  }
  const QPaintDevice* Device = MPainter->device();
  // Without a clip, the whole paint device counts as visible.
  return Device != nullptr ? Rect(0, 0, Device->width(), Device->height()) : TRect();
}

void TCanvas::Draw(int X, int Y, const TGraphic* Graphic) {
  RequirePainter();
  // The graphic is drawn at its own size, with its top left at (X, Y).
  if (Graphic != nullptr && !Graphic->GetEmpty())
    Graphic->Draw(this, Rect(X, Y, X + Graphic->GetWidth(), Y + Graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& R, const TGraphic* Graphic) {
  RequirePainter();
  // The graphic is scaled to fill R.
  if (Graphic != nullptr && !Graphic->GetEmpty())
    Graphic->Draw(this, R);
}

} // namespace ClassLib
