// The document: one container file in memory (file buffer, header, type table, string table,
// container list and root), the building sites and the Id the last add or merge put in. How a walk
// or a merge runs is not kept here: each is given its options (TWalkOptions, TRemapContext).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/Edition.h"
#include "document/FileBuffer.h"
#include "document/QBBuilds.h"
#include "document/UiLinks.h"
#include "document/ZypCntrLib.h"

namespace dravik {

inline constexpr const char* kProgramTitle = "Dravik v.3.0 by Tessmark";

inline constexpr std::size_t kHeaderSize = 64;
// The first 4 bytes of every container file.
inline constexpr char kFileMagic[4] = {'M', 'O', 'I', 'K'};
inline constexpr std::size_t kTypeRecordSize = 64;

// The 64-byte file header, kept as read so that its opaque bytes survive a save.
struct TZypHeader {
  std::array<std::uint8_t, kHeaderSize> Bytes{};

  std::uint32_t TypeCount() const { return Get(24); }
  std::uint32_t ContainerCount() const { return Get(28); }
  std::uint32_t RootIndex() const { return Get(32); }
  void SetTypeCount(std::uint32_t v) { Set(24, v); }
  void SetContainerCount(std::uint32_t v) { Set(28, v); }
  void SetRootIndex(std::uint32_t v) { Set(32, v); }

  std::uint32_t Get(std::size_t offset) const;
  void Set(std::size_t offset, std::uint32_t v);
};

// One 64-byte record of the type table, kept whole.
struct TZypTypeRecord {
  std::array<std::uint8_t, kTypeRecordSize> Bytes{};

  std::uint32_t Count() const;
  void SetCount(std::uint32_t count);
  // The stored name: up to the first zero of the 32 name bytes.
  std::string Name() const;
  void SetName(std::string_view name);  // at most 31 characters, then zeros
  void SetGuid(const std::array<std::uint8_t, 16>& guid);
};

// The type tree: one group per type record, one item per container of the run.
struct TypeTreeItem {
  TContainer* Container = nullptr;
  std::int64_t Number = 0;  // from 1, in table order
  // "%d. %s" of the number and the container's name, made when shown.
  std::string Caption() const;
};
struct TypeTreeGroup {
  std::string Caption;  // "%s(%d)"
  std::vector<TypeTreeItem> Items;
};
struct TypeTree {
  std::vector<TypeTreeGroup> Groups;
  // Where the root container's item is, when it was reached.
  std::optional<std::pair<std::size_t, std::size_t>> RootNode;
  // The list the items point into, as it was: while its generation is unchanged the containers
  // are there to be shown.
  const TContainers* List = nullptr;
  std::uint64_t Generation = 0;
  bool Current() const { return List && List->Generation() == Generation; }
};

// One row of the string-table editor: the display code of the index and the text.
using StringRow = std::pair<std::string, std::string>;

class TFileSink;     // FileBytes.h
class TFileReading;  // FileBytes.h
using TStoredTypeNames = std::unordered_map<const TContainer*, std::string>;

class TZyp final : private TFirstNameSource {
 public:
  TZyp();
  ~TZyp();
  TZyp(const TZyp&) = delete;
  TZyp& operator=(const TZyp&) = delete;

  // ---- State ----
  TQBBuilds QBBuilds;
  // The container the last add or merge put in, which the window selects afterwards; it outlives
  // the operation (a repair, which adds none, selects it again).
  std::int32_t InsertedId = 0;
  std::int32_t LoadedCount = 0;
  TContainer* Root = nullptr;
  TFileBuffer FileBuffer;  // the whole file and one zero byte
  TZypHeader Header;
  std::vector<TZypTypeRecord> Types;
  std::vector<std::string> Strings;  // UTF-8 bytes as stored; index 0 is the empty string
  TContainers Containers;

  // ---- Edition ----
  // The edition the document was read as, with the layouts it implies; the measurement, the walk
  // and the readers of the pages take their layouts from it.
  const TEdition& GetEdition() const { return edition_; }
  // For a document built in memory; a load sets the edition it reads with.
  void SetEdition(const TEdition& edition) { edition_ = edition; }
  bool IsQ3D() const { return edition_.IsQ3D(); }
  bool IsQUT() const { return edition_.IsQUT(); }
  bool IsQB() const { return edition_.IsQB(); }
  bool IsQ4() const { return edition_.IsQ4(); }
  bool IsQP() const { return edition_.IsQP(); }
  bool IsQC() const { return edition_.IsQC(); }
  bool IsQS() const { return edition_.IsQS(); }
  bool IsQGC() const { return edition_.IsQGC(); }

  // ---- Life ----
  void InitHeader();

  // Reads a container file as an edition into the document, replacing what it held (the edition
  // included; a strip set met on the way adds the QB layouts), and gives the window caption. A
  // file that cannot be read, that is shorter than a header, or that neither begins with "MOIK"
  // nor has a header and tables that read cleanly (TablesReadCleanly in ZypLib.cpp says what that
  // takes) throws (EFileError, its message naming the file) and leaves the document as it was. A
  // file with other first bytes whose tables do read is loaded, those bytes kept as they are (the
  // writer writes the header as held), and `ui` is told so. An error while reading the tables or
  // the containers is shown through `ui` ("Error \"%s\" in LoadZypFileName() on [%d] ", and on a
  // second line the file, what was being read and why it failed) and ends the load keeping what
  // was created; the result is then false. So does a file that ends before its last container
  // ("\"x.zyp\" ends after 8 of its 25 containers"; no container is made where the file ends), and
  // a type table that counts the containers otherwise than the header (told by name, before the
  // string table is read; no more containers are read than the header counts). True for a clean
  // load. With `progress` the string count and the containers read go to `ui` as well.
  // A document that holds nothing (HoldsNothing) loads a large file while its parts are still
  // read, and tells the containers read only once the file is whole, the last of them at the end.
  // Bytes after the last container the type table counts are kept (TrailingBytes) and shown
  // through `ui` as a warning naming the file; the load is still clean, since the document saves
  // them back. A root that names no container of the file is shown through `ui` as an error naming
  // the file (RootMissing); the load is still clean: every container was read and saves back.
  bool LoadZypFileName(const std::string& fileName, const TEdition& edition, std::string& caption,
                       bool progress, TUiLinks& ui);
  // The same from bytes already in memory; `name` is the file the messages name (none without).
  bool LoadZypBuffer(std::vector<std::uint8_t> file, const TEdition& edition, bool progress,
                     TUiLinks& ui, const std::string& name = {});
  // The last load stopped at a container whose measured end lies beyond the file, as a file read
  // with another edition's layouts does.
  bool ContainersMisread() const { return containersMisread_; }
  // The header's root names no container the load created: the class tree has nothing to start
  // from. False for an empty document (no containers, root 0).
  bool RootMissing() const;

  // The bytes a load found after the last container the type table counts, and the offset in the
  // file where they started; empty for a document that did not come from a load or had none. The
  // writer puts them back after the last container unchanged, so a file read with the wrong
  // edition (whose records then measure differently) or holding data its tables do not count
  // still saves byte for byte. They belong to this document: operations that change its list
  // (merge, append, delete, resources) keep them after its last container whatever that is now,
  // the other document's are not taken over, and an export, which writes a new document, has none.
  std::span<const std::uint8_t> TrailingBytes() const;
  std::size_t TrailingOffset() const { return trailingAt_; }

  // The whole file as the writer lays it out. Throws ERangeError, writing nothing, for a document
  // that cannot be written consistently (empty slots, counts that disagree with the list).
  std::vector<std::uint8_t> SaveToBytes() const;
  // The same into `out`, replacing what it held (its memory is reused).
  void SaveInto(std::vector<std::uint8_t>& out) const;
  // Writes the document to the file `path` names, as given; the file is replaced as ReplaceFile
  // does (a failed or killed save leaves the old file as it was, a link is followed to the file it
  // names, a folder name or anything else that is not a plain file is refused). The bytes are
  // streamed to the file, never gathered whole in memory. Throws EFileError or ERangeError.
  void SaveToPath(const std::string& path) const;
  // The save of the save dialogs: SaveToPath under ZypSaveFileName(fileName). Returns the name
  // written.
  std::string SaveToFile(const std::string& fileName) const;
  void WriteHeader(std::vector<std::uint8_t>& out, std::uint32_t stringCount,
                   std::uint32_t dataSize) const;
  // Appends the offsets and the string data; returns DataSize.
  std::uint32_t WriteStrings(std::vector<std::uint8_t>& out) const;

  // ---- First names and measured ends ----
  // For the measured types, the offset just after the record at `record` of `file` (the bytes of
  // the file the loader has, FileBuffer's or the first of them), as the loader finds it: no name
  // is made. EReadError where the record runs past `file`. A strip set adds the QB layouts.
  std::optional<std::size_t> ContainerEnd(std::span<const std::uint8_t> file, std::size_t record,
                                          XTypes type);
  // The first name alone, from the file and the string table as the last load read them (the
  // strings it counted, the edition it read with), appended to `out`.
  void AppendFirstName(TTextSink& out, std::uint64_t record, XTypes type) const;
  // The first name of a container whose body is still the record the last load read; nothing
  // for another.
  void AppendFirstName(TTextSink& out, const TContainer& c) const override;
  // Builds every first name not built yet: before the string table is replaced.
  void BuildFirstNames();

  // ---- Type table ----
  bool FindType(XTypes type, std::size_t& position) const;
  void GetTypeRecord(XTypes type, TZypTypeRecord& record) const;
  void SetTypeCount(XTypes type, std::uint32_t count);
  void DeleteType(XTypes type);
  void SetTypeGuid(std::size_t position, const std::array<std::uint8_t, 16>& guid, XTypes type);
  static bool TypeOrdinal(std::string_view name, XTypes& type);

  // ---- References in bodies ----
  // These only read: the document keeps no mode that would make them write. A remap walk reads
  // through the readers of its TRemapContext (ZypRemap.h), which rewrite what they read.
  // A container Id (0 = none).
  std::int32_t ReadContainerRef(ByteReader& cursor, const TContainer* container) const;
  // The string at a stored index; "" for 0 and for an index beyond the table.
  void ReadStringRef(ByteReader& cursor, const TContainer* container, std::string& text) const;
  // The count of a reference list; with a container, its SetHandle becomes a handle on the count.
  std::int32_t ReadSetCount(ByteReader& cursor, TContainer* container);
  std::size_t CutRange(std::size_t from, std::size_t to, TContainer* container);  // cuts [from, to)
  void WriteStringRef(std::vector<std::uint8_t>& stream, const std::string& text);
  // The string at an index with the empty-string rule.
  const std::string& StringAt(std::int64_t index) const;

  // ---- Renumbering and resources (export, merge, delete) ----
  // ContainerCount := list count - 1; every container keeps its Id as OldId and takes its slot as
  // Id; RootIndex := the root's Id.
  void Renumber();
  void ZeroTypeCounts();
  // Drops the marked containers and recounts the type table from the runs of the list, each run
  // filed under its record by name. Without a map the record names come from the layout before the
  // drop (a document whose runs still match its table).
  void DeleteMarked();
  void DeleteMarked(const TStoredTypeNames& storedNames);
  // A new tagged resource container of a resource type (Id = the list's count, owned body of zero
  // values and the name's string index); not yet in the list. ERangeError for other types.
  std::unique_ptr<TContainer> NewResourceContainer(XTypes type, const std::string& name);

  // ---- Trees and editors ----
  // An error (a container missing from the list) ends the tree there and is shown through `ui`.
  TypeTree ReBuildTypeTree(TUiLinks& ui);
  std::vector<StringRow> ShowStrings() const;
  void ApplyStrings(const std::vector<StringRow>& rows);

 private:
  // What the loader is reading, for the reason of an error: a table, or (Part null) the container
  // after the last one loaded, of the type record Type.
  struct TLoadPlace {
    const char* Part = "the type table";
    std::uint32_t Type = 0;
  };
  // `name` is the file's name without its folder, as the messages name it ("" for none).
  // With `arriving`, `file` is the block a reading still fills: the load reads what is in place
  // and waits for more where it needs it, and the block is taken only once the document is
  // replaced. A read that fails meanwhile ends the load with its EFileError.
  bool LoadFileBuffer(TFileBuffer&& file, const std::string& name, const TEdition& edition,
                      bool progress, TUiLinks& ui, TFileReading* arriving = nullptr);
  // False when the load stopped early without an error: the file ended before the last container
  // or the type table and the header count the containers differently (each shown through `ui`).
  bool LoadTablesAndContainers(const std::string& name, bool progress, TUiLinks& ui,
                               TLoadPlace& place, TFileReading* arriving);
  // A document with no containers, tables or file: the one a failed read may leave holding
  // nothing again.
  bool HoldsNothing() const;
  // Everything the document held gives way to `file` (the bytes of a load, or none: a load that
  // failed part-way leaves a document that held nothing holding nothing again), `header` and
  // `edition`; the list has no slots and the tables are empty.
  void ReplaceWith(const TEdition& edition, const TZypHeader& header, TFileBuffer&& file);
  void ReportCountMismatch(const std::string& name, std::uint64_t counted, TUiLinks& ui) const;
  void KeepTrailingBytes(const std::string& name, TUiLinks& ui);

  // Refuses (ERangeError) a document that cannot be written consistently.
  void CheckSavable() const;
  // The file's bytes, in order, once CheckSavable passed.
  void WriteDocument(TFileSink& sink) const;

  TEdition edition_;
  // What the first names are made from: the layouts and the string count of the last load.
  TEdition namesEdition_;
  std::size_t namesStrings_ = 0;
  // TrailingBytes: a range of FileBuffer, which only a load replaces.
  std::size_t trailingAt_ = 0;
  std::size_t trailingSize_ = 0;
  bool containersMisread_ = false;
};

// Order of the string data: plain byte order, case-sensitive; -1, 0 or 1.
int CompareStrings(const std::string& a, const std::string& b);

// The file name without its folder.
std::string FileNameOnly(const std::string& path);
// The name a document saved under `fileName` is written to: ".zyp" is appended to a name without
// extension. A name that cannot be a file (CheckFileNameToWrite) throws EFileError first, so that
// "dir/" never becomes the hidden "dir/.zyp".
std::string ZypSaveFileName(const std::string& fileName);
// A name made usable as a file name: "/", ":" and a backslash become "_", so that a name read
// from a file cannot choose a folder or a drive.
std::string SanitizeFileName(std::string name);

}  // namespace dravik
