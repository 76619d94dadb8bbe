#include "animation/AnimTimer.h"

#include <chrono>
#include <utility>

namespace dravik {

namespace {
using Clock = std::chrono::steady_clock;

bool ReadSteadyClock(std::int64_t& ticks) {
  ticks = static_cast<std::int64_t>(Clock::now().time_since_epoch().count());
  return true;
}
}  // namespace

THRTimer::THRTimer()
    : THRTimer(ReadSteadyClock,
               static_cast<double>(Clock::period::den) / static_cast<double>(Clock::period::num)) {}

THRTimer::THRTimer(Counter counter, double frequency)
    : Frequency(frequency), counter_(std::move(counter)) {}

bool THRTimer::Start() {
  Elapsed = 0;
  std::int64_t now = 0;
  if (!counter_ || !counter_(now)) return false;
  StartCount = now;
  return true;
}

void THRTimer::Update() {
  std::int64_t now = 0;
  if (!(Frequency > 0) || !counter_ || !counter_(now)) return;
  // The tick difference is taken in 64 bits first: a large counter reading converted to a real
  // before the subtraction would lose the low ticks that make up the time.
  const auto ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(now) -
                                               static_cast<std::uint64_t>(StartCount));
  Elapsed = static_cast<float>(static_cast<double>(ticks) / Frequency);
  if (Elapsed > Duration) Start();
}

}  // namespace dravik
