// The 3D view's control: a GL widget with a compatibility-profile context, the 256 glyph lists of
// its font from FontListBase, the start-up extension check, and the events the window handles
// (paint, keys, wheel, mouse).
//
// Qt makes the context when the widget is first shown, and makes a new one when the widget moves
// to another window; every GL resource lives in one context. So the owner does its GL work from
// OnContextReady (each new context, current) and lets go of it in OnContextLost. A context that
// cannot be made, or that lacks the fixed-function API, turns the view off with a message in its
// place instead of an empty picture (and where the platform has no GL widgets at all,
// CreateOpenGLBox puts the message there in the first place).
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>

#include <QFont>
#include <QOpenGLWidget>

#include "app/gl/GLFont.h"
#include "app/gl/GLFunctions.h"
#include "scene/GLExtensionCheck.h"

class QLabel;

namespace dravik {

// The extension check of a context: its extension string against the three start-up extensions.
TGLExtensionSupport LoadGLExtensions(TGL& gl);

// The 3D view's control, a TOpenGLBox, where Qt makes GL widgets. Elsewhere Qt cannot even show a
// window that holds one, so the view's place gets a panel that says the view is off.
QWidget* CreateOpenGLBox(QWidget* parent = nullptr);

class TOpenGLBox : public QOpenGLWidget {
  Q_OBJECT
  Q_PROPERTY(bool OnOpenGL READ OnOpenGL WRITE SetOnOpenGL)

 public:
  explicit TOpenGLBox(QWidget* parent = nullptr);
  ~TOpenGLBox() override;

  // The context the view asks for: compatibility profile, 24-bit depth, no multisampling.
  static QSurfaceFormat ViewFormat();

  // First of the 256 glyph lists; 0 until the owner sets it (the window sets 2000).
  int FontListBase = 0;

  // The GL work of start-up on the current context: the glyph lists and the extension check.
  // Runs once per context: a second call on the same context does nothing. Returns the message
  // of the first missing extension the first time one is found, and "" ever after, so the message
  // is shown once however often Qt makes a context.
  std::string InitGL();
  // Draws the glyphs of the view's font for the glyph lists on a thread of their own, to be ready
  // when the first context is: the window asks for this while it is built. InitGL waits for them,
  // and draws them again itself if the font or the pixel ratio has changed since.
  void PrepareGlyphs();
  // InitGL has run on the current context.
  bool GLReady() const { return initContext_ != nullptr && initContext_ == context(); }

  // The GL functions of the current context; null while there is none.
  TGL* GL() const { return gl_; }
  const TGLFont& Font() const { return font_; }
  // What the context offers (valid once InitGL ran): the drawing asks this.
  const TGLExtensionSupport& Extensions() const { return extensions_; }

  // The view is off: no usable context. The message shows in the view's place.
  bool ViewDisabled() const { return disabled_; }
  QString DisabledMessage() const;

  // Checks this extension string in place of the context's (to try a context without one).
  void SetExtensionString(std::optional<std::string> extensions) {
    extensionString_ = std::move(extensions);
  }

  // Reading: the view has the keyboard focus. Writing true gives it the focus; false does
  // nothing.
  bool OnOpenGL() const { return hasFocus(); }
  void SetOnOpenGL(bool on);

  // ---- Handlers the owner sets ----
  std::function<void()> OnPaint;         // a frame: context current, the widget's buffer bound
  std::function<void()> OnContextReady;  // a new context, current
  std::function<void()> OnContextLost;   // a context about to go, current
  std::function<void(int width, int height)> OnResize;  // device pixels

 signals:
  // The wheel turned over the view by angleDelta eighths of a degree (positive away from the
  // user), as the wheel or touchpad sent it; a handler that takes the turn sets *handled.
  void MouseWheel(int angleDelta, bool* handled);
  void KeyDown(QKeyEvent* event);
  void KeyPress(QChar key);  // a typed character
  void KeyUp(QKeyEvent* event);
  void MouseDown(QMouseEvent* event);
  void MouseMove(QMouseEvent* event);
  void MouseUp(QMouseEvent* event);

 protected:
  void initializeGL() override;
  void paintGL() override;
  void resizeGL(int w, int h) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ContextAboutToGo();
  void Disable(const QString& why);
  void Enable();

  TGL* gl_ = nullptr;
  QOpenGLContext* initContext_ = nullptr;  // the context InitGL last ran on
  TGLFont font_;
  // What PrepareGlyphs draws, with the font and the pixel ratio it drew them for.
  std::future<TGlyphBitmaps> preparedGlyphs_;
  QFont preparedFont_;
  qreal preparedRatio_ = 0;
  TGLExtensionSupport extensions_;
  bool extensionsChecked_ = false;  // the check has run on some context
  std::optional<std::string> extensionString_;
  bool disabled_ = false;
  QLabel* disabledLabel_ = nullptr;
};

}  // namespace dravik
