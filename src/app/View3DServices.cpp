#include "app/View3DServices.h"

#include <QToolButton>

#include "app/FormZyp.h"
#include "app/pages/View3DPage.h"
#include "app/widgets/OpenGLBox.h"
#include "document/UiLinks.h"

namespace dravik {

T3DViewServices::T3DViewServices(TFormZyp& form, std::unique_ptr<IPageServices> next)
    : form_(form), next_(std::move(next)),
      box_(qobject_cast<TOpenGLBox*>(form.View3DPage().OpenGLBox)) {
  if (!box_) return;
  view_ = std::make_unique<T3DView>(*box_);
  view_->FrameInputs = [this] { return ReadButtons(); };
  view_->ShowError = [this](const std::string& message) {
    form_.Dialogs().Message(&form_, QString::fromUtf8(message.c_str()),
                            QString::fromLatin1(kCaptionError), TMessageIcon::Error);
  };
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
  in.MoveToolDown = f.MoveBut->isChecked();
  in.RotateToolDown = f.RotatBut->isChecked();
  in.ScaleToolDown = f.ScaleBut->isChecked();
  in.OrbitToolDown = f.RotBut->isChecked();
  if (f.PreviousToolButton == f.MoveBut) in.PreviousTool = ManipMove;
  if (f.PreviousToolButton == f.RotatBut) in.PreviousTool = ManipRotate;
  if (f.PreviousToolButton == f.ScaleBut) in.PreviousTool = ManipScale;
  return in;
}

}  // namespace dravik
