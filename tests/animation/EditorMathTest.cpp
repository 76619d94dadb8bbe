#include "animation/EditorMath.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "animation/AnimTestSupport.h"
#include "document/Format.h"
#include "scene/ZypMeshLib.h"

namespace dravik {
namespace {

using test::Clip;
using test::K;
using test::Track;

const std::uint32_t kPosX = MakeKeyType(kkPos, 0);

struct SeparatorScope {
  char saved = DecimalSeparator();
  explicit SeparatorScope(char c) { SetDecimalSeparator(c); }
  SeparatorScope(const SeparatorScope&) = delete;
  SeparatorScope& operator=(const SeparatorScope&) = delete;
  ~SeparatorScope() { SetDecimalSeparator(saved); }
};

// The ranges as the panel's constructor leaves them.
TSingleRectPers PanelArea() {
  TSingleRectPers a;
  a.SetMinHeight(0);
  a.SetMinWidth(0);
  a.SetMaxHeight(100);
  a.SetMaxWidth(1);
  return a;
}

TEST(EditorMath, GridDivisions) {
  const struct {
    int right;
    TDivisions time;
  } times[] = {{607, {9, 6}}, {300, {4, 6}}, {1000, {11, 8}}, {40, {2, 0}}, {0, {2, -2}}};
  for (const auto& c : times) EXPECT_EQ(TimeDivisions(c.right), c.time) << c.right;
  const struct {
    int span;
    TDivisions value;
  } values[] = {{199, {9, 22}}, {20, {2, 10}}, {990, {32, 30}}, {0, {2, 0}}, {-6, {2, 0}}};
  for (const auto& c : values) EXPECT_EQ(ValueDivisions(c.span), c.value) << c.span;
}

TEST(EditorMath, LayoutAndPixelMapping) {
  const TSingleRectPers area = PanelArea();
  const TGraphLayout l = GraphLayout(607, 230, 19, area);
  EXPECT_EQ(l.GraphBottom, 209);
  EXPECT_EQ(l.Time, (TDivisions{9, 6}));
  // The value axis keeps 11 px (half a label and a pixel) from the graph's top and bottom.
  EXPECT_EQ(l.ValueTop, 21);
  EXPECT_EQ(l.Value, (TDivisions{8, 22}));
  EXPECT_FLOAT_EQ(l.XScale, 540);  // ten ticks of 6 px per ninth of a second
  EXPECT_FLOAT_EQ(l.YScale, 22 / (100.0f / 8));
  EXPECT_FLOAT_EQ(PanelTimeAt(l, 40 + 270), 0.5f);
  EXPECT_FLOAT_EQ(PanelValueAt(l, area, 21), 100);
  EXPECT_FLOAT_EQ(PanelValueAt(l, area, 21 + 8 * 22), 0);
  EXPECT_FLOAT_EQ(SliderTimeAt(l, area, 5000), 1);  // held at MaxWidth
  EXPECT_FLOAT_EQ(SliderTimeAt(l, area, 0), 0);     // and at MinWidth
  EXPECT_EQ(SliderX(l, 0.5f), 40 + 270);

  // Keys: left + nearest(xScale t), value top + nearest(yScale max - yScale v), halves to even.
  const auto grid = [](float xScale, float yScale) {
    TGraphLayout g;
    g.ValueTop = 10;
    g.XScale = xScale;
    g.YScale = yScale;
    return g;
  };
  EXPECT_EQ(KeyPixel(grid(100, 2), 5, K(0.5f, 1)), (TPixel{90, 18}));
  EXPECT_EQ(KeyPixel(grid(5, 1), 0, K(0.5f, 0)), (TPixel{42, 10}));
  EXPECT_EQ(KeyPixel(grid(5, 1), 0, K(1.5f, 0)), (TPixel{48, 10}));
  EXPECT_EQ(KeyPixel(grid(1, 1), 0, K(std::numeric_limits<float>::quiet_NaN(), 0)),
            (TPixel{40, 10}));

  // Curve handles: a third of the pixel step along the handle's angle.
  EXPECT_EQ(CurveSegment({0, 0}, {30, -60}, K(0, 0), K(1, 1)),
            (TCurveSegment{{0, 0}, {10, 0}, {20, -60}, {30, -60}}));
  const TAnimKey up{1, 0, 1, 1.5707964f, 0, 0};
  EXPECT_EQ(CurveSegment({0, 0}, {30, -60}, up, up).C1, (TPixel{0, -20}));

  // Marks are hit strictly inside their edges.
  TAnimKey a = K(0, 0), b = K(1, 1);
  const std::vector<TKeyHit> hits = {{&a, KeyMarkRect({10, 10})}, {&b, KeyMarkRect({12, 10})}};
  EXPECT_EQ(hits[0].Rect, (TPixelRect{7, 7, 13, 13}));
  EXPECT_EQ(KeyHitAt(hits, 10, 10), &a);
  EXPECT_EQ(KeyHitAt(hits, 14, 10), &b);
  EXPECT_EQ(KeyHitAt(hits, 7, 10), nullptr);
  EXPECT_EQ(KeyHitAt(hits, 10, 13), nullptr);
}

// The whole value range is drawn above the time labels: a key at either end, its mark and the
// value label of its row are whole inside the graph, and the pixels map back to the values.
TEST(EditorMath, ValueRangeLiesAboveTheTimeLabels) {
  const struct {
    int height, textHeight;
    float lo, hi;
  } cases[] = {{230, 19, -100, 100},
               {230, 13, 0, 0.6f},
               {150, 16, -0.4f, 0},
               {400, 24, -3, 1e6f},
               {60, 16, 4, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.height << " px, text " << c.textHeight << ", " << c.lo << ".." << c.hi);
    TSingleRectPers area = PanelArea();
    area.SetMinHeight(c.lo);
    area.SetMaxHeight(c.hi);
    const TGraphLayout l = GraphLayout(607, c.height, c.textHeight, area);
    ASSERT_GT(l.YScale, 0);
    const int top = KeyPixel(l, c.hi, K(1, c.hi)).Y;
    const int bottom = KeyPixel(l, c.hi, K(1, c.lo)).Y;
    EXPECT_EQ(top, l.ValueTop);
    EXPECT_NEAR(bottom, l.ValueTop + l.Value.Count * l.Value.Pixels, 1);
    // Marks and labels (centred on their rows) stay clear of the graph's top and of the line
    // the graph ends with at GraphBottom - 1.
    const int below = c.textHeight - c.textHeight / 2;
    EXPECT_GE(KeyMarkRect({0, top}).Top, kGraphTop);
    EXPECT_GE(top - c.textHeight / 2, kGraphTop);
    EXPECT_LE(KeyMarkRect({0, bottom}).Bottom, l.GraphBottom - 1);
    EXPECT_LE(bottom + below, l.GraphBottom - 1);
    // Only a small margin is left unused: less than a label's height plus a row's rounding.
    EXPECT_LT(l.GraphBottom - bottom, c.textHeight + l.Value.Count + 2);
    for (float v : {c.lo, (c.lo + c.hi) / 2, c.hi})
      EXPECT_NEAR(PanelValueAt(l, area, KeyPixel(l, c.hi, K(0, v)).Y), v, 0.5f / l.YScale) << v;
  }

  // An empty value range, or a panel too low for its value axis, gives no scale: keys sit on the
  // axis's top and the pixels map to 0, with no division by 0 and no axis turned upside down.
  TSingleRectPers flat = PanelArea();
  flat.SetMinHeight(5);
  flat.SetMaxHeight(5);
  for (const TGraphLayout& l :
       {GraphLayout(607, 230, 19, flat), GraphLayout(607, 30, 13, PanelArea())}) {
    EXPECT_EQ(l.YScale, 0);
    EXPECT_EQ(KeyPixel(l, 5, K(0, 5)).Y, l.ValueTop);
    EXPECT_EQ(PanelValueAt(l, flat, 50), 0);
  }
}

TEST(EditorMath, RangeSetterKeepsTheTimeRangeTheRightWayRound) {
  TSingleRectPers a = PanelArea();
  int changes = 0;
  a.OnChange = [&] { ++changes; };
  a.SetMaxWidth(0);  // not above MinWidth: refused, but still announced
  EXPECT_EQ(a.MaxWidth(), 1);
  a.SetMaxWidth(-2);
  EXPECT_EQ(a.MaxWidth(), 1);
  a.SetMaxWidth(2.5f);
  EXPECT_EQ(a.MaxWidth(), 2.5f);
  a.SetMinHeight(7);  // heights are taken as they come
  a.SetMaxHeight(-7);
  EXPECT_EQ(a.MinHeight(), 7);
  EXPECT_EQ(a.MaxHeight(), -7);
  EXPECT_EQ(changes, 5);

  TSingleRectPers copy;
  int copies = 0;
  copy.OnChange = [&] { ++copies; };
  a.AssignTo(copy);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(copy.MaxWidth(), 2.5f);
  EXPECT_EQ(copy.MaxHeight(), -7);
}

TEST(EditorMath, ShownTracksAndTheirValueRange) {
  TMesh hip(nullptr);
  hip.Name = "hip";
  const std::uint32_t posY = MakeKeyType(kkPos, 1);
  TAnimClip clip =
      Clip("walk", 1,
           {
               Track("hip", kPosX, {K(1, 5), K(0, -3)}),
               Track("hip", posY, {K(0, 2)}),
               Track("arm", kPosX, {K(0, 40), K(1, std::numeric_limits<float>::infinity())}),
           });
  const struct {
    const char* what;
    TGraphFilter filter;
    TValueRange range;
  } cases[] = {
      {"all", {false, nullptr, 0}, {-3, 40}},
      {"node selected, editor closed", {false, &hip, 0}, {-3, 40}},
      {"node selected", {true, &hip, 0}, {-3, 5}},
      {"channel chosen", {true, &hip, posY}, {1, 2}},
      {"channel of all nodes", {true, nullptr, kPosX}, {-3, 40}},
      {"nothing shown", {true, &hip, MakeKeyType(kkScale, 0)}, {-1, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(GraphValueRange(clip, c.filter), c.range) << c.what;
  EXPECT_EQ(clip.Tracks[0].Keys[0].Time, 0);  // shown keys were sorted on the way

  TAnimClip same = Clip("c", 1, {Track("n", kPosX, {K(0, 5), K(1, 5)})});
  EXPECT_EQ(GraphValueRange(same, {}), (TValueRange{4, 5}));
  // Keys far out still make the range: nothing stands in for "no key yet".
  TAnimClip far = Clip("c", 1, {Track("n", kPosX, {K(0, -20000), K(1, -30000)})});
  EXPECT_EQ(GraphValueRange(far, {}), (TValueRange{-30000, -20000}));
  TAnimClip high = Clip("c", 1, {Track("n", kPosX, {K(0, 20000)})});
  EXPECT_EQ(GraphValueRange(high, {}), (TValueRange{19999, 20000}));
}

TEST(EditorMath, PenColoursFollowThePlatformsHLSScale) {
  const struct {
    int h, l, s;
    TRGB rgb;
  } cases[] = {
      {0, 120, 240, {255, 0, 0}},     {80, 120, 240, {0, 255, 0}},
      {160, 120, 240, {0, 0, 255}},   {0, 120, 0, {127, 127, 127}},
      {0, 190, 200, {247, 157, 157}}, {13, 190, 200, {247, 186, 157}},
      {5, 190, 200, {247, 169, 157}},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorHLSToRGB(c.h, c.l, c.s), c.rgb) << c.h;
  EXPECT_EQ(TrackPenColor(0), ColorHLSToRGB(0, 190, 200));
  EXPECT_EQ(TrackPenColor(1), ColorHLSToRGB(13, 190, 200));
  EXPECT_EQ(TrackPenColor(20), ColorHLSToRGB(5, 190, 200));  // 260 mod 255
}

TEST(EditorMath, DraggingAndStretching) {
  TAnimKey key = K(0.5f, 1);
  DragKey(key, 30, 0.7f, 2, false, 0);
  EXPECT_EQ(key, K(0, 2));  // left of the graph: time 0
  DragKey(key, 100, 0.7f, 3, true, 3);
  EXPECT_EQ(key, K(0.7f, 3));
  DragKey(key, 100, 0.8f, 3.5f, true, 3);  // beyond the child count: the value stays
  EXPECT_EQ(key, K(0.8f, 3));
  DragKey(key, 100, 0.9f, -0.5f, true, 3);
  EXPECT_EQ(key.Value, 3);
  DragKey(key, 100, std::numeric_limits<float>::quiet_NaN(),
          std::numeric_limits<float>::quiet_NaN(), false, 0);
  EXPECT_EQ(key, K(0.9f, 3));

  // A 1 s clip on a 440 px panel: grabbed at 0.5 s and moved to where 0.25 s was shown.
  EXPECT_FLOAT_EQ(StretchDuration(440, 140, 0.5f), 2);
  EXPECT_FLOAT_EQ(StretchDuration(440, 10, 0.5f), 200);  // held one pixel right of the labels
  EXPECT_TRUE(OverStretchStrip(41, 190, 440, 200));
  EXPECT_FALSE(OverStretchStrip(40, 190, 440, 200));
  EXPECT_FALSE(OverStretchStrip(41, 188, 440, 200));
  EXPECT_FALSE(OverStretchStrip(440, 190, 440, 200));
}

TEST(EditorMath, ClipboardTextOfAChannel) {
  const std::vector<TAnimKey> keys = {{1, 0, 1, 0, 0, 2.5f}, {0.5f, -0.25f, 2, 1, 1, -3}};
  const std::string text = KeysToClipboardText(keys);
  EXPECT_EQ(text,
            "1.000000\t0.000000\t1.000000\t0.000000\t0.000000\t2.500000\r\n"
            "0.500000\t-0.250000\t2.000000\t1.000000\t1.000000\t-3.000000\r\n");
  EXPECT_EQ(ParseClipboardKeys(text).Keys, keys);
  EXPECT_EQ(ParseClipboardKeys(text).StopLine, 0u);
  EXPECT_TRUE(CanPasteKeys(text));
  EXPECT_EQ(KeysToClipboardText({}), "");
  {
    SeparatorScope comma(',');
    const std::string local = KeysToClipboardText(keys);
    EXPECT_EQ(local.substr(0, 9), "1,000000\t");
    EXPECT_EQ(ParseClipboardKeys(local).Keys, keys);
  }

  // The keys read, the line that ended the list (0 when none did) and why.
  const struct {
    const char* what;
    std::string text;
    std::size_t keys;
    std::size_t stopLine;
    const char* why;
  } cases[] = {
      {"LF line ends", "1\t2\t3\t4\t5\t6\n7\t8\t9\t10\t11\t12\n", 2, 0, ""},
      {"second line short", "1\t2\t3\t4\t5\t6\r\n1\t2\t3\t4\t5\r\n", 1, 2,
       "it has 5 fields, not the 6 of a key"},
      {"a field that is no number", "1\t2\tx\t4\t5\t6\r\n", 0, 1,
       "its out-handle weight \"x\" is not a number"},
      {"no line end", "1\t2\t3\t4\t5\t6", 1, 0, ""},
      {"last line without its end", "1\t2\t3\t4\t5\t6\r\n7\t8\t9\t10\t11\t12", 2, 0, ""},
      {"seven fields", "1\t2\t3\t4\t5\t6\t7\r\n", 0, 1, "it has 7 fields, not the 6 of a key"},
      {"a blank line ends it", "1\t2\t3\t4\t5\t6\n\n7\t8\t9\t10\t11\t12\n", 1, 2, "it is empty"},
      {"blank lines at the end", "1\t2\t3\t4\t5\t6\r\n\r\n \r\n", 1, 0, ""},
      {"empty", "", 0, 0, ""},
      // Numbers no key can hold.
      {"a time that is not a number", "1\t2\t3\t4\t5\t6\n1\t0\t1\t0\tnan\t2\n", 1, 2,
       "its time \"nan\" is not a number"},
      {"an infinite value", "1\t0\t1\t0\t0\tinf", 0, 1, "its value \"inf\" is not a number"},
      {"a value beyond a float", "1\t0\t1\t0\t0\t1e39", 0, 1, "its value \"1e39\" is not a number"},
  };
  for (const auto& c : cases) {
    const TClipboardKeys read = ParseClipboardKeys(c.text);
    EXPECT_EQ(read.Keys.size(), c.keys) << c.what;
    EXPECT_EQ(read.StopLine, c.stopLine) << c.what;
    EXPECT_EQ(read.Why, c.why) << c.what;
  }
  EXPECT_FALSE(CanPasteKeys("x\t1"));
  EXPECT_FALSE(CanPasteKeys("5"));
}

TEST(EditorMath, PasteReplacesTheKeysOnlyWhenTheTextReads) {
  TKeyData track = Track("n", kPosX, {K(0, 1), K(1, 2)});
  TAnimKey* selected = &track.Keys[1];
  EXPECT_FALSE(PasteKeys(track, "garbage", selected).Changed);
  EXPECT_EQ(track.Keys, (std::vector<TAnimKey>{K(0, 1), K(1, 2)}));
  EXPECT_EQ(selected, &track.Keys[1]);

  const TPasteResult whole = PasteKeys(track, "1\t0\t1\t0\t2\t9\r\n", selected);
  EXPECT_TRUE(whole.Changed);
  EXPECT_EQ(whole.Message, "");
  EXPECT_EQ(track.Keys, std::vector<TAnimKey>{K(2, 9)});
  EXPECT_EQ(selected, nullptr);  // it named a key that is gone

  TAnimKey elsewhere = K(0, 0);
  selected = &elsewhere;
  PasteKeys(track, "1\t0\t1\t0\t3\t4\r\n", selected);
  EXPECT_EQ(selected, &elsewhere);

  // A text that stops at a bad line gives the keys before it, and says how many they were.
  const TPasteResult part =
      PasteKeys(track, "1\t0\t1\t0\t1\t5\r\n1\t0\t1\t0\t2\t6\r\n1\t0\t1\t0\t3\r\n", selected);
  EXPECT_TRUE(part.Changed);
  EXPECT_EQ(track.Keys, (std::vector<TAnimKey>{K(1, 5), K(2, 6)}));
  EXPECT_EQ(part.Message,
            "2 keys were pasted; the clipboard's text goes on with a line that is no key\n"
            "Line 3: it has 5 fields, not the 6 of a key");
}

}  // namespace
}  // namespace dravik
