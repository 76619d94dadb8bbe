// The forms of the run, kept until it ends: the main window and the dialogs it shows modally. The
// window is made and shown at once; each dialog the first time a page asks for it, since none is
// seen before a command shows it. The application object owns them; the window hands each dialog
// to the page that shows it.
#pragma once

#include <memory>

#include <QStringList>

namespace dravik {

class TFormZyp;
class TCompareTree;
class TFormAsk;
class TChgValForm;
class TFormName;

class TAppForms {
 public:
  // Makes the main window, which runs its start-up with the arguments, hands it the dialogs to
  // make when they are first needed, and shows it.
  explicit TAppForms(const QStringList& arguments);
  // Destroys them, dialogs first.
  ~TAppForms();
  TAppForms(const TAppForms&) = delete;
  TAppForms& operator=(const TAppForms&) = delete;

  TFormZyp& FormZyp() const { return *formZyp_; }
  // The dialogs, each made when it is first asked for.
  TCompareTree& CompareTree();
  TFormAsk& FormAsk();
  TChgValForm& ChgValForm();
  TFormName& FormName();

 private:
  // The dialogs are children of the main window: modal over it, centred on it.
  std::unique_ptr<TFormZyp> formZyp_;
  std::unique_ptr<TCompareTree> compareTree_;
  std::unique_ptr<TFormAsk> formAsk_;
  std::unique_ptr<TChgValForm> chgValForm_;
  std::unique_ptr<TFormName> formName_;
};

}  // namespace dravik
