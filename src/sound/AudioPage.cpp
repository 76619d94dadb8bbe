#include "sound/AudioPage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/ByteReader.h"
#include "document/ByteWriter.h"
#include "document/Errors.h"
#include "document/FileBytes.h"
#include "document/Format.h"
#include "schema/ClassNode.h"

namespace dravik {

namespace {

// The scan's column once the decode stream has run out.
constexpr std::uint64_t kEndColumn = std::numeric_limits<std::uint64_t>::max();

std::vector<std::atomic<std::uint16_t>> ZeroPeaks(int width) {
  return std::vector<std::atomic<std::uint16_t>>(static_cast<std::size_t>(std::max(width, 0)));
}

int ClampToInt(std::uint64_t v) {
  return static_cast<int>(std::min<std::uint64_t>(v, std::numeric_limits<int>::max()));
}

}  // namespace

std::array<std::uint8_t, TWavHeader::kSize> TWavHeader::Make(std::uint32_t n, int rate,
                                                             int channels) {
  // The fields are as wide as the format has them; a rate or channel count beyond them is cut
  // as the file would cut it, and the decoder then refuses the sound.
  const auto blockAlign = static_cast<std::uint32_t>(2 * static_cast<std::int64_t>(channels));
  const auto sampleRate = static_cast<std::uint32_t>(rate);
  std::vector<std::uint8_t> bytes;
  ByteWriter w(bytes);
  w.Tag("RIFF").U32(n + 36).Tag("WAVE");
  w.Tag("fmt ").U32(16);
  w.U16(1).U16(static_cast<std::uint16_t>(channels));  // PCM
  w.U32(sampleRate).U32(blockAlign * sampleRate);
  w.U16(static_cast<std::uint16_t>(blockAlign)).U16(16);  // bytes per frame, bits per sample
  w.Tag("data").U32(n);
  std::array<std::uint8_t, kSize> h{};
  std::copy_n(bytes.begin(), kSize, h.begin());
  return h;
}

void TScanThread::Start(TAudioPage& page, TAudioHandle handle) {
  Join();
  thread_ = std::thread([this, &page, handle] { Execute(page, handle); });
}

void TScanThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void TScanThread::Execute(TAudioPage& page, TAudioHandle handle) { page.ScanWaveform(handle); }

TAudioPage::TAudioPage(TAudioPageView& view, int device)
    : view_(view), device_(device),
      soundStream_(std::make_shared<const std::vector<std::uint8_t>>()) {}

TAudioPage::~TAudioPage() {
  StopScan();
  FreeChannel();
}

bool TAudioPage::InitAudio(int width, int height) {
  FSoundOk = true;
  if ((TAudioEngine::GetVersion() >> 16) != (TAudioEngine::kVersion >> 16)) {
    view_.ShowErrorBox("An incorrect version of SDL 2 or libsndfile was loaded (" +
                       TAudioEngine::LibraryVersions() +
                       "); sound needs SDL 2 and libsndfile 1.1 or later");
    FSoundOk = false;
  }
  SizeWaveform(width, height);
  PeaksLeft = ZeroPeaks(WaveWidth);
  PeaksRight = ZeroPeaks(WaveWidth);
  if (FSoundOk && !Engine.Init(device_, 44100, 0)) ShowAudioError("Can't initialize device");
  return FSoundOk;
}

void TAudioPage::ShowAudioError(const std::string& message) {
  view_.ShowError(message.empty() ? Format("Error code: %d", {Engine.ErrorGetCode()}) : message);
}

void TAudioPage::ReportNotStarted(bool started) {
  // The device opens when something plays, and may refuse then.
  if (!started && Engine.ErrorGetCode() == aeStart) ShowAudioError("Can't start device");
}

void TAudioPage::FreeChannel() {
  if (PlayChannel == 0) return;
  Engine.ChannelStop(PlayChannel);
  Engine.StreamFree(PlayChannel);
  PlayChannel = 0;
}

void TAudioPage::StopScan() {
  ScanStop = true;
  scanThread_.Join();
}

void TAudioPage::LoadAndPlaySound(const std::string& fileName,
                                  std::span<const std::uint8_t> block) {
  if (!FSoundOk) return;
  FreeChannel();
  view_.SetLabel(TAudioLabel::oggrate, Format("%d Hz", {SoundRate}));
  view_.SetLabel(TAudioLabel::oggchan, SoundChannels == 1 ? "Mono" : "Stereo");

  const bool fromBlock = fileName.empty();
  bool wavBlock = false;
  std::uint64_t n = 0;
  if (fromBlock) {
    // The length comes from the same bytes as the samples; one that claims more than follows is
    // refused before anything is copied.
    ByteReader r(block);
    const std::int32_t length = r.Has(4) ? r.I32() : -1;
    if (length < 0 || !r.Has(static_cast<std::uint64_t>(length))) {
      CannotPlay();
      return;
    }
    n = static_cast<std::uint64_t>(length);
    const auto samples = r.Take(n);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    if (SoundIsMp3) {
      view_.EnableMp3Save();
    } else {
      const auto header = TWavHeader::Make(static_cast<std::uint32_t>(n), SoundRate, SoundChannels);
      bytes->reserve(header.size() + samples.size());
      bytes->assign(header.begin(), header.end());
      view_.EnableWavSave();
      wavBlock = true;
    }
    bytes->insert(bytes->end(), samples.begin(), samples.end());
    // A scan still running reads the previous bytes through its own stream, which shares them.
    soundStream_ = std::move(bytes);
    PlayChannel = Engine.StreamCreateMemory(soundStream_, 0);
  } else {
    PlayChannel = Engine.StreamCreateFile(fileName, 0);
  }
  if (PlayChannel == 0) {
    CannotPlay();
    return;
  }

  std::uint64_t size = n, length = n;
  if (!wavBlock) {
    size = Engine.StreamGetFileSize(PlayChannel);
    length = Engine.ChannelGetLength(PlayChannel);
  }
  view_.SetLabel(TAudioLabel::OggFileSize,
                 FormatDecimalPattern(static_cast<double>(size), "# ### ### ### byte"));
  const double seconds = Engine.ChannelBytes2Seconds(PlayChannel, length);
  view_.SetLabel(TAudioLabel::OggTime, FormatDecimalPattern(seconds, "##0.## sec"));
  view_.SetLabel(TAudioLabel::OggStatus, "Loaded");
  // An empty sound has no duration to divide by.
  const double bitRate = seconds > 0 ? static_cast<double>(size) / (seconds * 125) + 0.5 : 0;
  view_.SetLabel(TAudioLabel::oggbitrate, FormatDecimalPattern(bitRate, "##0.## kbit/s"));

  // Nobody but the scan writes the arrays while it runs, so it ends before they change.
  StopScan();
  // At least one byte per column even for rates too low to fill 20 ms with a frame.
  const std::uint64_t minimum =
      std::max<std::uint64_t>(1, Engine.ChannelSeconds2Bytes(PlayChannel, 0.02));
  const std::uint64_t columns = static_cast<std::uint64_t>(std::max(WaveWidth, 0));
  BytesPerColumn =
      columns > 0 ? std::max(Engine.ChannelGetLength(PlayChannel) / columns, minimum) : minimum;
  PeaksLeft = ZeroPeaks(WaveWidth);
  PeaksRight = ZeroPeaks(WaveWidth);
  ScanStop = false;

  const TAudioHandle scan = fromBlock ? Engine.StreamCreateMemory(soundStream_, kStreamDecode)
                                      : Engine.StreamCreateFile(fileName, kStreamDecode);
  if (scan != 0) {
    scanning_ = true;
    scanThread_.Start(*this, scan);
  }

  Engine.ChannelSetSync(PlayChannel, length, LoopSyncProc, this);
  ReportNotStarted(Engine.ChannelPlay(PlayChannel, false));
}

void TAudioPage::CannotPlay() {
  // Without the audio library nothing plays and nothing scans, but the page still stops showing
  // the last sound.
  FreeChannel();
  view_.SetLabel(TAudioLabel::OggStatus, "Not loaded");
  // What was shown of the last sound is not this one's.
  for (TAudioLabel label :
       {TAudioLabel::OggFileSize, TAudioLabel::OggTime, TAudioLabel::oggbitrate})
    view_.SetLabel(label, {});
  StopScan();
  for (auto* peaks : {&PeaksLeft, &PeaksRight})
    for (auto& peak : *peaks) peak.store(0);
  if (FSoundOk) ShowAudioError("Can't play file");
}

std::optional<TNodeSound> TAudioPage::NodeSound(const TClassNode& node) {
  if (const TFSBData* fsb = node.AsPayload<TFSBData>()) {
    TNodeSound s;
    s.IsMp3 = true;
    s.Name = fsb->Name;
    s.SaveName = fsb->Name + ".mp3";
    s.Format = "MP3";
    if (fsb->Version == 4)
      s.Loop = static_cast<std::int64_t>(fsb->Header.lengthsamples) -
                   static_cast<std::int64_t>(fsb->Header.loopend) ==
               1;
    s.Rate = static_cast<int>(fsb->Header.deffreq);
    s.Channels = fsb->Header.numchannels;
    s.Block = fsb->Block;
    return s;
  }
  if (const TSOBData* sob = node.AsPayload<TSOBData>()) {
    TNodeSound s;
    s.Name = sob->Name;
    s.SaveName = sob->Name + ".wav";
    s.Format = "WAV";
    s.Rate = static_cast<int>(sob->Entry.sampleRate);
    s.Channels = static_cast<int>(sob->Entry.channels);
    s.Block = sob->Block;
    return s;
  }
  return std::nullopt;
}

void TAudioPage::PlayNodeSound(const TNodeSound& sound) {
  SoundIsMp3 = sound.IsMp3;
  SoundRate = sound.Rate;
  SoundChannels = sound.Channels;
  // A sample without bytes is refused as a block too short for its length would be, so the
  // last sound neither plays on nor lends it its facts.
  LoadAndPlaySound({}, sound.Block.Make());
}

void TAudioPage::LoopSyncProc(TAudioHandle sync, TAudioHandle channel, std::uint32_t data,
                              void* user) {
  (void)sync;
  (void)data;
  auto* page = static_cast<TAudioPage*>(user);
  if (page->Loop.load()) page->Engine.ChannelSetPosition(channel, 0);
}

void TAudioPage::ScanWaveform(TAudioHandle handle) {
  // The arrays keep their size while a scan runs; the bitmap may be resized meanwhile, so the
  // arrays' size is the width the scan fills.
  const std::uint64_t width = PeaksLeft.size();
  const std::uint64_t bytesPerColumn = std::max<std::uint64_t>(BytesPerColumn, 1);
  std::uint64_t last = 0, slot = 0;
  std::uint32_t maxL = 0, maxR = 0;
  while (!ScanStop.load()) {
    const std::uint32_t level = Engine.ChannelGetLevel(handle);
    maxL = std::max(maxL, level & 0xFFFF);
    maxR = std::max(maxR, level >> 16);
    const std::uint64_t column = Engine.ChannelIsActive(handle) == acPlaying
                                     ? Engine.ChannelGetPosition(handle) / bytesPerColumn
                                     : kEndColumn;
    if (column > last) {
      // The n-th advance of the column writes slot n; slot 0 stays empty.
      ++slot;
      if (slot < width) {
        PeaksLeft[slot].store(static_cast<std::uint16_t>(maxL));
        PeaksRight[slot].store(static_cast<std::uint16_t>(maxR));
      }
      maxL = maxR = 0;
      if (column >= width) break;
      last = column;
    }
  }
  Engine.StreamFree(handle);
  scanning_ = false;
}

bool TAudioPage::Playing() const {
  return FSoundOk && PlayChannel != 0 && !Engine.Paused() &&
         Engine.ChannelIsActive(PlayChannel) == acPlaying;
}

void TAudioPage::OggPlayClick() {
  if (FSoundOk && PlayChannel != 0) ReportNotStarted(Engine.ChannelPlay(PlayChannel, false));
}

void TAudioPage::OggStopClick() {
  if (!FSoundOk || PlayChannel == 0) return;
  Engine.ChannelStop(PlayChannel);
  Engine.ChannelSetPosition(PlayChannel, 0);
}

void TAudioPage::OggPauseClick(bool down) {
  if (!FSoundOk) return;
  if (down) Engine.Pause();
  else ReportNotStarted(Engine.Start());
}

void TAudioPage::SeekToColumn(int x) {
  if (!FSoundOk || PlayChannel == 0 || x < 0) return;
  Engine.ChannelSetPosition(PlayChannel, static_cast<std::uint64_t>(x) * BytesPerColumn);
}

void TAudioPage::SizeWaveform(int width, int height) {
  WaveWidth = std::max(width, 0);
  WaveHeight = std::max(height, 0);
}

void TAudioPage::SaveSound(const std::string& fileName) const {
  if (!FSoundOk) return;
  ReplaceFileBytes(fileName, *soundStream_);
}

TWavePicture TAudioPage::DrawWaveform() const {
  TWavePicture p;
  p.Width = WaveWidth;
  p.Height = WaveHeight;
  p.Background = kWaveBlack;
  const int mid = WaveHeight / 2;
  p.Lines.reserve(2 * PeaksLeft.size());
  for (std::size_t i = 0; i < PeaksLeft.size(); ++i) {
    const int x = static_cast<int>(i);
    const double left = PeaksLeft[i].load(std::memory_order_relaxed) / 32768.0;
    const double right = PeaksRight[i].load(std::memory_order_relaxed) / 32768.0;
    p.Lines.push_back({x, mid, x, mid - static_cast<int>(std::trunc(left * mid)), kWaveGreen});
    p.Lines.push_back(
        {x, mid + 2, x, mid + 2 + static_cast<int>(std::trunc(right * mid)), kWaveGreen});
  }
  return p;
}

void TAudioPage::DrawPlayCursor(TWavePicture& picture, int y, std::uint32_t color,
                                std::uint64_t position) const {
  if (BytesPerColumn == 0) return;
  const double seconds = Engine.ChannelBytes2Seconds(PlayChannel, position);
  const int column = ClampToInt(position / BytesPerColumn);
  picture.Lines.push_back({column, 0, column, picture.Height, color});
  int x = column + 2;
  if (column > picture.Width - 20) x -= 40;
  picture.Texts.push_back({x, y, Format("%.2f", {seconds}), color, true});
}

std::optional<TWavePicture> TAudioPage::TimerPicture(bool pageShown) const {
  if (!pageShown || !FSoundOk || BytesPerColumn == 0) return std::nullopt;
  TWavePicture p = DrawWaveform();
  if (PlayChannel != 0) {
    const std::uint64_t position = Engine.ChannelGetPosition(PlayChannel);
    if (position != kNoPosition) DrawPlayCursor(p, 0, kWaveWhite, position);
  }
  return p;
}

}  // namespace dravik
