#include "app/AppForms.h"

#include "app/AudioPageServices.h"
#include "app/FormZyp.h"
#include "app/View3DServices.h"
#include "app/dialogs/ChgValForm.h"
#include "app/dialogs/CompareTree.h"
#include "app/dialogs/FormAsk.h"
#include "app/dialogs/FormName.h"

namespace dravik {

TFormZyp* FormZyp = nullptr;
TCompareTree* CompareTree = nullptr;
TFormAsk* FormAsk = nullptr;
TChgValForm* ChgValForm = nullptr;
TFormName* FormName = nullptr;

void CreateForms(const QStringList& arguments) {
  FormZyp = new TFormZyp;
  FormZyp->SetPageServices(std::make_unique<T3DViewServices>(
      *FormZyp, std::make_unique<TAudioPageServices>(*FormZyp)));
  FormZyp->FormCreate(arguments);
  // The dialogs belong to the main window: modal over it, centred on it.
  CompareTree = new TCompareTree(FormZyp);
  FormAsk = new TFormAsk(FormZyp);
  ChgValForm = new TChgValForm(FormZyp);
  FormName = new TFormName(FormZyp);
  FormZyp->show();
}

void DestroyForms() {
  delete FormZyp;  // and with it the dialogs it owns
  FormZyp = nullptr;
  CompareTree = nullptr;
  FormAsk = nullptr;
  ChgValForm = nullptr;
  FormName = nullptr;
}

}  // namespace dravik
