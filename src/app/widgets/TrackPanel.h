// The animation editor's graph control: a black graph area with a value grid and its labels on
// the left, a time grid with its labels along the bottom and, while CanSlide is set, the yellow
// time slider the user drags. Between the grids and the slider it calls OnDrawGraph, through
// which the window draws the curves. Every paint goes to an off-screen image first.
//
// The grid's arithmetic is the animation core's (animation/EditorMath.h); the editor logic
// (animation/AnimEditor.h) drives the panel through ITrackPanel. The window wires:
//   OnDrawGraph  draw TAnimEditor::GraphFor(Layout())
//   OnMouseDown, OnMouseMove, OnMouseUp, OnDblClick   the editor's MouseDown, MouseMove, MouseUp
//                and DblClick, left button only (the right button opens the panel's menu, which
//                on some platforms takes the release, and a key drag would then never end)
//   OnResize     TAnimEditor::RefreshGraph
//   OnPaint      repaint the 3D view while the view timer is stopped
//   CursorFor    the window's MOVE, SELECT, OPENHAND and CLOSEDHAND cursors
// and sets it up as MinHeight -100, MaxHeight 100, MaxWidth 1, AreaDiv 5, AreaTick 7.
#pragma once

#include <functional>
#include <optional>

#include <QCursor>
#include <QImage>
#include <QWidget>

#include "animation/AnimEditor.h"
#include "animation/EditorMath.h"

class QMouseEvent;
class QPainter;

namespace dravik {

class TTrackPanel : public QWidget, public ITrackPanel {
  Q_OBJECT

 public:
  // The painter of the off-screen image, the graph rectangle, pixels per second and per value
  // unit.
  using TEventProcDrawGraph =
      std::function<void(QPainter& canvas, const QRect& rect, float xDiv, float yDiv)>;
  using TMouseHook = std::function<void(QMouseEvent& event)>;

  explicit TTrackPanel(QWidget* parent = nullptr);

  // The time and the value under the screen cursor.
  float GetFloatX() const;
  float GetFloatY() const;
  // The time at a panel x and the value at a panel y; 0 while the grid has no scale.
  float TimeAt(int x) const;
  float ValueAt(int y) const;

  TSingleRectPers& AreaSize() override { return area_; }
  // Kept for the window's settings; the drawing does not use them.
  float AreaDiv() const { return areaDiv_; }
  void SetAreaDiv(float div) { areaDiv_ = div; }
  int AreaTick() const { return areaTick_; }
  // Held to 7..10.
  void SetAreaTick(int tick);

  float Slider() const override { return slider_; }
  void SetSlider(float time) override;
  bool CanSlide() const override { return canSlide_; }
  void SetCanSlide(bool on) override;
  // The program's cursor number (TPanelCursor).
  int PanelCursor() const override { return cursor_; }
  void SetPanelCursor(int cursor) override;
  TGraphLayout Layout() const override;
  void Repaint() override { update(); }

  // The slider's hit rectangle; the cursor changes strictly inside it.
  TPixelRect SliderRect() const;
  bool Dragging() const { return dragging_; }

  TEventProcDrawGraph OnDrawGraph;
  std::function<void()> OnPaint;  // after the image is on the screen
  TMouseHook OnMouseDown;         // before the panel looks for a slider drag
  TMouseHook OnMouseMove;         // after the panel moved the slider and set its cursor
  TMouseHook OnMouseUp;
  TMouseHook OnDblClick;  // after the press of the second click, as OnMouseDown
  std::function<void()> OnResize;
  // The cursor of a program cursor number; without an answer the panel takes a Qt shape.
  std::function<std::optional<QCursor>(int cursor)> CursorFor;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int TextHeight() const;
  void Press(QMouseEvent& event);
  void PaintImage();

  TSingleRectPers area_;
  float areaDiv_ = 5;
  int areaTick_ = 7;
  float slider_ = 0;
  bool canSlide_ = false;
  int cursor_ = crPanelDefault;
  bool dragging_ = false;
  QImage image_;
};

}  // namespace dravik
