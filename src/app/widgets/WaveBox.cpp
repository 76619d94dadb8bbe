#include "app/widgets/WaveBox.h"

#include <cstdlib>

#include <QFont>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "app/TextConvert.h"

namespace dravik {

namespace {

QColor Colour(std::uint32_t rgb) {
  return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF));
}

// The picture's lines leave out their end point, as a pen does; QPainter paints both ends, so
// the end is pulled back by one pixel along the line's longer axis.
void PaintLine(QPainter& painter, const TWaveLine& l) {
  const int dx = l.X2 - l.X1, dy = l.Y2 - l.Y1;
  if (dx == 0 && dy == 0) return;
  const auto step = [](int d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); };
  int x2 = l.X2, y2 = l.Y2;
  if (std::abs(dy) >= std::abs(dx)) y2 -= step(dy);
  else x2 -= step(dx);
  painter.setPen(QPen(Colour(l.Color), 1));
  painter.drawLine(l.X1, l.Y1, x2, y2);
}

}  // namespace

TWaveBox::TWaveBox(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted from the picture; nothing behind needs drawing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void TWaveBox::SetPicture(TWavePicture picture) {
  picture_ = std::move(picture);
  update();
}

void TWaveBox::PaintPicture(QPainter& painter, const TWavePicture& picture) {
  painter.fillRect(0, 0, picture.Width, picture.Height, Colour(picture.Background));
  for (const TWaveLine& l : picture.Lines) PaintLine(painter, l);
  QFont font = painter.font();
  for (const TWaveText& t : picture.Texts) {
    font.setBold(t.Bold);
    painter.setFont(font);
    painter.setPen(Colour(t.Color));
    painter.drawText(QRect(t.X, t.Y, 1000, 100), Qt::AlignLeft | Qt::AlignTop, ToQString(t.Text));
  }
}

void TWaveBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  // Before the first picture, and beside a picture made for a smaller box: black, as the
  // waveform's own background.
  painter.fillRect(rect(), Colour(kWaveBlack));
  PaintPicture(painter, picture_);
}

void TWaveBox::mousePressEvent(QMouseEvent* event) {
  emit Clicked(event->position().toPoint().x());
  QWidget::mousePressEvent(event);
}

void TWaveBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit Resized(event->size().width(), event->size().height());
}

}  // namespace dravik
