// The scroll box of the Image View page. It lets the window place the image after every resize,
// once the box has laid out its own viewport and scroll bars, so the window's placement is the
// one that stays.
#pragma once

#include <functional>

#include <QScrollArea>

namespace dravik {

class TImageScrollBox : public QScrollArea {
 public:
  std::function<void()> OnResize;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    if (OnResize) OnResize();
  }
};

}  // namespace dravik
