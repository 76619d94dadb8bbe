// The cut-scene containers: the bytes each event reads, the shared event fields, and movies and
// tracks whose children hang directly under their node.
#include <gtest/gtest.h>

#include "document/CntrSet.h"
#include "schema/SchemaWalk.h"
#include "support/ScriptProbes.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using test::Bytes;
using test::ExpectFieldBytes;
using test::Header;
using test::PutF32;
using test::PutI32;
using test::PutVar;
using test::WalkDoc;

// Worked example: ShakeCamera's 14 bytes are a 4-byte duration, a 4-byte magnitude and the 6 event
// bytes, as the next test writes them. The movie and the track each read 2 bytes: a tag index and
// a zero count, one byte apiece. QUT's sound effect reads 4 more bytes than Q3D's for its extra
// integer.
TEST(CutSceneScripts, BytesReadPerEdition) {
  // Every event ends with the 6 bytes of the event fields (tag, time, critical flag).
  ExpectFieldBytes({
      {XTypes::EFMV_AnimateCustomHudGraphicEventContainer, Edition::Q3D, 9},
      {XTypes::EFMV_AnimateDetailEventContainer, Edition::Q3D, 8},
      {XTypes::EFMV_CastActorEventContainer, Edition::Q3D, 7},
      {XTypes::EFMV_CommentEventContainer, Edition::Q3D, 11},
      {XTypes::EFMV_CreateBordersEventContainer, Edition::Q3D, 6},
      {XTypes::EFMV_DeleteBordersEventContainer, Edition::QUT, 6},
      {XTypes::EFMV_CreateCustomHudGraphicEventContainer, Edition::Q3D, 15},
      {XTypes::EFMV_CreateEmitterEventContainer, Edition::Q3D, 13},
      {XTypes::EFMV_CreateExplosionEventContainer, Edition::Q3D, 32},
      {XTypes::EFMV_CreateQXBriefingBoxEventContainer, Edition::Q3D, 9},
      {XTypes::EFMV_CutCameraEventContainer, Edition::Q3D, 8},
      {XTypes::EFMV_DeleteCustomHudGraphicEventContainer, Edition::Q3D, 6},
      {XTypes::EFMV_DeleteEmitterEventContainer, Edition::Q3D, 10},
      {XTypes::EFMV_DeleteLandframeEventContainer, Edition::Q3D, 7},
      {XTypes::EFMV_FailureCommentEventContainer, Edition::Q3D, 10},
      {XTypes::EFMV_MovieContainer, Edition::Q3D, 2},
      {XTypes::EFMV_TrackContainer, Edition::QB, 2},
      // The same labels, integers in one and strings and floats in the other.
      {XTypes::EFMV_PathCameraEventContainer, Edition::Q3D, 27},
      {XTypes::EFMV_TimedPathCameraEventContainer, Edition::Q3D, 21},
      {XTypes::EFMV_PlayAnimationEventContainer, Edition::Q3D, 7},
      {XTypes::EFMV_QuogBaseEventContainer, Edition::Q3D, 6},
      {XTypes::EFMV_QuogEmoteEventContainer, Edition::Q3D, 20},
      {XTypes::EFMV_QuogGestureAtEventContainer, Edition::Q3D, 7},
      {XTypes::EFMV_QuogLookAtEventContainer, Edition::QC, 7},
      {XTypes::EFMV_ShakeCameraEventContainer, Edition::Q3D, 14},
      {XTypes::EFMV_SpawnQuogEventContainer, Edition::Q3D, 11},
      {XTypes::EFMV_StopAnimationEventContainer, Edition::Q3D, 10},
      {XTypes::EFMV_StopEventContainer, Edition::Q3D, 6},
      {XTypes::EFMV_TriggerSoundEffectEventContainer, Edition::Q3D, 9},
      {XTypes::EFMV_TriggerSoundEffectEventContainer, Edition::QUT, 13},
      {XTypes::EFMV_TriggerSpeechEventContainer, Edition::Q3D, 12},
      {XTypes::EFMV_UnspawnQuogEventContainer, Edition::Q3D, 10},
  });
}

TEST(CutSceneScripts, EventsEndWithTheirTagTimeAndCriticalFlag) {
  WalkDoc d;
  Bytes b = Header();
  PutI32(b, 250);   // Duration
  PutF32(b, 1.5f);  // Magnitude
  PutVar(b, 2);     // Tag
  PutI32(b, 1200);  // Time
  b.push_back(1);   // Critical
  // Walk returns the walked tree as text, indented two spaces per level. It shows the container by
  // type and number, then each field as label = value, so tag index 2 shows as beta.
  EXPECT_EQ(d.Walk(d.Add(XTypes::EFMV_ShakeCameraEventContainer, b)),
            "EFMV_ShakeCameraEventContainer [1]\n"
            "  Duration = 250\n"
            "  Magnitude = 1.50\n"
            "  Tag = beta\n"
            "  Time = 1200\n"
            "  Critical = True\n");
}

// The same bytes walked in two editions show how a field that the other editions lack shifts every
// later read.
TEST(CutSceneScripts, SoundEffectsReadOneMoreIntegerInQUT) {
  Bytes b = Header();
  PutVar(b, 1);  // EffectName
  PutVar(b, 0);
  b.push_back(0);  // Looping
  PutI32(b, 3);    // "?" in QUT; in the other editions Tag (3) and the first 3 bytes of Time
  PutVar(b, 2);
  PutI32(b, 40);
  b.push_back(1);
  {
    WalkDoc d(Edition::QUT);
    EXPECT_EQ(d.Walk(d.Add(XTypes::EFMV_TriggerSoundEffectEventContainer, b)),
              "EFMV_TriggerSoundEffectEventContainer [1]\n"
              "  EffectName = alpha\n"
              "  Location = \n"
              "  Looping = False\n"
              "  ? = 3\n"
              "  Tag = beta\n"
              "  Time = 40\n"
              "  Critical = True\n");
  }
  {
    // Without the extra integer, Q3D takes Tag from that integer's first byte (3, gamma). Time
    // comes from the next three zero bytes plus the tag byte 2, which read little-endian give
    // 0x02000000 = 33554432. Critical comes from the first byte of 40, which is nonzero.
    WalkDoc d(Edition::Q3D);
    EXPECT_EQ(d.Walk(d.Add(XTypes::EFMV_TriggerSoundEffectEventContainer, b)),
              "EFMV_TriggerSoundEffectEventContainer [1]\n"
              "  EffectName = alpha\n"
              "  Location = \n"
              "  Looping = False\n"
              "  Tag = gamma\n"
              "  Time = 33554432\n"
              "  Critical = True\n");
  }
}

// A movie or track body: the header, a tag string index, a child count and one container number
// per child, each written as a varint.
Bytes TrackBody(std::uint32_t tag, std::initializer_list<std::uint32_t> children) {
  Bytes b = Header();
  PutVar(b, tag);
  PutVar(b, static_cast<std::uint32_t>(children.size()));
  for (auto c : children) PutVar(b, c);
  return b;
}

TEST(CutSceneScripts, MoviesShowTheirTracksWithoutAListNode) {
  WalkDoc d;
  // The movie lists track 2 twice, then track 3 and a 0, so a number may repeat and 0 adds no
  // child line. Containers are numbered 1 to 4 in the order they are added.
  TContainer* movie = d.Add(XTypes::EFMV_MovieContainer, TrackBody(1, {2, 3, 0, 2}));
  d.Add(XTypes::EFMV_TrackContainer, TrackBody(2, {4}));
  d.Add(XTypes::EFMV_TrackContainer, TrackBody(3, {}));
  Bytes stop = Header();
  PutVar(stop, 0);
  PutI32(stop, 5);
  stop.push_back(0);
  d.Add(XTypes::EFMV_StopEventContainer, stop);
  EXPECT_EQ(d.Walk(movie),
            "EFMV_MovieContainer [1]\n"
            "  Tag = alpha\n"
            "  EFMV_TrackContainer [2]\n"
            "    Tag = beta\n"
            "    EFMV_StopEventContainer [4]\n"
            "      Tag = \n"
            "      Time = 5\n"
            "      Critical = False\n"
            "  EFMV_TrackContainer [3]\n"
            "    Tag = gamma\n"
            "  EFMV_TrackContainer [2]\n"
            "    Tag = beta\n"
            "    EFMV_StopEventContainer [4]\n"
            "      Tag = \n"
            "      Time = 5\n"
            "      Critical = False\n");
  // The count keeps its edit handle; the empty reference is a null link.
  ASSERT_TRUE(movie->SetHandle);
  // The count follows the one-byte tag, one byte past the header, and covers all four entries, the
  // 0 included.
  EXPECT_EQ(movie->SetHandle->Position, kBodyHeaderSize + 1);
  EXPECT_EQ(movie->SetHandle->Count, 4);
  ASSERT_EQ(movie->Childs.size(), 4u);
  EXPECT_EQ(movie->Childs[2], nullptr);
  // An empty track still gets a handle for its count.
  TContainer* empty = d.doc.Containers[3];
  ASSERT_TRUE(empty->SetHandle);
  EXPECT_EQ(empty->SetHandle->Count, 0);
}

TEST(CutSceneScripts, ATrackCountBeyondItsBodyIsAnErrorOfThatTrack) {
  WalkDoc d;
  Bytes b = Header();
  PutVar(b, 1);
  PutVar(b, 268435455);  // the largest count a varint holds, with 2 bytes left
  PutVar(b, 2);
  PutVar(b, 2);
  TContainer* track = d.Add(XTypes::EFMV_TrackContainer, b);
  d.Add(XTypes::EFMV_StopEventContainer, Bytes(kBodyHeaderSize + 6, 0));
  // Only 2 bytes follow the count, so reading fails. Tag, read before the count, still shows,
  // followed by one error line naming the exception, the reading function and the container.
  EXPECT_EQ(d.Walk(track),
            "EFMV_TrackContainer [1]\n"
            "  Tag = alpha\n"
            "  error: Error \"EReadError\" in AddClassTree() on EFMV_TrackContainer [1] \n");
  // The failed track keeps no children, so the stop event numbered 2 appears nowhere.
  EXPECT_TRUE(track->Childs.empty());
}

}  // namespace
}  // namespace dravik
