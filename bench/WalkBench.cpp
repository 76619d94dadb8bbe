// Timings of the schema walk over a large, fully linked document: a tree of groups, eight children
// each, every group with its own transform, all reachable from the root. Prints nodes per second
// at two sizes, so a reader sees that the walk's cost grows linearly with the tree.
#include <benchmark/benchmark.h>

#include <iostream>
#include <vector>

#include "document/ByteWriter.h"
#include "document/ZypLib.h"
#include "schema/SchemaWalk.h"

namespace {

using namespace dravik;

// A document of `groups` groups (Ids 1..groups) and as many transforms (Ids groups+1..2 groups).
void BuildDocument(TZyp& doc, std::int32_t groups) {
  doc.InitHeader();
  doc.Strings = {"", "node"};
  doc.Containers.Clear();
  doc.Containers.Add(std::make_unique<TContainer>(&doc.Containers, 0));
  for (std::int32_t g = 1; g <= groups; ++g) {
    std::vector<std::uint8_t> b(3, 0);
    ByteWriter w(b);
    w.VarInt(static_cast<std::uint32_t>(groups + g));  // its transform
    std::vector<std::uint32_t> childs;
    for (std::int32_t k = 8 * g - 6; k <= 8 * g + 1 && k <= groups; ++k)
      if (k > 1) childs.push_back(static_cast<std::uint32_t>(k));
    w.VarInt(static_cast<std::uint32_t>(childs.size()));
    for (auto c : childs) w.VarInt(c);
    for (float f : {0.f, 1.f, 0.f, 2.f}) w.F32(f);
    w.Zeros(4);   // bound mode
    w.VarInt(1);  // name
    auto c = std::make_unique<TContainer>(&doc.Containers, g);
    c->Type = XTypes::XGroup;
    c->LoadFromStream(std::move(b));
    doc.Containers.Add(std::move(c));
  }
  for (std::int32_t g = 1; g <= groups; ++g) {
    std::vector<std::uint8_t> b(3, 0);
    ByteWriter w(b);
    for (int i = 0; i < 9; ++i) w.F32(static_cast<float>(i));
    w.Zeros(4);
    for (int i = 0; i < 12; ++i) w.F32(static_cast<float>(i));
    auto c = std::make_unique<TContainer>(&doc.Containers, groups + g);
    c->Type = XTypes::XTransform;
    c->LoadFromStream(std::move(b));
    doc.Containers.Add(std::move(c));
  }
  doc.Header.SetContainerCount(static_cast<std::uint32_t>(2 * groups));
  doc.Header.SetRootIndex(1);
}


void BM_Walk(benchmark::State& state) {
  const auto groups = static_cast<std::int32_t>(state.range(0));
  TZyp doc;
  BuildDocument(doc, groups);
  std::size_t nodes = 0;
  for (auto _ : state) {
    TClassTree tree;
    const std::size_t before = tClassNodesMade;
    BuildClassTree(doc, doc.Containers[1], tree);
    nodes = tClassNodesMade - before;
    if (!tree.Errors.empty() || doc.VisitedCount != 2 * groups) state.SkipWithError("walk failed");
    state.PauseTiming();
    tree.Clear();
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["nodes_per_s"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_Walk)->Arg(62500)->Arg(250000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
