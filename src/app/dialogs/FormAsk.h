// The clip-choice dialog of the animation editor: edit the current clip, clone it or start a new one.
// Its controls and behaviour arrive with the commands that use it; the form exists for the whole
// run from start-up on, as the main routine creates it.
#pragma once

#include <QDialog>

namespace dravik {

class TFormAsk : public QDialog {
  Q_OBJECT

 public:
  explicit TFormAsk(QWidget* parent = nullptr);
};

}  // namespace dravik
