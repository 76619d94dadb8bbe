// The conversions between geometry containers: triangle-strip sets to triangle sets and back,
// colour sets filled with one grey, weight sets to palette weight sets. Each stages the new bodies
// of a container and the index set it references; the commands of the class tree's menu run them
// on every container of a type, retype that type's record and take the result over only when every
// container converted.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "models/StagedEdits.h"
#include "scene/ZypMeshLib.h"
#include "schema/ExportMerge.h"

namespace dravik {

class TContainer;
class TUiLinks;
class TZyp;

// The GUIDs the retyped records take, as stored (first three groups little-endian).
std::array<std::uint8_t, 16> GuidOf(XTypes target);

// Who links to which container, by the links the class-tree walk left (TContainer::Childs). A
// command that rewrites an index set or a vertex-data set for one container must not leave another
// container reading it: that one's faces or vertices would change under it.
class TSetUsers {
 public:
  explicit TSetUsers(const TZyp& doc);
  // Refuses (ERefused) when a container that `takesPart` does not accept links to `set`, which the
  // command rewrites for `owner`: "<owner> shares its <what> <set> with <other>, which <left>".
  void RefuseShared(const TContainer& owner, const TContainer& set, const char* what,
                    const std::function<bool(const TContainer&)>& takesPart,
                    const char* left) const;
  bool Empty() const { return users_.empty(); }

 private:
  std::unordered_map<const TContainer*, std::vector<const TContainer*>> users_;
};

// One strip over the faces, as FacesToStrip builds it from unmarked faces, for a container whose
// strip length is 16-bit. Refused (ERefused, naming the container) when the strip would be longer
// than 65535; faces whose shortest possible strip is already longer are refused before any strip
// is built.
IFace StripOfFaces(const TContainer& owner, AFace faces);

// Each refuses (ERefused) a body it cannot convert as stated: a strip set whose StripLength list
// does not hold exactly one entry, an index set that is not an XIndexSet, a strip longer than
// 65535, a body shorter than its fields, a weight set with 0 or more than 256 weights per vertex.
// An index set already staged by this batch is taken as staged and not converted again.
void StripToTriSet(TStagedEdits& edits, TContainer& stripSet);
void TriSetToStrip(TStagedEdits& edits, TContainer& triangleSet);
// count colours of (grey, grey, grey, 255); refused when the body does not hold count colours.
void FillColors(TStagedEdits& edits, TContainer& colorSet, std::uint32_t count, std::uint8_t grey);
void WeightsToPalette(TStagedEdits& edits, TContainer& weightSet);

// The three menu conversions.
enum class TConversion { StripToTriangles, TrianglesToStrip, WeightsToPalette };

// Converts every container of the conversion's source type and retypes its record. Nothing happens
// (Done, no change) when the document has no record of that type. One container that cannot be
// converted refuses the whole command: its message goes to `ui` under "Error" and the document is
// as it was. So does an index set that a container of another type links to as well (by the
// links of the class-tree walk): its faces would change with the converted ones.
TEditResult ConvertAll(TZyp& doc, TConversion conversion, TUiLinks& ui);
// "Fill to White" (255) and "Fill To Black" (0) on a colour set, with the count its body states.
TEditResult FillColorSet(TZyp& doc, TContainer& colorSet, std::uint8_t grey, TUiLinks& ui);

// Which rows of the class tree's menu the conversions and the colour fill offer for a document and
// the container of the selected node (none for a node without one).
struct TConversionMenu {
  bool StripSetConv = false;  // "XStrip -> XTri": there are strip sets
  bool TriStripConv = false;  // "XTri -> XStrip": there are triangle sets
  // The submenu "XWeightSet" (and its row "-> XPaletteWeightSet"): weight sets and no palette
  // weight sets yet, the weight sets' record not being the table's first.
  bool XWeightSet = false;
  bool XColor4ubSet = false;  // the submenu with "Fill to White" and "Fill To Black"
};
TConversionMenu ConversionMenuRules(const TZyp& doc, const TContainer* selected);

}  // namespace dravik
