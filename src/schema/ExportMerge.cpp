#include "schema/ExportMerge.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "document/Format.h"

namespace dravik {

namespace {

constexpr const char* kGraphEntryName = "xgraphset data";

TEditResult Refused(std::string why, std::vector<std::string> walkErrors = {}) {
  TEditResult r;
  r.Error = std::move(why);
  r.WalkErrors = std::move(walkErrors);
  return r;
}

// At most 31 characters of a type name count, as in every lookup of the type table.
std::string NameKey(const std::string& name) { return name.substr(0, 31); }

// The slot of a container in a document's list; -1 when it is not one of the document's.
std::int32_t SlotOf(const TZyp& doc, const TContainer* c) {
  if (!c || c->Owner != &doc.Containers) return -1;
  if (c->Id >= 0 && c->Id < doc.Containers.Count() && doc.Containers[c->Id] == c) return c->Id;
  for (std::int32_t slot = 0; slot < doc.Containers.Count(); ++slot)
    if (doc.Containers[slot] == c) return slot;
  return -1;
}

// Why a document cannot take part in an operation, or "" when it can: it must keep every rule of a
// saved document and have a root.
std::string NotReady(const TZyp& doc) {
  const std::string problem = CheckDocumentConsistency(doc);
  if (!problem.empty()) return problem;
  if (!doc.Root) return "it has no root container";
  return std::string();
}

// A list handle the operation can trust: still current, in this document, and its count varint
// holding the count it remembers.
std::string HandleProblem(const TZyp& doc, const TCntrSet* handle) {
  if (!handle || !handle->Container) return "no reference list was given";
  if (SlotOf(doc, handle->Container) < 1) return "the reference list is not in this document";
  if (!handle->IsCurrent()) return "the reference list has changed since it was shown";
  try {
    ByteReader r = handle->Container->Reader(handle->Position);
    if (ReadVarInt(r) != handle->Count) return "the reference list has changed since it was shown";
  } catch (const EZypError&) {
    return "the reference list has changed since it was shown";
  }
  return std::string();
}

// Puts the containers of a list into a new order (all of them, each once).
void SetOrder(TContainers& list, const std::vector<TContainer*>& order) {
  std::unordered_map<TContainer*, std::unique_ptr<TContainer>> owned;
  for (std::int32_t slot = 0; slot < list.Count(); ++slot)
    if (TContainer* c = list[slot]) owned.emplace(c, list.Extract(slot));
  list.Reset(0);
  for (TContainer* c : order) list.Add(std::move(owned.at(c)));
}

// The remap walk through `remap`: from the starts, then (with `everything`) from every container
// not reached yet, so that no container keeps references in the old numbering. The nodes are
// scratch; the walk's messages are returned in the order met. The containers keep their
// Processed marks for the caller's ClearRemapMarks.
std::vector<std::string> RemapWalk(TZyp& doc, TRemapContext& remap,
                                   std::initializer_list<TContainer*> starts, bool everything,
                                   const TWalkOptions& options, bool cutMode = false) {
  TWalkOptions opts = options;
  opts.nodeBudget = std::numeric_limits<std::size_t>::max();  // each container is walked once
  opts.visits = nullptr;
  opts.remap = &remap;
  opts.cutMode = cutMode;
  remap.IndexContainers();
  std::vector<std::string> errors;
  TClassTree tree;
  auto walk = [&](TContainer* c) {
    AddClassTree(doc, c, tree, nullptr, opts);
    for (const auto& e : tree.Errors) errors.push_back(e.Text());
    tree.Clear();
  };
  for (TContainer* c : starts)
    if (c && !c->Processed) walk(c);
  if (everything)
    for (std::int32_t slot = 1; slot < doc.Containers.Count(); ++slot)
      if (TContainer* c = doc.Containers[slot]; c && !c->Processed) walk(c);
  return errors;
}

// Rebuilds the child links of what the starts reach, without trusting the links of an earlier walk:
// a remap walk in which every container keeps its number and every string its index.
std::vector<std::string> RefreshLinks(TZyp& doc, std::initializer_list<TContainer*> starts,
                                      const TWalkOptions& options) {
  doc.Renumber();
  const std::vector<std::string> strings = doc.Strings;
  TRemapContext remap(doc, strings);
  std::vector<std::string> errors = RemapWalk(doc, remap, starts, false, options);
  ClearRemapMarks(doc.Containers);
  return errors;
}

// ---- Working copy -------------------------------------------------------------------------------

// A copy of a document to run an operation on: its containers borrow the original bodies (a
// rewrite gives a copy its own), so the original is not touched until Commit takes the result over.
class TWorkingCopy {
 public:
  explicit TWorkingCopy(TZyp& doc) : doc_(doc), work_(std::make_unique<TZyp>()) {
    TZyp& w = *work_;
    w.SetEdition(doc.GetEdition());
    w.Header = doc.Header;
    w.Types = doc.Types;
    w.Strings = doc.Strings;
    w.InsertedId = doc.InsertedId;
    w.LoadedCount = doc.LoadedCount;
    w.Containers.Reset(0);
    toWork_.reserve(static_cast<std::size_t>(doc.Containers.Count()));
    toOriginal_.reserve(static_cast<std::size_t>(doc.Containers.Count()));
    for (std::int32_t slot = 0; slot < doc.Containers.Count(); ++slot) {
      TContainer* o = doc.Containers[slot];
      if (!o) {
        w.Containers.Add(nullptr);
        continue;
      }
      auto c = std::make_unique<TContainer>(&w.Containers, o->Id, o->Data(), o->Size());
      c->HasTag = o->HasTag;
      c->Type = o->Type;
      c->Name = o->Name;
      toWork_.emplace(o, c.get());
      toOriginal_.emplace(c.get(), o);
      w.Containers.Add(std::move(c));
    }
    for (const auto& [o, c] : toWork_) {
      c->Childs.reserve(o->Childs.size());
      for (const TContainer* link : o->Childs) c->Childs.push_back(ToWork(link));
    }
    w.Root = ToWork(doc.Root);
    for (const auto& [o, name] : StoredTypeNames(doc)) keys_.emplace(ToWork(o), name);
  }

  TZyp& Work() { return *work_; }
  TStoredTypeNames& Keys() { return keys_; }
  TContainer* ToWork(const TContainer* original) const {
    auto it = toWork_.find(original);
    return it == toWork_.end() ? nullptr : it->second;
  }

  // Takes the result over when it keeps every rule of a saved document. Containers that stay are
  // the document's own objects still; a body is replaced only where its bytes changed.
  TEditResult Commit() {
    TZyp& w = *work_;
    const std::string problem = CheckDocumentConsistency(w);
    if (!problem.empty())
      return Refused("The operation would leave the document inconsistent (" + problem + ")");

    const std::int32_t n = w.Containers.Count();
    std::vector<TContainer*> finals(static_cast<std::size_t>(n));
    std::unordered_map<const TContainer*, TContainer*> finalOf;
    finalOf.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
      TContainer* c = w.Containers[i];
      TContainer* o = Original(c);
      finals[static_cast<std::size_t>(i)] = o ? o : c;
      finalOf.emplace(c, o ? o : c);
    }
    std::vector<std::vector<TContainer*>> links(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
      for (const TContainer* link : w.Containers[i]->Childs) {
        auto it = link ? finalOf.find(link) : finalOf.end();
        links[static_cast<std::size_t>(i)].push_back(it == finalOf.end() ? nullptr : it->second);
      }

    std::unordered_map<TContainer*, std::unique_ptr<TContainer>> fresh;
    for (std::int32_t i = 0; i < n; ++i)
      if (TContainer* c = w.Containers[i]; !Original(c)) fresh.emplace(c, w.Containers.Extract(i));
    for (std::int32_t i = 0; i < n; ++i)
      if (TContainer* c = w.Containers[i])
        if (TContainer* o = Original(c)) TakeOver(*c, *o);

    std::unordered_map<TContainer*, std::unique_ptr<TContainer>> old;
    for (std::int32_t slot = 0; slot < doc_.Containers.Count(); ++slot)
      if (TContainer* c = doc_.Containers[slot]) old.emplace(c, doc_.Containers.Extract(slot));
    doc_.Containers.Reset(0);
    for (TContainer* c : finals) {
      auto it = old.find(c);
      if (it != old.end()) {
        doc_.Containers.Add(std::move(it->second));
        old.erase(it);
      } else {
        doc_.Containers.Add(std::move(fresh.at(c)));
      }
    }
    for (std::int32_t i = 0; i < n; ++i) finals[static_cast<std::size_t>(i)]->Childs = links[i];

    // What is left of the old list was dropped.
    if (doc_.QBBuilds.Container && old.count(doc_.QBBuilds.Container)) doc_.QBBuilds = TQBBuilds{};
    for (auto& [c, owned] : old) owned->ClearChilds();
    old.clear();

    doc_.Header = w.Header;
    doc_.Types = std::move(w.Types);
    doc_.Strings = std::move(w.Strings);
    doc_.InsertedId = w.InsertedId;
    doc_.LoadedCount = w.LoadedCount;
    doc_.Root = w.Root ? finalOf.at(w.Root) : nullptr;
    return TEditResult{};
  }

 private:
  TContainer* Original(const TContainer* c) const {
    auto it = toOriginal_.find(c);
    return it == toOriginal_.end() ? nullptr : it->second;
  }

  static void TakeOver(const TContainer& from, TContainer& to) {
    const auto size = static_cast<std::size_t>(from.Size());
    const bool sameBody =
        from.Size() == to.Size() &&
        (size == 0 || from.Data() == to.Data() || std::memcmp(from.Data(), to.Data(), size) == 0);
    if (!sameBody) {
      to.LoadFromStream(std::vector<std::uint8_t>(from.Bytes().begin(), from.Bytes().end()));
      const TCntrSet* h = from.SetHandle.get();
      to.SetHandle = h && h->Container == &from && h->IsCurrent()
                         ? std::make_shared<TCntrSet>(&to, h->Position, h->Count)
                         : nullptr;
    }
    to.Id = from.Id;
    to.Type = from.Type;
    to.HasTag = from.HasTag;
    to.Name = from.Name;
    to.OldId = from.OldId;
    to.Marked = false;
    to.Processed = false;
    to.Imported = false;
    to.RedirectId = 0;
  }

  TZyp& doc_;
  std::unique_ptr<TZyp> work_;
  std::unordered_map<const TContainer*, TContainer*> toWork_;
  std::unordered_map<const TContainer*, TContainer*> toOriginal_;
  TStoredTypeNames keys_;
};

// ---- Append -------------------------------------------------------------------------------------

// Copies every container of the other document into the working document: each after the run of
// its type, or, for a type this document has no container of, at the end with a copy of the other
// record (an empty record of that type is taken out first). Then drops the marked containers,
// recounts and renumbers. The other root's copy carries `rootRedirectId`.
void AppendInto(TZyp& w, TStoredTypeNames& keys, const TZyp& other, std::int32_t rootRedirectId) {
  const TStoredTypeNames otherNames = StoredTypeNames(other);
  std::map<std::string, std::vector<TContainer*>> byType;  // copies, by record name
  std::vector<std::string> typeOrder;                      // record names, as first met
  std::vector<std::unique_ptr<TContainer>> copies;
  for (std::int32_t slot = 1; slot < other.Containers.Count(); ++slot) {
    const TContainer* x = other.Containers[slot];
    const std::string name = StoredTypeName(otherNames, *x);
    auto copy = CopyContainer(*x, &w.Containers);
    if (x == other.Root && rootRedirectId != 0) copy->RedirectId = rootRedirectId;
    keys[copy.get()] = name;
    auto [it, added] = byType.try_emplace(NameKey(name));
    if (added) typeOrder.push_back(name);
    it->second.push_back(copy.get());
    copies.push_back(std::move(copy));
  }

  std::vector<TContainer*> order;
  order.reserve(static_cast<std::size_t>(w.Containers.Count()) + copies.size());
  std::unordered_set<std::string> placed;
  for (std::int32_t slot = 0; slot < w.Containers.Count(); ++slot) {
    TContainer* c = w.Containers[slot];
    order.push_back(c);
    if (slot == 0) continue;
    const std::string key = NameKey(StoredTypeName(keys, *c));
    const bool runEnds = slot + 1 == w.Containers.Count() ||
                         NameKey(StoredTypeName(keys, *w.Containers[slot + 1])) != key;
    if (runEnds && !placed.count(key))
      if (auto it = byType.find(key); it != byType.end()) {
        order.insert(order.end(), it->second.begin(), it->second.end());
        placed.insert(key);
      }
  }
  for (const std::string& name : typeOrder) {
    const std::string key = NameKey(name);
    if (placed.count(key)) continue;
    std::size_t position = 0;
    if (FindTypeByName(w, name, position))
      w.Types.erase(w.Types.begin() + static_cast<std::ptrdiff_t>(position));
    if (FindTypeByName(other, name, position)) {
      TZypTypeRecord record = other.Types[position];
      record.SetCount(0);
      w.Types.push_back(record);
    }
    const auto& run = byType.at(key);
    order.insert(order.end(), run.begin(), run.end());
  }
  for (auto& copy : copies) w.Containers.Add(std::move(copy));
  SetOrder(w.Containers, order);
  w.DeleteMarked(keys);
  w.Renumber();
}

// ---- Lists in bodies ----------------------------------------------------------------------------

struct TByteRange {
  std::size_t Start = 0;  // the count varint
  std::size_t End = 0;    // just after the last entry
};

// The eight reference lists of a data bank, after its header and section number.
std::array<TByteRange, kResourceKindCount> BankLists(const TContainer& bank) {
  if (static_cast<std::size_t>(bank.Size()) < kBodyHeaderSize)
    throw EReadError("the data bank has no room for its header");
  ByteReader r = bank.Reader(kBodyHeaderSize);
  ReadVarInt(r);
  std::array<TByteRange, kResourceKindCount> lists{};
  for (auto& list : lists) {
    list.Start = r.Pos();
    const std::int32_t count = ReadVarInt(r);
    r.Need(static_cast<std::uint64_t>(count));  // each entry takes at least a byte
    for (std::int32_t i = 0; i < count; ++i) ReadVarInt(r);
    list.End = r.Pos();
  }
  return lists;
}

// Puts a reference `id` just before the first reference to `before` in the plain list whose count
// varint lies at `position`, and raises the count. False when the list holds no such reference.
bool InsertReference(TContainer& c, std::size_t position, std::int32_t count, std::int32_t before,
                     std::int32_t id) {
  std::size_t at = 0;
  bool found = false;
  try {
    ByteReader r = c.Reader(position);
    ReadVarInt(r);
    for (std::int32_t i = 0; i < count && !found; ++i) {
      at = r.Pos();
      found = ReadVarInt(r) == before;
    }
  } catch (const EReadError&) {
    return false;
  }
  if (!found) return false;
  std::vector<std::uint8_t> bytes;
  WriteVarInt(bytes, static_cast<std::uint32_t>(id));
  c.Splice(at, at, bytes);
  TCntrSet handle(&c, position, count);
  return handle.IncCount();
}

// The walk failed: the operation is refused with its messages.
TEditResult WalkFailed(const char* what, std::vector<std::string> errors) {
  // Counted before the messages move on: the order in which arguments are evaluated is open.
  std::string why =
      Format("%s was not done: the walk of the containers met %d error(s)", {what, errors.size()});
  return Refused(std::move(why), std::move(errors));
}

// Runs an operation; an error raised outside the walk refuses it like a walk error does (the
// document is only changed by the commit, after every step that can fail).
template <typename Operation>
TEditResult Guarded(const char* what, Operation operation) {
  try {
    return operation();
  } catch (const std::exception& e) {
    return Refused(Format("%s was not done: \"%s\" (%s)", {what, e.what(), ErrorClassName(e)}));
  }
}

}  // namespace

// ---- Export -------------------------------------------------------------------------------------

bool PrepareExport(const TZyp& source, TZyp& exported) {
  TContainers& list = exported.Containers;
  if (list.Count() == 0 || !list[0]) return false;
  TContainer* exportRoot = list[0];
  std::vector<TContainer*> order;
  for (std::int32_t slot = 0; slot < list.Count(); ++slot) order.push_back(list[slot]);
  std::stable_sort(order.begin(), order.end(), [](const TContainer* a, const TContainer* b) {
    return CompareContainerIds(a, b) < 0;
  });
  SetOrder(list, order);
  list.Insert(0, std::make_unique<TContainer>(&list, 0));
  exported.Header.SetContainerCount(static_cast<std::uint32_t>(list.Count() - 1));
  for (std::int32_t slot = 1; slot < list.Count(); ++slot) {
    list[slot]->OldId = list[slot]->Id;
    list[slot]->Id = slot;
  }
  exported.Root = exportRoot;
  exported.Header.SetRootIndex(static_cast<std::uint32_t>(exportRoot->Id));

  // Each run of one type gets the source's record of that type; the copies keep their source Ids
  // as OldId, which name the containers (and so the records) they were copied from.
  const TStoredTypeNames names = StoredTypeNames(source);
  exported.Types.clear();
  std::string previous;
  for (std::int32_t slot = 1; slot < list.Count(); ++slot) {
    const TContainer* c = list[slot];
    const std::int32_t old = c->OldId;
    const TContainer* original =
        old >= 1 && old < source.Containers.Count() ? source.Containers[old] : nullptr;
    const std::string name = original && original->Type == c->Type
                                 ? StoredTypeName(names, *original)
                                 : std::string(XTypeName(c->Type));
    if (slot == 1 || NameKey(name) != NameKey(previous)) {
      std::size_t position = 0;
      if (!FindTypeByName(source, name, position)) return false;
      TZypTypeRecord record = source.Types[position];
      record.SetCount(0);
      exported.Types.push_back(record);
      previous = name;
    }
    exported.Types.back().SetCount(exported.Types.back().Count() + 1);
  }
  exported.Header.SetTypeCount(static_cast<std::uint32_t>(exported.Types.size()));
  return true;
}

namespace {
TExportResult Export(TZyp& source, TContainer* container, bool cutMode,
                     const TWalkOptions& options) {
  TExportResult result;
  if (SlotOf(source, container) < 1) {
    result.Error = "The container to export is not in the document";
    return result;
  }
  // The copy follows the child links; they are rebuilt on a working copy first, so that an export
  // never rests on the links of an older walk (and the source stays untouched).
  TWorkingCopy work(source);
  TContainer* start = work.ToWork(container);
  std::vector<std::string> errors = RefreshLinks(work.Work(), {start}, options);
  if (!errors.empty()) {
    static_cast<TEditResult&>(result) = WalkFailed("The export", std::move(errors));
    return result;
  }

  auto exported = std::make_unique<TZyp>();
  exported->SetEdition(source.GetEdition());
  CopyContainerTree(*start, exported->Containers);
  exported->InitHeader();
  if (!PrepareExport(source, *exported)) {
    result.Error =
        "The export was not done: the document has no type record for a container "
        "it would export";
    return result;
  }
  exported->Strings.push_back(std::string());
  TRemapContext remap(*exported, source.Strings);
  errors = RemapWalk(*exported, remap, {exported->Root}, true, options, cutMode);
  ClearRemapMarks(exported->Containers);
  if (!errors.empty()) {
    static_cast<TEditResult&>(result) = WalkFailed("The export", std::move(errors));
    return result;
  }
  const std::string problem = CheckDocumentConsistency(*exported);
  if (!problem.empty()) {
    result.Error =
        "The export was not done: the exported document would be inconsistent (" + problem + ")";
    return result;
  }
  result.Document = std::move(exported);
  return result;
}
}  // namespace

TExportResult ExportContainer(TZyp& source, TContainer* container, bool cutMode,
                              const TWalkOptions& options) {
  try {
    return Export(source, container, cutMode, options);
  } catch (const std::exception& e) {
    TExportResult result;
    static_cast<TEditResult&>(result) =
        Refused(Format("The export was not done: \"%s\" (%s)", {e.what(), ErrorClassName(e)}));
    return result;
  }
}

// ---- Append and merge ---------------------------------------------------------------------------

TEditResult AppendDocument(TZyp& doc, const TZyp& other, const TWalkOptions& options) {
  return Guarded("The append", [&]() -> TEditResult {
    if (std::string why = NotReady(doc); !why.empty())
      return Refused("The document cannot be changed: " + why);
    if (std::string why = NotReady(other); !why.empty())
      return Refused("The other document cannot be appended: " + why);
    TWorkingCopy work(doc);
    TZyp& w = work.Work();
    AppendInto(w, work.Keys(), other, 0);
    const std::vector<std::string> ownStrings = w.Strings;
    TRemapContext remap(w, ownStrings, &other.Strings);
    std::vector<std::string> errors = RemapWalk(w, remap, {w.Root}, true, options);
    ClearRemapMarks(w.Containers);
    if (!errors.empty()) return WalkFailed("The append", std::move(errors));
    return work.Commit();
  });
}

TEditResult LoadOtherDocument(const std::string& fileName, const TEdition& edition, TZyp& other,
                              TUiLinks& ui) {
  const std::string name = FileNameOnly(fileName);
  bool clean = false;
  try {
    std::string caption;
    clean = other.LoadZypFileName(fileName, edition, caption, false, ui);
  } catch (const std::exception& e) {
    return Refused(Format("The file \"%s\" could not be read: %s", {name, e.what()}));
  }
  if (!clean)
    return Refused(
        Format("The file \"%s\" was not read completely, so nothing of it is merged", {name}));
  if (std::string why = NotReady(other); !why.empty())
    return Refused(Format("The file \"%s\" cannot be merged: %s", {name, why}));
  return TEditResult{};
}

TEditResult MergeDocument(TZyp& doc, const TZyp& other, TContainer* selected, TCntrSet* list,
                          bool insert, const TWalkOptions& options) {
  return Guarded("The merge", [&]() -> TEditResult {
    if (std::string why = NotReady(doc); !why.empty())
      return Refused("The document cannot be changed: " + why);
    if (std::string why = NotReady(other); !why.empty())
      return Refused("The other document cannot be merged: " + why);
    if (SlotOf(doc, selected) < 1) return Refused("The selected container is not in the document");
    if (selected == doc.Root) return Refused("The root container cannot be replaced");
    if (insert) {
      if (std::string why = HandleProblem(doc, list); !why.empty())
        return Refused("The container cannot be inserted: " + why);
      if (list->Container->Type == XTypes::XGraphSet)
        return Refused(
            "The container cannot be inserted: a graph set's entries are not a "
            "reference list");
    }

    TWorkingCopy work(doc);
    TZyp& w = work.Work();
    TContainer* chosen = work.ToWork(selected);
    std::int32_t rootRedirect = 0;
    if (!insert) {
      std::vector<std::string> errors = RefreshLinks(w, {w.Root, chosen}, options);
      if (!errors.empty()) return WalkFailed("The import", std::move(errors));
      MarkForDelete(*chosen, *w.Root);
      rootRedirect = selected->Id;
    }
    AppendInto(w, work.Keys(), other, rootRedirect);
    const std::vector<std::string> ownStrings = w.Strings;
    TRemapContext remap(w, ownStrings, &other.Strings);
    remap.RedirectToId = static_cast<std::int32_t>(other.Header.RootIndex());
    if (insert) {
      // The new reference goes into the chosen list as a placeholder Id no container has; the walk
      // replaces it by the merged root's new Id. So the count and the reference always land in the
      // same list, whichever list the walk meets the selected container in first.
      const std::int32_t placeholder = w.Containers.Count();
      if (!InsertReference(*work.ToWork(list->Container), list->Position, list->Count, selected->Id,
                           placeholder))
        return Refused(
            "The container cannot be inserted: the selected container is not in the "
            "chosen list");
      remap.RedirectFromId = placeholder;
      remap.GraphInsertMode = true;
    }
    // Replace form: the merged root's new Id (it carries the selected container's Id as its
    // RedirectId), or the selected container's when the root still reaches it.
    const std::int32_t replacedBy = insert ? 0 : RemapId(w.Containers, selected->Id, false);
    std::vector<std::string> errors = RemapWalk(w, remap, {w.Root}, true, options);
    ClearRemapMarks(w.Containers);
    if (!errors.empty())
      return WalkFailed(insert ? "The insertion" : "The import", std::move(errors));
    if (remap.RedirectFromId != 0)
      return Refused("The insertion was not done: the new reference was not reached");
    w.InsertedId = insert ? remap.InsertedId : replacedBy;
    return work.Commit();
  });
}

TEditResult MergeIntoGraph(TZyp& doc, const TZyp& other, TContainer* entry, TCntrSet* graph,
                           const TWalkOptions& options) {
  return Guarded("The graph insertion", [&]() -> TEditResult {
    if (std::string why = NotReady(doc); !why.empty())
      return Refused("The document cannot be changed: " + why);
    if (std::string why = NotReady(other); !why.empty())
      return Refused("The other document cannot be merged: " + why);
    if (std::string why = HandleProblem(doc, graph); !why.empty())
      return Refused("The graph entry cannot be inserted: " + why);
    if (graph->Container->Type != XTypes::XGraphSet)
      return Refused("The graph entry cannot be inserted: the list is not a graph set's");
    if (SlotOf(doc, entry) < 1) return Refused("The chosen entry is not in the document");

    TWorkingCopy work(doc);
    TZyp& w = work.Work();
    TContainer* set = work.ToWork(graph->Container);
    TContainer* before = work.ToWork(entry);
    AppendInto(w, work.Keys(), other, 0);
    std::vector<std::string> ownStrings = w.Strings;
    TRemapContext remap(w, ownStrings, &other.Strings);
    remap.RedirectToId = static_cast<std::int32_t>(other.Header.RootIndex());

    std::size_t position = 0;
    if (!FindTypeByName(w, StoredTypeName(StoredTypeNames(other), *other.Root), position))
      return Refused("The graph entry cannot be inserted: the merged root's type has no record");
    std::array<std::uint8_t, 16> guid{};
    std::copy_n(w.Types[position].Bytes.begin() + 16, 16, guid.begin());
    ownStrings.push_back(kGraphEntryName);
    const auto nameIndex = static_cast<std::int32_t>(ownStrings.size() - 1);
    remap.RedirectFromId = w.Containers.Count();
    TCntrSet handle(set, graph->Position, graph->Count);
    if (!handle.InsertEntry(before->OldId, remap.RedirectFromId, nameIndex, guid) ||
        !handle.IncCount())
      return Refused(
          "The graph entry cannot be inserted: the chosen entry is not in the graph set");

    remap.GraphInsertMode = true;
    std::vector<std::string> errors = RemapWalk(w, remap, {w.Root}, true, options);
    ClearRemapMarks(w.Containers);
    if (!errors.empty()) return WalkFailed("The graph insertion", std::move(errors));
    if (remap.RedirectFromId != 0)
      return Refused("The graph insertion was not done: the new entry was not reached");
    w.InsertedId = remap.InsertedId;
    return work.Commit();
  });
}

// ---- Resources ----------------------------------------------------------------------------------

TEditResult AddResource(TZyp& doc, TContainer* bank, int kind, const std::string& name,
                        const TWalkOptions& options) {
  return Guarded("The resource", [&]() -> TEditResult {
    if (std::string why = NotReady(doc); !why.empty())
      return Refused("The document cannot be changed: " + why);
    if (SlotOf(doc, bank) < 1 || bank->Type != XTypes::XDataBank)
      return Refused(
          "The resource cannot be added: the container is not a data bank of the "
          "document");
    if (kind < 0 || kind >= kResourceKindCount)
      return Refused(Format("The resource cannot be added: there is no resource kind %d", {kind}));
    try {
      BankLists(*bank);
    } catch (const EZypError& e) {
      return Refused(std::string("The resource cannot be added: the data bank's lists cannot be "
                                 "read (") +
                     e.what() + ")");
    }

    TWorkingCopy work(doc);
    TZyp& w = work.Work();
    TContainer* b = work.ToWork(bank);
    const TResourceKindInfo& info = ResourceKindInfo(kind);
    std::size_t position = 0;
    bool existing = w.FindType(info.Type, position);
    if (existing && w.Types[position].Count() == 0) {
      w.Types.erase(w.Types.begin() + static_cast<std::ptrdiff_t>(position));
      existing = false;
    }
    if (!existing) {
      TZypTypeRecord record;
      std::memcpy(record.Bytes.data(), "TYPE", 4);
      w.Types.push_back(record);
      position = w.Types.size() - 1;
      w.SetTypeGuid(position, info.Guid, info.Type);
    }
    w.Types[position].SetCount(w.Types[position].Count() + 1);

    std::unique_ptr<TContainer> created = w.NewResourceContainer(info.Type, name);
    TContainer* resource = created.get();
    const std::int32_t runEnd = existing ? TypeRunEnd(w.Containers, info.Type) : 0;
    if (runEnd > 0) w.Containers.Insert(runEnd, std::move(created));
    else w.Containers.Add(std::move(created));
    w.Header.SetContainerCount(static_cast<std::uint32_t>(w.Containers.Count() - 1));
    w.Header.SetTypeCount(static_cast<std::uint32_t>(w.Types.size()));

    // The bank's list of that kind: one more in its count, the new Id after its entries.
    const TByteRange list = BankLists(*b)[static_cast<std::size_t>(kind)];
    ByteReader r = b->Reader(list.Start);
    const std::int32_t count = ReadVarInt(r);
    std::vector<std::uint8_t> bytes;
    WriteVarInt(bytes, static_cast<std::uint32_t>(count) + 1);
    bytes.insert(bytes.end(), b->Data() + r.Pos(), b->Data() + list.End);
    WriteVarInt(bytes, static_cast<std::uint32_t>(resource->Id));
    b->Splice(list.Start, list.End, bytes);

    if (existing) {
      // Inserted among the containers of its type: every later container moves one slot on.
      w.Renumber();
      const std::vector<std::string> ownStrings = w.Strings;
      TRemapContext remap(w, ownStrings);
      std::vector<std::string> errors = RemapWalk(w, remap, {w.Root}, true, options);
      ClearRemapMarks(w.Containers);
      if (!errors.empty()) return WalkFailed("The resource", std::move(errors));
    }
    w.InsertedId = resource->Id;
    return work.Commit();
  });
}

TEditResult FixXString(TZyp& doc, TContainer* bank) {
  return Guarded("The repair", [&]() -> TEditResult {
    if (SlotOf(doc, bank) < 1 || bank->Type != XTypes::XDataBank)
      return Refused(
          "The data bank cannot be repaired: the container is not a data bank of the "
          "document");
    std::array<TByteRange, kResourceKindCount> lists;
    try {
      lists = BankLists(*bank);
    } catch (const EZypError& e) {
      return Refused(std::string("The data bank cannot be repaired: its lists cannot be read (") +
                     e.what() + ")");
    }
    const std::uint8_t* data = bank->Data();
    std::vector<std::uint8_t> tail(data + lists[rkColor].Start, data + lists[rkColor].End);
    tail.insert(tail.end(), data + lists[rkFloat].Start, data + lists[rkStringTable].End);
    tail.push_back(0);
    bank->Splice(lists[rkString].Start, static_cast<std::size_t>(bank->Size()), tail);
    return TEditResult{};
  });
}

// ---- Delete -------------------------------------------------------------------------------------

TEditResult DeleteContainer(TZyp& doc, TContainer* container, TCntrSet* handle, bool graphEntry,
                            const TWalkOptions& options) {
  return Guarded("The deletion", [&]() -> TEditResult {
    if (std::string why = NotReady(doc); !why.empty())
      return Refused("The document cannot be changed: " + why);
    if (SlotOf(doc, container) < 1) return Refused("The container is not in the document");
    if (container == doc.Root) return Refused("The root container cannot be deleted");
    if (handle) {
      if (std::string why = HandleProblem(doc, handle); !why.empty())
        return Refused("The container cannot be deleted: " + why);
      if (graphEntry != (handle->Container->Type == XTypes::XGraphSet))
        return Refused(graphEntry
                           ? "The container cannot be deleted: the list is not a graph set's"
                           : "The container cannot be deleted: a graph set's entries are not a "
                             "reference list");
    }

    TWorkingCopy work(doc);
    TZyp& w = work.Work();
    TContainer* gone = work.ToWork(container);
    std::vector<std::string> errors = RefreshLinks(w, {w.Root, gone}, options);
    if (!errors.empty()) return WalkFailed("The deletion", std::move(errors));

    if (handle) {
      // Only this reference goes: the container stays when the root still reaches it another way.
      TContainer* holder = work.ToWork(handle->Container);
      TCntrSet list(holder, handle->Position, handle->Count);
      const bool removed =
          graphEntry ? list.DeleteEntry(container->Id) : list.DeleteRef(container->Id);
      if (!removed || !list.DecCount())
        return Refused("The container cannot be deleted: its reference is not in the chosen list");
      auto link = std::find(holder->Childs.begin(), holder->Childs.end(), gone);
      if (link != holder->Childs.end()) holder->Childs.erase(link);
      MarkTree(*gone);
      UnmarkReachable(*w.Root, nullptr);
    } else {
      MarkForDelete(*gone, *w.Root);
    }
    w.DeleteMarked(work.Keys());
    w.Renumber();
    const std::vector<std::string> ownStrings = w.Strings;
    TRemapContext remap(w, ownStrings);
    errors = RemapWalk(w, remap, {w.Root}, true, options);
    ClearRemapMarks(w.Containers);
    if (!errors.empty()) return WalkFailed("The deletion", std::move(errors));
    return work.Commit();
  });
}

}  // namespace dravik
