#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "scene/ZypMeshLib.h"
#include "support/ScanningStrip.h"

namespace dravik {
namespace {

using test::Grid;
using test::IsDegenerateFace;
using test::ScanningStrip;
using test::Shuffled;
using Faces = std::vector<TFace>;
using Strip = std::vector<std::uint16_t>;

TFace F(std::uint16_t a, std::uint16_t b, std::uint16_t c) { return {a, b, c, 0}; }

TEST(StripToFaces, TakesEveryWindowWithOddOnesReversed) {
  struct Case {
    const char* what;
    Strip strip;
    Faces faces;
  };
  const Case cases[] = {
      {"two triangles", {0, 1, 2, 3}, {F(0, 1, 2), F(3, 2, 1)}},
      {"middle equal to an end is dropped", {0, 1, 1, 2}, {}},
      {"ends equal, middle different stays", {0, 1, 2, 1}, {F(0, 1, 2), F(1, 2, 1)}},
      {"two joined strips", {0, 1, 2, 3, 3}, {F(0, 1, 2), F(3, 2, 1)}},
      {"shorter than three", {4, 5}, {}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(StripToFaces(c.strip), c.faces) << c.what;
}

TEST(FacesToStrip, BuildsTheGreedyStripAndMarksEveryFace) {
  struct Case {
    const char* what;
    Faces faces;
    Strip strip;
  };
  const Case cases[] = {
      {"single face ends with one joining index", {F(0, 1, 2)}, {0, 1, 2, 1}},
      {"second face taken across the shared edge", {F(0, 1, 2), F(2, 1, 3)}, {0, 1, 2, 3, 3}},
      {"faces without a shared edge are joined by repeats",
       {F(0, 1, 2), F(3, 4, 5)},
       {0, 1, 2, 1, 1, 3, 3, 4, 5, 4}},
      {"empty list", {}, {}},
  };
  for (auto c : cases) {
    EXPECT_EQ(FacesToStrip(c.faces), c.strip) << c.what;
    for (const auto& f : c.faces) EXPECT_EQ(f.flag, kFaceTaken) << c.what;
  }
}

// Each face of a list appears in the faces of its strip, turned but never mirrored.
bool HasFace(const Faces& faces, const TFace& f) {
  const TFace turns[] = {F(f.a, f.b, f.c), F(f.b, f.c, f.a), F(f.c, f.a, f.b)};
  return std::any_of(faces.begin(), faces.end(), [&](const TFace& g) {
    return std::find(std::begin(turns), std::end(turns), F(g.a, g.b, g.c)) != std::end(turns);
  });
}

TEST(FacesToStrip, StripOfRandomFacesGivesThemBack) {
  std::mt19937 random(1234);
  for (int round = 0; round < 400; ++round) {
    // Few vertices, so that faces share edges often; some lists hold degenerate faces as well.
    const int vertices = 3 + static_cast<int>(random() % 10);
    const int count = 1 + static_cast<int>(random() % 40);
    const bool allowDegenerate = round % 4 == 3;
    Faces faces;
    while (static_cast<int>(faces.size()) < count) {
      auto pick = [&] { return static_cast<std::uint16_t>(random() % vertices); };
      const TFace f = F(pick(), pick(), pick());
      if (allowDegenerate || !IsDegenerateFace(f)) faces.push_back(f);
    }
    const Faces original = faces;
    const Strip strip = FacesToStrip(faces);
    const Faces back = StripToFaces(strip);
    SCOPED_TRACE(testing::Message() << "round " << round);

    for (const auto& f : faces) EXPECT_EQ(f.flag, kFaceTaken);
    // Every face that draws comes back with its winding.
    for (std::size_t i = 0; i < original.size(); ++i)
      if (!IsDegenerateFace(original[i])) {
        EXPECT_TRUE(HasFace(back, original[i])) << i;
      }
    // Nothing else that draws: every face with three different corners is one of the list's.
    for (const auto& g : back)
      if (!IsDegenerateFace(g)) {
        EXPECT_TRUE(HasFace(original, g)) << g.a << " " << g.b << " " << g.c;
      }
    // Each face is reached within six steps of the one before, so the strip always ends.
    EXPECT_LE(strip.size(), 6 * original.size() + 4);
  }
}

TEST(FacesToStrip, DegenerateFacesEndTheStrip) {
  // A face with one index three times can never be reached across an edge; it is marked, not
  // chained, and the strip still ends.
  Faces faces{F(0, 1, 2), F(3, 3, 3), F(2, 1, 4)};
  const Strip strip = FacesToStrip(faces);
  EXPECT_EQ(strip, (Strip{0, 1, 2, 4, 4}));
  for (const auto& f : faces) EXPECT_EQ(f.flag, kFaceTaken);
}

TEST(FacesToStrip, GivesTheStripOfTheScanningRule) {
  std::mt19937 random(77);
  const auto pick = [&](int below) { return static_cast<std::uint16_t>(random() % below); };

  // A closed fan around vertex 0, the centre at each corner in turn.
  Faces fan;
  for (int i = 1; i <= 3000; ++i) {
    const auto r = static_cast<std::uint16_t>(i), s = static_cast<std::uint16_t>(i % 3000 + 1);
    fan.push_back(i % 3 == 0 ? F(0, r, s) : i % 3 == 1 ? F(r, s, 0) : F(s, 0, r));
  }
  // Few vertices, so that most directed edges are held by several faces (in both windings).
  Faces shared;
  while (shared.size() < 600) {
    const TFace f = F(pick(7), pick(7), pick(7));
    if (!IsDegenerateFace(f)) shared.push_back(f);
  }
  // A grid with degenerate faces among its faces, the first face one of them.
  Faces degenerate = Shuffled(Grid(12), 3);
  for (std::size_t i = 0; i < degenerate.size(); i += 5) {
    const std::uint16_t v = degenerate[i].b;
    degenerate.insert(degenerate.begin() + static_cast<std::ptrdiff_t>(i),
                      i % 2 ? F(v, v, v) : F(degenerate[i].a, v, v));
  }
  // The highest vertex a face can hold, at the centre of a small fan and on a grid's corner.
  Faces top = Shuffled(Grid(10, 65535 - 120), 4);
  for (std::uint16_t i = 0; i < 6; ++i)
    top.push_back(F(65535, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2)));

  const struct {
    const char* what;
    Faces faces;
  } cases[] = {
      {"the shuffled grid of the benchmark", Shuffled(Grid(45), 5)},
      {"a grid in order", Grid(20)},
      {"a shuffled fan of 3000 faces", Shuffled(fan, 6)},
      {"faces sharing directed edges", shared},
      {"degenerate faces", degenerate},
      {"vertex 65535", Shuffled(top, 7)},
  };
  for (const auto& c : cases) {
    Faces faces = c.faces;
    EXPECT_EQ(FacesToStrip(faces), ScanningStrip(c.faces)) << c.what;
    EXPECT_TRUE(std::all_of(faces.begin(), faces.end(), [](const TFace& f) {
      return f.flag == kFaceTaken;
    })) << c.what;
  }
}

TEST(FacesToStrip, FacesMarkedBeforeAreNotChained) {
  // A face marked by an earlier build counts as taken; the first face is the strip's start
  // whatever its mark.
  Faces faces{F(0, 1, 2), F(2, 1, 3), F(3, 1, 4), F(4, 3, 5)};
  faces[0].flag = kFaceTaken;
  faces[2].flag = kFaceTaken;
  const Strip expected{0, 1, 2, 3, 3, 5, 4, 5};
  EXPECT_EQ(ScanningStrip(faces), expected);
  EXPECT_EQ(FacesToStrip(faces), expected);
}

}  // namespace
}  // namespace dravik
