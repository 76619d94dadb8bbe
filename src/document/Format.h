// The program's text formatter. It follows the program's own conventions rather than the C
// library's: "%f" shows two decimals, "%x" upper-case digits, halves round to even, and the decimal
// separator is the user's (set once by the window from its locale). Nothing here depends on the
// C locale, so the same bytes always give the same text.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace dravik {

class FmtArg {
 public:
  FmtArg(int v) : v_(static_cast<std::int64_t>(v)) {}
  FmtArg(long v) : v_(static_cast<std::int64_t>(v)) {}
  FmtArg(long long v) : v_(static_cast<std::int64_t>(v)) {}
  FmtArg(unsigned v) : v_(static_cast<std::int64_t>(v)) {}
  FmtArg(unsigned long v) : v_(static_cast<std::int64_t>(v)) {}
  FmtArg(unsigned long long v) : v_(static_cast<std::int64_t>(v)) {}
  FmtArg(double v) : v_(v) {}
  FmtArg(float v) : v_(static_cast<double>(v)) {}
  FmtArg(std::string_view v) : v_(v) {}
  FmtArg(const std::string& v) : v_(std::string_view(v)) {}
  FmtArg(const char* v) : v_(std::string_view(v)) {}
  // A text kept elsewhere and shown through str() (a container's name).
  template <typename T>
  requires std::same_as<decltype(std::declval<const T&>().str()), const std::string&> FmtArg(
      const T& v)
      : v_(std::string_view(v.str())) {}

  const std::variant<std::int64_t, double, std::string_view>& Value() const { return v_; }

 private:
  std::variant<std::int64_t, double, std::string_view> v_;
};

// Formats a printf-style pattern: %d, %u, %x, %X, %s, %f, %e-free fixed point, with optional
// '-' / '0' flags, width and precision ("%.2x" pads to two digits, "%.6f" six decimals), and "%%".
// A missing or mismatched argument prints nothing for that directive.
std::string Format(std::string_view pattern, std::initializer_list<FmtArg> args);
// The same, appended to `out`.
void AppendFormat(std::string& out, std::string_view pattern, std::initializer_list<FmtArg> args);

// Fixed-point text of a real with the given number of decimals, halves to even, in the user's
// decimal separator.
std::string FormatFixed(double value, int decimals);
// The same, appended to `out`: the direct path for texts made of many values.
void AppendFixed(std::string& out, double value, int decimals);
// "%d" of an integer, appended to `out`.
void AppendDecimal(std::string& out, std::int64_t value);

// A real through a decimal pattern: "#" an optional digit, "0" a required digit, the first "." the
// decimal separator (shown in the user's separator, and only when decimals follow), any other
// character copied. The number is rounded to as many decimals as the pattern has places (halves
// to even); trailing zeros are dropped down to the last "0" place. Digits fill the integer places
// from the right; a character between two integer places shows only after a digit has shown, so
// "# ### ### ### byte" groups by three without leading blanks; digits beyond the places go to the
// first place. A pattern without places shows no number.
std::string FormatDecimalPattern(double value, std::string_view pattern);

// The nearest integer to a real, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4); NaN and
// the infinities come back unchanged. Independent of the floating-point rounding mode.
double RoundHalfEven(double value);

// The user's decimal separator ('.' until the window sets it).
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// A number the user typed or pasted: blanks around it, at most one sign, digits with the user's
// decimal separator and an exponent. False for anything else: the texts of NaN and the
// infinities, and numbers beyond the range of the type.
bool ParseUserNumber(std::string_view text, double& value);
bool ParseUserNumber(std::string_view text, float& value);

}  // namespace dravik
