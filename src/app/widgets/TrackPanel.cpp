/*
 * A time-graph panel: value and time grids with labels, a graph the owner draws, and a time slider
 * that can be dragged. Layout() recomputes a TGraphLayout from the widget size, font height and
 * area_ on each call, and painting, hit-testing and the pointer-to-time and pointer-to-value
 * conversions all use it, so they agree after any resize or font change. Each paint draws
 * everything into image_, copies it to the widget, then lets OnPaint draw on top. Optional
 * handlers pass mouse events on to the owner; a left press while the split cursor shows starts a
 * slider drag, and the release ends it.
 */
#include "app/widgets/TrackPanel.h"

#include <algorithm>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "app/TextConvert.h"
#include "document/Format.h"

namespace dravik {

namespace {

const QColor kGridColour(52, 52, 52);
const QColor kLabelColour(128, 128, 128);
const QColor kSliderColour(255, 255, 0);

QPen Pen(const QColor& colour, int width) {
  QPen pen(colour);
  pen.setWidth(width);
  return pen;
}

// Maps the panel's cursor codes to Qt shapes, with any other code giving the arrow; used only when
// CursorFor gives no cursor.
QCursor QtCursor(int cursor) {
  switch (cursor) {
    case crPanelHSplit: return Qt::SplitHCursor;
    case crKeyMove: return Qt::SizeAllCursor;
    case crKeySelect: return Qt::PointingHandCursor;
    case crStretchGrab: return Qt::OpenHandCursor;
    case crStretching: return Qt::ClosedHandCursor;
    default: return Qt::ArrowCursor;
  }
}

// Edges do not count: with the slider at x 50, only x 49 to 51 hit.
bool StrictlyInside(const TPixelRect& r, QPoint p) {
  return r.Left < p.x() && p.x() < r.Right && r.Top < p.y() && p.y() < r.Bottom;
}

}  // namespace

// image_ starts at 10 × 10; PaintImage sizes it to the widget.
TTrackPanel::TTrackPanel(QWidget* parent) : QWidget(parent), image_(10, 10, QImage::Format_RGB32) {
  setObjectName(QStringLiteral("TrackPanel"));
  // Mouse tracking delivers moves with no button held, which the split cursor over the slider
  // needs.
  setMouseTracking(true);
  // Each paint covers the whole widget with image_, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  area_.OnChange = [this] { update(); };
  // Starting area: values 0 to 100 and times 0 to 1.
  area_.SetMinHeight(0);
  area_.SetMinWidth(0);
  area_.SetMaxHeight(100);
  area_.SetMaxWidth(1);
}

int TTrackPanel::TextHeight() const { return QFontMetrics(font()).height(); }

TGraphLayout TTrackPanel::Layout() const {
  return GraphLayout(width(), height(), TextHeight(), area_);
}

float TTrackPanel::TimeAt(int x) const { return PanelTimeAt(Layout(), x); }
float TTrackPanel::ValueAt(int y) const { return PanelValueAt(Layout(), area_, y); }
// Use the cursor's position at the time of the call, not the last event's.
float TTrackPanel::GetFloatX() const { return TimeAt(mapFromGlobal(QCursor::pos()).x()); }
float TTrackPanel::GetFloatY() const { return ValueAt(mapFromGlobal(QCursor::pos()).y()); }

TPixelRect TTrackPanel::SliderRect() const {
  const TGraphLayout l = Layout();
  const int sx = SliderX(l, slider_);
  // A hit area 4 pixels wide around the slider's x, the graph's full height.
  return {sx - 2, kGraphTop, sx + 2, l.GraphBottom};
}

void TTrackPanel::SetAreaTick(int tick) {
  areaTick_ = std::clamp(tick, 7, 10);
  update();
}

void TTrackPanel::SetSlider(float time) {
  slider_ = time;
  update();
}

void TTrackPanel::SetCanSlide(bool on) {
  canSlide_ = on;
  update();
}

void TTrackPanel::SetPanelCursor(int cursor) {
  // Equal codes return early, so moves over the slider do not set the cursor again each time.
  if (cursor == cursor_) return;
  cursor_ = cursor;
  if (cursor == crPanelDefault) {
    unsetCursor();
    return;
  }
  // CursorFor's cursor comes before QtCursor's mapping.
  std::optional<QCursor> own = CursorFor ? CursorFor(cursor) : std::nullopt;
  setCursor(own ? *own : QtCursor(cursor));
}

// ---- Painting -----------------------------------------------------------------------------------

void TTrackPanel::PaintImage() {
  // At least 1 × 1, so a zero-sized widget still has an image; the image is reallocated only when
  // the size changes.
  const int w = std::max(width(), 1), h = std::max(height(), 1);
  if (image_.width() != w || image_.height() != h) image_ = QImage(w, h, QImage::Format_RGB32);
  // The whole client area is filled: the panel's bevels would not show.
  image_.fill(Qt::black);
  QPainter p(&image_);
  p.setFont(font());
  const int textHeight = TextHeight();
  const TGraphLayout l = Layout();
  const int gb = l.GraphBottom;
  const int right = width(), bottom = height();
  // Each label is drawn top-left in a box one text line high and 1000 wide, with two decimals.
  const auto text = [&p, textHeight](int x, int y, double value) {
    p.drawText(QRect(x, y, 1000, textHeight), Qt::AlignLeft | Qt::AlignTop,
               ToQString(Format("%.2f", {value})));
  };

  // The value grid and its labels; the zero line is twice as thick.
  for (int r = 0; r <= l.Value.Count; ++r) {
    const int y = l.ValueTop + r * l.Value.Pixels;
    // Rows count down from the area's top: with MaxHeight 100 and ValueStep 25, the rows read 100,
    // 75, 50, 25, 0, and the 0 row is 2 pixels thick.
    const float v = area_.MaxHeight() - static_cast<float>(r) * l.ValueStep;
    p.setPen(Pen(kGridColour, v == 0 ? 2 : 1));
    p.drawLine(l.GraphLeft, y, right, y);
    p.setPen(kLabelColour);
    // Half a text line up centres the label on its grid line.
    text(3, y - textHeight / 2, v);
  }
  // The time grid: a line every ten ticks.
  for (int r = 0; r <= l.Time.Count; ++r) {
    // Example: with Time.Pixels 6, lines fall at GraphLeft, GraphLeft + 60, GraphLeft + 120, and
    // so on.
    const int x = l.GraphLeft + 10 * r * l.Time.Pixels;
    p.setPen(Pen(kGridColour, static_cast<float>(r) * l.TimeStep == 0 ? 2 : 1));
    p.drawLine(x, kGraphTop, x, gb - 1);
  }

  if (OnDrawGraph) {
    // save and restore keep the owner's pen, brush and transform out of the strip and slider drawn
    // afterwards.
    p.save();
    OnDrawGraph(p, QRect(QPoint(l.GraphLeft, l.GraphTop), QPoint(right - 1, gb - 1)), l.XScale,
                l.YScale);
    p.restore();
  }

  // The label strip, then the slider over the graph.
  const QRect strip(QPoint(0, gb), QPoint(right - 1, bottom - 1));
  // The strip under the graph takes the palette's Dark colour.
  p.fillRect(strip, palette().color(QPalette::Dark));
  const int sx = SliderX(l, slider_);
  // The slider is drawn after the owner's graph, so it lies over it.
  if (canSlide_) {
    p.setPen(Pen(kSliderColour, 2));
    p.drawLine(sx, kGraphTop, sx, gb);
  }
  // A bevel: a black line along the graph's bottom, grey on the strip's top and left, black on its
  // bottom and right.
  p.setPen(Pen(Qt::black, 1));
  p.drawLine(0, gb - 1, right - 1, gb - 1);
  p.setPen(kLabelColour);
  p.drawLine(0, bottom - 2, right - 1, bottom - 2);
  p.drawLine(strip.topLeft(), strip.topRight());
  p.drawLine(strip.topLeft(), strip.bottomLeft());
  p.setPen(Qt::black);
  p.drawLine(strip.bottomLeft(), strip.bottomRight());
  p.drawLine(strip.topRight(), strip.bottomRight());

  // Time labels count from 0 (the time range starts there) with nine ticks between them.
  p.setPen(Qt::black);
  for (int r = 0; r <= l.Time.Count; ++r) {
    const int x = l.GraphLeft + 10 * r * l.Time.Pixels;
    p.drawLine(x, bottom - 1, x, gb - 1);
    // Each major line is labelled with r × TimeStep, its time.
    text(x + 3, gb - 2, static_cast<double>(static_cast<float>(r) * l.TimeStep));
    // Nine minor ticks between major lines, Time.Pixels apart, each 2 pixels long near the bottom
    // of the strip.
    for (int i = 1; i <= 9; ++i) {
      const int tick = x + i * l.Time.Pixels;
      p.drawLine(tick, bottom - 2, tick, bottom - 4);
    }
  }
}

void TTrackPanel::paintEvent(QPaintEvent* event) {
  (void)event;
  PaintImage();
  {
    // The scope ends this painter before OnPaint, which may open its own painter on the widget.
    QPainter screen(this);
    screen.drawImage(0, 0, image_);
  }
  if (OnPaint) OnPaint();
}

// ---- Mouse --------------------------------------------------------------------------------------

void TTrackPanel::Press(QMouseEvent& event) {
  // The owner's handler runs first and may change the cursor; then a left press with the split
  // cursor showing starts a slider drag.
  if (OnMouseDown) OnMouseDown(event);
  if (event.button() == Qt::LeftButton && cursor_ == crPanelHSplit) dragging_ = true;
  update();
}

void TTrackPanel::mousePressEvent(QMouseEvent* event) { Press(*event); }

void TTrackPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second click presses the button as the first did, then reports the double-click.
  Press(*event);
  if (OnDblClick) OnDblClick(*event);
}

void TTrackPanel::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (canSlide_) {
    if (dragging_) {
      const TGraphLayout l = Layout();
      // While XScale is 0 the drag leaves the slider where it is.
      if (l.XScale != 0) SetSlider(SliderTimeAt(l, area_, pos.x()));
    } else {
      // When not dragging, the split cursor shows only strictly inside SliderRect.
      SetPanelCursor(StrictlyInside(SliderRect(), pos) ? crPanelHSplit : crPanelDefault);
    }
  }
  if (OnMouseMove) OnMouseMove(*event);
}

void TTrackPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseUp) OnMouseUp(*event);
  // Any button's release ends a slider drag.
  dragging_ = false;
  update();
}

void TTrackPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Layout follows the new size by itself; OnResize only tells the owner.
  if (OnResize) OnResize();
}

}  // namespace dravik
