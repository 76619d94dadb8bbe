// Load and save of large scene files (BenchFiles.h) of about 25, 100 and 200 MB inside one
// process, and the whole `zypdump --resave` command a user runs, each in turns with its reference:
//
// - a load against a read of the same file into huge pages, the document's own kind of block and
//   the floor of a read into memory of one's own (target 3x, aim 2x), and into a fresh buffer of
//   4 KiB pages (the plain read, which on a machine whose fresh pages are slow to touch takes
//   longer than the whole load); also its time a container;
// - a save built in memory against a copy of the file's bytes into a fresh buffer, and a save to
//   the file against the file's bytes written the same way (an unnamed file flushed to disk and
//   renamed over the target: what any save that cannot lose the old file must do); no targets;
// - `zypdump --resave OUT FILE` of a 93 MB file of 514k containers, each run a fresh process,
//   against a process that reads the file whole and writes it the same way: read into huge pages
//   (target 1.7x) and into 4 KiB pages (target 2.5x); with the shares of what a resave does (it
//   lists nothing): the load, the check for damaged geometry and the save.
//
// Every round runs the program and its references once each, one after the other; each figure is
// the median of the rounds, each ratio the median of the rounds' ratios. The pieces inside the
// process are timed by the platform's benchmark library, in turns (BenchTurns.h). Inside the
// process the times are processor time, the kernel's share included (the page faults of a read or a
// load), which other work on the machine does not stretch, except for the writes to the file, which
// wait for the disk; the commands are timed from their start to their end.
//
//   zyp_bench [--resave-only] [--rounds N]
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchFiles.h"
#include "BenchTurns.h"
#include "document/FileBytes.h"
#include "scene/GeometryDamage.h"

namespace {

using namespace dravik;
using namespace dravik::bench;

constexpr double kLoadTarget = 3.0;        // x the read into huge pages
constexpr double kLoadAim = 2.0;           // x the read into huge pages
constexpr double kResaveTarget = 2.5;      // x the plain read, written and renamed
constexpr double kResaveHugeTarget = 1.7;  // x the read into huge pages, written and renamed

// The loader must find every container the writer wrote, and a save of what it loaded must give
// the same bytes back; otherwise the timings would be of some other work.
std::string CheckRoundTrip(const TBenchFile& f) {
  TZyp doc;
  std::string caption;
  TUiLinks quiet;
  if (!doc.LoadZypFileName(f.Path, Edition::Q3D, caption, false, quiet))
    return "the load stopped with an error";
  if (doc.LoadedCount != static_cast<std::int32_t>(f.Containers))
    return "the load found " + std::to_string(doc.LoadedCount) + " containers of " +
           std::to_string(f.Containers);
  const Bytes saved = doc.SaveToBytes();
  if (saved.size() + 1 != doc.FileBuffer.size() ||
      std::memcmp(saved.data(), doc.FileBuffer.data(), saved.size()) != 0)
    return "a save of the loaded document differs from the file";
  return {};
}

// ---- In one process ------------------------------------------------------------------------------

// The pieces of a file's round, in the order they run.
enum TPiece { kPlainRead, kHugeRead, kLoad, kCopy, kToBytes, kWrite, kSave, kPieces };
constexpr const char* kPieceNames[kPieces] = {"plain read", "huge read", "load", "copy",
                                              "to bytes",   "write",     "save"};
constexpr const char* kPieceKeys[kPieces] = {"plain_read", "huge_read", "load", "copy",
                                             "to_bytes",   "write",     "save"};

struct TFileTimes {
  std::vector<double> Ms[kPieces];
};

// A file's pieces, each a measurement of the benchmark library: the load's document serves the
// pieces after it and is given back once the file's round is done.
struct TFileRun {
  explicit TFileRun(const TBenchFile& f) : File(f) {}
  const TBenchFile& File;
  std::unique_ptr<TZyp> Doc;
  std::size_t Pieces[kPieces] = {};

  // The file's bytes as the load read them.
  std::span<const std::uint8_t> LoadedBytes() const {
    return {Doc->FileBuffer.data(), Doc->FileBuffer.size() - 1};
  }
};

void AddFile(TTurns& turns, TFileRun& run, const std::string& target) {
  const TBenchFile& f = run.File;
  const auto add = [&](TPiece piece, std::function<void(benchmark::State&)> work) {
    run.Pieces[piece] = turns.Add(f.Label + "_" + kPieceKeys[piece], std::move(work));
  };
  // The pieces after the load need its document.
  const auto loaded = [&run](benchmark::State& state) {
    if (!run.Doc) state.SkipWithError("there is no loaded document");
    return run.Doc != nullptr;
  };
  add(kPlainRead, [&f](benchmark::State& state) {
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t size = 0;
    bool ok = false;
    for (auto _ : state) {
      ok = ReadPlain(f.Path, buffer, size);
      benchmark::DoNotOptimize(buffer.get());
    }
    if (!ok) state.SkipWithError("the plain read failed");
  });
  add(kHugeRead, [&f](benchmark::State& state) {
    bool ok = false;
    for (auto _ : state) ok = !ReadHuge(f.Path).empty();
    if (!ok) state.SkipWithError("the read into huge pages failed");
  });
  add(kLoad, [&run, &f](benchmark::State& state) {
    auto doc = std::make_unique<TZyp>();
    bool whole = false;
    for (auto _ : state) {
      std::string caption;
      TUiLinks quiet;
      try {
        // With the progress flag, as the open command loads.
        whole = doc->LoadZypFileName(f.Path, Edition::Q3D, caption, true, quiet) &&
                doc->LoadedCount == static_cast<std::int32_t>(f.Containers);
      } catch (const std::exception&) {
        whole = false;
      }
    }
    if (whole) run.Doc = std::move(doc);
    else state.SkipWithError("the load did not read the whole file");
  });
  add(kCopy, [&run, loaded](benchmark::State& state) {
    if (!loaded(state)) return;
    const std::span<const std::uint8_t> file = run.LoadedBytes();
    Bytes copy;
    for (auto _ : state) {
      copy.assign(file.begin(), file.end());
      benchmark::DoNotOptimize(copy.data());
    }
    if (copy.size() != file.size()) state.SkipWithError("the copy lost bytes");
  });
  add(kToBytes, [&run, loaded](benchmark::State& state) {
    if (!loaded(state)) return;
    Bytes saved;
    for (auto _ : state) {
      saved = run.Doc->SaveToBytes();
      benchmark::DoNotOptimize(saved.data());
    }
    if (saved.size() != run.LoadedBytes().size())
      state.SkipWithError("the save to bytes lost bytes");
  });
  add(kWrite, [&run, &target, loaded](benchmark::State& state) {
    if (!loaded(state)) return;
    try {
      for (auto _ : state) ReplaceFileBytes(target, run.LoadedBytes());
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
  });
  add(kSave, [&run, &target, loaded](benchmark::State& state) {
    if (!loaded(state)) return;
    try {
      for (auto _ : state) run.Doc->SaveToFile(target);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
    // The next file's round starts with this one's memory given back.
    run.Doc.reset();
    ::malloc_trim(0);
  });
}

void PrintFileTable(const std::vector<TBenchFile>& files, const std::vector<TFileTimes>& times,
                    int rounds) {
  std::printf(
      "\nIn one process, medians of %d rounds in turns (ms; processor time but for the "
      "write and the save, which wait for the disk):\n",
      rounds);
  std::printf("%-6s %6s %10s", "file", "MB", "containers");
  for (const char* name : kPieceNames) std::printf(" %10s", name);
  std::printf(" %12s\n", "ns/container");
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TBenchFile& f = files[i];
    std::printf("%-6s %6.1f %10u", f.Label.c_str(), static_cast<double>(f.Size) / 1e6,
                f.Containers);
    for (const auto& ms : times[i].Ms) std::printf(" %10.1f", Median(ms));
    std::printf(" %12.0f\n", Median(times[i].Ms[kLoad]) * 1e6 / f.Containers);
  }
  // How far a read into fresh memory moves from round to round on this machine.
  const auto ranges = [&](TPiece piece) {
    std::string s;
    for (const TFileTimes& t : times)
      s += (s.empty() ? "" : ", ") + Text("%.0f-%.0f", Lowest(t.Ms[piece]), Highest(t.Ms[piece]));
    return s;
  };
  std::printf("The plain reads took %s ms in the rounds, the reads into huge pages %s ms.\n",
              ranges(kPlainRead).c_str(), ranges(kHugeRead).c_str());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TBenchFile& f = files[i];
    const TFileTimes& t = times[i];
    const double ratio = MedianRatio(t.Ms[kLoad], t.Ms[kHugeRead]);
    ReportTarget(
        Text("load <= %.0fx the read into huge pages (aim %.0fx), %s", kLoadTarget, kLoadAim,
             f.Label.c_str()),
        ratio <= kLoadTarget,
        Text("%s%s, %.1f ms; %s the plain read", RatioText(t.Ms[kLoad], t.Ms[kHugeRead]).c_str(),
             ratio <= kLoadAim ? ", aim met" : "", Median(t.Ms[kLoad]),
             RatioText(t.Ms[kLoad], t.Ms[kPlainRead]).c_str()));
    std::printf(
        "  %s: save to bytes %.2fx the copy of the file's bytes, save to the file %.2fx "
        "the same bytes written the same way (no targets)\n",
        f.Label.c_str(), MedianRatio(t.Ms[kToBytes], t.Ms[kCopy]),
        MedianRatio(t.Ms[kSave], t.Ms[kWrite]));
  }
  if (files.size() >= 2) {
    const auto perByte = [&](std::size_t i) {
      return Median(times[i].Ms[kLoad]) / static_cast<double>(files[i].Size);
    };
    std::printf("Load time a byte at %s / at %s: %.2f (no target)\n", files.back().Label.c_str(),
                files.front().Label.c_str(), perByte(files.size() - 1) / perByte(0));
  }
}

bool RunInProcess(const fs::path& folder, int rounds) {
  std::vector<TBenchFile> files;
  try {
    for (const std::uint32_t mb : {25u, 100u, 200u}) {
      const std::string label = std::to_string(mb) + "MB";
      std::fprintf(stderr, "Writing the %s test file...\n", label.c_str());
      files.push_back(WriteSceneFile(folder, label, mb * kSceneUnitsPerMB));
      const std::string fault = CheckRoundTrip(files.back());
      if (!fault.empty()) {
        std::fprintf(stderr, "The %s test file is unusable: %s\n", label.c_str(), fault.c_str());
        return false;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Cannot write the test files: %s\n", e.what());
    return false;
  }
  const std::string target = (folder / "saved.zyp").string();
  TTurns turns("in_process");
  std::vector<std::unique_ptr<TFileRun>> runs;
  for (const TBenchFile& f : files) {
    runs.push_back(std::make_unique<TFileRun>(f));
    AddFile(turns, *runs.back(), target);
  }
  for (int round = 0; round < rounds; ++round)
    if (!turns.Round()) return false;
  std::error_code ec;
  fs::remove(target, ec);
  // The writes wait for the disk, which processor time would leave out.
  std::vector<TFileTimes> times(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    for (int piece = 0; piece < kPieces; ++piece) {
      const std::size_t run = runs[i]->Pieces[piece];
      times[i].Ms[piece] = piece == kWrite || piece == kSave ? turns.Ms(run) : turns.CpuMs(run);
    }
  PrintFileTable(files, times, rounds);
  return true;
}

// ---- The resave command against a plain rewrite ---------------------------------------------------

// The reference child: what any program that rewrites a file without risking it must at least do:
// read it whole, write it to an unnamed file, flush that to disk and rename it over the target.
// With `huge` the file is read into huge pages, as the document's loader reads it.
int CopyReference(const char* in, const char* out, bool huge) {
  try {
    if (huge) {
      const TFileBuffer bytes = ReadFileBuffer(in, 1);
      ReplaceFileBytes(out, {bytes.data(), bytes.size() - 1});
    } else {
      std::unique_ptr<std::uint8_t[]> bytes;
      std::size_t size = 0;
      if (!ReadPlain(in, bytes, size)) return 1;
      ReplaceFileBytes(out, {bytes.get(), size});
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

// What `zypdump --resave` does, each step timed: the load, the check for damaged geometry that
// every command but --bank makes after it, and the save; the three times go to `times` as "load
// check save" in ms.
int LoadCheckAndSave(const char* in, const char* out, const char* times) {
  const double start = NowMs();
  TZyp doc;
  std::string caption;
  TUiLinks quiet;
  if (!doc.LoadZypFileName(in, Edition::Q3D, caption, false, quiet)) return 1;
  const double load = NowMs() - start;
  const double checkStart = NowMs();
  const std::size_t damage = FindGeometryDamage(doc).size();
  const double check = NowMs() - checkStart;
  const double saveStart = NowMs();
  doc.SaveToPath(out);
  const double save = NowMs() - saveStart;
  std::ofstream(times) << load << " " << check << " " << save << "\n";
  return damage == 0 ? 0 : 1;
}

bool RunResave(const fs::path& folder, int rounds) {
  // Written by a child, so that this process stays small for the children it forks.
  std::fprintf(stderr, "Writing the resave test file...\n");
  const pid_t writer = ::fork();
  if (writer < 0) return false;
  if (writer == 0) {
    const TBenchFile f = WriteDumpFile(folder, "resave");
    const std::string fault = CheckRoundTrip(f);
    if (!fault.empty())
      std::fprintf(stderr, "The resave test file is unusable: %s\n", fault.c_str());
    ::_exit(fault.empty() ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(writer, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  TBenchFile f;
  f.Path = (folder / "resave.zyp").string();
  f.Size = fs::file_size(f.Path);
  f.Containers = kDumpFileUnits * detail::kParts;
  ::malloc_trim(0);
  const std::string self = SelfPath();
  const std::string out = (folder / "resaved.zyp").string();
  const std::string times = (folder / "times.txt").string();
  std::vector<double> plain, huge, resave, load, check, save, peak;
  for (int round = 0; round < rounds; ++round) {
    const auto copy = RunChild({self, "--copy-reference", f.Path, out}, {});
    const auto hugeCopy = RunChild({self, "--copy-reference-huge", f.Path, out}, {});
    const auto full = RunChild({ZYPDUMP_PATH, "--resave", out, f.Path}, {});
    const auto steps = RunChild({self, "--load-check-save", f.Path, out, times}, {});
    double loadMs = 0, checkMs = 0, saveMs = 0;
    std::ifstream(times) >> loadMs >> checkMs >> saveMs;
    if (!copy || !hugeCopy || !full || !steps) {
      std::fprintf(stderr,
                   "A resave round failed (references %d and %d, resave %d, its steps timed %d)\n",
                   copy.has_value(), hugeCopy.has_value(), full.has_value(), steps.has_value());
      return false;
    }
    plain.push_back(copy->Ms);
    huge.push_back(hugeCopy->Ms);
    resave.push_back(full->Ms);
    load.push_back(loadMs);
    check.push_back(checkMs);
    save.push_back(saveMs);
    peak.push_back(full->PeakMiB);
    std::fprintf(stderr, "  round %d: references %.0f and %.0f ms, resave %.0f ms\n", round + 1,
                 copy->Ms, hugeCopy->Ms, full->Ms);
  }
  const double mb = static_cast<double>(f.Size) / 1e6;
  const double total = Median(resave);
  const double loadMs = Median(load), checkMs = Median(check), saveMs = Median(save);
  std::printf(
      "\nzypdump --resave of a %.1f MB file of %u containers, medians of %d rounds in "
      "turns:\n",
      mb, f.Containers, rounds);
  std::printf("  reference, read into 4 KiB pages, written, flushed, renamed: %8.0f ms\n",
              Median(plain));
  std::printf("  reference, read into huge pages, written, flushed, renamed:  %8.0f ms\n",
              Median(huge));
  std::printf(
      "  zypdump --resave:                                            %8.0f ms, peak "
      "memory %.0f MiB (%.2fx the file)\n",
      total, Median(peak), Median(peak) * 1048576.0 / static_cast<double>(f.Size));
  // A resave lists nothing: it is the load, the check for damaged geometry and the save. Their
  // times come from another process doing the same steps, so they are printed beside the
  // resave's, not taken from it (the flush to disk alone varies more than the rest of the
  // process's life).
  std::printf(
      "  the same steps, each timed in a process of its own: load %.0f ms, check for damaged "
      "geometry %.0f ms, save with its flush to disk %.0f ms (together %.0f ms)\n",
      loadMs, checkMs, saveMs, loadMs + checkMs + saveMs);
  ReportTarget(Text("zypdump --resave <= %.1fx the file read into huge pages, written and "
                    "renamed",
                    kResaveHugeTarget),
               MedianRatio(resave, huge) <= kResaveHugeTarget,
               Text("%s, %.0f ms", RatioText(resave, huge).c_str(), total));
  ReportTarget(Text("zypdump --resave <= %.1fx the file read into 4 KiB pages, written and "
                    "renamed",
                    kResaveTarget),
               MedianRatio(resave, plain) <= kResaveTarget,
               Text("%s, %.0f ms", RatioText(resave, plain).c_str(), total));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The child modes of the resave comparison.
  if (argc == 4 && std::strcmp(argv[1], "--copy-reference") == 0)
    return CopyReference(argv[2], argv[3], false);
  if (argc == 4 && std::strcmp(argv[1], "--copy-reference-huge") == 0)
    return CopyReference(argv[2], argv[3], true);
  if (argc == 5 && std::strcmp(argv[1], "--load-check-save") == 0) {
    try {
      return LoadCheckAndSave(argv[2], argv[3], argv[4]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  bool resaveOnly = false;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--resave-only") == 0) {
      resaveOnly = true;
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: zyp_bench [--resave-only] [--rounds N]\n");
      return 2;
    }
  }
  BeginReport();
  try {
    TTempFolder folder("dravik-zyp-bench");
    if (!resaveOnly && !RunInProcess(folder.Path(), rounds)) return 1;
    if (!RunResave(folder.Path(), rounds)) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  PrintTally();
  return 0;
}
