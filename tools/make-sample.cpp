// make-sample: writes a small container file built with the program's own document API, so that
// `make run` has something real to open.
//
//   make-sample OUT
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "document/ZypLib.h"

using namespace dravik;

namespace {

// Collects typed containers and lays them out grouped by type, as a container file needs them.
class SampleWriter {
 public:
  explicit SampleWriter(TZyp& doc) : doc_(doc) {
    doc_.InitHeader();
    doc_.Strings.emplace_back();
  }

  // The index of a text in the string table, added when new.
  std::uint32_t Str(const std::string& text) {
    for (std::size_t i = 0; i < doc_.Strings.size(); ++i)
      if (doc_.Strings[i] == text) return static_cast<std::uint32_t>(i);
    doc_.Strings.push_back(text);
    return static_cast<std::uint32_t>(doc_.Strings.size() - 1);
  }

  // Adds a container of a type; containers must be added grouped by type, in the order wanted.
  void Add(XTypes type, std::vector<std::uint8_t> body) {
    if (doc_.Types.empty() || doc_.Types.back().Name() != XTypeName(type)) {
      TZypTypeRecord rec;
      std::memcpy(rec.Bytes.data(), "TYPE", 4);
      rec.SetName(XTypeName(type));
      for (std::size_t i = 0; i < 16; ++i)
        rec.Bytes[16 + i] = static_cast<std::uint8_t>(static_cast<unsigned>(type) * 31 + i);
      doc_.Types.push_back(rec);
    }
    doc_.Types.back().SetCount(doc_.Types.back().Count() + 1);
    if (doc_.Containers.Count() == 0)
      doc_.Containers.Add(std::make_unique<TContainer>(&doc_.Containers, 0));
    auto c = std::make_unique<TContainer>(&doc_.Containers, doc_.Containers.Count());
    c->Type = type;
    c->HasTag = true;
    c->LoadFromStream(std::move(body));
    doc_.Containers.Add(std::move(c));
  }

  void Finish(std::uint32_t root) {
    doc_.Header.SetTypeCount(static_cast<std::uint32_t>(doc_.Types.size()));
    doc_.Header.SetContainerCount(static_cast<std::uint32_t>(doc_.Containers.Count() - 1));
    doc_.Header.SetRootIndex(root);
  }

 private:
  TZyp& doc_;
};

struct Body {
  std::vector<std::uint8_t> bytes{0, 0, 0};
  Body& Var(std::uint32_t v) {
    WriteVarInt(bytes, v);
    return *this;
  }
  Body& F32(float f) {
    std::uint8_t b[4];
    std::memcpy(b, &f, 4);
    bytes.insert(bytes.end(), b, b + 4);
    return *this;
  }
  Body& I32(std::int32_t v) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes.insert(bytes.end(), b, b + 4);
    return *this;
  }
};

// A group node: a transform reference, its children, its bounds, bound mode and name.
Body Group(SampleWriter& w, std::uint32_t transform, std::vector<std::uint32_t> childs,
           const std::string& name) {
  Body b;
  b.Var(transform).Var(static_cast<std::uint32_t>(childs.size()));
  for (auto c : childs) b.Var(c);
  b.F32(0).F32(1).F32(0).F32(2.5f).I32(0).Var(w.Str(name));
  return b;
}

Body Transform(float x, float y, float z) {
  Body b;
  b.F32(x).F32(y).F32(z);              // Translate
  b.F32(0).F32(1.5707964f).F32(0);     // Rotate
  b.F32(1).F32(1).F32(1);              // Scale
  b.I32(0);                            // RotateOrder
  const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
  for (float f : m) b.F32(f);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-sample OUT\n";
    return 2;
  }
  TZyp doc;
  SampleWriter w(doc);
  // Ids follow the order of addition: XGroup 1-3, XTransform 4-5.
  w.Add(XTypes::XGroup, Group(w, 4, {2, 3}, "Root").bytes);
  w.Add(XTypes::XGroup, Group(w, 5, {}, "Left arm").bytes);
  w.Add(XTypes::XGroup, Group(w, 0, {}, "Right arm").bytes);
  w.Add(XTypes::XTransform, Transform(0, 2, 0).bytes);
  w.Add(XTypes::XTransform, Transform(-1, 1.5f, 0).bytes);
  w.Finish(1);
  try {
    std::cout << "wrote " << doc.SaveToFile(argv[1]) << "\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
