#include "document/Format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace dravik {

namespace {

char g_decimalSeparator = '.';

// The longest fixed-point text of a double: 309 integer digits, a sign, a separator and the
// decimals asked for.
constexpr std::size_t kFixedRoom = 320;
// Room for the quick fixed-point text of a float (16 digits, a sign, a separator and six decimals)
// and for the decimal text of an integer (20 digits and a sign), each with the 8 characters that
// PutUnsigned may write beyond its digits.
constexpr std::size_t kFloatFixedRoom = 32;
constexpr std::size_t kIntegerRoom = 29;

// "00" to "99": numbers are written two digits a step, one division by 100 instead of two by 10.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Two digits of `u` (below 100) ending at `p`.
char* PutPair(std::uint64_t u, char* p) {
  const std::size_t k = static_cast<std::size_t>(u) * 2;
  *--p = kDigitPairs[k + 1];
  *--p = kDigitPairs[k];
  return p;
}

// The decimal digits of `u`, written backwards so that they end at `end`; returns the first.
char* DecimalDigits(std::uint64_t u, char* end) {
  char* p = end;
  while (u >= 100) {
    p = PutPair(u % 100, p);
    u /= 100;
  }
  if (u >= 10) return PutPair(u, p);
  *--p = static_cast<char>('0' + u);
  return p;
}

// How many decimal digits `u` has, without a branch: the digits of numbers met in a row vary, and
// a loop that stopped at a different place each time would be guessed wrong as often.
int DigitCount(std::uint64_t u) {
  static constexpr auto kPowers = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t p = 1;
    for (auto& power : powers) {
      power = p;
      p *= 10;
    }
    return powers;
  }();
  const int bits = 64 - std::countl_zero(u | 1);
  const int below = (bits * 1233) >> 12;  // log10 of 2^(bits - 1), rounded down
  return below + 1 - static_cast<int>((u | 1) < kPowers[static_cast<std::size_t>(below)]);
}

// Two digits of `u` (below 100) as a word whose lowest byte is the first digit.
std::uint64_t PairWord(std::uint64_t u) {
  std::uint16_t two;
  std::memcpy(&two, kDigitPairs.data() + 2 * u, 2);
  return two;
}

// The decimal digits of `u` from `p` on, for `u` of 100 or more; returns their end. Numbers below
// 10^8 (nearly all) are written as eight digits, of which the last DigitCount are kept: no step
// depends on the number's size. `p` must have 8 characters of room beyond the digits.
[[gnu::noinline]] char* PutUnsignedFrom100(std::uint64_t u, char* p) {
  if (u >= 100000000) {
    const int n = DigitCount(u);
    DecimalDigits(u, p + n);
    return p + n;
  }
  const int n = DigitCount(u);
  const auto v = static_cast<std::uint32_t>(u);
  const std::uint32_t high = v / 10000, low = v % 10000;
  if constexpr (std::endian::native == std::endian::little) {
    // The characters put together in a word, the first in its lowest byte, and stored at once:
    // stored piecewise and read back whole they would wait for each other. The halves and then
    // the pairs are divided apart side by side, not one after the other.
    const std::uint64_t word = PairWord(high / 100) | PairWord(high % 100) << 16 |
                               PairWord(low / 100) << 32 | PairWord(low % 100) << 48;
    const std::uint64_t kept = word >> (8 * (8 - n));
    std::memcpy(p, &kept, 8);
  } else {
    char digits[16] = {};
    PutPair(high / 100, digits + 2);
    PutPair(high % 100, digits + 4);
    PutPair(low / 100, digits + 6);
    PutPair(low % 100, digits + 8);
    std::memcpy(p, digits + 8 - n, 8);
  }
  return p + n;
}

// The decimal digits of `u` from `p` on; returns their end. Numbers below 100 (most integer parts
// of the values in container bodies) are written here, as one pair of digits of which one or both
// are kept. `p` must have 8 characters of room beyond the digits.
inline char* PutUnsigned(std::uint64_t u, char* p) {
  if (u >= 100) return PutUnsignedFrom100(u, p);
  const char* pair = kDigitPairs.data() + 2 * u;
  const std::size_t tens = u >= 10 ? 1 : 0;
  // Both characters are stored; the second is kept only when there are two digits.
  p[0] = pair[1 - tens];
  p[1] = pair[1];
  return p + 1 + tens;
}

// 10^d.
template <int D>
constexpr std::uint64_t kPowerOfTen = 10 * kPowerOfTen<D - 1>;
template <>
constexpr std::uint64_t kPowerOfTen<0> = 1;

// The integer part, the separator and `Decimals` digits of `n` / 10^Decimals, from `p` on; returns
// the end. A constant number of decimals lets the divisions become multiplications.
template <int Decimals>
char* PutFixed(std::uint64_t n, char* p) {
  constexpr std::uint64_t kScale = kPowerOfTen<Decimals>;
  p = PutUnsigned(n / kScale, p);
  if constexpr (Decimals > 0) {
    std::uint64_t part = n % kScale;
    *p++ = g_decimalSeparator;
    char* const end = p + Decimals;
    char* q = end;
    for (int left = Decimals; left >= 2; left -= 2, part /= 100) q = PutPair(part % 100, q);
    if constexpr (Decimals % 2 != 0) *--q = static_cast<char>('0' + part);
    p = end;
  }
  return p;
}

// Fixed-point text of a float with at most six decimals, written from `p` on (kFloatFixedRoom
// characters are free there); returns its end, or null when the value takes the general path
// (NaN, the infinities and values of 9 x 10^15 and more once scaled). value x 10^d is exact in a
// double whatever the float, so rounding it to an integer (halves to even) gives the same digits
// as rounding the exact binary value, at a fraction of the general conversion's cost. This is the
// path nearly every value of a container body takes.
template <int Decimals>
char* FloatFixed(float value, char* p) {
  static_assert(Decimals >= 0 && Decimals <= 6);
  constexpr auto kScale = static_cast<double>(kPowerOfTen<Decimals>);
  const double x = std::fabs(static_cast<double>(value)) * kScale;
  if (!(x < 9.0e15)) return nullptr;
  // The conversion truncates whatever the rounding mode; below 2^53 the rest is exact. Which way
  // a value rounds and whether it is negative are as good as random: both are worked out without
  // a branch.
  const auto whole = static_cast<std::int64_t>(x);
  const double rest = x - static_cast<double>(whole);
  auto n = static_cast<std::uint64_t>(whole);
  n += static_cast<std::uint64_t>(rest > 0.5) | (static_cast<std::uint64_t>(rest == 0.5) & n & 1);
  *p = '-';  // kept only for a negative value that does not round to zero: no "-0.00"
  p += static_cast<std::size_t>(value < 0) & static_cast<std::size_t>(n != 0);
  return PutFixed<Decimals>(n, p);
}

// The same for a double that a float holds exactly; any other takes the general path.
template <int Decimals>
char* FloatFixed(double value, char* p) {
  // NaN, the infinities and values beyond a float's range (whose conversion to float would be
  // undefined) are left to the general path first.
  if (!(std::fabs(value) < 9.0e15)) return nullptr;
  const auto single = static_cast<float>(value);
  if (static_cast<double>(single) != value) return nullptr;
  return FloatFixed<Decimals>(single, p);
}

char* FloatFixed(double value, int decimals, char* p) {
  switch (decimals) {
    case 0: return FloatFixed<0>(value, p);
    case 1: return FloatFixed<1>(value, p);
    case 2: return FloatFixed<2>(value, p);
    case 3: return FloatFixed<3>(value, p);
    case 4: return FloatFixed<4>(value, p);
    case 5: return FloatFixed<5>(value, p);
    case 6: return FloatFixed<6>(value, p);
    default: return nullptr;
  }
}

// Appends the fixed-point text of a finite value through the general conversion.
void AppendExactFixed(std::string& out, double value, int decimals) {
  const std::size_t from = out.size();
  out.resize(from + kFixedRoom + static_cast<std::size_t>(decimals));
  char* const begin = out.data() + from;
  // to_chars rounds the exact binary value, ties to even, independent of any locale.
  const auto r =
      std::to_chars(begin, out.data() + out.size(), value, std::chars_format::fixed, decimals);
  out.resize(static_cast<std::size_t>(r.ptr - out.data()));
  const std::string_view text(begin, static_cast<std::size_t>(r.ptr - begin));
  if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string_view::npos)
    out.erase(from, 1);  // no "-0.00"
  if (g_decimalSeparator != '.') {
    const std::size_t dot = out.find('.', from);
    if (dot != std::string::npos) out[dot] = g_decimalSeparator;
  }
}

// Appends `body` padded to `width`: blanks on the right when `left`, else zeros after the sign
// when `zeros`, else blanks on the left.
void AppendPadded(TTextSink& out, std::string_view body, int width, bool left, bool zeros) {
  const std::size_t fill = width > 0 && static_cast<std::size_t>(width) > body.size()
                               ? static_cast<std::size_t>(width) - body.size()
                               : 0;
  if (fill == 0) {
    out.Append(body);
  } else if (left) {
    out.Append(body);
    out.Fill(' ', fill);
  } else if (zeros) {
    const std::size_t sign = !body.empty() && body[0] == '-' ? 1 : 0;
    out.Append(body.substr(0, sign));
    out.Fill('0', fill);
    out.Append(body.substr(sign));
  } else {
    out.Fill(' ', fill);
    out.Append(body);
  }
}

// The digits of an integer directive, at least `precision` of them, with its sign, ending at `end`.
char* IntegerChars(std::int64_t v, char conv, int precision, char* end) {
  char* p = end;
  bool negative = false;
  if (conv == 'x' || conv == 'X') {
    // Hex shows the 32-bit pattern of a negative number, as the formats expect for stored words.
    std::uint64_t u = v < 0 ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v);
    // The program's "%x" shows upper-case digits, like "%X".
    do {
      *--p = "0123456789ABCDEF"[u & 15];
      u >>= 4;
    } while (u);
  } else {
    negative = v < 0;
    p = DecimalDigits(negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v),
                      p);
  }
  for (int digits = static_cast<int>(end - p); digits < precision; ++digits) *--p = '0';
  if (negative) *--p = '-';
  return p;
}

}  // namespace

// Out of line, so that the quick paths of the sink need few registers.
[[gnu::noinline]] void TTextSink::Flush() {
  out_.append(buf_, used_);
  used_ = 0;
}

[[gnu::noinline]] void TTextSink::AppendPastRoom(const char* text, std::size_t n) {
  Flush();
  if (n > kRoom) out_.append(text, n);
  else Append(text, n);
}

void TTextSink::Fill(char c, std::size_t n) {
  while (n > 0) {
    if (used_ == kRoom) Flush();
    const std::size_t step = std::min(n, kRoom - used_);
    std::memset(buf_ + used_, c, step);
    used_ += step;
    n -= step;
  }
}

void TTextSink::Truncate(std::size_t size) {
  if (size >= out_.size()) {
    used_ = std::min(used_, size - out_.size());
  } else {
    used_ = 0;
    out_.resize(size);
  }
}

void TTextSink::AppendDecimal(std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t u =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char* o = Room(kIntegerRoom);
  *o = '-';
  o += static_cast<std::size_t>(negative);
  Commit(PutUnsigned(u, o));
}

namespace {
// What the quick path leaves: NaN, the infinities and values a float cannot hold.
void AppendUnusualFixed(TTextSink& sink, double value, int decimals) {
  if (std::isnan(value)) sink.Append("NAN", 3);
  else if (std::isinf(value)) sink.Append(value < 0 ? std::string_view("-INF") : "INF");
  else AppendExactFixed(sink.Out(), value, std::max(decimals, 0));
}
}  // namespace

void TTextSink::AppendFixed(double value, int decimals) {
  char* const at = Room(kFloatFixedRoom);
  if (const char* end = FloatFixed(value, decimals, at)) Commit(end);
  else AppendUnusualFixed(*this, value, decimals);
}

template <int Decimals>
void TTextSink::AppendFixed(double value) {
  char* const at = Room(kFloatFixedRoom);
  if (const char* end = FloatFixed<Decimals>(value, at)) Commit(end);
  else AppendUnusualFixed(*this, value, Decimals);
}
template <int Decimals>
void TTextSink::AppendFixed(float value) {
  char* const at = Room(kFloatFixedRoom);
  if (const char* end = FloatFixed<Decimals>(value, at)) Commit(end);
  else AppendUnusualFixed(*this, static_cast<double>(value), Decimals);
}
template void TTextSink::AppendFixed<0>(float);
template void TTextSink::AppendFixed<1>(float);
template void TTextSink::AppendFixed<2>(float);
template void TTextSink::AppendFixed<3>(float);
template void TTextSink::AppendFixed<4>(float);
template void TTextSink::AppendFixed<5>(float);
template void TTextSink::AppendFixed<6>(float);
template void TTextSink::AppendFixed<0>(double);
template void TTextSink::AppendFixed<1>(double);
template void TTextSink::AppendFixed<2>(double);
template void TTextSink::AppendFixed<3>(double);
template void TTextSink::AppendFixed<4>(double);
template void TTextSink::AppendFixed<5>(double);
template void TTextSink::AppendFixed<6>(double);

void TTextSink::AppendHex(std::int64_t value) {
  char digits[24];
  char* const end = digits + sizeof digits;
  const char* p = IntegerChars(value, 'x', 0, end);
  Append(p, static_cast<std::size_t>(end - p));
}

char DecimalSeparator() { return g_decimalSeparator; }
void SetDecimalSeparator(char separator) { g_decimalSeparator = separator; }

namespace {

template <typename T>
bool ParseUserNumberAs(std::string_view text, T& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string s(text);
  const char separator = DecimalSeparator();
  if (separator != '.') {
    if (s.find('.') != std::string::npos) return false;
    std::replace(s.begin(), s.end(), separator, '.');
  }
  // The number reader takes a minus but no plus, and would also take "inf" and "nan": one sign is
  // passed over here, and a digit or the separator must follow it.
  const std::size_t start = !s.empty() && s[0] == '+' ? 1 : 0;
  std::size_t digit = start;
  if (start == 0 && !s.empty() && s[0] == '-') digit = 1;
  if (digit >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[digit])) || s[digit] == '.'))
    return false;
  T v = 0;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data() + start, end, v, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

bool ParseUserNumber(std::string_view text, double& value) {
  return ParseUserNumberAs(text, value);
}

bool ParseUserNumber(std::string_view text, float& value) { return ParseUserNumberAs(text, value); }

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  // value - trunc(value) is exact, so a tie is seen exactly; a tie then goes to the even neighbour.
  if (std::fabs(value - std::trunc(value)) != 0.5) return std::round(value);
  return 2.0 * std::round(value / 2.0);
}

void AppendFixed(std::string& out, double value, int decimals) {
  char buf[kFloatFixedRoom];
  if (const char* end = FloatFixed(value, decimals, buf))
    out.append(buf, static_cast<std::size_t>(end - buf));
  else if (std::isnan(value)) out += "NAN";
  else if (std::isinf(value)) out += value < 0 ? "-INF" : "INF";
  else AppendExactFixed(out, value, std::max(decimals, 0));
}

std::string FormatFixed(double value, int decimals) {
  std::string s;
  AppendFixed(s, value, decimals);
  return s;
}

void AppendDecimal(std::string& out, std::int64_t value) {
  char buf[24];
  char* const end = buf + sizeof buf;
  const char* p = IntegerChars(value, 'd', 0, end);
  out.append(p, static_cast<std::size_t>(end - p));
}

std::string FormatDecimalPattern(double value, std::string_view pattern) {
  const auto isPlace = [](char c) { return c == '#' || c == '0'; };
  const std::size_t dot = pattern.find('.');
  const std::string_view intPart = pattern.substr(0, dot);
  const std::string_view fracPart =
      dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);

  std::size_t intPlaces = 0, minInt = 0;
  for (char c : intPart) intPlaces += isPlace(c) ? 1 : 0;
  for (std::size_t i = 0, place = 0; i < intPart.size(); ++i) {
    if (!isPlace(intPart[i])) continue;
    if (intPart[i] == '0') {
      minInt = intPlaces - place;  // every place from the first "0" on shows a digit
      break;
    }
    ++place;
  }
  std::size_t fracPlaces = 0, minFrac = 0;
  for (char c : fracPart) {
    if (!isPlace(c)) continue;
    ++fracPlaces;
    if (c == '0') minFrac = fracPlaces;
  }
  // A double carries no more than 17 significant digits; more places only add zeros.
  const int decimals = static_cast<int>(std::min<std::size_t>(fracPlaces, 20));
  if (!std::isfinite(value)) return FormatFixed(value, decimals);

  const std::string fixed = FormatFixed(std::fabs(value), decimals);
  const std::size_t sep = decimals > 0 ? fixed.rfind(g_decimalSeparator) : std::string::npos;
  std::string intDigits = fixed.substr(0, sep);
  std::string fracDigits = sep == std::string::npos ? std::string() : fixed.substr(sep + 1);
  const bool negative = value < 0 && fixed.find_first_of("123456789") != std::string::npos;
  intDigits.erase(0, intDigits.find_first_not_of('0'));
  if (intDigits.size() < minInt) intDigits.insert(0, minInt - intDigits.size(), '0');
  while (fracDigits.size() > minFrac && fracDigits.back() == '0') fracDigits.pop_back();

  std::string out;
  if (negative) out += '-';
  const std::size_t n = intDigits.size();
  std::size_t place = 0;
  bool shown = false;
  for (char c : intPart) {
    if (!isPlace(c)) {
      // Before the first place and after the last a character always shows; between places only
      // once a digit has, which is what keeps group blanks from leading.
      if (place == 0 || place == intPlaces || shown) out += c;
      continue;
    }
    if (place == 0 && n > intPlaces) {
      out.append(intDigits, 0, n - intPlaces);
      shown = true;
    }
    const std::size_t fromRight = intPlaces - 1 - place;
    if (fromRight < n) {
      out += intDigits[n - 1 - fromRight];
      shown = true;
    }
    ++place;
  }
  if (intPlaces == 0 && fracPlaces > 0) out += intDigits;

  if (!fracDigits.empty()) out += g_decimalSeparator;
  std::size_t fplace = 0;
  for (char c : fracPart) {
    if (isPlace(c)) {
      if (fplace < fracDigits.size()) out += fracDigits[fplace];
      ++fplace;
    } else if (fplace >= fracPlaces || fplace < fracDigits.size()) {
      out += c;
    }
  }
  return out;
}

namespace {

// Copies the literal text of a pattern from `i` up to its next '%' or its end; returns where it
// stopped. Patterns are mostly short runs between directives: where eight bytes are left they are
// looked at and stored at once, the '%' found among them by the bits of a word.
std::size_t CopyLiteral(TTextSink& sink, const char* text, std::size_t i, std::size_t size) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    constexpr std::uint64_t kPercents = kOnes * static_cast<unsigned char>('%');
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, text + i, 8);
      char* o = sink.Room(8);
      std::memcpy(o, &word, 8);
      const std::uint64_t x = word ^ kPercents;
      // The lowest high bit set marks the first byte that is '%' (borrows only reach above it).
      const std::uint64_t found = (x - kOnes) & ~x & kHighs;
      if (found != 0) {
        const auto k = static_cast<std::size_t>(std::countr_zero(found) / 8);
        sink.Commit(o + k);
        return i + k;
      }
      sink.Commit(o + 8);
      i += 8;
    }
  }
  char* o = sink.Room(8);
  const std::size_t stop = std::min(size, i + 8);
  while (i < stop && text[i] != '%') *o++ = text[i++];
  sink.Commit(o);
  return i;
}

using TFmtValue = std::variant<std::int64_t, double, std::string_view>;

double RealOf(const TFmtValue& v) {
  if (auto* r = std::get_if<double>(&v)) return *r;
  if (auto* n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
  return 0;
}

std::int64_t IntegerOf(const TFmtValue& v) {
  if (auto* n = std::get_if<std::int64_t>(&v)) return *n;
  if (auto* r = std::get_if<double>(&v)) return static_cast<std::int64_t>(*r);
  return 0;
}

// "%d", "%u", "%s" or "%f" without flags, width or precision.
void AppendPlain(TTextSink& sink, char conv, const TFmtValue& v) {
  if (conv == 's') {
    if (auto* s = std::get_if<std::string_view>(&v)) sink.Append(*s);
  } else if (conv == 'f') {
    sink.AppendFixed(RealOf(v), 2);
  } else {
    sink.AppendDecimal(IntegerOf(v));
  }
}

// A directive with flags, a width or a precision.
void AppendDirective(TTextSink& sink, char conv, bool left, bool zeros, int width, int precision,
                     const TFmtValue& v) {
  if (conv == 's') {
    std::string_view body;
    if (auto* s = std::get_if<std::string_view>(&v)) body = *s;
    if (precision >= 0 && body.size() > static_cast<std::size_t>(precision))
      body = body.substr(0, static_cast<std::size_t>(precision));
    AppendPadded(sink, body, width, left, zeros);
  } else if (conv == 'f') {
    std::string body;
    AppendFixed(body, RealOf(v), precision < 0 ? 2 : precision);
    AppendPadded(sink, body, width, left, zeros && precision < 0);
  } else {
    const std::int64_t n = IntegerOf(v);
    // 64-bit digits, in hex or decimal, plus the zeros a precision asks for and a sign.
    char small[80];
    std::string large;
    char* end = small + sizeof small;
    if (precision > 64) {
      large.resize(static_cast<std::size_t>(precision) + 24);
      end = large.data() + large.size();
    }
    const char* p = IntegerChars(n, conv, precision, end);
    AppendPadded(sink, std::string_view(p, static_cast<std::size_t>(end - p)), width, left,
                 zeros && precision < 0);
  }
}

}  // namespace

void TTextSink::AppendFormat(std::string_view pattern, std::initializer_list<FmtArg> args) {
  TTextSink& sink = *this;
  auto next = args.begin();
  const char* const text = pattern.data();
  const std::size_t size = pattern.size();
  std::size_t i = 0;
  while (i < size) {
    if (text[i] != '%') {
      i = CopyLiteral(sink, text, i, size);
      continue;
    }
    const char after = i + 1 < size ? text[i + 1] : '\0';
    if (after == '%') {
      sink.Append("%", 1);
      i += 2;
      continue;
    }
    if (after == 'f' || after == 'd' || after == 's' || after == 'u') {
      // The plain directives of most patterns, without flags, width or precision.
      i += 2;
      if (next != args.end()) AppendPlain(sink, after, (next++)->Value());
      continue;
    }
    std::size_t j = i + 1;
    bool left = false, zeros = false;
    for (; j < size && (text[j] == '-' || text[j] == '0'); ++j)
      (text[j] == '-' ? left : zeros) = true;
    int width = 0;
    for (; j < size && text[j] >= '0' && text[j] <= '9'; ++j) width = width * 10 + (text[j] - '0');
    int precision = -1;
    if (j < size && text[j] == '.') {
      precision = 0;
      for (++j; j < size && text[j] >= '0' && text[j] <= '9'; ++j)
        precision = precision * 10 + (text[j] - '0');
    }
    if (j >= size) {
      sink.Append(text + i, size - i);
      break;
    }
    const char conv = text[j];
    const std::size_t start = i;
    i = j + 1;
    if (conv != 'd' && conv != 'u' && conv != 'x' && conv != 'X' && conv != 's' && conv != 'f') {
      sink.Append(text + start, i - start);
      continue;
    }
    if (next == args.end()) continue;
    const auto& v = (next++)->Value();
    if (width > 0 || (precision >= 0 && conv != 'f') || conv == 'x' || conv == 'X') {
      AppendDirective(sink, conv, left, zeros, width, precision, v);
    } else if (conv == 'f') {
      // Flags without a width change nothing.
      sink.AppendFixed(RealOf(v), precision < 0 ? 2 : precision);
    } else {
      AppendPlain(sink, conv, v);
    }
  }
}

void AppendFormat(std::string& out, std::string_view pattern, std::initializer_list<FmtArg> args) {
  TTextSink(out).AppendFormat(pattern, args);
}

std::string Format(std::string_view pattern, std::initializer_list<FmtArg> args) {
  // No room is reserved: a short text reaches the string whole, in one allocation of its size.
  std::string out;
  AppendFormat(out, pattern, args);
  return out;
}

}  // namespace dravik
