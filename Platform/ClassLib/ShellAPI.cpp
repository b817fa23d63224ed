// Files dropped on a window.
#include "Platform/ClassLib/ShellAPI.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <QWidget>

#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/Messages.h"
#include "Platform/ClassLib/QtSupport_p.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

namespace ClassLib {

namespace {

// The files of one drop; the address of a TDrop is what an HDROP holds, so DropOf simply casts it
// back.
struct TDrop {
  std::vector<std::string> Files;
};

const TDrop* DropOf(HDROP Drop) {
  return reinterpret_cast<const TDrop*>(Drop);
}

void SendDrop(TWinControl* Control, const std::vector<std::string>& Files) {
  // The drop lives on this stack frame, so its HDROP is valid only while the WM_DROPFILES handler
  // runs inside Perform.
  TDrop Drop{Files};
  RunAsEvent(Control, [&] { Control->Perform(WM_DROPFILES, reinterpret_cast<HDROP>(&Drop), 0); });
}

// Keeps only URLs that name local files, in the drop's order; null data or data without URLs gives
// an empty list.
std::vector<std::string> LocalFiles(const QMimeData* Data) {
  std::vector<std::string> Files;
  if (Data == nullptr || !Data->hasUrls())
    return Files;
  for (const QUrl& Url : Data->urls())
    if (Url.isLocalFile())
      Files.push_back(FromQString(Url.toLocalFile()));
  return Files;
}

// Watches the drops on one control's window.
class TDropFilter : public QObject {
public:
  TDropFilter(QWidget* Widget, TWinControl* Control) : QObject(Widget), MControl(Control) {
    setObjectName(Name);
  }
  // Found by name: the class has no meta-object of its own to be cast by.
  static inline const QString Name = QStringLiteral("ClassLibDropFilter");

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // A drag is accepted only when it carries at least one local file; otherwise the event goes to
    // the base filter and the drag is not taken.
    if (Event->type() == QEvent::DragEnter || Event->type() == QEvent::DragMove) {
      auto* Drag = static_cast<QDropEvent*>(Event);
      if (!LocalFiles(Drag->mimeData()).empty()) {
        Drag->acceptProposedAction();
        return true;
      }
    } else if (Event->type() == QEvent::Drop) {
      auto* Drop = static_cast<QDropEvent*>(Event);
      const std::vector<std::string> Files = LocalFiles(Drop->mimeData());
      if (!Files.empty()) {
        Drop->acceptProposedAction();
        SendDrop(MControl, Files);
        return true;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  TWinControl* MControl;
};

} // namespace

void DragAcceptFiles(TWinControl* Control, bool Accept) {
  QWidget* Widget = WidgetOf(Control);
  if (Widget == nullptr)
    return;
  // The filter is found by its object name among the widget's direct children, so repeated calls
  // with Accept true install at most one.
  QObject* Existing = Widget->findChild<QObject*>(TDropFilter::Name, Qt::FindDirectChildrenOnly);
  if (Accept && Existing == nullptr)
    Widget->installEventFilter(new TDropFilter(Widget, Control));
  else if (!Accept && Existing != nullptr)
    delete Existing;
  Widget->setAcceptDrops(Accept);
}

unsigned DragQueryFileCount(HDROP Drop) {
  // A zero handle counts as an empty drop.
  return Drop == 0 ? 0 : static_cast<unsigned>(DropOf(Drop)->Files.size());
}

std::string DragQueryFile(HDROP Drop, unsigned Index) {
  if (Drop == 0 || Index >= DropOf(Drop)->Files.size())
    return std::string();
  return DropOf(Drop)->Files[Index];
}

namespace Testing {

void DropFiles(TWinControl* Control, const std::vector<std::string>& Files) {
  // Takes the same path as a real drop, run as an event on Control.
  SendDrop(Control, Files);
}

} // namespace Testing

} // namespace ClassLib
