// Sets the seam of a file read in parts for the time of a test: `hook` is called before each
// part is read, with its number, and a part it answers false for fails.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include "document/FileBytes.h"

namespace dravik::test {

class ReadingHook {
 public:
  explicit ReadingHook(std::function<bool(std::size_t)> hook) {
    FileReadingTestHook() = std::move(hook);
  }
  ~ReadingHook() { FileReadingTestHook() = nullptr; }
  ReadingHook(const ReadingHook&) = delete;
  ReadingHook& operator=(const ReadingHook&) = delete;
};

}  // namespace dravik::test
