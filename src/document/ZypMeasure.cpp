// First display names of loaded containers and, for the types whose length can be measured, the
// end of their record. A file stores no container lengths: most records end where the next "CTNR"
// tag starts, but records without a tag (and the last record of a file) can only be delimited by
// walking their fields.
//
// Every read goes through ByteReader over the file (the buffer without its extra zero). A read
// that fails while finding an end throws, and the loader ends the load with its message; a read
// that fails while only building a name leaves the default name, since a cosmetic name must never
// stop a load. The loader finds only the ends: a name is built from the same bytes when someone
// first asks for it, most never are.
#include "document/ZypMeasure.h"

#include <algorithm>

#include "document/Format.h"
#include "document/ZypLib.h"

namespace dravik {

float MsToMinSec(std::uint32_t ms) {
  const std::uint32_t minutes = ms / 60000;
  const std::uint32_t seconds = (ms % 60000) / 1000;
  return static_cast<float>(minutes) + static_cast<float>(seconds) / 100.0f;
}

namespace {

// The lists that names show element by element stop once the name is longer than this.
constexpr std::size_t kNameListLimit = 100;

const char* TrueFalse(std::int32_t h) { return (h & 0xFF) != 0 ? "True" : "False"; }

// A varint count n followed by n varints.
void SkipVarIntList(ByteReader& r) { SkipVarInts(r, ReadVarIntCount(r)); }

// n elements of a fixed size; the product is 64-bit and checked before the cursor moves.
void SkipElements(ByteReader& r, std::uint64_t n, std::uint64_t size) { r.Skip(n * size); }

// Appends one text per element while elements remain in the count and in the file, and stops
// with "..." once the name, begun at `start` of `out`, has grown past the limit.
template <typename AppendElement>
void AppendElementList(TTextSink& out, std::size_t start, ByteReader& r, std::uint64_t count,
                       std::size_t size, AppendElement append) {
  for (std::uint64_t i = 0; i < count && r.Has(size); ++i) {
    append(out, r);
    if (out.Size() - start > kNameListLimit) {
      out.Append("...");
      break;
    }
  }
}

// Appends a name, and says one was given: each case of a switch of names is one statement.
bool Named(TTextSink& out, std::string_view text) {
  out.Append(text);
  return true;
}
template <TFixedPattern Pattern, typename... Args>
bool Named(TTextSink& out, const Args&... args) {
  out.Put<Pattern>(args...);
  return true;
}

// One record of the file: positions are offsets from its first byte R (the tag when it has one).
// A name is appended to a sink, which may be the line a listing is writing.
class TRecordWalk {
 public:
  // `stringCount` of the strings count (an index beyond reads as beyond the table).
  TRecordWalk(const std::vector<std::string>& strings, std::size_t stringCount,
              const TEdition& edition, std::span<const std::uint8_t> file, std::size_t record)
      : strings_(strings), stringCount_(std::min(stringCount, strings.size())), ed_(edition),
        file_(file), record_(record), tagged_(ByteReader(file, record).PeekTag(kContainerTag)) {}

  // A cursor at R + offset.
  ByteReader At(std::size_t offset) const {
    ByteReader r(file_, record_);
    r.Skip(offset);
    return r;
  }
  // A cursor at the first varint of the body (P): after the tag and the 3 header bytes.
  ByteReader AtFirst() const { return At(tagged_ ? 7 : 3); }
  // h, the first varint of the body.
  std::int32_t H() const {
    ByteReader r = AtFirst();
    return ReadVarInt(r);
  }
  // A cursor just after h (C).
  ByteReader AtC(std::int32_t& h) const {
    ByteReader r = AtFirst();
    h = ReadVarInt(r);
    return r;
  }
  ByteReader AtC() const {
    std::int32_t h;
    return AtC(h);
  }

  // A string reference: the empty string for 0 and for an index beyond the table.
  const std::string& S(ByteReader& r) const { return StringAt(ReadVarInt(r)); }
  const std::string& StringAt(std::int64_t index) const {
    static const std::string kEmpty;
    if (index <= 0 || static_cast<std::uint64_t>(index) >= stringCount_) return kEmpty;
    return strings_[static_cast<std::size_t>(index)];
  }

  // The string with index h when there is one, else "[OUT]" (also when h cannot be read).
  std::string_view DefaultName() const {
    try {
      const std::int32_t h = H();
      if (static_cast<std::size_t>(h) < stringCount_) return strings_[static_cast<std::size_t>(h)];
    } catch (const EReadError&) {
    }
    return "[OUT]";
  }

  // Four f32, +4, S: the bounds and name that end the scene-graph node types.
  void AppendNodeBounds(TTextSink& out, ByteReader& r) const {
    const float a = r.F32();
    const float b = r.F32();
    const float c = r.F32();
    const float d = r.F32();
    r.Skip(4);
    const std::string& s = S(r);
    out.Put<"%s [%.2f; %.2f; %.2f; %.2f]">(s, a, b, c, d);
  }

  // "%d faces [...]" of the two triangle-set types: four varints, +1, six f32 from the cursor.
  static void AppendFaces(TTextSink& out, ByteReader& r, std::uint16_t faces) {
    SkipVarInts(r, 4);
    r.Skip(1);
    float v[6];
    for (float& x : v) x = r.F32();
    out.Put<"%d faces [%.2f; %.2f; %.2f][%.2f; %.2f; %.2f]">(faces, v[0], v[1], v[2], v[3], v[4],
                                                             v[5]);
  }

  // Three f32 from R+7, formatted.
  template <TFixedPattern Pattern>
  void AppendVector3(TTextSink& out) const {
    ByteReader r = At(7);
    const float x = r.F32();
    const float y = r.F32();
    const float z = r.F32();
    out.Put<Pattern>(x, y, z);
  }
  // Four f32 from R+7, formatted.
  template <TFixedPattern Pattern>
  void AppendVector4(TTextSink& out) const {
    ByteReader r = At(7);
    const float a = r.F32();
    const float b = r.F32();
    const float c = r.F32();
    const float d = r.F32();
    out.Put<Pattern>(a, b, c, d);
  }
  // A string reference at R + offset.
  // "[h] " and the elements of `size` bytes each that follow C, as far as the count and the name's
  // limit go.
  template <typename AppendElement>
  bool AppendCountedList(TTextSink& out, std::size_t size, AppendElement append) const {
    const std::size_t start = out.Size();
    std::int32_t h;
    ByteReader r = AtC(h);
    out.Put<"[%d] ">(h);
    AppendElementList(out, start, r, static_cast<std::uint64_t>(h), size, append);
    return true;
  }
  const std::string& StringRefAt(std::size_t offset) const {
    ByteReader r = At(offset);
    return S(r);
  }

  // The end of a measured record, and its name appended to `out` when one is given.
  std::optional<std::size_t> Measure(XTypes type, TTextSink* out) const;
  // The name of a type that is not measured; false, with nothing appended, for a type that keeps
  // the default name.
  bool NameOf(XTypes type, TTextSink& out) const;

 private:
  // Appends a name made of reads that the end does not depend on; when one of them fails, the
  // default name instead.
  template <typename Append>
  void TryName(TTextSink& out, Append append) const {
    const std::size_t start = out.Size();
    try {
      append();
    } catch (const EReadError&) {
      out.Truncate(start);
      out.Append(DefaultName());
    }
  }
  // The clip library walk; gives the end and the clip count.
  std::size_t ClipLibraryEnd(std::uint32_t& clips) const;

  const std::vector<std::string>& strings_;
  std::size_t stringCount_;
  const TEdition& ed_;
  std::span<const std::uint8_t> file_;
  std::size_t record_;
  bool tagged_;
};

std::size_t TRecordWalk::ClipLibraryEnd(std::uint32_t& clips) const {
  ByteReader r = At(0);
  ReadVarInt(r);  // the library's name
  const std::uint32_t keyTypes = r.U32();
  r.Need(static_cast<std::uint64_t>(keyTypes) * 5);
  for (std::uint32_t i = 0; i < keyTypes; ++i) {
    r.Skip(4);
    ReadVarInt(r);
  }
  clips = r.U32();
  r.Need(static_cast<std::uint64_t>(clips) * 5);
  for (std::uint32_t c = 0; c < clips; ++c) {
    r.Skip(4);
    ReadVarInt(r);  // the clip's name
    const std::uint16_t w = r.PeekU16();
    // Editions before QC store short clips without their track count: one track per key type.
    const bool compact = !ed_.IsQC() && (w == 256 || w == 257);
    std::uint64_t tracks = keyTypes;
    if (!compact) {
      r.Skip(4);
      tracks = w;
    }
    r.Need(tracks * 16);  // the smallest track takes 16 bytes
    for (std::uint64_t t = 0; t < tracks; ++t) {
      if (r.PeekU16() == 256) {
        r.Skip(16);
        continue;
      }
      r.Skip(4);
      if (!compact) r.Skip(2);
      r.Skip(2);
      r.Skip(6);
      const std::uint32_t keys = r.U32();
      SkipElements(r, keys, 24);
    }
  }
  return r.Pos();
}

// The measured types: the end of the record, or nothing for a type (or edition) that is scanned.
// The name is appended only for a measured record; reads that find the end throw on failure.
std::optional<std::size_t> TRecordWalk::Measure(XTypes type, TTextSink* out) const {
  switch (type) {
    case XTypes::DetailEntityStore: {
      ByteReader r = At(7);
      const std::string& s = S(r);
      ReadVarInt(r);
      r.Skip(69);
      if (out) out->Put<"(%s)">(s);
      return r.Pos();
    }
    case XTypes::PC_LandChunk: {
      ByteReader r = At(7);
      r.Skip(25);
      if (out) out->Append("Data");
      return r.Pos();
    }
    case XTypes::PC_LandFrame: {
      ByteReader r = At(7);
      r.Skip(ReadVarIntCount(r));
      r.Skip(ReadVarIntCount(r));
      r.Skip(374);
      SkipElements(r, ReadVarIntCount(r), 8);
      SkipElements(r, ReadVarIntCount(r), 8);
      SkipElements(r, ReadVarIntCount(r), 4);
      r.Skip(4);
      SkipElements(r, ReadVarIntCount(r), 4);
      SkipElements(r, ReadVarIntCount(r), 4);
      SkipElements(r, ReadVarIntCount(r), 4);
      r.Skip(16);
      SkipVarIntList(r);
      r.Skip(20);
      const std::string& s = S(r);
      if (out) out->Append(s);
      return r.Pos();
    }
    case XTypes::Q3DTemplateSet: {
      std::int32_t h;
      ByteReader r = AtC(h);
      SkipVarInts(r, static_cast<std::uint64_t>(h));
      r.Skip(20);
      const std::string& s = S(r);
      if (out) out->Append(s);
      return r.Pos();
    }
    case XTypes::XAlphaTest: {
      ByteReader r = AtC();
      const std::int32_t a = r.I32();
      const float b = r.F32();
      if (out) out->Put<"Alpha [%d; %.2f]">(a, b);
      return r.Pos();
    }
    case XTypes::XAnimChannel: {
      ByteReader r = At(7);
      r.Skip(12);
      SkipElements(r, ReadVarIntCount(r), 4);
      if (out) out->Append(DefaultName());
      return r.Pos();
    }
    case XTypes::XAnimClipLibrary: {
      std::uint32_t clips = 0;
      const std::size_t end = ClipLibraryEnd(clips);
      if (out) out->Put<"Clips[%d]">(clips);
      return end;
    }
    case XTypes::XAnimInfo: {
      const std::size_t end = At(tagged_ ? 9 : 5).Pos();
      if (out) out->Append("Data");
      return end;
    }
    case XTypes::XBinormal3fSet: {
      ByteReader r = At(7);
      SkipElements(r, ReadVarIntCount(r), 12);
      if (out) out->Append(DefaultName());
      return r.Pos();
    }
    case XTypes::XBitmapDescriptor: {
      ByteReader r = At(0);
      const std::string& s = S(r);
      if (ed_.IsQUT()) r.Skip(1);
      r.Skip(1);
      const std::int32_t v = ReadVarInt(r);
      const std::uint16_t w = r.U16();
      const std::uint16_t t = r.U16();
      if (ed_.IsQC()) r.Skip(13);
      if (out) out->Put<"\"%s\" [%d] [%dx%d]">(s, v, w, t);
      return r.Pos();
    }
    case XTypes::XCullFace: {
      const std::size_t end = At(11).Pos();
      if (out) TryName(*out, [&] { out->Append(TrueFalse(H())); });
      return end;
    }
    case XTypes::XCustomDescriptor: {
      ByteReader r = At(0);
      const std::string& s = S(r);
      if (ed_.IsQUT()) r.Skip(1);
      r.Skip(3);
      if (ed_.IsQC()) r.Skip(13);
      if (out) out->Append(s);
      return r.Pos();
    }
    case XTypes::XDepthTest: {
      if (!ed_.IsQC()) return std::nullopt;
      const std::size_t end = At(20).Pos();
      if (out) TryName(*out, [&] { NameOf(type, *out); });
      return end;
    }
    case XTypes::XDetailObjectsData: {
      ByteReader r = At(7);
      SkipVarIntList(r);
      SkipVarIntList(r);
      SkipElements(r, ReadVarIntCount(r), 12);
      SkipElements(r, ReadVarIntCount(r), 12);
      SkipElements(r, ReadVarIntCount(r), 12);
      if (out) out->Append("Data");
      return r.Pos();
    }
    case XTypes::XDetailSwitch: {
      ByteReader r = At(7);
      r.Skip(12);
      SkipElements(r, ReadVarIntCount(r), 4);
      r.Skip(8);
      if (out) out->Append(DefaultName());
      return r.Pos();
    }
    case XTypes::XDirectMusicDescriptor: {
      ByteReader r = At(0);
      const std::string& s1 = S(r);
      const std::string& s2 = S(r);
      r.Skip(4);
      if (out) out->Put<"\"%s\" (%s)">(s1, s2);
      return r.Pos();
    }
    case XTypes::XExpandedAnimInfo: {
      const std::size_t end = At(tagged_ ? 11 : 7).Pos();
      if (out) out->Append("Data");
      return end;
    }
    case XTypes::XGraphSet: {
      ByteReader r = At(0);
      const std::uint64_t n = ReadVarIntCount(r);
      r.Need(n * 18);  // +16, a varint and a string index at least
      // "(%d) Graph [%s]" of n and the entries, each followed by "; ".
      if (out) out->Put<"(%d) Graph [">(n);
      for (std::uint64_t i = 0; i < n; ++i) {
        r.Skip(16);
        ReadVarInt(r);
        const std::string& entry = S(r);
        if (out) {
          out->Append(entry);
          out->Append("; ");
        }
      }
      if (out) out->Append(']');
      return r.Pos();
    }
    case XTypes::XIndexSet:
    case XTypes::XIndexSet8: {
      std::int32_t h;
      ByteReader r = AtC(h);
      SkipElements(r, static_cast<std::uint64_t>(h), type == XTypes::XIndexSet ? 2 : 1);
      if (out) out->Put<"[%d] ">(h);
      return r.Pos();
    }
    case XTypes::XInteriorNode: {
      std::int32_t h;
      ByteReader r = AtC(h);
      SkipVarInts(r, static_cast<std::uint64_t>(h));
      const float a = r.F32();
      const float b = r.F32();
      const float c = r.F32();
      const float d = r.F32();
      r.Skip(4);
      if (ed_.IsQC()) r.Skip(24);
      const std::string& s = S(r);
      if (out) out->Put<"%s [%.2f; %.2f; %.2f; %.2f]">(s, a, b, c, d);
      return r.Pos();
    }
    case XTypes::XInternalSampleData: {
      ByteReader r = At(0);
      r.Skip(r.U32());
      if (!ed_.IsQP()) r.Skip(12);
      if (out) out->Append(DefaultName());
      return r.Pos();
    }
    case XTypes::XLightingEnable: {
      const std::size_t end = At(30).Pos();
      if (out) TryName(*out, [&] { NameOf(type, *out); });
      return end;
    }
    case XTypes::XMatrix: {
      if (!ed_.IsQC()) return std::nullopt;
      const std::size_t end = At(59).Pos();
      if (out) TryName(*out, [&] { NameOf(type, *out); });
      return end;
    }
    case XTypes::XMeshDescriptor: {
      ByteReader r = At(0);
      const std::string& s = S(r);
      if (ed_.IsQUT()) r.Skip(1);
      const std::uint8_t b = r.U8();
      const std::int32_t v = ReadVarInt(r);
      r.Skip(2);
      if (ed_.IsQC()) {
        r.Skip(6);
        SkipVarInts(r, 2);
      }
      if (out) out->Put<"\"%s\" #%d (%d)">(s, v, b);
      return r.Pos();
    }
    case XTypes::XNullDescriptor: {
      ByteReader r = At(0);
      const std::string& s = S(r);
      if (ed_.IsQUT()) r.Skip(1);
      const std::int32_t v = ReadVarInt(r);
      if (out) out->Put<"\"%s\" (%d)">(s, v);
      return r.Pos();
    }
    case XTypes::XOglTextureMap: {
      // QC stores another layout; its records are scanned and keep the default name.
      if (ed_.IsQC()) return std::nullopt;
      ByteReader r = At(7);
      r.Skip(20);
      const std::int32_t a = ReadVarInt(r);
      r.Skip(4);
      const std::uint16_t t = r.U16();
      r.Skip(20);
      const std::int32_t b = ReadVarInt(r);
      if (t != 1) r.Skip(68);
      if (out) out->Put<"OglMap [%d; %d]">(a, b);
      return r.Pos();
    }
    case XTypes::XPositionData: {
      const std::size_t end = At(12).Pos();
      if (out) out->Append("Data");
      return end;
    }
    case XTypes::XPsTextureReference: {
      ByteReader r = At(7);
      SkipVarInts(r, 2);
      r.Skip(1);
      if (out) out->Append("Data");
      return r.Pos();
    }
    case XTypes::XSampleData: {
      ByteReader r = At(0);
      SkipVarInts(r, 2);
      r.Skip(ed_.IsQP() ? 34 : 47);
      if (out) out->Append(DefaultName());
      return r.Pos();
    }
    case XTypes::XSimpleShader: {
      std::int32_t h;
      ByteReader r = AtC(h);
      SkipVarInts(r, static_cast<std::uint64_t>(h));
      SkipVarIntList(r);
      r.Skip(4);
      const std::string& s = S(r);
      if (ed_.IsQUT()) r.Skip(1);
      if (out) out->Append(s);
      return r.Pos();
    }
    case XTypes::XSoundBank: {
      ByteReader r = At(0);
      SkipVarIntList(r);
      const std::string& s = S(r);
      if (out) out->Append(s);
      return r.Pos();
    }
    case XTypes::XSpriteSet: {
      if (!ed_.IsQC()) return std::nullopt;
      const std::size_t end = At(41).Pos();
      if (out) out->Append("Data");
      return end;
    }
    case XTypes::XSpriteSetDescriptor: {
      ByteReader r = At(0);
      const std::string& s = S(r);
      if (ed_.IsQUT()) r.Skip(1);
      r.Skip(1);
      const std::int32_t v = ReadVarInt(r);
      if (ed_.IsQC()) {
        ReadVarInt(r);
        r.Skip(13);
      }
      if (out) out->Put<"\"%s\" #%d">(s, v);
      return r.Pos();
    }
    case XTypes::XStreamData: {
      ByteReader r = At(0);
      SkipVarInts(r, 2);
      r.Skip(45);
      r.Skip(r.U32());
      r.Skip(8);
      if (out) out->Append(DefaultName());
      return r.Pos();
    }
    case XTypes::XTexFont: {
      std::int32_t h;
      ByteReader r = AtC(h);
      SkipElements(r, static_cast<std::uint64_t>(h), 8);
      SkipElements(r, ReadVarIntCount(r), 8);
      SkipVarIntList(r);
      SkipVarIntList(r);
      r.Skip(4);
      const std::string& s = S(r);
      if (ed_.IsQUT()) r.Skip(1);
      if (out) out->Append(s);
      return r.Pos();
    }
    case XTypes::XTextDescriptor: {
      ByteReader r = At(0);
      const std::string& s = S(r);
      if (ed_.IsQUT()) r.Skip(1);
      SkipVarInts(r, 2);
      if (ed_.IsQC()) r.Skip(2);
      const std::uint16_t n = r.PeekU16();
      r.Skip(ed_.IsQC() ? 23 : 4);
      SkipElements(r, n, 6);
      if (out) out->Put<"\"%s\" #%d">(s, n);
      return r.Pos();
    }
    default: return std::nullopt;
  }
}

// The names of the types that are scanned (and of the edition-bound measured types when their
// edition does not measure them); nothing for a type that keeps the default name.
bool TRecordWalk::NameOf(XTypes type, TTextSink& out) const {
  switch (type) {
    case XTypes::XNone: return Named<"0x%x (%s)">(out, H(), DefaultName());

    case XTypes::BaseWeaponContainer: return Named(out, "BaseWeapon");
    case XTypes::MeleeWeaponPropertiesContainer: return Named(out, "MeleeWeapon");
    case XTypes::GunWeaponPropertiesContainer: return Named(out, "GunWeapon");
    case XTypes::SentryGunWeaponPropertiesContainer: return Named(out, "SentryGunWeapon");
    case XTypes::FlyingPayloadWeaponPropertiesContainer: return Named(out, "FlyingPayloadWeapon");
    case XTypes::JumpingPayloadWeaponPropertiesContainer: return Named(out, "JumpingPayloadWeapon");
    case XTypes::HomingPayloadWeaponPropertiesContainer: return Named(out, "HommingPayloadWeapon");
    case XTypes::PayloadWeaponPropertiesContainer: return Named(out, "PayloadWeapon");
    case XTypes::MineFactoryContainer: return Named(out, "MineFactory");
    case XTypes::ParticleEmitterContainer: return Named(out, "EmitterData");
    case XTypes::WeaponSettingsData: return Named(out, "Weapon");

    case XTypes::BrickBuildingCtr:
    case XTypes::Campaign:
    case XTypes::ChatMessagesWindowDetails:
    case XTypes::XBrickGeometry:
    case XTypes::XBroltExportedData:
    case XTypes::XPathFinderData: return Named(out, "Data");
    case XTypes::XPalette: return Named(out, "Palette");
    case XTypes::XChildSelector: return Named(out, "Childs");
    case XTypes::XTexturePlacement2D: return Named(out, "Matrix");

    case XTypes::BrickBuildingList:
    case XTypes::CampaignCollective:
    case XTypes::GSProfileList:
    case XTypes::LockedBitmapArray:
    case XTypes::SchemeColective:
    case XTypes::SchemeCollective:
    case XTypes::SoundBankCollective:
    case XTypes::QuogapediaCollective: return Named<"[%d]">(out, H());
    case XTypes::XBrickIndexSet:
    case XTypes::XMultiIndexSet:
    case XTypes::StringStack: return Named<"[%d] ">(out, H());
    case XTypes::TeamDataColective:
    case XTypes::TeamDataCollective: return Named<"Team[%d]">(out, H());
    case XTypes::XDataBank: return Named<"Bank #%d">(out, H());
    case XTypes::CampaignData: return Named<"Compaign [%d]">(out, H());
    case XTypes::EffectDetailsContainer: return Named<"EffectNames [%d]">(out, H());
    case XTypes::XZypInfoNode: return Named<"InfoData[%d]">(out, H());
    case XTypes::StoredTeamData: return Named<"Team [%s]">(out, DefaultName());
    case XTypes::LandFrameStore: return Named<"(%s)">(out, DefaultName());
    case XTypes::XZBufferWriteEnable: return Named(out, TrueFalse(H()));

    case XTypes::XImage: {
      ByteReader r = AtC();
      const std::uint16_t w = r.U16();
      const std::uint16_t t = r.U16();
      return Named<"\"%s\" [%dx%d]">(out, DefaultName(), w, t);
    }
    case XTypes::XCollisionData: {
      ByteReader r = At(9);
      const std::int32_t n = ReadVarInt(r);
      return Named<"[%d]">(out, n != 0 ? ReadVarInt(r) : 0);
    }
    case XTypes::XCollisionGeometry: {
      ByteReader r = At(19);
      return Named<"Faces = %d">(out, ReadVarInt(r));
    }
    case XTypes::LockedContainer: return Named(out, StringRefAt(8));
    case XTypes::BrickLinkage: return Named(out, StringRefAt(9));
    case XTypes::MovieLock: return Named(out, StringRefAt(11));
    case XTypes::LevelLock: return Named(out, StringRefAt(15));
    case XTypes::XSceneCamera: return Named(out, StringRefAt(47));
    case XTypes::MenuDescription: {
      ByteReader r = At(31);
      SkipVarInts(r, 4);
      return Named(out, S(r));
    }
    case XTypes::XMultiTexShader: {
      ByteReader r = At(7);
      SkipVarIntList(r);
      SkipVarInts(r, 2);
      r.Skip(4);
      return Named(out, S(r));
    }
    case XTypes::XBone: {
      ByteReader r = At(7);
      r.Skip(128);
      ReadVarInt(r);
      SkipVarIntList(r);
      r.Skip(20);
      return Named(out, S(r));
    }
    case XTypes::XCustomShader: {
      ByteReader r = At(7);
      SkipVarIntList(r);
      r.Skip(8);
      for (int i = 0; i < 4; ++i) SkipVarIntList(r);
      SkipElements(r, ReadVarIntCount(r), 4);
      SkipElements(r, ReadVarIntCount(r), 4);
      r.Skip(4);
      return Named(out, S(r));
    }
    case XTypes::XEnvironmentMapShader: {
      ByteReader r = At(7);
      const std::int32_t a = ReadVarInt(r);
      const std::int32_t b = ReadVarInt(r);
      r.Skip(1);
      ReadVarInt(r);
      const std::int32_t d = ReadVarInt(r);
      r.Skip(7);
      const std::string& s = S(r);
      return Named<"\"%s\" #%d [%d;%d]">(out, s, d, a, b);
    }
    case XTypes::XGroup:
    case XTypes::XSkin: {
      ByteReader r = AtC();
      SkipVarIntList(r);
      AppendNodeBounds(out, r);
      return true;
    }
    case XTypes::XBinModifier: {
      ByteReader r = AtC();
      SkipVarInts(r, 2);
      SkipVarIntList(r);
      AppendNodeBounds(out, r);
      return true;
    }
    case XTypes::XSkinShape: {
      std::int32_t h;
      ByteReader r = AtC(h);
      SkipVarInts(r, static_cast<std::uint64_t>(h));
      r.Skip(4);
      SkipVarInts(r, 2);
      r.Skip(5);
      AppendNodeBounds(out, r);
      return true;
    }
    case XTypes::XShape: {
      ByteReader r = AtC();
      r.Skip(3);
      SkipVarInts(r, 2);
      if (!ed_.IsQP()) r.Skip(5);
      if (ed_.IsQUT()) r.Skip(2);
      AppendNodeBounds(out, r);
      return true;
    }
    case XTypes::XBuildingShape: {
      ByteReader r = AtC();
      SkipVarInts(r, 2);
      r.Skip(9);
      ReadVarInt(r);
      r.Skip(6);
      AppendNodeBounds(out, r);
      return true;
    }
    case XTypes::XTransform: AppendVector3<"Pos <%.2f; %.2f; %.2f>">(out); return true;
    case XTypes::XJointTransform: AppendVector3<"<%.2f; %.2f; %.2f>">(out); return true;
    case XTypes::XMaterial: AppendVector4<"Ambiend = [%.2f; %.2f; %.2f; %.2f]">(out); return true;
    case XTypes::XConstColorSet: AppendVector4<"[%.2f; %.2f; %.2f; %.2f]">(out); return true;
    case XTypes::XBlendModeGL: {
      ByteReader r = At(7);
      const std::int32_t a = r.I32();
      const std::int32_t b = r.I32();
      return Named<"Blend [%d; %d]">(out, a, b);
    }
    case XTypes::XPointLight:
    case XTypes::XVectorResourceDetails: {
      out.Append(StringRefAt(type == XTypes::XPointLight ? 93 : 19));
      AppendVector3<" = <x:%f y:%f z:%f>">(out);
      return true;
    }
    case XTypes::XColorResourceDetails: {
      const std::string& s = StringRefAt(11);
      ByteReader r = At(7);
      const std::uint8_t red = r.U8();
      const std::uint8_t green = r.U8();
      const std::uint8_t blue = r.U8();
      const std::uint8_t alpha = r.U8();
      return Named<"%s = <r:%d g:%d b:%d a:%d>">(out, s, red, green, blue, alpha);
    }
    case XTypes::XFloatResourceDetails: {
      const std::string& s = StringRefAt(11);
      return Named<"%s = %f">(out, s, At(7).F32());
    }
    case XTypes::XIntResourceDetails:
    case XTypes::XUintResourceDetails: {
      const std::string& s = StringRefAt(11);
      return Named<"%s = %d">(out, s, At(7).U16());
    }
    case XTypes::XContainerResourceDetails: {
      ByteReader r = AtC();
      const std::string& s = S(r);
      const std::int32_t v = ReadVarInt(r);
      return Named<"%s [%d]">(out, s, v);
    }
    case XTypes::XExportAttributeString:
    case XTypes::XStringResourceDetails: {
      std::int32_t h;
      ByteReader r = AtC(h);
      const std::int32_t j = ReadVarInt(r);
      return Named<"%s = %s">(out, StringAt(j), StringAt(h));
    }
    case XTypes::GSProfile: {
      std::int32_t h;
      ByteReader r = AtC(h);
      const std::int32_t j = ReadVarInt(r);
      return Named<"Nick:%s / E-mail:%s">(out, StringAt(h), StringAt(j));
    }
    case XTypes::HighScoreData: {
      ByteReader r = AtC();
      const std::uint32_t m1 = r.U32();
      const std::string& s1 = S(r);
      const std::uint32_t m2 = r.U32();
      const std::string& s2 = S(r);
      const std::uint32_t m3 = r.U32();
      return Named<"%s - %.2f %s - %.2f %s - %.2f ">(out, DefaultName(), MsToMinSec(m1), s1,
                                                     MsToMinSec(m2), s2, MsToMinSec(m3));
    }
    case XTypes::XMultiTexCoordSet: {
      ByteReader r = At(7);
      const std::int32_t a = ReadVarInt(r);
      const std::int32_t b = ReadVarInt(r);
      const std::int32_t d = ReadVarInt(r);
      return Named<"%d:[%d][%d]">(out, a, b, d);
    }
    case XTypes::XPaletteWeightSet: {
      ByteReader r = At(7);
      return Named<"[%d bones index]">(out, ReadVarInt(r));
    }
    case XTypes::XIndexedTriangleSet: {
      ByteReader r = AtC();
      r.Skip(4);
      const std::uint16_t f = r.U16();
      r.Skip(2);
      AppendFaces(out, r, f);
      return true;
    }
    case XTypes::XIndexedTriangleStripSet: {
      ByteReader r = At(8);
      const std::uint16_t f = r.U16();
      ReadVarInt(r);
      r.Skip(8);
      AppendFaces(out, r, f);
      return true;
    }

    case XTypes::XCoord3fSet:
    case XTypes::XNormal3fSet: {
      return AppendCountedList(out, 12, [](TTextSink& o, ByteReader& e) {
        const float x = e.F32();
        const float y = e.F32();
        const float z = e.F32();
        o.Put<"<%f; %f; %f> ">(x, y, z);
      });
    }
    case XTypes::XCoord3sSet_1uScale:
    case XTypes::XNormal3sSet_1uScale: {
      return AppendCountedList(out, 6, [](TTextSink& o, ByteReader& e) {
        const std::int16_t x = e.I16();
        const std::int16_t y = e.I16();
        const std::int16_t z = e.I16();
        o.Put<"<%d; %d; %d> ">(x, y, z);
      });
    }
    case XTypes::XTexCoord2fSet: {
      return AppendCountedList(out, 8, [](TTextSink& o, ByteReader& e) {
        const float u = e.F32();
        const float v = e.F32();
        o.Put<"<%f; %f> ">(u, v);
      });
    }
    case XTypes::XColor4ubSet: {
      return AppendCountedList(out, 4, [](TTextSink& o, ByteReader& e) {
        const std::uint8_t red = e.U8();
        const std::uint8_t green = e.U8();
        const std::uint8_t blue = e.U8();
        const std::uint8_t alpha = e.U8();
        o.Put<"<%d; %d; %d; %d> ">(red, green, blue, alpha);
      });
    }
    case XTypes::XWeightSet: {
      const std::size_t start = out.Size();
      ByteReader r = At(7);
      const std::uint16_t bones = r.U16();
      const std::int32_t n = ReadVarInt(r);
      out.Put<"[%d bones] [%d vertex] <">(bones, n);
      AppendElementList(out, start, r, static_cast<std::uint64_t>(n), 4,
                        [](TTextSink& o, ByteReader& e) { o.Put<"%.2f; ">(e.F32()); });
      return true;
    }

    // The edition-bound measured types, named the same when their edition scans them.
    case XTypes::XDepthTest: {
      ByteReader r = At(7);
      const std::int32_t a = r.I32();
      const std::int32_t b = r.I32();
      r.Skip(1);
      const float c = r.F32();
      return Named<"Depth [%d; %d; %f]">(out, a, b, c);
    }
    case XTypes::XMatrix: {
      ByteReader r = At(43);
      const float x = r.F32();
      const float y = r.F32();
      const float z = r.F32();
      return Named<"Pos <%.2f; %.2f; %.2f>">(out, x, y, z);
    }
    case XTypes::XSpriteSet: return Named(out, "Data");
    case XTypes::XLightingEnable: {
      const char* on = TrueFalse(H());
      ByteReader r = At(10);
      const std::int32_t i = r.I32();
      const float a = r.F32();
      const float b = r.F32();
      const float c = r.F32();
      const float d = r.F32();
      return Named<"Light %s %d [%.2f; %.2f; %.2f; %.2f]">(out, on, i, a, b, c, d);
    }

    default: return false;
  }
}

// Appends the name a record gets: the measured name, the name of its type or the default name.
void AppendNameOfRecord(TTextSink& out, const TRecordWalk& walk, XTypes type) {
  const std::size_t start = out.Size();
  try {
    if (walk.Measure(type, &out)) return;
    if (walk.NameOf(type, out)) return;
  } catch (const EReadError&) {
    // Too short or corrupt to name: the default name instead of what was named so far.
    out.Truncate(start);
  }
  out.Append(walk.DefaultName());
}

}  // namespace

std::optional<std::size_t> TZyp::ContainerEnd(std::span<const std::uint8_t> file,
                                              std::size_t record, XTypes type) {
  // Such a file holds the QB layouts, whatever edition it is read as.
  if (type == XTypes::XIndexedTriangleStripSet) edition_.AddQBLayouts();
  return TRecordWalk(Strings, Strings.size(), edition_, file, record).Measure(type, nullptr);
}

void TZyp::AppendFirstName(TTextSink& out, std::uint64_t record, XTypes type) const {
  if (FileBuffer.empty() || record >= FileBuffer.size() - 1) return;
  const std::span<const std::uint8_t> file(FileBuffer.data(), FileBuffer.size() - 1);
  AppendNameOfRecord(
      out,
      TRecordWalk(Strings, namesStrings_, namesEdition_, file, static_cast<std::size_t>(record)),
      type);
}

void TZyp::AppendFirstName(TTextSink& out, const TContainer& c) const {
  const auto at = reinterpret_cast<std::uintptr_t>(c.Data());
  const auto base = reinterpret_cast<std::uintptr_t>(FileBuffer.data());
  const std::size_t tag = c.HasTag ? sizeof kContainerTag : 0;
  if (c.OwnsData() || FileBuffer.empty() || at < base + tag || at - base >= FileBuffer.size())
    return;
  AppendFirstName(out, at - base - tag, c.Type);
}

void TZyp::BuildFirstNames() {
  for (std::int32_t slot = 1; slot < Containers.Count(); ++slot)
    if (const TContainer* c = Containers[slot]) c->Name.Build();
}

}  // namespace dravik
