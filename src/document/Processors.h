// How much work may run side by side.
#pragma once

namespace dravik {

// How many threads a piece of work may take: the processors this process may run on (its
// affinity mask, which `taskset` and container limits narrow), at most `most`, at least 1.
unsigned ThreadsToUse(unsigned most);

}  // namespace dravik
