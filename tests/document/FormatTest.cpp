#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "document/Format.h"

namespace dravik {
namespace {

struct SeparatorScope {
  char saved = DecimalSeparator();
  explicit SeparatorScope(char c) { SetDecimalSeparator(c); }
  ~SeparatorScope() { SetDecimalSeparator(saved); }
};

TEST(Format, Directives) {
  SeparatorScope dot('.');
  const std::pair<std::string, std::string> cases[] = {
      {Format("%d|%5d|%-4d|%04d", {-7, 42, 3, 9}), "-7|   42|3   |0009"},
      {Format("%x %.2x %X", {255, 10, 0x2AC}), "FF 0A 2AC"},
      {Format("%f %.6f %.1f %.0f", {1.5, 1.5, 0.25, 2.5}), "1.50 1.500000 0.2 2"},
      {Format("%s=%s%%", {"a", std::string("b")}), "a=b%"},
      {Format("%d %d", {1}), "1 "},
      {Format("%q%d", {5}), "%q5"},
      // Widths and flags around each kind, and a precision longer than any number.
      {Format("[%8.3f|%-7f|%06f|%08.2f]", {1.5, 2.0, -1.5, 1.5}),
       "[   1.500|2.00   |-01.50|    1.50]"},
      {Format("[%-5s|%5s|%.2s|%x]", {"ab", "cd", "xyz", -1}), "[ab   |   cd|xy|FFFFFFFF]"},
      {Format("%.70d", {-5}), "-" + std::string(69, '0') + "5"},
      {Format("%d%", {1}), "1%"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(Format, FixedPointRoundsHalvesToEvenAndUsesTheUsersSeparator) {
  {
    SeparatorScope dot('.');
    EXPECT_EQ(FormatFixed(0.125, 2), "0.12");
    EXPECT_EQ(FormatFixed(0.375, 2), "0.38");
    EXPECT_EQ(FormatFixed(-0.001, 2), "0.00");
    EXPECT_EQ(FormatFixed(-1.005f, 2), "-1.00");
    EXPECT_EQ(FormatFixed(1e20, 2), "100000000000000000000.00");
  }
  SeparatorScope comma(',');
  EXPECT_EQ(FormatFixed(1.5, 2), "1,50");
  EXPECT_EQ(FormatFixed(-2.25, 1), "-2,2");
}

// Fixed-point texts as the formatter has always written them: halves at every number of decimals
// (to even), values that only look like halves, negative zero and negatives that round to zero,
// the largest and smallest values, NaN and the infinities, and the user's separator. Each value
// goes through FormatFixed and through the "%.Nf" directive, which share one conversion.
TEST(Format, FixedPointOfAwkwardValues) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  const struct {
    double value;
    int decimals;
    const char* want;
  } cases[] = {
      {0.5, 0, "0"},
      {1.5, 0, "2"},
      {2.5, 0, "2"},
      {-0.5, 0, "0"},
      {-1.5, 0, "-2"},
      {9999.5, 0, "10000"},
      {0.25, 1, "0.2"},
      {0.75, 1, "0.8"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {0.0625, 3, "0.062"},
      {0.1875, 3, "0.188"},
      {0.03125, 4, "0.0312"},
      {0.09375, 4, "0.0938"},
      {0.015625, 5, "0.01562"},
      {0.046875, 5, "0.04688"},
      {0.0078125, 6, "0.007812"},
      {-0.0234375, 6, "-0.023438"},
      {0.00390625, 7, "0.0039062"},
      // Below or above the half they look like.
      {1.005f, 2, "1.00"},
      {9.995f, 2, "9.99"},
      {2.675, 2, "2.67"},
      {0.045, 2, "0.04"},
      {99.995, 2, "100.00"},
      {-0.0, 2, "0.00"},
      {-0.0, 0, "0"},
      {-0.004, 2, "0.00"},
      {-0.005, 2, "-0.01"},
      {-0.005f, 2, "0.00"},
      {1e20, 2, "100000000000000000000.00"},
      {kFloatMax, 2, "340282346638528859811704183484516925440.00"},
      {-kFloatMax, 0, "-340282346638528859811704183484516925440"},
      {1e15f, 2, "999999986991104.00"},
      {123456789.0f, 2, "123456792.00"},
      {16777216.0f, 6, "16777216.000000"},
      {99999999.0, 0, "99999999"},
      {10000000.0f, 2, "10000000.00"},
      {1e-300, 2, "0.00"},
      {-1e-300, 2, "0.00"},
      {5e-324, 6, "0.000000"},
      {1.4e-45f, 6, "0.000000"},
      {std::numeric_limits<float>::min(), 6, "0.000000"},
      {kNaN, 2, "NAN"},
      {-kNaN, 2, "NAN"},
      {kInf, 2, "INF"},
      {-kInf, 0, "-INF"},
      {1.5, 9, "1.500000000"},
      {0.1, 20, "0.10000000000000000555"},
      {2.5, -1, "2"},
  };
  for (const char separator : {'.', ','}) {
    SeparatorScope scope(separator);
    for (const auto& c : cases) {
      std::string want = c.want;
      std::replace(want.begin(), want.end(), '.', separator);
      EXPECT_EQ(FormatFixed(c.value, c.decimals), want) << c.value << " with " << c.decimals;
      if (c.decimals < 0) continue;
      const std::string pattern = "%." + std::to_string(c.decimals) + "f";
      EXPECT_EQ(Format(pattern, {c.value}), want) << c.value << " with " << pattern;
    }
  }
}

// The quick path for values a float holds must give exactly the digits of the general conversion,
// with every number of decimals it takes.
TEST(Format, FixedPointOfFloatsMatchesTheExactConversion) {
  SeparatorScope dot('.');
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 200000; ++i) {
    std::uint32_t b = bits(rng);
    float f;
    std::memcpy(&f, &b, 4);
    if (!std::isfinite(f)) continue;
    // The counts of decimals the values of container bodies use, and in turn each of the others.
    constexpr int kOthers[] = {1, 3, 4, 5};
    for (int d : {0, 2, 6, kOthers[i % 4]}) {
      char buf[400];
      auto r =
          std::to_chars(buf, buf + sizeof buf, static_cast<double>(f), std::chars_format::fixed, d);
      std::string want(buf, r.ptr);
      if (want[0] == '-' && want.find_first_not_of("-0.") == std::string::npos) want.erase(0, 1);
      ASSERT_EQ(FormatFixed(f, d), want) << b << " with " << d;
    }
  }
}

// A pattern fixed when the program is built writes what the formatter writes of the same pattern
// and arguments: floats through their own quick path and doubles through theirs, awkward values
// and the user's separator included; integers at the ends of their ranges; texts and literal runs
// longer than the sink gathers at once; and many lines in a row into a string that holds text.
#define DRAVIK_TEN "0123456789"
#define DRAVIK_HUNDRED                                                                    \
  DRAVIK_TEN DRAVIK_TEN DRAVIK_TEN DRAVIK_TEN DRAVIK_TEN DRAVIK_TEN DRAVIK_TEN DRAVIK_TEN \
      DRAVIK_TEN DRAVIK_TEN
TEST(Format, FixedPatternsWriteWhatTheFormatterWrites) {
  constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kFloatInf = std::numeric_limits<float>::infinity();
  constexpr float kFloatMax = std::numeric_limits<float>::max();
  const float floats[] = {0.0f,      -0.0f,     1.005f,       9.995f,    -0.005f,
                          0.125f,    2.5f,      -169.07f,     480.43f,   99999.99f,
                          1e15f,     1e16f,     123456789.0f, kFloatMax, -kFloatMax,
                          kFloatNaN, kFloatInf, -kFloatInf,   1.4e-45f,  -0.0049f};
  const double doubles[] = {0.125,
                            0.375,
                            -0.004,
                            -0.005,
                            2.675,
                            99.995,
                            1e20,
                            1e300,
                            -1e300,
                            5e-324,
                            0.1 + 0.2,
                            std::nan(""),
                            -std::numeric_limits<double>::infinity()};
  for (const char separator : {'.', ','}) {
    SeparatorScope scope(separator);
    for (const float f : floats) {
      std::string got;
      {
        TTextSink sink(got);
        sink.Put<"[%.2f; %f; %.0f; %.1f; %.6f]">(f, f, f, f, f);
      }
      EXPECT_EQ(got, Format("[%.2f; %f; %.0f; %.1f; %.6f]", {f, f, f, f, f})) << f;
    }
    for (const double d : doubles) {
      std::string got;
      {
        TTextSink sink(got);
        sink.Put<"<%.2f|%f|%.3f|%.6f>">(d, d, d, d);
      }
      EXPECT_EQ(got, Format("<%.2f|%f|%.3f|%.6f>", {d, d, d, d})) << d;
    }
  }
  SeparatorScope dot('.');
  const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  const std::int32_t lowest32 = std::numeric_limits<std::int32_t>::min();
  const std::size_t highest = std::numeric_limits<std::int64_t>::max();
  std::string integers;
  {
    TTextSink sink(integers);
    sink.Put<"%d %d %d %x %x %x%%">(lowest, lowest32, highest, -1, 0x2AC, lowest32);
  }
  EXPECT_EQ(integers,
            Format("%d %d %d %x %x %x%%", {lowest, lowest32, highest, -1, 0x2AC, lowest32}));

  const std::string longText(1000, 't');
  std::string got = "kept ";
  std::string want = got;
  {
    TTextSink sink(got);
    for (int i = 0; i < 300; ++i) {
      sink.Put<"container %d %s size=%d name=\"">(i, "XGroup", i * 7);
      sink.Put<"%s [%.2f; %.2f]\"\n">(std::string_view(longText).substr(0, i * 3),
                                      static_cast<float>(i) / 3, -static_cast<float>(i) / 7);
      want += Format("container %d %s size=%d name=\"", {i, "XGroup", i * 7});
      want += Format("%s [%.2f; %.2f]\"\n", {longText.substr(0, i * 3), static_cast<float>(i) / 3,
                                             -static_cast<float>(i) / 7});
    }
    sink.Put<DRAVIK_HUNDRED DRAVIK_HUNDRED DRAVIK_HUNDRED "%s" DRAVIK_HUNDRED "%d">(longText, 5);
    want += Format(DRAVIK_HUNDRED DRAVIK_HUNDRED DRAVIK_HUNDRED "%s" DRAVIK_HUNDRED "%d",
                   {longText, 5});
  }
  EXPECT_EQ(got, want);
}
#undef DRAVIK_HUNDRED
#undef DRAVIK_TEN

// The quick path of a float's fixed-point text, as fixed patterns take it, gives exactly the
// digits of the general conversion.
TEST(Format, FixedPatternsOfFloatsMatchTheExactConversion) {
  SeparatorScope dot('.');
  std::mt19937 rng(11);
  std::uniform_int_distribution<std::uint32_t> bits;
  std::string got;
  for (int i = 0; i < 100000; ++i) {
    const std::uint32_t b = bits(rng);
    float f;
    std::memcpy(&f, &b, 4);
    if (!std::isfinite(f)) continue;
    got.clear();
    {
      TTextSink sink(got);
      sink.Put<"%.2f %.0f %.6f">(f, f, f);
    }
    std::string want;
    for (const int d : {2, 0, 6}) {
      char buf[400];
      const auto r =
          std::to_chars(buf, buf + sizeof buf, static_cast<double>(f), std::chars_format::fixed, d);
      std::string text(buf, r.ptr);
      if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
      want += (want.empty() ? "" : " ") + text;
    }
    ASSERT_EQ(got, want) << b;
  }
}

// Integers around every change in their number of digits, and the ends of the range.
TEST(Format, IntegersMatchTheirDecimalText) {
  std::vector<std::int64_t> values{std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t power = 1;; power *= 10) {
    for (std::int64_t v : {power - 1, power, power + 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
    if (power > std::numeric_limits<std::int64_t>::max() / 10) break;
  }
  for (const std::int64_t v : values) {
    EXPECT_EQ(Format("%d", {v}), std::to_string(v));
    EXPECT_EQ(Format("%u|%.1d", {v, v}), std::to_string(v) + "|" + std::to_string(v));
    std::string appended = "n=";
    AppendDecimal(appended, v);
    EXPECT_EQ(appended, "n=" + std::to_string(v));
  }
}

// Literal text of every length around the directives, longer patterns and texts than the
// formatter gathers at once, and text already in the string, all come out whole and in order.
TEST(Format, LiteralTextAroundDirectives) {
  SeparatorScope dot('.');
  for (std::size_t k = 0; k <= 20; ++k) {
    const std::string a(k, 'a'), b(k, 'b');
    EXPECT_EQ(Format(a + "%d" + b + "%%" + a, {42}), a + "42" + b + "%" + a) << k;
    EXPECT_EQ(Format(a + "<%f; %s>" + b, {1.5, "x"}), a + "<1.50; x>" + b) << k;
  }
  const std::string longText(1000, 'z'), longPattern(600, 'p');
  EXPECT_EQ(Format(longPattern + "%s|%d" + longPattern + "%f", {longText, 7, 2.5}),
            longPattern + longText + "|7" + longPattern + "2.50");
  std::string out = "kept ";
  AppendFormat(out, "%d-%s", {1, "two"});
  AppendFormat(out, "", {});
  AppendFormat(out, "%300d", {3});
  EXPECT_EQ(out, "kept 1-two" + std::string(299, ' ') + "3");
}

// Numbers the user types or pastes: one sign, blanks around, the user's separator; never the
// texts of NaN or the infinities, nor numbers beyond the type's range.
TEST(Format, UserNumbers) {
  SeparatorScope dot('.');
  const struct {
    const char* text;
    bool ok;
    double value;
    bool fitsFloat = true;
  } cases[] = {
      {"1.5", true, 1.5},          {" 2 ", true, 2},    {"+3", true, 3},    {"-.5", true, -0.5},
      {"1e3", true, 1000},         {"-0", true, 0},     {"", false, 0},     {" ", false, 0},
      {"inf", false, 0},           {"nan", false, 0},   {"-inf", false, 0}, {"Infinity", false, 0},
      {"-nan", false, 0},          {"1e999", false, 0}, {"1,5", false, 0},  {"0x10", false, 0},
      {"+-1", false, 0},           {"--1", false, 0},   {"1.5x", false, 0}, {"5\r\n1", false, 0},
      {"1e39", true, 1e39, false},
  };
  for (const auto& c : cases) {
    double d = -99;
    EXPECT_EQ(ParseUserNumber(c.text, d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d, c.value) << c.text;
    }
    float f = -99;
    EXPECT_EQ(ParseUserNumber(c.text, f), c.ok && c.fitsFloat) << c.text;
    if (c.ok && c.fitsFloat) {
      EXPECT_EQ(f, static_cast<float>(c.value)) << c.text;
    }
  }
  SeparatorScope comma(',');
  double v = 0;
  EXPECT_TRUE(ParseUserNumber("1,5", v));
  EXPECT_EQ(v, 1.5);
  EXPECT_FALSE(ParseUserNumber("1.5", v));
}

TEST(Format, DecimalPatterns) {
  struct Case {
    double value;
    const char* pattern;
    const char* want;
  };
  const Case cases[] = {
      {1234567, "# ### ### ### byte", "1 234 567 byte"},
      {999, "# ### ### ### byte", "999 byte"},
      {1000, "# ### ### ### byte", "1 000 byte"},
      {44144, "# ### ### ### byte", "44 144 byte"},
      {0, "# ### ### ### byte", " byte"},  // "#" is optional, even for the last digit
      {12345678901234, "# ### ### ### byte", "12345 678 901 234 byte"},
      {1.5, "##0.## sec", "1.5 sec"},
      {2, "##0.## sec", "2 sec"},
      {0, "##0.## sec", "0 sec"},
      {0.004, "##0.## sec", "0 sec"},
      {2.346, "##0.## sec", "2.35 sec"},
      {0.125, "##0.## sec", "0.12 sec"},  // halves to even, like every other format
      {1234.5, "##0.## sec", "1234.5 sec"},
      {128.5, "##0.## kbit/s", "128.5 kbit/s"},
      {-1.5, "0.00", "-1.50"},
      {-0.001, "0.00", "0.00"},
      {7, "00#", "007"},
      {0.5, ".##", ".5"},
      {5, "abc", "abc"},
  };
  SeparatorScope dot('.');
  for (const Case& c : cases)
    EXPECT_EQ(FormatDecimalPattern(c.value, c.pattern), c.want) << c.pattern << " " << c.value;
  SeparatorScope comma(',');
  EXPECT_EQ(FormatDecimalPattern(1.25, "##0.## sec"), "1,25 sec");
  EXPECT_EQ(FormatDecimalPattern(1234567, "# ### ### ### byte"), "1 234 567 byte");
}

}  // namespace
}  // namespace dravik
