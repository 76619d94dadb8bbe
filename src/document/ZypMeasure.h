// Helpers of the first display names given to loaded containers.
#pragma once

#include <cstdint>

namespace dravik {

// A duration in milliseconds as minutes + seconds / 100 (125,000 ms gives 2.05), the way the
// high-score names show times.
float MsToMinSec(std::uint32_t ms);

}  // namespace dravik
