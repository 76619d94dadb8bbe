// The files the benchmarks open, written with the document's own writer into a fresh folder under
// the system's temporary folder (TMPDIR), and what every benchmark shares about them.
//
// A scene file is a tree of meshes as an exporter writes it: units of nine containers, each a
// group with its transform, a shape, the shape's triangle set with its coordinate, normal and
// index sets, and a shader with its material. Group u lists its shape and groups 8u-6 .. 8u+1,
// so every container is reached exactly once from the root, group 1.
//
// A shared file is small but its groups share sub-groups: three levels of eight groups, each
// listing all eight of the next level, the last level holding the meshes. Shown in full, every
// mesh of the last level appears 64 times.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BenchReport.h"
#include "ModelDocs.h"
#include "document/ByteWriter.h"
#include "document/FileBytes.h"
#include "document/ZypCntrLib.h"
#include "document/ZypLib.h"

namespace dravik::bench {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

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

// Removes the generated files however the run ends, short of a kill.
class TTempFolder {
 public:
  explicit TTempFolder(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + ".XXXXXX")).string();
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

struct TBenchFile {
  std::string Label;
  std::string Path;
  std::uintmax_t Size = 0;
  std::uint32_t Containers = 0;
};

namespace detail {

// Random floats may spell the container tag; such a body would be cut in two by the tag scan and
// the file would no longer hold the counts its header states.
inline void ScrubTags(Bytes& body) {
  for (std::size_t i = 0; i + 4 <= body.size(); ++i)
    if (std::memcmp(body.data() + i, kContainerTag, 4) == 0) body[i] ^= 1;
}

// The order of the types in the file; a unit has one container of each.
enum TUnitPart {
  kGroup,
  kTransform,
  kShape,
  kTriangles,
  kIndices,
  kCoords,
  kNormals,
  kShader,
  kMaterial,
  kParts
};
constexpr XTypes kPartTypes[kParts] = {
    XTypes::XGroup,    XTypes::XTransform,  XTypes::XShape,       XTypes::XIndexedTriangleSet,
    XTypes::XIndexSet, XTypes::XCoord3fSet, XTypes::XNormal3fSet, XTypes::XSimpleShader,
    XTypes::XMaterial};

class TFileWriter {
 public:
  TFileWriter(std::uint32_t units, std::uint32_t strings) : units_(units) {
    doc_.InitHeader();
    doc_.Strings.emplace_back();
    static const char* const kStems[] = {"node", "mesh",  "material",
                                         "bone", "light", "Scene/Props"};
    for (std::uint32_t i = 1; i < strings; ++i)
      doc_.Strings.push_back(std::string(kStems[i % 6]) + "_" + std::to_string(i));
    doc_.Containers.Reset(static_cast<std::size_t>(units) * kParts + 1);
    doc_.Containers.Put(0, std::make_unique<TContainer>(&doc_.Containers, 0));
  }

  // The Id of a unit's part.
  std::uint32_t Id(TUnitPart part, std::uint32_t unit) const { return part * units_ + unit; }

  // A body of the 3 header bytes, with room for what follows.
  static Bytes NewBody() {
    Bytes b;
    b.reserve(1024);
    b.resize(TContainer::Body(), 0);
    return b;
  }

  void Put(TUnitPart part, std::uint32_t unit, Bytes body) {
    ScrubTags(body);
    const auto id = static_cast<std::int32_t>(Id(part, unit));
    auto c = std::make_unique<TContainer>(&doc_.Containers, id);
    c->Type = kPartTypes[part];
    c->HasTag = true;
    c->LoadFromStream(std::move(body));
    doc_.Containers.Put(id, std::move(c));
  }

  // Every part of a unit but its group; `vertices` sizes the vertex sets.
  void PutMesh(std::uint32_t u, std::uint32_t vertices, TRandom& rnd) {
    const auto name = [&] {
      return rnd.Between(1, static_cast<std::uint32_t>(doc_.Strings.size()) - 1);
    };
    {
      Bytes b = NewBody();
      ByteWriter w(b);
      for (int i = 0; i < 3; ++i) w.F32(rnd.Real(-500.0f, 500.0f));  // translate
      for (int i = 0; i < 3; ++i) w.F32(rnd.Real(-3.0f, 3.0f));      // rotate
      for (int i = 0; i < 3; ++i) w.F32(rnd.Real(0.5f, 2.0f));       // scale
      w.I32(static_cast<std::int32_t>(rnd.Between(0, 5)));
      for (int i = 0; i < 12; ++i) w.F32(rnd.Real(-2.0f, 2.0f));  // matrix
      Put(kTransform, u, std::move(b));
    }
    {
      Bytes b = NewBody();
      ByteWriter w(b);
      w.Zeros(4);
      w.VarInt(Id(kTriangles, u));
      w.VarInt(Id(kShader, u));
      w.Zeros(5);
      for (int i = 0; i < 4; ++i) w.F32(rnd.Real(-50.0f, 50.0f));  // bounds
      w.I32(1);
      w.VarInt(name());
      Put(kShape, u, std::move(b));
    }
    const std::uint32_t triangles = vertices * 2 - 4;
    {
      Bytes b = NewBody();
      ByteWriter w(b);
      w.VarInt(Id(kCoords, u));
      w.I32(0);
      w.I32(static_cast<std::int32_t>(triangles));
      w.VarInt(Id(kNormals, u));
      w.VarInt(Id(kIndices, u));
      w.VarInt(0);
      w.VarInt(0);
      w.VarInt(0);
      for (int i = 0; i < 6; ++i) w.F32(rnd.Real(-50.0f, 50.0f));  // bound box
      w.I32(0);
      Put(kTriangles, u, std::move(b));
    }
    {
      Bytes b = NewBody();
      ByteWriter w(b);
      w.VarInt(3 * triangles);
      for (std::uint32_t i = 0; i < 3 * triangles; ++i)
        w.U16(static_cast<std::uint16_t>(rnd.Between(0, vertices - 1)));
      Put(kIndices, u, std::move(b));
    }
    for (TUnitPart part : {kCoords, kNormals}) {
      Bytes b = NewBody();
      ByteWriter w(b);
      w.VarInt(vertices);
      const float range = part == kCoords ? 100.0f : 1.0f;
      for (std::uint32_t i = 0; i < 3 * vertices; ++i) w.F32(rnd.Real(-range, range));
      Put(part, u, std::move(b));
    }
    {
      Bytes b = NewBody();
      ByteWriter w(b);
      w.VarInt(0);  // texture stages
      w.VarInt(1);  // attributes
      w.VarInt(Id(kMaterial, u));
      w.Zeros(4);
      w.VarInt(name());
      Put(kShader, u, std::move(b));
    }
    {
      Bytes b = NewBody();
      ByteWriter w(b);
      for (int i = 0; i < 16; ++i) w.F32(rnd.Real(0.0f, 1.0f));
      for (int i = 0; i < 4; ++i) w.I32(static_cast<std::int32_t>(rnd.Between(0, 2)));
      w.F32(rnd.Real(1.0f, 64.0f));
      Put(kMaterial, u, std::move(b));
    }
  }

  // A group with its transform and the given children.
  void PutGroup(std::uint32_t u, const std::vector<std::uint32_t>& children, TRandom& rnd) {
    Bytes b = NewBody();
    ByteWriter w(b);
    w.VarInt(Id(kTransform, u));
    w.VarInt(static_cast<std::uint32_t>(children.size()));
    for (std::uint32_t c : children) w.VarInt(c);
    for (int i = 0; i < 4; ++i) w.F32(rnd.Real(-500.0f, 500.0f));
    w.I32(0);
    w.VarInt(rnd.Between(1, static_cast<std::uint32_t>(doc_.Strings.size()) - 1));
    Put(kGroup, u, std::move(b));
  }

  void Write(const std::string& path) {
    for (XTypes type : kPartTypes) {
      TZypTypeRecord rec;
      std::memcpy(rec.Bytes.data(), "TYPE", 4);
      rec.SetName(XTypeName(type));
      rec.SetCount(units_);
      doc_.Types.push_back(rec);
    }
    doc_.Header.SetTypeCount(kParts);
    doc_.Header.SetContainerCount(units_ * kParts);
    doc_.Header.SetRootIndex(1);
    doc_.SaveToFile(path);
  }

 private:
  std::uint32_t units_;
  TZyp doc_;
};

}  // namespace detail

// About 2.1 KB a unit.
inline constexpr std::uint32_t kSceneUnitsPerMB = 466;

// Meshes of 30 to 70 vertices unless said otherwise; fewer vertices give more containers per MB.
inline TBenchFile WriteSceneFile(const fs::path& folder, const std::string& label,
                                 std::uint32_t units, std::uint32_t minVertices = 30,
                                 std::uint32_t maxVertices = 70) {
  using namespace detail;
  TBenchFile f;
  f.Label = label;
  f.Path = (folder / (label + ".zyp")).string();
  f.Containers = units * kParts;
  TRandom rnd(0x5A59504245ull + units);
  TFileWriter w(units, units / 5 + 2);
  for (std::uint32_t u = 1; u <= units; ++u) {
    std::vector<std::uint32_t> children{w.Id(kShape, u)};
    for (std::uint64_t k = 8ull * u - 6; k <= 8ull * u + 1 && k <= units; ++k)
      if (k > 1) children.push_back(w.Id(kGroup, static_cast<std::uint32_t>(k)));
    w.PutGroup(u, children, rnd);
    w.PutMesh(u, rnd.Between(minVertices, maxVertices), rnd);
  }
  w.Write(f.Path);
  f.Size = fs::file_size(f.Path);
  return f;
}

// 57,150 units of nine containers with meshes of 26 to 46 vertices: about 93 MB and 514,350
// containers, the file of the command-line figures (zypdump's listing, --resave and --tree).
inline constexpr std::uint32_t kDumpFileUnits = 57150;
inline TBenchFile WriteDumpFile(const fs::path& folder, const std::string& label) {
  return WriteSceneFile(folder, label, kDumpFileUnits, 26, 46);
}

// A file of coordinate sets under groups, about 100 MB: a root group lists 8,568 groups, each of
// which lists 64 coordinate sets of 8 to 20 points, 548,352 sets in all. Most of its containers
// are small and two levels below the top, where the window keeps them folded.
inline TBenchFile WriteCoordinateSetFile(const fs::path& folder, const std::string& label) {
  using namespace detail;
  constexpr std::uint32_t kGroups = 8568, kSetsPerGroup = 64;
  constexpr std::uint32_t kSets = kGroups * kSetsPerGroup;
  TBenchFile f;
  f.Label = label;
  f.Path = (folder / (label + ".zyp")).string();
  f.Containers = 1 + kGroups + kSets;
  TRandom rnd(0x434F4F5244ull);
  std::vector<std::string> strings(1);
  for (std::uint32_t i = 1; i < 1000; ++i) strings.push_back("points_" + std::to_string(i));
  ModelWriter writer(std::move(strings));
  // Groups 1 (the root) to kGroups + 1, then the sets; group g > 1 lists sets
  // kGroups + 2 + (g - 2) * 64 onwards.
  for (std::uint32_t g = 1; g <= kGroups + 1; ++g) writer.Reserve(XTypes::XGroup);
  for (std::uint32_t s = 0; s < kSets; ++s) writer.Reserve(XTypes::XCoord3fSet);
  const auto fill = [&](std::uint32_t id, Bytes body) {
    ScrubTags(body);
    writer.Fill(id, std::move(body));
  };
  const auto group = [&](std::uint32_t id, const std::vector<std::uint32_t>& children) {
    Bytes b(TContainer::Body(), 0);
    ByteWriter w(b);
    w.VarInt(0);  // no transform
    w.VarInt(static_cast<std::uint32_t>(children.size()));
    for (std::uint32_t c : children) w.VarInt(c);
    for (int i = 0; i < 4; ++i) w.F32(rnd.Real(-500.0f, 500.0f));
    w.I32(0);
    w.VarInt(rnd.Between(1, 999));
    fill(id, std::move(b));
  };
  std::vector<std::uint32_t> children;
  for (std::uint32_t g = 2; g <= kGroups + 1; ++g) children.push_back(g);
  group(1, children);
  for (std::uint32_t g = 2; g <= kGroups + 1; ++g) {
    children.clear();
    const std::uint32_t first = kGroups + 2 + (g - 2) * kSetsPerGroup;
    for (std::uint32_t k = 0; k < kSetsPerGroup; ++k) children.push_back(first + k);
    group(g, children);
  }
  for (std::uint32_t id = kGroups + 2; id <= kGroups + 1 + kSets; ++id) {
    Bytes b(TContainer::Body(), 0);
    ByteWriter w(b);
    const std::uint32_t points = rnd.Between(8, 20);
    w.VarInt(points);
    for (std::uint32_t i = 0; i < 3 * points; ++i) w.F32(rnd.Real(-100.0f, 100.0f));
    fill(id, std::move(b));
  }
  writer.Finish(1).SaveToFile(f.Path);
  f.Size = fs::file_size(f.Path);
  return f;
}

// Units 1 .. 25 are the root and the three levels of groups, 8 a level; the groups of the last
// level list the groups of units 26 on, each of which is shown once for each of the 64 paths that
// lead to its level-3 group.
inline TBenchFile WriteSharedFile(const fs::path& folder, const std::string& label) {
  using namespace detail;
  constexpr std::uint32_t kWidth = 8, kMeshesPerGroup = 215;
  constexpr std::uint32_t kLevelGroups = 1 + 3 * kWidth;
  constexpr std::uint32_t units = kLevelGroups + kWidth * kMeshesPerGroup;
  TBenchFile f;
  f.Label = label;
  f.Path = (folder / (label + ".zyp")).string();
  f.Containers = units * kParts;
  TRandom rnd(0x5348415245ull);
  TFileWriter w(units, 200);
  // Level l (1..3) holds units 2 + 8(l-1) .. 1 + 8l.
  const auto level = [&](std::uint32_t l) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t k = 0; k < kWidth; ++k)
      ids.push_back(w.Id(kGroup, 2 + kWidth * (l - 1) + k));
    return ids;
  };
  // Every group lists its own shape first.
  for (std::uint32_t u = 1; u <= units; ++u) {
    std::vector<std::uint32_t> children{w.Id(kShape, u)};
    if (u <= kLevelGroups) {
      const std::uint32_t l = u == 1 ? 0 : (u - 2) / kWidth + 1;
      if (l < 3) {
        const auto next = level(l + 1);
        children.insert(children.end(), next.begin(), next.end());
      } else {
        const std::uint32_t first = kLevelGroups + 1 + (u - 2 - 2 * kWidth) * kMeshesPerGroup;
        for (std::uint32_t m = 0; m < kMeshesPerGroup; ++m)
          children.push_back(w.Id(kGroup, first + m));
      }
    }
    w.PutGroup(u, children, rnd);
    w.PutMesh(u, rnd.Between(30, 70), rnd);
  }
  w.Write(f.Path);
  f.Size = fs::file_size(f.Path);
  return f;
}

// The floor of a load: one open, one buffer of the file's size left unfilled, read until full,
// close.
inline bool ReadPlain(const std::string& path, std::unique_ptr<std::uint8_t[]>& buffer,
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

// The floor of a read into memory of one's own: the document's own kind of block, mapped with huge
// pages where the system gives them, so that filling it costs a page fault per 2 MiB instead of
// one per 4 KiB. Empty when the file cannot be read.
inline TFileBuffer ReadHuge(const std::string& path) {
  try {
    return ReadFileBuffer(path, 1);
  } catch (const std::exception&) {
    return {};
  }
}

// Drops the file's pages from the page cache, so that the next read comes from the disk.
inline void EvictFromCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// The most memory this process has held at once, in MiB.
inline double PeakMiB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace dravik::bench
