#include "app/AppForms.h"

#include "app/AudioPageServices.h"
#include "app/FormZyp.h"
#include "app/View3DServices.h"
#include "app/dialogs/ChgValForm.h"
#include "app/dialogs/CompareTree.h"
#include "app/dialogs/FormAsk.h"
#include "app/dialogs/FormName.h"

namespace dravik {

TAppForms::TAppForms(const QStringList& arguments) : formZyp_(std::make_unique<TFormZyp>()) {
  TFormZyp& window = *formZyp_;
  window.SetPageServices(
      std::make_unique<T3DViewServices>(window, std::make_unique<TAudioPageServices>(window)));
  window.FormCreate(arguments);
  compareTree_ = std::make_unique<TCompareTree>(&window);
  formAsk_ = std::make_unique<TFormAsk>(&window);
  chgValForm_ = std::make_unique<TChgValForm>(&window);
  formName_ = std::make_unique<TFormName>(&window);
  window.DialogForms() = {compareTree_.get(), formAsk_.get(), chgValForm_.get(), formName_.get()};
  window.show();
}

TAppForms::~TAppForms() {
  // The window must not hand out a dialog that is gone.
  formZyp_->DialogForms() = {};
  formName_.reset();
  chgValForm_.reset();
  formAsk_.reset();
  compareTree_.reset();
  formZyp_.reset();
}

}  // namespace dravik
