#include "Platform/System/Shell/ShellOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

namespace Platform {

namespace {

TShellOpenHandler& Redirect() {
  static TShellOpenHandler Handler;
  return Handler;
}

// The desktop's services, where the platform has them (they run xdg-open);
// otherwise (no application, or a platform without desktop services such
// as the offscreen one) xdg-open is started directly, without a shell.
bool DesktopOpen(const QUrl& Url) {
  const QByteArray Encoded = Url.toEncoded();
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

bool ShellOpenFile(const std::string& Path) {
  if (Path.empty())
    return false;
  const QString Native = QString::fromUtf8(Path.data(), static_cast<qsizetype>(Path.size()));
  return DesktopOpen(QUrl::fromLocalFile(QFileInfo(Native).absoluteFilePath()));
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
  MPrevious = SetShellOpenHandler([this](const std::string& Url) {
    MOpened.push_back(Url);
    return MResult;
  });
}

TShellOpenRecorder::~TShellOpenRecorder() {
  SetShellOpenHandler(std::move(MPrevious));
}

} // namespace Platform
