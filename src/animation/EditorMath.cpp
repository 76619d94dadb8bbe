/*
 * Computes the editor graph's arithmetic without drawing anything. A paint first builds a
 * TGraphLayout from the client size and the TSingleRectPers ranges. The mappings between keys, the
 * slider and pixels all read that layout's scales, where a scale of 0 stands for an empty range.
 * GraphValueRange sorts and measures the shown tracks before they are drawn, and KeyHitAt tests
 * the marks that drawing recorded. The clipboard functions turn keys into TAB-separated lines and
 * back, and PasteKeys builds on ParseClipboardKeys.
 */
#include "animation/EditorMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/Errors.h"
#include "document/Format.h"
#include "scene/ZypMeshLib.h"

namespace dravik {

// ---- The track panel's ranges -------------------------------------------------------------------

void TSingleRectPers::SetValue(int index, float value) {
  // Heights are taken as given. A width is taken only if the range stays in order, so a NaN width
  // fails its comparison and is refused. With MinWidth 2, SetMaxWidth(2) is refused, yet
  // SetMinWidth(5) is taken while MaxWidth is 5. An unknown index returns before OnChange.
  switch (index) {
    case kMinHeight:
    case kMaxHeight: values_[index] = value; break;
    case kMinWidth:
      if (value <= values_[kMaxWidth]) values_[index] = value;
      break;
    case kMaxWidth:
      if (value > values_[kMinWidth]) values_[index] = value;
      break;
    default: return;
  }
  if (OnChange) OnChange();
}

void TSingleRectPers::AssignTo(TSingleRectPers& target) const {
  // Only the values are copied; the target keeps its own OnChange, and that is the one called.
  std::copy(std::begin(values_), std::end(values_), std::begin(target.values_));
  if (target.OnChange) target.OnChange();
}

// ---- The panel's grid ---------------------------------------------------------------------------

TDivisions TimeDivisions(int clientRight) {
  // n falls while the minor ticks are under 6 px apart (never below 2) and rises while they are
  // over 8 px apart. For example, span 400 goes n=10 px 4, 9 px 4, 8 px 5, 7 px 5, 6 px 6, and
  // returns {6, 6}. Span 800 returns {10, 8} at once. A span too narrow ends at n 2 with px under
  // 6.
  const int span = clientRight - kGraphLeft;
  int n = 10;
  for (;;) {
    const int px = span / (10 * n);
    if (px < 6 && n > 2) --n;
    else if (px > 8) ++n;
    else return {n, px};
  }
}

TDivisions ValueDivisions(int span) {
  // A negative span becomes 0, which drives m down to 2 with rows of 0 px. Span 100 steps down to
  // m 5, py 20, while span 250 gives {10, 25} at once.
  span = std::max(span, 0);
  int m = 10;
  for (;;) {
    const int py = span / m;
    if (py < 20 && m > 2) --m;
    else if (py > 30) ++m;
    else return {m, py};
  }
}

namespace {
// Pixels per unit, or 0 where the range is empty and the quotient would mean nothing.
float PixelScale(float pixels, float unitsPerDivision) {
  // An empty range divides by 0 and gives infinity, or NaN for 0/0; both become 0.
  const float scale = pixels / unitsPerDivision;
  return std::isfinite(scale) ? scale : 0;
}

// The distance of the value axis's ends from the graph's top and bottom: a value label is drawn
// centred on its row, a key's mark reaches 3 pixels round its key, and the line above the time
// labels takes the graph's last pixel row.
int ValueMargin(int textHeight) {
  // This is the lower half of the text, rounded up. Text 13 px high gives 7 and a margin of 8;
  // text 4 px high gives 2, raised to the mark's 3, so the margin is 4.
  const int labelBelowRow = textHeight - textHeight / 2;
  return std::max(labelBelowRow, 3) + 1;
}
}  // namespace

TGraphLayout GraphLayout(int clientWidth, int clientHeight, int textHeight,
                         const TSingleRectPers& area) {
  TGraphLayout l;
  l.GraphRight = clientWidth;
  l.ClientHeight = clientHeight;
  // The time labels take textHeight plus 2 pixels at the bottom.
  l.GraphBottom = clientHeight - textHeight - 2;
  l.Time = TimeDivisions(clientWidth);
  const int margin = ValueMargin(textHeight);
  l.ValueTop = kGraphTop + margin;
  // For a 300 px high client with 13 px text: GraphBottom is 285, margin 8 and ValueTop 18. That
  // leaves a span of 259, which gives 10 rows of 25 px.
  l.Value = ValueDivisions(l.GraphBottom - margin - l.ValueTop);
  l.TimeStep = (area.MaxWidth() - area.MinWidth()) / static_cast<float>(l.Time.Count);
  l.ValueStep = (area.MaxHeight() - area.MinHeight()) / static_cast<float>(l.Value.Count);
  // The 10 minor ticks of one division make up its width in pixels. For range 0..5 with n 10 and
  // px 8: TimeStep is 0.5 s and XScale is 80 / 0.5 = 160 px per second.
  l.XScale = PixelScale(static_cast<float>(10 * l.Time.Pixels), l.TimeStep);
  l.YScale = PixelScale(static_cast<float>(l.Value.Pixels), l.ValueStep);
  return l;
}

int NearestPixel(double v) {
  if (std::isnan(v)) return 0;
  // Clamping before the cast keeps the double inside int's range, where the conversion is defined.
  return static_cast<int>(RoundHalfEven(std::clamp(v, -1e9, 1e9)));
}

float PanelTimeAt(const TGraphLayout& layout, int x) {
  if (layout.XScale == 0) return 0;
  // Time 0 sits at kGraphLeft, the same origin KeyPixel and SliderX use. MinWidth does not shift
  // the axis.
  return static_cast<float>(x - kGraphLeft) / layout.XScale;
}

float PanelValueAt(const TGraphLayout& layout, const TSingleRectPers& area, int y) {
  if (layout.YScale == 0) return 0;
  // Values fall going down from MaxHeight at ValueTop. With YScale 10 and MaxHeight 5, a y 25 px
  // below ValueTop reads 2.5.
  return area.MaxHeight() - static_cast<float>(y - layout.ValueTop) / layout.YScale;
}

float SliderTimeAt(const TGraphLayout& layout, const TSingleRectPers& area, int x) {
  float t = PanelTimeAt(layout, x);
  // SetValue keeps MinWidth no greater than MaxWidth, so the second clamp cannot undo the first.
  if (t < area.MinWidth()) t = area.MinWidth();
  if (t > area.MaxWidth()) t = area.MaxWidth();
  return t;
}

int SliderX(const TGraphLayout& layout, float slider) {
  return layout.GraphLeft + NearestPixel(static_cast<double>(slider) * layout.XScale);
}

// ---- Curves and key marks -----------------------------------------------------------------------

TPixel KeyPixel(const TGraphLayout& layout, float maxHeight, const TAnimKey& key) {
  // With XScale 160 and a key at 1.25 s, x is 200 and X is 240.
  const double x = static_cast<double>(layout.XScale) * key.Time;
  const double yScale = layout.YScale;
  const double y = yScale * maxHeight - yScale * key.Value;
  return {layout.GraphLeft + NearestPixel(x), layout.ValueTop + NearestPixel(y)};
}

TCurveSegment CurveSegment(TPixel p0, TPixel p1, const TAnimKey& key0, const TAnimKey& key1) {
  // The handle rule is BezierKeyValue's. Cosine and sine scale the pixel spans dx and dy
  // separately, then the key's weight and a third. OutAngle 0, OutWeight 1 and dx 90 put c1 at p0
  // plus (30, 0).
  const double dx = p1.X - p0.X, dy = p1.Y - p0.Y;
  const TPixel c1{p0.X + NearestPixel(std::cos(key0.OutAngle) * dx * key0.OutWeight / 3),
                  p0.Y + NearestPixel(std::sin(key0.OutAngle) * dy * key0.OutWeight / 3)};
  const TPixel c2{p1.X - NearestPixel(std::cos(key1.InAngle) * dx * key1.InWeight / 3),
                  p1.Y - NearestPixel(std::sin(key1.InAngle) * dy * key1.InWeight / 3)};
  return {p0, c1, c2, p1};
}

// The hit test is strict, so only the 5 by 5 pixels inside these edges select the key.
TPixelRect KeyMarkRect(TPixel p) { return {p.X - 3, p.Y - 3, p.X + 3, p.Y + 3}; }

TAnimKey* KeyHitAt(std::span<const TKeyHit> hits, int x, int y) {
  for (const TKeyHit& hit : hits)
    if (hit.Rect.Left < x && x < hit.Rect.Right && hit.Rect.Top < y && y < hit.Rect.Bottom)
      return hit.Key;
  return nullptr;
}

bool IsTrackShown(const TKeyData& track, const TGraphFilter& filter) {
  // The node filter applies only while the editor is open with a mesh selected. The channel filter
  // applies whenever a key type is chosen.
  if (filter.EditorOpen && filter.SelectedMesh &&
      track.TypeKey.NodeName != filter.SelectedMesh->Name)
    return false;
  return filter.SelectedKeyType == 0 || track.TypeKey.KeyType == filter.SelectedKeyType;
}

TValueRange GraphValueRange(TAnimClip& clip, const TGraphFilter& filter, TAnimKey** follow) {
  // A flag rather than starting values of -+10000, so that keys beyond those still set the range.
  bool found = false;
  // These starting values survive only when no shown key is finite. The first finite value
  // replaces both.
  float hi = 1, lo = -1;
  for (TKeyData& track : clip.Tracks) {
    if (!IsTrackShown(track, filter)) continue;
    // Tracks are sorted even when none of their values count.
    TAnimClip::SortKeys(track, follow);
    for (const TAnimKey& key : track.Keys) {
      if (!std::isfinite(key.Value)) continue;
      hi = found ? std::max(hi, key.Value) : key.Value;
      lo = found ? std::min(lo, key.Value) : key.Value;
      found = true;
    }
  }
  // Equal values widen the range downward: three keys at 2 give 1..2.
  if (lo == hi) lo = lo - 1;
  return {lo, hi};
}

namespace {
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;

// One colour component from the two magic values and a hue, wrapped once into 0..240.
int HueToRGB(int n1, int n2, int hue) {
  // After one wrap, a hue rises over 0..40, holds n2 up to 120, falls up to 160 and holds n1
  // beyond. Adding 20 before dividing by 40 rounds to nearest.
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3)
    return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
  return n1;
}

std::uint8_t ToByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, kRgbMax)); }
}  // namespace

TRGB ColorHLSToRGB(int hue, int luminance, int saturation) {
  if (saturation == 0) {
    // Luminance 120 with no saturation gives grey 127.
    const std::uint8_t grey = ToByte(luminance * kRgbMax / kHlsMax);
    return {grey, grey, grey};
  }
  // For the pen colour, luminance 190 and saturation 200: magic2 is 390 - 38120 / 240 = 390 - 158
  // = 232, and magic1 is 148.
  const int magic2 =
      luminance <= kHlsMax / 2
          ? (luminance * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax
          : luminance + saturation - (luminance * saturation + kHlsMax / 2) / kHlsMax;
  const int magic1 = 2 * luminance - magic2;
  auto component = [&](int h) {
    return ToByte((HueToRGB(magic1, magic2, h) * kRgbMax + kHlsMax / 2) / kHlsMax);
  };
  // Red reads the hue 80 ahead and blue 80 behind, so inputs from -80 to 400 stay inside the
  // single wrap.
  return {component(hue + kHlsMax / 3), component(hue), component(hue - kHlsMax / 3)};
}

TRGB TrackPenColor(std::size_t trackIndex) {
  // Index 20 gives 260 mod 255 = 5. The hue stays in 0..254.
  const auto hue = static_cast<int>(13 * (trackIndex % 255) % 255);
  return ColorHLSToRGB(hue, 190, 200);
}

// ---- Key dragging and the duration stretch ------------------------------------------------------

void DragKey(TAnimKey& key, int x, float timeAtCursor, float valueAtCursor, bool childsLimitOn,
             int childsLimit) {
  // The time moves even when the value below is refused.
  const float t = x < kGraphLeft ? 0 : timeAtCursor;
  if (!std::isnan(t)) key.Time = t;
  const float v = valueAtCursor;
  if (std::isnan(v)) return;
  // A childs value outside 0..childsLimit leaves the value as it was.
  if (childsLimitOn && !(0 <= v && v <= static_cast<float>(childsLimit))) return;
  key.Value = v;
}

bool OverStretchStrip(int x, int y, int panelWidth, int panelHeight) {
  // The strip covers the bottom 11 pixel rows, right of the label strip and inside the panel's
  // width.
  return kGraphLeft < x && x < panelWidth && panelHeight - 12 < y && y < panelHeight;
}

float StretchDuration(int panelWidth, int x, float stretchStartTime) {
  // The panel's full width minus the label strip stands for the time axis here, which matches
  // the grid's own scale only to within its whole-pixel tick spacing.
  x = std::max(x, kGraphLeft + 1);
  // Holding x at least one pixel right of the label strip keeps the divisor from reaching 0. With
  // width 440, a grab at 2 s and x 240: 400 / 200 × 2 = 4 s, so dragging left lengthens the clip.
  return static_cast<float>(static_cast<double>(panelWidth - kGraphLeft) /
                            static_cast<double>(x - kGraphLeft) * stretchStartTime);
}

// ---- Clipboard ----------------------------------------------------------------------------------

std::string KeysToClipboardText(std::span<const TAnimKey> keys) {
  std::string text;
  // No keys give an empty text; each key adds one full line, ending included.
  for (const TAnimKey& k : keys)
    text += Format("%.6f%s%.6f%s%.6f%s%.6f%s%.6f%s%.6f%s",
                   {k.InWeight, "\t", k.InAngle, "\t", k.OutWeight, "\t", k.OutAngle, "\t", k.Time,
                    "\t", k.Value, "\r\n"});
  return text;
}

namespace {

// A field's text for a message: its start.
std::string Shown(std::string_view field) {
  constexpr std::size_t kShown = 40;
  // A field over 40 characters is cut to 40 and marked with "...".
  return std::string(field.substr(0, kShown)) + (field.size() > kShown ? "..." : "");
}

}  // namespace

TClipboardKeys ParseClipboardKeys(std::string_view text) {
  TClipboardKeys out;
  // line counts text lines from 1 for the messages. The loop also ends once only whitespace
  // remains.
  for (std::size_t line = 1; !text.empty(); ++line) {
    // Blank lines at the end are what a copy from elsewhere often carries.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) break;
    // The last line may go without its line end.
    const std::size_t eol = std::min(text.find_first_of("\r\n"), text.size());
    std::string_view rest = text.substr(0, eol);
    text.remove_prefix(eol);
    // A CR LF is dropped as one line end. A lone CR or LF also ends a line, and at the very end
    // there is nothing to drop.
    text.remove_prefix(text.substr(0, 2) == "\r\n" ? 2 : std::min<std::size_t>(text.size(), 1));

    std::vector<std::string_view> fields;
    // Every TAB splits the line, so a trailing TAB adds an empty last field: "1\t2\t" has three
    // fields.
    for (;;) {
      const std::size_t tab = rest.find('\t');
      fields.push_back(rest.substr(0, tab));
      if (tab == std::string_view::npos) break;
      rest.remove_prefix(tab + 1);
    }
    float f[6] = {};
    std::string why;
    // This catches a line of spaces only; one holding TABs has several fields and fails as a
    // number or a count.
    if (fields.size() == 1 && fields[0].find_first_not_of(' ') == std::string_view::npos)
      why = "it is empty";
    // Up to six fields are read before the count is checked, so a bad number among them is
    // reported in place of a wrong count.
    for (std::size_t i = 0; why.empty() && i < std::min<std::size_t>(fields.size(), 6); ++i)
      if (!ParseUserNumber(fields[i], f[i]))
        why = Format("its %s \"%s\" is not a number",
                     {KeyFieldName(static_cast<int>(i)), Shown(fields[i])});
    if (why.empty() && fields.size() != 6)
      why = Format("it has %d fields, not the 6 of a key", {static_cast<long long>(fields.size())});
    if (!why.empty()) {
      out.StopLine = line;
      out.Why = std::move(why);
      break;
    }
    // Keys read before a stop line are kept.
    out.Keys.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
  }
  return out;
}

bool CanPasteKeys(std::string_view text) {
  // Only the first field of the first line is checked, so a text that goes wrong later still
  // offers Paste; PasteKeys then reports the line.
  const std::size_t tab = text.find('\t');
  float v = 0;
  return tab != std::string_view::npos && ParseUserNumber(text.substr(0, tab), v);
}

TPasteResult PasteKeys(TKeyData& track, std::string_view text, TAnimKey*& selectedKey) {
  TClipboardKeys read = ParseClipboardKeys(text);
  TPasteResult result;
  // The message is written even when some keys were taken.
  if (read.StopLine > 0) {
    const std::size_t n = read.Keys.size();
    result.Message = WithReason(
        n == 0 ? std::string("Nothing was pasted: the clipboard's text holds no key")
               : Format("%d %s pasted; the clipboard's text goes on with a line that is no key",
                        {static_cast<long long>(n), n == 1 ? "key was" : "keys were"}),
        Format("Line %d: %s", {static_cast<long long>(read.StopLine), read.Why}));
  }
  // With no key read, the track is left as it was, and Changed stays false beside any message.
  if (read.Keys.empty()) return result;
  // The assignment below destroys the old keys, so a selection among them is dropped first.
  if (TAnimClip::IndexOfKey(track, selectedKey) >= 0) selectedKey = nullptr;
  track.Keys = std::move(read.Keys);
  result.Changed = true;
  return result;
}

}  // namespace dravik
