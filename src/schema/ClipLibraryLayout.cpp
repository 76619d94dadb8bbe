#include "schema/ClipLibraryLayout.h"

#include "document/ZypLib.h"

namespace dravik {

namespace {
// The fewest bytes an entry can take, for checking a count against the bytes left: a channel
// entry is a u32 and a string index, a clip a float and a string index (a compact track list of
// an empty channel table takes no bytes), a track at least the 16 bytes of an empty one.
constexpr std::uint64_t kMinChannelEntry = 5;
constexpr std::uint64_t kMinClip = 5;

std::uint32_t ReadCheckedCount(ByteReader& cursor, std::uint64_t minEntry) {
  const std::uint32_t count = cursor.U32();
  cursor.Need(count * minEntry);
  return count;
}
}  // namespace

std::string KeyTypeName(std::uint32_t code) {
  std::string name;
  switch (code & 0xFFFF) {
    case 0x100:
    case 0x1100: return "childs";
    case 0x102: name = "pos"; break;
    case 0x103: name = "rotation"; break;
    case 0x104: name = "scale"; break;
    case 0x401: name = "texpos"; break;
    case 0x904: name = "rescale"; break;
    default: break;
  }
  switch (code >> 24) {
    case 0: name += ".x"; break;
    case 1: name += ".y"; break;
    case 2: name += ".z"; break;
    default: break;
  }
  return name;
}

bool IsCompactTrackList(std::uint16_t first, bool isQC) {
  return !isQC && (first == 0x100 || first == 0x101);
}

std::uint32_t ReadClipChannelCount(ByteReader& cursor) {
  return ReadCheckedCount(cursor, kMinChannelEntry);
}

TClipChannelLayout ReadClipChannel(ByteReader& cursor, const TRefReaders& refs,
                                   TContainer* container) {
  TClipChannelLayout ch;
  ch.Offset = cursor.Pos();
  ch.KeyType = cursor.U32();
  refs.StringRef(cursor, container, ch.NodeName);
  return ch;
}

std::uint32_t ReadClipCount(ByteReader& cursor) { return ReadCheckedCount(cursor, kMinClip); }

TClipLayout ReadClipHead(ByteReader& cursor, const TRefReaders& refs, TContainer* container,
                         std::uint32_t channelCount, bool isQC) {
  TClipLayout clip;
  clip.Offset = cursor.Pos();
  clip.Duration = cursor.F32();
  refs.StringRef(cursor, container, clip.Name);
  clip.TrackListOffset = cursor.Pos();
  clip.Compact = IsCompactTrackList(cursor.PeekU16(), isQC);
  // Only the low half of a stored count counts, as the animation reader has always taken it.
  clip.TrackCount = clip.Compact ? channelCount : cursor.U32() & 0xFFFF;
  cursor.Need(clip.TrackCount * kEmptyTrackSize);
  return clip;
}

TClipTrackLayout ReadClipTrack(ByteReader& cursor, const TClipLayout& clip,
                               std::uint32_t position) {
  TClipTrackLayout track;
  track.Offset = cursor.Pos();
  if (cursor.PeekU16() == kEmptyTrackMark) {
    track.Empty = true;
    cursor.Skip(kEmptyTrackSize);
    track.End = cursor.Pos();
    return track;
  }
  cursor.Skip(4);  // the marker
  track.ChannelIndex = clip.Compact ? position : cursor.U16();
  track.Flag = cursor.U16();
  cursor.Skip(6);  // reserved
  track.KeyCount = cursor.U32();
  track.KeysOffset = cursor.Pos();
  cursor.Skip(track.KeyCount * kClipKeySize);
  track.End = cursor.Pos();
  return track;
}

TClipLibraryLayout ReadClipLibraryLayout(ByteReader& cursor, const TRefReaders& refs,
                                         TContainer* container, bool isQC) {
  TClipLibraryLayout lib;
  refs.StringRef(cursor, container, lib.LibraryName);
  const std::uint32_t channels = ReadClipChannelCount(cursor);
  lib.Channels.reserve(channels);
  for (std::uint32_t i = 0; i < channels; ++i)
    lib.Channels.push_back(ReadClipChannel(cursor, refs, container));
  const std::uint32_t clips = ReadClipCount(cursor);
  lib.Clips.reserve(clips);
  for (std::uint32_t c = 0; c < clips; ++c) {
    TClipLayout clip = ReadClipHead(cursor, refs, container, channels, isQC);
    clip.Tracks.reserve(clip.TrackCount);
    for (std::uint32_t t = 0; t < clip.TrackCount; ++t)
      clip.Tracks.push_back(ReadClipTrack(cursor, clip, t));
    clip.End = cursor.Pos();
    lib.Clips.push_back(std::move(clip));
  }
  lib.End = cursor.Pos();
  return lib;
}

}  // namespace dravik
