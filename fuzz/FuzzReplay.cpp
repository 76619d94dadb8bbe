// The driver of a fuzz target without libFuzzer: runs the target once over every file named on
// the command line and every file in the folders named there, or writes the target's seeds.
//
//   TARGET --write-seeds DIR
//   TARGET FILE|DIR...
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace fs = std::filesystem;

namespace {

bool RunFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
    return false;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

int WriteSeeds(const fs::path& dir) {
  fs::create_directories(dir);
  for (const auto& seed : dravik::fuzz::FuzzSeeds()) {
    std::ofstream out(dir / seed.Name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.Bytes.data()),
              static_cast<std::streamsize>(seed.Bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (dir / seed.Name).string().c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-seeds") return WriteSeeds(argv[2]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s --write-seeds DIR | %s FILE|DIR...\n", argv[0], argv[0]);
    return 2;
  }
  std::size_t runs = 0;
  bool ok = true;
  const auto run = [&](const fs::path& file) {
    if (RunFile(file)) ++runs;
    else ok = false;
  };
  for (int i = 1; i < argc; ++i) {
    const fs::path path(argv[i]);
    if (fs::is_directory(path)) {
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) run(file);
    } else {
      run(path);
    }
  }
  std::printf("%zu inputs run\n", runs);
  // No input at all is a fault of the caller, as a seed folder left empty would hide the target.
  return ok && runs > 0 ? 0 : 1;
}
