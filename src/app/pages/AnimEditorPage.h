// The animation editor and the dummy attachments on the 3D page: the clip box and its time label,
// "Import Anim" and "Export Anim", the "AnimEditor" button with the clip-choice dialog, the
// animation tree (TreeView2) with its Add and Delete menus, the track panel's curves, mouse and
// clipboard menu, and the "Dummy" button with its menu, which share TreeView2 with the editor.
//
// The editing itself is the animation core's TAnimEditor (animation/AnimEditor.h); this class owns
// the run's editor, turns the controls' events into its calls and shows what it reports. The 3D
// view's services make it: the scene it edits is the one they built, the clips those of their
// animation state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QAction>
#include <QObject>
#include <QTreeView>

#include "animation/AnimEditor.h"
#include "app/View3DServices.h"

class QMenu;
class QModelIndex;
class QPainter;
class QStandardItem;
class QStandardItemModel;

namespace dravik {

class T3DView;
class T3DViewPage;
class T3DViewServices;
class TFormAsk;
class TFormZyp;

// The program's menu item: the channel an Add or Delete item stands for, or the container a
// mesh-descriptor item attaches.
class TMenuItem : public QAction {
  Q_OBJECT

 public:
  using QAction::QAction;
  TTypeKey TypeKey;
  std::int32_t ContainerIndex = 0;
};

// The tree beside the 3D view: it reports a released mouse button and a double-click once it has
// handled them itself, so a handler may rebuild the tree.
class TAnimTreeView : public QTreeView {
  Q_OBJECT

 public:
  using QTreeView::QTreeView;
  std::function<void()> OnMouseUp;
  std::function<void()> OnDblClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class TAnimEditorPage : public QObject, public IAnimEditorHost, public IViewEditorLink {
  Q_OBJECT

 public:
  // The page's controls exist; the editor works on the animation state and the scene of the
  // services, which outlive it.
  TAnimEditorPage(TFormZyp& form, T3DViewPage& page, T3DViewServices& services);
  ~TAnimEditorPage() override;

  TAnimEditor& Editor() { return *editor_; }
  // What TreeView2 shows: nothing, the animation tree or the dummies.
  enum class TTreeShown { None, Anim, Dummies };
  TTreeShown TreeShown() const { return treeShown_; }
  // The item behind a row of TreeView2; null for none.
  const TAnimTreeItem* ItemAt(const QModelIndex& index) const;

  // ---- Clip box and clip files ----
  // The clip box's choice is shown and played from its start.
  void AnimBoxChange();
  void ExportAnimClick();
  void ImportAnimClick();

  // ---- The editor ----
  void EditAnimClick(bool down);
  // Closes the editor when it is open, as releasing "AnimEditor" does. With `keep` the clips are
  // written into the document when they differ from it; false when that failed (the error has been
  // shown). Without, nothing is written and what the editor changed is dropped.
  bool CloseEditor(bool keep);
  void TreeView2Changing(const QModelIndex& index);
  void TreeView2MouseUp();
  void TreeView2DblClick();
  void AddElement1Click(QObject* sender);
  void DelElement1Click(QObject* sender);
  void TrackPanel1DrawGraph(QPainter& canvas);
  void TrackPanel1ContextPopup();
  void Copy1Click();
  void Paste1Click();

  // ---- Dummy attachments ----
  void ShowDummyClick(bool down);
  void DummyMenuPopup();
  void XMesh11Click(QObject* sender);
  void DeleteXMesh1Click();

  // ---- The node-selection dispatch ----
  // Another node was selected: no curves until a clip is chosen again.
  void ResetGraphDirty();
  // A scene was built: the clip library may have been read again.
  void SceneBuilt();
  // The scene's nodes were freed (another selection, another document), also while the editor
  // is open: nothing may point at them any more, and the panel shows no curves of the clips that
  // went with them.
  void SceneFreed();

  // ---- IAnimEditorHost ----
  TMesh* SceneRoot() override;
  void RepaintView() override;
  void SetLabelTime(const std::string& text) override;
  void AnimTreeChanged() override;
  void TrackMenusChanged() override;
  void SetSelectedId(std::int32_t id) override;
  void SetToolsEnabled(bool enabled, bool release) override;
  void ClearManipulatorHover() override;
  void SetClipBox(const std::vector<std::string>& names, int index) override;
  void LibraryWritten() override;

  // ---- IViewEditorLink, while the editor is open ----
  void ClearEditorSelection() override;
  void ClearSelectedMesh() override;
  std::optional<int> FindSelectedNode(int selectedId) override;
  void RefreshAnimEditor() override;
  void RecordDrag(TNavigationState& state) override;
  bool AnimToolsEnabled() const override;
  void SetAnimToolsEnabled(bool enabled) override;

 private:
  TFormAsk& Ask();
  void Report(const std::exception& e);
  void ShowTree(TTreeShown shown, QMenu* popup);
  void HideTree();
  void FillTree(const TAnimTreeItem& root);
  QStandardItem* NewItem(const TAnimTreeItem& item);
  QMenu* BuildMenu(const TMenuItemDesc& desc, QWidget* parent);
  // The dummy of the selected dummy-tree item, when it is still a node of the shown scene.
  TMesh* SelectedDummy();
  void RefillDummyTree();
  void SetEditorControls(bool editing);
  // The closing half of EditAnimClick; false when writing the library back failed.
  bool LeaveEditor();

  TFormZyp& form_;
  T3DViewPage& page_;
  T3DViewServices& services_;
  std::unique_ptr<TAnimEditor> editor_;
  QStandardItemModel* model_ = nullptr;
  TTreeShown treeShown_ = TTreeShown::None;
  QMenu* treePopup_ = nullptr;            // the tree's pop-up menu, or none
  std::optional<TAnimTreeItem> dummies_;  // the dummy tree's items while it is shown
  QMenu* addMenu_ = nullptr;              // under "Add"
  QMenu* deleteMenu_ = nullptr;           // under "Delete"
  TFormAsk* ownAsk_ = nullptr;            // when the run made no clip-choice dialog
  // Whether "Import Zyp3D" and "Import 3DS" were enabled when the editor opened: a model import
  // builds the scene again from the document, which would drop the editor's clips, so both wait
  // for the editor to close.
  std::optional<std::pair<bool, bool>> importsBeforeEditing_;
};

}  // namespace dravik
