// The structure-editing commands of the class tree's menu: which of them fit the node the menu is
// opened on, and the file name an export proposes. The handlers themselves are TFormZyp members
// (FormZypCommands.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QString>

namespace dravik {

class TClassNode;

// How an import file joins the document: in place of the selected container, referenced just
// before it in its reference list, or as a new entry of a graph set.
enum class TMergeForm : int { Replace, Insert, Graph };

// What PopupMenu1 offers for a node, as its opening sets the items. The items the opening leaves
// alone (the conversions and "Import Vertex Color...") are not here.
struct TPopupMenuState {
  bool ChangeValue = false;
  std::string ChangeValueCaption = "Change value";
  bool Export = false;            // "Export .zyp..." and the submenu "Export Cntr as..."
  std::optional<bool> ExportQ3D;  // "Q3D"; left as it was when the node carries no container
  bool Import = false;
  bool DeleteCntr = false;
  bool InsertCntr = false;
  bool InsertInXGraph = false;
  bool DeleteFromXGraph = false;
  bool XColor4ubSet = false;   // the submenu
  bool AddXResource = false;   // the submenu
  bool ResourceItems = false;  // its items: a data bank that needs no repair
  bool FixXString = false;     // a data bank whose string resources sit in its colour list
  bool AddXValue = false;
  bool DeleteXValue = false;
};

// The menu's rules for the selected node (null when none is): `treeComplete` says the last
// class-tree build reached every container, `editionQ3D` that edition Q3D (or QGC) is chosen.
TPopupMenuState PopupMenuRules(const TClassNode* node, bool treeComplete, bool editionQ3D);

// The file name an export proposes: "%s_%d.zyp" of a container's display name and its Id in the
// exported document. The name comes from the file, so it is made safe for a file name, loses its
// control characters and is shortened until the whole proposal stays under 200 bytes.
QString ProposedExportName(const std::string& name, std::int32_t id);

}  // namespace dravik
