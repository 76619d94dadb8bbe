#include "schema/ValueEncode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "document/ByteWriter.h"
#include "document/Format.h"
#include "document/ZypCntrLib.h"
#include "document/ZypLib.h"
#include "schema/EditHandles.h"

namespace dravik {

namespace {

constexpr double kDegreesPerRadian = 57.295779513082320877;
constexpr double kRadiansPerDegree = 0.017453292519943295769;

// Kinds stored as a run of 4-byte floats, and how many.
int FloatCount(TValueKind kind) {
  switch (kind) {
    case vkFloat:
    case vkFloat6: return 1;
    case vkVector2: return 2;
    case vkVector3:
    case vkAngles3:
    case vkColorF: return 3;
    case vkVector4:
    case vkVector4B: return 4;
    case vkMatrix43: return 12;
    case vkMatrix44: return 16;
    default: return 0;
  }
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A double as the nearest 4-byte float; values beyond the float range become its largest finite
// value of that sign, since converting them is undefined.
float ToFloat(double v) {
  if (std::isnan(v) || std::isinf(v)) return static_cast<float>(v);
  return static_cast<float>(
      std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// The low bytes of an integer in a field of a kind's width (1, 2 or 4).
void PutInteger(ByteWriter& out, std::uint32_t v, std::size_t width) {
  if (width == 1) out.U8(static_cast<std::uint8_t>(v));
  else if (width == 2) out.U16(static_cast<std::uint16_t>(v));
  else out.U32(v);
}

// An integer component: rounded, halves to even, and held inside the kind's range. NaN has no
// integer; the caller keeps the stored bytes for it.
std::int64_t ToInteger(TValueKind kind, double v) {
  double lo = 0, hi = 0;
  IntegerLimits(kind, lo, hi);
  return static_cast<std::int64_t>(std::clamp(RoundHalfEven(v), lo, hi));
}

void CopyStored(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> stored,
                std::size_t from, std::size_t count) {
  if (from + count > stored.size()) throw EReadError("stored value shorter than its kind");
  out.insert(out.end(), stored.begin() + static_cast<std::ptrdiff_t>(from),
             stored.begin() + static_cast<std::ptrdiff_t>(from + count));
}

double Component(const TValueFields& f, std::size_t i) {
  return i < f.Numbers.size() ? f.Numbers[i] : std::numeric_limits<double>::quiet_NaN();
}

// True when component i was left as loaded (a missing component counts as left alone).
bool Untouched(const TValueFields& loaded, const TValueFields& edited, std::size_t i) {
  return i >= edited.Numbers.size() ||
         (i < loaded.Numbers.size() && SameBits(loaded.Numbers[i], edited.Numbers[i]));
}

}  // namespace

bool IsEditableKind(TValueKind kind) { return kind <= vkText && kind != vkNone && kind != vkHex32; }

int ComponentCount(TValueKind kind) {
  if (const int floats = FloatCount(kind)) return floats;
  switch (kind) {
    case vkInt32:
    case vkInt16:
    case vkInt8:
    case vkRef: return 1;
    case vkColor4ub: return 4;
    default: return 0;
  }
}

bool IntegerLimits(TValueKind kind, double& min, double& max) {
  switch (kind) {
    case vkInt32: min = -2147483648.0, max = 2147483647.0; return true;
    case vkInt16: min = -32768, max = 32767; return true;
    case vkInt8:
    case vkColor4ub: min = 0, max = 255; return true;
    case vkRef: min = 0, max = kMaxVarInt; return true;
    default: return false;
  }
}

bool StoredNumberHolds(TValueKind kind, double value) {
  if (FloatCount(kind) == 0) return true;
  // Half a float step above the largest float: numbers below it round to that float, the rest to
  // infinity.
  constexpr double kFloatLimit = static_cast<double>(FLT_MAX) + 0x1p103;
  const double stored = kind == vkAngles3 ? value * kRadiansPerDegree : value;
  return std::fabs(stored) < kFloatLimit;
}

TValueFields LoadValueFields(TValueKind kind, ByteReader& cursor, const TZyp& doc, NameTable names,
                             std::int32_t namesMax) {
  TValueFields f;
  f.Kind = kind;
  if (kind == vkString || kind == vkText) {
    f.Text = doc.StringAt(ReadVarInt(cursor));
    return f;
  }
  if (kind == vkRef) {
    f.Numbers = {static_cast<double>(ReadVarInt(cursor))};
    return f;
  }
  ByteReader v(cursor.Take(KindSize(kind)));
  if (const int floats = FloatCount(kind)) {
    for (int i = 0; i < floats; ++i) {
      const double x = v.F32();
      f.Numbers.push_back(kind == vkAngles3 ? x * kDegreesPerRadian : x);
    }
    return f;
  }
  // The highest index an enumerated value can choose: the script's, within the table.
  const std::int64_t highest =
      std::min<std::int64_t>(namesMax, static_cast<std::int64_t>(names.size()) - 1);
  switch (kind) {
    case vkInt32: f.Numbers = {static_cast<double>(v.I32())}; break;
    case vkInt16: f.Numbers = {static_cast<double>(v.I16())}; break;
    case vkInt8: f.Numbers = {static_cast<double>(v.U8())}; break;
    case vkBool: f.Item = v.U8() != 0 ? 1 : 0; break;
    case vkColor4ub:
      for (int i = 0; i < 4; ++i) f.Numbers.push_back(v.U8());
      break;
    case vkEnum32: {
      const std::int32_t value = v.I32();
      f.Item = value >= 0 && value <= highest ? value : -1;
      break;
    }
    case vkEnum8: {
      const std::uint8_t value = v.U8();
      f.Item = value <= highest ? value : -1;
      f.NoneItem = value == 0xFF && f.Item < 0;
      break;
    }
    case vkFourCC:
      for (int i = 0; i < 4; ++i) {
        const std::uint8_t c = v.U8();
        if (c == 0) break;
        f.Text.push_back(static_cast<char>(c));
      }
      break;
    default:  // vkNone, vkHex32: nothing to edit
      break;
  }
  return f;
}

std::vector<std::uint8_t> EncodeValue(const TValueFields& loaded,
                                      std::span<const std::uint8_t> stored,
                                      const TValueFields& edited, TZyp& doc) {
  const TValueKind kind = loaded.Kind;
  std::vector<std::uint8_t> out;
  ByteWriter w(out);
  const auto keep = [&] { out.assign(stored.begin(), stored.end()); };

  if (kind == vkString || kind == vkText) {
    if (edited.Text == loaded.Text) keep();
    else doc.WriteStringRef(out, edited.Text);
    return out;
  }
  if (kind == vkRef) {
    const double id = Component(edited, 0);
    if (Untouched(loaded, edited, 0) || std::isnan(id)) keep();
    else w.VarInt(static_cast<std::uint32_t>(ToInteger(kind, id)));
    return out;
  }
  if (const int floats = FloatCount(kind)) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(floats); ++i) {
      if (Untouched(loaded, edited, i)) {
        CopyStored(out, stored, 4 * i, 4);
        continue;
      }
      const double x = edited.Numbers[i];
      w.F32(ToFloat(kind == vkAngles3 ? x * kRadiansPerDegree : x));
    }
    return out;
  }
  switch (kind) {
    case vkInt32:
    case vkInt16:
    case vkInt8: {
      const std::size_t width = KindSize(kind);
      const double x = Component(edited, 0);
      if (Untouched(loaded, edited, 0) || std::isnan(x)) CopyStored(out, stored, 0, width);
      else PutInteger(w, static_cast<std::uint32_t>(ToInteger(kind, x)), width);
      break;
    }
    case vkColor4ub:
      for (std::size_t i = 0; i < 4; ++i) {
        const double x = Component(edited, i);
        if (Untouched(loaded, edited, i) || std::isnan(x)) CopyStored(out, stored, i, 1);
        else w.U8(static_cast<std::uint8_t>(ToInteger(kind, x)));
      }
      break;
    case vkBool:
      // A text that names neither item is stored as 255, as the byte of a bool may hold.
      if (edited.Item == loaded.Item || edited.Item > 1) keep();
      else w.U8(edited.Item < 0 ? std::uint8_t{0xFF} : static_cast<std::uint8_t>(edited.Item));
      break;
    case vkEnum32:
      if (edited.Item == loaded.Item || edited.Item < 0) keep();
      else w.U32(static_cast<std::uint32_t>(edited.Item));
      break;
    case vkEnum8:
      if (edited.NoneItem) {
        if (loaded.NoneItem) keep();
        else w.U8(0xFF);
      } else if (edited.Item == loaded.Item || edited.Item < 0 || edited.Item > 254) {
        keep();
      } else {
        w.U8(static_cast<std::uint8_t>(edited.Item));
      }
      break;
    case vkFourCC:
      if (edited.Text == loaded.Text) {
        keep();
      } else {
        for (std::size_t i = 0; i < 4; ++i)
          w.U8(i < edited.Text.size() ? static_cast<std::uint8_t>(edited.Text[i]) : 0);
      }
      break;
    default:  // vkNone, vkHex32: the editor writes nothing over them
      keep();
      break;
  }
  return out;
}

namespace {

bool IsCurrent(const TCntrVal& handle) {
  return handle.Container && handle.Container->Version() == handle.BodyVersion;
}

// The stored bytes of the value a current handle names.
std::span<const std::uint8_t> StoredBytes(const TCntrVal& handle) {
  ByteReader cursor = handle.Container->Reader(handle.Position);
  SkipValue(cursor, handle.Kind);
  return handle.Container->Bytes().subspan(handle.Position, cursor.Pos() - handle.Position);
}

}  // namespace

TValueFields LoadHandleFields(const TCntrVal& handle, const TZyp& doc) {
  if (!IsCurrent(handle))
    throw EReadError("the value's container changed after the value was read");
  ByteReader cursor = handle.Container->Reader(handle.Position);
  return LoadValueFields(handle.Kind, cursor, doc, handle.EnumNames, handle.EnumMax);
}

TValueWrite WriteValue(TCntrVal& handle, const TValueFields& loaded, const TValueFields& edited,
                       TZyp& doc) {
  if (!IsCurrent(handle)) return TValueWrite::Stale;
  std::span<const std::uint8_t> stored;
  try {
    stored = StoredBytes(handle);
  } catch (const EReadError&) {
    return TValueWrite::Damaged;
  }
  std::vector<std::uint8_t> bytes = EncodeValue(loaded, stored, edited, doc);
  if (std::equal(bytes.begin(), bytes.end(), stored.begin(), stored.end()))
    return TValueWrite::Unchanged;
  TContainer& c = *handle.Container;
  if (bytes.size() == stored.size()) {
    // Same length: no byte moves, so every other handle into the body stays valid.
    const auto at = static_cast<std::ptrdiff_t>(handle.Position);
    std::ranges::copy(bytes, c.MutableBytes().begin() + at);
  } else {
    c.Splice(handle.Position, handle.Position + stored.size(), bytes);
  }
  handle.BodyVersion = c.Version();
  return TValueWrite::Written;
}

}  // namespace dravik
