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

void TCanvas::FillRect(const TRect& R) {
  RequirePainter();
  if (MBrush.Style != bsClear)
    MPainter->fillRect(ToQRect(R), ToQColor(MBrush.Color));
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
