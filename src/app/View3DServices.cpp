/*
 * Joins the 3D view page's widgets to the view, its navigator and the animation editor, and passes
 * the page's calls along a chain of services. A T3DView is made only when the page holds a
 * TOpenGLBox; a TViewNavigator turns mouse, wheel and key input into tool and camera changes, and
 * the animation editor page works on this object's animation state. Input from the box goes to the
 * navigator, and SyncToolBar then copies the navigator's tool state back to the buttons and the
 * cursor. Several calls do their own part and then hand on to next_. It also builds the mesh scene
 * of a chosen container and edits the building sites shown in the trees' place.
 */
#include "app/View3DServices.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringList>
#include <QToolButton>

#include "app/FormZyp.h"
#include "app/Resources.h"
#include "app/TextConvert.h"
#include "app/pages/AnimEditorPage.h"
#include "app/pages/View3DPage.h"
#include "app/widgets/OpenGLBox.h"
#include "document/UiLinks.h"

namespace dravik {

namespace {

// The desktop the drags wrap the pointer in: every screen's, in the pointer's coordinates.
TScreenRect Desktop() {
  // The virtual geometry of the primary screen spans every screen of its virtual desktop; without
  // a screen the default rectangle is returned.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect r = screen->virtualGeometry();
  return {r.left(), r.top(), r.width(), r.height()};
}

TScreenPoint ScreenPoint(const QPointF& p) {
  // Rounded to the nearest pixel, halves away from zero: 10.5 gives 11, -0.5 gives -1.
  return {static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
}

TNavKey NavKey(const QKeyEvent& e) {
  // Keypad digits are tested first: keypad 4 gives Numpad4, while 4 on the digit row reaches the
  // letter switch and gives Other.
  if (e.modifiers() & Qt::KeypadModifier) {
    switch (e.key()) {
      case Qt::Key_1: return TNavKey::Numpad1;
      case Qt::Key_2: return TNavKey::Numpad2;
      case Qt::Key_3: return TNavKey::Numpad3;
      case Qt::Key_4: return TNavKey::Numpad4;
      case Qt::Key_5: return TNavKey::Numpad5;
      case Qt::Key_6: return TNavKey::Numpad6;
      case Qt::Key_7: return TNavKey::Numpad7;
      case Qt::Key_8: return TNavKey::Numpad8;
      case Qt::Key_9: return TNavKey::Numpad9;
      default: return TNavKey::Other;
    }
  }
  switch (e.key()) {
    case Qt::Key_C: return TNavKey::C;
    case Qt::Key_Q: return TNavKey::Q;
    case Qt::Key_W: return TNavKey::W;
    case Qt::Key_E: return TNavKey::E;
    case Qt::Key_R: return TNavKey::R;
    case Qt::Key_X: return TNavKey::X;
    case Qt::Key_S: return TNavKey::S;
    default: return TNavKey::Other;
  }
}

}  // namespace

// The tool buttons' hints in the status bar and the connection picture's paint.
class T3DViewServices::TEventFilter : public QObject {
 public:
  // The filter is owned by the services it points back to, so the reference lasts as long as the
  // filter does.
  explicit TEventFilter(T3DViewServices& owner) : owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    return owner_.FilterEvent(watched, event);
  }

 private:
  T3DViewServices& owner_;
};

T3DViewServices::T3DViewServices(TFormZyp& form, std::unique_ptr<IPageServices> next)
    : form_(form), next_(std::move(next)), trees_(form.TreesPanel()),
      box_(qobject_cast<TOpenGLBox*>(form.View3DPage().OpenGLBox)),
      host_(form, [this]() -> TViewCamera& { return ViewCamera(); }),
      receiver_(std::make_unique<QObject>()), filter_(std::make_unique<TEventFilter>(*this)) {
  // Without a TOpenGLBox no view is made: the view's calls here do nothing, and the navigator and
  // the selection work on noView_.
  if (box_) {
    view_ = std::make_unique<T3DView>(*box_, animation_);
    view_->FrameInputs = [this] { return ReadButtons(); };
    view_->ShowError = [this](const std::string& message) {
      form_.Message(QString::fromUtf8(message.c_str()), QString::fromLatin1(kCaptionError),
                    TMessageIcon::Error);
    };
  }
  // Made after view_, so the state it is given is the view's own whenever there is a view.
  navigator_ = std::make_unique<TViewNavigator>(ViewState(), static_cast<INavigationHost&>(*this),
                                                Desktop());
  // Beside the node's text; a long line is cut rather than widening the window (its tip holds it
  // whole).
  sceneNotes_ = new QLabel;
  sceneNotes_->setObjectName(QStringLiteral("SceneNotes"));
  sceneNotes_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  form_.statusBar()->addPermanentWidget(sceneNotes_, 1);
  // ConnectControls fills toolButtons_, which SyncToolBar reads.
  ConnectControls();
  SyncToolBar();
  // The editor works on these services' animation state and scene, so it is made with them.
  T3DViewPage& page = form_.View3DPage();
  animEditor_ = new TAnimEditorPage(form_, page, *this);
  page.animEditor_ = animEditor_;
}

T3DViewServices::~T3DViewServices() {
  T3DViewPage& page = form_.View3DPage();
  // Cleared only when the page still points to this editor.
  if (page.animEditor_ == animEditor_) page.animEditor_ = nullptr;
  delete animEditor_;
  // The controls outlive these services: nothing of theirs may reach them any more.
  for (QToolButton* b : toolButtons_)
    if (b) b->removeEventFilter(filter_.get());
  if (page.PaintLines) page.PaintLines->removeEventFilter(filter_.get());
}

TViewState& T3DViewServices::ViewState() { return view_ ? view_->State() : noView_; }

// ---- Controls -----------------------------------------------------------------------------------

void T3DViewServices::ConnectControls() {
  T3DViewPage& page = form_.View3DPage();
  // receiver_ is the context of every connection below, so all of them end when it is destroyed
  // along with these services.
  QObject* r = receiver_.get();
  // The order must follow TToolButton: button i is clicked as static_cast<TToolButton>(i).
  toolButtons_ = {
      page.ZoomBut,        page.PanBut,         page.RotBut,         page.PerspBut,
      page.DollyBut,       page.CentrBut,       page.SelBut,         page.MoveBut,
      page.RotatBut,       page.ScaleBut,       page.AxisButtons[0], page.AxisButtons[1],
      page.AxisButtons[2], page.AxisButtons[3], page.AxisButtons[4], page.AxisButtons[5]};
  for (int i = 0; i < kToolButtonCount; ++i) {
    QToolButton* b = toolButtons_[static_cast<std::size_t>(i)];
    const auto tool = static_cast<TToolButton>(i);
    QObject::connect(b, &QToolButton::clicked, r, [this, tool] { ToolButClick(tool); });
  }
  // The navigation tools name themselves in the status bar.
  for (int i = 0; i <= static_cast<int>(TToolButton::DollyBut); ++i)
    toolButtons_[static_cast<std::size_t>(i)]->installEventFilter(filter_.get());

  QObject::connect(page.DrawBones, &QToolButton::toggled, r, [this] { RepaintNow(); });
  // The view draws only when its picture can change: each button it reads asks for a frame.
  for (QToolButton* b :
       {page.DrawBoxes, page.ShowDummy, page.AnimButton, page.EditAnim, page.RotateBut})
    QObject::connect(b, &QToolButton::toggled, r, [this] { Repaint(); });
  // Pictures that move with time tick the view timer.
  for (QToolButton* b : {page.AnimButton, page.RotateBut})
    QObject::connect(b, &QToolButton::toggled, r, [this](bool down) {
      if (down) StartViewTimer();
    });
  QObject::connect(page.AnimBox, &QComboBox::activated, r, [this] { StartViewTimer(); });
  QObject::connect(page.ShowBuild, &QToolButton::toggled, r,
                   [this](bool down) { ShowBuildClick(down); });
  QObject::connect(page.UpdateBuild, &QPushButton::clicked, r, [this] { UpdateBuildClick(); });
  QObject::connect(page.BuildDelete, &QPushButton::clicked, r, [this] { BuildDeleteClick(); });
  // The lambda captures the page, not this; each tick repaints the connection picture at once.
  for (QCheckBox* link : page.ChLinks)
    QObject::connect(link, &QCheckBox::toggled, r, [&page] { page.PaintLines->update(); });
  page.PaintLines->installEventFilter(filter_.get());

  // Without a box there is nothing to take mouse, wheel or key input from.
  if (!box_) return;
  QObject::connect(box_, &TOpenGLBox::MouseDown, r,
                   [this](QMouseEvent* e) { OpenGLBoxMouseDown(e); });
  QObject::connect(box_, &TOpenGLBox::MouseMove, r,
                   [this](QMouseEvent* e) { OpenGLBoxMouseMove(e); });
  QObject::connect(box_, &TOpenGLBox::MouseUp, r, [this](QMouseEvent* e) { OpenGLBoxMouseUp(e); });
  QObject::connect(box_, &TOpenGLBox::KeyDown, r, [this](QKeyEvent* e) { OpenGLBoxKeyDown(e); });
  QObject::connect(box_, &TOpenGLBox::MouseWheel, r, [this](int angleDelta, bool* handled) {
    OpenGLBoxMouseWheel(angleDelta, handled);
  });
}

void T3DViewServices::SyncToolBar() {
  for (int i = 0; i < kToolButtonCount; ++i) {
    QToolButton* b = toolButtons_[static_cast<std::size_t>(i)];
    if (!b) continue;
    const auto tool = static_cast<TToolButton>(i);
    // Only checkable buttons take the navigator's down state; every button takes its enabled
    // state.
    if (b->isCheckable()) b->setChecked(navigator_->Down(tool));
    b->setEnabled(navigator_->Enabled(tool));
  }
  // The tool mode is the navigation's; the cursor only shows it.
  const int cursor = navigator_->Cursor();
  // shownCursor_ keeps setCursor from being called on every mouse event when the tool has not
  // changed.
  if (cursor != shownCursor_ && box_) {
    box_->setCursor(form_.Cursors().CursorFor(cursor));
    shownCursor_ = cursor;
  }
}

bool T3DViewServices::FilterEvent(QObject* watched, QEvent* event) {
  T3DViewPage& page = form_.View3DPage();
  // Returning true stops the widget's own paint: PaintConnections draws all of the picture.
  if (watched == page.PaintLines && event->type() == QEvent::Paint) {
    PaintConnections();
    return true;
  }
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    // Any watched tool button shows its tip on entering and on each move over it; returning false
    // lets the event reach the button.
    if (auto* b = qobject_cast<QToolButton*>(watched))
      form_.SetStatusText(0, FromQString(b->toolTip()));
  }
  return false;
}

TFrameInputs T3DViewServices::ReadButtons() const {
  const T3DViewPage& f = form_.View3DPage();
  TFrameInputs in;
  in.AnimEditDown = f.EditAnim->isChecked();
  in.ShowBuildDown = f.ShowBuild->isChecked();
  in.DrawBonesDown = f.DrawBones->isChecked();
  in.AnimPlayDown = f.AnimButton->isChecked();
  in.DrawBoxesDown = f.DrawBoxes->isChecked();
  in.ShowDummyDown = f.ShowDummy->isChecked();
  // The transform and orbit tools are the navigator's state, not the buttons'.
  const TManipTools tools = navigator_->FrameTools();
  in.MoveToolDown = tools.MoveDown;
  in.RotateToolDown = tools.RotateDown;
  in.ScaleToolDown = tools.ScaleDown;
  in.OrbitToolDown = tools.OrbitDown;
  in.PreviousTool = tools.Previous;
  return in;
}

void T3DViewServices::SetSelectedId(int id) {
  ViewState().SelectedId = id;
  Repaint();
}

void T3DViewServices::SetTransformToolsEnabled(bool enabled, bool release) {
  // With release, a transform tool that is down is given up for the Select tool before the three
  // are disabled, so no disabled tool stays chosen.
  if (release) {
    for (TToolButton b : {TToolButton::MoveBut, TToolButton::RotatBut, TToolButton::ScaleBut})
      if (navigator_->Down(b)) navigator_->ChooseSelectTool();
  }
  for (TToolButton b : {TToolButton::MoveBut, TToolButton::RotatBut, TToolButton::ScaleBut})
    navigator_->SetEnabled(b, enabled);
  SyncToolBar();
}

bool T3DViewServices::AnimPresent() const { return animation_.AnimPresent; }

// ---- The view's own -----------------------------------------------------------------------------

void T3DViewServices::SetFontListBase(int base) {
  if (box_) box_->FontListBase = base;
}
void T3DViewServices::InitGL() {
  if (view_) view_->InitGL();
}
void T3DViewServices::InitGLState() {
  if (view_) view_->InitGLState();
}
void T3DViewServices::BuildDisplayLists() {
  if (view_) view_->BuildDisplayLists();
}

bool T3DViewServices::PictureMovesWithTime() {
  // Auto-rotation always moves; a clip moves only when the model has animation, the Animation
  // button is down and a clip is chosen.
  if (AutoRotateOn()) return true;
  return AnimPresent() && form_.View3DPage().AnimButton->isChecked() &&
         animation_.CurrentClip() != nullptr;
}

bool T3DViewServices::Timer1Tick() {
  // Read before the rotation and the clock advance, so it reflects the state this tick began with.
  const bool moves = PictureMovesWithTime();
  navigator_->AdvanceAutoRotation();
  if (AnimPresent()) animation_.Clock.Update();
  // Everything else that changes the picture asks for its own frame; an idle view draws none.
  if (view_ && form_.isActiveWindow() && moves) view_->Repaint();
  // True when this picture moves or when the next service's own tick reports true.
  const bool before = next_->Timer1Tick();
  return moves || before;
}

void T3DViewServices::SetViewTimerStart(std::function<void()> start) {
  startViewTimer_ = std::move(start);
  // The next service's requests go through StartViewTimer as well, so viewTimerHeld_ holds them
  // back too.
  next_->SetViewTimerStart([this] { StartViewTimer(); });
}

void T3DViewServices::StartViewTimer() {
  // Does nothing while viewTimerHeld_ is set or before a starter has been given.
  if (!viewTimerHeld_ && startViewTimer_) startViewTimer_();
}

// ---- The view's handlers ------------------------------------------------------------------------

TMouseInput T3DViewServices::MouseInput(const QMouseEvent* event) {
  TMouseInput in;
  // button() is the button that changed in this event and buttons() those held; a move changes
  // none, so Button keeps its default.
  switch (event->button()) {
    case Qt::LeftButton: in.Button = TMouseButton::Left; break;
    case Qt::MiddleButton: in.Button = TMouseButton::Middle; break;
    case Qt::RightButton: in.Button = TMouseButton::Right; break;
    default: break;
  }
  in.LeftHeld = (event->buttons() & Qt::LeftButton) != 0;
  in.MiddleHeld = (event->buttons() & Qt::MiddleButton) != 0;
  in.Ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
  in.Shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  // The frame and the pick work in device pixels.
  const qreal dpr = box_ ? box_->devicePixelRatioF() : 1.0;
  // At a ratio of 1.5 a point 10.4 logical pixels in becomes floor(15.6) = 15.
  in.X = static_cast<int>(std::floor(event->position().x() * dpr));
  in.Y = static_cast<int>(std::floor(event->position().y() * dpr));
  // pointer_ keeps the last global position, in the coordinates Desktop() gives.
  pointer_ = ScreenPoint(event->globalPosition());
  return in;
}

void T3DViewServices::OpenGLBoxMouseDown(QMouseEvent* event) {
  navigator_->MouseDown(MouseInput(event));
  SyncToolBar();
}

void T3DViewServices::OpenGLBoxMouseMove(QMouseEvent* event) {
  navigator_->MouseMove(MouseInput(event));
  SyncToolBar();
}

void T3DViewServices::OpenGLBoxMouseUp(QMouseEvent* event) {
  navigator_->MouseUp(MouseInput(event));
  SyncToolBar();
}

void T3DViewServices::OpenGLBoxKeyDown(QKeyEvent* event) {
  navigator_->KeyDown(NavKey(*event));
  SyncToolBar();
}

void T3DViewServices::OpenGLBoxMouseWheel(int angleDelta, bool* handled) {
  navigator_->Wheel(angleDelta);
  // The wheel is always reported as handled, whatever the navigator did with it.
  if (handled) *handled = true;
}

void T3DViewServices::ToolButClick(TToolButton button) {
  navigator_->ChooseTool(button);
  SyncToolBar();
}

// ---- The navigation's host ----------------------------------------------------------------------

bool T3DViewServices::ViewHasFocus() const { return box_ && box_->OnOpenGL(); }
bool T3DViewServices::AnimEditorOn() const { return form_.View3DPage().EditAnim->isChecked(); }
bool T3DViewServices::BuildViewOn() const { return form_.View3DPage().ShowBuild->isChecked(); }
bool T3DViewServices::AutoRotateOn() const { return form_.View3DPage().RotateBut->isChecked(); }
bool T3DViewServices::HasScene() const { return scene_ && scene_->Mesh(); }

void T3DViewServices::SetCursorPos(TScreenPoint pos) {
  pointer_ = pos;
  // Stored as well as set, so pointer_ matches where the pointer was put.
  QCursor::setPos(pos.X, pos.Y);
}

// 0 when there is no view.
std::uint32_t T3DViewServices::PickAt(int x, int y) { return view_ ? view_->PickAt(x, y) : 0; }

void T3DViewServices::Repaint() {
  if (view_) view_->Repaint();
}

void T3DViewServices::RepaintNow() {
  if (box_) box_->repaint();
}

void T3DViewServices::EvaluateDrag() {
  if (view_) view_->EvaluateFrame();
}

void T3DViewServices::ShowCaptionInStatus() {
  form_.SetStatusText(0, FromQString(form_.windowTitle()));
}

void T3DViewServices::ClearEditorSelection() {
  if (editor_) editor_->ClearEditorSelection();
}

void T3DViewServices::ClearSelectedMesh() {
  if (editor_) editor_->ClearSelectedMesh();
}

std::optional<int> T3DViewServices::FindSelectedNode(int selectedId) {
  if (editor_) return editor_->FindSelectedNode(selectedId);
  // Without an editor the node is looked up by index in the scene's mesh; no scene, no mesh or no
  // such node gives nullopt.
  TMesh* node = scene_ && scene_->Mesh() ? scene_->Mesh()->FindByIndex(selectedId) : nullptr;
  if (!node) return std::nullopt;
  return node->TransformKind;
}

void T3DViewServices::RefreshAnimEditor() {
  if (editor_) editor_->RefreshAnimEditor();
}

void T3DViewServices::RecordDrag(TNavigationState& state) {
  if (editor_) editor_->RecordDrag(state);
}

bool T3DViewServices::AnimToolsEnabled() const { return editor_ && editor_->AnimToolsEnabled(); }

void T3DViewServices::SetAnimToolsEnabled(bool enabled) {
  if (editor_) editor_->SetAnimToolsEnabled(enabled);
}

TQBBuilds* T3DViewServices::BuildSites() { return &form_.Doc().QBBuilds; }

// ---- The scene ----------------------------------------------------------------------------------

void T3DViewServices::DocumentOpened() {
  // FreeScene runs first, clearing the scene and the animation state before the new document's
  // fields are set.
  FreeScene();
  // A new document starts with its trees shown: "QB Build" may not even be offered for it, and
  // then nothing would bring the trees back.
  form_.View3DPage().ShowBuild->setChecked(false);
  // An id of the old document would select nothing or the wrong node in the new one.
  ViewState().SelectedId = 0;
  // The arrays of the scene freed belonged to the document that is gone: their memory goes too.
  if (scene_) scene_->ReleaseSpareArrays();
  if (view_) {
    // A drawing failure stops the drawing of the document it happened in, not of the next one.
    view_->Meshes().State().DrawFailed = false;
    view_->ClearTextures();
    // The document is made at start-up, after these services; its sites stay where they are.
    view_->Meshes().Sites = &form_.Doc().QBBuilds;
  }
  next_->DocumentOpened();
}

void T3DViewServices::FreeScene() {
  if (scene_) scene_->Clear();
  host_.Forget();
  ShowSceneNotes();
  // The clips belong to the model freed; a build that shows one reads its library again.
  animation_.Clips.Clear();
  animEditor_->SceneFreed();
  // AnimPresent goes false with the clips, so PictureMovesWithTime stops treating the freed model
  // as animated.
  animation_.AnimPresent = false;
  if (view_) view_->Repaint();
}

bool T3DViewServices::DrawFailed() const { return view_ && view_->Meshes().State().DrawFailed; }

TSceneBuild T3DViewServices::BuildMesh(TContainer& container) {
  TZyp& doc = form_.Doc();
  // The scene root is made on the first build and kept; it is given the document's containers.
  if (!scene_) scene_ = std::make_unique<TSceneRoot>(&doc.Containers);
  TTextureUploads unused;
  // Without a view the uploads go to a local queue that is dropped on return.
  TTextureUploads& textures = view_ ? view_->TextureQueue() : unused;
  // Forgotten before the build, so the image and notes host_ gives out afterwards come from this
  // build.
  host_.Forget();
  // A collision mesh's reader frames the camera it is given on the mesh alone. The window frames
  // the whole scene after the build, or keeps the user's camera on a rebuilt model, and a build
  // that fails leaves the camera where it was.
  const TViewCamera camera = ViewCamera();
  const TMeshBuild built = dravik::BuildMesh(doc, *scene_, host_, textures, container, &animation_);
  ViewCamera() = camera;
  animation_.AnimPresent = built.AnimPresent;
  if (view_) {
    TMeshDraw& meshes = view_->Meshes();
    meshes.SetRoot(scene_.get());
    // The Dummy icon is the first of the marker icons.
    meshes.DummyIcon = form_.NodeIcons()[0].data();
    // Textures the build queued are uploaded before the repaint that draws them.
    view_->UploadQueuedTextures();
    view_->Repaint();
  }
  if (!built.Error.empty())
    form_.Message(QString::fromUtf8(built.Error.c_str()), QString::fromLatin1(kCaptionError),
                  TMessageIcon::Error);
  // The damage was named when the document was opened: choosing the model again shows what can be
  // drawn of it, with a line in the status bar instead of another box.
  ShowSceneNotes();

  TSceneBuild out;
  out.HasScene = built.HasScene;
  out.SceneChildren = built.SceneChildren;
  out.ImageShown = built.ImageShown;
  out.Image = host_.Image();
  out.MeshShown = built.MeshShown;
  out.AnimPresent = built.AnimPresent;
  out.Failed = built.Failed;
  // The bounds are copied from x, y and z fields into the slots 0, 1 and 2.
  const TVec3 lo = built.BoundsMin, hi = built.BoundsMax;
  out.WorldBounds.Min[0] = lo.x, out.WorldBounds.Min[1] = lo.y, out.WorldBounds.Min[2] = lo.z;
  out.WorldBounds.Max[0] = hi.x, out.WorldBounds.Max[1] = hi.y, out.WorldBounds.Max[2] = hi.z;
  return out;
}

void T3DViewServices::ShowSceneNotes() {
  QStringList notes;
  for (const std::string& note : host_.LeftOut()) notes << ToQString(note);
  // Two notes a and b show as "a; b" in the label and on two lines in its tip.
  sceneNotes_->setText(notes.join(QStringLiteral("; ")));
  sceneNotes_->setToolTip(notes.join(QLatin1Char('\n')));
}

void T3DViewServices::ResetModelView() {
  if (view_) view_->ResetModelView();
}

void T3DViewServices::FrameScene(const TBounds& bounds, bool editionQB) {
  TViewCamera& camera = ViewCamera();
  camera = FrameCamera(camera, bounds, editionQB);
  // The framed camera also becomes the home camera.
  HomeCamera() = camera;
  if (view_) view_->Repaint();
}

void T3DViewServices::FrameRebuiltScene(const TBounds& before, const TBounds& after,
                                        bool editionQB) {
  TViewState& state = ViewState();
  const TViewCamera framed = FrameCamera(state.ViewCamera, after, editionQB);
  // The user's camera stays when CameraKeepsRebuiltScene accepts it for the view's size; the home
  // camera becomes the framed one either way.
  if (!CameraKeepsRebuiltScene(before, after, state.ViewCamera, state.ViewWidth, state.ViewHeight))
    state.ViewCamera = framed;
  state.HomeCamera = framed;
  if (view_) view_->Repaint();
}

// ---- The building-site view ---------------------------------------------------------------------

void T3DViewServices::ShowBuildClick(bool down) {
  T3DViewPage& page = form_.View3DPage();
  // The site panel stands in the trees' place.
  trees_.setVisible(!down);
  page.BuildPanel->setVisible(down);
  if (down) {
    ShowBuildSite();
  } else {
    // Closing the site view tells the navigator, syncs the buttons, then stores the sites that
    // changed.
    navigator_->BuildViewClosed();
    SyncToolBar();
    form_.StoreChangedSites();
  }
  RepaintNow();
}

void T3DViewServices::ShowBuildSite() {
  T3DViewPage& page = form_.View3DPage();
  // SitePanelFor decides from the sites and the selection whether the panel is enabled and what it
  // shows.
  const TSitePanelView shown = dravik::SitePanelFor(form_.Doc().QBBuilds, ViewState().SelectedId);
  for (QWidget* w : std::initializer_list<QWidget*>{page.BuildName, page.HaveStar, page.TypeBox,
                                                    page.PlayerIdEdit, page.ConnectionsGroup,
                                                    page.UpdateBuild, page.BuildDelete})
    w->setEnabled(shown.Enabled);
  // A disabled panel keeps its old values, and shownSite_ stays as it was.
  if (!shown.Enabled) return;
  const TSiteControls& c = shown.Controls;
  page.BuildName->setText(ToQString(c.Name));
  page.HaveStar->setChecked(c.HaveStar);
  page.TypeBox->setCurrentIndex(c.TypeIndex);
  page.PlayerIdEdit->setValue(static_cast<int>(std::lround(c.PlayerId)));
  for (std::size_t i = 0; i < page.ChLinks.size(); ++i)
    page.ChLinks[i]->setChecked((c.Connections & (1u << i)) != 0);
  // shownSite_ is what UpdateBuildClick compares the edited values with.
  shownSite_ = c;
}

void T3DViewServices::UpdateBuildClick() {
  const T3DViewPage& page = form_.View3DPage();
  TSiteControls now;
  now.Name = FromQString(page.BuildName->text());
  now.HaveStar = page.HaveStar->isChecked();
  now.TypeIndex = page.TypeBox->currentIndex();
  now.PlayerId = page.PlayerIdEdit->value();
  for (std::size_t i = 0; i < page.ChLinks.size(); ++i)
    if (page.ChLinks[i]->isChecked()) now.Connections |= static_cast<std::uint8_t>(1u << i);
  // shownSite_ moves on only when the update is taken; otherwise the next press compares with the
  // same values.
  if (dravik::UpdateSelectedSite(form_.Doc().QBBuilds, ViewState().SelectedId, shownSite_, now)) {
    shownSite_ = now;
    RepaintNow();
  }
}

void T3DViewServices::BuildDeleteClick() {
  TQBBuilds& builds = form_.Doc().QBBuilds;
  const int selected = ViewState().SelectedId;
  if (!dravik::DeleteSelectedSite(builds, selected)) return;
  // The site that moved into the freed place is the selection now. After the last one nothing is
  // selected: the Move tool goes, as after a click on empty space.
  if (selected > static_cast<int>(builds.Sites.size())) {
    if (navigator_->Down(TToolButton::MoveBut)) navigator_->ChooseSelectTool();
    navigator_->SetEnabled(TToolButton::MoveBut, false);
    SyncToolBar();
  }
  ShowBuildSite();
  RepaintNow();
}

void T3DViewServices::PaintConnections() {
  const T3DViewPage& page = form_.View3DPage();
  QWidget* picture = page.PaintLines;
  std::uint8_t connections = 0;
  // Built from the boxes, not from the stored site, so the picture follows edits not yet applied.
  for (std::size_t i = 0; i < page.ChLinks.size(); ++i)
    if (page.ChLinks[i]->isChecked()) connections |= static_cast<std::uint8_t>(1u << i);
  QPainter painter(picture);
  // The background is filled first, since the widget's own paint is blocked by the filter.
  painter.fillRect(picture->rect(), picture->palette().color(QPalette::Window));
  painter.setPen(Qt::black);
  for (const TPanelLine& l : ConnectionLines(picture->width(), picture->height(), connections))
    painter.drawLine(l.X0, l.Y0, l.X1, l.Y1);
}

// ---- Leaving the document -----------------------------------------------------------------------

bool T3DViewServices::AnimEditorChanged() const {
  return animEditor_->Editor().ChangedFromDocument();
}

bool T3DViewServices::CloseAnimEditor(bool keep) { return animEditor_->CloseEditor(keep); }

// ---- The animation editor and the dummies -------------------------------------------------------

void T3DViewServices::ShowDummyClick(bool down) {
  // Each of these editor calls goes to this page's editor first and then on to next_.
  animEditor_->ShowDummyClick(down);
  next_->ShowDummyClick(down);
}

void T3DViewServices::ResetGraphDirty() {
  animEditor_->ResetGraphDirty();
  next_->ResetGraphDirty();
}

void T3DViewServices::AnimBoxChange() {
  animEditor_->AnimBoxChange();
  // A model shown with the "Animation" button down plays its clip at once.
  if (PictureMovesWithTime()) StartViewTimer();
  next_->AnimBoxChange();
}

void T3DViewServices::AddElement(QObject* sender) {
  animEditor_->AddElement1Click(sender);
  next_->AddElement(sender);
}

void T3DViewServices::DelElement(QObject* sender) {
  animEditor_->DelElement1Click(sender);
  next_->DelElement(sender);
}

void T3DViewServices::AttachMesh(QObject* sender) {
  animEditor_->XMesh11Click(sender);
  next_->AttachMesh(sender);
}

}  // namespace dravik
