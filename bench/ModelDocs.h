// Documents the benchmarks build in memory, container by container, as the walk and scene
// building then see them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/ByteWriter.h"
#include "document/ZypLib.h"

namespace dravik::bench {

// A document built container by container, Ids in the order added.
class ModelWriter {
 public:
  explicit ModelWriter(std::vector<std::string> strings) {
    doc_.InitHeader();
    doc_.Strings = std::move(strings);
    doc_.Containers.Add(std::make_unique<TContainer>(&doc_.Containers, 0));
  }
  // Reserves the next Id for a container of a type; the types must come grouped.
  std::uint32_t Reserve(XTypes type) {
    auto c = std::make_unique<TContainer>(&doc_.Containers, doc_.Containers.Count());
    c->Type = type;
    c->HasTag = true;
    const auto id = static_cast<std::uint32_t>(doc_.Containers.Count());
    doc_.Containers.Add(std::move(c));
    if (types_.empty() || types_.back().first != type) types_.push_back({type, 0});
    ++types_.back().second;
    return id;
  }
  void Fill(std::uint32_t id, std::vector<std::uint8_t> body) {
    doc_.Containers[static_cast<std::int32_t>(id)]->LoadFromStream(std::move(body));
  }
  TZyp& Finish(std::uint32_t root) {
    for (const auto& [type, count] : types_) {
      TZypTypeRecord rec;
      std::memcpy(rec.Bytes.data(), "TYPE", 4);
      rec.SetName(XTypeName(type));
      rec.SetCount(count);
      doc_.Types.push_back(rec);
    }
    doc_.Header.SetTypeCount(static_cast<std::uint32_t>(types_.size()));
    doc_.Header.SetContainerCount(static_cast<std::uint32_t>(doc_.Containers.Count() - 1));
    doc_.Header.SetRootIndex(root);
    doc_.Root = doc_.Containers[static_cast<std::int32_t>(root)];
    return doc_;
  }

 private:
  TZyp doc_;
  std::vector<std::pair<XTypes, std::uint32_t>> types_;
};

// A body of the 3 header bytes, the fields to follow.
inline std::vector<std::uint8_t> Body() { return {0, 0, 0}; }

// The bounding sphere, a flag and the name that close group and shape bodies.
inline void Bounds(ByteWriter& w, float radius, std::uint32_t name) {
  w.F32(0).F32(0).F32(0).F32(radius).I32(0).VarInt(name);
}

// The index list of a grid of `grid` x `grid` squares, two triangles each, whose vertices run row
// by row (grid + 1 to a row).
inline void GridIndices(ByteWriter& w, int grid) {
  const int n = grid + 1;
  w.VarInt(static_cast<std::uint32_t>(6 * grid * grid));
  for (int j = 0; j < grid; ++j)
    for (int i = 0; i < grid; ++i) {
      const auto a = static_cast<std::uint16_t>(j * n + i);
      const auto b = static_cast<std::uint16_t>(a + 1);
      const auto c = static_cast<std::uint16_t>(a + n);
      const auto d = static_cast<std::uint16_t>(c + 1);
      for (std::uint16_t index : {a, c, b, b, c, d}) w.U16(index);
    }
}

}  // namespace dravik::bench
