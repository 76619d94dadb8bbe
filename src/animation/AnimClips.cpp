/*
 * Turns a clip library container into named clips whose tracks hold keys, checks whether the
 * loaded clips still match the container's bytes, and writes them back. LoadFromContainer reads
 * the body's layout, resolves each track's channel number to a node name and key type, copies the
 * keys and refuses non-finite values before the library takes anything. It then remembers the
 * document and container. Container, MatchesContainer and SaveToContainer need that remembered
 * pair, which Clear drops. Saving builds one sorted channel table shared by all clips, and each
 * track stores its place in it.
 */
#include "animation/AnimClips.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "document/ByteWriter.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "document/ZypLib.h"
#include "schema/ClipLibraryLayout.h"

namespace dravik {

namespace {

// Written ahead of every saved track.
constexpr std::uint32_t kTrackMarker = 0x101;
// Only this stored value reads back as a set flag; any other value loads as unset.
constexpr std::uint16_t kFlagSet = 2;

// The part of a stored node name after its last "|": the library keeps the full path of a node,
// the scene knows it by its own name.
std::string OwnNodeName(const std::string& stored) {
  // "root|hip|knee" gives "knee", "knee" stays "knee", and "a|" gives an empty name.
  const std::size_t bar = stored.rfind('|');
  return bar == std::string::npos ? stored : stored.substr(bar + 1);
}

// One row of the saved channel table. Ordering goes through ChannelLess so that the sort, the
// de-duplication and the lookup in SaveToContainer all agree.
struct TChannel {
  std::string NodeName;
  std::uint32_t KeyType = 0;
};
bool operator<(const TChannel& a, const TChannel& b) {
  return ChannelLess(a.NodeName, a.KeyType, b.NodeName, b.KeyType);
}

}  // namespace

TAnimClips::~TAnimClips() { Clear(); }

// With no document left, Container returns null until the next successful load.
void TAnimClips::Clear() {
  Clips.clear();
  Names.clear();
  ++generation_;
  doc_ = nullptr;
  container_.Reset();
}

std::int32_t TAnimClips::LoadFromContainer(TZyp& doc, TContainer& container) {
  Clear();
  LibraryIndex = container.Id;

  ByteReader r = container.Reader();
  const TClipLibraryLayout layout = ReadClipLibraryLayout(r, doc, &container, doc.IsQC());
  // A body with bytes left after the last clip is refused rather than loaded in part.
  if (!r.AtEnd())
    throw EReadError(
        Format("%d bytes after the last clip of the library", {static_cast<long long>(r.Left())}));

  std::vector<TTypeKey> channels;
  channels.reserve(layout.Channels.size());
  for (const TClipChannelLayout& ch : layout.Channels)
    channels.push_back({OwnNodeName(ch.NodeName), false, ch.KeyType});

  // Everything is read before the library takes any of it: a bad body leaves it empty.
  std::vector<std::unique_ptr<TAnimClip>> clips;
  clips.reserve(layout.Clips.size());
  for (const TClipLayout& head : layout.Clips) {
    // A clip cannot be timed or played with NaN or infinities.
    if (!std::isfinite(head.Duration))
      throw EReadError(Format("the duration of clip \"%s\" is not a finite number", {head.Name}));
    auto clip = std::make_unique<TAnimClip>();
    clip->Name = head.Name;
    clip->Duration = head.Duration;
    clip->Tracks.resize(head.Tracks.size());
    for (std::size_t i = 0; i < head.Tracks.size(); ++i) {
      const TClipTrackLayout& stored = head.Tracks[i];
      if (stored.Empty) continue;  // an empty channel and no keys
      // A track naming a channel past the table's end is refused. With 3 channels, index 3 fails.
      if (stored.ChannelIndex >= channels.size())
        throw EReadError(Format("track %d of clip \"%s\" names channel %d of %d",
                                {static_cast<long long>(i), head.Name, stored.ChannelIndex,
                                 static_cast<long long>(channels.size())}));
      TKeyData& track = clip->Tracks[i];
      track.TypeKey = channels[stored.ChannelIndex];
      track.TypeKey.Flag = stored.Flag == kFlagSet;
      ByteReader keys = container.Reader(stored.KeysOffset);
      // The size is computed in 64 bits, so a huge KeyCount times the key size cannot wrap.
      const auto raw = keys.Take(std::uint64_t{stored.KeyCount} * sizeof(TAnimKey));
      track.Keys.resize(stored.KeyCount);
      if (!raw.empty()) std::memcpy(track.Keys.data(), raw.data(), raw.size());
      for (std::size_t k = 0; k < track.Keys.size(); ++k)
        if (const int field = NotFiniteField(track.Keys[k]); field >= 0)
          throw EReadError(
              Format("the %s of key %d of track %d of clip \"%s\" is not a finite "
                     "number",
                     {KeyFieldName(field), static_cast<long long>(k), static_cast<long long>(i),
                      head.Name}));
    }
    clips.push_back(std::move(clip));
  }

  // The name and the clips are taken only once every clip has read without error.
  LibraryName = layout.LibraryName;
  for (auto& clip : clips) AddClip(std::move(clip));
  doc_ = &doc;
  container_ = TContainerRef(&container);
  return Count();
}

TContainer* TAnimClips::Container() const {
  return doc_ ? container_.In(doc_->Containers) : nullptr;
}

bool TAnimClips::MatchesContainer() const {
  TContainer* container = Container();
  if (!container) return false;
  // The container is read into a separate library, so this one's clips stay as edited.
  TAnimClips stored;
  try {
    stored.LoadFromContainer(*doc_, *container);
  } catch (const std::exception&) {
    return false;
  }
  if (stored.LibraryName != LibraryName || stored.Clips.size() != Clips.size()) return false;
  for (std::size_t i = 0; i < Clips.size(); ++i) {
    const TAnimClip& a = *Clips[i];
    TAnimClip& b = *stored.Clips[i];
    if (a.Name != b.Name || a.Duration != b.Duration || a.Tracks.size() != b.Tracks.size())
      return false;
    for (std::size_t t = 0; t < a.Tracks.size(); ++t) {
      if (a.Tracks[t] == b.Tracks[t]) continue;
      // Showing a track's curve puts its keys in time order: that alone changes nothing.
      TAnimClip::SortKeys(b.Tracks[t]);
      if (a.Tracks[t] != b.Tracks[t]) return false;
    }
  }
  return true;
}

void TAnimClips::SaveToContainer() {
  TContainer* container = Container();
  if (!container) throw EListError("The clip library's container is no longer in the document");
  TZyp& doc = *doc_;

  std::vector<TChannel> table;
  for (const auto& clip : Clips) {
    if (clip->Tracks.size() > std::numeric_limits<std::uint16_t>::max())
      throw ERangeError(Format("Clip \"%s\" has %d tracks; a library holds at most 65535",
                               {clip->Name, static_cast<long long>(clip->Tracks.size())}));
    // A count whose low half reads 0x100 or 0x101 starts a list that reads back without a count.
    if (IsCompactTrackList(static_cast<std::uint16_t>(clip->Tracks.size()), doc.IsQC()))
      throw ERangeError(Format("Clip \"%s\" has %d tracks, which this edition cannot store",
                               {clip->Name, static_cast<long long>(clip->Tracks.size())}));
    for (const TKeyData& track : clip->Tracks) {
      if (track.Keys.size() > std::numeric_limits<std::uint32_t>::max())
        throw ERangeError("A track has more keys than a library holds");
      table.push_back({track.TypeKey.NodeName, track.TypeKey.KeyType});
    }
  }
  // Equal (name, key type) pairs collapse to one row. Three tracks over two distinct channels give
  // a table of 2, and channelIndex finds each by binary search.
  std::stable_sort(table.begin(), table.end());
  table.erase(std::unique(table.begin(), table.end(),
                          [](const TChannel& a, const TChannel& b) { return !(a < b || b < a); }),
              table.end());
  // 65536 rows still fit, since their indices run from 0 to 65535 in a u16.
  if (table.size() > std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1)
    throw ERangeError(Format("%d channels; a library holds at most 65536",
                             {static_cast<long long>(table.size())}));
  auto channelIndex = [&table](const TTypeKey& key) {
    const TChannel probe{key.NodeName, key.KeyType};
    return static_cast<std::uint16_t>(std::lower_bound(table.begin(), table.end(), probe) -
                                      table.begin());
  };

  // Writing a string reference adds a missing string to the table; a failure takes them back.
  const std::size_t strings = doc.Strings.size();
  try {
    std::vector<std::uint8_t> body;
    ByteWriter w(body);
    doc.WriteStringRef(body, LibraryName);
    // Body order: the library name, the channel count and rows, the clip count, then each clip's
    // duration, name, track count and tracks.
    w.U32(static_cast<std::uint32_t>(table.size()));
    for (const TChannel& ch : table) {
      w.U32(ch.KeyType);
      doc.WriteStringRef(body, ch.NodeName);
    }
    w.U32(static_cast<std::uint32_t>(Clips.size()));
    for (const auto& clip : Clips) {
      w.F32(clip->Duration);
      doc.WriteStringRef(body, clip->Name);
      w.U32(static_cast<std::uint32_t>(clip->Tracks.size()));
      for (const TKeyData& track : clip->Tracks) {
        w.U32(kTrackMarker);
        // Each track is written as a u16 channel index, a u16 flag and a zero u16, then a zero u32
        // and the key count before the raw keys.
        w.U16(channelIndex(track.TypeKey)).U16(track.TypeKey.Flag ? kFlagSet : 0).U16(0);
        w.U32(0);
        w.U32(static_cast<std::uint32_t>(track.Keys.size()));
        w.Bytes(track.Keys.data(), track.Keys.size() * sizeof(TAnimKey));
      }
    }
    // The container is replaced only after the whole body is written; an exception before this
    // leaves its old bytes.
    container->LoadFromStream(std::move(body));
  } catch (...) {
    doc.Strings.resize(strings);
    throw;
  }
  // LibraryIndex follows the container's current Id after a save.
  LibraryIndex = container->Id;
}

TAnimClip* TAnimClips::GetClip(std::int32_t index) const {
  // Negative indices and indices at or past Count are refused with an EListError.
  if (index < 0 || index >= Count())
    throw EListError(Format("List index out of bounds (%d)", {index}));
  return Clips[static_cast<std::size_t>(index)].get();
}

std::int32_t TAnimClips::AddClip(std::unique_ptr<TAnimClip> clip) {
  // Names stays parallel to Clips, one entry per clip in the same order.
  Names.push_back(clip->Name);
  Clips.push_back(std::move(clip));
  return Count() - 1;
}

}  // namespace dravik
