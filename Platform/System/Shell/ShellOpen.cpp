/*
 * Hands a file or URL to the desktop's opener. A handler set through SetShellOpenHandler takes
 * every request in place of the desktop while it is set. TShellOpenRecorder installs one that
 * records each URL and answers with MResult. TFileOpening starts xdg-open as a child, and GetState
 * polls that child until it exits or the deadline passes.
 */
#include "Platform/System/Shell/ShellOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "Platform/System/Process.h"

namespace Platform {

namespace {

// A function-local static, built on first use; it stays empty until a handler is set.
TShellOpenHandler& Redirect() {
  static TShellOpenHandler Handler;
  return Handler;
}

// The desktop's services, where the platform has them (they run xdg-open);
// otherwise (no application, or a platform without desktop services such
// as the offscreen one) xdg-open is started directly, without a shell.
bool DesktopOpen(const QUrl& Url) {
  const QByteArray Encoded = Url.toEncoded();
  // An empty handler converts to false, so the redirect applies only once one is set.
  if (const TShellOpenHandler& Handler = Redirect())
    return Handler(std::string(Encoded.constData(), static_cast<std::size_t>(Encoded.size())));
  const bool HasDesktop = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
                          QGuiApplication::platformName() != QLatin1String("offscreen") &&
                          QGuiApplication::platformName() != QLatin1String("minimal");
  if (HasDesktop)
    return QDesktopServices::openUrl(Url);
  return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(Encoded)});
}

} // namespace

TFileOpening::TFileOpening(const std::string& Path, std::chrono::milliseconds Patience)
    : MDeadline(std::chrono::steady_clock::now() + Patience) {
  if (Path.empty())
    return;
  const QString Native = QString::fromUtf8(Path.data(), static_cast<qsizetype>(Path.size()));
  const QByteArray Encoded = QUrl::fromLocalFile(QFileInfo(Native).absoluteFilePath()).toEncoded();
  const std::string Url(Encoded.constData(), static_cast<std::size_t>(Encoded.size()));
  if (const TShellOpenHandler& Handler = Redirect()) {
    MState = Handler(Url) ? osOpened : osFailed;
    return;
  }
  // The opener is our own child, so that its end and its code can be seen;
  // nothing ends it when this process ends.
  const QString Opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (Opener.isEmpty())
    return;
  MProcess = StartProcess(Opener.toStdString(), {Url});
  if (MProcess != -1)
    MState = osWaiting;
}

TFileOpening::TState TFileOpening::GetState() {
  if (MState != osWaiting)
    return MState;
  const int ExitCode = PeekProcessExitCode(MProcess);
  if (ExitCode == StillActiveExitCode) {
    // A child still running once Patience has passed counts as opened, so a caller is not kept
    // waiting on it.
    if (std::chrono::steady_clock::now() >= MDeadline)
      MState = osOpened;
  } else {
    // Exit code 0 is opened and any other code is failed; a settled state is then returned without
    // polling again.
    MState = ExitCode == 0 ? osOpened : osFailed;
  }
  return MState;
}

bool ShellOpenUrl(const std::string& Url) {
  const QUrl Parsed(QString::fromUtf8(Url.data(), static_cast<qsizetype>(Url.size())),
                    QUrl::TolerantMode);
  if (Url.empty() || !Parsed.isValid() || Parsed.scheme().isEmpty())
    return false;
  return DesktopOpen(Parsed);
}

TShellOpenHandler SetShellOpenHandler(TShellOpenHandler Handler) {
  TShellOpenHandler Previous = std::move(Redirect());
  Redirect() = std::move(Handler);
  return Previous;
}

TShellOpenRecorder::TShellOpenRecorder() {
  // The lambda captures this, so nested recorders must be destroyed in the reverse order of their
  // construction for each to restore the right handler.
  MPrevious = SetShellOpenHandler([this](const std::string& Url) {
    MOpened.push_back(Url);
    return MResult;
  });
}

TShellOpenRecorder::~TShellOpenRecorder() {
  SetShellOpenHandler(std::move(MPrevious));
}

} // namespace Platform
