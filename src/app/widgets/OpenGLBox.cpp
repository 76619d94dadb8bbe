#include "app/widgets/OpenGLBox.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include <QKeyEvent>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>
#include <QResizeEvent>
#include <QWheelEvent>

namespace dravik {

TGLExtensionSupport LoadGLExtensions(TGL& gl) {
  const auto* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
  return CheckGLExtensions(extensions ? std::string_view(extensions) : std::string_view());
}

namespace {

QString ViewOffText(const QString& why) { return why + QStringLiteral(" The 3D view is off."); }

QLabel* ViewOffLabel(const QString& why, QWidget* parent) {
  auto* label = new QLabel(ViewOffText(why), parent);
  label->setObjectName(QStringLiteral("OpenGLBoxDisabled"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setAutoFillBackground(true);
  return label;
}

}  // namespace

namespace {

// Qt's word, given as a warning while a GL widget is made, that this platform has none.
constexpr QLatin1String kNoGLWidgets("QOpenGLWidget is not supported on this platform");

// Set while CreateOpenGLBox watches: Qt calls the handler from any thread that logs, so the
// handler it passes messages on to and the word it found are read and written atomically.
std::atomic<QtMessageHandler> outerHandler = nullptr;
std::atomic<bool> glWidgetsRefused = false;

void WatchForRefusal(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(kNoGLWidgets)) {
    glWidgetsRefused = true;
    return;
  }
  if (const QtMessageHandler outer = outerHandler.load()) {
    outer(type, context, text);
  } else {
    // Logged by another thread in the instant before the handler to pass it on to is known.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  }
}

}  // namespace

QWidget* CreateOpenGLBox(QWidget* parent) {
  // Qt makes GL widgets only where the platform composes windows with OpenGL, and where it does
  // not, it says so as it makes one: a window holding such a widget could not even be shown there.
  // Its word is taken rather than a context's made only to find out, which would cost more than
  // all the rest of the window does before its first picture; the view's own context, when it
  // fails, turns the view off as well (TOpenGLBox::resizeEvent).
  glWidgetsRefused = false;
  outerHandler = qInstallMessageHandler(WatchForRefusal);
  auto* box = new TOpenGLBox(parent);
  // The handler is put back before it is forgotten, so that no message meets a watch without it.
  qInstallMessageHandler(outerHandler.load());
  outerHandler = nullptr;
  if (!glWidgetsRefused) return box;
  delete box;
  qWarning("No OpenGL context can be made: the 3D view is off.");
  return ViewOffLabel(QStringLiteral("No OpenGL context can be made."), parent);
}

TOpenGLBox::TOpenGLBox(QWidget* parent) : QOpenGLWidget(parent) {
  setFormat(ViewFormat());
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

TOpenGLBox::~TOpenGLBox() {
  // The context goes with the widget's base; what lives in it goes first, while this is whole.
  if (QOpenGLContext* c = context()) {
    disconnect(c, nullptr, this, nullptr);
    ContextAboutToGo();
  }
}

QSurfaceFormat TOpenGLBox::ViewFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  // Below 3.2 the profile is not asked for: the driver gives its compatibility context.
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  format.setSamples(0);
  return format;
}

void TOpenGLBox::SetOnOpenGL(bool on) {
  if (on) setFocus(Qt::OtherFocusReason);
}

void TOpenGLBox::PrepareGlyphs() {
  if (preparedGlyphs_.valid()) return;
  preparedFont_ = font();
  preparedRatio_ = devicePixelRatioF();
  // The glyphs take long to draw, and the window has a while to wait for its context.
  preparedGlyphs_ =
      std::async(std::launch::async, RenderGlyphBitmaps, preparedFont_, preparedRatio_);
}

std::string TOpenGLBox::InitGL() {
  if (!gl_ || GLReady()) return {};
  initContext_ = context();
  const qreal dpr = devicePixelRatioF();
  std::optional<TGlyphBitmaps> glyphs;
  if (preparedGlyphs_.valid()) {
    glyphs = preparedGlyphs_.get();
    if (preparedFont_ != font() || preparedRatio_ != dpr) glyphs.reset();
  }
  if (!glyphs) glyphs = RenderGlyphBitmaps(font(), dpr);
  font_ = CompileGlyphLists(*gl_, *glyphs, FontListBase);
  extensions_ = extensionString_ ? CheckGLExtensions(*extensionString_) : LoadGLExtensions(*gl_);
  if (extensionsChecked_) return {};
  extensionsChecked_ = true;
  return extensions_.Message;
}

void TOpenGLBox::initializeGL() {
  QOpenGLContext* c = context();
  gl_ = c && c->isValid() ? QOpenGLVersionFunctionsFactory::get<TGL>(c) : nullptr;
  if (gl_ && !gl_->initializeOpenGLFunctions()) gl_ = nullptr;
  if (!gl_) {
    Disable(QStringLiteral("The OpenGL context has no fixed-function drawing."));
    return;
  }
  Enable();
  connect(c, &QOpenGLContext::aboutToBeDestroyed, this, &TOpenGLBox::ContextAboutToGo,
          static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
  if (OnContextReady) OnContextReady();
}

void TOpenGLBox::ContextAboutToGo() {
  if (!gl_) return;
  makeCurrent();
  if (OnContextLost) OnContextLost();
  doneCurrent();
  gl_ = nullptr;
  initContext_ = nullptr;
  font_ = {};
}

void TOpenGLBox::paintGL() {
  if (gl_ && OnPaint) OnPaint();
}

void TOpenGLBox::resizeGL(int w, int h) {
  (void)w;
  (void)h;
  // Qt passes the size in device-independent pixels; the frame works in device pixels.
  const qreal dpr = devicePixelRatioF();
  if (OnResize)
    OnResize(static_cast<int>(std::lround(width() * dpr)),
             static_cast<int>(std::lround(height() * dpr)));
}

void TOpenGLBox::resizeEvent(QResizeEvent* event) {
  QOpenGLWidget::resizeEvent(event);
  if (disabledLabel_) disabledLabel_->setGeometry(rect());
  // Qt makes the context on the first resize of a shown widget; no context then means none at
  // all on this platform.
  if (isVisible() && !event->size().isEmpty() && !isValid() && !disabled_)
    Disable(QStringLiteral("No OpenGL context could be made."));
}

void TOpenGLBox::Disable(const QString& why) {
  disabled_ = true;
  if (!disabledLabel_) disabledLabel_ = ViewOffLabel(why, this);
  disabledLabel_->setText(ViewOffText(why));
  disabledLabel_->setGeometry(rect());
  disabledLabel_->show();
  qWarning("%s", qPrintable(disabledLabel_->text()));
}

void TOpenGLBox::Enable() {
  disabled_ = false;
  if (disabledLabel_) disabledLabel_->hide();
}

QString TOpenGLBox::DisabledMessage() const {
  return disabled_ && disabledLabel_ ? disabledLabel_->text() : QString();
}

// ---- Events -------------------------------------------------------------------------------------

void TOpenGLBox::keyPressEvent(QKeyEvent* event) {
  emit KeyDown(event);
  if (!event->text().isEmpty()) emit KeyPress(event->text().front());
}

void TOpenGLBox::keyReleaseEvent(QKeyEvent* event) { emit KeyUp(event); }

void TOpenGLBox::wheelEvent(QWheelEvent* event) {
  // The wheel belongs to the widget under the pointer, as everywhere on this platform: no click
  // is needed first.
  const int turn = event->angleDelta().y();
  bool handled = false;
  if (turn != 0) emit MouseWheel(turn, &handled);
  event->setAccepted(handled);
}

void TOpenGLBox::mousePressEvent(QMouseEvent* event) { emit MouseDown(event); }
void TOpenGLBox::mouseMoveEvent(QMouseEvent* event) { emit MouseMove(event); }
void TOpenGLBox::mouseReleaseEvent(QMouseEvent* event) { emit MouseUp(event); }

}  // namespace dravik
