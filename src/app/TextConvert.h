// Text between the core and the window: the core keeps its text as UTF-8 in std::string, the window
// as QString. File names are another matter: the operating system knows a file by the bytes of its
// name, which need not be UTF-8. The window holds a file name as a QString all the same, keeping
// each byte that is not part of valid UTF-8 as a code unit of its own (0xDC00 plus the byte, a lone
// surrogate that no text decodes to), so that the name gives back the very bytes it came from.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace dravik {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }

// The bytes of a file name as the window holds it: what the core opens or writes.
std::string EncodeFileName(const QString& path);
// A file name's bytes as the window holds them (the command line, a drop, the core's names).
QString DecodeFileName(std::string_view bytes);
// A file name as the user reads it: bytes that are not UTF-8 show as U+FFFD, as file dialogs show
// them.
QString ShownFileName(const QString& path);
// A file name with its bytes that are not UTF-8 read as Latin-1, the way it reads on the systems
// that wrote such names ("caf\xE9" is "café").
QString Latin1FileName(const QString& path);

}  // namespace dravik
