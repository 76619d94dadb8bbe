/*
 * Converts file names between the bytes the system knows them by and a QString that gives those
 * bytes back. DecodeFileName reads valid UTF-8 sequences as characters and turns each other byte
 * into the code unit 0xDC00 plus that byte; EncodeFileName writes characters back as UTF-8 and
 * each such code unit back as its single byte. ShownFileName and Latin1FileName only rewrite those
 * kept code units for reading.
 */
#include "app/TextConvert.h"

namespace dravik {

namespace {

constexpr char16_t kKeptByte = 0xDC00;  // + a byte that is not part of valid UTF-8 (0x80 to 0xFF)

// Only 0xDC80 to 0xDCFF count: bytes below 0x80 are ASCII and are never kept this way.
bool IsKeptByte(char16_t c) { return c >= kKeptByte + 0x80 && c <= kKeptByte + 0xFF; }

// Writes one code point as 1 to 4 bytes; U+00E9 gives 0xC3 (0xC0 | 0x03) and 0xA9 (0x80 | 0x29).
void PutUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The length of the valid UTF-8 sequence at the start of `bytes` and the character it encodes;
// 0 when the sequence is not valid (overlong, a surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8Sequence(std::string_view bytes, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char first = byte(0);
  std::size_t length = 0;
  char32_t min = 0;
  // Lead bytes 0xC0, 0xC1 and above 0xF4 fall to the last case: they could only start overlong
  // sequences or ones beyond U+10FFFF.
  if (first >= 0xC2 && first <= 0xDF) length = 2, min = 0x80, c = first & 0x1F;
  else if (first >= 0xE0 && first <= 0xEF) length = 3, min = 0x800, c = first & 0x0F;
  else if (first >= 0xF0 && first <= 0xF4) length = 4, min = 0x10000, c = first & 0x07;
  else return 0;
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  // The minimum catches overlong forms that the lead byte allows: 0xE0 0x80 0x80 decodes to 0,
  // below 0x800, and is refused.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string EncodeFileName(const QString& path) {
  std::string out;
  out.reserve(static_cast<std::size_t>(path.size()));
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t c = path.at(i).unicode();
    // Kept bytes are tested first: they are lone low surrogates and would otherwise be written as
    // U+FFFD below.
    if (IsKeptByte(c)) {
      out += static_cast<char>(c - kKeptByte);
    } else if (QChar::isHighSurrogate(c) && i + 1 < path.size() &&
               path.at(i + 1).isLowSurrogate()) {
      PutUtf8(out, QChar::surrogateToUcs4(c, path.at(i + 1).unicode()));
      ++i;
    } else if (QChar::isSurrogate(c)) {
      // Any other lone surrogate has no UTF-8 form and is written as U+FFFD, the bytes 0xEF 0xBF
      // 0xBD.
      PutUtf8(out, QChar::ReplacementCharacter);
    } else {
      PutUtf8(out, c);
    }
  }
  return out;
}

QString DecodeFileName(std::string_view bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    char32_t c = first;
    // ASCII bytes are taken as they are; any other byte must start a valid sequence, which also
    // checks that enough bytes are left.
    const std::size_t length = first < 0x80 ? 1 : Utf8Sequence(bytes.substr(i), c);
    if (length == 0) {
      // In "caf\xE9" the lone 0xE9 becomes U+DCE9, and EncodeFileName turns it back into 0xE9.
      out += QChar(static_cast<char16_t>(kKeptByte + first));
      ++i;
      continue;
    }
    // Characters above U+FFFF take a surrogate pair in a QString.
    if (QChar::requiresSurrogates(c)) {
      out += QChar(QChar::highSurrogate(c));
      out += QChar(QChar::lowSurrogate(c));
    } else {
      out += QChar(static_cast<char16_t>(c));
    }
    i += length;
  }
  return out;
}

QString ShownFileName(const QString& path) {
  QString shown = path;
  for (QChar& c : shown)
    if (IsKeptByte(c.unicode())) c = QChar::ReplacementCharacter;
  return shown;
}

QString Latin1FileName(const QString& path) {
  QString read = path;
  for (QChar& c : read)
    if (IsKeptByte(c.unicode())) c = QChar(static_cast<char16_t>(c.unicode() - kKeptByte));
  return read;
}

}  // namespace dravik
