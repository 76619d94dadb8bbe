// The program's text formatter. It follows the program's own conventions rather than the C
// library's: "%f" shows two decimals, "%x" upper-case digits, halves round to even, and the decimal
// separator is the user's (set once by the window from its locale). Nothing here depends on the
// C locale, so the same bytes always give the same text.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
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

// A pattern fixed when the program is built, for TTextSink::Put.
template <std::size_t N>
struct TFixedPattern {
  char Text[N]{};
  consteval TFixedPattern(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) Text[i] = text[i];
  }
};

namespace format_detail {

enum class TPieceKind : char { Literal, Decimal, Hex, Text, Fixed };

// A run of literal text of the pattern, or a directive and the argument it takes.
struct TPiece {
  TPieceKind Kind = TPieceKind::Literal;
  std::size_t Begin = 0;  // of a literal run
  std::size_t Length = 0;
  std::size_t Argument = 0;  // of a directive
  int Decimals = 2;          // of "%f" and "%.Nf"
};

template <std::size_t N>
struct TPieces {
  std::array<TPiece, N> Items{};
  std::size_t Count = 0;
  std::size_t Arguments = 0;
};

// The pieces of a pattern. A directive other than "%d", "%x", "%s", "%f", "%.Nf" (N from 0 to 6)
// and "%%" stops the build: this is evaluated while the program is built.
template <std::size_t N>
consteval TPieces<N> ParsePattern(const char (&text)[N]) {
  TPieces<N> pieces;
  const std::size_t size = N - 1;  // without the terminating zero
  std::size_t literal = 0;
  const auto literalUpTo = [&](std::size_t end) {
    if (end > literal) pieces.Items[pieces.Count++] = {TPieceKind::Literal, literal, end - literal};
  };
  std::size_t i = 0;
  while (i < size) {
    if (text[i] != '%') {
      ++i;
      continue;
    }
    literalUpTo(i);
    if (i + 1 >= size) throw "a pattern ends in a lone %";
    if (text[i + 1] == '%') {
      literal = i + 1;  // the second '%' starts the next literal run
      i += 2;
      continue;
    }
    TPiece piece;
    std::size_t j = i + 1;
    if (text[j] == '.') {
      if (j + 2 >= size || text[j + 1] < '0' || text[j + 1] > '6' || text[j + 2] != 'f')
        throw "only %.0f to %.6f take a precision";
      piece.Decimals = text[j + 1] - '0';
      j += 2;
    }
    switch (text[j]) {
      case 'd': piece.Kind = TPieceKind::Decimal; break;
      case 'x': piece.Kind = TPieceKind::Hex; break;
      case 's': piece.Kind = TPieceKind::Text; break;
      case 'f': piece.Kind = TPieceKind::Fixed; break;
      default: throw "a directive that a fixed pattern does not take";
    }
    piece.Argument = pieces.Arguments++;
    pieces.Items[pieces.Count++] = piece;
    i = j + 1;
    literal = i;
  }
  literalUpTo(size);
  return pieces;
}

}  // namespace format_detail

// Text made of many short pieces (a format, a container's name, a listing): the pieces gather in a
// block on the stack and reach the string in large appends, since growing a string piece by piece
// costs more than making the pieces. What was given is in the string once the sink is flushed or
// destroyed.
class TTextSink {
 public:
  explicit TTextSink(std::string& out) : out_(out) {}
  ~TTextSink() { Flush(); }
  TTextSink(const TTextSink&) = delete;
  TTextSink& operator=(const TTextSink&) = delete;

  void Append(const char* text, std::size_t n) {
    if (n > kRoom - used_) [[unlikely]] {
      AppendPastRoom(text, n);
      return;
    }
    std::memcpy(buf_ + used_, text, n);
    used_ += n;
  }
  void Append(std::string_view text) { Append(text.data(), text.size()); }
  void Append(char c) {
    if (used_ == kRoom) [[unlikely]]
      Flush();
    buf_[used_++] = c;
  }
  void Fill(char c, std::size_t n);
  // "%d" of an integer.
  void AppendDecimal(std::int64_t value);
  // Fixed-point text of a real, as "%.Nf" shows it (AppendFixed below).
  void AppendFixed(double value, int decimals);
  // The same with a number of decimals known when the program is built; a float's own path
  // skips the checks its type makes needless.
  template <int Decimals>
  void AppendFixed(double value);
  template <int Decimals>
  void AppendFixed(float value);
  // "%x" of an integer: upper-case digits, a negative number as its 32-bit pattern.
  void AppendHex(std::int64_t value);
  // A pattern with its arguments, as Format below.
  void AppendFormat(std::string_view pattern, std::initializer_list<FmtArg> args);
  // The same with a pattern fixed when the program is built ("%d", "%x", "%s", "%f", "%.Nf" and
  // "%%"): it is read, and checked against the arguments, while the program is built, and only its
  // pieces are written at run time. The names of hundreds of thousands of containers are made so.
  template <TFixedPattern Pattern, typename... Args>
  void Put(const Args&... args) {
    static constexpr auto kPieces = format_detail::ParsePattern(Pattern.Text);
    static_assert(kPieces.Arguments == sizeof...(Args),
                  "a fixed pattern takes as many arguments as it has directives");
    const std::tuple<const Args&...> values(args...);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (PutPiece<kPieces.Items[I]>(Pattern.Text, values), ...);
    }
    (std::make_index_sequence<kPieces.Count>());
  }

  // How many characters were given so far, the string's own included; and going back to an
  // earlier count, dropping what was given since.
  std::size_t Size() const { return out_.size() + used_; }
  void Truncate(std::size_t size);

  // Room for `n` characters (at most kRoom) to be written in place and then kept with Commit.
  char* Room(std::size_t n) {
    if (n > kRoom - used_) [[unlikely]]
      Flush();
    return buf_ + used_;
  }
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buf_); }
  static constexpr std::size_t kRoom = 256;
  // The string itself, with everything given so far.
  std::string& Out() {
    Flush();
    return out_;
  }
  void Flush();

 private:
  void AppendPastRoom(const char* text, std::size_t n);

  template <format_detail::TPiece Piece, typename Values>
  void PutPiece(const char* pattern, const Values& values) {
    using format_detail::TPieceKind;
    if constexpr (Piece.Kind == TPieceKind::Literal) {
      if constexpr (Piece.Length <= kRoom) {
        // Of a length known here: copied without a call.
        char* const at = Room(Piece.Length);
        std::memcpy(at, pattern + Piece.Begin, Piece.Length);
        used_ += Piece.Length;
      } else {
        Append(pattern + Piece.Begin, Piece.Length);
      }
    } else {
      const auto& value = std::get<Piece.Argument>(values);
      if constexpr (Piece.Kind == TPieceKind::Text) Append(std::string_view(value));
      else if constexpr (Piece.Kind == TPieceKind::Fixed && std::is_same_v<decltype(+value), float>)
        AppendFixed<Piece.Decimals>(value);
      else if constexpr (Piece.Kind == TPieceKind::Fixed)
        AppendFixed<Piece.Decimals>(static_cast<double>(value));
      else if constexpr (Piece.Kind == TPieceKind::Decimal)
        AppendDecimal(static_cast<std::int64_t>(value));
      else AppendHex(static_cast<std::int64_t>(value));
    }
  }

  std::string& out_;
  std::size_t used_ = 0;
  char buf_[kRoom];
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
