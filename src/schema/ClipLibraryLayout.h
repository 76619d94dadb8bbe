// The layout of a clip-library body: the channel table, then the clips with their track lists.
// The class tree lists its channels and clips, and the animation reader takes its tracks and keys;
// both walk the body with the readers below, so the two cannot disagree on where a clip ends.
//
// Every count in the body is checked against the bytes left before anything is sized by it, and
// every read goes through the bounded cursor: a body that ends early or counts more than it holds
// throws EReadError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/ByteReader.h"
#include "document/ZypRemap.h"

namespace dravik {

// The display name of a key type code: the kind (bits 0 to 15) by name ("childs", "pos",
// "rotation", "scale", "texpos", "rescale", "" for the others), then ".x", ".y" or ".z" for the
// axis byte (bits 24 to 31) 0, 1 or 2; the child choice has no axis. Needs no loaded library.
std::string KeyTypeName(std::uint32_t code);

// The layout test of a clip's track list, given its first two bytes: compact (no count, one track
// per channel entry) when they read 0x100 or 0x101, except in the QC and QS editions (`isQC`),
// which always store the count.
bool IsCompactTrackList(std::uint16_t first, bool isQC);

inline constexpr std::uint16_t kEmptyTrackMark = 0x100;
inline constexpr std::uint64_t kEmptyTrackSize = 16;
inline constexpr std::uint64_t kClipKeySize = 24;

struct TClipChannelLayout {
  std::size_t Offset = 0;  // of the key type
  std::uint32_t KeyType = 0;
  std::string NodeName;  // whole, as stored
};

struct TClipTrackLayout {
  std::size_t Offset = 0;
  bool Empty = false;              // the 16-byte empty track; nothing below is read for it
  std::uint32_t ChannelIndex = 0;  // as stored (explicit list) or the track's place (compact);
                                   // not checked against the channel table
  std::uint16_t Flag = 0;          // 2: the channel's flag is set
  std::uint32_t KeyCount = 0;
  std::size_t KeysOffset = 0;  // the first key, kClipKeySize bytes each
  std::size_t End = 0;
};

struct TClipLayout {
  std::size_t Offset = 0;  // of the duration
  float Duration = 0;
  std::string Name;
  bool Compact = false;
  std::size_t TrackListOffset = 0;       // the count in the explicit layout, else the first track
  std::uint32_t TrackCount = 0;          // the channel count (compact) or the count's low 16 bits
  std::vector<TClipTrackLayout> Tracks;  // filled by ReadClipLibraryLayout only
  std::size_t End = 0;                   // after the last track; set once the tracks are read
};

struct TClipLibraryLayout {
  std::string LibraryName;
  std::vector<TClipChannelLayout> Channels;
  std::vector<TClipLayout> Clips;
  std::size_t End = 0;
};

// The readers of the parts, in body order. Each reads at the cursor and moves past what it read;
// strings come through the reference readers given (a document's read them, a remap walk's rewrite
// them).

// The u32 count of the channel table.
std::uint32_t ReadClipChannelCount(ByteReader& cursor);
TClipChannelLayout ReadClipChannel(ByteReader& cursor, const TRefReaders& refs,
                                   TContainer* container);
// The u32 count of the clips.
std::uint32_t ReadClipCount(ByteReader& cursor);
// A clip's duration and name, the layout test and the track count (consumed in the explicit
// layout). `channelCount` is the number of channel entries, the track count of a compact list.
TClipLayout ReadClipHead(ByteReader& cursor, const TRefReaders& refs, TContainer* container,
                         std::uint32_t channelCount, bool isQC);
// Track `position` of a clip whose head was read; keys are passed over, not read.
TClipTrackLayout ReadClipTrack(ByteReader& cursor, const TClipLayout& clip, std::uint32_t position);
// The whole body from the cursor (the first byte of the body).
TClipLibraryLayout ReadClipLibraryLayout(ByteReader& cursor, const TRefReaders& refs,
                                         TContainer* container, bool isQC);

}  // namespace dravik
