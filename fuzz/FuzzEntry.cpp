// The entry point of every fuzz target: runs the target's FuzzInput on one input and holds the
// heap the input grows to the target's bound. The heap is counted through the sanitizer's
// allocation hooks; a build without a sanitizer has none, and there only the input runs.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzTarget.h"

// Weak: present in the sanitizer runtimes, absent from a plain build.
extern "C" {
__attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, std::size_t),
    void (*free_hook)(const volatile void*));
__attribute__((weak)) std::size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace {

// Bytes allocated and not yet freed since the hooks went in (frees of older blocks may take it
// below zero; only its growth is read), and its highest value since the last reset.
std::atomic<std::int64_t> gLive{0};
std::atomic<std::int64_t> gPeak{0};

void OnMalloc(const volatile void*, std::size_t size) {
  const std::int64_t live =
      gLive.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed) +
      static_cast<std::int64_t>(size);
  std::int64_t peak = gPeak.load(std::memory_order_relaxed);
  while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

void OnFree(const volatile void* p) {
  gLive.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(p)),
                  std::memory_order_relaxed);
}

bool InstallHeapHooks() {
  return __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
         __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool counting = InstallHeapHooks();
  const std::int64_t start = gLive.load(std::memory_order_relaxed);
  gPeak.store(start, std::memory_order_relaxed);
  dravik::fuzz::FuzzInput({data, size});
  if (counting) {
    const auto grown = static_cast<std::size_t>(gPeak.load(std::memory_order_relaxed) - start);
    const std::size_t bound =
        dravik::fuzz::kHeapBound.PerInputByte * size + dravik::fuzz::kHeapBound.Fixed;
    if (grown > bound) {
      std::fprintf(stderr,
                   "fuzz target: an input of %zu bytes took %zu bytes of heap (bound %zu)\n", size,
                   grown, bound);
      std::abort();
    }
  }
  return 0;
}
