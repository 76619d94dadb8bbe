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
//   (target 1.7x) and into 4 KiB pages (target 2.5x); with the shares of the load, the listing and
//   the save.
//
// Every round runs the program and its references once each, one after the other; each figure is
// the median of the rounds, each ratio the median of the rounds' ratios. Inside the process the
// times are processor time, the kernel's share included (the page faults of a read or a load),
// which other work on the machine does not stretch, except for the writes to the file, which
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
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchFiles.h"
#include "document/FileBytes.h"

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

// The pieces of one round, in the order they run.
enum TPiece { kPlainRead, kHugeRead, kLoad, kCopy, kToBytes, kWrite, kSave, kPieces };
constexpr const char* kPieceNames[kPieces] = {"plain read", "huge read", "load", "copy",
                                              "to bytes",   "write",     "save"};

struct TFileTimes {
  std::vector<double> Ms[kPieces];
};

// One round over a file; false when a piece failed (the message is on stderr).
bool RunRound(const TBenchFile& f, const std::string& target, TFileTimes& times) {
  bool ok = true;
  // The writes wait for the disk, which processor time would leave out.
  const auto keep = [&](TPiece piece, const TTiming& t) {
    times.Ms[piece].push_back(piece == kWrite || piece == kSave ? t.Ms : t.CpuMs);
  };
  {
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t size = 0;
    keep(kPlainRead, Time([&] { ok = ReadPlain(f.Path, buffer, size) && ok; }));
  }
  keep(kHugeRead, Time([&] { ok = !ReadHuge(f.Path).empty() && ok; }));
  if (!ok) {
    std::fprintf(stderr, "The reference reads of %s failed\n", f.Label.c_str());
    return false;
  }
  auto doc = std::make_unique<TZyp>();
  bool whole = false;
  keep(kLoad, Time([&] {
         std::string caption;
         TUiLinks quiet;
         try {
           // With the progress flag, as the open command loads.
           whole = doc->LoadZypFileName(f.Path, Edition::Q3D, caption, true, quiet) &&
                   doc->LoadedCount == static_cast<std::int32_t>(f.Containers);
         } catch (const std::exception&) {
           whole = false;
         }
       }));
  if (!whole) {
    std::fprintf(stderr, "The load of %s did not read the whole file\n", f.Label.c_str());
    return false;
  }
  const std::span<const std::uint8_t> file(doc->FileBuffer.data(), doc->FileBuffer.size() - 1);
  keep(kCopy, Time([&] {
         Bytes copy(file.begin(), file.end());
         ok = copy.size() == file.size() && ok;
       }));
  keep(kToBytes, Time([&] { ok = doc->SaveToBytes().size() == file.size() && ok; }));
  try {
    keep(kWrite, Time([&] { ReplaceFileBytes(target, file); }));
    keep(kSave, Time([&] { doc->SaveToFile(target); }));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "A save of %s failed: %s\n", f.Label.c_str(), e.what());
    return false;
  }
  return ok;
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
  std::vector<TFileTimes> times(files.size());
  for (int round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!RunRound(files[i], target, times[i])) return false;
      ::malloc_trim(0);
    }
  std::error_code ec;
  fs::remove(target, ec);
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

// The load and the save of the command without its listing, each timed; the two times go to
// `times` as "load save" in ms.
int LoadAndSave(const char* in, const char* out, const char* times) {
  const double start = NowMs();
  TZyp doc;
  std::string caption;
  TUiLinks quiet;
  if (!doc.LoadZypFileName(in, Edition::Q3D, caption, false, quiet)) return 1;
  const double load = NowMs() - start;
  const double saveStart = NowMs();
  doc.SaveToFile(out);
  const double save = NowMs() - saveStart;
  std::ofstream(times) << load << " " << save << "\n";
  return 0;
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
  std::vector<double> plain, huge, resave, listing, load, save, peak;
  for (int round = 0; round < rounds; ++round) {
    const auto copy = RunChild({self, "--copy-reference", f.Path, out}, {});
    const auto hugeCopy = RunChild({self, "--copy-reference-huge", f.Path, out}, {});
    const auto full = RunChild({ZYPDUMP_PATH, "--resave", out, f.Path}, {});
    const auto list = RunChild({ZYPDUMP_PATH, f.Path}, {});
    const auto phases = RunChild({self, "--load-save", f.Path, out, times}, {});
    double loadMs = 0, saveMs = 0;
    std::ifstream(times) >> loadMs >> saveMs;
    if (!copy || !hugeCopy || !full || !list || !phases) {
      std::fprintf(stderr,
                   "A resave round failed (references %d and %d, resave %d, listing %d, load and "
                   "save %d)\n",
                   copy.has_value(), hugeCopy.has_value(), full.has_value(), list.has_value(),
                   phases.has_value());
      return false;
    }
    plain.push_back(copy->Ms);
    huge.push_back(hugeCopy->Ms);
    resave.push_back(full->Ms);
    listing.push_back(list->Ms);
    load.push_back(loadMs);
    save.push_back(saveMs);
    peak.push_back(full->PeakMiB);
    std::fprintf(stderr, "  round %d: references %.0f and %.0f ms, resave %.0f ms\n", round + 1,
                 copy->Ms, hugeCopy->Ms, full->Ms);
  }
  const double mb = static_cast<double>(f.Size) / 1e6;
  const double total = Median(resave), listOnly = Median(listing);
  const double loadMs = Median(load), saveMs = Median(save);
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
  std::printf(
      "  shares: load %.0f ms, save %.0f ms (a process that only loads and saves), listing "
      "about %.0f ms (zypdump without --resave %.0f ms, less the load), save about %.0f ms "
      "(the difference --resave makes)\n",
      loadMs, saveMs, listOnly - loadMs, listOnly, total - listOnly);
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
  if (argc == 5 && std::strcmp(argv[1], "--load-save") == 0) {
    try {
      return LoadAndSave(argv[2], argv[3], argv[4]);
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
