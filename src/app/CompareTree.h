// The tree-comparison dialog: shows an imported model's structure beside the selected container's before the geometry is written back.
// Its controls and behaviour arrive with the commands that use it; the form exists for the whole
// run from start-up on, as the main routine creates it.
#pragma once

#include <QDialog>

namespace dravik {

class TCompareTree : public QDialog {
  Q_OBJECT

 public:
  explicit TCompareTree(QWidget* parent = nullptr);
};

}  // namespace dravik
