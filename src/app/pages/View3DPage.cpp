/*
 * Builds the 3D view page: two rows of tool buttons, a splitter that holds the animation tree, the
 * OpenGL box and the track panel, a row of clip controls, a row of model exchange buttons, the
 * building site panel and three context menus. The tool rows use TToolRow, a local widget that
 * lays buttons out the way a tool bar does. Only the four model exchange buttons are connected
 * here, to a TModelExchange the page creates. The later methods change which commands are enabled,
 * which are checked and what the clip box holds, after a scene is built or selected.
 */
#include "app/pages/View3DPage.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/FormZyp.h"
#include "app/NamedControls.h"
#include "app/Resources.h"
#include "app/TextConvert.h"
#include "app/pages/AnimEditorPage.h"
#include "app/pages/ModelExchange.h"
#include "app/widgets/OpenGLBox.h"
#include "app/widgets/TrackPanel.h"
#include "document/Format.h"
#include "models/File3ds.h"

namespace dravik {

namespace {

// A linear search of the list. It is true when the type equals any entry, and false for an empty
// list.
bool IsOneOf(XTypes type, std::initializer_list<XTypes> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// A row of tool buttons laid out and drawn as a tool bar outside a main window lays out and draws
// them: flat buttons side by side with the tool bar's margins and spacing, a separator line where
// one is added. A QToolBar would also make the button for what does not fit (the page keeps room
// for every tool, so it never shows), and that button's picture is the first image the window
// would read: Qt then loads every image format plug-in before the window's first picture.
class TToolRow : public QWidget {
 public:
  // The margin is the style's item margin plus its frame width, used on all four sides, and the
  // spacing is the style's item spacing. The single stretch keeps the buttons packed to the left.
  TToolRow() {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QStyleOptionToolBar option;
    option.initFrom(this);
    const QStyle* s = style();
    const int margin = s->pixelMetric(QStyle::PM_ToolBarItemMargin, &option, this) +
                       s->pixelMetric(QStyle::PM_ToolBarFrameWidth, &option, this);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(margin, margin, margin, margin);
    row_->setSpacing(s->pixelMetric(QStyle::PM_ToolBarItemSpacing, &option, this));
    row_->addStretch(1);
  }
  // Auto-raise gives the flat look of tool bar buttons.
  void AddButton(QToolButton* button) {
    button->setAutoRaise(true);
    Add(button);
  }
  void AddSeparator() { Add(new TSeparator); }

 private:
  // The line between groups of buttons, as a tool bar draws it.
  class TSeparator : public QWidget {
   public:
    TSeparator() { setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum); }
    // The separator is a square whose side is the style's separator extent. The parent row is
    // passed to the style as the widget.
    QSize sizeHint() const override {
      const QStyleOption option = Option();
      const int extent =
          style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, &option, parentWidget());
      return {extent, extent};
    }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      const QStyleOption option = Option();
      style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter,
                             parentWidget());
    }

   private:
    // The horizontal state makes the style draw the separator as it would in a horizontal tool
    // bar.
    QStyleOption Option() const {
      QStyleOption option;
      option.initFrom(this);
      option.state |= QStyle::State_Horizontal;
      return option;
    }
  };

  // Inserting at count() - 1 puts each item just before the trailing stretch. Items therefore keep
  // the order they were added in, and the stretch stays last. With WA_LayoutUsesWidgetRect the
  // layout uses the widget's own rectangle rather than the style's layout rectangle.
  void Add(QWidget* item) {
    item->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    row_->insertWidget(row_->count() - 1, item);
  }

  QHBoxLayout* row_;
};

}  // namespace

using namespace controls;

T3DViewPage::T3DViewPage(TFormZyp& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName(QStringLiteral("TabSheet1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);

  auto* toolRow = Named(new TToolRow, "ToolBar1");
  ToolBar1 = toolRow;
  // The tools, in the order whose position gives each its cursor number.
  struct Tool {
    QToolButton** field;
    const char* name;
    const char* caption;
  };
  // The array order sets the button order in the row, from Zoom to Scale.
  const Tool tools[] = {
      {&ZoomBut, "ZoomBut", "Zoom"},     {&PanBut, "PanBut", "Pan"},
      {&RotBut, "RotBut", "Rotate"},     {&PerspBut, "PerspBut", "Perspective"},
      {&DollyBut, "DollyBut", "Dolly"},  {&CentrBut, "CentrBut", "Zoom Selected"},
      {&SelBut, "SelBut", "Select"},     {&MoveBut, "MoveBut", "Move"},
      {&RotatBut, "RotatBut", "Rotate"}, {&ScaleBut, "ScaleBut", "Scale"},
  };
  // No button group: the view's navigation decides which tool is down (a second click on a
  // pressed tool lets it up), and the services show what it decided.
  for (const Tool& t : tools) {
    *t.field = SpeedButton(t.name, QString::fromLatin1(t.caption), true);
    toolRow->AddButton(*t.field);
  }
  // "Zoom Selected" is a one-shot action, so it is never left pressed.
  CentrBut->setCheckable(false);
  // Move, Rotate and Scale start disabled, and nothing in this file enables them.
  MoveBut->setEnabled(false);
  RotatBut->setEnabled(false);
  ScaleBut->setEnabled(false);
  // The page keeps room for every tool.
  ToolBar1->setMinimumWidth(ToolBar1->sizeHint().width());
  layout->addWidget(ToolBar1);

  auto* toggles = Named(new TToolRow, "ToolBar2");
  const char* axisNames[] = {"ToolButton13", "ToolButton14", "ToolButton15",
                             "ToolButton16", "ToolButton17", "ToolButton18"};
  const char* axisCaptions[] = {"X", "Y", "Z", "XY", "YZ", "ZX"};
  const char* axisHints[] = {"Restrict to X",  "Restrict to Y",  "Restrict to Z",
                             "Restrict to XY", "Restrict to YZ", "Restrict to ZX"};
  // The three arrays run in parallel, six entries each. Index i gives the object name, the
  // caption, the hint and the slot in AxisButtons. For example, i = 3 is "XY".
  for (int i = 0; i < 6; ++i) {
    auto* b = SpeedButton(axisNames[i], QString::fromLatin1(axisCaptions[i]), true,
                          QString::fromLatin1(axisHints[i]));
    AxisButtons[static_cast<std::size_t>(i)] = b;
    toggles->AddButton(b);
  }
  toggles->AddSeparator();
  DrawBoxes = SpeedButton("DrawBoxes", QStringLiteral("Bound Box"), true);
  DrawBones = SpeedButton("DrawBones", QStringLiteral("Show Bones"), true);
  RotateBut = SpeedButton("RotateBut", QStringLiteral("Auto Rotate"), true);
  ShowDummy = SpeedButton("ShowDummy", QStringLiteral("Dummy"), true);
  ShowBuild = SpeedButton("ShowBuild", QStringLiteral("QB Build"), true);
  // "QB Build" waits for EnableShowBuild.
  ShowBuild->setEnabled(false);
  for (QToolButton* b : {DrawBoxes, DrawBones, RotateBut, ShowDummy, ShowBuild})
    toggles->AddButton(b);
  toggles->setMinimumWidth(toggles->sizeHint().width());
  layout->addWidget(toggles);

  TrackSplitter = Named(new QSplitter(Qt::Vertical), "TrackSplitter");
  Splitter1 = Named(new QSplitter(Qt::Horizontal), "Splitter1");
  TreeView2 = Named(new TAnimTreeView, "TreeView2");
  TreeView2->setHeaderHidden(true);
  TreeView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The tree starts hidden, and a hidden widget in a splitter takes no space.
  TreeView2->hide();
  Splitter1->addWidget(TreeView2);
  OpenGLBox = Named(CreateOpenGLBox(), "OpenGLBox");
  OpenGLBox->setFocusPolicy(Qt::StrongFocus);
  OpenGLBox->setMinimumSize(200, 150);
  Splitter1->addWidget(OpenGLBox);
  // Index 1 is the OpenGL box, so it takes any extra width and the tree keeps its own.
  Splitter1->setStretchFactor(1, 1);
  TrackSplitter->addWidget(Splitter1);
  TrackPanel1 = Named(new TTrackPanel, "TrackPanel1");
  TrackPanel1->setMinimumHeight(80);
  // The track area spans heights from -100 to 100 with a maximum width of 1, and sliding is turned
  // off. The panel stays hidden until ShowSceneCommands finds animation.
  TSingleRectPers& area = TrackPanel1->AreaSize();
  area.SetMinHeight(-100);
  area.SetMaxHeight(100);
  area.SetMaxWidth(1);
  TrackPanel1->SetAreaDiv(5);
  TrackPanel1->SetAreaTick(7);
  TrackPanel1->SetCanSlide(false);
  TrackPanel1->hide();
  TrackSplitter->addWidget(TrackPanel1);
  // Index 0 is the horizontal splitter, so extra height goes to the view rather than the track
  // panel.
  TrackSplitter->setStretchFactor(0, 1);
  // The tool rows have a fixed vertical size policy, so stretch factor 1 gives the splitter all
  // the height the rows leave.
  layout->addWidget(TrackSplitter, 1);

  auto* clips = new QHBoxLayout;
  AnimButton = SpeedButton("AnimButton", QStringLiteral("Animation"), true);
  EditAnim = SpeedButton("EditAnim", QStringLiteral("AnimEditor"), true);
  AnimBox = Named(new QComboBox, "AnimBox");
  AnimBox->setMinimumWidth(140);
  LabelTime = Label("LabelTime", QStringLiteral("0.00 sec"));
  ImportAnim = Button("ImportAnim", QStringLiteral("Import Anim"), false);
  ExportAnim = Button("ExportAnim", QStringLiteral("Export Anim"), false);
  // The clip commands wait for a model with clips; "Animation" is offered from the start, and
  // plays while a shown model has them.
  EditAnim->setEnabled(false);
  clips->addWidget(AnimButton);
  clips->addWidget(AnimBox);
  clips->addWidget(LabelTime);
  clips->addWidget(EditAnim);
  clips->addWidget(ImportAnim);
  clips->addWidget(ExportAnim);
  clips->addStretch(1);
  layout->addLayout(clips);

  auto* exchange = new QHBoxLayout;
  ExportZyp3D = Button("ExportZyp3D", QStringLiteral("Export Zyp3D"), false);
  ImportZyp3D = Button("ImportZyp3D", QStringLiteral("Import Zyp3D"), false);
  Export3DS = Button("Export3DS", QStringLiteral("Export 3DS"), false);
  Import3DS = Button("Import3DS", QStringLiteral("Import 3DS"), false);
  for (QPushButton* b : {ExportZyp3D, ImportZyp3D, Export3DS, Import3DS}) exchange->addWidget(b);
  exchange->addStretch(1);
  layout->addLayout(exchange);
  // The exchange object is a child of the page, so it lives as long as the page does.
  modelExchange_ = new TModelExchange(form_, this);
  connect(ExportZyp3D, &QPushButton::clicked, modelExchange_, &TModelExchange::ExportZyp3DClick);
  connect(ImportZyp3D, &QPushButton::clicked, modelExchange_, &TModelExchange::ImportZyp3DClick);
  connect(Export3DS, &QPushButton::clicked, modelExchange_, &TModelExchange::Export3dsClick);
  connect(Import3DS, &QPushButton::clicked, modelExchange_, &TModelExchange::Import3dsClick);

  // The site panel is built hidden with its controls disabled. This page adds it to none of its
  // layouts.
  BuildSitePanel();

  AnimMenu = Named(new QMenu(this), "AnimMenu");
  Copy1 = Item(AnimMenu, "Copy1", QStringLiteral("Copy"));
  Paste1 = Item(AnimMenu, "Paste1", QStringLiteral("Paste"), false);

  AnimTreeMenu = Named(new QMenu(this), "AnimTreeMenu");
  Add1 = Item(AnimTreeMenu, "Add1", QStringLiteral("Add"));
  Delete1 = Item(AnimTreeMenu, "Delete1", QStringLiteral("Delete"));

  DummyMenu = Named(new QMenu(this), "DummyMenu");
  // The caption keeps its trailing space.
  DummySelect = SubMenu(DummyMenu, "DummySelect", QStringLiteral("Select XMesh "));
  DeleteXMesh1 = Item(DummyMenu, "DeleteXMesh1", QStringLiteral("Delete XMesh"));
}

void T3DViewPage::BuildSitePanel() {
  BuildPanel = Named(new QWidget, "BuildPanel");
  auto* form = new QFormLayout(BuildPanel);
  BuildName = Named(new QLineEdit, "BuildName");
  form->addRow(QStringLiteral("Name"), BuildName);
  HaveStar = Named(new QCheckBox(QStringLiteral("Have Star")), "HaveStar");
  form->addRow(HaveStar);
  TypeBox = Named(new QComboBox, "TypeBox");
  // The item index and the number in the text agree for indices 0 to 15. The last item, index 16,
  // reads "-1 - Free".
  TypeBox->addItems({"0 - Tower", "1 - Keep", "2 - Castle", "3 - Citadel", "4 - Wall",
                     "5  - Hospital", "6  - Refinery", "7  - ScienceLab", "8  - Wonder",
                     "9  - Error", "10 - Error", "11 - Error", "12 - Error", "13 - Error",
                     "14 - Stronghold", "15 - Light", "-1 - Free"});
  form->addRow(QStringLiteral("Building type"), TypeBox);
  PlayerIdEdit = Named(new QSpinBox, "PlayerIdEdit");
  // Player ids range from 0 to 4.
  PlayerIdEdit->setRange(0, 4);
  form->addRow(QStringLiteral("PlayerId"), PlayerIdEdit);
  ConnectionsGroup = Named(new QGroupBox(QStringLiteral("Connections")), "ConnectionsGroup");
  auto* links = new QGridLayout(ConnectionsGroup);
  // These object names are used as written; the sixth is "Chlink05".
  const char* names[] = {"ChLink00", "ChLink01", "ChLink02", "ChLink03",
                         "ChLink04", "Chlink05", "ChLink06", "ChLink07"};
  for (int i = 0; i < 8; ++i) {
    ChLinks[static_cast<std::size_t>(i)] = Named(new QCheckBox(QString::number(i)), names[i]);
    // Row i / 4 and column i % 4 put boxes 0–3 in row 0 and boxes 4–7 in row 1. For example, i = 6
    // lands in row 1, column 2. PaintLines then fills column 4 across both rows.
    links->addWidget(ChLinks[static_cast<std::size_t>(i)], i / 4, i % 4);
  }
  PaintLines = Surface("PaintLines", QColor(255, 255, 255));
  PaintLines->setMinimumSize(64, 64);
  links->addWidget(PaintLines, 0, 4, 2, 1);
  form->addRow(ConnectionsGroup);
  auto* buttons = new QHBoxLayout;
  UpdateBuild = Button("UpdateBuild", QStringLiteral("Update"));
  BuildDelete = Button("BuildDelete", QStringLiteral("Delete"));
  buttons->addWidget(UpdateBuild);
  buttons->addWidget(BuildDelete);
  form->addRow(buttons);
  // Every editing control starts disabled. PaintLines stays enabled, but the whole panel is
  // hidden.
  for (QWidget* w : std::initializer_list<QWidget*>{BuildName, HaveStar, TypeBox, PlayerIdEdit,
                                                    ConnectionsGroup, UpdateBuild, BuildDelete})
    w->setEnabled(false);
  BuildPanel->hide();
}

void T3DViewPage::PressSelectTool() {
  SelBut->setChecked(true);
  // Checks the select tool and gives the view the form's cursor number 0.
  OpenGLBox->setCursor(form_.Cursors().CursorFor(0));
}

void T3DViewPage::EnableShowBuild(bool enabled) { ShowBuild->setEnabled(enabled); }

// setChecked emits no clicked signal, so the pages' dummy handler is called directly with the new
// state.
void T3DViewPage::ResetForSelection() {
  ShowDummy->setChecked(false);
  form_.Pages().ShowDummyClick(false);
}

void T3DViewPage::ClearClipBox() {
  AnimBox->clear();
  // The time label goes back to "0.00 sec", built through the same "%.2f sec" format as any other
  // time.
  LabelTime->setText(ToQString(Format("%.2f sec", {0.0})));
}

void T3DViewPage::ShowSceneCommands(XTypes type, const TSceneBuild& scene, bool allLinked) {
  // The animation editor hears of the new scene only when the page has one.
  if (animEditor_) animEditor_->SceneBuilt();
  // 3DS export is offered for these five shape types. Which types take an import is left to
  // Takes3dsImport.
  Export3DS->setEnabled(IsOneOf(type, {XTypes::XShape, XTypes::XPsShape, XTypes::XSkinShape,
                                       XTypes::XCollisionGeometry, XTypes::XBuildingShape}));
  Import3DS->setEnabled(Takes3dsImport(type));
  ExportZyp3D->setEnabled(scene.MeshShown);
  // Zyp3D export needs only a shown mesh. Import also needs every reference linked.
  ImportZyp3D->setEnabled(allLinked && scene.MeshShown);
  ImportAnim->setEnabled(scene.AnimPresent);
  ExportAnim->setEnabled(scene.AnimPresent);
  EditAnim->setEnabled(scene.AnimPresent);
  // The import, export and edit commands for animation and the track panel all follow one flag, so
  // a scene without animation hides the panel.
  TrackPanel1->setVisible(scene.AnimPresent);
}

void T3DViewPage::SetClipNames(const std::vector<std::string>& names) {
  AnimBox->clear();
  for (const std::string& name : names) AnimBox->addItem(ToQString(name));
  // After the refill the first clip is current, or no clip at all (index -1) when the list is
  // empty.
  AnimBox->setCurrentIndex(names.empty() ? -1 : 0);
}

}  // namespace dravik
