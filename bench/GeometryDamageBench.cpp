// The check of an opened document for damaged geometry (FindGeometryDamage), which runs on every
// open, as the open runs it (on up to 4 threads, as the load reads a large file): on files of
// about 100 MB of meshes as an exporter writes them, large ones (most of the bytes index lists,
// every index read) and small ones (a quarter of a million containers, each set's references
// followed), each against the load of the same file from the page cache, which every open does
// first, in turns round by round.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchReport.h"
#include "ModelDocs.h"
#include "document/FileBytes.h"
#include "scene/GeometryDamage.h"

using namespace dravik;
using namespace dravik::bench;

namespace {

constexpr int kRounds = 9;
// The check costs at most this many loads of the file: it follows every geometry set to its index
// list and vertices and reads the head of every geometry body, where the load makes an object of
// every container. A load is the steadier reference: a plain read into fresh memory varies many
// times over with the huge pages the system has free, and is printed beside for scale.
constexpr double kTarget = 1.0;

// Meshes as an exporter writes them: a triangle set over its own index, coordinate, normal and
// texture-coordinate sets, its faces naming every vertex.
void WriteMeshFile(const std::string& path, std::uint32_t meshes, std::uint32_t vertices) {
  const std::uint32_t triangles = 2 * vertices;
  ModelWriter w({"", "mesh"});
  const auto reserve = [&](XTypes type) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t m = 0; m < meshes; ++m) ids.push_back(w.Reserve(type));
    return ids;
  };
  const auto sets = reserve(XTypes::XIndexedTriangleSet);
  const auto indices = reserve(XTypes::XIndexSet);
  const auto coords = reserve(XTypes::XCoord3fSet);
  const auto normals = reserve(XTypes::XNormal3fSet);
  const auto texCoords = reserve(XTypes::XTexCoord2fSet);
  TRandom rnd(0x44414D41ull);
  for (std::size_t m = 0; m < meshes; ++m) {
    auto body = Body();
    ByteWriter sw(body);
    sw.VarInt(indices[m]).I32(0).I32(static_cast<std::int32_t>(triangles));
    sw.VarInt(coords[m]).VarInt(normals[m]).VarInt(0).VarInt(texCoords[m]).VarInt(0);
    for (float f : {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f}) sw.F32(f);
    sw.I32(0);
    w.Fill(sets[m], std::move(body));

    body = Body();
    ByteWriter iw(body);
    iw.VarInt(3 * triangles);
    for (std::uint32_t i = 0; i < 3 * triangles; ++i)
      iw.U16(static_cast<std::uint16_t>(i < vertices ? i : rnd.Between(0, vertices - 1)));
    w.Fill(indices[m], std::move(body));

    for (const auto* ids : {&coords, &normals}) {
      body = Body();
      ByteWriter pw(body);
      pw.VarInt(vertices);
      for (std::uint32_t i = 0; i < 3 * vertices; ++i) pw.F32(rnd.Real(-1.0f, 1.0f));
      w.Fill((*ids)[m], std::move(body));
    }
    body = Body();
    ByteWriter tw(body);
    tw.VarInt(vertices);
    for (std::uint32_t i = 0; i < 2 * vertices; ++i) tw.F32(rnd.Real(0.0f, 1.0f));
    w.Fill(texCoords[m], std::move(body));
  }
  w.Finish(sets.front()).SaveToFile(path);
}

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// Times the check on a file in turns with its load, round by round; false when it could not.
bool Measure(const std::string& what, const std::string& path) {
  TZyp doc;
  std::string caption;
  TUiLinks quiet;
  const std::string target = Text("the check of %s <= %.2fx its load", what.c_str(), kTarget);
  if (!doc.LoadZypFileName(path, Edition::Q3D, caption, false, quiet)) {
    ReportUnmeasured(target, "the file did not load");
    return false;
  }
  // The load has read the file: the page cache holds it from here on.
  std::size_t bytes = 0, messages = 0;
  std::vector<double> check, load, read;
  for (int round = 0; round < kRounds; ++round) {
    check.push_back(Seconds([&] { messages = FindGeometryDamage(doc).size(); }));
    load.push_back(Seconds([&] {
      TZyp again;
      again.LoadZypFileName(path, Edition::Q3D, caption, false, quiet);
    }));
    read.push_back(Seconds([&] { bytes = ReadFileBytes(path).size(); }));
  }
  if (messages != 0) {
    ReportUnmeasured(target, "the check found damage");
    return false;
  }
  std::printf(
      "%s (%.1f MB, %d containers), medians of %d rounds in turns: check %.1f ms, the load %.1f "
      "ms, a warm read %.1f ms\n",
      what.c_str(), static_cast<double>(bytes) / 1e6, doc.Containers.Count() - 1, kRounds,
      Median(check) * 1e3, Median(load) * 1e3, Median(read) * 1e3);
  ReportTarget(target, MedianRatio(check, load) <= kTarget, RatioText(check, load));
  return true;
}

}  // namespace

int main() {
  BeginReport();
  TTempFolder folder("geometry-damage-bench");
  const std::string large = (folder.Path() / "large.zyp").string();
  const std::string small = (folder.Path() / "small.zyp").string();
  WriteMeshFile(large, 2300, 1024);  // about 44 KB a mesh
  WriteMeshFile(small, 52000, 40);   // about 2 KB a mesh
  const bool largeMeasured = Measure("2,300 meshes of 1,024 vertices", large);
  const bool smallMeasured = Measure("52,000 meshes of 40 vertices", small);
  PrintTally();
  // A missed target is printed and the status stays 0, so that `make bench` goes on to the next
  // benchmark; a target that could not be measured at all ends it with 1.
  return largeMeasured && smallMeasured ? 0 : 1;
}
