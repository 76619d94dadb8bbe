#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "schema/ValueEncode.h"

namespace dravik {
namespace {

// Half a float step above the largest float: the first number that rounds to infinity.
constexpr double kHalfwayToInfinity = static_cast<double>(FLT_MAX) + 0x1p103;
// The largest number of degrees whose radians still round to a finite float.
constexpr double kLastDegrees = 1.9496742886243632e+40;

TEST(StoredNumberHoldsTest, FloatKindsHoldWhatRoundsToAFiniteFloat) {
  struct Case {
    const char* name;
    TValueKind kind;
    double value;
    bool holds;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"the largest float", vkFloat, FLT_MAX, true},
      {"just below the halfway point", vkFloat, std::nextafter(kHalfwayToInfinity, 0.0), true},
      {"the halfway point", vkFloat, kHalfwayToInfinity, false},
      {"the halfway point, negative", vkVector3, -kHalfwayToInfinity, false},
      {"an infinity", vkMatrix44, -inf, false},
      {"not a number", vkColorF, std::nan(""), false},
      {"degrees whose radians a float holds", vkAngles3, 1e40, true},
      {"the same number not in degrees", vkFloat, 1e40, false},
      {"the last degrees a float holds", vkAngles3, kLastDegrees, true},
      {"the next degrees", vkAngles3, std::nextafter(kLastDegrees, inf), false},
      {"an integer kind, held by its own limits", vkInt32, 1e300, true},
      {"a colour byte", vkColor4ub, inf, true},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredNumberHolds(c.kind, c.value), c.holds) << c.name;
}

}  // namespace
}  // namespace dravik
