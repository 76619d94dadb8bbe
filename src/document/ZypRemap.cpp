/*
 * Rewrites the references stored in container bodies during a remap walk, and keeps the container
 * list, type records and header in step when containers are renumbered, deleted or created. A
 * TRemapContext reads each container, string or value reference as a varint and looks up its new
 * number, through hash maps once IndexContainers has built them. When the number changes, Rewrite
 * splices the new bytes into the body and re-seats the cursor on the new body. TRefReaders sends
 * each read either to the remap context or to the document's plain readers. Renumber keeps each
 * container's previous Id in OldId, and the remap lookups map references through that saved OldId.
 * CheckDocumentConsistency returns an empty string when the list, header, type runs, root and
 * string 0 agree, and otherwise the first mismatch it finds.
 */
#include "document/ZypRemap.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "document/Format.h"

namespace dravik {

namespace {

// The rule of every type-record lookup: at most 31 characters of a name count.
bool SameTypeName(std::string_view a, std::string_view b) {
  // Names shorter than 31 characters compare whole, while two names that differ only after
  // character 31 count as the same type.
  return a.substr(0, 31) == b.substr(0, 31);
}

// Replaces body bytes [from, to) by `bytes` and re-points the cursor just past them. A rewrite
// replaces the body the cursor reads, so a cursor over any other bytes would be left pointing into
// freed memory: such a call is refused before anything changes. Bytes equal to those they would
// replace are not written, so a body that needs no change keeps its block (and its handles).
void Rewrite(ByteReader& cursor, TContainer* c, std::size_t from, std::size_t to,
             const std::vector<std::uint8_t>& bytes) {
  if (!c) throw EReadError("a reference cannot be rewritten without its container");
  if (cursor.Bytes().data() != c->Data() || cursor.Size() != static_cast<std::size_t>(c->Size()))
    throw EReadError("a reference outside its container's body cannot be rewritten");
  // A rewrite to identical bytes only advances the cursor, so the body block and any handles into
  // it stay valid.
  if (to - from == bytes.size() && std::equal(bytes.begin(), bytes.end(), c->Data() + from)) {
    cursor.Seek(to);
    return;
  }
  c->Splice(from, to, bytes);
  // The old cursor still points at the replaced body, so a fresh reader is taken from the
  // container at the first byte after the new bytes.
  cursor = c->Reader(from + bytes.size());
}

std::vector<std::uint8_t> VarIntBytes(std::int32_t value) {
  std::vector<std::uint8_t> bytes;
  // Callers pass only values of zero or more, so the unsigned cast does not change the number.
  WriteVarInt(bytes, static_cast<std::uint32_t>(value));
  return bytes;
}

std::array<std::uint8_t, 16> GuidBytes(std::string_view text) {
  // Text order first, then the first three groups turned little-endian as a record stores them.
  std::array<std::uint8_t, 16> b{};
  std::size_t n = 0;
  // Input is not validated; `ch | 0x20` lowercases a letter, so 'A' and 'a' both give 10.
  auto hex = [](char ch) {
    return static_cast<std::uint8_t>(ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10);
  };
  // Two hex characters make one byte and dashes are skipped; the loop stops after 16 bytes or when
  // fewer than two characters remain.
  for (std::size_t i = 0; i + 1 < text.size() && n < 16;) {
    if (text[i] == '-') {
      ++i;
      continue;
    }
    b[n++] = static_cast<std::uint8_t>(hex(text[i]) << 4 | hex(text[i + 1]));
    i += 2;
  }
  // For "00112233-4455-6677-…" the stored bytes start 33 22 11 00, 55 44, 77 66, and the last
  // eight keep text order.
  std::reverse(b.begin(), b.begin() + 4);
  std::reverse(b.begin() + 4, b.begin() + 6);
  std::reverse(b.begin() + 6, b.begin() + 8);
  return b;
}

}  // namespace

// ---- Remap walk ---------------------------------------------------------------------------------

struct TRemapContext::TIndex {
  std::unordered_map<std::int32_t, std::int32_t> OwnByOldId;       // first not-imported container
  std::unordered_map<std::int32_t, std::int32_t> ImportedByOldId;  // first imported container
  // Maps an imported container's RedirectId to its new Id, so an own reference to that RedirectId
  // resolves to the imported container.
  std::unordered_map<std::int32_t, std::int32_t> ImportedByRedirectId;
  std::unordered_map<std::string, std::int32_t> StringIndex;  // first index of each text
  std::size_t StringsIndexed = 0;  // strings of the table taken into StringIndex so far
};

TRemapContext::TRemapContext(TZyp& doc, const std::vector<std::string>& mergeOwnStrings,
                             const std::vector<std::string>* mergeOtherStrings)
    : doc_(doc), mergeOwnStrings_(mergeOwnStrings),
      mergeOtherStrings_(mergeOtherStrings ? *mergeOtherStrings : mergeOwnStrings) {}

TRemapContext::~TRemapContext() = default;

// A remap walk rewrites every reference of a document, and a search of the list per reference
// would make it quadratic.
void TRemapContext::IndexContainers() {
  auto index = std::make_unique<TIndex>();
  // Slot 0 holds the placeholder and is skipped. The maps hold the Ids as they are now, so the
  // index has to be built after renumbering.
  for (std::int32_t slot = 1; slot < doc_.Containers.Count(); ++slot) {
    const TContainer* c = doc_.Containers[slot];
    if (!c) continue;
    if (c->Imported) {
      index->ImportedByOldId.emplace(c->OldId, c->Id);
      if (c->RedirectId != 0) index->ImportedByRedirectId.emplace(c->RedirectId, c->Id);
    } else {
      index->OwnByOldId.emplace(c->OldId, c->Id);
    }
  }
  index_ = std::move(index);
}

// RemapId, by the index when there is one.
std::int32_t TRemapContext::LookupId(std::int32_t old, bool imported) const {
  // Id 0 is the null reference and stays 0.
  if (old == 0) return 0;
  if (!index_) return RemapId(doc_.Containers, old, imported);
  const auto& byOld = imported ? index_->ImportedByOldId : index_->OwnByOldId;
  if (auto it = byOld.find(old); it != byOld.end()) return it->second;
  // An imported reference with no match becomes 0, while an own reference first tries the redirect
  // map and otherwise gives -1.
  if (imported) return 0;
  if (auto it = index_->ImportedByRedirectId.find(old); it != index_->ImportedByRedirectId.end())
    return it->second;
  return -1;
}

// The index of the first string equal to the text, appended when there is none (WriteStringRef's
// rule).
std::uint32_t TRemapContext::StringIndexOf(const std::string& text) {
  std::vector<std::string>& strings = doc_.Strings;
  if (!index_) {
    auto it = std::find(strings.begin(), strings.end(), text);
    const auto at = static_cast<std::size_t>(it - strings.begin());
    // `at` is computed before the push, so for a missing text it equals the index of the new last
    // string.
    if (it == strings.end()) strings.push_back(text);
    return static_cast<std::uint32_t>(at);
  }
  // The index catches up lazily with strings appended since the last call, including those pushed
  // at the end of this method. Because emplace keeps the first entry, duplicates resolve to their
  // earliest index.
  for (; index_->StringsIndexed < strings.size(); ++index_->StringsIndexed)
    index_->StringIndex.emplace(strings[index_->StringsIndexed],
                                static_cast<std::int32_t>(index_->StringsIndexed));
  if (auto it = index_->StringIndex.find(text); it != index_->StringIndex.end())
    return static_cast<std::uint32_t>(it->second);
  strings.push_back(text);
  return static_cast<std::uint32_t>(strings.size() - 1);
}

std::int32_t TRemapContext::ReadContainerRef(ByteReader& cursor, TContainer* container) {
  const std::size_t from = cursor.Pos();
  const std::int32_t v = ReadVarInt(cursor);
  const std::size_t to = cursor.Pos();
  const bool imported = container && container->Imported;
  // A redirect applies only to an own reference whose value is RedirectFromId.
  const bool redirected = v != 0 && !imported && v == RedirectFromId;

  std::int32_t n = 0;
  if (redirected) {
    // The redirect target is looked up among imported containers, and InsertedId records where it
    // landed.
    n = LookupId(RedirectToId, true);
    if (n <= 0)
      throw EReadError(Format("the merged container %d is not in the document", {RedirectToId}));
    InsertedId = n;
  } else {
    n = LookupId(v, imported);
    // An unchanged Id returns at once, and the cursor is already past the reference.
    if (n == v) return n;
  }
  // No container answers to the old Id: the reference becomes 0 (also in a copied-in container,
  // whose old number would otherwise name an unrelated container of this document).
  const std::int32_t written = std::max(n, 0);
  if (redirected) {
    // Clearing RedirectFromId means only the first matching reference is redirected.
    RedirectFromId = 0;
    // Inserted before the old reference, or in its place.
    Rewrite(cursor, container, from, GraphInsertMode ? to : from, VarIntBytes(written));
  } else {
    Rewrite(cursor, container, from, to, VarIntBytes(written));
  }
  return written;
}

void TRemapContext::ReadStringRef(ByteReader& cursor, TContainer* container, std::string& text) {
  const std::size_t from = cursor.Pos();
  const std::int32_t i = ReadVarInt(cursor);
  const std::size_t to = cursor.Pos();
  const std::vector<std::string>& table =
      container && container->Imported ? mergeOtherStrings_ : mergeOwnStrings_;
  // Index 0 and out-of-range indexes give empty text.
  const std::string t = i > 0 && static_cast<std::size_t>(i) < table.size()
                            ? table[static_cast<std::size_t>(i)]
                            : std::string();
  text = t;
  const std::vector<std::string>& strings = doc_.Strings;
  // The reference is kept when the document's table already holds the same text at the same index.
  // Empty text is always sent through StringIndexOf.
  if (!t.empty() && static_cast<std::size_t>(i) < strings.size() &&
      strings[static_cast<std::size_t>(i)] == t)
    return;
  std::vector<std::uint8_t> bytes;
  WriteVarInt(bytes, StringIndexOf(t));
  Rewrite(cursor, container, from, to, bytes);
}

std::int32_t TRemapContext::ReadValueRef(ByteReader& cursor, TContainer* container) {
  const std::size_t from = cursor.Pos();
  const std::int32_t v = ReadVarInt(cursor);
  // A null value is returned without a lookup.
  if (v == 0) return v;
  const std::int32_t n = LookupId(v, container && container->Imported);
  // Unlike a container reference, a value with no new Id keeps its old number and is not
  // rewritten.
  if (n <= 0 || n == v) return v;
  Rewrite(cursor, container, from, cursor.Pos(), VarIntBytes(n));
  return n;
}

std::int32_t TRefReaders::ContainerRef(ByteReader& cursor, TContainer* container) const {
  return Remap ? Remap->ReadContainerRef(cursor, container)
               : Doc.ReadContainerRef(cursor, container);
}

void TRefReaders::StringRef(ByteReader& cursor, TContainer* container, std::string& text) const {
  if (Remap) Remap->ReadStringRef(cursor, container, text);
  else Doc.ReadStringRef(cursor, container, text);
}

std::int32_t TRefReaders::ValueRef(ByteReader& cursor, TContainer* container) const {
  // Without a remap context, a value reference is a raw varint.
  return Remap ? Remap->ReadValueRef(cursor, container) : ReadVarInt(cursor);
}

// Cut mode drops the fields an export's edition lacks: body bytes [from, to) go through the splice
// and the walk reads on from `from`, which names the first kept byte in the new body. Returns it.
std::size_t TZyp::CutRange(std::size_t from, std::size_t to, TContainer* container) {
  // Without a container nothing is spliced, but `from` is still returned.
  if (container) container->Splice(from, to, {});
  return from;
}

// ---- Renumbering --------------------------------------------------------------------------------

void TZyp::Renumber() {
  // The placeholder in slot 0 is not counted, and max keeps an empty list at 0.
  Header.SetContainerCount(static_cast<std::uint32_t>(std::max(Containers.Count() - 1, 0)));
  for (std::int32_t slot = 1; slot < Containers.Count(); ++slot)
    if (TContainer* c = Containers[slot]) {
      // OldId keeps the previous number so LookupId can translate references written before this
      // renumbering.
      c->OldId = c->Id;
      c->Id = slot;
    }
  // The root index is written after the Ids are final.
  if (Root) Header.SetRootIndex(static_cast<std::uint32_t>(Root->Id));
}

void TZyp::ZeroTypeCounts() {
  for (auto& rec : Types) rec.SetCount(0);
}

// Names are taken before deletion because StoredTypeNames pairs records with slots by their
// counts, which no longer line up once containers are dropped.
void TZyp::DeleteMarked() { DeleteMarked(StoredTypeNames(*this)); }

void TZyp::DeleteMarked(const TStoredTypeNames& storedNames) {
  DropMarked(Containers);
  ZeroTypeCounts();
  std::int32_t slot = 1;
  // Assumes DropMarked leaves no empty slots. Each run of consecutive containers with the same
  // name (31-character rule) sets its record's count with SetCount, and a name with no record is
  // skipped.
  while (slot < Containers.Count()) {
    const std::string name = StoredTypeName(storedNames, *Containers[slot]);
    std::int32_t end = slot + 1;
    while (end < Containers.Count() &&
           SameTypeName(StoredTypeName(storedNames, *Containers[end]), name))
      ++end;
    std::size_t position = 0;
    if (FindTypeByName(*this, name, position))
      Types[position].SetCount(static_cast<std::uint32_t>(end - slot));
    slot = end;
  }
  // Records without containers stay in the table with count 0 and still count toward the header
  // total.
  Header.SetTypeCount(static_cast<std::uint32_t>(Types.size()));
}

// ---- Resources ----------------------------------------------------------------------------------

const TResourceKindInfo& ResourceKindInfo(int kind) {
  // Indexed by kind; entries 5 and 6 are identical.
  static const TResourceKindInfo kKinds[kResourceKindCount] = {
      {XTypes::XIntResourceDetails, GuidBytes("7D889B8D-2C14-445E-961F-5E0E5520416A")},
      {XTypes::XUintResourceDetails, GuidBytes("93E5117C-8ADA-4AFB-B17A-668D0BDD15E6")},
      {XTypes::XStringResourceDetails, GuidBytes("7CDC5872-2CA3-4FCC-AE66-431071E5CE67")},
      {XTypes::XFloatResourceDetails, GuidBytes("08889D5F-8039-4CEA-BA5B-9C059AC0570E")},
      {XTypes::XVectorResourceDetails, GuidBytes("071F4563-8CB3-4996-B79F-B0F5CAEC9D99")},
      {XTypes::XContainerResourceDetails, GuidBytes("E0B6BF20-F80B-4329-B6EB-1998ED8AEC1F")},
      {XTypes::XContainerResourceDetails, GuidBytes("E0B6BF20-F80B-4329-B6EB-1998ED8AEC1F")},
      {XTypes::XColorResourceDetails, GuidBytes("7804BA7B-C6FD-4E8E-AFFF-8E266B6A5544")},
  };
  if (kind < 0 || kind >= kResourceKindCount)
    throw EListError(Format("List index out of bounds (%d)", {kind}));
  return kKinds[kind];
}

std::unique_ptr<TContainer> TZyp::NewResourceContainer(XTypes type, const std::string& name) {
  // These zeros are the payload bytes that follow the body header, which are 4 for scalar kinds
  // and 12 for vectors.
  std::size_t zeros = 0;
  switch (type) {
    case XTypes::XIntResourceDetails:
    case XTypes::XUintResourceDetails:
    case XTypes::XFloatResourceDetails:
    case XTypes::XColorResourceDetails: zeros = 4; break;
    case XTypes::XVectorResourceDetails: zeros = 12; break;
    case XTypes::XStringResourceDetails:
    case XTypes::XContainerResourceDetails: break;
    default: throw ERangeError(Format("%s is not a resource type", {XTypeName(type)}));
  }
  std::vector<std::uint8_t> body(kBodyHeaderSize + zeros, 0);
  // Layouts: string kind is header, empty value string, name. Container kind is header, 0 for no
  // container, name, trailing 0. Other kinds are header, zeros, name.
  if (type == XTypes::XStringResourceDetails) WriteStringRef(body, std::string());
  if (type == XTypes::XContainerResourceDetails) body.push_back(0);  // no container
  WriteStringRef(body, name);
  if (type == XTypes::XContainerResourceDetails) body.push_back(0);

  // The container gets Containers.Count(), the slot it would take if appended, but this method
  // does not add it to the list.
  auto c = std::make_unique<TContainer>(&Containers, Containers.Count());
  c->Type = type;
  c->HasTag = true;
  c->Name = name;
  c->LoadFromStream(std::move(body));
  LoadedCount = Containers.Count();
  return c;
}

// ---- Type records -------------------------------------------------------------------------------

TStoredTypeNames StoredTypeNames(const TZyp& doc) {
  TStoredTypeNames names;
  std::int32_t slot = 1;
  for (const auto& rec : doc.Types) {
    const std::string name = rec.Name();
    // Records claim consecutive slots from 1 by their counts. Slots past the counted total get no
    // entry, so StoredTypeName falls back to XTypeName for them.
    for (std::uint32_t k = 0; k < rec.Count() && slot < doc.Containers.Count(); ++k, ++slot)
      if (const TContainer* c = doc.Containers[slot]) names[c] = name;
  }
  return names;
}

std::string StoredTypeName(const TStoredTypeNames& names, const TContainer& c) {
  if (auto it = names.find(&c); it != names.end()) return it->second;
  return std::string(XTypeName(c.Type));
}

bool FindTypeByName(const TZyp& doc, const std::string& name, std::size_t& position) {
  for (std::size_t i = 0; i < doc.Types.size(); ++i)
    if (SameTypeName(doc.Types[i].Name(), name)) {
      position = i;
      return true;
    }
  return false;
}

// ---- Lists and checks ---------------------------------------------------------------------------

int CompareContainerIds(const TContainer* a, const TContainer* b) {
  return a->Id < b->Id ? -1 : (a->Id > b->Id ? 1 : 0);
}

std::string CheckDocumentConsistency(const TZyp& doc) {
  const TContainers& list = doc.Containers;
  // The result is empty when every check passes; otherwise it is the first failure found.
  if (list.Count() < 1 || !list[0] || list[0]->Id != 0)
    return "slot 0 does not hold the placeholder container";
  const std::int32_t n = list.Count() - 1;
  for (std::int32_t slot = 1; slot <= n; ++slot) {
    const TContainer* c = list[slot];
    if (!c) return Format("slot %d of the container list is empty", {slot});
    if (c->Id != slot) return Format("the container in slot %d has the Id %d", {slot, c->Id});
    if (c->Owner != &list) return Format("container %d belongs to another list", {slot});
    // A finished document must hold no leftover merge state.
    if (c->Processed || c->Imported || c->RedirectId != 0)
      return Format("container %d keeps the marks of a merge", {slot});
  }
  if (doc.Header.ContainerCount() != static_cast<std::uint32_t>(n))
    return Format("the header counts %d containers, the list holds %d",
                  {doc.Header.ContainerCount(), n});
  if (doc.Header.TypeCount() != doc.Types.size())
    return Format("the header counts %d type records, the table holds %d",
                  {doc.Header.TypeCount(), doc.Types.size()});
  // 64-bit, so the running slot cannot overflow while adding up 32-bit record counts.
  std::int64_t slot = 1;
  for (const auto& rec : doc.Types) {
    const XTypes type = XTypeFromName(rec.Name());
    for (std::uint32_t k = 0; k < rec.Count(); ++k, ++slot) {
      if (slot > n)
        return Format("the type records count more containers than the list holds (%d)", {n});
      // This slot is not null, because the first loop already rejected empty slots up to n.
      const TContainer* c = list[static_cast<std::int32_t>(slot)];
      if (c->Type != type)
        return Format("container %d of type %s lies in the run of %s",
                      {slot, XTypeName(c->Type), rec.Name()});
    }
  }
  if (slot - 1 != n)
    return Format("the type records count %d containers, the list holds %d", {slot - 1, n});
  const std::uint32_t r = doc.Header.RootIndex();
  // A header index of 0 or past n means the document should have no root.
  const TContainer* expected =
      r >= 1 && r <= static_cast<std::uint32_t>(n) ? list[static_cast<std::int32_t>(r)] : nullptr;
  if (doc.Root != expected)
    return Format("the root is not the container the header names (%d)", {r});
  // An empty table passes, and otherwise string 0 must be the empty string.
  if (!doc.Strings.empty() && !doc.Strings[0].empty()) return "string 0 is not the empty string";
  return std::string();
}

}  // namespace dravik
