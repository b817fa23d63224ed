// The cursors of the class library and the Qt cursor shapes that show them.
#include "Platform/ClassLib/Controls.h"

#include <QCursor>

#include "Platform/ClassLib/QtSupport_p.h"

namespace ClassLib {

namespace {

struct TCursorPair {
  TCursor Cursor;
  Qt::CursorShape Shape;
};

// Every cursor that is not Qt's arrow.
constexpr TCursorPair CursorTable[] = {
    {crNone, Qt::BlankCursor},
    {crCross, Qt::CrossCursor},
    {crIBeam, Qt::IBeamCursor},
    {crSizeNESW, Qt::SizeBDiagCursor},
    {crSizeNS, Qt::SizeVerCursor},
    {crVSplit, Qt::SizeVerCursor},
    {crSizeNWSE, Qt::SizeFDiagCursor},
    {crSizeWE, Qt::SizeHorCursor},
    {crHSplit, Qt::SizeHorCursor},
    {crUpArrow, Qt::UpArrowCursor},
    {crHourGlass, Qt::WaitCursor},
    {crSQLWait, Qt::WaitCursor},
    {crDrag, Qt::DragCopyCursor},
    {crMultiDrag, Qt::DragCopyCursor},
    {crNoDrop, Qt::ForbiddenCursor},
    {crNo, Qt::ForbiddenCursor},
    {crAppStart, Qt::BusyCursor},
    {crHelp, Qt::WhatsThisCursor},
    {crHandPoint, Qt::PointingHandCursor},
    {crSizeAll, Qt::SizeAllCursor},
};

} // namespace

Qt::CursorShape QtCursorOf(TCursor Cursor) {
  for (const TCursorPair& Pair : CursorTable)
    if (Pair.Cursor == Cursor)
      return Pair.Shape;
  return Qt::ArrowCursor;
}

} // namespace ClassLib
