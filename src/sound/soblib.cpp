#include "sound/soblib.h"

#include "document/FileBytes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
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

enum class TEntryLayout : std::uint8_t { Sound, Track, Sample };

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

class TSABBank {
 public:
  explicit TSABBank(TSharedBytes file) : file_(std::move(file)) {}
  TSABBank(const TSABBank&) = delete;
  TSABBank& operator=(const TSABBank&) = delete;

  // Reads the header and checks every entry's sample against the bank, up to the first damage,
  // which throws; the entries before it stay readable.
  void Read(std::string& where);
  // The bank entry of the sample in a slot, and whether the slot holds the second channel of an
  // interleaved entry; none for an empty slot.
  std::optional<TSABEntry> SlotEntry(std::size_t slot, bool* second = nullptr) const;

  TSOBChunks Samples;

 private:
  TSABEntry EntryAt(std::size_t i) const {
    ByteReader r(*file_, kBankHeader + i * TSABEntry::kSize);
    return TSABEntry::Read(r);
  }
  std::shared_ptr<TSOBData> Make(std::size_t slot) const;

  // The bank: the samples of a plain bank keep it; an interleaved bank keeps only its header and
  // entry table, its samples reading the channels.
  TSharedBytes file_;
  bool interleaved_ = false;
  std::uint32_t blockSize_ = 0;
  std::uint64_t dataStart_ = 0;
  std::size_t read_ = 0;  // the entries checked whole
  // The two channels of an interleaved bank, taken apart once; its samples keep them.
  TSharedBytes channels_[2];
};

void TSABBank::Read(std::string& where) {
  // The whole bank stays alive while it is read, even once an interleaved bank lets it go.
  const TSharedBytes whole = file_;
  const std::span<const std::uint8_t> file(*whole);
  ByteReader r(file);
  ByteReader header(r.Take(kBankHeader));
  header.Seek(4);
  const std::uint8_t mode = header.U8();
  header.Seek(8);
  const std::uint32_t count = header.U32();
  const std::uint32_t blockSize = header.U32();
  if (std::uint64_t{count} * TSABEntry::kSize > r.Left())
    throw EReadError(Format("the bank counts %d entries, more than the file can hold", {count}));
  interleaved_ = mode == kInterleavedMode;
  if (interleaved_ && blockSize == 0)
    throw EReadError("the interleaved bank has a block size of 0");
  blockSize_ = blockSize;
  // The last entry's second channel gets a slot of its own.
  Samples.SetSlots(std::size_t{count} + (interleaved_ ? 1 : 0),
                   [this](std::size_t slot) { return Make(slot); });
  dataStart_ = kBankHeader + std::uint64_t{count} * TSABEntry::kSize;

  // Every entry of an interleaved bank reads the two channels from the first two blocks on, so
  // each channel is taken apart once, as far as the longest sample needs it, and shared.
  if (interleaved_) {
    std::uint64_t blocks = 0;
    ByteReader table(file, kBankHeader);
    for (std::uint32_t i = 0; i < count; ++i) {
      const TSABEntry entry = TSABEntry::Read(table);
      if (entry.present > 0 && entry.size <= file.size())
        blocks = std::max<std::uint64_t>(blocks, entry.size / blockSize);
    }
    channels_[0] = DeinterleaveChannel(file, blockSize, blockSize, blocks);
    channels_[1] = DeinterleaveChannel(file, blockSize, std::uint64_t{blockSize} * 2, blocks);
    // From now on only the entry table is read from the bank.
    const auto kept = file.first(static_cast<std::size_t>(dataStart_));
    file_ = std::make_shared<const std::vector<std::uint8_t>>(kept.begin(), kept.end());
  }

  for (std::uint32_t i = 0; i < count; ++i) {
    where = Format("bank entry [%d]", {i});
    const TSABEntry entry = TSABEntry::Read(r);
    if (entry.present > 0) {
      if (interleaved_) {
        CheckInside(file, blockSize, "the first channel");
        if (entry.size > file.size()) throw EReadError("the sample is larger than the bank");
        CheckInside(file, std::uint64_t{blockSize} * 2, "the second channel");
      } else {
        const ByteReader data = At(file, dataStart_ + entry.offset, "the sample's data");
        if (!data.Has(entry.size))
          throw EReadError("the sample's data run past the end of the bank");
      }
      TSampleBlock::CheckLength(entry.size);
    }
    read_ = std::size_t{i} + 1;
  }
}

std::optional<TSABEntry> TSABBank::SlotEntry(std::size_t slot, bool* second) const {
  if (second) *second = false;
  if (slot < read_) {
    const TSABEntry entry = EntryAt(slot);
    if (entry.present > 0) return entry;
  }
  // A slot no entry of its own fills keeps the second channel of the entry before it.
  if (interleaved_ && slot >= 1 && slot - 1 < read_) {
    const TSABEntry entry = EntryAt(slot - 1);
    if (entry.present > 0) {
      if (second) *second = true;
      return entry;
    }
  }
  return std::nullopt;
}

std::shared_ptr<TSOBData> TSABBank::Make(std::size_t slot) const {
  bool second = false;
  const std::optional<TSABEntry> entry = SlotEntry(slot, &second);
  if (!entry) return nullptr;
  auto sample = std::make_shared<TSOBData>();
  sample->Index = static_cast<int>(second ? slot - 1 : slot);
  try {
    if (interleaved_)
      sample->LoadInterleaved(channels_[second ? 1 : 0], *entry, blockSize_, entry->size);
    else
      sample->LoadSample(file_, static_cast<std::size_t>(dataStart_ + entry->offset), *entry,
                         entry->size);
  } catch (const EZypError&) {
    // Read checked each sample against the bank: none fails here.
    return nullptr;
  }
  return sample;
}

namespace {

// The entries of a collection as its tree shows them: the collection's bytes and where each
// entry lies in them.
class TSOBCollection final : public TNodeSource {
 public:
  TSOBCollection(std::vector<std::uint8_t> bytes, std::shared_ptr<const TSABBank> bank)
      : bytes_(std::move(bytes)), bank_(std::move(bank)) {}

  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  // An entry whose bytes begin at `position`; its number.
  std::uint32_t AddEntry(std::uint64_t position, TEntryLayout layout) {
    if (entries_.size() >= UINT32_MAX)
      throw std::length_error("a collection of more than 4 billion entries");
    entries_.push_back(position << 2 | static_cast<std::uint64_t>(layout));
    return static_cast<std::uint32_t>(entries_.size() - 1);
  }

  // The sample the entry's "sampleObjectIndex" names.
  std::shared_ptr<TNodePayload> Payload(std::uint32_t item) const override {
    TEntryLayout layout;
    ByteReader r = Entry(item, layout);
    if (layout == TEntryLayout::Track) return nullptr;
    if (layout == TEntryLayout::Sound) r.Skip(4);
    r.Skip(4);
    return bank_->Samples.Shared(r.U32());
  }

  void AddChildren(TClassNode& entry, std::uint32_t item) const override {
    TEntryLayout layout;
    ByteReader r = Entry(item, layout);
    if (layout == TEntryLayout::Track) {
      r.Skip(4);
      AddIntField(entry, "soundBank", r.U32());
      AddIntField(entry, "soundName", r.U32());
      AddFloatField(entry, "time", r.F32());
      return;
    }
    if (layout == TEntryLayout::Sound) r.Skip(4);
    AddIntField(entry, "sampleBankIndex", r.U32());
    const std::uint32_t sampleIndex = r.U32();
    AddIntField(entry, "sampleObjectIndex", sampleIndex);
    if (const std::optional<TSABEntry> sample = bank_->SlotEntry(sampleIndex)) {
      AddIntField(entry, "sampleRate", sample->sampleRate);
      AddIntField(entry, "channels", sample->channels);
      AddIntField(entry, "loopStart", sample->loopStart);
      AddIntField(entry, "loopEnd", sample->loopEnd);
      AddIntField(entry, "size", sample->size);
    }
  }

 private:
  // A reader at the entry's bytes, which the load found whole inside the collection.
  ByteReader Entry(std::uint32_t item, TEntryLayout& layout) const {
    const std::uint64_t e = entries_.at(item);
    layout = static_cast<TEntryLayout>(e & 3);
    return ByteReader(bytes_, static_cast<std::size_t>(e >> 2));
  }

  std::vector<std::uint8_t> bytes_;
  std::shared_ptr<const TSABBank> bank_;
  std::vector<std::uint64_t> entries_;
};

}  // namespace

void TSOBFile::Reset() {
  bank_.reset();
  objects_.Clear();
}

const TSOBChunks& TSOBFile::Samples() const {
  static const TSOBChunks kNone;
  return bank_ ? bank_->Samples : kNone;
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
  collection.shrink_to_fit();
  bank.shrink_to_fit();
  bank_ = std::make_shared<TSABBank>(
      std::make_shared<const std::vector<std::uint8_t>>(std::move(bank)));
  std::string where = "the bank header";
  try {
    bank_->Read(where);
    return ReadCollection(std::move(collection), label, tree, where, ui);
  } catch (const std::exception& e) {
    ui.ShowMessage(Format("Error \"%s\" in TSOBFile.LoadFromFile() on %s: %s",
                          {ErrorClassName(e), where, e.what()}),
                   kCaptionError);
  }
  return false;
}

bool TSOBFile::ReadCollection(std::vector<std::uint8_t> bytes, const std::string& label,
                              TClassTree& tree, std::string& where, TUiLinks& ui) {
  auto collection = std::make_shared<TSOBCollection>(std::move(bytes), bank_);
  const std::shared_ptr<const TNodeSource> source = collection;
  ByteReader r(collection->Bytes());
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
      const std::uint32_t item = collection->AddEntry(r.Pos(), kind->Layout);
      r.Skip(kind->EntrySize);
      tree.AddSourced(&node, kind->EntryText, kind->EntryImage, source, item, true);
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
