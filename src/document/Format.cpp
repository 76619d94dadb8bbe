#include "document/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cctype>

namespace dravik {

namespace {

char g_decimalSeparator = '.';

std::string Pad(std::string body, int width, bool left, bool zeros) {
  if (width <= 0 || static_cast<int>(body.size()) >= width) return body;
  std::size_t fill = static_cast<std::size_t>(width) - body.size();
  if (left) return body + std::string(fill, ' ');
  if (zeros) {
    std::size_t sign = (!body.empty() && body[0] == '-') ? 1 : 0;
    return body.insert(sign, fill, '0');
  }
  return std::string(fill, ' ') + body;
}

std::string Integer(std::int64_t v, char conv, int precision) {
  char buf[32];
  std::string digits;
  bool negative = false;
  if (conv == 'x' || conv == 'X') {
    // Hex shows the 32-bit pattern of a negative number, as the formats expect for stored words.
    std::uint64_t u = v < 0 ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v);
    auto r = std::to_chars(buf, buf + sizeof buf, u, 16);
    digits.assign(buf, r.ptr);
    // The program's "%x" shows upper-case digits, like "%X".
    for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  } else {
    negative = v < 0;
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    auto r = std::to_chars(buf, buf + sizeof buf, u);
    digits.assign(buf, r.ptr);
  }
  if (precision > static_cast<int>(digits.size()))
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

}  // namespace

char DecimalSeparator() { return g_decimalSeparator; }
void SetDecimalSeparator(char separator) { g_decimalSeparator = separator; }

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  // value - trunc(value) is exact, so a tie is seen exactly; a tie then goes to the even neighbour.
  if (std::fabs(value - std::trunc(value)) != 0.5) return std::round(value);
  return 2.0 * std::round(value / 2.0);
}

namespace {

// Fixed-point text of a value that a float can hold, with at most six decimals: value x 10^d is
// then exact in a double, so rounding it to an integer (halves to even) gives the same digits as
// rounding the exact binary value, at a fraction of the general conversion's cost. This is the
// path nearly every value of a container body takes.
bool FastFixed(double value, int decimals, std::string& out) {
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  if (decimals < 0 || decimals > 6) return false;
  if (static_cast<double>(static_cast<float>(value)) != value) return false;
  const double x = std::fabs(value) * kScale[decimals];
  if (!(x < 9.0e15)) return false;
  double whole = std::floor(x);
  const double rest = x - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  auto n = static_cast<std::uint64_t>(whole);
  const auto scale = static_cast<std::uint64_t>(kScale[decimals]);
  char buf[48];
  char* p = buf + sizeof buf;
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
  out.assign(p, buf + sizeof buf);
  return true;
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  std::string s;
  if (FastFixed(value, decimals, s)) return s;
  char buf[400];
  // to_chars rounds the exact binary value, ties to even, independent of any locale.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  s.assign(buf, r.ptr);
  if (s == "-0" || (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos))
    s.erase(0, 1);  // no "-0.00"
  if (g_decimalSeparator != '.') {
    auto dot = s.find('.');
    if (dot != std::string::npos) s[dot] = g_decimalSeparator;
  }
  return s;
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

std::string Format(std::string_view pattern, std::initializer_list<FmtArg> args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    const std::size_t start = i;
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
      break;
    }
    char conv = pattern[j];
    i = j;
    if (conv != 'd' && conv != 'u' && conv != 'x' && conv != 'X' && conv != 's' && conv != 'f') {
      out.append(pattern.substr(start, j - start + 1));
      continue;
    }
    if (next == args.end()) continue;
    const auto& v = (next++)->Value();
    std::string body;
    if (conv == 's') {
      if (auto* s = std::get_if<std::string_view>(&v)) body = *s;
      if (precision >= 0 && static_cast<int>(body.size()) > precision)
        body.resize(static_cast<std::size_t>(precision));
    } else if (conv == 'f') {
      double d = 0;
      if (auto* r = std::get_if<double>(&v)) d = *r;
      else if (auto* n = std::get_if<std::int64_t>(&v)) d = static_cast<double>(*n);
      body = FormatFixed(d, precision < 0 ? 2 : precision);
    } else {
      std::int64_t n = 0;
      if (auto* p = std::get_if<std::int64_t>(&v)) n = *p;
      else if (auto* r = std::get_if<double>(&v)) n = static_cast<std::int64_t>(*r);
      body = Integer(n, conv, precision);
    }
    out += Pad(std::move(body), width, left, zeros && precision < 0);
  }
  return out;
}

}  // namespace dravik
