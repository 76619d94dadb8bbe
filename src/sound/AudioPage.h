// The Audio View page without its widgets: one sound at a time played through the audio engine,
// its facts as label texts, the waveform from a background scan, the play cursor, loop, seek,
// pause, and the bytes played last for the two save buttons. The window shows what the page
// tells its view and connects the page's controls to the handlers here.
//
// Threads: every handler runs on the window's thread. The scan thread writes the peak arrays and
// the engine's thread runs LoopSyncProc; they share only atomics with the window's thread (the
// peak elements, the stop flag, and the Loop flag mirrored from the check box). A scan is joined
// before the next one starts and when the page goes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "sound/AudioEngine.h"
#include "sound/fsblib.h"
#include "sound/soblib.h"

namespace dravik {

class TClassNode;

// The 44-byte header written before sample blocks that are not MP3: 16-bit PCM, n sample bytes.
struct TWavHeader {
  static constexpr std::size_t kSize = 44;
  static std::array<std::uint8_t, kSize> Make(std::uint32_t n, int rate, int channels);
};

// The labels the page fills.
enum class TAudioLabel {
  OggStatus,
  OggFileSize,
  OggTime,
  oggrate,
  oggchan,
  oggbitrate,
};

// What the page asks of its widgets. The defaults do nothing.
class TAudioPageView {
 public:
  virtual ~TAudioPageView() = default;
  virtual void SetLabel(TAudioLabel label, const std::string& text) {
    (void)label;
    (void)text;
  }
  virtual void EnableWavSave() {}  // OggSave
  virtual void EnableMp3Save() {}  // Mp3save
  // An error of the page, shown as the window shows its other errors.
  virtual void ShowError(const std::string& text) { (void)text; }
  // An error box without owner, with the default caption and the error icon.
  virtual void ShowErrorBox(const std::string& text) { (void)text; }
};

// Colours as 0xRRGGBB.
inline constexpr std::uint32_t kWaveBlack = 0x000000;
inline constexpr std::uint32_t kWaveGreen = 0x00FF00;
inline constexpr std::uint32_t kWaveWhite = 0xFFFFFF;

// A line as a pen draws it from (X1, Y1) to (X2, Y2): the end point itself is not painted.
struct TWaveLine {
  int X1, Y1, X2, Y2;
  std::uint32_t Color;
};

// Text on a transparent background with its top left at (X, Y).
struct TWaveText {
  int X, Y;
  std::string Text;
  std::uint32_t Color;
  bool Bold;
};

// The waveform picture: filled with Background, then the lines, then the texts.
struct TWavePicture {
  int Width = 0, Height = 0;
  std::uint32_t Background = kWaveBlack;
  std::vector<TWaveLine> Lines;
  std::vector<TWaveText> Texts;
};

// What a class-tree node of an opened sound bank plays, and what the page shows for it.
struct TNodeSound {
  bool IsMp3 = false;
  int Rate = 0;
  int Channels = 0;
  std::string Name;                     // AudName
  std::string Format;                   // oggformat: "MP3" or "WAV"
  std::string FileName = "SampleData";  // OggFileName
  std::string SaveName;                 // proposed by the save dialog of that format
  std::optional<bool> Loop;             // OggLoop, when the sample says
  TSampleBlock Block;                   // made into [Int32 n][n bytes] when played; empty for none
};

class TAudioPage;

// The scan of one sound's waveform on its own thread.
class TScanThread {
 public:
  TScanThread() = default;
  ~TScanThread() { Join(); }
  TScanThread(const TScanThread&) = delete;
  TScanThread& operator=(const TScanThread&) = delete;

  // Runs page.ScanWaveform(handle) at once.
  void Start(TAudioPage& page, TAudioHandle handle);
  bool Running() const { return thread_.joinable(); }
  // Waits for the scan to end (the caller sets the stop flag first to make that quick).
  void Join();

 private:
  void Execute(TAudioPage& page, TAudioHandle handle);

  std::thread thread_;
};

class TAudioPage {
 public:
  // The default device plays; TAudioEngine::kNoDevice leaves the mixer to whoever pulls it.
  explicit TAudioPage(TAudioPageView& view, int device = TAudioEngine::kDefaultDevice);
  ~TAudioPage();
  TAudioPage(const TAudioPage&) = delete;
  TAudioPage& operator=(const TAudioPage&) = delete;

  // ---- Start-up ----
  // Checks the engine, sizes the waveform to the paint box and opens the device. Returns
  // FSoundOk.
  bool InitAudio(int width, int height);

  // ---- Playing ----
  // Plays a file (fileName not empty) or a block [Int32 n][n bytes], the latter with SoundRate,
  // SoundChannels and SoundIsMp3 as the caller set them. A block whose n is negative or larger
  // than the bytes that follow is refused like a sound that cannot be played. A sound that cannot
  // be played is "Not loaded": its rate and channels show, and none of the last sound's other
  // facts or its waveform. A sound loaded that the device will not start playing stays loaded,
  // and the failure is shown.
  void LoadAndPlaySound(const std::string& fileName, std::span<const std::uint8_t> block);
  // What a selected node of an opened FSB or SOB bank plays; none for other nodes.
  static std::optional<TNodeSound> NodeSound(const TClassNode& node);
  // Takes the node sound's parameters and plays its block; a sample without a block cannot be
  // played.
  void PlayNodeSound(const TNodeSound& sound);
  // A sound that cannot be played: the playing stream is stopped and freed, the page says "Not
  // loaded", shows neither the last sound's size, time and bit rate nor its waveform, and tells
  // the user (without the audio library, where no sound says anything, only the page changes).
  void CannotPlay();
  // Stops and frees the playing stream; opening a bank does this first.
  void FreeChannel();

  // ---- Handlers ----
  // Playing and resuming show a device that will not start.
  void OggPlayClick();
  void OggStopClick();
  void OggPauseClick(bool down);
  void OggLoopChange(bool ticked) { Loop.store(ticked); }
  // Moves the playing position to a column of the waveform (a click on the paint box).
  void SeekToColumn(int x);
  // The waveform takes the size of its paint box.
  void SizeWaveform(int width, int height);
  // "Save as *.wav" and "Save as *.mp3": the bytes played last, unchanged, replacing the file as
  // ReplaceFileBytes does. Throws EFileError when the file cannot be written.
  void SaveSound(const std::string& fileName) const;
  void ShowAudioError(const std::string& message);
  // Shows that the device would not start, when that is why a play or a resume failed.
  void ReportNotStarted(bool started);

  // ---- Drawing ----
  // A sound plays (output not paused): its play cursor moves.
  bool Playing() const;
  // The picture moves with time: a sound plays, or its waveform is still being scanned.
  bool Moving() const { return Playing() || scanning_.load(); }
  // The view timer's part, for the page shown or not: the picture to paint, or none.
  std::optional<TWavePicture> TimerPicture(bool pageShown) const;
  TWavePicture DrawWaveform() const;
  void DrawPlayCursor(TWavePicture& picture, int y, std::uint32_t color,
                      std::uint64_t position) const;

  // ---- The scan ----
  static void LoopSyncProc(TAudioHandle sync, TAudioHandle channel, std::uint32_t data, void* user);
  // Runs on the scan thread: reads the decode stream's levels into the peak arrays, then frees
  // the stream.
  void ScanWaveform(TAudioHandle handle);
  // Asks the running scan to end and waits for it.
  void StopScan();
  // Waits for the running scan to end by itself.
  void WaitForScan() { scanThread_.Join(); }

  // ---- State ----
  TAudioEngine Engine;
  bool FSoundOk = false;
  TAudioHandle PlayChannel = 0;
  int SoundRate = 0, SoundChannels = 0;
  bool SoundIsMp3 = false;
  std::atomic<bool> ScanStop{false};
  std::atomic<bool> Loop{false};  // mirrors OggLoop for the engine's thread
  std::uint64_t BytesPerColumn = 0;
  std::vector<std::atomic<std::uint16_t>> PeaksLeft, PeaksRight;
  int WaveWidth = 0, WaveHeight = 0;  // the waveform bitmap
  TFSBFile FSBReader;
  TSOBFile SOBReader;

  // The bytes of the last sound played from memory, with its WAV header when it has one.
  const std::vector<std::uint8_t>& SoundStream() const { return *soundStream_; }

 private:
  TAudioPageView& view_;
  int device_;
  std::shared_ptr<const std::vector<std::uint8_t>> soundStream_;
  std::atomic<bool> scanning_{false};  // from a scan's start until it has written its last peak
  TScanThread scanThread_;
};

}  // namespace dravik
