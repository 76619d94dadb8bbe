#include "animation/AnimKeys.h"

#include "document/FileBytes.h"

#include <cstring>
#include <limits>

#include "document/ByteReader.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "document/ZypLib.h"

namespace dravik {

namespace {

constexpr std::size_t kMaxFileCount = std::numeric_limits<std::uint16_t>::max();
// The fewest bytes a track takes in a file: an empty name's NUL, the key type and the key count.
constexpr std::uint64_t kMinFileTrack = 1 + 4 + 2;

void PutRaw(std::vector<std::uint8_t>& out, const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

void PutName(std::vector<std::uint8_t>& out, const std::string& name, const char* what) {
  // A zero byte would end the name early and shift every field after it.
  if (name.find('\0') != std::string::npos)
    throw ERangeError(Format("%s \"%s\" holds a zero byte", {what, name}));
  PutRaw(out, name.data(), name.size());
  out.push_back(0);
}

void PutCount16(std::vector<std::uint8_t>& out, std::size_t count, const char* what) {
  if (count > kMaxFileCount)
    throw ERangeError(Format("%d %s cannot be stored in a clip file (at most 65535)",
                             {static_cast<long long>(count), what}));
  const auto v = static_cast<std::uint16_t>(count);
  PutRaw(out, &v, 2);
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
  PutName(out, clip.Name, "The clip name");
  PutRaw(out, &clip.Duration, 4);
  PutCount16(out, clip.Tracks.size(), "tracks");
  for (const TKeyData& track : clip.Tracks) {
    PutName(out, track.TypeKey.NodeName, "The node name");
    PutRaw(out, &track.TypeKey.KeyType, 4);
    PutCount16(out, track.Keys.size(), "keys");
    PutRaw(out, track.Keys.data(), track.Keys.size() * sizeof(TAnimKey));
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
