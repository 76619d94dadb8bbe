/*
 * Builds the main window with its page services (the 3D view services wrapping the audio ones),
 * runs its start-up and shows it. It also gives the window's dialog slots makers that create each
 * dialog, as a child of the window, on first request. The destructor empties those slots, then
 * destroys the dialogs before the window.
 */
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
  TDialogForms& dialogs = window.DialogForms();
  // Each maker captures this and calls a lazy accessor below, so a page asking the window for a
  // dialog creates it at that moment.
  dialogs.CompareTree.SetMaker([this] { return &CompareTree(); });
  dialogs.FormAsk.SetMaker([this] { return &FormAsk(); });
  dialogs.ChgValForm.SetMaker([this] { return &ChgValForm(); });
  dialogs.FormName.SetMaker([this] { return &FormName(); });
  window.show();
}

namespace {
// A dialog of the main window, made the first time it is asked for.
template <typename T>
T& MadeOnce(std::unique_ptr<T>& dialog, TFormZyp& window) {
  // Later calls return the same dialog.
  if (!dialog) dialog = std::make_unique<T>(&window);
  return *dialog;
}
}  // namespace

TCompareTree& TAppForms::CompareTree() { return MadeOnce(compareTree_, *formZyp_); }
TFormAsk& TAppForms::FormAsk() { return MadeOnce(formAsk_, *formZyp_); }
TChgValForm& TAppForms::ChgValForm() { return MadeOnce(chgValForm_, *formZyp_); }
TFormName& TAppForms::FormName() { return MadeOnce(formName_, *formZyp_); }

TAppForms::~TAppForms() {
  // The window must not hand out a dialog that is gone.
  formZyp_->DialogForms() = {};
  // Dialogs go before the window; as its Qt children they would otherwise be deleted by the window
  // while these pointers still held them.
  formName_.reset();
  chgValForm_.reset();
  formAsk_.reset();
  compareTree_.reset();
  formZyp_.reset();
}

}  // namespace dravik
