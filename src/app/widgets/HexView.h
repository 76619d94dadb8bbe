// The rules of the hex view's text, apart from the widget: the dump of a body as "%.2x " pairs,
// the keys the editor lets through and how it keeps selections on whole pairs, reading a selection
// as a number, and parsing an edited dump back into bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <QString>

namespace dravik {

// One line: every byte as two lower-case hexadecimal digits and a blank, then a line break.
QString HexDumpText(std::span<const std::uint8_t> bytes);

// 0 to 15 for a hexadecimal digit of either case, -1 for any other character.
int HexDigitValue(QChar c);
// (first x 16 + second) mod 256 of the digit values, so a pair with a non-digit still gives a byte.
std::uint8_t HexPairToByte(QChar first, QChar second);

struct THexSelection {
  int Start = 0;  // the caret, where no text is selected
  int Length = 0;
};

enum class THexKey { Other, Delete, Paste };

// The alignment before a key is handled: a selection is cut to whole multiples of three
// characters, Delete with nothing selected takes one pair with its blank, and a selection (or the
// caret of a paste) that starts inside a pair or on its blank moves onto the pair's first digit.
THexSelection AlignHexSelection(const QString& text, THexSelection selection, THexKey key);

enum class THexTyping {
  Drop,       // the character is not taken
  Pass,       // taken as it is (copy, paste)
  Overwrite,  // replaces the selection, which now covers the one character to overwrite
};
// What a typed character does. Hexadecimal digits and the character 127 overwrite the character
// after the caret (the digit after it when that is a blank); with more than one character selected
// they are dropped. Ctrl+C (3) and Ctrl+V (22) pass; everything else is dropped.
THexTyping HexTyped(const QString& text, THexSelection& selection, QChar typed);

// The four bytes a selection reads as: the selected text without leading blanks, a pair at every
// third character from the start, zeros where the text ends.
std::array<std::uint8_t, 4> HexSelectionBytes(const QString& selected);

// An edited dump read back: pairs of hexadecimal digits, each followed by one white-space
// character, the last one's optional, and nothing but white space after the last pair.
struct THexParse {
  bool Ok = false;
  std::vector<std::uint8_t> Bytes;
  int ErrorAt = 0;  // the first character (from 1) that breaks the pattern
};
THexParse ParseHexDump(const QString& text);

// Whether the dump of `bytes`, with some of its characters overwritten (the text as long as the
// dump), still reads as those bytes. `changed` is the text from `start`, the first character of a
// pair, to the end of the last pair overwritten (or of the text); the rest is the dump's own.
bool HexOverwriteKeepsBytes(std::span<const std::uint8_t> bytes, qsizetype start,
                            QStringView changed);

}  // namespace dravik
