#include "sound/fsblib.h"

#include "document/FileBytes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "document/Errors.h"
#include "document/Format.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"

namespace dravik {

TFSBSampleHeader TFSBSampleHeader::Read(ByteReader& r) {
  ByteReader h(r.Take(kSize));
  TFSBSampleHeader s;
  s.size = h.U16();
  std::memcpy(s.name.data(), h.Take(s.name.size()).data(), s.name.size());
  s.lengthsamples = h.U32();
  s.lengthcompressedbytes = h.U32();
  s.loopstart = h.U32();
  s.loopend = h.U32();
  s.mode = h.U32();
  s.deffreq = h.U32();
  s.defvol = h.U16();
  s.defpan = h.I16();
  s.defpri = h.U16();
  s.numchannels = h.U16();
  s.mindistance = h.F32();
  s.maxdistance = h.F32();
  s.varfreq = h.U32();
  s.varvol = h.U16();
  s.varpan = h.I16();
  return s;
}

std::string TFSBSampleHeader::NameText() const {
  return std::string(name.data(), std::find(name.begin(), name.end(), '\0'));
}

void TFSBData::LoadSample(const TFSBSampleHeader& header, const TSharedBytes& file,
                          std::size_t offset, std::uint32_t n) {
  Block = TSampleBlock(file, offset, n, n);
  Header = header;
}

namespace {

constexpr std::uint32_t kBasicHeaders = 2;       // header mode bit of versions 3 and 4
constexpr std::uint32_t kFormat31 = 0x00030001;  // version 3 with 80-byte sample headers
constexpr std::size_t kShortHeader = 64;
constexpr std::size_t kBasicHeader = 8;

// The file header's size by version.
constexpr std::size_t kHeaderSize[] = {0, 16, 16, 24, 48, 60};

// The character after "FSB" at the start of a file; -1 when it does not start so.
int VersionDigit(std::span<const std::uint8_t> file) {
  if (file.size() < 4 || std::memcmp(file.data(), "FSB", 3) != 0) return -1;
  return file[3];
}

}  // namespace

struct TBankLayout {
  int Version = 0;
  std::size_t HeaderSize = 0;
  std::uint32_t Count = 0;
  std::uint64_t DataStart = 0;
  std::uint32_t Mode = 0;
  std::uint32_t Format = 0;
  std::uint64_t NameTable = 0;  // version 5
  std::uint32_t NameTableSize = 0;

  bool Basic() const { return (Version == 3 || Version == 4) && (Mode & kBasicHeaders) != 0; }
  // The fewest header bytes a sample can have, to check the count against the file.
  std::size_t MinSampleHeader() const {
    if (Version == 5 || Basic()) return kBasicHeader;
    if (Version == 4 || (Version == 3 && Format == kFormat31)) return TFSBSampleHeader::kSize;
    return kShortHeader;
  }
};

namespace {

// The file header of a bank of a version 1 to 5, which the file holds whole.
TBankLayout ReadLayout(std::span<const std::uint8_t> file, int version) {
  TBankLayout b;
  b.Version = version;
  b.HeaderSize = kHeaderSize[version];
  ByteReader h(file.first(b.HeaderSize));
  h.Seek(version == 5 ? 8 : 4);
  b.Count = h.U32();
  const std::uint32_t headersSize = h.U32();
  switch (version) {
    case 1: b.DataStart = b.HeaderSize + std::uint64_t{kShortHeader} * b.Count; break;
    case 2: b.DataStart = b.HeaderSize + std::uint64_t{headersSize}; break;
    case 3:
      h.Seek(16);
      b.Format = h.U32();
      b.Mode = h.U32();
      b.DataStart = b.HeaderSize + std::uint64_t{headersSize};
      break;
    case 4:
      h.Seek(20);
      b.Mode = h.U32();
      b.DataStart = b.HeaderSize + std::uint64_t{headersSize};
      break;
    case 5:
      b.NameTableSize = h.U32();
      b.NameTable = b.HeaderSize + std::uint64_t{headersSize};
      b.DataStart = b.NameTable + b.NameTableSize;
      break;
  }
  return b;
}

[[noreturn]] void RefuseBank(const std::string& name, const std::string& why) {
  RefuseFile(name, "an FSB sound bank", why);
}

// The layout of a file that is a bank whose file header can be right; else EFileError.
TBankLayout CheckedLayout(std::span<const std::uint8_t> file, const std::string& name) {
  const int digit = VersionDigit(file);
  if (digit < '1' || digit > '5')
    RefuseBank(name, "it does not begin with \"FSB\" and a version digit from 1 to 5");
  const int version = digit - '0';
  if (file.size() < kHeaderSize[version])
    RefuseBank(name, Format("it is shorter than the %d-byte file header of version %d",
                            {kHeaderSize[version], version}));
  const TBankLayout b = ReadLayout(file, version);
  if (std::uint64_t{b.Count} * b.MinSampleHeader() > file.size() - b.HeaderSize)
    RefuseBank(name,
               Format("its header counts %d samples, more than the file can hold", {b.Count}));
  return b;
}

// What the header of one sample gives: the node text, where its bytes lie and how many.
struct TSampleHead {
  std::string Caption;
  std::uint64_t Offset = 0;  // version 5; the others follow each other from the data start
  std::uint64_t Length = 0;
};

void AddFullHeaderFields(TClassNode& node, const TFSBSampleHeader& h) {
  AddIntField(node, "lengthsamples", h.lengthsamples);
  AddIntField(node, "lengthcompressedbytes", h.lengthcompressedbytes);
  AddIntField(node, "loopstart", h.loopstart);
  AddIntField(node, "loopend", h.loopend);
  AddIntField(node, "mode", h.mode);
  AddIntField(node, "deffreq", h.deffreq);
  AddIntField(node, "defvol", h.defvol);
  AddIntField(node, "defpan", h.defpan);
  AddIntField(node, "defpri", h.defpri);
  AddIntField(node, "numchannels", h.numchannels);
  AddFloatField(node, "mindistance", h.mindistance);
  AddFloatField(node, "maxdistance", h.maxdistance);
  AddIntField(node, "varfreq", h.varfreq);
  AddIntField(node, "varvol", h.varvol);
  AddIntField(node, "varpan", h.varpan);
}

// Versions 4 and 5 list a sample's header fields under its node; the others none.
bool HasFields(const TBankLayout& b) { return b.Version == 4 || b.Version == 5; }

// The field nodes of sample i, from the full header in force for it.
void AddSampleFields(TClassNode& node, const TBankLayout& b, std::uint32_t i,
                     const TFSBSampleHeader& h) {
  if (b.Version == 4) {
    if (b.Basic() && i > 0) {
      AddIntField(node, "lengthsamples", h.lengthsamples);
      AddIntField(node, "lengthcompressedbytes", h.lengthcompressedbytes);
    } else {
      AddFullHeaderFields(node, h);
    }
  } else if (b.Version == 5) {
    AddIntField(node, "lengthsamples", h.lengthsamples);
    AddIntField(node, "lengthcompressedbytes", h.lengthcompressedbytes);
    if (h.loopend != 0) {
      AddIntField(node, "loopstart", h.loopstart);
      AddIntField(node, "loopend", h.loopend);
    }
    AddIntField(node, "mode", h.mode);
    AddIntField(node, "deffreq", h.deffreq);
    AddIntField(node, "numchannels", h.numchannels);
  }
}

std::uint32_t LengthAt36(std::span<const std::uint8_t> header) {
  ByteReader h(header, 36);
  return h.U32();
}

// The name of sample i from the name table of a version 5 bank.
std::string TableName(std::span<const std::uint8_t> file, const TBankLayout& b, std::uint32_t i) {
  if (b.NameTable > file.size()) throw EReadError("the name table lies past the end of the file");
  const std::uint64_t tableEnd =
      std::min<std::uint64_t>(b.NameTable + b.NameTableSize, file.size());
  ByteReader table(file.subspan(static_cast<std::size_t>(b.NameTable),
                                static_cast<std::size_t>(tableEnd - b.NameTable)));
  if (!table.Has(std::uint64_t{i} * 4 + 4))
    throw EReadError("the name offset lies outside the name table");
  table.Seek(std::size_t{i} * 4);
  const std::uint32_t at = table.U32();
  if (at >= table.Size()) throw EReadError("the name offset lies outside the name table");
  table.Seek(at);
  if (!std::memchr(table.Here(), 0, table.Left()))
    throw EReadError("the name does not end inside the name table");
  return table.CString();
}

// Version 5: two words, then chunks while their "more" bit is set. A chunk of a type the reader
// does not know ends the load.
void ReadFSB5Header(ByteReader& r, std::span<const std::uint8_t> file, const TBankLayout& b,
                    std::uint32_t i, TFSBSampleHeader& current, TSampleHead& head) {
  const std::uint32_t w1 = r.U32();
  const std::uint32_t w2 = r.U32();
  std::uint32_t frequency = 44100;
  std::uint32_t channels = (w1 & 0x20) != 0 ? 2 : 1;
  std::uint32_t loopStart = 0, loopEnd = 0;
  for (bool more = (w1 & 1) != 0; more;) {
    const std::uint32_t c = r.U32();
    more = (c & 1) != 0;
    const std::uint32_t size = (c >> 1) & 0x7FFFFF;
    const std::uint32_t type = c >> 24;
    if (type != 2 && type != 4 && type != 6)
      throw EReadError(
          Format("the sample's header holds a chunk of type %d, which is not known", {type}));
    ByteReader payload(r.Take(size));
    if (type == 2) {
      channels = payload.U8();
    } else if (type == 4) {
      frequency = payload.U32();
    } else {
      loopStart = payload.U32();
      loopEnd = payload.U32();
    }
  }
  current.lengthsamples = w2 >> 2;
  current.mode = w1 & 255;
  current.deffreq = frequency;
  current.numchannels = static_cast<std::uint16_t>(channels);
  current.loopstart = loopStart;
  current.loopend = loopEnd;

  // The bytes run to the next sample's data, or to the end of the file for the last sample.
  head.Offset = b.DataStart + std::uint64_t{w1 >> 8} * 64;
  std::uint64_t next = file.size();
  if (i + 1 < b.Count) {
    const std::uint32_t nextW1 = r.PeekU32();
    if (nextW1 != 0) next = b.DataStart + std::uint64_t{nextW1 >> 8} * 64;
  }
  if (next < head.Offset) throw EReadError("the sample's length is negative");
  if (next > file.size()) throw EReadError("the sample's data run past the end of the file");
  head.Length = next - head.Offset;
  current.lengthcompressedbytes = static_cast<std::uint32_t>(head.Length);
  head.Caption = b.NameTableSize > 0 ? TableName(file, b, i) : std::to_string(i);
}

// Reads the header of sample i by the bank's version into the full header in force (`current`)
// and what it gives.
void ReadSampleHeader(ByteReader& r, std::span<const std::uint8_t> file, const TBankLayout& b,
                      std::uint32_t i, TFSBSampleHeader& current, TSampleHead& head) {
  switch (b.Version) {
    case 1:
    case 2: head.Length = LengthAt36(r.Take(kShortHeader)); return;
    case 3:
      if (b.Basic() && i > 0) {
        r.Skip(4);
        head.Length = r.U32();
        head.Caption = std::to_string(i);
      } else if (b.Format == kFormat31) {
        current = TFSBSampleHeader::Read(r);
        head.Length = current.lengthcompressedbytes;
      } else {
        head.Length = LengthAt36(r.Take(kShortHeader));
      }
      return;
    case 4:
      if (b.Basic() && i > 0) {
        current.lengthsamples = r.U32();
        current.lengthcompressedbytes = r.U32();
        head.Caption = std::to_string(i);
      } else {
        current = TFSBSampleHeader::Read(r);
        head.Caption = current.NameText();
      }
      head.Length = current.lengthcompressedbytes;
      return;
    default: ReadFSB5Header(r, file, b, i, current, head);
  }
}

}  // namespace

class TFSBBank final : public TNodeSource {
 public:
  TFSBBank(TSharedBytes file, const TBankLayout& layout) : file_(std::move(file)), layout_(layout) {
    places_.reserve(layout.Count);
    Samples.SetSlots(layout.Count, [this](std::size_t i) { return Make(i); });
  }

  // A sample read whole: where its header and its bytes begin.
  void Add(std::uint64_t header, std::uint64_t data) { places_.push_back({header, data}); }

  std::shared_ptr<TNodePayload> Payload(std::uint32_t item) const override {
    return Samples.Shared(item);
  }
  void AddChildren(TClassNode& node, std::uint32_t item) const override {
    if (const std::optional<TSample> s = Read(item))
      AddSampleFields(node, layout_, item, s->Header);
  }

  TFSBChunks Samples;

 private:
  struct TPlace {
    std::uint64_t Header, Data;
  };
  struct TSample {
    TFSBSampleHeader Header;
    TSampleHead Head;
  };

  // Sample i as the load read it: the same bytes, read again the same way. None for a sample the
  // load did not read whole.
  std::optional<TSample> Read(std::size_t i) const {
    if (i >= places_.size()) return std::nullopt;
    const std::span<const std::uint8_t> file(*file_);
    const auto number = static_cast<std::uint32_t>(i);
    TSample s;
    try {
      // A basic header keeps the fields of the first sample's full header.
      if (layout_.Basic() && i > 0) {
        ByteReader first(file, static_cast<std::size_t>(places_[0].Header));
        TSampleHead firstHead;
        ReadSampleHeader(first, file, layout_, 0, s.Header, firstHead);
      }
      ByteReader r(file, static_cast<std::size_t>(places_[i].Header));
      ReadSampleHeader(r, file, layout_, number, s.Header, s.Head);
    } catch (const EZypError&) {
      return std::nullopt;
    }
    return s;
  }

  std::shared_ptr<TFSBData> Make(std::size_t i) const {
    const std::optional<TSample> s = Read(i);
    if (!s) return nullptr;
    auto data = std::make_shared<TFSBData>();
    data->Name = s->Head.Caption;
    data->LoadSample(s->Header, file_, static_cast<std::size_t>(places_[i].Data),
                     static_cast<std::uint32_t>(s->Head.Length));
    data->Version = layout_.Version;
    return data;
  }

  TSharedBytes file_;
  TBankLayout layout_;
  std::vector<TPlace> places_;
};

void TFSBFile::Reset() {
  stream_.reset();
  bank_.reset();
}

const TFSBChunks& TFSBFile::Chunks() const {
  static const TFSBChunks kNone;
  return bank_ ? bank_->Samples : kNone;
}

int TFSBFile::GetVersion() const { return stream_ ? VersionDigit(*stream_) : -1; }

std::vector<std::uint8_t> TFSBFile::ReadBank(const std::string& fileName) {
  std::vector<std::uint8_t> file = ReadFileBytes(fileName);
  CheckBank(file, FileNameOnly(fileName));
  return file;
}

void TFSBFile::CheckBank(std::span<const std::uint8_t> file, const std::string& name) {
  CheckedLayout(file, name);
}

bool TFSBFile::LoadFromFile(const std::string& fileName, TClassTree& tree, TUiLinks& ui) {
  return LoadFromBuffer(ReadBank(fileName), tree, ui, FileNameOnly(fileName));
}

bool TFSBFile::LoadFromBuffer(std::vector<std::uint8_t> file, TClassTree& tree, TUiLinks& ui,
                              const std::string& name) {
  // Bytes that are no bank change nothing: the tree and the samples of the last load stay.
  const TBankLayout layout = CheckedLayout(file, name);
  tree.Clear();
  Reset();
  file.shrink_to_fit();
  stream_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(file));
  const bool complete = ReadSamples(layout, name, tree, ui);
  // The samples keep the file as long as they need it.
  stream_.reset();
  return complete;
}

bool TFSBFile::ReadSamples(const TBankLayout& b, const std::string& name, TClassTree& tree,
                           TUiLinks& ui) {
  const std::span<const std::uint8_t> file(*stream_);
  std::string where = PlaceInBank("the file header", name);
  try {
    ByteReader r(file, b.HeaderSize);
    bank_ = std::make_shared<TFSBBank>(stream_, b);
    const std::shared_ptr<const TNodeSource> source = bank_;
    TFSBSampleHeader current;
    std::uint64_t dataOffset = b.DataStart;
    for (std::uint32_t i = 0; i < b.Count; ++i) {
      where = PlaceInBank(Format("sample [%d]", {i}), name);
      const std::size_t headerAt = r.Pos();
      TSampleHead head;
      std::uint64_t offset = 0;
      bool headerRead = false;
      try {
        ReadSampleHeader(r, file, b, i, current, head);
        headerRead = true;
        offset = b.Version == 5 ? head.Offset : dataOffset;
        if (offset > file.size() || head.Length > file.size() - offset)
          throw EReadError("the sample's data run past the end of the file");
        TSampleBlock::CheckLength(head.Length);
      } catch (const std::exception&) {
        // The sample that ended the load keeps its place in the tree, without a sample: as far
        // as its header was read, with its caption and fields.
        TClassNode* stopped = tree.Root.Add(headerRead ? head.Caption : std::string());
        if (headerRead) {
          stopped->SetImage(kSoundImage);
          AddSampleFields(*stopped, b, i, current);
        }
        throw;
      }
      bank_->Add(headerAt, offset);
      tree.AddSourced(&tree.Root, head.Caption, kSoundImage, source, i, HasFields(b));
      dataOffset = offset + head.Length;
    }
  } catch (const std::exception& e) {
    ui.ShowMessage(Format("Error \"%s\" in TFSBFile.LoadFromFile() on %s: %s",
                          {ErrorClassName(e), where, ErrorReason(e)}),
                   kCaptionError);
    return false;
  }
  return true;
}

}  // namespace dravik
