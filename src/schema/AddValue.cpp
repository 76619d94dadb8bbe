#include "schema/AddValue.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

#include "document/Format.h"
#include "document/ZypCntrLib.h"
#include "document/ZypLib.h"
#include "schema/EditHandles.h"

namespace dravik {

namespace {

constexpr double kDegreesPerRadian = 57.295779513082320877;
constexpr std::size_t kTextShownChars = 20;

// The part of a table a script selected: indices 0..highest, never past the table's own end.
NameTable SelectedNames(NameTable names, std::int32_t highest) {
  const std::int64_t count = std::clamp<std::int64_t>(std::int64_t{highest} + 1, 0,
                                                      static_cast<std::int64_t>(names.size()));
  return names.first(static_cast<std::size_t>(count));
}

// Length of the character starting at s[i]: a well-formed UTF-8 sequence, else a single byte.
std::size_t Utf8CharLength(const std::string& s, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t lead = at(i);
  if (lead < 0x80) return 1;
  std::size_t n = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte; later bytes are 80..BF
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;
  }
  if (i + n > s.size()) return 1;
  if (at(i + 1) < lo || at(i + 1) > hi) return 1;
  for (std::size_t k = 2; k < n; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 1;
  return n;
}

// A long text as the tree shows it: unchanged up to 20 characters, else its first 20 in quotes
// with three dots. The cut falls between characters so no half character is shown.
std::string ShortText(const std::string& text) {
  std::size_t end = 0;
  for (std::size_t chars = 0; chars < kTextShownChars && end < text.size(); ++chars)
    end += Utf8CharLength(text, end);
  if (end >= text.size()) return text;
  return Format("\"%s...\"", {std::string_view(text).substr(0, end)});
}

// A colour component of a vkColorF swatch: scaled to 0..255, rounded, then held inside the range so
// that a value a little above 1.0 still shows full intensity (NaN shows 0).
int SwatchComponent(float f) {
  const double v = RoundHalfEven(static_cast<double>(f) * 255.0);
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

int Swatch(int r, int g, int b) { return kSwatchImage + r + 256 * g + 65536 * b; }

std::string Floats(const char* pattern, ByteReader& v, int n) {
  float f[4] = {};
  for (int i = 0; i < n; ++i) f[i] = v.F32();
  return n == 2 ? Format(pattern, {f[0], f[1]})
         : n == 3 ? Format(pattern, {f[0], f[1], f[2]})
                  : Format(pattern, {f[0], f[1], f[2], f[3]});
}

TLastValues LastValuesOf(const TWalkState& st) {
  return {st.LastString, st.LastByte,   st.LastInt16,       st.LastInt32,
          st.LastFloat,  st.LastFourCC, st.LastVectorOffset};
}

void StoreLastValues(TWalkState& st, TLastValues&& last) {
  st.LastString = std::move(last.String);
  st.LastByte = last.Byte;
  st.LastInt16 = last.Int16;
  st.LastInt32 = last.Int32;
  st.LastFloat = last.Float;
  st.LastFourCC = last.FourCC;
  st.LastVectorOffset = last.VectorOffset;
}

}  // namespace

TShownValue FormatValue(TValueKind kind, ByteReader& cursor, TZyp& doc, TContainer* container,
                        NameTable names, std::int32_t namesMax, TLastValues& last) {
  TShownValue shown;
  if (kind == vkString || kind == vkText) {
    std::string text;
    doc.ReadStringRef(cursor, container, text);
    shown.Text = kind == vkText ? ShortText(text) : std::move(text);
    last.String = shown.Text;
    return shown;
  }
  if (kind == vkRef) {
    // Not followed, but renumbered with the container it names when the document remaps.
    shown.Text = Format("#%d", {doc.ReadValueRef(cursor, container)});
    return shown;
  }

  // A fixed-size value: take all its bytes at once, so a short body fails before anything moves.
  const std::size_t at = cursor.Pos();
  ByteReader v(cursor.Take(KindSize(kind)));
  switch (kind) {
    case vkFloat:
    case vkFloat6:
      last.Float = v.F32();
      shown.Text = Format(kind == vkFloat ? "%f" : "%.6f", {last.Float});
      break;
    case vkVector3:
      shown.Text = Floats("<%f; %f; %f>", v, 3);
      last.VectorOffset = at;
      break;
    case vkAngles3: {
      double a[3];
      for (double& x : a) x = static_cast<double>(v.F32()) * kDegreesPerRadian;
      shown.Text = Format("<%f; %f; %f>", {a[0], a[1], a[2]});
      last.VectorOffset = at;
      break;
    }
    case vkVector4:
      shown.Text = Floats("<%f; %f; %f; %f>", v, 4);
      last.VectorOffset = at;
      break;
    case vkVector4B:
      shown.Text = Floats("[%f; %f; %f; %f]", v, 4);
      last.VectorOffset = at;
      break;
    case vkMatrix43: {
      // The tree shows the translation row, completed to four columns.
      v.Seek(36);
      const float x = v.F32(), y = v.F32(), z = v.F32();
      shown.Text = Format("[%f; %f; %f; %f]", {x, y, z, 1.0});
      last.VectorOffset = at;
      break;
    }
    case vkMatrix44:
      v.Seek(48);
      shown.Text = Floats("[%f; %f; %f; %f]", v, 4);
      last.VectorOffset = at;
      break;
    case vkInt32:
    case vkEnum32:
      last.Int32 = v.I32();
      shown.Text = kind == vkInt32 ? Format("%d", {last.Int32})
                                   : EnumName(SelectedNames(names, namesMax), last.Int32);
      break;
    case vkBool:
      last.Byte = v.U8();
      shown.Text = last.Byte != 0 ? "True" : "False";
      break;
    case vkInt16:
      last.Int16 = v.U16();
      shown.Text = Format("%d", {static_cast<std::int16_t>(last.Int16)});
      break;
    case vkColorF: {
      const float r = v.F32(), g = v.F32(), b = v.F32();
      shown.Text = Format("<r:%f g:%f b:%f>", {r, g, b});
      shown.Image = Swatch(SwatchComponent(r), SwatchComponent(g), SwatchComponent(b));
      last.VectorOffset = at;
      break;
    }
    case vkColor4ub: {
      const int r = v.U8(), g = v.U8(), b = v.U8(), a = v.U8();
      shown.Text = Format("<r:%d g:%d b:%d a:%d>", {r, g, b, a});
      shown.Image = Swatch(r, g, b);
      last.VectorOffset = at;
      break;
    }
    case vkHex32:
      shown.Text = Format("0x%x", {v.U32()});
      break;
    case vkVector2:
      shown.Text = Floats("<%f; %f>", v, 2);
      last.VectorOffset = at;
      break;
    case vkInt8:
      last.Byte = v.U8();
      shown.Text = Format("%d", {static_cast<std::int8_t>(last.Byte)});
      break;
    case vkEnum8:
      last.Byte = v.U8();
      shown.Text = last.Byte == 0xFF ? "NONE"
                                     : EnumName(SelectedNames(names, namesMax),
                                                      static_cast<std::int8_t>(last.Byte));
      break;
    case vkFourCC: {
      // Stored last character first.
      for (auto& c : last.FourCC) c = v.U8();
      const auto& c = last.FourCC;
      shown.Text = {static_cast<char>(c[3]), static_cast<char>(c[2]), static_cast<char>(c[1]),
                    static_cast<char>(c[0])};
      last.String = shown.Text;
      break;
    }
    default:  // vkNone and codes past the table: nothing stored, nothing shown
      break;
  }
  return shown;
}

TClassNode* AddValueText(TWalkState& st, TClassNode* parent, std::string& label,
                         const std::string& text, bool named) {
  if (!parent) throw std::invalid_argument("a value node needs a parent node");
  if (named) {
    std::string name;
    st.Doc->ReadStringRef(st.Cursor, st.Container, name);
    label = name;
    st.LastName = std::move(name);
  }
  return parent->Add(Format("%s = %s", {label, text}));
}

TClassNode* AddValue(TWalkState& st, TClassNode* parent, const std::string& label, TValueKind kind,
                     bool named) {
  if (kind == vkNone || kind > vkText) return nullptr;
  if (!parent) throw std::invalid_argument("a value node needs a parent node");

  auto handle = std::make_shared<TCntrVal>();
  const std::size_t start = st.Cursor.Pos();  // also where a cut begins
  handle->Position = start;
  handle->Kind = kind;
  handle->Container = st.Container;
  handle->BodyVersion = st.Container ? st.Container->Version() : 0;

  // Read into a copy so that a value that does not fit leaves the walk's last values alone.
  TLastValues last = LastValuesOf(st);
  TShownValue shown = FormatValue(kind, st.Cursor, *st.Doc, st.Container, st.Names, st.NamesMax,
                                  last);
  StoreLastValues(st, std::move(last));
  if (kind == vkEnum32 || kind == vkEnum8) {
    handle->EnumNames = st.Names;
    handle->EnumMax = st.NamesMax;
  }

  std::string name = label;
  TClassNode* node = AddValueText(st, parent, name, shown.Text, named);
  if (kind == vkColorF || kind == vkColor4ub) node->ImageIndex = node->SelectedIndex = shown.Image;
  handle->Name = std::move(name);
  node->Data = std::move(handle);

  if (st.CutFlag && st.Container) {
    const std::size_t resume = st.Doc->CutRange(start, st.Cursor.Pos(), st.Container);
    st.Cursor = st.Container->Reader(resume);
  }
  return node;
}

}  // namespace dravik
