#include "document/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace dravik {

namespace {

char g_decimalSeparator = '.';

// The longest fixed-point text of a double: 309 integer digits, a sign, a separator and the
// decimals asked for.
constexpr std::size_t kFixedRoom = 320;

// Fixed-point text of a value that a float can hold, with at most six decimals, written backwards
// so that it ends at `end`; returns its first character, or null when the value takes the general
// path. value x 10^d is then exact in a double, so rounding it to an integer (halves to even) gives
// the same digits as rounding the exact binary value, at a fraction of the general conversion's
// cost. This is the path nearly every value of a container body takes.
char* FastFixed(double value, int decimals, char* end) {
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  if (decimals < 0 || decimals > 6) return nullptr;
  if (static_cast<double>(static_cast<float>(value)) != value) return nullptr;
  const double x = std::fabs(value) * kScale[decimals];
  if (!(x < 9.0e15)) return nullptr;
  double whole = std::floor(x);
  const double rest = x - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  const auto n = static_cast<std::uint64_t>(whole);
  const auto scale = static_cast<std::uint64_t>(kScale[decimals]);
  char* p = end;
  if (decimals > 0) {
    std::uint64_t frac = n % scale;
    for (int i = 0; i < decimals; ++i, frac /= 10) *--p = static_cast<char>('0' + frac % 10);
    *--p = g_decimalSeparator;
  }
  std::uint64_t ip = n / scale;
  do {
    *--p = static_cast<char>('0' + ip % 10);
    ip /= 10;
  } while (ip);
  if (value < 0 && n != 0) *--p = '-';  // no "-0.00"
  return p;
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
void AppendPadded(std::string& out, std::string_view body, int width, bool left, bool zeros) {
  const std::size_t fill = width > 0 && static_cast<std::size_t>(width) > body.size()
                               ? static_cast<std::size_t>(width) - body.size()
                               : 0;
  if (fill == 0) {
    out.append(body);
  } else if (left) {
    out.append(body);
    out.append(fill, ' ');
  } else if (zeros) {
    const std::size_t sign = !body.empty() && body[0] == '-' ? 1 : 0;
    out.append(body.substr(0, sign));
    out.append(fill, '0');
    out.append(body.substr(sign));
  } else {
    out.append(fill, ' ');
    out.append(body);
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
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    do {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
  }
  for (int digits = static_cast<int>(end - p); digits < precision; ++digits) *--p = '0';
  if (negative) *--p = '-';
  return p;
}

}  // namespace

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
  if (std::isnan(value)) {
    out += "NAN";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
  } else {
    char buf[48];
    if (const char* p = FastFixed(value, decimals, buf + sizeof buf))
      out.append(p, static_cast<std::size_t>(buf + sizeof buf - p));
    else AppendExactFixed(out, value, std::max(decimals, 0));
  }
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

void AppendFormat(std::string& out, std::string_view pattern, std::initializer_list<FmtArg> args) {
  auto next = args.begin();
  std::size_t i = 0;
  while (i < pattern.size()) {
    const std::size_t percent = pattern.find('%', i);
    if (percent == std::string_view::npos) {
      out.append(pattern.substr(i));
      return;
    }
    out.append(pattern.substr(i, percent - i));
    i = percent;
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    bool left = false, zeros = false;
    for (; j < pattern.size() && (pattern[j] == '-' || pattern[j] == '0'); ++j)
      (pattern[j] == '-' ? left : zeros) = true;
    int width = 0;
    for (; j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9'; ++j)
      width = width * 10 + (pattern[j] - '0');
    int precision = -1;
    if (j < pattern.size() && pattern[j] == '.') {
      precision = 0;
      for (++j; j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9'; ++j)
        precision = precision * 10 + (pattern[j] - '0');
    }
    if (j >= pattern.size()) {
      out.append(pattern.substr(i));
      return;
    }
    const char conv = pattern[j];
    const std::string_view directive = pattern.substr(i, j - i + 1);
    i = j + 1;
    if (conv != 'd' && conv != 'u' && conv != 'x' && conv != 'X' && conv != 's' && conv != 'f') {
      out.append(directive);
      continue;
    }
    if (next == args.end()) continue;
    const auto& v = (next++)->Value();
    if (conv == 's') {
      std::string_view body;
      if (auto* s = std::get_if<std::string_view>(&v)) body = *s;
      if (precision >= 0 && body.size() > static_cast<std::size_t>(precision))
        body = body.substr(0, static_cast<std::size_t>(precision));
      AppendPadded(out, body, width, left, zeros);
    } else if (conv == 'f') {
      double d = 0;
      if (auto* r = std::get_if<double>(&v)) d = *r;
      else if (auto* n = std::get_if<std::int64_t>(&v)) d = static_cast<double>(*n);
      const int decimals = precision < 0 ? 2 : precision;
      if (width <= 0) {
        AppendFixed(out, d, decimals);
      } else {
        std::string body;
        AppendFixed(body, d, decimals);
        AppendPadded(out, body, width, left, zeros && precision < 0);
      }
    } else {
      std::int64_t n = 0;
      if (auto* p = std::get_if<std::int64_t>(&v)) n = *p;
      else if (auto* r = std::get_if<double>(&v)) n = static_cast<std::int64_t>(*r);
      // 64-bit digits, in hex or decimal, plus the zeros a precision asks for and a sign.
      char small[80];
      std::string large;
      char* end = small + sizeof small;
      if (precision > 64) {
        large.resize(static_cast<std::size_t>(precision) + 24);
        end = large.data() + large.size();
      }
      const char* p = IntegerChars(n, conv, precision, end);
      AppendPadded(out, std::string_view(p, static_cast<std::size_t>(end - p)), width, left,
                   zeros && precision < 0);
    }
  }
}

std::string Format(std::string_view pattern, std::initializer_list<FmtArg> args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  AppendFormat(out, pattern, args);
  return out;
}

}  // namespace dravik
