/*
 * Picks a thread count from the hardware and the affinity limits.
 */
#include "document/Processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace dravik {

unsigned ThreadsToUse(unsigned most) {
  unsigned count = std::max(std::thread::hardware_concurrency(), 1u);
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    count = std::min(count, static_cast<unsigned>(std::max(CPU_COUNT(&allowed), 1)));
  return std::max(std::min(count, most), 1u);
}

}  // namespace dravik
