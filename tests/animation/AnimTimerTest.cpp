#include "animation/AnimTimer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace dravik {
namespace {

// A counter the test moves by hand, at 1000 ticks per second, starting far from zero so that
// the 64-bit start matters.
struct FakeCounter {
  std::int64_t ticks = 9'000'000'000'000'000'000;
  bool readable = true;
  THRTimer Timer(double frequency = 1000) {
    return THRTimer(
        [this](std::int64_t& t) {
          t = ticks;
          return readable;
        },
        frequency);
  }
};

TEST(AnimTimer, ElapsedWrapsToZeroPastTheDuration) {
  FakeCounter counter;
  THRTimer timer = counter.Timer();
  timer.Duration = 2.0f;
  ASSERT_TRUE(timer.Start());
  counter.ticks += 1;
  timer.Update();
  EXPECT_FLOAT_EQ(timer.Elapsed, 0.001f);  // one tick, not lost to the size of the reading
  counter.ticks += 1999;
  timer.Update();
  EXPECT_FLOAT_EQ(timer.Elapsed, 2.0f);  // at the end, not past it
  counter.ticks += 50;
  timer.Update();
  EXPECT_EQ(timer.Elapsed, 0);  // the overshoot is dropped
  counter.ticks += 30;
  timer.Update();
  EXPECT_FLOAT_EQ(timer.Elapsed, 0.03f);
}

TEST(AnimTimer, ZeroDurationRestartsOnEveryUpdate) {
  FakeCounter counter;
  THRTimer timer = counter.Timer();
  timer.Start();
  for (int i = 0; i < 3; ++i) {
    counter.ticks += 30;
    timer.Update();
    EXPECT_EQ(timer.Elapsed, 0);
  }
}

TEST(AnimTimer, WithoutACounterTheClockStaysAtZero) {
  FakeCounter counter;
  counter.readable = false;
  THRTimer unreadable = counter.Timer();
  unreadable.Duration = 5;
  EXPECT_FALSE(unreadable.Start());
  counter.ticks += 1000;
  unreadable.Update();
  EXPECT_EQ(unreadable.Elapsed, 0);

  FakeCounter still;
  THRTimer noFrequency = still.Timer(0);
  noFrequency.Duration = 5;
  noFrequency.Start();
  still.ticks += 1000;
  noFrequency.Update();
  EXPECT_EQ(noFrequency.Elapsed, 0);
}

TEST(AnimTimer, TheSystemClockRuns) {
  THRTimer timer;
  EXPECT_GT(timer.Frequency, 0);
  timer.Duration = 1e9f;
  ASSERT_TRUE(timer.Start());
  timer.Update();
  EXPECT_GE(timer.Elapsed, 0);
  EXPECT_LT(timer.Elapsed, 60);
}

}  // namespace
}  // namespace dravik
