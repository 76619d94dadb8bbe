#include "document/ZypLib.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "document/ByteWriter.h"
#include "document/CntrSet.h"
#include "document/FileBytes.h"
#include "document/Format.h"
#include "document/Processors.h"
#include "document/UiLinks.h"

namespace dravik {

namespace {
constexpr char kTagStrs[4] = {'S', 'T', 'R', 'S'};

std::uint32_t GetU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void SetU32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Finds the next "CTNR" at or after `from`; npos when none starts with 4 bytes left.
std::size_t FindTag(std::span<const std::uint8_t> file, std::size_t from) {
  const std::uint8_t* base = file.data();
  std::size_t n = file.size();
  while (from + 4 <= n) {
    const void* hit = std::memchr(base + from, 'C', n - 3 - from);
    if (!hit) break;
    std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - base);
    if (std::memcmp(base + at, kContainerTag, 4) == 0) return at;
    from = at + 1;
  }
  return std::string::npos;
}

// Where the tables after the header lie, as the loader reads them; EReadError when they do not
// lie inside the file. `part` follows what is being read, for the message of a failure.
struct TTableLayout {
  std::uint32_t StringCount = 0;
  std::span<const std::uint8_t> Offsets;  // StringCount u32
  std::span<const std::uint8_t> Data;     // the string data
  std::size_t FirstContainer = 0;
  bool StringsTagged = false;  // "STRS" stands where the tag block puts the string table
};

TTableLayout ReadTableLayout(std::span<const std::uint8_t> file, std::uint32_t typeCount,
                             const char*& part) {
  TTableLayout layout;
  part = "the type table";
  ByteReader r(file, kHeaderSize);
  r.Skip(static_cast<std::uint64_t>(typeCount) * kTypeRecordSize);

  // Tag block: the short form has the string table at T+16, the long form at T+32.
  part = "the tag block";
  const std::size_t tagBlock = r.Pos();
  ByteReader probe(file, tagBlock);
  probe.Skip(16);
  const bool shortForm = probe.PeekTag(kTagStrs);
  const std::size_t stringTable = tagBlock + (shortForm ? 16 : 32);

  part = "the string table";
  r.Seek(stringTable);
  layout.StringsTagged = r.PeekTag(kTagStrs);
  r.Skip(4);
  layout.StringCount = r.U32();
  const std::uint32_t dataSize = r.U32();
  layout.Offsets = r.Take(static_cast<std::uint64_t>(layout.StringCount) * 4);
  layout.Data = r.Take(dataSize);
  layout.FirstContainer = r.Pos();
  return layout;
}

// Strings 1 to StringCount - 1 of a table, appended to `strings`.
void ReadStrings(const TTableLayout& layout, std::vector<std::string>& strings) {
  for (std::uint32_t i = 1; i < layout.StringCount; ++i) {
    const std::uint32_t offset = GetU32(layout.Offsets.data() + 4 * i);
    if (offset >= layout.Data.size())
      throw EReadError(Format("string %d starts beyond the string data", {i}));
    ByteReader text(layout.Data, offset);
    strings.push_back(text.CString());
  }
}

// A file that does not begin with "MOIK" is still taken for a container file when its header and
// tables read cleanly: the header is whole, its container count is one the file can hold, the type
// table and the string table lie inside the file, "STRS" stands where the tag block puts the
// string table, and every string starts inside the string data and ends there with its zero.
// Anything else given by mistake (an image, a text, a sound bank) fails one of these.
bool TablesReadCleanly(std::span<const std::uint8_t> file) {
  if (file.size() < kHeaderSize) return false;
  TZypHeader header;
  std::copy_n(file.data(), kHeaderSize, header.Bytes.begin());
  if (header.ContainerCount() > file.size() || header.ContainerCount() >= INT32_MAX) return false;
  try {
    const char* part = nullptr;
    const TTableLayout layout = ReadTableLayout(file, header.TypeCount(), part);
    if (!layout.StringsTagged) return false;
    std::vector<std::string> strings;
    strings.reserve(layout.StringCount);
    ReadStrings(layout, strings);
  } catch (const EReadError&) {
    return false;
  }
  return true;
}

// The first 4 bytes in hex, and as text when they are all printable.
std::string MagicText(std::span<const std::uint8_t> file) {
  std::string hex, text;
  bool printable = true;
  for (std::size_t i = 0; i < sizeof kFileMagic; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", file[i]);
    hex += pair;
    printable = printable && file[i] >= 0x20 && file[i] < 0x7F && file[i] != '"';
    text += static_cast<char>(file[i]);
  }
  return printable ? hex + " (\"" + text + "\")" : hex;
}
}  // namespace

// ---- Header and type records -------------------------------------------------------------------------

std::uint32_t TZypHeader::Get(std::size_t offset) const { return GetU32(Bytes.data() + offset); }
void TZypHeader::Set(std::size_t offset, std::uint32_t v) { SetU32(Bytes.data() + offset, v); }

std::uint32_t TZypTypeRecord::Count() const { return GetU32(Bytes.data() + 8); }
void TZypTypeRecord::SetCount(std::uint32_t count) { SetU32(Bytes.data() + 8, count); }

std::string TZypTypeRecord::Name() const {
  const char* p = reinterpret_cast<const char*>(Bytes.data() + 32);
  return std::string(p, strnlen(p, 32));
}

void TZypTypeRecord::SetName(std::string_view name) {
  std::fill(Bytes.begin() + 32, Bytes.end(), 0);
  std::size_t n = std::min<std::size_t>(name.size(), 31);
  std::memcpy(Bytes.data() + 32, name.data(), n);
}

void TZypTypeRecord::SetGuid(const std::array<std::uint8_t, 16>& guid) {
  std::copy(guid.begin(), guid.end(), Bytes.begin() + 16);
}

int CompareStrings(const std::string& a, const std::string& b) {
  int c = a.compare(b);  // char_traits<char>::compare orders bytes as unsigned
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string FileNameOnly(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::string ZypSaveFileName(const std::string& fileName) {
  // Before the extension: "dir/" must not become the hidden "dir/.zyp".
  CheckFileNameToWrite(fileName);
  std::filesystem::path target(fileName);
  if (!target.has_extension()) target += ".zyp";
  return target.string();
}

std::string SanitizeFileName(std::string name) {
  // Byte by byte: the three are ASCII, and no byte of a multi-byte UTF-8 character is ASCII.
  for (char& c : name)
    if (c == '/' || c == ':' || c == '\\') c = '_';
  return name;
}

// ---- Life --------------------------------------------------------------------------------------------

TZyp::TZyp() { Containers.SetNameSource(this); }
TZyp::~TZyp() { Containers.Clear(); }

void TZyp::InitHeader() {
  Header = TZypHeader{};
  std::memcpy(Header.Bytes.data(), kFileMagic, sizeof kFileMagic);
  Header.Set(4, 0x02000000);
  Types.clear();
  Strings.clear();
}

// ---- Load --------------------------------------------------------------------------------------------

namespace {
// The messages of a load name the file: `words` and the name in double quotes, or nothing for
// bytes from memory, which have no name.
std::string Naming(const char* words, const std::string& name) {
  return name.empty() ? std::string() : words + ("\"" + name + "\"");
}

// A large file is read by this many threads at most: beyond them the memory is the limit.
constexpr unsigned kMostReadingThreads = 4;
}  // namespace

bool TZyp::LoadZypFileName(const std::string& fileName, const TEdition& edition,
                           std::string& caption, bool progress, TUiLinks& ui) {
  // Exactly one byte more than the file (a doubled block would hide overreads from the sanitizers).
  TFileReading reading(fileName, 1, ThreadsToUse(kMostReadingThreads));
  caption = Format("%s - [%s]", {kProgramTitle, FileNameOnly(fileName)});
  const std::string name = FileNameOnly(fileName);
  // A file that cannot be read leaves the document as it was. One that holds something waits for
  // the whole file; one that holds nothing loses nothing, so its load reads the first bytes while
  // the rest are still read, and holds nothing again where the read fails.
  if (!HoldsNothing()) {
    reading.Finish();
    return LoadFileBuffer(std::move(reading.Buffer()), name, edition, progress, ui);
  }
  const TZypHeader header = Header;
  const TEdition before = edition_;
  const auto finish = [&] {
    try {
      reading.Finish();
    } catch (const EFileError&) {
      ReplaceWith(before, header, TFileBuffer());
      throw;
    }
  };
  bool complete = false;
  try {
    complete = LoadFileBuffer(std::move(reading.Buffer()), name, edition, progress, ui, &reading);
  } catch (const EFileError&) {
    // The file could not be read, or is no container file. The threads end before the block they
    // fill is freed.
    reading.Stop();
    ReplaceWith(before, header, TFileBuffer());
    throw;
  } catch (...) {
    // Whatever else stopped the load, what it kept stands on the whole file.
    finish();
    throw;
  }
  finish();
  // The progress held back until the file was whole.
  if (progress && LoadedCount > 0) ui.SetProgressPosition(LoadedCount);
  return complete;
}

bool TZyp::LoadZypBuffer(std::vector<std::uint8_t> file, const TEdition& edition, bool progress,
                         TUiLinks& ui, const std::string& name) {
  TFileBuffer bytes(file.size() + 1);
  std::copy(file.begin(), file.end(), bytes.data());
  bytes[file.size()] = 0;
  return LoadFileBuffer(std::move(bytes), name, edition, progress, ui);
}

bool TZyp::HoldsNothing() const {
  return Containers.Count() == 0 && Types.empty() && Strings.empty() && FileBuffer.empty();
}

void TZyp::ReplaceWith(const TEdition& edition, const TZypHeader& header, TFileBuffer&& file) {
  edition_ = edition;
  namesEdition_ = edition;
  namesStrings_ = 0;
  // The containers go before the bytes their bodies point into.
  Containers.Clear();
  Root = nullptr;
  QBBuilds = TQBBuilds{};
  FileBuffer = std::move(file);
  InitHeader();
  Header = header;
  LoadedCount = 0;
  trailingAt_ = trailingSize_ = 0;
  containersMisread_ = false;
}

bool TZyp::LoadFileBuffer(TFileBuffer&& file, const std::string& name, const TEdition& edition,
                          bool progress, TUiLinks& ui, TFileReading* arriving) {
  const std::size_t fileSize = file.size() - 1;  // without the zero after it
  const std::span<const std::uint8_t> bytes(file.data(), fileSize);
  if (arriving) arriving->Need(kHeaderSize);
  // A file that may not be one is judged whole.
  if (arriving && (fileSize < sizeof kFileMagic ||
                   std::memcmp(file.data(), kFileMagic, sizeof kFileMagic) != 0))
    arriving->Need(fileSize);
  // An image, a sound bank or a text given by mistake is refused before anything of it is read as
  // counts: what those would say is no use to anyone. A file whose first bytes alone differ from a
  // container file's is read, and its bytes are kept as they are.
  const bool usualMagic =
      fileSize >= sizeof kFileMagic && std::memcmp(file.data(), kFileMagic, sizeof kFileMagic) == 0;
  if (!usualMagic && !TablesReadCleanly(bytes))
    throw EFileError(Format("%s is not a container file: it does not begin with \"MOIK\".",
                            {name.empty() ? std::string("The file") : Naming("", name)}));
  if (fileSize < kHeaderSize)
    throw EFileError(
        Format("The file%s is shorter than the header of a container file", {Naming(" ", name)}));
  TZypHeader header;
  std::copy_n(file.data(), kHeaderSize, header.Bytes.begin());
  // Every container but the last takes at least one byte, so a count beyond the file's length
  // cannot be right; refuse it before giving the list that many slots.
  if (header.ContainerCount() > fileSize || header.ContainerCount() >= INT32_MAX)
    throw EFileError(Format("The header%s counts %d containers, more than the file can hold",
                            {Naming(" of ", name), header.ContainerCount()}));
  if (!usualMagic)
    ui.ShowMessage(
        Format("%s begins with %s where a container file has \"MOIK\"; its header and "
               "tables read as a container file's, so it was opened, and those 4 "
               "bytes are kept as they are",
               {name.empty() ? std::string("The file") : Naming("", name), MagicText(bytes)}),
        kCaptionInformation);

  // From here on the document is replaced.
  ReplaceWith(edition, header, std::move(file));
  Containers.Reset(static_cast<std::size_t>(Header.ContainerCount()) + 1);
  Containers.Reserve(static_cast<std::size_t>(Header.ContainerCount()) + 1);

  TLoadPlace place;
  try {
    if (!LoadTablesAndContainers(name, progress, ui, place, arriving)) return false;
  } catch (const EFileError&) {
    throw;  // the file could not be read: not a load's error, and the caller takes the document
            // back
  } catch (const std::exception& e) {
    std::string where = place.Part ? place.Part : "the containers";
    if (!place.Part && place.Type < Types.size())
      where = Format("container %d (%s)", {LoadedCount + 1, Types[place.Type].Name()});
    containersMisread_ = !place.Part && dynamic_cast<const EReadError*>(&e) != nullptr;
    const std::string in = Naming("In ", name);
    ui.ShowMessage(WithReason(Format("Error \"%s\" in LoadZypFileName() on [%d] ",
                                     {ErrorClassName(e), LoadedCount}),
                              (in.empty() ? in : in + ", ") + where + ": " + ErrorReason(e)),
                   kCaptionError);
    return false;
  }
  KeepTrailingBytes(name, ui);
  // Without its root the document opens with nothing to show in its class tree, which would look
  // like an empty file. An empty document, with no containers and root 0, has nothing to say.
  if (RootMissing())
    ui.ShowMessage(Format("The header%s names container %d as the root, but the file holds no "
                          "container %d",
                          {Naming(" of ", name), Header.RootIndex(), Header.RootIndex()}),
                   kCaptionError);
  return true;
}

bool TZyp::RootMissing() const { return !Root && (Header.RootIndex() != 0 || LoadedCount > 0); }

// The loader stops after the containers the type table counts; whatever follows would be lost by
// the next save unless the document keeps it.
void TZyp::KeepTrailingBytes(const std::string& name, TUiLinks& ui) {
  // The placeholder in slot 0 stands at the start of the containers when none was loaded.
  const TContainer* last = Containers[LoadedCount];
  const std::size_t end = static_cast<std::size_t>(last->Data() - FileBuffer.data()) +
                          static_cast<std::size_t>(last->Size());
  const std::size_t fileSize = FileBuffer.size() - 1;
  if (end >= fileSize) return;
  trailingAt_ = end;
  trailingSize_ = fileSize - end;
  ui.ShowMessage(Format("%d bytes after the last container%s at offset %d were kept as they "
                        "are; the file may belong to another edition",
                        {trailingSize_, Naming(" of ", name), trailingAt_}),
                 kCaptionWarning);
}

std::span<const std::uint8_t> TZyp::TrailingBytes() const {
  if (trailingSize_ == 0) return {};
  return std::span<const std::uint8_t>(FileBuffer.data(), FileBuffer.size())
      .subspan(trailingAt_, trailingSize_);
}

bool TZyp::LoadTablesAndContainers(const std::string& name, bool progress, TUiLinks& ui,
                                   TLoadPlace& place, TFileReading* arriving) {
  const std::span<const std::uint8_t> file(FileBuffer.data(), FileBuffer.size() - 1);
  // What the load may read: the bytes of the file in place. Of a file still arriving, those are
  // the first ones, and a reader that runs past them (EReadError) is run again on more: a reader
  // that ends inside them reads what it would read in the whole file.
  std::span<const std::uint8_t> arrived = file;
  const auto arrive = [&](std::uint64_t bytes) {
    arrived = file.first(
        arriving->Need(static_cast<std::size_t>(std::min<std::uint64_t>(bytes, file.size()))));
  };
  const auto whenMore = [&](auto read) {
    for (;;) {
      try {
        return read();
      } catch (const EReadError&) {
        if (arrived.size() == file.size()) throw;
        arrive(arrived.size() + 1);
      }
    }
  };
  const std::uint32_t typeCount = Header.TypeCount();
  // The heads of the tables: the type table, and the tag block after it in either of its forms
  // (ReadTableLayout) up to the string table's tag and two counts, from which the rest of the
  // string table is found. The long form puts the string table 32 bytes after the tag block.
  const std::uint64_t tagBlock = kHeaderSize + std::uint64_t{typeCount} * kTypeRecordSize;
  if (arriving) arrive(tagBlock + 32 + 3 * 4);
  // The type table first: a load that stops in the string table keeps it.
  ByteReader(file, kHeaderSize).Need(static_cast<std::uint64_t>(typeCount) * kTypeRecordSize);
  Types.resize(typeCount);
  std::vector<XTypes> typeValues(typeCount);
  std::uint64_t counted = 0;
  for (std::uint32_t i = 0; i < typeCount; ++i) {
    std::copy_n(file.data() + kHeaderSize + kTypeRecordSize * i, kTypeRecordSize,
                Types[i].Bytes.begin());
    typeValues[i] = XTypeFromName(Types[i].Name());
    counted += Types[i].Count();
  }
  // The list has the header's count of slots. Where the type table counts otherwise, one of them
  // is wrong, and the types of the containers read cannot be trusted either.
  const std::uint32_t slots = Header.ContainerCount();
  const bool countsAgree = counted == slots;
  if (!countsAgree) ReportCountMismatch(name, counted, ui);
  const std::uint64_t toRead = std::min<std::uint64_t>(counted, slots);

  const TTableLayout layout =
      whenMore([&] { return ReadTableLayout(arrived, typeCount, place.Part); });

  if (progress) ui.SetStatusText(1, Format("Strings: (%d)", {layout.StringCount}));
  Strings.clear();
  Strings.reserve(std::max<std::uint32_t>(layout.StringCount, 1));
  Strings.emplace_back();
  ReadStrings(layout, Strings);
  namesStrings_ = Strings.size();
  const std::size_t firstContainer = layout.FirstContainer;

  // The count of containers read is kept here while they are read and becomes LoadedCount when
  // the reading ends, however it ends: a listing made on other threads while the file loads reads
  // the fields beside LoadedCount for every container, and a write to it for every container would
  // take their line of the cache from them each time.
  std::int32_t loaded = 0;
  struct TCountOnExit {
    std::int32_t& count;
    std::int32_t& into;
    ~TCountOnExit() { into = count; }
  } const countOnExit{loaded, LoadedCount};

  // A file that ends while containers are still to come was cut, or swallowed into the one before
  // by the tag scan: what it lacks must not pass for a whole document.
  const auto endedEarly = [&] {
    ui.ShowMessage(
        Format("%s ends after %d of its %d containers",
               {name.empty() ? std::string("The file") : Naming("", name), loaded, toRead}),
        kCaptionError);
    return false;
  };

  // Containers: placeholder first, then each type's run in table order. Of a file still arriving,
  // progress is told once the file is whole: who reads a container told of may read past its end.
  place.Part = nullptr;
  bool whole = !arriving;
  Containers.Put(0, Containers.Make(0, file.data() + firstContainer, 0));
  if (progress) ui.SetProgressMax(static_cast<int>(Header.ContainerCount()));
  std::size_t cursor = firstContainer;
  // A record's head is read where the last one ended, at irregular steps through the file that the
  // processor's own prefetching does not follow, and most of a load is the wait for those bytes:
  // every line some way ahead of the record being read is asked for before the load gets there.
  constexpr std::size_t kReadAhead = std::size_t{16} << 10;
  constexpr std::size_t kCacheLine = 64;
  std::size_t askedUpTo = cursor;
  for (std::uint32_t t = 0; t < typeCount; ++t) {
    place.Type = t;
    for (std::uint32_t k = 0; k < Types[t].Count(); ++k) {
      if (static_cast<std::uint64_t>(loaded) == toRead) return countsAgree;
      // No record starts at the end of the file: a container made there would be an empty body
      // standing for one the file lacks. One case reads the same as a cut and is not one: the
      // writer leaves nothing at all of an emptied last container that has no tag, so in a file
      // whose containers carry none, the last one may end it empty.
      if (cursor >= file.size()) {
        const bool emptiedLastOfUntagged = static_cast<std::uint64_t>(loaded) + 1 == toRead &&
                                           (loaded == 0 || !Containers[loaded]->HasTag);
        if (!emptiedLastOfUntagged) return endedEarly();
      }
      // A record's tag, and most records, lie within the read-ahead.
      if (cursor + kReadAhead > arrived.size() && arrived.size() < file.size())
        arrive(cursor + kReadAhead);
      for (const std::size_t ahead = std::min(cursor + kReadAhead, arrived.size());
           askedUpTo < ahead; askedUpTo += kCacheLine)
        __builtin_prefetch(file.data() + askedUpTo);
      const bool tagged = ByteReader(file, cursor).PeekTag(kContainerTag);
      const std::size_t bodyStart = cursor + (tagged ? 4 : 0);
      // Only the end is found here; the first name is made when someone first shows it.
      std::optional<std::size_t> end =
          whenMore([&] { return ContainerEnd(arrived, cursor, typeValues[t]); });

      const std::int32_t id = loaded + 1;
      bool lastOfFile = false;
      std::size_t bodyEnd;
      if (end) {
        if (*end < bodyStart || *end > file.size())
          throw EReadError(Format("container %d is measured to end outside the file", {id}));
        bodyEnd = *end;
      } else {
        bodyEnd = FindTag(arrived, bodyStart);
        while (bodyEnd == std::string::npos && arrived.size() < file.size()) {
          // A tag may begin in the last 3 bytes in place.
          const std::size_t from =
              std::max(bodyStart, arrived.size() - std::min<std::size_t>(arrived.size(), 3));
          arrive(arrived.size() + 1);
          bodyEnd = FindTag(arrived, from);
        }
        if (bodyEnd == std::string::npos) {
          bodyEnd = file.size();
          lastOfFile = true;
        }
      }
      if (bodyEnd - bodyStart > static_cast<std::size_t>(INT32_MAX))
        throw EReadError(Format("container %d is larger than 2 GiB", {id}));

      auto c = Containers.Make(id, file.data() + bodyStart,
                               static_cast<std::int32_t>(bodyEnd - bodyStart));
      c->Type = typeValues[t];
      c->HasTag = tagged;
      c->Name.SetFirst(c.get());
      TContainer* created = c.get();
      Containers.Put(id, std::move(c));
      loaded = id;
      if (static_cast<std::uint32_t>(id) == Header.RootIndex()) Root = created;
      if (progress && (whole || (whole = arriving->Whole()))) ui.SetProgressPosition(id);
      if (lastOfFile)
        return static_cast<std::uint64_t>(loaded) < toRead ? endedEarly() : countsAgree;
      cursor = bodyEnd;
    }
  }
  return countsAgree;
}

void TZyp::ReportCountMismatch(const std::string& name, std::uint64_t counted, TUiLinks& ui) const {
  const std::uint32_t slots = Header.ContainerCount();
  const std::string table = "The type table" + Naming(" of ", name);
  if (counted < slots) {
    ui.ShowMessage(Format("%s counts %d containers, its header %d: containers %d to %d were not "
                          "read",
                          {table, counted, slots, counted + 1, slots}),
                   kCaptionError);
    return;
  }
  // The record whose run passes the header's count: the load stops inside it.
  std::uint64_t before = 0;
  std::size_t record = 0;
  while (record + 1 < Types.size() && before + Types[record].Count() <= slots)
    before += Types[record++].Count();
  ui.ShowMessage(Format("%s counts %d containers, its header %d: the record of %s (%d "
                        "containers) runs past the header's count, where the load stopped",
                        {table, counted, slots, Types[record].Name(), Types[record].Count()}),
                 kCaptionError);
}

// ---- Save --------------------------------------------------------------------------------------------

namespace {
// The strings the writer writes: the table, or the empty string alone for a table never started.
const std::vector<std::string>& TableToWrite(const std::vector<std::string>& strings) {
  static const std::vector<std::string> kEmptyOnly{std::string()};
  return strings.empty() ? kEmptyOnly : strings;
}
}  // namespace

void TZyp::WriteHeader(std::vector<std::uint8_t>& out, std::uint32_t stringCount,
                       std::uint32_t dataSize) const {
  ByteWriter w(out);
  w.Bytes(Header.Bytes);
  for (std::uint32_t i = 0; i < Header.TypeCount(); ++i) w.Bytes(Types[i].Bytes);
  w.Tag("GUID").Zeros(12);
  w.Tag("SCHM").U32(1).Zeros(8);
  w.Tag(kTagStrs).U32(stringCount).U32(dataSize);
}

std::uint32_t TZyp::WriteStrings(std::vector<std::uint8_t>& out) const {
  const auto& strings = TableToWrite(Strings);
  std::vector<std::uint32_t> order(strings.size() - 1);
  std::iota(order.begin(), order.end(), 1u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return CompareStrings(strings[a], strings[b]) < 0;
  });
  std::vector<std::uint32_t> offsets(strings.size(), 0);
  std::vector<std::uint8_t> data{0};  // offset 0 reads as the empty string
  ByteWriter text(data);
  for (std::uint32_t i : order) {
    if (data.size() + strings[i].size() + 1 > UINT32_MAX)
      throw ERangeError("The string table is larger than a container file can hold");
    offsets[i] = static_cast<std::uint32_t>(text.Pos());
    text.CString(strings[i]);
  }
  ByteWriter w(out);
  for (std::uint32_t o : offsets) w.U32(o);
  w.Bytes(data);
  return static_cast<std::uint32_t>(data.size());
}

std::vector<std::uint8_t> TZyp::SaveToBytes() const {
  std::vector<std::uint8_t> out;
  SaveInto(out);
  return out;
}

void TZyp::CheckSavable() const {
  // A document whose list disagrees with its header and type table would be written as a file
  // that reads back differently; refuse it instead.
  const std::int32_t containers = Containers.Count() - 1;
  if (containers < 0 || Header.ContainerCount() != static_cast<std::uint32_t>(containers))
    throw ERangeError(
        Format("The document cannot be saved: the header counts %d containers, the "
               "document holds %d",
               {Header.ContainerCount(), std::max(containers, 0)}));
  if (Header.TypeCount() != Types.size())
    throw ERangeError(
        Format("The document cannot be saved: the header counts %d types, the type "
               "table holds %d",
               {Header.TypeCount(), Types.size()}));
  std::int32_t slot = 1;
  for (const auto& rec : Types) {
    const XTypes type = XTypeFromName(rec.Name());
    for (std::uint32_t k = 0; k < rec.Count(); ++k, ++slot) {
      const TContainer* c = slot <= containers ? Containers[slot] : nullptr;
      if (!c)
        throw ERangeError(
            Format("The document cannot be saved: container %d is missing (the file "
                   "was not loaded completely)",
                   {slot}));
      if (c->Type != type)
        throw ERangeError(Format("The document cannot be saved: container %d is not of type %s",
                                 {slot, rec.Name()}));
    }
  }
  if (slot - 1 != containers)
    throw ERangeError(
        Format("The document cannot be saved: the type table counts %d containers, "
               "the document holds %d",
               {slot - 1, containers}));
}

namespace {
// A save into memory.
class TBytesSink final : public TFileSink {
 public:
  explicit TBytesSink(std::vector<std::uint8_t>& out) : out_(out) {}
  void Write(std::span<const std::uint8_t> bytes) override {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }
  void WriteStable(std::span<const std::uint8_t> bytes) override { Write(bytes); }

 private:
  std::vector<std::uint8_t>& out_;
};
}  // namespace

void TZyp::WriteDocument(TFileSink& sink) const {
  const auto& strings = TableToWrite(Strings);
  {
    std::vector<std::uint8_t> head;
    head.reserve(kHeaderSize + kTypeRecordSize * Types.size() + 48 + 4 * strings.size());
    WriteHeader(head, static_cast<std::uint32_t>(strings.size()), 0);
    const std::size_t dataSizeField = head.size() - 4;
    const std::uint32_t dataSize = WriteStrings(head);
    ByteWriter(head).PatchU32(dataSizeField, dataSize);
    sink.Write(head);
  }
  // A body read from the file still has its tag just before it there, and its neighbours on
  // either side: such records go out as they lie in the file buffer, without a copy.
  const auto fileStart = reinterpret_cast<std::uintptr_t>(FileBuffer.data());
  const std::uintptr_t fileEnd = fileStart + FileBuffer.size();
  const std::span<const std::uint8_t> tag(reinterpret_cast<const std::uint8_t*>(kContainerTag), 4);
  const std::int32_t containers = Containers.Count() - 1;
  for (std::int32_t i = 1; i <= containers; ++i) {
    const TContainer& c = *Containers[i];
    const std::span<const std::uint8_t> body = c.Bytes();
    if (!c.HasTag) {
      sink.WriteStable(body);
      continue;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(body.data());
    if (!c.OwnsData() && fileStart != 0 && at >= fileStart + 4 && at <= fileEnd &&
        std::memcmp(body.data() - 4, kContainerTag, 4) == 0) {
      sink.WriteStable({body.data() - 4, body.size() + 4});
    } else {
      sink.Write(tag);
      sink.WriteStable(body);
    }
  }
  sink.WriteStable(TrailingBytes());
}

void TZyp::SaveInto(std::vector<std::uint8_t>& out) const {
  CheckSavable();
  const auto& strings = TableToWrite(Strings);
  out.clear();
  std::size_t total = kHeaderSize + kTypeRecordSize * Types.size() + 48 + 4 * strings.size();
  for (const auto& s : strings) total += s.size() + 1;
  for (std::int32_t i = 1; i < Containers.Count(); ++i)
    total += static_cast<std::size_t>(Containers[i]->Size()) + 4;
  total += TrailingBytes().size();
  out.reserve(total);
  TBytesSink sink(out);
  WriteDocument(sink);
}

void TZyp::SaveToPath(const std::string& path) const {
  CheckSavable();
  ReplaceFile(path, [this](TFileSink& sink) { WriteDocument(sink); });
}

std::string TZyp::SaveToFile(const std::string& fileName) const {
  const std::string target = ZypSaveFileName(fileName);
  SaveToPath(target);
  return target;
}

// ---- Type table --------------------------------------------------------------------------------------

bool TZyp::FindType(XTypes type, std::size_t& position) const {
  for (std::size_t i = 0; i < Types.size(); ++i)
    if (std::string_view(Types[i].Name()).substr(0, 31) == XTypeName(type).substr(0, 31)) {
      position = i;
      return true;
    }
  return false;
}

void TZyp::GetTypeRecord(XTypes type, TZypTypeRecord& record) const {
  std::size_t i;
  if (!FindType(type, i)) return;
  record = Types[i];
  record.SetCount(0);
}

void TZyp::SetTypeCount(XTypes type, std::uint32_t count) {
  std::size_t i;
  if (FindType(type, i)) Types[i].SetCount(count);
}

void TZyp::DeleteType(XTypes type) {
  std::size_t i;
  if (FindType(type, i)) Types.erase(Types.begin() + static_cast<std::ptrdiff_t>(i));
}

void TZyp::SetTypeGuid(std::size_t position, const std::array<std::uint8_t, 16>& guid,
                       XTypes type) {
  if (position >= Types.size())
    throw EListError(Format("List index out of bounds (%d)", {position}));
  Types[position].SetGuid(guid);
  Types[position].SetName(XTypeName(type));
}

bool TZyp::TypeOrdinal(std::string_view name, XTypes& type) {
  std::optional<XTypes> found = FindXType(name);
  if (found) type = *found;
  return found.has_value();
}

// ---- References --------------------------------------------------------------------------------------

const std::string& TZyp::StringAt(std::int64_t index) const {
  static const std::string kEmpty;
  if (index <= 0 || index >= static_cast<std::int64_t>(Strings.size())) return kEmpty;
  return Strings[static_cast<std::size_t>(index)];
}

std::int32_t TZyp::ReadContainerRef(ByteReader& cursor, const TContainer*) const {
  return ReadVarInt(cursor);
}

void TZyp::ReadStringRef(ByteReader& cursor, const TContainer*, std::string& text) const {
  text = StringAt(ReadVarInt(cursor));
}

std::int32_t TZyp::ReadSetCount(ByteReader& cursor, TContainer* container) {
  const std::size_t at = cursor.Pos();
  const std::int32_t count = ReadVarInt(cursor);
  if (container) container->SetHandle.SetList(container, at, container->Version());
  return count;
}

void TZyp::WriteStringRef(std::vector<std::uint8_t>& stream, const std::string& text) {
  auto it = std::find(Strings.begin(), Strings.end(), text);
  std::size_t index = static_cast<std::size_t>(it - Strings.begin());
  if (it == Strings.end()) Strings.push_back(text);
  WriteVarInt(stream, static_cast<std::uint32_t>(index));
}

// ---- Trees and editors -------------------------------------------------------------------------------

std::string TypeTreeItem::Caption() const {
  return Container ? Format("%d. %s", {Number, Container->Name}) : std::string();
}

TypeTree TZyp::ReBuildTypeTree(TUiLinks& ui) {
  TypeTree tree;
  tree.List = &Containers;
  tree.Generation = Containers.Generation();
  tree.Groups.reserve(Types.size());
  for (const auto& rec : Types)
    tree.Groups.push_back({Format("%s(%d)", {rec.Name(), rec.Count()}), {}});
  std::int64_t k = 1;
  try {
    for (std::size_t g = 0; g < Types.size(); ++g) {
      // Sized once: grown item by item, a run of half a million containers would hold up to
      // twice its items while the window opens. A count read from the file is no larger than the
      // containers loaded, or the run fails below.
      tree.Groups[g].Items.reserve(std::min<std::size_t>(
          Types[g].Count(),
          static_cast<std::size_t>(std::max<std::int64_t>(Containers.Count() - k, 0))));
      for (std::uint32_t i = 0; i < Types[g].Count(); ++i, ++k) {
        if (k > INT32_MAX) throw EListError(Format("List index out of bounds (%d)", {k}));
        TContainer* c = Containers.Get(static_cast<std::int32_t>(k));
        if (!c) throw EListError(Format("container %d was not loaded", {k}));
        tree.Groups[g].Items.push_back({c, k});
        if (static_cast<std::uint64_t>(k) == Header.RootIndex())
          tree.RootNode = {g, tree.Groups[g].Items.size() - 1};
      }
    }
  } catch (const std::exception& e) {
    ui.ShowMessage(
        WithReason(Format("Error \"%s\" in ReBuildTypeTree() on [%d] ", {ErrorClassName(e), k}),
                   ErrorReason(e)),
        kCaptionError);
  }
  return tree;
}

std::vector<StringRow> TZyp::ShowStrings() const {
  std::vector<StringRow> rows;
  for (std::size_t i = 1; i < Strings.size(); ++i)
    rows.emplace_back(Format("%.2x", {VarIntDisplayCode(static_cast<std::uint32_t>(i))}),
                      Strings[i]);
  return rows;
}

void TZyp::ApplyStrings(const std::vector<StringRow>& rows) {
  BuildFirstNames();
  std::vector<std::string> table{std::string()};
  for (const auto& row : rows) table.push_back(row.second);
  Strings = std::move(table);
}

}  // namespace dravik
