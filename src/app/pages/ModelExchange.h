// The model exchange of the 3D page: the shown model out to a Zyp3D or a 3DS file, and such a file
// back into the containers behind it. The model library does the work and reports refusals to the
// window; the handlers show the dialogs, hand over the chosen names and then show what the
// write-back rewrote. A command that cannot run says so, naming the container, and never ends
// without a word.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QObject>

#include "models/Zyp3DFile.h"

class QTreeWidget;

namespace dravik {

class TCompareTree;
class TContainer;
class TFormZyp;
class TZyp;

class TModelExchange : public QObject {
  Q_OBJECT

 public:
  TModelExchange(TFormZyp& form, QObject* parent);

  void ExportZyp3DClick();
  void ImportZyp3DClick();
  void Export3dsClick();
  void Import3dsClick();

  // The comparison dialog of the run (the one the main routine made, else the page's own).
  TCompareTree* CompareDialog();

 private:
  TContainer* SelectedContainer() const;
  // The shown root node; none, after saying so by name, when the selection shows no model.
  const TMesh* ModelToExport();

  TFormZyp& form_;
  TCompareTree* ownCompareTree_ = nullptr;
};

// The body versions of a document's containers at one moment, to tell afterwards which bodies a
// command rewrote.
class TBodyVersions {
 public:
  explicit TBodyVersions(const TZyp& doc);
  // The containers whose bodies changed since, in slot order.
  std::vector<TContainer*> Changed(const TZyp& doc) const;

 private:
  std::vector<std::pair<const TContainer*, std::uint32_t>> versions_;
};

// After a command rewrote bodies without adding or removing containers: the class-tree nodes of
// every rewritten container are rebuilt in place (which enables saving) and the hex view shows the
// new bytes. Nothing happens when no body changed.
void ShowRewrittenBodies(TFormZyp& form, const TBodyVersions& before);

// A tree widget showing a tree of the comparison, every node expanded.
void FillLabelTree(QTreeWidget& tree, const TLabelForest& labels);

}  // namespace dravik
