/*
 * Connects the animation controls of the 3D page to a TAnimEditor and to the dummy attachments,
 * translating widget events into editor calls and the editor's host callbacks back into widget
 * changes. The constructor wires the track panel's and the tree's std::function callbacks and the
 * Qt signals. The destructor clears those callbacks again. TreeView2 is shared: treeShown_ decides
 * whether its events reach the editor, and whose pop-up menu it shows. Its model's rows hold raw
 * pointers into a TAnimTreeItem tree, either the editor's or dummies_, so the model is cleared
 * before that tree is replaced or dropped. Opening the editor saves and disables the browsing
 * controls and starts routing view events to this page through SetEditorLink. Closing undoes both
 * and writes the library back only when AnimDirty is set.
 */
#include "app/pages/AnimEditorPage.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>

#include "animation/AnimationState.h"
#include "app/FormZyp.h"
#include "app/NamedControls.h"
#include "app/Resources.h"
#include "app/TextConvert.h"
#include "app/View3DServices.h"
#include "app/WindowMeshHost.h"
#include "app/dialogs/FormAsk.h"
#include "app/pages/StringTablePage.h"
#include "app/pages/View3DPage.h"
#include "app/widgets/TrackPanel.h"
#include "document/UiLinks.h"
#include "scene/ViewNavigation.h"
#include "scenebuild/BuildMesh.h"

namespace dravik {

namespace {

// Model role under which each row stores its TAnimTreeItem's address as a quintptr; NewItem writes
// it and ItemAt reads it back.
constexpr int kItemRole = Qt::UserRole + 1;
// Pixels given to the tree when ShowTree resizes the splitter; the view beside it gets the rest.
constexpr int kTreeWidth = 220;

// Built once on first call and shared by the import and export dialogs.
const std::vector<TFileFilter>& ClipFilter() {
  static const std::vector<TFileFilter> filter{
      {QStringLiteral("Zyp Animate Clip (*.zac)"), QStringLiteral("*.zac")}};
  return filter;
}

// Depth-first search by pointer identity, so it answers whether a stored node pointer still
// belongs to the given tree; a null root gives false.
bool InTree(const TMesh* node, const TMesh* wanted) {
  if (!node) return false;
  if (node == wanted) return true;
  for (const auto& child : node->Children)
    if (InTree(child.get(), wanted)) return true;
  return false;
}

// Only red, green and blue are copied, so the colour is opaque.
QColor ToQColor(TRGB c) { return QColor(c.R, c.G, c.B); }

}  // namespace

using namespace controls;

// ---- The tree view ------------------------------------------------------------------------------

void TAnimTreeView::mouseReleaseEvent(QMouseEvent* event) {
  // The base handler runs first, so the selection and current index are already updated when the
  // callback looks at them.
  QTreeView::mouseReleaseEvent(event);
  if (OnMouseUp) OnMouseUp();
}

// Same order as on release: Qt's own double-click handling finishes before the callback may
// rebuild the tree.
void TAnimTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  if (OnDblClick) OnDblClick();
}

// ---- Life ---------------------------------------------------------------------------------------

TAnimEditorPage::TAnimEditorPage(TFormZyp& form, T3DViewPage& page, T3DViewServices& services)
    : QObject(&page), form_(form), page_(page), services_(services) {
  // The editor gets the animation state, the track panel it draws on, and this page as its host
  // for everything it reports.
  TTrackPanel* panel = page.TrackPanel1;
  TAnimationState& animation = services.Animation();
  editor_ = std::make_unique<TAnimEditor>(animation, *panel, *this);
  // While the editor is open the slider's time is the model's.
  animation.Slider = [panel]() -> std::optional<float> {
    // No time is offered while the panel cannot slide.
    if (!panel->CanSlide()) return std::nullopt;
    return panel->Slider();
  };

  // The animation tree and the dummies share the tree; its events reach the editor only while
  // the editor shows its tree there.
  TAnimTreeView* tree = page.TreeView2;
  // Parented to this page, so Qt deletes the model with it.
  model_ = new QStandardItemModel(this);
  tree->setModel(model_);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // FillTree, HideTree and RefillDummyTree block the selection model's signals, so clearing and
  // refilling the model never reaches TreeView2Changing.
  connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (treeShown_ == TTreeShown::Anim) TreeView2Changing(current);
          });
  tree->OnMouseUp = [this] {
    if (treeShown_ == TTreeShown::Anim) TreeView2MouseUp();
  };
  tree->OnDblClick = [this] {
    if (treeShown_ == TTreeShown::Anim) TreeView2DblClick();
  };
  // treePopup_ is set by ShowTree (AnimTreeMenu for the editor, DummyMenu for the dummies) and
  // nulled by HideTree, so a hidden tree shows no menu.
  connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& where) {
    if (treePopup_) treePopup_->popup(tree->viewport()->mapToGlobal(where));
  });

  // The track panel: the editor works out the picture and the marks before the panel paints.
  panel->OnDrawGraph = [this](QPainter& canvas, const QRect&, float, float) {
    TrackPanel1DrawGraph(canvas);
  };
  panel->OnPaint = [this] {
    // While the editor is open the view timer stands: the model follows the slider from here.
    if (editor_->EditorOpen) RepaintView();
  };
  // Mouse positions arrive as floating-point coordinates; the editor works in whole pixels.
  const auto at = [](const QMouseEvent& e) { return e.position().toPoint(); };
  panel->OnMouseDown = [this, at](QMouseEvent& e) {
    if (e.button() == Qt::LeftButton) editor_->MouseDown(at(e).x(), at(e).y());
  };
  panel->OnMouseMove = [this, at](QMouseEvent& e) { editor_->MouseMove(at(e).x(), at(e).y()); };
  panel->OnMouseUp = [this](QMouseEvent& e) {
    if (e.button() == Qt::LeftButton) editor_->MouseUp();
  };
  panel->OnDblClick = [this, at](QMouseEvent& e) {
    if (e.button() == Qt::LeftButton) editor_->DblClick(at(e).x(), at(e).y());
  };
  // A resize changes the panel's layout, so the curves are computed again for it.
  panel->OnResize = [this] { editor_->RefreshGraph(); };
  // A cursor the form has not loaded gives no override, leaving the panel with its own cursor.
  panel->CursorFor = [this](int cursor) -> std::optional<QCursor> {
    if (!form_.Cursors().Loaded(cursor)) return std::nullopt;
    return form_.Cursors().CursorFor(cursor);
  };
  panel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(panel, &QWidget::customContextMenuRequested, this,
          [this, panel](const QPoint& where) { page_.AnimMenu->popup(panel->mapToGlobal(where)); });
  // Copy and Paste are enabled just before the menu opens, from the clipboard as it is at that
  // moment.
  connect(page.AnimMenu, &QMenu::aboutToShow, this, [this] { TrackPanel1ContextPopup(); });
  connect(page.Copy1, &QAction::triggered, this, [this] { Copy1Click(); });
  connect(page.Paste1, &QAction::triggered, this, [this] { Paste1Click(); });

  // The clip box changes by the user's choice only; the program refills it quietly.
  connect(page.AnimBox, &QComboBox::activated, this, [this] { AnimBoxChange(); });
  connect(page.ExportAnim, &QPushButton::clicked, this, [this] { ExportAnimClick(); });
  connect(page.ImportAnim, &QPushButton::clicked, this, [this] { ImportAnimClick(); });
  connect(page.EditAnim, &QToolButton::clicked, this, [this](bool down) { EditAnimClick(down); });

  connect(page.ShowDummy, &QToolButton::clicked, this, [this](bool down) {
    if (page_.EditAnim->isChecked()) {
      // The tree is the editor's: the button stays as it was, and so does everything else.
      const QSignalBlocker quiet(page_.ShowDummy);
      page_.ShowDummy->setChecked(!down);
      return;
    }
    ShowDummyClick(down);
  });
  connect(page.DummyMenu, &QMenu::aboutToShow, this, [this] { DummyMenuPopup(); });
  connect(page.DeleteXMesh1, &QAction::triggered, this, [this] { DeleteXMesh1Click(); });
}

// Qt connections made with this as context die with the object, but the std::function members
// below are plain fields of other objects and must be emptied by hand.
TAnimEditorPage::~TAnimEditorPage() {
  // The controls outlive the page: what they call back into goes with it.
  services_.Animation().Slider = nullptr;
  TTrackPanel* panel = page_.TrackPanel1;
  panel->OnDrawGraph = nullptr;
  panel->OnPaint = nullptr;
  panel->OnMouseDown = nullptr;
  panel->OnMouseMove = nullptr;
  panel->OnMouseUp = nullptr;
  panel->OnDblClick = nullptr;
  panel->OnResize = nullptr;
  page_.TreeView2->OnMouseUp = nullptr;
  page_.TreeView2->OnDblClick = nullptr;
}

// The run's shared dialog wins; otherwise one is made on first need, parented to the form so Qt
// deletes it, and reused afterwards.
TFormAsk& TAnimEditorPage::Ask() {
  if (TFormAsk* run = form_.DialogForms().FormAsk) return *run;
  if (!ownAsk_) ownAsk_ = new TFormAsk(&form_);
  return *ownAsk_;
}

// Every exception caught on this page is shown the same way: its what() text in an error message
// box.
void TAnimEditorPage::Report(const std::exception& e) {
  form_.Message(ToQString(e.what()), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
}

// ---- The tree -----------------------------------------------------------------------------------

const TAnimTreeItem* TAnimEditorPage::ItemAt(const QModelIndex& index) const {
  // Indices from another model are refused, since only this model's rows carry kItemRole.
  if (!index.isValid() || index.model() != model_) return nullptr;
  return reinterpret_cast<const TAnimTreeItem*>(index.data(kItemRole).value<quintptr>());
}

// Builds the row and all its descendants recursively. Each row points at the item it was made
// from, so that item tree must outlive the rows or the model must be cleared first.
QStandardItem* TAnimEditorPage::NewItem(const TAnimTreeItem& item) {
  auto* row = new QStandardItem(TreeImage(item.ImageIndex), ToQString(item.Caption));
  row->setEditable(false);
  row->setData(QVariant::fromValue(reinterpret_cast<quintptr>(&item)), kItemRole);
  for (const TAnimTreeItem& child : item.Items) row->appendRow(NewItem(child));
  return row;
}

// The model always ends with a single top row, the given root. The signal blocker keeps the clear
// and the new current row from reaching TreeView2Changing.
void TAnimEditorPage::FillTree(const TAnimTreeItem& root) {
  const QSignalBlocker quiet(page_.TreeView2->selectionModel());
  model_->clear();
  model_->appendRow(NewItem(root));
  page_.TreeView2->expandAll();
}

// The tree keeps whatever rows it has; callers fill it afterwards.
void TAnimEditorPage::ShowTree(TTreeShown shown, QMenu* popup) {
  treeShown_ = shown;
  treePopup_ = popup;
  TAnimTreeView* tree = page_.TreeView2;
  tree->show();
  const int total = page_.Splitter1->width();
  // The tree gets a fixed width and the view the remainder, never less than 1. Example: an
  // 800-pixel splitter gives {220, 580}; a 200-pixel one gives {220, 1}.
  page_.Splitter1->setSizes({kTreeWidth, std::max(total - kTreeWidth, 1)});
}

// The routing is switched off before the widget hides, so no late event reaches the editor or the
// dummy handlers.
void TAnimEditorPage::HideTree() {
  treeShown_ = TTreeShown::None;
  treePopup_ = nullptr;
  page_.TreeView2->hide();
  // Its items point into trees that are about to go.
  const QSignalBlocker quiet(page_.TreeView2->selectionModel());
  model_->clear();
}

// ---- Clip box and clip files --------------------------------------------------------------------

void TAnimEditorPage::AnimBoxChange() { editor_->ChooseClip(page_.AnimBox->currentIndex()); }

// Without a current clip there is nothing to save. The proposed name is derived from the open
// document's file name and the clip's name.
void TAnimEditorPage::ExportAnimClick() {
  const TAnimClip* clip = services_.Animation().CurrentClip();
  if (!clip) return;
  const QString proposed =
      DecodeFileName(AnimExportFileName(EncodeFileName(form_.OpenDialogFileName), clip->Name));
  const QString file = form_.Dialogs().SaveFile(&form_, ClipFilter(), proposed);
  // An empty name means the dialog was cancelled.
  if (file.isEmpty()) return;
  try {
    clip->SaveToFile(EncodeFileName(file));
  } catch (const std::exception& e) {
    Report(e);
  }
}

// Cancelling the dialog leaves the pending string-table edits untouched.
void TAnimEditorPage::ImportAnimClick() {
  int filter = 1;
  const QString file = form_.Dialogs().OpenFile(&form_, ClipFilter(), filter, QString());
  if (file.isEmpty()) return;
  // Edits waiting in the string table go in first: writing the library adds strings, and the
  // refresh after it fills the table from the document.
  form_.StringTablePage().ApplyPendingStrings();
  try {
    editor_->ImportClip(EncodeFileName(file));
  } catch (const std::exception& e) {
    Report(e);
  }
}

// ---- Opening and closing the editor -------------------------------------------------------------

void TAnimEditorPage::SetEditorControls(bool editing) {
  T3DViewPage& p = page_;
  if (editing) {
    p.RotateBut->setChecked(false);
    p.RotateBut->setEnabled(false);
    // The saved states are taken only when none are held, so opening twice without closing keeps
    // the states from before the first opening, not the disabled ones.
    if (!importsBeforeEditing_)
      importsBeforeEditing_ = {p.ImportZyp3D->isEnabled(), p.Import3DS->isEnabled()};
    p.ImportZyp3D->setEnabled(false);
    p.Import3DS->setEnabled(false);
  } else {
    // On closing, "ShowBuild" becomes available again only for a QB document, and the view timer
    // stopped by EditAnimClick runs again.
    p.ShowBuild->setEnabled(form_.Doc().IsQB());
    form_.SetViewTimerRunning(true);
    p.RotateBut->setEnabled(true);
    if (importsBeforeEditing_) {
      p.ImportZyp3D->setEnabled(importsBeforeEditing_->first);
      p.Import3DS->setEnabled(importsBeforeEditing_->second);
      importsBeforeEditing_.reset();
    }
  }
  form_.ShowBrowsingControls(!editing);
  for (QWidget* w :
       std::initializer_list<QWidget*>{p.AnimBox, p.AnimButton, p.ImportAnim, p.ExportAnim})
    w->setEnabled(!editing);
  // Opening only disables the tools; closing lets them up as well.
  SetToolsEnabled(false, !editing);
}

// Called with down = false, the method only closes the editor through LeaveEditor.
void TAnimEditorPage::EditAnimClick(bool down) {
  if (down) {
    // Edits waiting in the string table go in before the editor hides it: closing the editor
    // writes the library, which adds strings, and fills the table from the document.
    form_.StringTablePage().ApplyPendingStrings();
    page_.ShowBuild->setChecked(false);
    page_.ShowBuild->setEnabled(false);
    page_.BuildPanel->hide();
    form_.SetViewTimerRunning(false);
    TFormAsk& ask = Ask();
    // The dialog's result picks how the editor opens, and the name typed in Edit1 is read whatever
    // that result was.
    const int result = ask.exec();
    const std::string name = FromQString(ask.Edit1->text());
    try {
      // When OpenEditor throws, the error is shown and the steps below still run, so the page is
      // always in its editing state after a press.
      editor_->OpenEditor(EditChoiceFromResult(result), name);
    } catch (const std::exception& e) {
      Report(e);
    }
    // The view's picks and drags reach the editor while it is open.
    services_.SetEditorLink(this);
    SetEditorControls(true);
    ShowTree(TTreeShown::Anim, page_.AnimTreeMenu);
    FillTree(editor_->Tree());
    return;
  }
  LeaveEditor();
}

// The link and the controls are reset before CloseEditor runs, so the page is back in browsing
// even when writing the library throws.
bool TAnimEditorPage::LeaveEditor() {
  services_.SetEditorLink(nullptr);
  SetEditorControls(false);
  HideTree();
  try {
    editor_->CloseEditor();
  } catch (const std::exception& e) {
    Report(e);
    return false;
  }
  return true;
}

// Returns true without touching anything when the editor is already closed.
bool TAnimEditorPage::CloseEditor(bool keep) {
  if (!editor_->EditorOpen) return true;
  // Closing writes the library back exactly when it is marked changed.
  editor_->AnimDirty = keep && editor_->ChangedFromDocument();
  // setChecked emits no clicked signal, so EditAnimClick is not re-entered; LeaveEditor is called
  // directly instead.
  page_.EditAnim->setChecked(false);
  return LeaveEditor();
}

// ---- The animation tree and its menus -----------------------------------------------------------

void TAnimEditorPage::TreeView2Changing(const QModelIndex& index) {
  if (const TAnimTreeItem* item = ItemAt(index)) editor_->TreeChanging(*item);
}

void TAnimEditorPage::TreeView2MouseUp() { editor_->TreeMouseUp(); }

void TAnimEditorPage::TreeView2DblClick() { editor_->TreeDblClick(); }

// Empty descriptions give a null menu, so setMenu later removes the button's menu. Entries with
// children become submenus, built recursively.
QMenu* TAnimEditorPage::BuildMenu(const TMenuItemDesc& desc, QWidget* parent) {
  if (desc.Items.empty()) return nullptr;
  auto* menu = new QMenu(Caption(ToQString(desc.Caption)), parent);
  for (const TMenuItemDesc& child : desc.Items) {
    if (!child.Items.empty()) {
      menu->addMenu(BuildMenu(child, menu));
      continue;
    }
    auto* item = new TMenuItem(Caption(ToQString(child.Caption)), menu);
    item->TypeKey = child.TypeKey;
    item->ContainerIndex = child.ContainerIndex;
    const TMenuAction action = child.Action;
    // Each leaf gets its own lambda that knows its action and passes the item itself to the form's
    // handler as the sender. Actions other than AddTrack and DeleteTrack do nothing here.
    connect(item, &QAction::triggered, this, [this, item, action] {
      if (action == TMenuAction::AddTrack && form_.AddElementEvent) form_.AddElementEvent(item);
      if (action == TMenuAction::DeleteTrack && form_.DelElementEvent) form_.DelElementEvent(item);
    });
    menu->addAction(item);
  }
  return menu;
}

void TAnimEditorPage::TrackMenusChanged() {
  // The old menus may hold the item being handled: they go once its signal is done.
  QMenu* oldAdd = std::exchange(addMenu_, BuildMenu(editor_->Menus().Add, &page_));
  QMenu* oldDelete = std::exchange(deleteMenu_, BuildMenu(editor_->Menus().Delete, &page_));
  page_.Add1->setMenu(addMenu_);
  page_.Delete1->setMenu(deleteMenu_);
  if (oldAdd) oldAdd->deleteLater();
  if (oldDelete) oldDelete->deleteLater();
}

// A sender that is not a TMenuItem is ignored.
void TAnimEditorPage::AddElement1Click(QObject* sender) {
  if (auto* item = qobject_cast<TMenuItem*>(sender)) editor_->AddElement(item->TypeKey);
}

void TAnimEditorPage::DelElement1Click(QObject* sender) {
  if (auto* item = qobject_cast<TMenuItem*>(sender)) editor_->DelElement(item->TypeKey);
}

// ---- The track panel ----------------------------------------------------------------------------

void TAnimEditorPage::TrackPanel1DrawGraph(QPainter& canvas) {
  // Each segment is one cubic Bézier from P0 to P1 with control points C1 and C2, in panel pixels.
  const TGraphPicture& picture = editor_->GraphFor(page_.TrackPanel1->Layout());
  canvas.setBrush(Qt::NoBrush);
  for (const TGraphCurve& curve : picture.Curves) {
    canvas.setPen(QPen(ToQColor(curve.Pen), 1));
    for (const TCurveSegment& s : curve.Segments) {
      QPainterPath path(QPointF(s.P0.X, s.P0.Y));
      path.cubicTo(QPointF(s.C1.X, s.C1.Y), QPointF(s.C2.X, s.C2.Y), QPointF(s.P1.X, s.P1.Y));
      canvas.drawPath(path);
    }
    // Marks are filled rectangles sized by edge differences; Left 10, Right 14, Top 5, Bottom 9
    // gives a 4x4 square at (10, 5).
    for (const TKeyMark& mark : curve.Marks)
      canvas.fillRect(QRect(mark.Rect.Left, mark.Rect.Top, mark.Rect.Right - mark.Rect.Left,
                            mark.Rect.Bottom - mark.Rect.Top),
                      ToQColor(mark.Fill));
  }
}

// The editor gets the clipboard text when there is some, or none otherwise, and decides from that
// whether Copy and Paste make sense.
void TAnimEditorPage::TrackPanel1ContextPopup() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  std::optional<std::string> text;
  if (data && data->hasText()) text = FromQString(data->text());
  const TAnimContextMenu menu =
      editor_->ContextPopup(text ? std::optional<std::string_view>(*text) : std::nullopt);
  page_.Copy1->setEnabled(menu.CopyEnabled);
  page_.Paste1->setEnabled(menu.PasteEnabled);
}

// Nothing is placed on the clipboard when the editor has nothing to copy.
void TAnimEditorPage::Copy1Click() {
  if (std::optional<std::string> text = editor_->CopyText())
    QGuiApplication::clipboard()->setText(ToQString(*text));
}

// Without text on the clipboard nothing happens; a paste that returns a message shows it as an
// error.
void TAnimEditorPage::Paste1Click() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  if (const TPasteResult r = editor_->Paste(FromQString(data->text())); !r.Message.empty())
    form_.Message(ToQString(r.Message), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
}

// ---- Dummy attachments --------------------------------------------------------------------------

void TAnimEditorPage::ShowDummyClick(bool down) {
  if (page_.EditAnim->isChecked()) return;
  if (!down) {
    // HideTree clears the model before dummies_ goes, since the model's rows point into it.
    HideTree();
    dummies_.reset();
    return;
  }
  // Only the top level of the mesh-descriptor description becomes actions in DummySelect. clear()
  // deletes the actions the menu owns, including the previous press's ones.
  TMenuItemDesc menu;
  BuildMeshDescMenu(menu, form_.Doc().Containers);
  QMenu* select = page_.DummySelect;
  select->clear();
  for (const TMenuItemDesc& desc : menu.Items) {
    auto* item = new TMenuItem(Caption(ToQString(desc.Caption)), select);
    item->ContainerIndex = desc.ContainerIndex;
    connect(item, &QAction::triggered, this, [this, item] {
      if (form_.XMeshEvent) form_.XMeshEvent(item);
    });
    select->addAction(item);
  }
  ShowTree(TTreeShown::Dummies, page_.DummyMenu);
  RefillDummyTree();
}

// The model is cleared before dummies_ is replaced, because its rows still point at the old items.
// With no dummy tree the view stays empty.
void TAnimEditorPage::RefillDummyTree() {
  const QSignalBlocker quiet(page_.TreeView2->selectionModel());
  model_->clear();
  dummies_ = BuildDummyTree(SceneRoot());
  if (dummies_) FillTree(*dummies_);
}

// Gives null unless the dummy tree is shown and its current row carries a mesh.
TMesh* TAnimEditorPage::SelectedDummy() {
  if (treeShown_ != TTreeShown::Dummies) return nullptr;
  const TAnimTreeItem* item = ItemAt(page_.TreeView2->currentIndex());
  // A scene built since the tree was filled has freed the nodes of the one before.
  if (!item || !item->Mesh || !InTree(SceneRoot(), item->Mesh)) return nullptr;
  return item->Mesh;
}

// The editor's core decides from the selected dummy (or null) which entries are usable.
void TAnimEditorPage::DummyMenuPopup() {
  const TDummyMenuState state = DummyMenuState(SelectedDummy());
  page_.DummySelect->menuAction()->setEnabled(state.SelectEnabled);
  page_.DeleteXMesh1->setEnabled(state.DeleteEnabled);
}

// All three checks must pass: the sender is a menu item, a dummy is selected, and a scene is
// shown.
void TAnimEditorPage::XMesh11Click(QObject* sender) {
  auto* item = qobject_cast<TMenuItem*>(sender);
  TMesh* dummy = SelectedDummy();
  if (!item || !dummy || !services_.Scene()) return;
  TZyp& doc = form_.Doc();
  const std::int32_t index = item->ContainerIndex;
  // The stored index is range-checked against the document's containers as they are now.
  TContainer* container =
      index >= 0 && index < doc.Containers.Count() ? doc.Containers.Get(index) : nullptr;
  // The menu was filled when "Dummy" went down; the document may have changed since.
  if (!container || container->Type != XTypes::XMeshDescriptor) return;

  TSceneRoot& scene = *services_.Scene();
  std::unique_ptr<TMesh>& slot = DummyAttachSlot(*dummy, scene);
  // What the attached mesh's drawing leaves out joins the shown model's notes.
  TWindowMeshHost& host = services_.MeshHost();
  T3DView* view = services_.View();
  TTextureUploads unused;
  // Without a view the uploads go into a local queue that is dropped when the method returns.
  TTextureUploads& textures = view ? view->TextureQueue() : unused;
  // The attached mesh may be a model with clips of its own; the shown model keeps its clips.
  page_.ClipComboRefill = false;
  try {
    // The builder writes its result into the dummy's attachment slot, replacing what was attached
    // there.
    TMeshBuilder builder(doc, scene, host, textures, &services_.Animation(), SceneByteBudget(doc));
    builder.BuildMesh(container, slot);
  } catch (const std::exception& e) {
    Report(e);
  }
  // Since the catch block does not rethrow, the flag is set back whether or not the build failed.
  page_.ClipComboRefill = true;
  services_.ShowSceneNotes();
  if (view) view->UploadQueuedTextures();
  // The build adds nodes under the dummy, so the tree and the view are refreshed. Both also run
  // after a failed build.
  RefillDummyTree();
  RepaintView();
}

// Takes off the meshes attached to the selected dummy, then refreshes the tree and the view.
void TAnimEditorPage::DeleteXMesh1Click() {
  TMesh* dummy = SelectedDummy();
  if (!dummy || !services_.Scene()) return;
  DetachDummyMeshes(*dummy, *services_.Scene());
  RefillDummyTree();
  RepaintView();
}

// ---- The node-selection dispatch ----------------------------------------------------------------

void TAnimEditorPage::ResetGraphDirty() {
  editor_->ResetGraphDirty();
  page_.TrackPanel1->update();
}

void TAnimEditorPage::SceneBuilt() { editor_->LibraryChanged(); }

// The graph is always reset; selection state is cleared only when a mesh was selected, and the
// editor's tree and graph are rebuilt only when it is open.
void TAnimEditorPage::SceneFreed() {
  TAnimEditor& editor = *editor_;
  // The clips went with the scene: the panel shows no curves of them.
  ResetGraphDirty();
  if (!editor.SelectedMesh) return;
  editor.SelectedMesh = nullptr;
  editor.SelectedKey = nullptr;
  editor.SelectedKeyType = 0;
  editor.AnimToolsEnabled = false;
  SetSelectedId(0);
  if (!editor.EditorOpen) return;
  // The editor goes back to every node's channels, as a double-click on the clip does.
  editor.BuildAnimClipTree();
  editor.UpdateGraph();
  SetToolsEnabled(false, true);
}

// ---- What the editor tells the window -----------------------------------------------------------

TMesh* TAnimEditorPage::SceneRoot() {
  return services_.Scene() ? services_.Scene()->Mesh() : nullptr;
}

// Does nothing without a view.
void TAnimEditorPage::RepaintView() {
  if (T3DView* view = services_.View()) view->Repaint();
}

void TAnimEditorPage::SetLabelTime(const std::string& text) {
  page_.LabelTime->setText(ToQString(text));
}

// The new tree is shown only while TreeView2 belongs to the editor; otherwise the dummies stay.
void TAnimEditorPage::AnimTreeChanged() {
  if (treeShown_ == TTreeShown::Anim) FillTree(editor_->Tree());
}

void TAnimEditorPage::SetSelectedId(std::int32_t id) { services_.SetSelectedId(id); }

void TAnimEditorPage::SetToolsEnabled(bool enabled, bool release) {
  services_.SetTransformToolsEnabled(enabled, release);
}

// Clears all three hover flags, so no manipulator stays highlighted.
void TAnimEditorPage::ClearManipulatorHover() {
  TNavigationState& state = services_.ViewState();
  state.MoveHover = state.RotateHover = state.ScaleHover = false;
}

// ---- The view's link to the editor --------------------------------------------------------------

void TAnimEditorPage::ClearEditorSelection() {
  editor_->SelectedMesh = nullptr;
  editor_->SelectedKey = nullptr;
  editor_->SelectedKeyType = 0;
}

void TAnimEditorPage::ClearSelectedMesh() { editor_->SelectedMesh = nullptr; }

// The editor maps the view's selected id to its own node, or to none.
std::optional<int> TAnimEditorPage::FindSelectedNode(int selectedId) {
  return editor_->SelectViewNode(selectedId);
}

// Rebuilds the clip tree and the graph only while the editor is open.
void TAnimEditorPage::RefreshAnimEditor() {
  if (!editor_->EditorOpen) return;
  editor_->BuildAnimClipTree();
  editor_->UpdateGraph();
}

// Drags reach the editor only while it is open.
void TAnimEditorPage::RecordDrag(TNavigationState& state) {
  if (editor_->EditorOpen) editor_->RecordDrag(state);
}

bool TAnimEditorPage::AnimToolsEnabled() const { return editor_->AnimToolsEnabled; }

void TAnimEditorPage::SetAnimToolsEnabled(bool enabled) { editor_->AnimToolsEnabled = enabled; }

// Signals are blocked so the clear and the refill report no index changes; only a later user
// choice emits activated.
void TAnimEditorPage::SetClipBox(const std::vector<std::string>& names, int index) {
  const QSignalBlocker quiet(page_.AnimBox);
  page_.AnimBox->clear();
  for (const std::string& name : names) page_.AnimBox->addItem(ToQString(name));
  page_.AnimBox->setCurrentIndex(index);
}

// After the library is written into the document, the form refreshes its trees.
void TAnimEditorPage::LibraryWritten() { form_.RefreshTrees(true, true); }

}  // namespace dravik
