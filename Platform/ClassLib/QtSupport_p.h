#pragma once

// Private to the layer (and its tests): conversions between the layer's
// values and Qt's, and the Qt side of its message boxes.

#include <QClipboard>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/Graphics.h"

namespace ClassLib {

class TBasicAction;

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

// The frame that the window manager drew around a window, from what Qt
// reports. While the manager takes a window into its frame, Qt may report
// for a moment a frame that shrinks the window (to an outer size of 0 x 0
// under openbox): no frame is known yet then.
inline QMargins KnownFrameMargins(const QMargins& Reported) {
  const bool Drawn = Reported.left() >= 0 && Reported.top() >= 0 && Reported.right() >= 0 &&
                     Reported.bottom() >= 0;
  return Drawn ? Reported : QMargins();
}

inline QMargins KnownFrameMargins(const QWindow* Window) {
  return Window != nullptr ? KnownFrameMargins(Window->frameMargins()) : QMargins();
}

QFont ToQFont(const TFont& Font);

// Gives Role of Widget's palette the colour Color, whether or not its window
// is the active one.
inline void SetPaletteColor(QWidget* Widget, QPalette::ColorRole Role, const QColor& Color) {
  QPalette Palette = Widget->palette();
  Palette.setColor(QPalette::Active, Role, Color);
  Palette.setColor(QPalette::Inactive, Role, Color);
  Widget->setPalette(Palette);
}

// Key translation between Qt and the class library (Controls.Keys.cpp).
WORD VirtualKeyFromQt(int QtKey, unsigned QtModifiers);
int QtKeyFromVirtual(WORD Key);
TShiftState ShiftFromQt(unsigned QtModifiers, unsigned QtButtons = 0);
unsigned QtModifiersFromShift(TShiftState Shift);

// The Qt cursor shape of a cursor of the class library (Controls.Cursors.cpp).
Qt::CursorShape QtCursorOf(int Cursor);

// Image in 32-bit ARGB with every pixel of Color (alpha ignored) made fully
// transparent (Graphics.cpp).
QImage WithTransparentColor(const QImage& Image, QRgb Color);

// A caption with the class library's accelerator marks ("&Report", "&&") as
// plain text: single ampersands dropped, doubled ones kept once.
QString StripAccelerators(const std::string& Caption);

// Whether the clipboard holds text; never without a GUI application, which
// alone has a clipboard (Forms.Application.cpp).
bool ClipboardHasText();
// The text on the clipboard, or on the selection (Mode), taken at once;
// empty without a GUI application. Every paste of the layer inserts this:
// Qt's own paste of a text edit goes on reading the clipboard's data as if
// it still offered what it did, and another program that holds the
// clipboard may refuse it or let it go meanwhile.
QString ClipboardText(QClipboard::Mode Mode = QClipboard::Clipboard);
// Whether Event is a paste key of a text field (Ctrl+V, Shift+Insert), as
// Qt's own fields take them, and which clipboard it pastes from: Ctrl+Shift+
// Insert takes the selection where the system has one.
bool IsPasteKey(const QKeyEvent* Event, QClipboard::Mode& Mode);

// Letters typed at a list or a tree choose the next row whose name starts
// with them, as Qt's views do (Controls.Keys.cpp): letters typed in a short
// while go on one search, and the same letter again and again steps through
// the rows that start with it. The views' own search is not used where it
// would tell more than the choice (a closed list's item as having the
// keyboard) or read more than the names.
class TLetterSearch {
public:
  // The row that Search, typed now, chooses of Count rows in their order,
  // named Name(Row), Current the current one (-1 for none): the first match
  // after the current row, else the first one above it; -1 for none.
  int Choose(const QString& Search, int Count, int Current,
             const std::function<std::string(int)>& Name);

private:
  // What was typed so far, and when the last letter came.
  QString MTyped;
  QElapsedTimer MLastLetter;
};

// What a screen reader hears (Controls.Accessibility.cpp). Makes the layer's
// accessible interfaces those of its widgets where Qt's own tell less than
// the controls know; run once the Qt application exists.
void InstallAccessibleInterfaces();
// Drops the accessible interface that Widget has, so that the next question
// makes it anew (its control became another kind of thing, or Qt made it
// before the widget was its control's).
void ForgetAccessibleInterface(QWidget* Widget);
// Tells a screen reader that is on the value text of Widget anew, where it
// moved: a combo box's chosen item, what a picture shows at its cross.
// Nothing for a widget whose interface has no such text. Without Tell, the
// text is only taken as the one told: the reader hears it otherwise.
void RetellHeardText(QWidget* Widget, bool Tell = true);
// Tells a screen reader that is on that Row of Tree, shown, was expanded or
// collapsed (its branch opened or closed), where Tree has the keyboard: a
// reader speaks it of the row that it follows.
void TellExpandedState(QTreeView* Tree, const QModelIndex& Row);
// Tells a screen reader that is on that the current row of Tree has the
// keyboard, where Tree has it: the row whose news the reader then hears.
void TellCurrentRow(QTreeView* Tree);
// The name of a button that its caption does not name: its action's caption,
// else its short hint without the key that it ends with; in both without
// accelerator marks and the dots that promise a dialog.
std::string CommandName(const TBasicAction* Action, const std::string& Hint);
// Whether Caption names what it stands on: it holds a letter or a digit
// ("...", a blank, do not).
bool IsNamingCaption(const std::string& Caption);

// Makes the event loop look at its state again (a form that left its modal
// loop, an application told to end).
void WakeEventLoop();

// Something happened that the actions' update handlers may see (a timer's
// handler ran): the next idle pass runs. Events of the user and of the
// program do this by themselves.
void NoteActivity();
// The idle passes made since the application began (for the test hooks).
long IdlePassesMade();

// A scrolling field framed as a single-line edit is, focus mark and all:
// its own frame a plain box of EditFrameBand pixels, over which
// PaintEditFrame (called after the field's own painting) draws the edit's.
constexpr int EditFrameBand = 2;
void PaintEditFrame(QWidget* Widget, bool ReadOnly);

// Places Window (about to show, its size known) so that its frame stands
// centred on the frame of Owner, a shown window.
void CentreOnFrameOf(QWidget* Window, const QWidget* Owner);

// The work area of the monitor that holds the middle of Bounds, else the
// primary monitor's (as the screen's overrides give them, in tests).
TRect WorkAreaAround(const TRect& Bounds);
// The monitor that holds the middle of Bounds, else the primary one; null
// without a display.
QScreen* MonitorAround(const TRect& Bounds);
// How far a window's frame can reach past what the program reckons, in the
// program's pixels, on Monitor: the room a window fitted to the work area
// keeps at its right and bottom.
int FrameRoundingRoom(const QScreen* Monitor);

// Keeps Window, a dialog of Qt's own, wholly inside the work area, frame and
// all, as forms are kept: moved in, and made smaller where it does not fit.
// Until the window manager has framed it, the frame of Owner (drawn by the
// same manager) stands in for its own.
void KeepWindowInWorkArea(QWidget* Window, const QWidget* Owner);

// Brings Window back from the states of Refused, which the window manager
// gave it although the window offers no button for them (a manager may draw
// a minimise button on every dialog, whatever the dialog asks for): once the
// current event is handled, the window is shown in its normal state again
// and Activate runs. Minimised, a dialog would hide the program's only
// window, with nothing to bring it back.
void UndoRefusedState(QWidget* Window, Qt::WindowStates Refused, std::function<void()> Activate);

// A dialog of Qt's own placed as it shows and again once the window manager
// has framed it (the first picture after the frame is known): Place puts it
// where it goes, inside the work area. It offers no minimise button, and
// comes back when minimised all the same.
template <class TDialog> class TPlacedDialog : public TDialog {
public:
  using TDialog::TDialog;

protected:
  virtual void Place() {
    const QWidget* Owner = this->parentWidget();
    KeepWindowInWorkArea(this, Owner != nullptr ? Owner->window() : nullptr);
  }
  void showEvent(QShowEvent* Event) override {
    TDialog::showEvent(Event);
    Place();
  }
  bool event(QEvent* Event) override {
    const bool Result = TDialog::event(Event);
    if (Event->type() == QEvent::Paint && !MFramed && this->windowHandle() != nullptr &&
        !this->windowHandle()->frameMargins().isNull()) {
      MFramed = true;
      QTimer::singleShot(0, this, [this] { Place(); });
    }
    if (Event->type() == QEvent::WindowStateChange &&
        this->windowState().testFlag(Qt::WindowMinimized))
      UndoRefusedState(this, Qt::WindowMinimized, [this] {
        this->raise();
        this->activateWindow();
      });
    return Result;
  }

private:
  bool MFramed = false;
};

// The Qt box for Request: icon, caption, text, buttons, default and escape
// button; Parent is the window it belongs to.
std::unique_ptr<QMessageBox> CreateMessageBox(const Utils::TMessageBoxRequest& Request,
                                              QWidget* Parent);
// The answer for the button of Box that was clicked.
int MessageBoxAnswer(const QMessageBox& Box);

} // namespace ClassLib
