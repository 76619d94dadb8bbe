#include "app/View3DServices.h"

#include <QToolButton>

#include "app/FormZyp.h"
#include "app/Resources.h"
#include "app/pages/View3DPage.h"
#include "app/widgets/OpenGLBox.h"
#include "document/UiLinks.h"

namespace dravik {

T3DViewServices::T3DViewServices(TFormZyp& form, std::unique_ptr<IPageServices> next)
    : form_(form),
      next_(std::move(next)),
      box_(qobject_cast<TOpenGLBox*>(form.View3DPage().OpenGLBox)),
      host_(form, [this]() -> TViewCamera& { return ViewCamera(); }) {
  if (!box_) return;
  view_ = std::make_unique<T3DView>(*box_);
  view_->FrameInputs = [this] { return ReadButtons(); };
  view_->ShowError = [this](const std::string& message) {
    form_.Dialogs().Message(&form_, QString::fromUtf8(message.c_str()),
                            QString::fromLatin1(kCaptionError), TMessageIcon::Error);
  };
}

TViewCamera& T3DViewServices::ViewCamera() {
  return view_ ? view_->State().ViewCamera : camera_;
}
TViewCamera& T3DViewServices::HomeCamera() {
  return view_ ? view_->State().HomeCamera : homeCamera_;
}

T3DViewServices::~T3DViewServices() = default;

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

void T3DViewServices::Timer1Tick() {
  if (view_ && form_.isActiveWindow()) view_->Repaint();
  next_->Timer1Tick();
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
  in.MoveToolDown = f.MoveBut->isChecked();
  in.RotateToolDown = f.RotatBut->isChecked();
  in.ScaleToolDown = f.ScaleBut->isChecked();
  in.OrbitToolDown = f.RotBut->isChecked();
  if (f.PreviousToolButton == f.MoveBut) in.PreviousTool = ManipMove;
  if (f.PreviousToolButton == f.RotatBut) in.PreviousTool = ManipRotate;
  if (f.PreviousToolButton == f.ScaleBut) in.PreviousTool = ManipScale;
  return in;
}

// ---- The scene ----------------------------------------------------------------------------------

void T3DViewServices::DocumentOpened() {
  FreeScene();
  if (view_) view_->ClearTextures();
  next_->DocumentOpened();
}

void T3DViewServices::FreeScene() {
  if (scene_) scene_->Clear();
  if (view_) {
    TMeshDraw& meshes = view_->Meshes();
    meshes.State().SelectedMesh = nullptr;
    meshes.AnimPresent = false;
    view_->Repaint();
  }
}

bool T3DViewServices::DrawFailed() const {
  return view_ && view_->Meshes().State().DrawFailed;
}

TSceneBuild T3DViewServices::BuildMesh(TContainer& container) {
  TZyp& doc = form_.Doc();
  if (!scene_) scene_ = std::make_unique<TSceneRoot>(&doc.Containers);
  TTextureUploads unused;
  TTextureUploads& textures = view_ ? view_->TextureQueue() : unused;
  host_.Forget();
  const TMeshBuild built = dravik::BuildMesh(doc, *scene_, host_, textures, container);
  if (view_) {
    TMeshDraw& meshes = view_->Meshes();
    meshes.SetRoot(scene_.get());
    meshes.AnimPresent = built.AnimPresent;
    meshes.DummyIcon = NodeIcons[0];
    view_->UploadQueuedTextures();
    view_->Repaint();
  }
  if (!built.Error.empty())
    form_.Dialogs().Message(&form_, QString::fromUtf8(built.Error.c_str()),
                            QString::fromLatin1(kCaptionError), TMessageIcon::Error);

  TSceneBuild out;
  out.HasScene = built.HasScene;
  out.SceneChildren = built.SceneChildren;
  out.ImageShown = built.ImageShown;
  out.Image = host_.Image();
  out.MeshShown = built.MeshShown;
  out.AnimPresent = built.AnimPresent;
  const TVec3 lo = built.BoundsMin, hi = built.BoundsMax;
  out.WorldBounds.Min[0] = lo.x, out.WorldBounds.Min[1] = lo.y, out.WorldBounds.Min[2] = lo.z;
  out.WorldBounds.Max[0] = hi.x, out.WorldBounds.Max[1] = hi.y, out.WorldBounds.Max[2] = hi.z;
  return out;
}

void T3DViewServices::ResetModelView() {
  if (view_) view_->ResetModelView();
}

void T3DViewServices::FrameScene(const TBounds& bounds, bool editionQB) {
  TViewCamera& camera = ViewCamera();
  camera = FrameCamera(camera, bounds, editionQB);
  HomeCamera() = camera;
  if (view_) view_->Repaint();
}

}  // namespace dravik
