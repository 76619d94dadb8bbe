// End to end: starts the real program on a sample file on the X display this test runs on,
// waits for its window, checks the window title, finds the sample's model with the class tree's
// search as a user would (Ctrl+F, the text, Enter) and keeps a screenshot of the window, in which
// the 3D view shows its grid and the model's textured crates.
//
//   app_end_to_end DRAVIK MAKE_SAMPLE OUTPUT_FOLDER
//
// Run it under `xvfb-run -a`; the screenshot is OUTPUT_FOLDER/dravik-window.png.
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "XWindows.h"

namespace {

using dravik::e2e::FindWindow;
using dravik::e2e::Found;

int Fail(const std::string& why) {
  std::printf("FAIL: %s\n0 passed, 1 failed\n", why.c_str());
  return 1;
}

// What a screenshot shows: how many colours (on a 4-pixel raster), the pixels of the 3D view's
// black background and of its grid's grey lines, and the brown of the crates' wood (blue well
// below red: their vertex colours alone are near white).
struct TLook {
  int Colours = 0, Black = 0, Grey = 0, Wood = 0;
  bool Painted() const { return Colours >= 8; }
  bool ShowsGrid() const { return Black >= 50000 && Grey >= 500; }
  bool ShowsModel() const { return Wood >= 5000; }
};

TLook Look(const QImage& image) {
  TLook look;
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (x % 4 == 0 && y % 4 == 0) colours.insert(p);
      look.Black += (p & 0xFFFFFF) == 0;
      look.Grey += std::abs(qRed(p) - 128) <= 4 && std::abs(qGreen(p) - 128) <= 4 &&
                   std::abs(qBlue(p) - 128) <= 4;
      look.Wood += qRed(p) > 40 && qGreen(p) < qRed(p) && qBlue(p) * 10 < qRed(p) * 6;
    }
  look.Colours = static_cast<int>(colours.size());
  return look;
}

// The keyboard as the X server maps it: the keycode of a keysym.
class TKeys {
 public:
  explicit TKeys(xcb_connection_t* c) : c_(c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    first_ = setup->min_keycode;
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    reply_ = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first_, count), nullptr);
  }
  ~TKeys() { std::free(reply_); }
  TKeys(const TKeys&) = delete;
  TKeys& operator=(const TKeys&) = delete;

  xcb_keycode_t Code(xcb_keysym_t sym) const {
    if (!reply_) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply_);
    const int n = xcb_get_keyboard_mapping_keysyms_length(reply_);
    const int per = reply_->keysyms_per_keycode;
    for (int i = 0; i < n; ++i)
      if (syms[i] == sym) return static_cast<xcb_keycode_t>(first_ + i / per);
    return 0;
  }

  // A key pressed and released in a window, with the modifier state given.
  bool Type(xcb_window_t window, xcb_window_t root, xcb_keysym_t sym, std::uint16_t state) const {
    const xcb_keycode_t code = Code(sym);
    if (code == 0) return false;
    for (const std::uint8_t type : {std::uint8_t{XCB_KEY_PRESS}, std::uint8_t{XCB_KEY_RELEASE}}) {
      xcb_key_press_event_t e{};
      e.response_type = type;
      e.detail = code;
      e.root = root;
      e.event = window;
      e.state = state;
      e.same_screen = 1;
      xcb_send_event(c_, 0, window,
                     type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                     reinterpret_cast<const char*>(&e));
    }
    xcb_flush(c_);
    QThread::msleep(30);
    return true;
  }

 private:
  xcb_connection_t* c_;
  xcb_keycode_t first_ = 0;
  xcb_get_keyboard_mapping_reply_t* reply_ = nullptr;
};

// Finds the model's group in the class tree with the search: the window gets the input focus,
// Ctrl+F takes the keyboard to the search edit, then the text and Enter.
bool SearchForTheModel(xcb_connection_t* c, xcb_window_t window, xcb_window_t root) {
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
  xcb_flush(c);
  QThread::msleep(500);
  const TKeys keys(c);
  bool typed = keys.Type(window, root, 'f', XCB_MOD_MASK_CONTROL);
  QThread::msleep(300);
  for (const char ch : std::string("xgroup")) typed = typed && keys.Type(window, root, ch, 0);
  constexpr xcb_keysym_t kReturn = 0xFF0D;
  return typed && keys.Type(window, root, kReturn, 0);
}

// Screenshots of the window until one shows what `done` wants or a minute has passed.
template <typename Done>
QPixmap ShootUntil(xcb_window_t window, Done done, TLook& look) {
  QPixmap shot;
  QElapsedTimer clock;
  clock.start();
  do {
    QThread::msleep(300);
    shot = QGuiApplication::primaryScreen()->grabWindow(window);
    look = Look(shot.toImage());
  } while (!done(look) && clock.elapsed() < 60000);
  return shot;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: app_end_to_end DRAVIK MAKE_SAMPLE OUTPUT_FOLDER\n");
    return 2;
  }
  // The build's tests run offscreen; this one needs the X display.
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  const QString program = QString::fromLocal8Bit(argv[1]);
  const QString folder = QString::fromLocal8Bit(argv[3]);
  const QString sample = folder + QStringLiteral("/e2e-demo.zyp");
  if (QProcess::execute(QString::fromLocal8Bit(argv[2]), {sample}) != 0)
    return Fail("make-sample could not write the sample");

  QProcess dravik;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  dravik.setProcessEnvironment(env);
  dravik.setProcessChannelMode(QProcess::ForwardedChannels);
  dravik.start(program, {sample});
  if (!dravik.waitForStarted(10000)) return Fail("dravik did not start");

  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) return Fail("no X display");
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;

  const std::string expected = "Dravik v.3.0 by Tessmark - [e2e-demo.zyp]";
  std::optional<Found> window;
  QElapsedTimer clock;
  clock.start();
  // The title names the file once it is open; until then it is the program's title alone.
  while (clock.elapsed() < 60000 && dravik.state() == QProcess::Running) {
    window = FindWindow(x, root, "Dravik v.3.0 by Tessmark");
    if (window && window->title == expected) break;
    QThread::msleep(100);
  }
  int result = 0;
  if (!window || window->title != expected) {
    result = Fail("no window titled \"" + expected + "\" (last seen: \"" +
                  (window ? window->title : std::string()) + "\")");
  } else {
    // The first frames of the window, composed with GL on a software renderer, take a while.
    TLook look;
    QPixmap shot = ShootUntil(
        window->window, [](const TLook& l) { return l.Painted() && l.ShowsGrid(); }, look);
    bool searched = false;
    if (look.Painted() && look.ShowsGrid()) {
      searched = SearchForTheModel(x, window->window, root);
      if (searched)
        shot = ShootUntil(
            window->window, [](const TLook& l) { return l.ShowsGrid() && l.ShowsModel(); }, look);
    }
    const QString file = folder + QStringLiteral("/dravik-window.png");
    if (shot.isNull() || !shot.save(file)) {
      result = Fail("the screenshot could not be taken");
    } else if (!look.Painted()) {
      result = Fail("the window looks blank");
    } else if (!look.ShowsGrid()) {
      result = Fail("the 3D view shows no grid (" + std::to_string(look.Black) + " black and " +
                    std::to_string(look.Grey) + " grey pixels)");
    } else if (!searched) {
      result = Fail("the keys of the search could not be typed");
    } else if (!look.ShowsModel()) {
      result = Fail("the 3D view shows no textured model (" + std::to_string(look.Wood) +
                    " pixels of wood)");
    } else {
      std::printf("title: %s\nscreenshot: %s (%dx%d)\n1 passed, 0 failed\n", window->title.c_str(),
                  file.toLocal8Bit().constData(), shot.width(), shot.height());
    }
  }
  xcb_disconnect(x);
  dravik.terminate();
  if (!dravik.waitForFinished(5000)) {
    dravik.kill();
    dravik.waitForFinished(5000);
  }
  return result;
}
