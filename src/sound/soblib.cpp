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
#include "document/ZypLib.h"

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

// The header of a bank that can be read: whether it is interleaved, its entries and block size.
struct TBankHeader {
  bool Interleaved = false;
  std::uint32_t Count = 0;
  std::uint32_t BlockSize = 0;
};

TBankHeader CheckedBankHeader(std::span<const std::uint8_t> bank, const std::string& name) {
  constexpr const char* kKind = "a sample bank";
  if (bank.size() < kBankHeader)
    RefuseFile(name, kKind, Format("it is shorter than its %d-byte header", {kBankHeader}));
  ByteReader header(bank.first(kBankHeader));
  header.Seek(4);
  const std::uint8_t mode = header.U8();
  header.Seek(8);
  TBankHeader b;
  b.Count = header.U32();
  b.BlockSize = header.U32();
  b.Interleaved = mode == kInterleavedMode;
  if (std::uint64_t{b.Count} * TSABEntry::kSize > bank.size() - kBankHeader)
    RefuseFile(name, kKind,
               Format("its header counts %d entries, more than the file can hold", {b.Count}));
  if (b.Interleaved && b.BlockSize == 0)
    RefuseFile(name, kKind, "it is interleaved with a block size of 0");
  return b;
}

// The sound objects a collection that can be read counts.
std::uint32_t CheckedObjectCount(std::span<const std::uint8_t> collection,
                                 const std::string& name) {
  constexpr const char* kKind = "a sound collection";
  if (collection.size() < kCollectionHeader)
    RefuseFile(name, kKind, Format("it is shorter than its %d-byte header", {kCollectionHeader}));
  ByteReader r(collection, 8);
  const std::uint32_t count = r.U32();
  if (std::uint64_t{count} * (kObjectRecord + kNameRecordMin) >
      collection.size() - kCollectionHeader)
    RefuseFile(name, kKind,
               Format("its header counts %d sound objects, more than the file can hold", {count}));
  // A collection has nothing else to be told by: no objects are all it holds, and the first
  // object carries the marker.
  if (count == 0 && collection.size() > kCollectionHeader)
    RefuseFile(name, kKind,
               Format("its header counts no sound objects, yet %d bytes follow it",
                      {collection.size() - kCollectionHeader}));
  if (count > 0) {
    ByteReader first(collection, kCollectionHeader + 4);
    if (first.U32() != kObjectMarker)
      RefuseFile(name, kKind, "its first sound object lacks the marker 0xFFFFFFFF");
  }
  return count;
}

}  // namespace

class TSABBank {
 public:
  TSABBank(TSharedBytes file, const TBankHeader& header)
      : file_(std::move(file)), interleaved_(header.Interleaved), count_(header.Count),
        blockSize_(header.BlockSize),
        dataStart_(kBankHeader + std::uint64_t{count_} * TSABEntry::kSize) {}
  TSABBank(const TSABBank&) = delete;
  TSABBank& operator=(const TSABBank&) = delete;

  // Checks every entry's sample against the bank, up to the first damage, which throws; the
  // entries before it stay readable.
  void Read(const std::string& name, std::string& where);

  // Where the sample in a slot comes from.
  struct TSlotSource {
    std::size_t Entry;  // the bank entry
    bool Second;        // the second channel of an interleaved entry
    TSABEntry Values;
  };
  // The one statement of how slots map to the bank's entries. Slot i holds the sample of entry i,
  // in an interleaved bank its first channel; there a slot that no present entry of its own fills
  // holds the second channel of the entry before it, and one slot behind the entries holds the
  // last entry's second channel. None for an empty slot, and for entries the load did not find
  // whole.
  std::optional<TSlotSource> SlotSource(std::size_t slot) const;
  // The slots SlotSource maps.
  std::size_t SlotCount() const { return std::size_t{count_} + (interleaved_ ? 1 : 0); }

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
  bool interleaved_;
  std::uint32_t count_;
  std::uint32_t blockSize_;
  std::uint64_t dataStart_;
  std::size_t read_ = 0;  // the entries checked whole
  // The two channels of an interleaved bank, taken apart once; its samples keep them.
  TSharedBytes channels_[2];
};

void TSABBank::Read(const std::string& name, std::string& where) {
  // The whole bank stays alive while it is read, even once an interleaved bank lets it go.
  const TSharedBytes whole = file_;
  const std::span<const std::uint8_t> file(*whole);
  Samples.SetSlots(SlotCount(), [this](std::size_t slot) { return Make(slot); });

  // Every entry of an interleaved bank reads the two channels from the first two blocks on, so
  // each channel is taken apart once, as far as the longest sample needs it, and shared.
  if (interleaved_) {
    std::uint64_t blocks = 0;
    ByteReader table(file, kBankHeader);
    for (std::uint32_t i = 0; i < count_; ++i) {
      const TSABEntry entry = TSABEntry::Read(table);
      if (entry.present > 0 && entry.size <= file.size())
        blocks = std::max<std::uint64_t>(blocks, entry.size / blockSize_);
    }
    channels_[0] = DeinterleaveChannel(file, blockSize_, blockSize_, blocks);
    channels_[1] = DeinterleaveChannel(file, blockSize_, std::uint64_t{blockSize_} * 2, blocks);
    // From now on only the entry table is read from the bank.
    const auto kept = file.first(static_cast<std::size_t>(dataStart_));
    file_ = std::make_shared<const std::vector<std::uint8_t>>(kept.begin(), kept.end());
  }

  ByteReader r(file, kBankHeader);
  for (std::uint32_t i = 0; i < count_; ++i) {
    where = PlaceInBank(Format("bank entry [%d]", {i}), name);
    const TSABEntry entry = TSABEntry::Read(r);
    if (entry.present > 0) {
      if (interleaved_) {
        CheckInside(file, blockSize_, "the first channel");
        if (entry.size > file.size()) throw EReadError("the sample is larger than the bank");
        CheckInside(file, std::uint64_t{blockSize_} * 2, "the second channel");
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

std::optional<TSABBank::TSlotSource> TSABBank::SlotSource(std::size_t slot) const {
  if (slot < read_) {
    const TSABEntry entry = EntryAt(slot);
    if (entry.present > 0) return TSlotSource{slot, false, entry};
  }
  if (interleaved_ && slot >= 1 && slot - 1 < read_) {
    const TSABEntry entry = EntryAt(slot - 1);
    if (entry.present > 0) return TSlotSource{slot - 1, true, entry};
  }
  return std::nullopt;
}

std::shared_ptr<TSOBData> TSABBank::Make(std::size_t slot) const {
  const std::optional<TSlotSource> source = SlotSource(slot);
  if (!source) return nullptr;
  auto sample = std::make_shared<TSOBData>();
  sample->Index = static_cast<int>(source->Entry);
  try {
    if (interleaved_)
      sample->LoadInterleaved(channels_[source->Second ? 1 : 0], source->Values, blockSize_,
                              source->Values.size);
    else
      sample->LoadSample(file_, static_cast<std::size_t>(dataStart_ + source->Values.offset),
                         source->Values, source->Values.size);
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
    if (const auto source = bank_->SlotSource(sampleIndex)) {
      const TSABEntry& sample = source->Values;
      AddIntField(entry, "sampleRate", sample.sampleRate);
      AddIntField(entry, "channels", sample.channels);
      AddIntField(entry, "loopStart", sample.loopStart);
      AddIntField(entry, "loopEnd", sample.loopEnd);
      AddIntField(entry, "size", sample.size);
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

TSOBFiles TSOBFile::ReadFiles(const std::string& fileName) {
  TSOBFiles files;
  // The collection first: a file that cannot be read is the one the user chose.
  files.Collection = ReadFileBytes(fileName);
  files.CollectionName = FileNameOnly(fileName);
  files.Label = CollectionLabel(fileName);
  const std::string bankFile = BankFileName(fileName);
  files.Bank = ReadFileBytes(bankFile);
  files.BankName = FileNameOnly(bankFile);
  CheckFiles(files);
  return files;
}

void TSOBFile::CheckFiles(const TSOBFiles& files) {
  CheckedObjectCount(files.Collection, files.CollectionName);
  CheckedBankHeader(files.Bank, files.BankName);
}

bool TSOBFile::LoadFromFile(const std::string& fileName, TClassTree& tree, TUiLinks& ui) {
  return LoadFromBuffers(ReadFiles(fileName), tree, ui);
}

bool TSOBFile::LoadFromBuffers(TSOBFiles files, TClassTree& tree, TUiLinks& ui) {
  // Files that cannot be read at all change nothing: the tree and the lists of the last load stay.
  CheckedObjectCount(files.Collection, files.CollectionName);
  const TBankHeader header = CheckedBankHeader(files.Bank, files.BankName);
  tree.Clear();
  Reset();
  files.Collection.shrink_to_fit();
  files.Bank.shrink_to_fit();
  bank_ = std::make_shared<TSABBank>(
      std::make_shared<const std::vector<std::uint8_t>>(std::move(files.Bank)), header);
  std::string where;
  try {
    bank_->Read(files.BankName, where);
    return ReadCollection(std::move(files.Collection), files, tree, where, ui);
  } catch (const std::exception& e) {
    ui.ShowMessage(Format("Error \"%s\" in TSOBFile.LoadFromFile() on %s: %s",
                          {ErrorClassName(e), where, ErrorReason(e)}),
                   kCaptionError);
  }
  return false;
}

bool TSOBFile::ReadCollection(std::vector<std::uint8_t> bytes, const TSOBFiles& names,
                              TClassTree& tree, std::string& where, TUiLinks& ui) {
  const std::string& name = names.CollectionName;
  where = PlaceInBank("the collection header", name);
  auto collection = std::make_shared<TSOBCollection>(std::move(bytes), bank_);
  const std::shared_ptr<const TNodeSource> source = collection;
  ByteReader r(collection->Bytes());
  // The header is whole and its count fits the file (CheckedObjectCount).
  ByteReader header(r.Take(kCollectionHeader));
  header.Seek(8);
  const std::uint32_t count = header.U32();
  objects_.SetCount(count);
  TClassNode* root = tree.Root.Add("soundCollection \"" + names.Label + "\"");

  for (std::uint32_t i = 0; i < count; ++i) {
    where = PlaceInBank(Format("sound object [%d]", {i}), name);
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
      ui.ShowMessage(WithReason(Format("Error reading SOB stream[%d] 0x%x", {i, r.Pos()}),
                                where + " lacks the marker 0xFFFFFFFF"),
                     kCaptionError);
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
    where = PlaceInBank(Format("the name of sound object [%d]", {i}), name);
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
