#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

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

// The quick path for values a float holds must give exactly the digits of the general conversion.
TEST(Format, FixedPointOfFloatsMatchesTheExactConversion) {
  SeparatorScope dot('.');
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 200000; ++i) {
    std::uint32_t b = bits(rng);
    float f;
    std::memcpy(&f, &b, 4);
    if (!std::isfinite(f)) continue;
    for (int d : {0, 2, 6}) {
      char buf[400];
      auto r =
          std::to_chars(buf, buf + sizeof buf, static_cast<double>(f), std::chars_format::fixed, d);
      std::string want(buf, r.ptr);
      if (want[0] == '-' && want.find_first_not_of("-0.") == std::string::npos) want.erase(0, 1);
      ASSERT_EQ(FormatFixed(f, d), want) << b << " with " << d;
    }
  }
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
