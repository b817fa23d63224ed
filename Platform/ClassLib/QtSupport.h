#pragma once

// Conversions between the layer's values and Qt's, for the layer's own
// sources.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <string>

#include "Platform/ClassLib/Graphics.h"

namespace ClassLib {

inline QString ToQString(const std::string& Text) {
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

inline std::string FromQString(const QString& Text) {
  const QByteArray Bytes = Text.toUtf8();
  return std::string(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
}

inline QColor ToQColor(TColor Color) {
  const TColor Plain = ColorToRGB(Color);
  return QColor(GetRValue(Plain), GetGValue(Plain), GetBValue(Plain));
}

inline TColor FromQColor(const QColor& Color) {
  return RGB(Color.red(), Color.green(), Color.blue());
}

inline QRect ToQRect(const TRect& R) {
  return QRect(R.Left, R.Top, R.Width(), R.Height());
}

QFont ToQFont(const TFont& Font);

Qt::CursorShape QtCursorOf(int Cursor);

// A caption with the class library's accelerator marks ("&Report", "&&") as
// plain text: single ampersands dropped, doubled ones kept once.
QString StripAccelerators(const std::string& Caption);

} // namespace ClassLib
