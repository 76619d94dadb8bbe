// The reference the open benchmarks measure against: a fresh process that reads a file whole into
// memory of its own, with nothing else to do. It prints the monotonic clock (nanoseconds) at the
// end of the read, so that the parent times it from its start as it times the program.
//
//   plain_read FILE          into a fresh buffer of 4 KiB pages, as any program reads a file
//   plain_read --huge FILE   into a fresh buffer of huge pages where the system gives them: the
//                            floor of a read into memory of one's own
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "BenchFiles.h"
#include "document/FileBuffer.h"
#include "document/FileBytes.h"

int main(int argc, char** argv) {
  const bool huge = argc == 3 && std::strcmp(argv[1], "--huge") == 0;
  if (argc != 2 && !huge) {
    std::fprintf(stderr, "usage: plain_read [--huge] FILE\n");
    return 2;
  }
  const std::string path = argv[argc - 1];
  std::size_t size = 0;
  unsigned sum = 0;
  std::chrono::steady_clock::duration end{};
  if (huge) {
    // The document's own kind of block: huge pages where the system offers them.
    try {
      const dravik::TFileBuffer buffer = dravik::ReadFileBuffer(path, 1);
      end = std::chrono::steady_clock::now().time_since_epoch();
      size = buffer.size() - 1;
      sum = buffer[size / 2];
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  } else {
    std::unique_ptr<std::uint8_t[]> buffer;
    if (!dravik::bench::ReadPlain(path, buffer, size)) return 1;
    end = std::chrono::steady_clock::now().time_since_epoch();
    sum = buffer[size / 2];
  }
  std::printf(
      "read %lld %u\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(end).count()),
      sum);
  return 0;
}
