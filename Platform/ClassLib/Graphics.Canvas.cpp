// The canvas: drawing on a control's widget while it paints.
#include "Platform/ClassLib/Graphics.h"

#include <QPainter>

#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

void TCanvas::RequirePainter() const {
  if (MPainter == nullptr)
    CLASSLIB_RAISE(EInvalidOperation, "Canvas does not allow drawing");
}

namespace {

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

QBrush FillBrush(const TBrush& Brush) {
  if (Brush.Bitmap != nullptr && !Brush.Bitmap->GetEmpty())
    return QBrush(Brush.Bitmap->GetImage());
  return QBrush(ToQColor(Brush.Color));
}

} // namespace

void TCanvas::FillRect(const TRect& R) {
  RequirePainter();
  if (MBrush.Style != bsClear)
    MPainter->fillRect(ToQRect(R), FillBrush(MBrush));
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  RequirePainter();
  PreparePen(*MPainter, MPen);
  PrepareBrush(*MPainter, MBrush);
  MPainter->drawRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  RequirePainter();
  PreparePen(*MPainter, MPen);
  PrepareBrush(*MPainter, MBrush);
  MPainter->drawEllipse(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
}

void TCanvas::MoveTo(int X, int Y) {
  MPenPos = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
  RequirePainter();
  PreparePen(*MPainter, MPen);
  MPainter->drawLine(MPenPos.X, MPenPos.Y, X, Y);
  MPenPos = {X, Y};
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  RequirePainter();
  const QFontMetrics Metrics(ToQFont(MFont));
  if (MBrush.Style != bsClear)
    MPainter->fillRect(QRect(X, Y, Metrics.horizontalAdvance(ToQString(Text)), Metrics.height()),
                       ToQColor(MBrush.Color));
  MPainter->setFont(ToQFont(MFont));
  MPainter->setPen(ToQColor(MFont.GetColor()));
  MPainter->drawText(X, Y + Metrics.ascent(), ToQString(Text));
}

void TCanvas::TextRect(const TRect& R, const std::string& Text, TTextFormat Format) {
  RequirePainter();
  const QString Shown = Format.Contains(tfNoPrefix) ? ToQString(Text) : StripAccelerators(Text);
  int Flags = 0;
  Flags |= Format.Contains(tfCenter) ? Qt::AlignHCenter
           : Format.Contains(tfRight) ? Qt::AlignRight
                                      : Qt::AlignLeft;
  Flags |= Format.Contains(tfVerticalCenter) ? Qt::AlignVCenter
           : Format.Contains(tfBottom)        ? Qt::AlignBottom
                                              : Qt::AlignTop;
  if (Format.Contains(tfSingleLine))
    Flags |= Qt::TextSingleLine;
  else if (Format.Contains(tfWordBreak))
    Flags |= Qt::TextWordWrap;
  const QFont Font = ToQFont(MFont);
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
  return QFontMetrics(ToQFont(MFont)).height();
}

void TCanvas::Draw(int X, int Y, const TGraphic* Graphic) {
  RequirePainter();
  if (Graphic != nullptr && !Graphic->GetEmpty())
    MPainter->drawImage(X, Y, Graphic->GetImage());
}

void TCanvas::StretchDraw(const TRect& R, const TGraphic* Graphic) {
  RequirePainter();
  if (Graphic != nullptr && !Graphic->GetEmpty())
    MPainter->drawImage(ToQRect(R), Graphic->GetImage());
}

} // namespace ClassLib
