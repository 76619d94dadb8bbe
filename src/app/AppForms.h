// The forms of the run, made by the main routine in this order and kept until it ends: the main
// window and the dialogs it shows modally.
#pragma once

#include <QStringList>

namespace dravik {

class TFormZyp;
class TCompareTree;
class TFormAsk;
class TChgValForm;
class TFormName;

extern TFormZyp* FormZyp;
extern TCompareTree* CompareTree;
extern TFormAsk* FormAsk;
extern TChgValForm* ChgValForm;
extern TFormName* FormName;

// Creates the five forms (the main window running its start-up with the arguments) and shows the
// main window.
void CreateForms(const QStringList& arguments);
// Destroys them, dialogs first.
void DestroyForms();

}  // namespace dravik
