// How much work may run side by side.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace dravik {

// How many threads a piece of work may take: the processors this process may run on (its
// affinity mask, which `taskset` and container limits narrow), at most `most`, at least 1.
unsigned ThreadsToUse(unsigned most);

// Runs work(0) .. work(parts - 1) side by side and returns once all have run: part 0 on the
// calling thread, each other part on a thread of its own, or on the calling thread where the
// system gives no thread. `work` reports its failures itself: it must not throw.
template <typename Work>
void RunInParts(std::size_t parts, const Work& work) {
  std::vector<std::thread> others;
  others.reserve(parts);
  for (std::size_t k = 1; k < parts; ++k) {
    try {
      others.emplace_back(work, k);
    } catch (const std::system_error&) {
      work(k);  // no thread for it: done here, while the others run
    }
  }
  if (parts > 0) work(std::size_t{0});
  for (std::thread& t : others) t.join();
}

}  // namespace dravik
