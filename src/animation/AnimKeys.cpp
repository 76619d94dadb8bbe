/*
 * Turns clips into .zac bytes and back, and supplies the channel order and the key-field checks
 * that the rest of the animation code uses. EncodeClipFile writes the name, the duration, the
 * counts and the raw keys, and throws for values the format cannot hold. DecodeClipFile runs a
 * TClipFileReader, which notes in part_ which part of the clip it is reading, so that each failure
 * carries a reason in plain words. LoadFromFile decodes into a temporary clip and moves the result
 * in only after decoding succeeds.
 */
#include "animation/AnimKeys.h"

#include "document/FileBytes.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "document/ByteReader.h"
#include "document/ByteWriter.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "document/ZypLib.h"

namespace dravik {

namespace {

// Counts are stored as u16, so 65535 is the most a file can hold.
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

// Example: ("Arm", 0x01000102) sorts before ("Arm", 0x00000103) because kind 0x102 is less than
// 0x103, even though its whole code is larger.
bool ChannelLess(std::string_view nodeA, std::uint32_t typeA, std::string_view nodeB,
                 std::uint32_t typeB) {
  // string_view compares through char_traits<char>, which orders bytes as unsigned values.
  if (const int c = nodeA.compare(nodeB); c != 0) return c < 0;
  // The axis byte only breaks ties between codes of the same kind.
  if (KeyKind(typeA) != KeyKind(typeB)) return KeyKind(typeA) < KeyKind(typeB);
  return typeA < typeB;
}

int NotFiniteField(const TAnimKey& key) {
  // The fields are listed in storage order, so an index times 4 is the field's byte offset inside
  // the key, which ReadTrack relies on.
  const float fields[] = {key.InWeight, key.InAngle, key.OutWeight,
                          key.OutAngle, key.Time,    key.Value};
  for (int f = 0; f < 6; ++f)
    if (!std::isfinite(fields[f])) return f;
  return -1;
}

const char* KeyFieldName(int field) {
  static const char* const kNames[] = {"in-handle weight",
                                       "in-handle angle",
                                       "out-handle weight",
                                       "out-handle angle",
                                       "time",
                                       "value"};
  // An index outside 0 to 5 yields an empty name.
  return field >= 0 && field < 6 ? kNames[field] : "";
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
  // A throw here discards the local buffer, so no bytes ever reach a file.
  PutCount16(w, clip.Tracks.size(), "tracks");
  for (const TKeyData& track : clip.Tracks) {
    PutName(w, track.TypeKey.NodeName, "The node name");
    w.U32(track.TypeKey.KeyType);
    PutCount16(w, track.Keys.size(), "keys");
    // Keys are copied as raw memory, 24 bytes each in the machine's float layout; the
    // static_assert in the header rules out padding.
    w.Bytes(track.Keys.data(), track.Keys.size() * sizeof(TAnimKey));
  }
  return out;
}

namespace {

// Reads a clip file and knows, at each point, which part of the clip it is in: a failure then says
// what was wrong in words besides the reader's own line.
class TClipFileReader {
 public:
  explicit TClipFileReader(std::span<const std::uint8_t> bytes) : r_(bytes) {}

  TAnimClip Read() {
    try {
      return ReadClip();
    } catch (const EClipFileError&) {
      throw;
    } catch (const EReadError& e) {
      throw EClipFileError(e.what(), Format("the file ends inside %s", {part_}));
    }
  }

 private:
  TAnimClip ReadClip() {
    TAnimClip clip;
    part_ = "the clip's name";
    clip.Name = r_.CString();
    part_ = "the clip's duration";
    Duration(clip.Duration);
    part_ = "the track count";
    const std::uint16_t tracks = r_.U16();
    // Example: with 10 bytes left, a claim of 5 tracks needs 35 bytes and fails, reporting room
    // for 1. This check comes before the resize, so a short file cannot make the reader allocate
    // many empty tracks.
    if (!r_.Has(tracks * kMinFileTrack))
      Fail(Line(Format("read of %d bytes past the end",
                       {static_cast<long long>(tracks * kMinFileTrack)})),
           Format("the file says it holds %d tracks, but has room for at most %d",
                  {tracks, static_cast<long long>(r_.Left() / kMinFileTrack)}));
    clip.Tracks.resize(tracks);
    for (std::size_t t = 0; t < clip.Tracks.size(); ++t) ReadTrack(clip.Tracks[t], t + 1);
    // The format has no magic, so leftover bytes are the one sign of a foreign or damaged file.
    if (!r_.AtEnd())
      Fail(Format("%d bytes after the last track of the clip", {static_cast<long long>(r_.Left())}),
           Format("the file goes on after its %d tracks (%d more bytes): it is no clip file, or a "
                  "damaged one",
                  {tracks, static_cast<long long>(r_.Left())}));
    return clip;
  }

  void ReadTrack(TKeyData& track, std::size_t number) {
    part_ = Format("the node name of track %d", {static_cast<long long>(number)});
    track.TypeKey.NodeName = r_.CString();
    const std::string named =
        Format("track %d (\"%s\")", {static_cast<long long>(number), track.TypeKey.NodeName});
    part_ = "the key type of " + named;
    track.TypeKey.KeyType = r_.U32();
    part_ = "the key count of " + named;
    const std::uint16_t keys = r_.U16();
    // The product is computed in 64 bits so that it cannot overflow.
    const std::uint64_t bytes = std::uint64_t{keys} * sizeof(TAnimKey);
    if (!r_.Has(bytes))
      Fail(Line(Format("read of %d bytes past the end", {static_cast<long long>(bytes)})),
           Format("%s says it holds %d keys, but the file has room for %d",
                  {named, keys, static_cast<long long>(r_.Left() / sizeof(TAnimKey))}));
    // The offset is kept so that a bad-value report gives an absolute file offset.
    const std::size_t first = r_.Pos();
    const auto raw = r_.Take(bytes);
    track.Keys.resize(keys);
    // The copy is skipped when the track has no keys, since data() may then be null.
    if (keys) std::memcpy(track.Keys.data(), raw.data(), raw.size());
    for (std::size_t k = 0; k < track.Keys.size(); ++k) {
      const int field = NotFiniteField(track.Keys[k]);
      if (field < 0) continue;
      // Example: key k=2, field 4 (time) lies 2*24+16 = 64 bytes into the track's key block.
      const std::size_t at = k * sizeof(TAnimKey) + static_cast<std::size_t>(field) * 4;
      float value = 0;
      std::memcpy(&value, raw.data() + at, 4);
      NotFinite(first + at, value,
                Format("the %s of key %d of %s",
                       {KeyFieldName(field), static_cast<long long>(k + 1), named}));
    }
  }

  // A clip cannot be timed or played with NaN or infinities.
  void Duration(float& value) {
    // The position is taken before the read, so a report points at the float's first byte.
    const std::size_t at = r_.Pos();
    value = r_.F32();
    if (!std::isfinite(value)) NotFinite(at, value, "the clip's duration");
  }
  [[noreturn]] void NotFinite(std::size_t at, float value, const std::string& what) const {
    Fail(Format("a value that is not a finite number at offset %d of %d",
                {static_cast<long long>(at), static_cast<long long>(r_.Size())}),
         Format("%s is %s", {what, std::isnan(value) ? "not a number" : "infinite"}));
  }

  // The reader's line for a failure here, as its own failures say it.
  std::string Line(const std::string& what) const {
    return Format("%s at offset %d of %d",
                  {what, static_cast<long long>(r_.Pos()), static_cast<long long>(r_.Size())});
  }
  [[noreturn]] static void Fail(const std::string& line, const std::string& reason) {
    throw EClipFileError(line, reason);
  }

  ByteReader r_;
  std::string part_;  // the part of the clip being read
};

}  // namespace

TAnimClip DecodeClipFile(std::span<const std::uint8_t> bytes) {
  return TClipFileReader(bytes).Read();
}

void TAnimClip::LoadFromFile(const std::string& fileName) {
  TAnimClip loaded;
  try {
    loaded = DecodeClipFile(ReadFileBytes(fileName));
  } catch (const EClipFileError& e) {
    // Callers see only EReadError: the reader's line, then the file name with the reason.
    throw EReadError(WithReason(e.what(), Format("%s: %s", {fileName, e.Reason})));
  }
  // The clip is touched only after the whole file has decoded, so a failure leaves it as it was.
  Name = std::move(loaded.Name);
  Duration = loaded.Duration;
  Tracks = std::move(loaded.Tracks);
}

void TAnimClip::SaveToFile(const std::string& fileName) const {
  ReplaceFileBytes(fileName, EncodeClipFile(*this));
}

}  // namespace dravik
