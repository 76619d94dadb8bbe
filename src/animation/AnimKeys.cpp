#include "animation/AnimKeys.h"

#include "document/FileBytes.h"

#include <cstring>
#include <limits>

#include "document/ByteReader.h"
#include "document/ByteWriter.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "document/ZypLib.h"

namespace dravik {

namespace {

constexpr std::size_t kMaxFileCount = std::numeric_limits<std::uint16_t>::max();
// The fewest bytes a track takes in a file: an empty name's NUL, the key type and the key count.
constexpr std::uint64_t kMinFileTrack = 1 + 4 + 2;

void PutName(ByteWriter& out, const std::string& name, const char* what) {
  // A zero byte would end the name early and shift every field after it.
  if (name.find('\0') != std::string::npos)
    throw ERangeError(Format("%s \"%s\" holds a zero byte", {what, name}));
  out.CString(name);
}

void PutCount16(ByteWriter& out, std::size_t count, const char* what) {
  if (count > kMaxFileCount)
    throw ERangeError(Format("%d %s cannot be stored in a clip file (at most 65535)",
                             {static_cast<long long>(count), what}));
  out.U16(static_cast<std::uint16_t>(count));
}

}  // namespace

bool ChannelLess(std::string_view nodeA, std::uint32_t typeA, std::string_view nodeB,
                 std::uint32_t typeB) {
  // string_view compares through char_traits<char>, which orders bytes as unsigned values.
  if (const int c = nodeA.compare(nodeB); c != 0) return c < 0;
  if (KeyKind(typeA) != KeyKind(typeB)) return KeyKind(typeA) < KeyKind(typeB);
  return typeA < typeB;
}

void TAnimClip::Clear() { Tracks.clear(); }

void TAnimClip::Assign(const TAnimClip& source) {
  if (&source == this) return;
  Name = source.Name;
  Duration = source.Duration;
  Tracks = source.Tracks;
}

std::vector<std::uint8_t> EncodeClipFile(const TAnimClip& clip) {
  std::vector<std::uint8_t> out;
  ByteWriter w(out);
  PutName(w, clip.Name, "The clip name");
  w.F32(clip.Duration);
  PutCount16(w, clip.Tracks.size(), "tracks");
  for (const TKeyData& track : clip.Tracks) {
    PutName(w, track.TypeKey.NodeName, "The node name");
    w.U32(track.TypeKey.KeyType);
    PutCount16(w, track.Keys.size(), "keys");
    w.Bytes(track.Keys.data(), track.Keys.size() * sizeof(TAnimKey));
  }
  return out;
}

TAnimClip DecodeClipFile(std::span<const std::uint8_t> bytes) {
  ByteReader r(bytes);
  TAnimClip clip;
  clip.Name = r.CString();
  clip.Duration = r.F32();
  const std::uint16_t tracks = r.U16();
  r.Need(tracks * kMinFileTrack);
  clip.Tracks.resize(tracks);
  for (TKeyData& track : clip.Tracks) {
    track.TypeKey.NodeName = r.CString();
    track.TypeKey.KeyType = r.U32();
    const std::uint16_t keys = r.U16();
    const auto raw = r.Take(std::uint64_t{keys} * sizeof(TAnimKey));
    track.Keys.resize(keys);
    if (keys) std::memcpy(track.Keys.data(), raw.data(), raw.size());
  }
  if (!r.AtEnd())
    throw EReadError(Format("%d bytes after the last track of the clip",
                            {static_cast<long long>(r.Left())}));
  return clip;
}

void TAnimClip::LoadFromFile(const std::string& fileName) {
  TAnimClip loaded = DecodeClipFile(ReadFileBytes(fileName));
  Name = std::move(loaded.Name);
  Duration = loaded.Duration;
  Tracks = std::move(loaded.Tracks);
}

void TAnimClip::SaveToFile(const std::string& fileName) const {
  ReplaceFileBytes(fileName, EncodeClipFile(*this));
}

}  // namespace dravik
