// The class tree's menu and its structure-editing commands: export and import of container
// subtrees, insertion and deletion of containers and graph entries, array elements, resources of a
// data bank, the data bank repair, "Change value", the geometry conversions, the colour fills and
// the vertex-colour import. The rules below say which commands fit the node the menu is opened on,
// and which file name an export proposes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "models/GeometryConversions.h"

class QAction;
class QMenu;
class QPoint;

namespace dravik {

class TChgValForm;
class TClassNode;
class TFormName;
class TFormZyp;
class TZyp;
struct TEditResult;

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

// The menu and its commands. The document does the work (ExportMerge.h, EditHandles.h); a command
// hands it the selected node's containers and handles, and either refreshes the window or, when
// the document refused, says why and leaves everything as it was.
class TStructureCommands : public QObject {
  Q_OBJECT

 public:
  explicit TStructureCommands(TFormZyp& form);

  // Opens the menu at a point of the screen.
  void ShowMenu(const QPoint& at);
  void PopupMenu1Popup();
  void Changevalue1Click();
  void ExportZypClick();
  void Q3D1Click();
  void ImportZypClick();
  void InsertCntrClick();
  void DeleteCntrClick();
  void InsertinXGraphClick();
  void DeletefromXGraphClick();
  void AddXValue1Click();
  void DeleteXValue1Click();
  void XResourcesClick(int kind);
  void FixXString1Click();
  void StripSetConvClick();
  void TriStripConvClick();
  void toXPalletteClick();
  void FilltoWhite1Click();
  void FillToBlack1Click();
  void ImportVertexColor1Click();

  // The value editor of the run (the one the main routine made, else the window's own).
  TChgValForm* ValueForm();
  // The name prompt of the resource commands (the one the main routine made, else the window's).
  TFormName* NamePrompt();

  // The geometry conversions the document's types allow (ConversionMenuRules), set after every
  // rebuild of the type tree.
  void OfferConversions(const TZyp& doc);
  // "Import Vertex Color..." is offered for a scene with nodes.
  void EnableVertexColorImport(bool enabled);

 private:
  void ConnectStructureCommands();
  void ExportCommand(bool forQ3D);
  void MergeCommand(TMergeForm form);
  void DeleteCommand(bool fromGraph);
  void RefreshAndSelectInserted();
  void ConversionCommand(TConversion conversion);
  void FillCommand(std::uint8_t grey);
  void ShowRefusal(const TEditResult& result, bool documentKept);

  TFormZyp& form_;
  TChgValForm* ownValueForm_ = nullptr;
  TFormName* ownNamePrompt_ = nullptr;
  // The menu's items, under the names the form gives them.
  QMenu* PopupMenu1 = nullptr;
  QAction *Expand1 = nullptr, *Collupse1 = nullptr, *Changevalue1 = nullptr;
  QMenu* XInde1 = nullptr;
  QAction *StripSetConv = nullptr, *TriStripConv = nullptr;
  QMenu* XWeightSet1 = nullptr;
  QAction* toXPallette = nullptr;
  QMenu* XColor4ubSet1 = nullptr;
  QAction *FilltoWhite1 = nullptr, *FillToBlack1 = nullptr, *ImportVertexColor1 = nullptr;
  QMenu* AddXResource1 = nullptr;
  std::array<QAction*, 7> ResourceItems{};  // IntResources1 to ColorResources1
  QAction* FixXString1 = nullptr;
  QAction* ExportZyp = nullptr;
  QMenu* Exportzypas1 = nullptr;
  QAction *Q3D1 = nullptr, *ImportZyp = nullptr, *AddXValue1 = nullptr, *DeleteXValue1 = nullptr;
  QAction *InsertCntr = nullptr, *DeleteCntr = nullptr;
  QAction *InsertinXGraph = nullptr, *DeletefromXGraph = nullptr;
};

}  // namespace dravik
