/*
 * Rewrites geometry containers between indexed triangle strip sets and indexed triangle sets,
 * turns weight sets into two-bone palette weight sets, and fills colour sets with one grey.
 * ConvertAll finds the run of source containers at the end of their type's slots, checks every
 * slot, refuses index sets that other containers share, then runs the row's converter on each slot
 * and swaps the type table's GUID. All writes go into one TStagedEdits, and readers take bodies
 * from those edits. A refusal returns before Commit, so a failed batch leaves the document as it
 * was.
 */
#include "models/GeometryConversions.h"

#include <unordered_map>

#include "document/ByteReader.h"
#include "document/ByteWriter.h"
#include "document/Format.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "scene/ZypMeshLib.h"

namespace dravik {

namespace {

// A strip length is written as one U16, so no strip can hold more than 65535 indices.
constexpr std::size_t kMaxStrip = 65535;
// The two bone numbers of a vertex are written as bytes, and each is below K; at most 256 weights
// keeps them within 0..255.
constexpr std::uint16_t kMaxWeightsPerVertex = 256;

// The sets the commands rewrite for the geometry that links to them.
bool IsRewrittenSet(XTypes type) {
  switch (type) {
    case XTypes::XIndexSet:
    case XTypes::XCoord3fSet:
    case XTypes::XNormal3fSet:
    case XTypes::XColor4ubSet:
    case XTypes::XTexCoord2fSet: return true;
    default: return false;
  }
}

// Names a container in messages as "type name [id]".
std::string Named(const TContainer& c) { return Format("%s [%d]", {XTypeName(c.Type), c.Id}); }

// Reads c's bytes as the staged edits hold them, starting at the body offset, so a set rewritten
// earlier in this batch is read in its new form.
ByteReader Fields(const TStagedEdits& edits, const TContainer& c) {
  return ByteReader(edits.Bytes(c), TContainer::Body());
}

// The fields that both geometry sets carry after their index set reference.
struct TGeometryTail {
  std::int32_t IndexSet = 0;
  std::array<std::int32_t, 5> Refs{};
  std::span<const std::uint8_t> Box;  // minimum and maximum point, 24 bytes
};

// The eight skipped bytes are the two U32 words that WriteTail writes as Flags and PrimitiveCount;
// the 24 box bytes are taken as they stand.
TGeometryTail ReadTail(ByteReader& r) {
  TGeometryTail t;
  t.IndexSet = ReadVarInt(r);
  r.Skip(8);  // Flags, PrimitiveCount
  for (auto& ref : t.Refs) ref = ReadVarInt(r);
  t.Box = r.Take(24);
  return t;
}

// The fields of a strip set (after its one StripLength entry) or of a triangle set.
TGeometryTail ReadGeometry(const TStagedEdits& edits, const TContainer& set, bool strip) {
  // A strip set must carry exactly one StripLength entry; its U16 value is skipped because the
  // strip's length is read from the index set.
  return ReadFields(set, [&] {
    ByteReader r = Fields(edits, set);
    if (strip) {
      if (ReadVarInt(r) != 1) RefuseFor(set, "its StripLength list does not hold one entry");
      r.Skip(2);
    }
    return ReadTail(r);
  });
}

void WriteTail(ByteWriter& w, const TGeometryTail& t, std::uint32_t primitives) {
  // Flags are written as 0 and the primitive count is the caller's, so the count always matches
  // the new layout.
  w.VarInt(static_cast<std::uint32_t>(t.IndexSet)).U32(0).U32(primitives);
  for (std::int32_t ref : t.Refs) w.VarInt(static_cast<std::uint32_t>(ref));
  w.Bytes(t.Box).U32(0);  // BoundMode: static
}

TContainer& IndexSetOf(const TContainer& set, std::int32_t id) {
  // The id must name a slot from 1 up to the owner's count minus one. Id 0, an id out of range, a
  // missing owner or a container of another type is refused.
  TContainer* indices =
      set.Owner && id > 0 && id < set.Owner->Count() ? set.Owner->Get(id) : nullptr;
  if (!indices || indices->Type != XTypes::XIndexSet)
    RefuseFor(set, "its index set is not an XIndexSet");
  return *indices;
}

IFace ReadWords(ByteReader& r) {
  // The count is cut to 32 bits before it is widened, so n * 2 cannot overflow. Need checks that
  // the bytes are there before anything is allocated.
  const std::uint64_t n = static_cast<std::uint32_t>(ReadVarInt(r));
  r.Need(n * 2);
  IFace out(static_cast<std::size_t>(n));
  for (auto& i : out) i = r.U16();
  return out;
}

// The staged bodies of index sets this batch has converted: a shared set is converted once.
bool AlreadyConverted(const TStagedEdits& edits, const TContainer& indices) {
  // A set that is already staged has already been rewritten for the target type, so callers only
  // read its new count and do not convert it a second time.
  return edits.Staged(indices);
}

}  // namespace

// Maps each rewritten set to every container whose Childs link it; a container that links the same
// set twice is listed twice.
TSetUsers::TSetUsers(const TZyp& doc) {
  for (const auto& c : doc.Containers) {
    if (!c) continue;
    for (const TContainer* link : c->Childs)
      if (link && IsRewrittenSet(link->Type)) users_[link].push_back(c.get());
  }
}

// Throws for the first user that takesPart rejects, and returns quietly for a set with no users.
// The owner is itself a user, so takesPart must accept it.
void TSetUsers::RefuseShared(const TContainer& owner, const TContainer& set, const char* what,
                             const std::function<bool(const TContainer&)>& takesPart,
                             const char* left) const {
  const auto it = users_.find(&set);
  if (it == users_.end()) return;
  for (const TContainer* user : it->second)
    if (!takesPart(*user))
      throw ERefused(Format("%s shares its %s %s with %s, which %s",
                            {Named(owner), what, Named(set), Named(*user), left}));
}

// Types that are not conversion targets get 16 zero bytes.
std::array<std::uint8_t, 16> GuidOf(XTypes target) {
  switch (target) {
    case XTypes::XIndexedTriangleSet:  // {99504FA1-C2D2-4E88-972C-38194B782488}
      return {0xA1, 0x4F, 0x50, 0x99, 0xD2, 0xC2, 0x88, 0x4E,
              0x97, 0x2C, 0x38, 0x19, 0x4B, 0x78, 0x24, 0x88};
    case XTypes::XIndexedTriangleStripSet:  // {F9EA3152-F471-4189-9AA5-3E374C0355CD}
      return {0x52, 0x31, 0xEA, 0xF9, 0x71, 0xF4, 0x89, 0x41,
              0x9A, 0xA5, 0x3E, 0x37, 0x4C, 0x03, 0x55, 0xCD};
    case XTypes::XPaletteWeightSet:  // {90034327-AFD5-43C2-AC26-D99120CF03CC}
      return {0x27, 0x43, 0x03, 0x90, 0xD5, 0xAF, 0xC2, 0x43,
              0xAC, 0x26, 0xD9, 0x91, 0x20, 0xCF, 0x03, 0xCC};
    default: return {};
  }
}

// The early bound counts only faces after the first that have three distinct corners. For example,
// 4 such faces give 3 + 3 + 1 = 7. The real strip can be longer than this, so its size is checked
// again after FacesToStrip. Flags are cleared before the strip is built.
IFace StripOfFaces(const TContainer& owner, AFace faces) {
  if (faces.empty()) return {};
  // The strip opens with the first face, takes one more index for each other face that draws
  // and closes with one: shorter it cannot be.
  std::size_t drawn = 0;
  for (std::size_t i = 1; i < faces.size(); ++i) {
    const TFace& f = faces[i];
    if (f.a != f.b && f.b != f.c && f.c != f.a) ++drawn;
  }
  if (3 + drawn + 1 > kMaxStrip)
    RefuseFor(owner, Format("%d faces make a strip longer than a strip length holds (65535)",
                            {faces.size()}));
  for (TFace& f : faces) f.flag = 0;
  const IFace strip = FacesToStrip(faces);
  if (strip.size() > kMaxStrip)
    RefuseFor(owner,
              Format("a strip of %d indices does not fit a strip length (65535)", {strip.size()}));
  return strip;
}

// Converts the strip to a corner list of 3 × faces words in the index set, then writes the set
// with a primitive count equal to its face count.
void StripToTriSet(TStagedEdits& edits, TContainer& stripSet) {
  const TGeometryTail tail = ReadGeometry(edits, stripSet, true);
  TContainer& indices = IndexSetOf(stripSet, tail.IndexSet);
  std::uint32_t faceCount = 0;
  if (AlreadyConverted(edits, indices)) {
    // Another set of this batch has already rewritten the shared list into corners, so the face
    // count is its corner count divided by 3.
    faceCount = ReadFields(indices, [&] {
      ByteReader r = Fields(edits, indices);
      return static_cast<std::uint32_t>(ReadVarInt(r)) / 3;
    });
  } else {
    const IFace strip = ReadFields(indices, [&] {
      ByteReader r = Fields(edits, indices);
      return ReadWords(r);
    });
    // StripToFaces gives the faces; their count sets both the corner count and the primitive
    // count.
    const AFace faces = StripToFaces(strip);
    faceCount = static_cast<std::uint32_t>(faces.size());
    std::vector<std::uint8_t> body(TContainer::Body(), 0);
    ByteWriter w(body);
    w.VarInt(3 * faceCount);
    for (const TFace& f : faces) w.U16(f.a).U16(f.b).U16(f.c);
    edits.SetBody(indices, std::move(body));
  }
  std::vector<std::uint8_t> body{1, 0, 0};
  ByteWriter w(body);
  WriteTail(w, tail, faceCount);
  edits.SetBody(stripSet, std::move(body));
  edits.SetType(stripSet, XTypes::XIndexedTriangleSet);
}

// For example, 10 corners give 3 faces; the tenth corner is dropped.
void TriSetToStrip(TStagedEdits& edits, TContainer& triangleSet) {
  const TGeometryTail tail = ReadGeometry(edits, triangleSet, false);
  TContainer& indices = IndexSetOf(triangleSet, tail.IndexSet);
  std::uint32_t length = 0;
  if (AlreadyConverted(edits, indices)) {
    // When the shared list is already a strip, its length is its entry count.
    length = ReadFields(indices, [&] {
      ByteReader r = Fields(edits, indices);
      return static_cast<std::uint32_t>(ReadVarInt(r));
    });
  } else {
    const IFace corners = ReadFields(indices, [&] {
      ByteReader r = Fields(edits, indices);
      return ReadWords(r);
    });
    AFace faces(corners.size() / 3);  // a trailing remainder is no face
    for (std::size_t f = 0; f < faces.size(); ++f)
      faces[f] = {corners[3 * f], corners[3 * f + 1], corners[3 * f + 2], 0};
    const IFace strip = StripOfFaces(triangleSet, std::move(faces));
    length = static_cast<std::uint32_t>(strip.size());
    std::vector<std::uint8_t> body(TContainer::Body(), 0);
    ByteWriter w(body);
    w.VarInt(length);
    for (std::uint16_t i : strip) w.U16(i);
    edits.SetBody(indices, std::move(body));
  }
  // This check also covers the already-converted path, which never passes through StripOfFaces.
  if (length > kMaxStrip)
    RefuseFor(triangleSet,
              Format("a strip of %d indices does not fit a strip length (65535)", {length}));
  std::vector<std::uint8_t> body{1, 0, 0};
  ByteWriter w(body);
  // A single StripLength entry holds the whole strip, and the primitive count is 1.
  w.VarInt(1).U16(static_cast<std::uint16_t>(length));
  WriteTail(w, tail, 1);
  edits.SetBody(triangleSet, std::move(body));
  edits.SetType(triangleSet, XTypes::XIndexedTriangleStripSet);
}

void FillColors(TStagedEdits& edits, TContainer& colorSet, std::uint32_t count, std::uint8_t grey) {
  // Checks that the current body really holds count four-byte colours before any of them is
  // replaced.
  ReadFields(colorSet, [&] {
    ByteReader r = Fields(edits, colorSet);
    ReadVarInt(r);
    r.Need(std::uint64_t{count} * 4);
    return 0;
  });
  std::vector<std::uint8_t> colours;
  colours.reserve(std::size_t{count} * 4);
  // Every colour is grey, grey, grey with alpha 255.
  for (std::uint32_t i = 0; i < count; ++i) colours.insert(colours.end(), {grey, grey, grey, 255});
  edits.SetArray(colorSet, colours, count, 4);
}

// Keeps two weights per vertex: the first positive weight and the next positive one after it. A
// vertex with no positive weight takes index 0. When nothing positive follows, the second index is
// the next one, or 0 after the last. For example, with K=4, {0, .7, 0, .3} gives bones 1 and 3
// with weights .7 and .3, {0, 0, 0, .5} gives 3 and 0 with .5 and 0, and K=1 gives 0 twice.
void WeightsToPalette(TStagedEdits& edits, TContainer& weightSet) {
  struct TWeights {
    std::uint16_t K;
    std::vector<float> Values;
  };
  const TWeights in = ReadFields(weightSet, [&] {
    ByteReader r = Fields(edits, weightSet);
    TWeights t;
    t.K = r.U16();
    if (t.K == 0 || t.K > kMaxWeightsPerVertex)
      RefuseFor(weightSet, Format("%d weights per vertex", {t.K}));
    const std::uint64_t n = static_cast<std::uint32_t>(ReadVarInt(r));
    r.Need(n * 4);
    t.Values.resize(static_cast<std::size_t>(n));
    for (float& v : t.Values) v = r.F32();
    return t;
  });
  const std::size_t k = in.K;
  // Weights beyond the last whole row of K are dropped.
  const std::size_t vertices = in.Values.size() / k;
  std::vector<std::uint8_t> indices;
  std::vector<float> weights;
  indices.reserve(2 * vertices);
  weights.reserve(2 * vertices);
  for (std::size_t v = 0; v < vertices; ++v) {
    const float* row = in.Values.data() + v * k;
    std::size_t first = 0;
    while (first < k && !(row[first] > 0.0f)) ++first;
    if (first == k) first = 0;
    std::size_t second = first + 1;
    if (second == k) {
      second = 0;
    } else {
      std::size_t j = second;
      while (j < k && !(row[j] > 0.0f)) ++j;
      if (j < k) second = j;
    }
    indices.push_back(static_cast<std::uint8_t>(first));
    indices.push_back(static_cast<std::uint8_t>(second));
    weights.push_back(row[first]);
    weights.push_back(row[second]);
  }
  // The entry count is written twice, for the bone numbers and for the weights.
  const std::size_t entries = 2 * vertices;
  // Two entries per vertex must still fit a VarInt.
  if (entries > kMaxVarInt) RefuseFor(weightSet, "too many weights");
  std::vector<std::uint8_t> body(TContainer::Body(), 0);
  ByteWriter w(body);
  w.VarInt(static_cast<std::uint32_t>(entries)).Bytes(indices);
  // The weight list declares 2 weights per vertex.
  w.U16(2).VarInt(static_cast<std::uint32_t>(entries));
  for (float f : weights) w.F32(f);
  edits.SetBody(weightSet, std::move(body));
  edits.SetType(weightSet, XTypes::XPaletteWeightSet);
}

namespace {

struct TConversionRow {
  XTypes Source;
  XTypes Target;
  void (*Convert)(TStagedEdits&, TContainer&);
};

// WeightsToPalette, and any value not listed, reaches the final return.
TConversionRow RowOf(TConversion conversion) {
  switch (conversion) {
    case TConversion::StripToTriangles:
      return {XTypes::XIndexedTriangleStripSet, XTypes::XIndexedTriangleSet, StripToTriSet};
    case TConversion::TrianglesToStrip:
      return {XTypes::XIndexedTriangleSet, XTypes::XIndexedTriangleStripSet, TriSetToStrip};
    case TConversion::WeightsToPalette: break;
  }
  return {XTypes::XWeightSet, XTypes::XPaletteWeightSet, WeightsToPalette};
}

// An index set that a container outside the batch uses as well would change under that
// container's feet: its faces would be read from a list rewritten for another type.
void RefuseSharedIndexSets(const TZyp& doc, const TStagedEdits& edits, XTypes source,
                           std::int32_t first, std::int32_t end) {
  // Only users of the source type accept a shared index set. A set that any other container also
  // links, such as a shape, refuses the whole batch.
  const TSetUsers users(doc);
  if (users.Empty()) return;
  const bool strip = source == XTypes::XIndexedTriangleStripSet;
  const auto converted = [source](const TContainer& user) { return user.Type == source; };
  for (std::int32_t slot = first; slot < end; ++slot) {
    const TContainer& set = *doc.Containers[slot];
    const TContainer& indices = IndexSetOf(set, ReadGeometry(edits, set, strip).IndexSet);
    users.RefuseShared(set, indices, "index set", converted, "is not converted");
  }
}

}  // namespace

TEditResult ConvertAll(TZyp& doc, TConversion conversion, TUiLinks& ui) {
  const TConversionRow row = RowOf(conversion);
  std::size_t position = 0;
  // A document without the source type has nothing to convert and is left untouched.
  if (!doc.FindType(row.Source, position)) return {};
  const std::uint32_t n = doc.Types[position].Count();
  const std::int32_t end = TypeRunEnd(doc.Containers, row.Source);
  // The n source containers must fill the slots from end − n to end − 1, and slot 0 is never among
  // them. For example, n=3 with end=10 means slots 7, 8 and 9.
  if (end < static_cast<std::int64_t>(n) + 1)
    return Refusal(ui, Format("Can not convert %s: the type table does not match the containers",
                              {XTypeName(row.Source)}));
  TStagedEdits edits(doc);
  const std::int32_t first = end - static_cast<std::int32_t>(n);
  try {
    for (std::int32_t slot = first; slot < end; ++slot) {
      const TContainer* c = doc.Containers[slot];
      if (!c || c->Type != row.Source)
        throw ERefused(Format("slot %d does not hold a %s", {slot, XTypeName(row.Source)}));
    }
    // Weight sets have no index set, so the shared-set check is skipped for them.
    if (conversion != TConversion::WeightsToPalette)
      RefuseSharedIndexSets(doc, edits, row.Source, first, end);
    for (std::int32_t slot = first; slot < end; ++slot) row.Convert(edits, *doc.Containers[slot]);
    // The GUID of the type table entry changes after all converters have run, so it is staged only
    // when no container was refused.
    edits.SetTypeGuid(position, GuidOf(row.Target), row.Target);
  } catch (const ERefused& e) {
    return Refusal(ui, Format("Can not convert %s: %s", {XTypeName(row.Source), e.what()}));
  } catch (const EZypError& e) {
    return Refusal(ui, Format("Can not convert %s: %s", {XTypeName(row.Source), e.what()}));
  }
  edits.Commit();
  return {};
}

TEditResult FillColorSet(TZyp& doc, TContainer& colorSet, std::uint8_t grey, TUiLinks& ui) {
  TStagedEdits edits(doc);
  try {
    if (colorSet.Type != XTypes::XColor4ubSet)
      throw ERefused(Named(colorSet) + " is no colour set");
    // The count is the set's leading VarInt; FillColors then checks that the colour bytes are
    // really there.
    const std::uint32_t count = ReadFields(colorSet, [&] {
      ByteReader r = Fields(edits, colorSet);
      return static_cast<std::uint32_t>(ReadVarInt(r));
    });
    FillColors(edits, colorSet, count, grey);
  } catch (const ERefused& e) {
    return Refusal(ui, Format("Can not fill the colours: %s", {e.what()}));
  }
  edits.Commit();
  return {};
}

TConversionMenu ConversionMenuRules(const TZyp& doc, const TContainer* selected) {
  TConversionMenu m;
  std::size_t at = 0;
  m.StripSetConv = doc.FindType(XTypes::XIndexedTriangleStripSet, at);
  m.TriStripConv = doc.FindType(XTypes::XIndexedTriangleSet, at);
  std::size_t weights = 0;
  // The weight conversion is offered only when the document has no palette weight type yet and
  // XWeightSet's position in the type table is above 0.
  m.XWeightSet = !doc.FindType(XTypes::XPaletteWeightSet, at) &&
                 doc.FindType(XTypes::XWeightSet, weights) && weights > 0;
  // Filling colours needs a selected container that is a colour set.
  m.XColor4ubSet = selected && selected->Type == XTypes::XColor4ubSet;
  return m;
}

}  // namespace dravik
