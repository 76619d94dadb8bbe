#include "schema/AddValue.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

#include "document/Format.h"
#include "document/ZypCntrLib.h"
#include "document/ZypLib.h"
#include "document/ZypRemap.h"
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

// "<a; b; c>" and the like: each value as "%f", between the brackets given.
template <typename T>
void AppendFixedList(std::string& out, char open, const T* values, int n, char close) {
  out += open;
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += "; ";
    AppendFixed(out, static_cast<double>(values[i]), 2);
  }
  out += close;
}

void AppendFloats(std::string& out, char open, ByteReader& v, int n, char close) {
  float f[4] = {};
  for (int i = 0; i < n; ++i) f[i] = v.F32();
  AppendFixedList(out, open, f, n, close);
}

// EnumName, appended without a copy of the name when it is in the table.
void AppendEnumName(std::string& out, NameTable table, std::int64_t value) {
  if (value >= 0 && static_cast<std::uint64_t>(value) < table.size())
    out += table[static_cast<std::size_t>(value)];
  else out += EnumName(table, value);
}

// Where the last values read go: a TLastValues, or the walk state's own fields.
struct TLastRefs {
  std::string& String;
  std::uint8_t& Byte;
  std::uint16_t& Int16;
  std::int32_t& Int32;
  float& Float;
  std::array<std::uint8_t, 4>& FourCC;
  std::size_t& VectorOffset;
};

TLastRefs RefsOf(TLastValues& l) {
  return {l.String, l.Byte, l.Int16, l.Int32, l.Float, l.FourCC, l.VectorOffset};
}
TLastRefs RefsOf(TWalkState& st) {
  return {st.LastString, st.LastByte,   st.LastInt16,       st.LastInt32,
          st.LastFloat,  st.LastFourCC, st.LastVectorOffset};
}

// How a value's string index and Id are read: through the reference readers, which rewrite them in
// a remap walk, or as they stand.
struct TWalkRefs {
  TRefReaders Readers;
  TContainer* Container;
  void String(ByteReader& r, std::string& text) const { Readers.StringRef(r, Container, text); }
  std::int32_t Id(ByteReader& r) const { return Readers.ValueRef(r, Container); }
};
struct TPlainRefs {
  const TZyp& Doc;
  void String(ByteReader& r, std::string& text) const { text = Doc.StringAt(ReadVarInt(r)); }
  std::int32_t Id(ByteReader& r) const { return ReadVarInt(r); }
};

// Reads one value; with kShow its text too, appended to `text`. Every kind reads all it needs
// before it writes a last value, so a value that does not fit leaves the last values as they were.
template <bool kShow, typename Refs>
void ReadValue(TValueKind kind, ByteReader& cursor, const Refs& refs, NameTable names,
               std::int32_t namesMax, TLastRefs last, std::string& text, int& image) {
  if (kind == vkString || kind == vkText) {
    std::string read;
    refs.String(cursor, read);
    if (kind == vkText) read = ShortText(read);
    if constexpr (kShow) text += read;
    last.String = std::move(read);
    return;
  }
  if (kind == vkRef) {
    // Not followed, but renumbered with the container it names in a remap walk.
    const std::int32_t id = refs.Id(cursor);
    if constexpr (kShow) {
      text += '#';
      AppendDecimal(text, id);
    }
    return;
  }

  // A fixed-size value: take all its bytes at once, so a short body fails before anything moves.
  const std::size_t at = cursor.Pos();
  ByteReader v(cursor.Take(KindSize(kind)));
  switch (kind) {
    case vkFloat:
    case vkFloat6:
      last.Float = v.F32();
      if constexpr (kShow)
        AppendFixed(text, static_cast<double>(last.Float), kind == vkFloat ? 2 : 6);
      break;
    case vkVector3:
      if constexpr (kShow) AppendFloats(text, '<', v, 3, '>');
      last.VectorOffset = at;
      break;
    case vkAngles3: {
      if constexpr (kShow) {
        double a[3];
        for (double& x : a) x = static_cast<double>(v.F32()) * kDegreesPerRadian;
        AppendFixedList(text, '<', a, 3, '>');
      }
      last.VectorOffset = at;
      break;
    }
    case vkVector4:
      if constexpr (kShow) AppendFloats(text, '<', v, 4, '>');
      last.VectorOffset = at;
      break;
    case vkVector4B:
      if constexpr (kShow) AppendFloats(text, '[', v, 4, ']');
      last.VectorOffset = at;
      break;
    case vkMatrix43: {
      // The tree shows the translation row, completed to four columns.
      if constexpr (kShow) {
        v.Seek(36);
        const float row[4] = {v.F32(), v.F32(), v.F32(), 1.0f};
        AppendFixedList(text, '[', row, 4, ']');
      }
      last.VectorOffset = at;
      break;
    }
    case vkMatrix44:
      if constexpr (kShow) {
        v.Seek(48);
        AppendFloats(text, '[', v, 4, ']');
      }
      last.VectorOffset = at;
      break;
    case vkInt32:
    case vkEnum32:
      last.Int32 = v.I32();
      if constexpr (kShow) {
        if (kind == vkInt32) AppendDecimal(text, last.Int32);
        else AppendEnumName(text, SelectedNames(names, namesMax), last.Int32);
      }
      break;
    case vkBool:
      last.Byte = v.U8();
      if constexpr (kShow) text += last.Byte != 0 ? "True" : "False";
      break;
    case vkInt16:
      last.Int16 = v.U16();
      if constexpr (kShow) AppendDecimal(text, static_cast<std::int16_t>(last.Int16));
      break;
    case vkColorF: {
      const float r = v.F32(), g = v.F32(), b = v.F32();
      if constexpr (kShow) {
        text += "<r:";
        AppendFixed(text, static_cast<double>(r), 2);
        text += " g:";
        AppendFixed(text, static_cast<double>(g), 2);
        text += " b:";
        AppendFixed(text, static_cast<double>(b), 2);
        text += '>';
      }
      image = Swatch(SwatchComponent(r), SwatchComponent(g), SwatchComponent(b));
      last.VectorOffset = at;
      break;
    }
    case vkColor4ub: {
      const int r = v.U8(), g = v.U8(), b = v.U8(), a = v.U8();
      if constexpr (kShow) {
        text += "<r:";
        AppendDecimal(text, r);
        text += " g:";
        AppendDecimal(text, g);
        text += " b:";
        AppendDecimal(text, b);
        text += " a:";
        AppendDecimal(text, a);
        text += '>';
      }
      image = Swatch(r, g, b);
      last.VectorOffset = at;
      break;
    }
    case vkHex32:
      if constexpr (kShow) AppendFormat(text, "0x%x", {v.U32()});
      break;
    case vkVector2:
      if constexpr (kShow) AppendFloats(text, '<', v, 2, '>');
      last.VectorOffset = at;
      break;
    case vkInt8:
      last.Byte = v.U8();
      if constexpr (kShow) AppendDecimal(text, static_cast<std::int8_t>(last.Byte));
      break;
    case vkEnum8:
      last.Byte = v.U8();
      if constexpr (kShow) {
        if (last.Byte == 0xFF) text += "NONE";
        else
          AppendEnumName(text, SelectedNames(names, namesMax), static_cast<std::int8_t>(last.Byte));
      }
      break;
    case vkFourCC: {
      // Stored last character first.
      for (auto& c : last.FourCC) c = v.U8();
      const auto& c = last.FourCC;
      last.String = {static_cast<char>(c[3]), static_cast<char>(c[2]), static_cast<char>(c[1]),
                     static_cast<char>(c[0])};
      if constexpr (kShow) text += last.String;
      break;
    }
    default:  // vkNone and codes past the table: nothing stored, nothing shown
      break;
  }
}

// Reads a value at the walk's cursor and adds its node; the label is `staticLabel` when given,
// else `label` (copied).
TClassNode* AddValueNode(TWalkState& st, TClassNode* parent, const char* staticLabel,
                         const std::string* label, TValueKind kind, bool named) {
  if (kind == vkNone || kind > vkText) return nullptr;
  if (!parent) throw std::invalid_argument("a value node needs a parent node");

  TContainer* container = st.Container;
  const std::size_t start = st.Cursor.Pos();  // also where a cut begins
  const std::uint32_t version = container ? container->Version() : 0;
  std::string unused;
  int image = 0;
  ReadValue<false>(kind, st.Cursor, TWalkRefs{Refs(st), container}, st.Names, st.NamesMax,
                   RefsOf(st), unused, image);

  std::string name;
  if (named) {
    Refs(st).StringRef(st.Cursor, container, name);
    st.LastName = name;
    staticLabel = nullptr;
    label = &name;
  }
  const NameTable names = kind == vkEnum32 || kind == vkEnum8 ? st.Names : NameTable();
  const std::int32_t namesMax = kind == vkEnum32 || kind == vkEnum8 ? st.NamesMax : -1;
  TNodeStore& store = parent->Store();
  if (!store.Doc) store.Doc = st.Doc;
  TClassNode* node = store.AddValue(parent, staticLabel, staticLabel ? std::string_view() : *label,
                                    kind, container, start, version, names, namesMax,
                                    kind == vkColorF || kind == vkColor4ub ? image : 0);

  if (st.CutFlag && container) {
    // The bytes go: the node keeps the text and handle they gave.
    std::string caption = staticLabel ? std::string(staticLabel) : *label;
    caption += " = ";
    caption += ValueText(kind, *container, start, *st.Doc, names, namesMax);
    store.FixValueCaption(*node, caption);
    const std::size_t resume = st.Doc->CutRange(start, st.Cursor.Pos(), container);
    st.Cursor = container->Reader(resume);
  }
  return node;
}

}  // namespace

TShownValue FormatValue(TValueKind kind, ByteReader& cursor, TZyp& doc, TContainer* container,
                        NameTable names, std::int32_t namesMax, TLastValues& last) {
  TShownValue shown;
  // Into a copy, so that a value that does not fit leaves `last` alone.
  TLastValues next = last;
  ReadValue<true>(kind, cursor, TWalkRefs{TRefReaders(doc), container}, names, namesMax,
                  RefsOf(next), shown.Text, shown.Image);
  last = std::move(next);
  return shown;
}

void AppendValueText(std::string& out, TValueKind kind, const TContainer& container,
                     std::size_t offset, const TZyp& doc, NameTable names, std::int32_t namesMax) {
  const std::size_t from = out.size();
  TLastValues ignored;
  int image = 0;
  try {
    if (offset > static_cast<std::size_t>(container.Size())) return;
    ByteReader cursor = container.Reader(offset);
    ReadValue<true>(kind, cursor, TPlainRefs{doc}, names, namesMax, RefsOf(ignored), out, image);
  } catch (const EReadError&) {
    out.resize(from);
  }
}

std::string ValueText(TValueKind kind, const TContainer& container, std::size_t offset,
                      const TZyp& doc, NameTable names, std::int32_t namesMax) {
  std::string text;
  AppendValueText(text, kind, container, offset, doc, names, namesMax);
  return text;
}

TClassNode* AddValueText(TWalkState& st, TClassNode* parent, std::string& label,
                         const std::string& text, bool named) {
  if (!parent) throw std::invalid_argument("a value node needs a parent node");
  if (named) {
    std::string name;
    ReadStringRef(st, name);
    label = name;
    st.LastName = std::move(name);
  }
  return parent->Store().AddText(parent, Format("%s = %s", {label, text}));
}

TClassNode* AddValue(TWalkState& st, TClassNode* parent, const std::string& label, TValueKind kind,
                     bool named) {
  return AddValueNode(st, parent, nullptr, &label, kind, named);
}

TClassNode* AddField(TWalkState& st, TClassNode* parent, const char* label, TValueKind kind,
                     bool named) {
  return AddValueNode(st, parent, label, nullptr, kind, named);
}

}  // namespace dravik
