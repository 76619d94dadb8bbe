// Builds container files byte by byte from the format, for tests. It shares no code with the
// program's writer, so a mistake in the writer cannot hide in the fixtures too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace dravik::test {

using Bytes = std::vector<std::uint8_t>;

// Little helpers for writing record bytes by hand.
inline void PutU8(Bytes& b, std::uint8_t v) { b.push_back(v); }
inline void PutU16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutI32(Bytes& b, std::int32_t v) { PutU32(b, static_cast<std::uint32_t>(v)); }
inline void PutF32(Bytes& b, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  PutU32(b, v);
}
// A varint as the format stores it (7 bits a byte, lowest first), up to four bytes.
inline void PutVar(Bytes& b, std::uint32_t v) {
  while (v >= 0x80) {
    b.push_back(static_cast<std::uint8_t>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  b.push_back(static_cast<std::uint8_t>(v));
}
inline void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
inline void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct FixtureRecord {
  bool tagged = true;
  Bytes body;  // everything after the tag: header bytes and fields
};

struct FixtureType {
  std::string name;         // stored in the 32-byte name field, cut to 32 bytes
  std::uint32_t count = 0;  // 0xFFFFFFFF: use records.size()
  std::uint32_t opaque4 = 0x11111111, opaque12 = 0x22222222;
  std::uint8_t guidSeed = 0;
  std::vector<FixtureRecord> records;
};

class ZypFileBuilder {
 public:
  std::uint32_t rootIndex = 1;
  // Header fields; when unset (-1) they follow the types and records.
  std::int64_t typeCountOverride = -1;
  std::int64_t containerCountOverride = -1;
  std::uint8_t headerFill = 0xA5;  // opaque header bytes, so a writer that zeroes them shows
  bool shortTagBlock = false;
  std::uint8_t tagBlockFill = 0;  // the writer always writes zeros here
  std::vector<FixtureType> types;
  // Strings 1.. (string 0 is always written as the empty string at offset 0).
  std::vector<std::string> strings;
  // When not empty, used as the offsets array as is (index 0 included).
  std::vector<std::uint32_t> rawOffsets;
  // Sort the string data by byte order as the program's writer does.
  bool sortedStrings = true;
  std::int64_t stringCountOverride = -1;
  std::int64_t dataSizeOverride = -1;

  FixtureType& AddType(const std::string& name) {
    types.push_back(FixtureType{
        name, 0xFFFFFFFF, 0x11111111, 0x22222222, static_cast<std::uint8_t>(types.size() + 1), {}});
    return types.back();
  }

  Bytes Build() const {
    Bytes out;
    std::uint32_t containers = 0;
    for (const auto& t : types) containers += static_cast<std::uint32_t>(t.records.size());
    // Header.
    PutTag(out, "MOIK");
    PutU32(out, 0x02000000);
    out.insert(out.end(), 16, headerFill);
    PutU32(out, typeCountOverride >= 0 ? static_cast<std::uint32_t>(typeCountOverride)
                                       : static_cast<std::uint32_t>(types.size()));
    PutU32(out, containerCountOverride >= 0 ? static_cast<std::uint32_t>(containerCountOverride)
                                            : containers);
    PutU32(out, rootIndex);
    out.insert(out.end(), 28, static_cast<std::uint8_t>(headerFill ^ 0xFF));
    // Type records.
    for (const auto& t : types) {
      PutTag(out, "TYPE");
      PutU32(out, t.opaque4);
      PutU32(out, t.count == 0xFFFFFFFF ? static_cast<std::uint32_t>(t.records.size()) : t.count);
      PutU32(out, t.opaque12);
      for (int i = 0; i < 16; ++i) out.push_back(static_cast<std::uint8_t>(t.guidSeed * 16 + i));
      Bytes name(32, 0);
      std::memcpy(name.data(), t.name.data(), std::min<std::size_t>(t.name.size(), 32));
      out.insert(out.end(), name.begin(), name.end());
    }
    // Tag block.
    PutTag(out, "GUID");
    out.insert(out.end(), 12, tagBlockFill);
    if (!shortTagBlock) {
      PutTag(out, "SCHM");
      PutU32(out, 1);
      out.insert(out.end(), 8, tagBlockFill);
    }
    // String table.
    const std::uint32_t count = static_cast<std::uint32_t>(strings.size() + 1);
    std::vector<std::uint32_t> offsets(count, 0);
    Bytes data{0};
    std::vector<std::size_t> order(strings.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (sortedStrings)
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return strings[a] < strings[b]; });
    for (std::size_t i : order) {
      offsets[i + 1] = static_cast<std::uint32_t>(data.size());
      PutText(data, strings[i]);
      data.push_back(0);
    }
    if (!rawOffsets.empty()) offsets = rawOffsets;
    PutTag(out, "STRS");
    PutU32(out, stringCountOverride >= 0 ? static_cast<std::uint32_t>(stringCountOverride)
                                         : static_cast<std::uint32_t>(offsets.size()));
    PutU32(out, dataSizeOverride >= 0 ? static_cast<std::uint32_t>(dataSizeOverride)
                                      : static_cast<std::uint32_t>(data.size()));
    for (auto o : offsets) PutU32(out, o);
    out.insert(out.end(), data.begin(), data.end());
    // Containers.
    for (const auto& t : types)
      for (const auto& r : t.records) {
        if (r.tagged) PutTag(out, "CTNR");
        out.insert(out.end(), r.body.begin(), r.body.end());
      }
    return out;
  }
};

// A record body: three header bytes, then the given field bytes.
inline Bytes Body(std::initializer_list<std::uint8_t> fields) {
  Bytes b{0, 0, 0};
  b.insert(b.end(), fields.begin(), fields.end());
  return b;
}

// Patches bytes of a built file in place; truncates one to a length.
inline void Patch(Bytes& file, std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
  std::size_t i = offset;
  for (auto v : bytes) file.at(i++) = v;
}
inline void PatchU32(Bytes& file, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) file.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * i));
}
inline Bytes Truncate(const Bytes& file, std::size_t length) {
  return Bytes(file.begin(),
               file.begin() + static_cast<std::ptrdiff_t>(std::min(length, file.size())));
}

}  // namespace dravik::test
