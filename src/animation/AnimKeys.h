// The in-memory form of an animation: a clip is a named, timed set of tracks, a track animates one
// channel (one axis of one property of one scene node) through Bezier keys. A clip travels on its
// own as a .zac file; the clip library (AnimClips.h) keeps a model's clips inside its container.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Errors.h"

namespace dravik {

class TMesh;
struct TKeyEditContext;
struct TNavigationState;

// One key: a Bezier control point. Files and the clipboard hold these six fields in this order.
struct TAnimKey {
  float InWeight = 1;  // length factor of the incoming handle (1 = a third of the interval)
  float InAngle = 0;   // radians
  float OutWeight = 1;
  float OutAngle = 0;
  float Time = 0;   // seconds from the clip start
  float Value = 0;  // in the channel's units
  friend bool operator==(const TAnimKey&, const TAnimKey&) = default;
};
static_assert(sizeof(TAnimKey) == 24, "a key is stored as its six floats");

// The position (0 to 5) of a key's first field that is NaN or infinite, or -1: no clip can be
// timed or played with such a key. KeyFieldName names a field in messages ("time").
int NotFiniteField(const TAnimKey& key);
const char* KeyFieldName(int field);

// A key as the editor makes it: flat handles of the standard length.
inline TAnimKey NewKey(float time, float value) { return {1, 0, 1, 0, time, value}; }

// The kind part (bits 0 to 15) of a key type code.
enum TKeyKind : std::uint16_t {
  kkChilds = 0x100,         // index of the child shown, stepped
  kkChildsEdited = 0x1100,  // the same; the editor creates this one
  kkPos = 0x102,
  kkRotation = 0x103,  // radians
  kkScale = 0x104,
  kkTexPos = 0x401,   // texture offset
  kkRescale = 0x904,  // a scale averaged with the base clip instead of added to it
};

inline std::uint16_t KeyKind(std::uint32_t keyType) {
  return static_cast<std::uint16_t>(keyType & 0xFFFF);
}
// The axis byte (bits 24 to 31): 0 x, 1 y, 2 z; other values name no axis.
inline std::uint32_t KeyAxis(std::uint32_t keyType) { return keyType >> 24; }
inline std::uint32_t MakeKeyType(std::uint16_t kind, std::uint32_t axis) {
  return kind | (axis << 24);
}
inline bool IsChildsKind(std::uint16_t kind) { return kind == kkChilds || kind == kkChildsEdited; }

// The channel a track animates.
struct TTypeKey {
  std::string NodeName;  // the scene node's name
  bool Flag = false;     // carried through the clip library; not stored in .zac files
  std::uint32_t KeyType = 0;
  friend bool operator==(const TTypeKey&, const TTypeKey&) = default;
};

// One track. Editing keeps Keys in ascending Time order; keys from a file stay as stored.
struct TKeyData {
  TTypeKey TypeKey;
  std::vector<TAnimKey> Keys;
  friend bool operator==(const TKeyData&, const TKeyData&) = default;
};

// The order of channels in a sorted clip and in a library's channel table: node name byte by
// byte, then the kind, then the whole code.
bool ChannelLess(std::string_view nodeA, std::uint32_t typeA, std::string_view nodeB,
                 std::uint32_t typeB);

class TAnimClip {
 public:
  std::string Name;
  float Duration = 0;  // seconds; a clip made by the editor gets 1
  std::vector<TKeyData> Tracks;

  // Empties Tracks; Name and Duration stay.
  void Clear();
  // A deep copy, flags included.
  void Assign(const TAnimClip& source);

  // Replaces Name, Duration and Tracks with a .zac file's clip (every Flag clear). The file is
  // parsed first: one that cannot be read throws EFileError, one that is truncated or malformed
  // throws EReadError whose message is the reader's line with, on a second line, the file's name
  // and what was wrong; either way the clip stays as it was.
  void LoadFromFile(const std::string& fileName);
  // Writes the clip as a .zac file through a temporary file that replaces the target. A clip the
  // format cannot hold (more than 65,535 tracks or keys in a track, a name with a zero byte)
  // throws ERangeError before anything is written.
  void SaveToFile(const std::string& fileName) const;

  // ---- Key editing (KeyEditing.cpp). A key pointer stays valid until its track's keys change.

  // Stable sort of Tracks in channel order.
  void SortTracks();
  // Stable sort of a track's keys by Time, in their storage. When `follow` points at a key of the
  // track it is moved along with that key, so a selection survives the re-sort.
  static void SortKeys(TKeyData& track, TAnimKey** follow = nullptr);
  // The first track of a channel, or null.
  TKeyData* FindTrack(std::string_view nodeName, std::uint32_t keyType);
  // The position of a key (by identity) in a track, or -1.
  static int IndexOfKey(const TKeyData& track, const TAnimKey* key);
  // The position of the first key whose Time equals `time` exactly, or -1.
  static int KeyAtTime(const TKeyData& track, float time);
  // Whether a pointer names one of this clip's tracks.
  bool OwnsTrack(const TKeyData* track) const;

  // Adds a track for a channel, seeded with two keys at time 0 holding the node's current value
  // of that channel. The node is found by name under ctx.SceneRoot and becomes ctx.SelectedMesh.
  // False, changing nothing, when there is no such node.
  bool AddTrack(const TTypeKey& typeKey, TKeyEditContext& ctx);
  // Removes the first track of the channel (the flag is not compared); the rest keep their order.
  bool DeleteTrack(const TTypeKey& typeKey);
  // Removes a key from the track that holds it, unless that track has exactly two keys.
  bool DeleteKey(const TAnimKey* key);
  // Sets a channel's value at a time on `track` (a track of this clip) or, with no track, on a new
  // track of ctx.SelectedMesh. The value is stored so that adding the base clip shows it. Does
  // nothing without a selected node, for a track of another clip, or for a NaN time or value.
  void SetKey(TKeyData* track, std::uint32_t keyType, float time, float startValue, float value,
              TKeyEditContext& ctx);
  // Records the manipulator drag that has just ended (LiveDrag.cpp): for a move, rotate or scale
  // drag of the tool that is armed, the drag's flag is cleared and each axis the restriction moves
  // gets the dragged value at the slider's time on the last track of its channel (a new track
  // starts from the node's value); then the tracks are sorted.
  void RecordEdit(TNavigationState& drag, TKeyEditContext& ctx);
};

// ---- The .zac clip file: name and NUL, duration, u16 track count; per track node name and NUL,
// u32 key type, u16 key count and the keys, 24 bytes each. No magic, no version.

// The file's bytes. ERangeError for a clip the format cannot hold.
std::vector<std::uint8_t> EncodeClipFile(const TAnimClip& clip);

// Clip-file bytes that cannot be taken: the message is the reader's own line ("read of 24 bytes
// past the end at offset 9 of 20"), Reason says in words which part of the clip was wrong.
class EClipFileError : public EReadError {
 public:
  EClipFileError(const std::string& line, std::string reason)
      : EReadError(line), Reason(std::move(reason)) {}
  std::string Reason;
};

// A clip from the file's bytes, every count checked against the bytes left. EClipFileError for
// bytes that end early or go on after the last track, and for a duration or a key field that is
// not a finite number (NaN or infinite), which no clip can play.
TAnimClip DecodeClipFile(std::span<const std::uint8_t> bytes);

}  // namespace dravik
