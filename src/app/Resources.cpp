/*
 * Reads the pictures built into the application's resources. LoadTgaResource copies a node icon's
 * raw pixel bytes out of a TGA resource. LoadCursor makes a cursor from a picture and its hot spot
 * in a fixed table, and TCursorTable keeps those cursors by number. TreeImage hands out the
 * class-tree symbols, which are painted in code rather than loaded. Every reading entry point
 * calls InitResources first, so the resources are registered before any of them is opened.
 */
#include "app/Resources.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

// This stays outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void InitQtResources() { Q_INIT_RESOURCE(dravik); }

namespace dravik {

void InitResources() {
  // A constant made on the first call: the resources are registered once.
  [[maybe_unused]] static const bool registered = (InitQtResources(), true);
}

namespace {
// This is the fixed TGA header; the icon's pixel bytes are taken to start right after it.
inline constexpr std::size_t kTgaHeader = 18;
}  // namespace

TNodeIcon LoadTgaResource(const char* name) {
  InitResources();
  QFile file(QStringLiteral(":/TGA/") + QString::fromLatin1(name));
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("Resource \"" + std::string(name) + "\" not found");
  const QByteArray bytes = file.readAll();
  // A resource shorter than header plus icon is an error. A longer one is accepted, but only its
  // first kNodeIconBytes after the header are kept.
  if (static_cast<std::size_t>(bytes.size()) < kTgaHeader + kNodeIconBytes)
    throw std::runtime_error("Resource \"" + std::string(name) + "\" is too short");
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + kTgaHeader;
  return TNodeIcon(pixels, pixels + kNodeIconBytes);
}

// ---- Cursors ------------------------------------------------------------------------------------

namespace {

// Hot spots of the cursor pictures (make-resources.py draws them around these points).
struct HotSpot {
  const char* name;
  int x, y;
};
// Cursor pictures whose names are missing here get the hot spot (-1, -1), which QCursor treats as
// the centre of the picture.
constexpr HotSpot kHotSpots[] = {
    {"ZOOM", 12, 12},  {"PAN", 15, 15},      {"ROTXY", 15, 15},      {"PER", 15, 4},
    {"ZOOM2", 15, 15}, {"MOVE", 1, 1},       {"ROTZ", 15, 15},       {"SELECT", 1, 1},
    {"ROTATE", 1, 1},  {"SCALE", 1, 1},      {"FILL", 27, 26},       {"GETFILL", 2, 29},
    {"ERASE", 6, 26},  {"OPENHAND", 15, 16}, {"CLOSEDHAND", 15, 18}, {"UPDOWN", 15, 15},
};

}  // namespace

std::optional<QCursor> LoadCursor(const char* name) {
  InitResources();
  QPixmap picture(QStringLiteral(":/CURSOR/") + QString::fromLatin1(name));
  if (picture.isNull()) return std::nullopt;
  int x = -1, y = -1;
  for (const auto& h : kHotSpots)
    if (std::string(h.name) == name) x = h.x, y = h.y;
  return QCursor(picture, x, y);
}

bool TCursorTable::Load(int number, const char* name) {
  std::optional<QCursor> cursor = LoadCursor(name);
  if (!cursor) return false;
  // Loading another cursor under the same number replaces the earlier one. A failed load leaves
  // any earlier entry in place.
  cursors_[number] = std::move(*cursor);
  return true;
}

QCursor TCursorTable::CursorFor(int number) const {
  auto it = cursors_.find(number);
  // A number that was never loaded, or whose load failed, gets the standard arrow.
  return it == cursors_.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

// ---- Class-tree pictures ------------------------------------------------------------------------

namespace {

// Small symbols, one per kind of node, drawn once on first use.
QPixmap DrawTreeImage(int index) {
  // Each symbol is 16 by 16 on a transparent ground, so only the drawn shape covers the row.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QPen edge(QColor(40, 40, 40), 1);
  p.setPen(edge);
  // Unless a case sets its own pen, box and triangle draw with the shared dark edge pen and take
  // only the fill colour.
  auto box = [&](QColor fill, QRectF r) {
    p.setBrush(fill);
    p.drawRoundedRect(r, 2, 2);
  };
  auto triangle = [&](QColor fill) {
    p.setBrush(fill);
    p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14.5, 14), QPointF(1.5, 14)}));
  };
  switch (index) {
    case kImgSpriteSet:
      box(QColor(230, 120, 220), QRectF(2.5, 2.5, 11, 11));
      p.drawLine(QPointF(3, 13), QPointF(13, 3));
      break;
    case kImgMesh: triangle(QColor(90, 140, 240)); break;
    case kImgImage:
      box(QColor(150, 210, 250), QRectF(1.5, 2.5, 13, 11));
      p.setBrush(QColor(60, 160, 60));
      p.drawPolygon(QPolygonF(
          {QPointF(2, 13), QPointF(6, 7), QPointF(9, 11), QPointF(11, 9), QPointF(14, 13)}));
      break;
    case kImgGraphSet:
      p.drawLine(QPointF(4, 4), QPointF(12, 8));
      p.drawLine(QPointF(4, 12), QPointF(12, 8));
      p.setBrush(QColor(70, 90, 200));
      for (QPointF c : {QPointF(4, 4), QPointF(4, 12), QPointF(12, 8)}) p.drawEllipse(c, 2.8, 2.8);
      break;
    case kImgGroup:
      p.setBrush(QColor(245, 200, 80));
      p.drawPolygon(QPolygonF({QPointF(1.5, 4), QPointF(6, 4), QPointF(7.5, 5.5),
                               QPointF(14.5, 5.5), QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
      break;
    case kImgClipLibrary:
    // Clip libraries and single clips share one symbol.
    case kImgClip:
      box(QColor(250, 160, 60), QRectF(1.5, 3.5, 13, 9));
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygonF({QPointF(6, 5.5), QPointF(11, 8), QPointF(6, 10.5)}));
      break;
    case kImgChannel:
      p.setPen(QPen(QColor(220, 110, 20), 2));
      p.setBrush(Qt::NoBrush);
      p.drawPath([] {
        QPainterPath path(QPointF(1, 12));
        path.cubicTo(QPointF(6, -2), QPointF(10, 18), QPointF(15, 4));
        return path;
      }());
      break;
    case kImgBone:
      p.setBrush(QColor(245, 240, 215));
      p.drawEllipse(QPointF(4, 4), 2.5, 2.5);
      p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
      // The bone is drawn twice: first as a thick dark line, then as a thinner pale line on top,
      // which leaves a dark outline around the shaft.
      p.setPen(QPen(QColor(40, 40, 40), 3.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
      p.setPen(QPen(QColor(245, 240, 215), 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
      break;
    case kImgShader: {
      QRadialGradient g(QPointF(6, 6), 8);
      g.setColorAt(0, QColor(240, 220, 255));
      g.setColorAt(1, QColor(120, 60, 180));
      p.setBrush(g);
      p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
      break;
    }
    case kImgGeometry:
      triangle(QColor(80, 210, 210));
      p.drawLine(QPointF(8, 2), QPointF(8, 14));
      break;
    case kImgSkinShape: triangle(QColor(240, 150, 170)); break;
    case kImgSkin:
      p.setBrush(QColor(240, 150, 170));
      p.drawEllipse(QPointF(8, 8), 6, 6);
      break;
    case kImgShape:
      p.setBrush(QColor(90, 140, 240));
      p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 4.5), QPointF(14.5, 11.5),
                               QPointF(8, 14.5), QPointF(1.5, 11.5), QPointF(1.5, 4.5)}));
      p.drawLine(QPointF(1.5, 4.5), QPointF(8, 7.5));
      p.drawLine(QPointF(14.5, 4.5), QPointF(8, 7.5));
      p.drawLine(QPointF(8, 7.5), QPointF(8, 14.5));
      break;
    case kImgTexture:
      p.setPen(Qt::NoPen);
      // A 2 by 2 checker of 6-pixel squares: (x + y) % 2 is 1 on the diagonal pair (0,1) and
      // (1,0), which gets white, and 0 elsewhere, which gets grey.
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
          p.setBrush((x + y) % 2 ? QColor(250, 250, 250) : QColor(110, 110, 110));
          p.drawRect(QRectF(2 + 6 * x, 2 + 6 * y, 6, 6));
        }
      p.setPen(edge);
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(2, 2, 12, 12));
      break;
    case kImgMatrix:
      box(QColor(215, 215, 225), QRectF(1.5, 1.5, 13, 13));
      for (double v : {5.8, 10.2}) {
        p.drawLine(QPointF(v, 2), QPointF(v, 14));
        p.drawLine(QPointF(2, v), QPointF(14, v));
      }
      break;
    case kImgRenderState:
      p.setBrush(QColor(220, 70, 60));
      p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
      break;
    case kImgInteriorNode:
      p.setBrush(QColor(180, 130, 80));
      p.drawPolygon(
          QPolygonF({QPointF(8, 1.5), QPointF(14.5, 7.5), QPointF(12.5, 7.5), QPointF(12.5, 14.5),
                     QPointF(3.5, 14.5), QPointF(3.5, 7.5), QPointF(1.5, 7.5)}));
      break;
    case kImgDescriptor:
      p.setBrush(QColor(120, 200, 180));
      p.drawPolygon(QPolygonF({QPointF(3, 1.5), QPointF(10, 1.5), QPointF(13, 4.5),
                               QPointF(13, 14.5), QPointF(3, 14.5)}));
      for (double y : {6.5, 9.0, 11.5}) p.drawLine(QPointF(5, y), QPointF(11, y));
      break;
    case kImgBuildSite:
    case kImgVictorySite:
    case kImgLightSite:
    case kImgStrongholdSite: {
      const QColor colours[] = {QColor(170, 170, 170), QColor(250, 210, 40), QColor(255, 245, 150),
                                QColor(255, 150, 40)};
      p.drawLine(QPointF(4, 2), QPointF(4, 15));
      // The four site kinds share the flag shape and differ only in fill colour, picked by their
      // offset from kImgBuildSite. The four constants must therefore follow one another in the
      // colour order above, or this would index past the array.
      p.setBrush(colours[index - kImgBuildSite]);
      p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 5), QPointF(4, 8.5)}));
      break;
    }
    case kImgSound:
      p.setBrush(QColor(90, 90, 100));
      p.drawPolygon(QPolygonF({QPointF(1.5, 6), QPointF(5, 6), QPointF(9, 2.5), QPointF(9, 13.5),
                               QPointF(5, 10), QPointF(1.5, 10)}));
      p.setBrush(Qt::NoBrush);
      // QPainter arc angles are in sixteenths of a degree. Each arc starts at -60° and spans 120°,
      // making the two sound waves open to the right.
      p.drawArc(QRectF(7, 4, 6, 8), -60 * 16, 120 * 16);
      p.drawArc(QRectF(7, 1.5, 8.5, 13), -60 * 16, 120 * 16);
      break;
    // Any index without its own case, including plain containers and values, gets the small
    // neutral box.
    default:  // plain containers and values
      box(QColor(205, 215, 230), QRectF(3.5, 3.5, 9, 9));
      break;
  }
  return pm;
}

}  // namespace

QIcon TreeImage(int index) {
  // An index outside the symbol table gives a null icon instead of reading past the vector.
  if (index < 0 || index >= kNodeImageCount) return {};
  // Drawn on first use and never destroyed: pictures must not outlive the application object, and
  // statics are destroyed after it.
  static const auto* icons = [] {
    auto* drawn = new std::vector<QIcon>;
    // All symbols are painted together on the first call, and later calls only index the vector.
    for (int i = 0; i < kNodeImageCount; ++i) drawn->emplace_back(DrawTreeImage(i));
    return drawn;
  }();
  return (*icons)[static_cast<std::size_t>(index)];
}

}  // namespace dravik
