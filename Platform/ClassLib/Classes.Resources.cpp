// The program's own resources: Qt's resource system, into which the build
// compiles them, under ":/" and their name.
#include "Platform/ClassLib/Classes.h"

#include <QFile>

namespace ClassLib {

bool FindProgramResource(const std::string& Name, std::string& Bytes) {
  // A name ending in "/" would open a folder of resources, not one.
  if (Name.empty() || Name.back() == '/')
    return false;
  QFile File(QStringLiteral(":/") + QString::fromStdString(Name));
  if (!File.open(QIODevice::ReadOnly))
    return false;
  const QByteArray Data = File.readAll();
  Bytes.assign(Data.constData(), static_cast<std::size_t>(Data.size()));
  return true;
}

} // namespace ClassLib
