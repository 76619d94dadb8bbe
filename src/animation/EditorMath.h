// The arithmetic of the animation editor's graph, apart from any drawing: the track panel's value
// ranges and grid, the mapping between keys and pixels, the curves' pen colours, key dragging,
// the duration stretch and the clipboard text of a channel's keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "animation/AnimKeys.h"

namespace dravik {

class TMesh;

// ---- The track panel's ranges -------------------------------------------------------------------

// The graph's value range (MinHeight..MaxHeight) and time range (MinWidth..MaxWidth).
class TSingleRectPers {
 public:
  enum : int { kMinHeight = 0, kMinWidth = 1, kMaxHeight = 2, kMaxWidth = 3 };

  float MinHeight() const { return values_[kMinHeight]; }
  float MinWidth() const { return values_[kMinWidth]; }
  float MaxHeight() const { return values_[kMaxHeight]; }
  float MaxWidth() const { return values_[kMaxWidth]; }

  // Writes one value and calls OnChange. MaxWidth is taken only above MinWidth and MinWidth only
  // up to MaxWidth, so the time range never turns round; a refused write still calls OnChange.
  void SetValue(int index, float value);
  void SetMinHeight(float v) { SetValue(kMinHeight, v); }
  void SetMinWidth(float v) { SetValue(kMinWidth, v); }
  void SetMaxHeight(float v) { SetValue(kMaxHeight, v); }
  void SetMaxWidth(float v) { SetValue(kMaxWidth, v); }
  // Copies the four values into another range and calls that one's OnChange.
  void AssignTo(TSingleRectPers& target) const;

  std::function<void()> OnChange;

 private:
  float values_[4] = {0, 0, 0, 0};
};

// ---- The panel's grid ---------------------------------------------------------------------------

inline constexpr int kGraphLeft = 40;  // the value labels' strip
inline constexpr int kGraphTop = 10;

struct TDivisions {
  int Count = 0;   // n time divisions or m value divisions
  int Pixels = 0;  // px: minor time tick spacing (major lines 10 px apart), or py: row spacing
  friend bool operator==(const TDivisions&, const TDivisions&) = default;
};
// The time divisions of a panel whose client area ends at `clientRight`: minor ticks 6 to 8
// pixels apart where the width allows.
TDivisions TimeDivisions(int clientRight);
// The value divisions of a value axis `span` pixels high: rows 20 to 30 pixels apart where the
// height allows; rows of no height when the span is below 0.
TDivisions ValueDivisions(int span);

// Everything a paint of the panel computes before it draws.
struct TGraphLayout {
  int GraphLeft = kGraphLeft, GraphTop = kGraphTop, GraphRight = 0;
  int GraphBottom = 0;   // GB: the top of the time-label strip
  int ClientHeight = 0;  // the panel's; GraphRight is its width
  // The value axis: MaxHeight lies at ValueTop and MinHeight Value.Count rows below it. A margin
  // at either end keeps the whole value range above the time labels, far enough in that a key's
  // mark and a value label at either end are whole.
  int ValueTop = kGraphTop;
  TDivisions Time, Value;
  float TimeStep = 0;   // seconds per time division
  float ValueStep = 0;  // value units per row
  float XScale = 0;     // pixels per second; 0 for an empty range
  float YScale = 0;     // pixels per value unit; 0 for an empty range
  friend bool operator==(const TGraphLayout&, const TGraphLayout&) = default;
};
// The layout of a client area of the given size, with the labels' text height.
TGraphLayout GraphLayout(int clientWidth, int clientHeight, int textHeight,
                         const TSingleRectPers& area);

// The nearest integer, a half to the even one; held inside +-1e9 and 0 for NaN, so a wild value
// still gives a drawable pixel.
int NearestPixel(double v);

// The time at a panel x and the value at a panel y (the panel's GetFloatX and GetFloatY); 0 while
// the scale they divide by is 0 (a panel too small for its grid, or an empty range).
float PanelTimeAt(const TGraphLayout& layout, int x);
float PanelValueAt(const TGraphLayout& layout, const TSingleRectPers& area, int y);
// The slider's time while it is dragged to x: held inside MinWidth..MaxWidth.
float SliderTimeAt(const TGraphLayout& layout, const TSingleRectPers& area, int x);
// The slider line's x.
int SliderX(const TGraphLayout& layout, float slider);

// ---- Curves and key marks -----------------------------------------------------------------------

struct TPixel {
  int X = 0, Y = 0;
  friend bool operator==(const TPixel&, const TPixel&) = default;
};
struct TPixelRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TPixelRect&, const TPixelRect&) = default;
};

// Where a key is drawn: GraphLeft + nearest(XScale Time),
// ValueTop + nearest(YScale maxHeight - YScale Value). PanelTimeAt and PanelValueAt map back.
TPixel KeyPixel(const TGraphLayout& layout, float maxHeight, const TAnimKey& key);
// One cubic segment from p0 to p1: the evaluation's handle rule applied in pixels.
struct TCurveSegment {
  TPixel P0, C1, C2, P1;
  friend bool operator==(const TCurveSegment&, const TCurveSegment&) = default;
};
TCurveSegment CurveSegment(TPixel p0, TPixel p1, const TAnimKey& key0, const TAnimKey& key1);
// The 6 by 6 mark around a key's pixel.
TPixelRect KeyMarkRect(TPixel p);

// A selectable key mark of the last drawing.
struct TKeyHit {
  TAnimKey* Key = nullptr;
  TPixelRect Rect;
};
// The first mark with (x, y) strictly inside its edges, or null.
TAnimKey* KeyHitAt(std::span<const TKeyHit> hits, int x, int y);

// Which tracks the graph shows: all of them, except the other nodes' tracks while the editor is
// open with a node selected, and only the chosen channel once one is chosen (keyType not 0).
struct TGraphFilter {
  bool EditorOpen = false;
  const TMesh* SelectedMesh = nullptr;
  std::uint32_t SelectedKeyType = 0;
};
bool IsTrackShown(const TKeyData& track, const TGraphFilter& filter);

// The value range of the shown tracks, sorting each one's keys by time on the way (`follow` is
// kept on its key through the sort). Values that are not finite do not count. No keys give -1..1;
// a single value v gives v-1..v, however large v is.
struct TValueRange {
  float Lo = 0, Hi = 0;
  friend bool operator==(const TValueRange&, const TValueRange&) = default;
};
TValueRange GraphValueRange(TAnimClip& clip, const TGraphFilter& filter,
                            TAnimKey** follow = nullptr);

// The pen colour of the track at position j of the clip: hue (13 j) mod 255, luminance 190,
// saturation 200 on the 0..240 scale.
struct TRGB {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TRGB&, const TRGB&) = default;
};
// Hue, luminance and saturation on the 0..240 scale to RGB, in integer steps (a hue up to 480
// wraps once); not the 0..359 HSL of the widget toolkits.
TRGB ColorHLSToRGB(int hue, int luminance, int saturation);
TRGB TrackPenColor(std::size_t trackIndex);

// ---- Key dragging and the duration stretch ------------------------------------------------------

// A dragged key follows the cursor: its time becomes 0 left of the graph; a childs channel takes
// only values from 0 to `childsLimit`. A time or value that is not a number is not taken.
void DragKey(TAnimKey& key, int x, float timeAtCursor, float valueAtCursor, bool childsLimitOn,
             int childsLimit);
// Whether (x, y) lies over the bottom strip that stretches the clip.
bool OverStretchStrip(int x, int y, int panelWidth, int panelHeight);
// The clip duration that keeps the time grabbed at the stretch's start under the mouse at x.
float StretchDuration(int panelWidth, int x, float stretchStartTime);

// ---- Clipboard ----------------------------------------------------------------------------------

// One line per key: the six fields with six decimals in the user's decimal separator, TAB
// separated, CR LF ended.
std::string KeysToClipboardText(std::span<const TAnimKey> keys);
// The keys of a clipboard text, as far as they read: a line of five TAB-ended fields and one
// ended by CR LF, LF or the end of the text. The first line that is not six numbers ends the list;
// NaN and infinities are not numbers here. Blank lines at the end are no fault.
struct TClipboardKeys {
  std::vector<TAnimKey> Keys;
  std::size_t StopLine = 0;  // the line (from 1) that ended the list early; 0 when none did
  std::string Why;           // what was wrong with it
};
TClipboardKeys ParseClipboardKeys(std::string_view text);
// Whether the text before the first TAB is a number (Paste is offered).
bool CanPasteKeys(std::string_view text);
// Replaces a track's keys with those of the text. Nothing changes when no key reads.
// `selectedKey` is cleared when it named one of the replaced keys. Message tells the user, when
// a line ended the paste early, how many keys were taken and what was wrong with that line.
struct TPasteResult {
  bool Changed = false;
  std::string Message;
};
TPasteResult PasteKeys(TKeyData& track, std::string_view text, TAnimKey*& selectedKey);

}  // namespace dravik
