// Load and save timings of a large container file, against a plain read of the same file.
//
// The file is built with the document's own writer: 500,000 tagged containers of six types (most
// ended by the tag scan, one measurable by its count), 100,000 strings, a little over 100 MB; and
// the same mix at a quarter of the size, so that the two results show how the cost grows. The
// files go to a fresh folder under the system's temporary folder (TMPDIR), removed at the end.
//
// After the run a summary gives each operation's time per file and its ratio to the plain read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document/ByteWriter.h"
#include "document/ZypCntrLib.h"
#include "document/ZypLib.h"

namespace {

namespace fs = std::filesystem;
using dravik::TContainer;
using dravik::TZyp;
using dravik::TZypTypeRecord;
using dravik::XTypes;
using Bytes = std::vector<std::uint8_t>;

// ---- Test file ---------------------------------------------------------------------------------

constexpr std::uint32_t kFullContainers = 500000;
constexpr std::uint32_t kFullStrings = 100000;  // the empty string 0 included
constexpr std::uintmax_t kFullMinimumBytes = 100u * 1000u * 1000u;

// The mix at full size; every count is divided by the size's divisor.
struct TypeShare {
  XTypes Type;
  std::uint32_t Count;
};
constexpr TypeShare kMix[] = {
    {XTypes::XGroup, 100000},      {XTypes::XTransform, 150000},  {XTypes::XMaterial, 50000},
    {XTypes::XCoord3fSet, 100000}, {XTypes::XNormal3fSet, 50000}, {XTypes::XIndexSet, 50000},
};
constexpr std::uint32_t MixTotal() {
  std::uint32_t n = 0;
  for (const auto& share : kMix) n += share.Count;
  return n;
}
static_assert(MixTotal() == kFullContainers);

// Deterministic, so that every run times the same bytes.
class TRandom {
 public:
  explicit TRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Inclusive range.
  std::uint32_t Between(std::uint32_t lo, std::uint32_t hi) {
    return lo + static_cast<std::uint32_t>(Next() % (static_cast<std::uint64_t>(hi - lo) + 1));
  }
  float Real(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(Next() >> 40) / 16777216.0f;
  }

 private:
  std::uint64_t state_;
};

// Random floats may spell the container tag; such a body would be cut in two by the tag scan and
// the file would no longer hold the counts its header states.
void ScrubTags(Bytes& body) {
  for (std::size_t i = 0; i + 4 <= body.size(); ++i)
    if (std::memcmp(body.data() + i, dravik::kContainerTag, 4) == 0) body[i] ^= 1;
}

Bytes MakeBody(XTypes type, TRandom& rnd, std::uint32_t containers, std::uint32_t strings) {
  Bytes b(TContainer::Body(), 0);
  dravik::ByteWriter w(b);
  switch (type) {
    case XTypes::XGroup: {
      w.VarInt(0);
      const std::uint32_t children = rnd.Between(1, 8);
      w.VarInt(children);
      for (std::uint32_t i = 0; i < children; ++i) w.VarInt(rnd.Between(1, containers));
      for (int i = 0; i < 4; ++i) w.F32(rnd.Real(-500.0f, 500.0f));  // bounding sphere
      w.U32(0);
      w.VarInt(rnd.Between(1, strings - 1));  // name
      break;
    }
    case XTypes::XTransform:
      for (int i = 0; i < 3; ++i) w.F32(rnd.Real(-500.0f, 500.0f));
      for (int i = 0; i < 4; ++i) w.F32(rnd.Real(-1.0f, 1.0f));
      for (int i = 0; i < 3; ++i) w.F32(rnd.Real(0.5f, 2.0f));
      w.VarInt(rnd.Between(1, containers));
      break;
    case XTypes::XMaterial:
      for (int i = 0; i < 17; ++i) w.F32(rnd.Real(0.0f, 1.0f));
      break;
    case XTypes::XCoord3fSet:
    case XTypes::XNormal3fSet: {
      const std::uint32_t n = rnd.Between(16, 80);
      const float range = type == XTypes::XCoord3fSet ? 100.0f : 1.0f;
      w.VarInt(n);
      for (std::uint32_t i = 0; i < 3 * n; ++i) w.F32(rnd.Real(-range, range));
      break;
    }
    case XTypes::XIndexSet: {
      const std::uint32_t n = rnd.Between(30, 200);
      w.VarInt(n);
      for (std::uint32_t i = 0; i < n; ++i) w.U16(static_cast<std::uint16_t>(rnd.Between(0, 4095)));
      break;
    }
    default:
      break;
  }
  ScrubTags(b);
  return b;
}

struct BenchFile {
  std::string Label;
  std::string Path;
  std::uintmax_t Size = 0;
  std::uint32_t Containers = 0;
  std::uint32_t Strings = 0;
};

BenchFile WriteBenchFile(const fs::path& folder, const std::string& label, std::uint32_t divisor) {
  BenchFile f;
  f.Label = label;
  f.Path = (folder / (label + ".zyp")).string();
  f.Containers = kFullContainers / divisor;
  f.Strings = kFullStrings / divisor;

  TRandom rnd(0x5A59504245ull + divisor);
  TZyp doc;
  doc.InitHeader();
  doc.Strings.emplace_back();
  static const char* const kStems[] = {"node", "mesh", "material", "bone", "light", "Scene/Props"};
  for (std::uint32_t i = 1; i < f.Strings; ++i)
    doc.Strings.push_back(std::string(kStems[i % 6]) + "_" + std::to_string(rnd.Between(0, 99999)) +
                          "_" + std::to_string(i));

  std::uint32_t id = 0;
  doc.Containers.Reset(static_cast<std::size_t>(f.Containers) + 1);
  doc.Containers.Put(0, std::make_unique<TContainer>(&doc.Containers, 0));
  for (const auto& share : kMix) {
    const std::uint32_t count = share.Count / divisor;
    TZypTypeRecord rec;
    std::memcpy(rec.Bytes.data(), "TYPE", 4);
    rec.SetName(dravik::XTypeName(share.Type));
    rec.SetCount(count);
    doc.Types.push_back(rec);
    for (std::uint32_t k = 0; k < count; ++k) {
      ++id;
      auto c = std::make_unique<TContainer>(&doc.Containers, static_cast<std::int32_t>(id));
      c->Type = share.Type;
      c->HasTag = true;
      c->LoadFromStream(MakeBody(share.Type, rnd, f.Containers, f.Strings));
      doc.Containers.Put(static_cast<std::int32_t>(id), std::move(c));
    }
  }
  doc.Header.SetTypeCount(static_cast<std::uint32_t>(doc.Types.size()));
  doc.Header.SetContainerCount(id);
  doc.Header.SetRootIndex(1);
  doc.SaveToFile(f.Path);
  f.Size = fs::file_size(f.Path);
  return f;
}

// The loader must find every container the writer wrote, and a save of what it loaded must give
// the same bytes back; otherwise the timings would be of some other work.
std::string CheckRoundTrip(const BenchFile& f) {
  TZyp doc;
  std::string caption;
  dravik::TUiLinks quiet;
  if (!doc.LoadZypFileName(f.Path, dravik::Edition::Q3D, caption, false, quiet))
    return "the load stopped with an error";
  if (doc.LoadedCount != static_cast<std::int32_t>(f.Containers))
    return "the load found " + std::to_string(doc.LoadedCount) + " containers of " +
           std::to_string(f.Containers);
  const Bytes saved = doc.SaveToBytes();
  const Bytes& read = doc.FileBuffer;  // the file and one zero byte
  if (saved.size() + 1 != read.size() || std::memcmp(saved.data(), read.data(), saved.size()) != 0)
    return "a save of the loaded document differs from the file";
  return {};
}

// Removes the generated files however the run ends, short of a kill.
class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "dravik-zyp-bench.XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data()))
      throw std::runtime_error("Cannot create a folder for the test files: " +
                               std::string(std::strerror(errno)));
    path_ = name.data();
  }
  ~TTempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// ---- Benchmarks --------------------------------------------------------------------------------

// The floor: one open, one buffer of the file's size, read until full, close.
bool ReadPlain(const std::string& path, std::unique_ptr<std::uint8_t[]>& buffer,
               std::size_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  size = static_cast<std::size_t>(st.st_size);
  buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size + 1);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer.get() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  buffer[size] = 0;
  return done == size;
}

void SetThroughput(benchmark::State& state, const BenchFile& f) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(f.Size));
  state.counters["MB"] = static_cast<double>(f.Size) / 1e6;
}

void PlainRead(benchmark::State& state, const BenchFile& f) {
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t size = 0;
    if (!ReadPlain(f.Path, buffer, size)) {
      state.SkipWithError("the plain read failed");
      break;
    }
    benchmark::DoNotOptimize(buffer.get());
    // Releasing the buffer is the next load's business, as for the document below.
    state.PauseTiming();
    buffer.reset();
    state.ResumeTiming();
  }
  SetThroughput(state, f);
}

void Load(benchmark::State& state, const BenchFile& f) {
  for (auto _ : state) {
    auto doc = std::make_unique<TZyp>();
    std::string caption;
    dravik::TUiLinks quiet;
    bool whole = false;
    try {
      // With the progress flag, as the open command loads.
      whole = doc->LoadZypFileName(f.Path, dravik::Edition::Q3D, caption, true, quiet) &&
              doc->LoadedCount == static_cast<std::int32_t>(f.Containers);
    } catch (const std::exception&) {
      whole = false;
    }
    benchmark::DoNotOptimize(doc.get());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("the load did not read the whole file");
      break;
    }
  }
  SetThroughput(state, f);
}

std::unique_ptr<TZyp> LoadForSave(benchmark::State& state, const BenchFile& f) {
  auto doc = std::make_unique<TZyp>();
  std::string caption;
  dravik::TUiLinks quiet;
  try {
    if (doc->LoadZypFileName(f.Path, dravik::Edition::Q3D, caption, false, quiet)) return doc;
  } catch (const std::exception&) {
  }
  state.SkipWithError("the file to save could not be loaded");
  return nullptr;
}

void Save(benchmark::State& state, const BenchFile& f) {
  const auto doc = LoadForSave(state, f);
  const std::string target = f.Path + ".saved.zyp";
  if (doc) {
    for (auto _ : state) {
      try {
        doc->SaveToFile(target);
      } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
      }
    }
  }
  std::error_code ec;
  fs::remove(target, ec);
  SetThroughput(state, f);
}

// The save without the file: how much of Save is building the bytes and how much is the disk.
void SaveToBytes(benchmark::State& state, const BenchFile& f) {
  const auto doc = LoadForSave(state, f);
  if (doc) {
    for (auto _ : state) {
      Bytes bytes = doc->SaveToBytes();
      benchmark::DoNotOptimize(bytes.data());
    }
  }
  SetThroughput(state, f);
}

// ---- Summary -----------------------------------------------------------------------------------

using BenchFn = void (*)(benchmark::State&, const BenchFile&);
constexpr std::pair<const char*, BenchFn> kOperations[] = {
    {"PlainRead", &PlainRead}, {"Load", &Load}, {"Save", &Save}, {"SaveToBytes", &SaveToBytes}};

std::string RunName(const char* operation, const BenchFile& f) {
  return std::string(operation) + "/" + f.Label;
}

// Shows the runs as usual and keeps the real time per pass of each, for the ratios.
class TSummaryReporter : public benchmark::ConsoleReporter {
 public:
  using benchmark::ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0) continue;
      Mean& m = seconds_[run.run_name.function_name];
      m.Sum += run.real_accumulated_time / static_cast<double>(run.iterations);
      ++m.Runs;
    }
  }

  std::optional<double> Seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    if (it == seconds_.end()) return std::nullopt;
    return it->second.Sum / it->second.Runs;
  }

 private:
  struct Mean {
    double Sum = 0;
    int Runs = 0;
  };
  std::map<std::string, Mean> seconds_;
};

std::string Cell(std::optional<double> v, const char* format) {
  if (!v) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, *v);
  return text;
}

std::optional<double> Ratio(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || *b <= 0) return std::nullopt;
  return *a / *b;
}

void PrintSummary(const TSummaryReporter& times, const std::vector<BenchFile>& files) {
  std::printf("\nReal time per file, and its ratio to the plain read of the same file:\n");
  std::printf("%-8s %8s %10s %9s %9s %9s %11s %9s %9s %11s\n", "size", "MB", "containers",
              "read ms", "load ms", "save ms", "toBytes ms", "load/read", "save/read",
              "toBytes/read");
  for (const auto& f : files) {
    std::optional<double> t[4];
    for (int i = 0; i < 4; ++i) t[i] = times.Seconds(RunName(kOperations[i].first, f));
    auto ms = [](std::optional<double> s) { return s ? std::optional<double>(*s * 1e3) : s; };
    std::printf("%-8s %8.1f %10u %9s %9s %9s %11s %9s %9s %11s\n", f.Label.c_str(),
                static_cast<double>(f.Size) / 1e6, f.Containers, Cell(ms(t[0]), "%.1f").c_str(),
                Cell(ms(t[1]), "%.1f").c_str(), Cell(ms(t[2]), "%.1f").c_str(),
                Cell(ms(t[3]), "%.1f").c_str(), Cell(Ratio(t[1], t[0]), "%.2f").c_str(),
                Cell(Ratio(t[2], t[0]), "%.2f").c_str(), Cell(Ratio(t[3], t[0]), "%.2f").c_str());
  }
  if (files.size() == 2) {
    const BenchFile& small = files[0];
    const BenchFile& large = files[1];
    std::printf("Growth %s/%s: file x%.2f", large.Label.c_str(), small.Label.c_str(),
                static_cast<double>(large.Size) / static_cast<double>(small.Size));
    for (const auto& [op, fn] : kOperations)
      std::printf(", %s x%s", op,
                  Cell(Ratio(times.Seconds(RunName(op, large)), times.Seconds(RunName(op, small))),
                       "%.2f")
                      .c_str());
    std::printf("\n");
  }
  for (const auto& f : files) {
    auto ratio = Ratio(times.Seconds(RunName("Load", f)), times.Seconds(RunName("PlainRead", f)));
    if (ratio)
      std::printf("Target load <= 3x plain read, %s: %s (%.2fx)\n", f.Label.c_str(),
                  *ratio <= 3.0 ? "met" : "MISSED", *ratio);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::vector<BenchFile> files;
  std::optional<TTempFolder> folder;
  try {
    folder.emplace();
    const std::pair<const char*, std::uint32_t> kSizes[] = {{"quarter", 4}, {"full", 1}};
    for (const auto& [label, divisor] : kSizes) {
      std::fprintf(stderr, "Writing the %s test file...\n", label);
      files.push_back(WriteBenchFile(folder->Path(), label, divisor));
      const std::string fault = CheckRoundTrip(files.back());
      if (!fault.empty()) {
        std::fprintf(stderr, "The %s test file is unusable: %s\n", label, fault.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Cannot write the test files: %s\n", e.what());
    return 1;
  }
  if (files.back().Size < kFullMinimumBytes) {
    std::fprintf(stderr, "The full test file has only %ju bytes\n", files.back().Size);
    return 1;
  }

  for (const auto& f : files) {
    for (const auto& [op, fn] : kOperations) {
      benchmark::RegisterBenchmark(RunName(op, f).c_str(), fn, f)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(2.0);
    }
  }

  TSummaryReporter reporter(::isatty(STDOUT_FILENO)
                                ? benchmark::ConsoleReporter::OO_ColorTabular
                                : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter, files);
  benchmark::Shutdown();
  return 0;
}
