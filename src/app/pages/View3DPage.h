// The page "3D View": the OpenGL view, its tool bar (the navigation and manipulation tools, the
// axis restriction, the display toggles), the animation tree and the track panel, the clip box,
// the model exchange buttons, the menus of the animation editor and of the dummies, and the
// building-site panel that the window shows in place of its trees. The view's drawing, its
// navigation and the handlers of its tools and of the site panel are the 3D view services'
// (View3DServices.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include <QWidget>

#include "app/PageServices.h"
#include "document/XTypes.h"
#include "scene/ViewCamera.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolButton;

namespace dravik {

class TAnimEditorPage;
class TAnimTreeView;
class TFormZyp;
class TModelExchange;
class TTrackPanel;

class T3DViewPage : public QWidget {
  Q_OBJECT

 public:
  explicit T3DViewPage(TFormZyp& form, QWidget* parent = nullptr);

  // The handlers of the model exchange buttons.
  TModelExchange& ModelExchange() { return *modelExchange_; }

  // The building-site panel, which the window lays out in its left column.
  QWidget* SitePanel() const { return BuildPanel; }

  // Start-up: the select tool pressed and the view's arrow shown (the 3D view's services keep the
  // tools' state from then on).
  void PressSelectTool();
  // "QB Build" is offered for the documents of edition QB.
  void EnableShowBuild(bool enabled);

  // ---- What the node-selection dispatch shows here ----
  // Another node is selected: the dummies are hidden again.
  void ResetForSelection();
  // Empties the clip box and its time.
  void ClearClipBox();
  // The model commands and the animation controls for what the scene build of a container found.
  void ShowSceneCommands(XTypes type, const TSceneBuild& scene, bool allLinked);
  // Fills the clip box with the clip names of the shown model, the first one chosen.
  void SetClipNames(const std::vector<std::string>& names);

  // The animation editor and the dummy attachments, on this page's controls: made by the 3D
  // view's services, whose animation state and scene they edit (none while there are none).
  TAnimEditorPage& AnimEditor() { return *animEditor_; }

  // ---- What the window keeps for the view ----
  TBounds SceneBounds;
  // The clip box fills anew with a model's clips; off while a mesh is built onto a dummy.
  bool ClipComboRefill = true;

 private:
  // The 3D view's services draw the view, handle its tool bar's buttons and the site panel, and
  // read the buttons for every frame.
  friend class T3DViewServices;
  friend class TAnimEditorPage;

  void BuildSitePanel();

  TFormZyp& form_;
  TModelExchange* modelExchange_ = nullptr;
  // The controls, under the names the form gives them.
  QWidget* ToolBar1 = nullptr;  // the tools, as a tool bar shows them
  QToolButton *ZoomBut = nullptr, *PanBut = nullptr, *RotBut = nullptr, *PerspBut = nullptr;
  QToolButton *DollyBut = nullptr, *CentrBut = nullptr, *SelBut = nullptr, *MoveBut = nullptr;
  QToolButton *RotatBut = nullptr, *ScaleBut = nullptr;
  std::array<QToolButton*, 6> AxisButtons{};  // ToolButton13 to ToolButton18
  QToolButton *DrawBoxes = nullptr, *DrawBones = nullptr, *AnimButton = nullptr;
  QToolButton *EditAnim = nullptr, *RotateBut = nullptr, *ShowDummy = nullptr;
  QToolButton* ShowBuild = nullptr;
  QSplitter* Splitter1 = nullptr;
  TAnimTreeView* TreeView2 = nullptr;
  QWidget* OpenGLBox = nullptr;
  QComboBox* AnimBox = nullptr;
  QLabel* LabelTime = nullptr;
  QPushButton *ImportAnim = nullptr, *ExportAnim = nullptr;
  QPushButton *ExportZyp3D = nullptr, *ImportZyp3D = nullptr;
  QPushButton *Export3DS = nullptr, *Import3DS = nullptr;
  QSplitter* TrackSplitter = nullptr;
  TTrackPanel* TrackPanel1 = nullptr;
  // The building-site panel, shown in place of the trees while "QB Build" is down.
  QWidget* BuildPanel = nullptr;
  QLineEdit* BuildName = nullptr;
  QCheckBox* HaveStar = nullptr;
  QComboBox* TypeBox = nullptr;
  QSpinBox* PlayerIdEdit = nullptr;
  QGroupBox* ConnectionsGroup = nullptr;
  std::array<QCheckBox*, 8> ChLinks{};  // ChLink00 to ChLink07
  QWidget* PaintLines = nullptr;
  QPushButton* UpdateBuild = nullptr;
  QPushButton* BuildDelete = nullptr;
  // The menus of the animation editor and of the dummies.
  QMenu* AnimMenu = nullptr;
  QAction *Copy1 = nullptr, *Paste1 = nullptr;
  QMenu* AnimTreeMenu = nullptr;
  QAction *Add1 = nullptr, *Delete1 = nullptr;
  QMenu* DummyMenu = nullptr;
  QMenu* DummySelect = nullptr;
  QAction* DeleteXMesh1 = nullptr;
  TAnimEditorPage* animEditor_ = nullptr;  // the 3D view's services' own
};

}  // namespace dravik
