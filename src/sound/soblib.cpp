#include "sound/soblib.h"

#include "document/FileBytes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "document/Errors.h"
#include "document/Format.h"
#include "document/UiLinks.h"

namespace dravik {

TSABEntry TSABEntry::Read(ByteReader& r) {
  ByteReader e(r.Take(kSize));
  TSABEntry s;
  s.present = e.U32();
  s.channels = e.U32();
  s.sampleRate = e.U32();
  s.size = e.U32();
  s.loopStart = e.U32();
  s.loopEnd = e.U32();
  s.offset = e.U32();
  return s;
}

void TSOBData::LoadSample(const TSharedBytes& bank, std::size_t offset, const TSABEntry& entry,
                          std::uint32_t n) {
  Block = TSampleBlock(bank, offset, n, n);
  Entry = entry;
}

void TSOBData::LoadInterleaved(const TSharedBytes& channel, const TSABEntry& entry,
                               std::uint32_t blockSize, std::uint32_t n) {
  if (blockSize == 0) throw EReadError("the interleaved bank has a block size of 0");
  const std::uint64_t whole = std::uint64_t{n / blockSize} * blockSize;
  const std::size_t held = channel ? channel->size() : 0;
  Block =
      TSampleBlock(channel, 0, static_cast<std::size_t>(std::min<std::uint64_t>(whole, held)), n);
  Entry = entry;
}

namespace {

constexpr std::size_t kBankHeader = 24;
constexpr std::uint8_t kInterleavedMode = 6;
constexpr std::size_t kCollectionHeader = 16;
constexpr std::size_t kObjectRecord = 44;
constexpr std::size_t kNameRecordMin = 8;
constexpr std::uint32_t kObjectMarker = 0xFFFFFFFF;
constexpr std::size_t kNameMax = 255;

enum class TEntryLayout { Sound, Track, Sample };

// What an object type reads: its kind, the bytes before its entries, and each entry.
struct TObjectKind {
  const char* Kind;
  const char* EntryText;
  int EntryImage;
  std::size_t SkipBefore;
  std::size_t EntrySize;
  TEntryLayout Layout;
};

const TObjectKind* KindOf(std::uint8_t type) {
  static constexpr TObjectKind kSound{"soundItem", "entryItem", kSoundImage,
                                      0,           28,          TEntryLayout::Sound};
  static constexpr TObjectKind kSequence{"sequenceItem",     "trackItem", 0, 0, 16,
                                         TEntryLayout::Track};
  static constexpr TObjectKind kInterleaved{"interleavedItem",   "sampleItem", kSoundImage, 0, 16,
                                            TEntryLayout::Sample};
  static constexpr TObjectKind kMatrix{"matrixItem", "matrixItem", kSoundImage,
                                       32,           16,           TEntryLayout::Sample};
  switch (type) {
    case 0:
    case 1:
    case 5: return &kSound;
    case 8:
    case 9: return &kSequence;
    case 32: return &kInterleaved;
    case 65: return &kMatrix;
    default: return nullptr;
  }
}

void CheckInside(std::span<const std::uint8_t> file, std::uint64_t offset, const char* what) {
  if (offset > file.size()) throw EReadError(std::string(what) + " lies past the end of the bank");
}

// A reader at an offset of the file, refusing one past its end.
ByteReader At(std::span<const std::uint8_t> file, std::uint64_t offset, const char* what) {
  CheckInside(file, offset, what);
  return ByteReader(file, static_cast<std::size_t>(offset));
}

// One channel of an interleaved bank: `blocks` blocks of blockSize bytes from `first` on, each
// followed by a block of the other channel, as far as the file holds them; the last block held
// may be cut by the end of the file.
TSharedBytes DeinterleaveChannel(std::span<const std::uint8_t> file, std::uint32_t blockSize,
                                 std::uint64_t first, std::uint64_t blocks) {
  auto channel = std::make_shared<std::vector<std::uint8_t>>();
  const std::uint64_t step = std::uint64_t{blockSize} * 2;
  std::uint64_t held = 0;
  for (std::uint64_t j = 0, at = first; j < blocks && at < file.size(); ++j, at += step)
    held += std::min<std::uint64_t>(blockSize, file.size() - at);
  channel->resize(static_cast<std::size_t>(held));
  std::uint8_t* to = channel->data();
  for (std::uint64_t at = first; held > 0; at += step) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, held));
    std::memcpy(to, file.data() + at, n);
    to += n;
    held -= n;
  }
  return channel;
}

std::string ToLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void TSOBFile::Reset() {
  sob_ = {};
  sab_.reset();
  objects_.Clear();
  samples_.Clear();
}

std::string TSOBFile::BankFileName(const std::string& collectionFile) {
  std::filesystem::path bank(collectionFile);
  bank.replace_extension(".sab");
  std::error_code ec;
  if (std::filesystem::exists(bank, ec)) return bank.string();
  // Banks copied from a file system that ignores case may carry their name in another case.
  const std::filesystem::path folder = bank.parent_path();
  const std::string wanted = ToLower(bank.filename().string());
  std::string found;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (ToLower(name) == wanted && it->is_regular_file(ec) && (found.empty() || name < found))
      found = name;
  }
  return found.empty() ? bank.string() : (folder / found).string();
}

std::string TSOBFile::CollectionLabel(const std::string& collectionFile) {
  const std::string name = std::filesystem::path(collectionFile).filename().string();
  std::string label;
  for (std::size_t i = 0; i < name.size();) {
    if (ToLower(name.substr(i, 4)) == ".sob") {
      i += 4;
    } else {
      label += name[i++];
    }
  }
  return label;
}

bool TSOBFile::LoadFromFile(const std::string& fileName, TClassTree& tree, TUiLinks& ui) {
  tree.Clear();
  Reset();
  auto bank = ReadFileBytes(BankFileName(fileName));
  auto collection = ReadFileBytes(fileName);
  return LoadFromBuffers(std::move(collection), std::move(bank), CollectionLabel(fileName), tree,
                         ui);
}

bool TSOBFile::LoadFromBuffers(std::vector<std::uint8_t> collection, std::vector<std::uint8_t> bank,
                               const std::string& label, TClassTree& tree, TUiLinks& ui) {
  tree.Clear();
  Reset();
  sob_ = std::move(collection);
  sob_.shrink_to_fit();
  bank.shrink_to_fit();
  sab_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bank));
  std::string where = "the bank header";
  bool complete = false;
  try {
    ReadBank(where);
    complete = ReadCollection(label, tree, where, ui);
  } catch (const std::exception& e) {
    ui.ShowMessage(Format("Error \"%s\" in TSOBFile.LoadFromFile() on %s: %s",
                          {ErrorClassName(e), where, e.what()}),
                   kCaptionError);
  }
  // The samples keep what they need of the bank.
  sob_ = {};
  sab_.reset();
  return complete;
}

void TSOBFile::ReadBank(std::string& where) {
  const std::span<const std::uint8_t> file(*sab_);
  ByteReader r(file);
  ByteReader header(r.Take(kBankHeader));
  header.Seek(4);
  const std::uint8_t mode = header.U8();
  header.Seek(8);
  const std::uint32_t count = header.U32();
  const std::uint32_t blockSize = header.U32();
  if (std::uint64_t{count} * TSABEntry::kSize > r.Left())
    throw EReadError(Format("the bank counts %d entries, more than the file can hold", {count}));
  const bool interleaved = mode == kInterleavedMode;
  if (interleaved && blockSize == 0) throw EReadError("the interleaved bank has a block size of 0");
  // The last entry's second channel gets a slot of its own.
  samples_.SetCount(std::size_t{count} + (interleaved ? 1 : 0));
  const std::uint64_t dataStart = kBankHeader + std::uint64_t{count} * TSABEntry::kSize;

  // Every entry of an interleaved bank reads the two channels from the first two blocks on, so
  // each channel is taken apart once, as far as the longest sample needs it, and shared.
  TSharedBytes channels[2];
  if (interleaved) {
    std::uint64_t blocks = 0;
    ByteReader table(file, kBankHeader);
    for (std::uint32_t i = 0; i < count; ++i) {
      const TSABEntry entry = TSABEntry::Read(table);
      if (entry.present > 0 && entry.size <= file.size())
        blocks = std::max<std::uint64_t>(blocks, entry.size / blockSize);
    }
    channels[0] = DeinterleaveChannel(file, blockSize, blockSize, blocks);
    channels[1] = DeinterleaveChannel(file, blockSize, std::uint64_t{blockSize} * 2, blocks);
  }

  for (std::uint32_t i = 0; i < count; ++i) {
    where = Format("bank entry [%d]", {i});
    const TSABEntry entry = TSABEntry::Read(r);
    if (entry.present == 0) continue;
    auto sample = std::make_shared<TSOBData>();
    sample->Index = static_cast<int>(i);
    if (interleaved) {
      CheckInside(file, blockSize, "the first channel");
      if (entry.size > file.size()) throw EReadError("the sample is larger than the bank");
      CheckInside(file, std::uint64_t{blockSize} * 2, "the second channel");
      sample->LoadInterleaved(channels[0], entry, blockSize, entry.size);
      auto second = std::make_shared<TSOBData>();
      second->Index = static_cast<int>(i);
      second->LoadInterleaved(channels[1], entry, blockSize, entry.size);
      samples_.Put(i, sample);
      samples_.Put(std::size_t{i} + 1, second);
    } else {
      ByteReader data = At(file, dataStart + entry.offset, "the sample's data");
      if (!data.Has(entry.size)) throw EReadError("the sample's data run past the end of the bank");
      sample->LoadSample(sab_, data.Pos(), entry, entry.size);
      samples_.Put(i, sample);
    }
  }
}

bool TSOBFile::ReadCollection(const std::string& label, TClassTree& tree, std::string& where,
                              TUiLinks& ui) {
  ByteReader r(sob_);
  where = "the collection header";
  ByteReader header(r.Take(kCollectionHeader));
  header.Seek(8);
  const std::uint32_t count = header.U32();
  if (std::uint64_t{count} * (kObjectRecord + kNameRecordMin) > r.Left())
    throw EReadError(
        Format("the collection counts %d sound objects, more than the file can hold", {count}));
  objects_.SetCount(count);
  TClassNode* root = tree.Root.Add("soundCollection \"" + label + "\"");

  for (std::uint32_t i = 0; i < count; ++i) {
    where = Format("sound object [%d]", {i});
    ByteReader record(r.Take(kObjectRecord));
    const std::uint8_t type = record.U8();
    record.Seek(4);
    const std::uint32_t marker = record.U32();
    record.Seek(32);
    const std::uint32_t entries = record.U32();
    auto object = std::make_shared<TSOBData>();
    object->Index = static_cast<int>(i);
    object->Node = root->Add("");
    objects_.Put(i, object);
    if (marker != kObjectMarker) {
      // A plain box: no caption of its own, no icon.
      ui.ShowMessage(Format("Error reading SOB stream[%d] 0x%x", {i, r.Pos()}), std::string());
      return false;
    }
    if ((type & 1) != 0) r.Skip(64);
    const TObjectKind* kind = KindOf(type);
    if (!kind) continue;
    TClassNode& node = *object->Node;
    node.SetCaption(kind->Kind);
    r.Skip(kind->SkipBefore);
    if (std::uint64_t{entries} * kind->EntrySize > r.Left())
      throw EReadError(
          Format("the object counts %d entries, more than the file can hold", {entries}));
    for (std::uint32_t e = 0; e < entries; ++e) {
      TClassNode& entry = *node.Add(kind->EntryText, kind->EntryImage);
      ByteReader fields(r.Take(kind->EntrySize));
      if (kind->Layout == TEntryLayout::Track) {
        fields.Skip(4);
        AddIntField(entry, "soundBank", fields.U32());
        AddIntField(entry, "soundName", fields.U32());
        AddFloatField(entry, "time", fields.F32());
        continue;
      }
      if (kind->Layout == TEntryLayout::Sound) fields.Skip(4);
      AddIntField(entry, "sampleBankIndex", fields.U32());
      const std::uint32_t sampleIndex = fields.U32();
      AddIntField(entry, "sampleObjectIndex", sampleIndex);
      if (auto sample = samples_.Shared(sampleIndex)) {
        AddIntField(entry, "sampleRate", sample->Entry.sampleRate);
        AddIntField(entry, "channels", sample->Entry.channels);
        AddIntField(entry, "loopStart", sample->Entry.loopStart);
        AddIntField(entry, "loopEnd", sample->Entry.loopEnd);
        AddIntField(entry, "size", sample->Entry.size);
        entry.SetData(std::shared_ptr<TNodePayload>(std::move(sample)));
      }
    }
  }

  for (std::uint32_t i = 0; i < count; ++i) {
    where = Format("the name of sound object [%d]", {i});
    r.Skip(4);
    const auto text = r.Take(r.U32());
    const auto shown = text.first(std::min(text.size(), kNameMax));
    const auto end = std::find(shown.begin(), shown.end(), std::uint8_t{0});
    TSOBData& object = *objects_.Items(i);
    object.Name.assign(shown.begin(), end);
    object.Node->SetCaption(Format("%s [%d] \"%s\"", {object.Node->Caption(), i, object.Name}));
  }
  return true;
}

}  // namespace dravik
