// The audio page's paint box: paints the waveform picture the audio page draws, and reports
// clicks and size changes so the page can seek and size its waveform. Qt double-buffers the
// painting, so the play cursor moving every timer tick does not flicker.
#pragma once

#include <QWidget>

#include "sound/AudioPage.h"

namespace dravik {

class TWaveBox : public QWidget {
  Q_OBJECT

 public:
  explicit TWaveBox(QWidget* parent = nullptr);

  // The picture shown from now on; the box repaints.
  void SetPicture(TWavePicture picture);
  const TWavePicture& Picture() const { return picture_; }

  // Paints a picture as the box shows it; the part the picture does not cover stays as it is.
  static void PaintPicture(QPainter& painter, const TWavePicture& picture);

 signals:
  void Clicked(int x);  // the clicked column
  void Resized(int width, int height);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TWavePicture picture_;
};

}  // namespace dravik
