#include "scene/PointerWrap.h"

#include <gtest/gtest.h>

#include <optional>

namespace dravik {
namespace {

constexpr TScreenRect kDesktop{0, 0, 1280, 900};

TEST(PointerWrap, JumpsToTheOppositeEdgeOnEachAxisThatCameNear) {
  // The desktop's last column and row are 1279 and 899.
  const struct {
    TScreenPoint pos;
    std::optional<TScreenPoint> to;
  } cases[] = {
      {{640, 450}, std::nullopt},
      {{1263, 450}, std::nullopt},  // exactly the limit stays
      {{1264, 450}, TScreenPoint{16, 450}},
      {{16, 450}, std::nullopt},
      {{15, 450}, TScreenPoint{1263, 450}},
      {{640, 884}, TScreenPoint{640, 16}},
      {{640, 3}, TScreenPoint{640, 883}},
      {{1279, 899}, TScreenPoint{16, 16}},  // a corner wraps both at once
      {{0, 0}, TScreenPoint{1263, 883}},
  };
  for (const auto& c : cases) {
    const auto to = WrapPointer(c.pos, kDesktop, kViewWrapInset);
    EXPECT_EQ(to, c.to) << c.pos.X << ", " << c.pos.Y;
    // Where it lands it stays.
    if (to) {
      EXPECT_FALSE(WrapPointer(*to, kDesktop, kViewWrapInset));
    }
  }
  // A desktop whose first screen lies left of the origin.
  EXPECT_EQ(WrapPointer({-1270, 450}, {-1280, 0, 2560, 900}, kViewWrapInset),
            (TScreenPoint{1263, 450}));
}

}  // namespace
}  // namespace dravik
