// The animation clock: seconds since the last start, wrapping to 0 past the loop length.
#pragma once

#include <cstdint>
#include <functional>

namespace dravik {

class THRTimer {
 public:
  // Reads the counter into `ticks`; false when there is no counter to read.
  using Counter = std::function<bool(std::int64_t& ticks)>;

  // A clock on the system's monotonic clock.
  THRTimer();
  // A clock on another counter of `frequency` ticks per second (0: no counter at all).
  THRTimer(Counter counter, double frequency);

  std::int64_t StartCount = 0;  // counter reading at the last start
  double Frequency = 0;         // counter ticks per second
  float Elapsed = 0;            // clip time in seconds
  float Duration = 0;           // loop length in seconds

  // Elapsed := 0 from now on. False when the counter cannot be read (the clock then stays at 0).
  bool Start();
  // Elapsed := seconds since the start; past Duration the clock starts again at 0 (the overshoot
  // is dropped). Without a counter Elapsed stays as it is.
  void Update();

 private:
  Counter counter_;
};

}  // namespace dravik
