// Text between the core and the window: the core keeps its text as UTF-8 in std::string, the window
// as QString. File names are another matter: the operating system knows a file by the bytes of its
// name in the local encoding, which need not be UTF-8.
#pragma once

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace dravik {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }

// The name the core opens or writes for a path the user chose.
inline std::string EncodeFileName(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace dravik
