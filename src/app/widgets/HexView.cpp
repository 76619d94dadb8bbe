#include "app/widgets/HexView.h"

#include <algorithm>

namespace dravik {

QString HexDumpText(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size() * 3 + 1));
  for (std::uint8_t b : bytes) {
    text += QChar(kDigits[b >> 4]);
    text += QChar(kDigits[b & 15]);
    text += QChar(u' ');
  }
  text += QChar(u'\n');
  return text;
}

int HexDigitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

std::uint8_t HexPairToByte(QChar first, QChar second) {
  const int v = HexDigitValue(first) * 16 + HexDigitValue(second);
  return static_cast<std::uint8_t>(((v % 256) + 256) % 256);
}

THexSelection AlignHexSelection(const QString& text, THexSelection s, THexKey key) {
  const int size = static_cast<int>(text.size());
  s.Start = std::clamp(s.Start, 0, size);
  s.Length = std::clamp(s.Length, 0, size - s.Start);
  s.Length -= s.Length % 3;
  if (key == THexKey::Delete && s.Length == 0) s.Length = std::min(3, size - s.Start);
  // Where the first blank of the selection lies, counted from 1.
  int blank = static_cast<int>(text.mid(s.Start, s.Length).indexOf(u' ')) + 1;
  if (key == THexKey::Paste && s.Length == 0) blank = 3 - s.Start % 3;
  if (blank == 2) s.Start -= 1;
  else if (blank == 1) s.Start += 1;
  s.Start = std::clamp(s.Start, 0, size);
  s.Length = std::min(s.Length, size - s.Start);
  return s;
}

THexTyping HexTyped(const QString& text, THexSelection& s, QChar typed) {
  const char16_t c = typed.unicode();
  if (c == 3 || c == 22) return THexTyping::Pass;
  if (HexDigitValue(typed) < 0 && c != 127) return THexTyping::Drop;
  if (s.Length > 1) return THexTyping::Drop;
  // Overwrite: the typed character replaces the one after the caret, or the digit after a blank.
  const int size = static_cast<int>(text.size());
  if (s.Start < size && text.at(s.Start) == u' ') s.Start += 1;
  s.Start = std::min(s.Start, size);
  s.Length = s.Start < size ? 1 : 0;
  return THexTyping::Overwrite;
}

std::array<std::uint8_t, 4> HexSelectionBytes(const QString& selected) {
  qsizetype from = 0;
  while (from < selected.size() && selected.at(from) == u' ') ++from;
  const QString text = selected.mid(from);
  std::array<std::uint8_t, 4> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const qsizetype at = static_cast<qsizetype>(3 * i);
    if (at >= text.size()) break;
    bytes[i] = HexPairToByte(text.at(at), at + 1 < text.size() ? text.at(at + 1) : QChar());
  }
  return bytes;
}

THexParse ParseHexDump(const QString& text) {
  THexParse parse;
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  parse.Bytes.reserve(static_cast<std::size_t>(end / 3 + 1));
  for (qsizetype i = 0; i < end;) {
    for (qsizetype k = i; k < i + 2; ++k) {
      if (k >= end || HexDigitValue(text.at(k)) < 0) {
        parse.ErrorAt = static_cast<int>(k + 1);
        parse.Bytes.clear();
        return parse;
      }
    }
    parse.Bytes.push_back(HexPairToByte(text.at(i), text.at(i + 1)));
    i += 2;
    if (i == end) break;
    if (!text.at(i).isSpace()) {
      parse.ErrorAt = static_cast<int>(i + 1);
      parse.Bytes.clear();
      return parse;
    }
    ++i;
  }
  parse.Ok = true;
  return parse;
}

bool HexOverwriteKeepsBytes(std::span<const std::uint8_t> bytes, qsizetype start,
                            QStringView changed) {
  // In a text as long as the dump, every pair reads only while it keeps its place: digits where
  // the dump has digits, white space where it has blanks and the line break. Anything else ends
  // the reading early or leaves out bytes, as ParseHexDump would find.
  const qsizetype pairsEnd = static_cast<qsizetype>(3 * bytes.size());
  for (qsizetype k = 0; k < changed.size(); ++k) {
    const qsizetype at = start + k;
    const QChar c = changed.at(k);
    if (at >= pairsEnd || at % 3 == 2) {
      if (!c.isSpace()) return false;
    } else if (at % 3 == 0) {
      if (k + 1 >= changed.size()) return false;
      const QChar second = changed.at(k + 1);
      if (HexDigitValue(c) < 0 || HexDigitValue(second) < 0 ||
          HexPairToByte(c, second) != bytes[static_cast<std::size_t>(at / 3)])
        return false;
      ++k;
    } else {
      return false;  // a start inside a pair
    }
  }
  return true;
}

}  // namespace dravik
