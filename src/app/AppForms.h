// The forms of the run, made in this order and kept until it ends: the main window and the dialogs
// it shows modally. The application object owns them; the window hands each dialog to the page
// that shows it.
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
  // Makes the five forms, the main window running its start-up with the arguments, and shows the
  // main window.
  explicit TAppForms(const QStringList& arguments);
  // Destroys them, dialogs first.
  ~TAppForms();
  TAppForms(const TAppForms&) = delete;
  TAppForms& operator=(const TAppForms&) = delete;

  TFormZyp& FormZyp() const { return *formZyp_; }
  TCompareTree& CompareTree() const { return *compareTree_; }
  TFormAsk& FormAsk() const { return *formAsk_; }
  TChgValForm& ChgValForm() const { return *chgValForm_; }
  TFormName& FormName() const { return *formName_; }

 private:
  // The dialogs are children of the main window: modal over it, centred on it.
  std::unique_ptr<TFormZyp> formZyp_;
  std::unique_ptr<TCompareTree> compareTree_;
  std::unique_ptr<TFormAsk> formAsk_;
  std::unique_ptr<TChgValForm> chgValForm_;
  std::unique_ptr<TFormName> formName_;
};

}  // namespace dravik
