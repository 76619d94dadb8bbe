// The program's audio engine: streams decoded from a file or from bytes in memory, played through
// one output device, or decoded only so that a caller can read their levels. Decoding is
// libsndfile's (WAV, Ogg Vorbis, FLAC, MP3 and what else it reads); output is an SDL2 device whose
// callback pulls from the mixer.
//
// The device is open only while a stream plays: an SDL 2 device, paused or not, keeps its thread
// waking for every buffer, so an idle program would never sleep. Starting playback opens it (the
// stream's position moves only as the mixer pulls, so nothing of its start is lost); stopping,
// freeing or pausing closes it once nothing plays. A stream that plays to its end cannot close it
// from the device's own thread: ReleaseIdleDevice does that when its owner sees the end.
//
// Every stream counts its position and length in bytes of 16-bit samples at the stream's own rate
// and channel count, whatever the source holds, so that byte counts, seconds and the waveform
// columns of the audio page agree for every format.
//
// Threads: any thread may call any operation; the device's thread runs the mixer and the end
// syncs. Calls that fail return 0, false, -1 seconds or kNoPosition and leave a code for
// ErrorGetCode on the calling thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SNDFILE_tag;

namespace dravik {

// A stream or sync; 0 = none.
using TAudioHandle = std::uint32_t;

// What ErrorGetCode reports.
enum TAudioError : int {
  aeOk = 0,
  aeMem = 1,        // out of memory
  aeFileOpen = 2,   // the file could not be opened
  aeDriver = 3,     // no output driver
  aeHandle = 5,     // not a handle of a live stream
  aeFormat = 6,     // the source is no sound the decoder knows, or an unusable one
  aePosition = 7,   // a position outside the stream
  aeInit = 8,       // Init has not succeeded
  aeStart = 9,      // the device would not start
  aeAlready = 14,   // Init was called twice
  aeDevice = 23,    // no such output device
  aeNotAvail = 37,  // the operation does not apply to this stream
};

// Stream flags.
inline constexpr std::uint32_t kStreamDecode = 0x200000;  // decoded by the caller, never played

// ChannelIsActive.
enum TAudioActive : int { acStopped = 0, acPlaying = 1 };

// "Failed" for operations that return a byte position or length.
inline constexpr std::uint64_t kNoPosition = ~std::uint64_t{0};

// An end or position sync: called on the device's thread (or on the thread that pulls the mixer)
// when playback reaches the position it was set for; it may move that stream's position.
using TSyncProc = void (*)(TAudioHandle sync, TAudioHandle channel, std::uint32_t data, void* user);

class TAudioEngine {
 public:
  // The interface level this engine offers; callers check the high word.
  static constexpr std::uint32_t kVersion = 0x02040000;
  // Init's device numbers: the system's default output, or none at all (the mixer is then pulled
  // only through Mix, which is how tests drive it).
  static constexpr int kDefaultDevice = -1;
  static constexpr int kNoDevice = 0;

  TAudioEngine();
  ~TAudioEngine();
  TAudioEngine(const TAudioEngine&) = delete;
  TAudioEngine& operator=(const TAudioEngine&) = delete;

  // kVersion when the SDL2 and libsndfile loaded at run time are of the versions this engine was
  // built for (SDL 2, libsndfile 1.1 or later, which reads MP3); 0 otherwise.
  static std::uint32_t GetVersion();
  // The versions of the two libraries loaded at run time, as the user would look them up:
  // "SDL 2.26.5, libsndfile 1.2.0".
  static std::string LibraryVersions();
  // The code of this engine's last failed call on the calling thread (aeOk after a success).
  int ErrorGetCode() const;

  // Opens the device (kDefaultDevice, kNoDevice or the n-th device from 1) at the given output
  // rate, in stereo, to check it, and closes it again until something plays; no flags are defined
  // yet. False when it cannot; streams can then not be created.
  bool Init(int device, std::uint32_t freq, std::uint32_t flags);
  // Frees every stream and closes the device; Init may be called again afterwards.
  bool Free();

  // A stream of a file, or of bytes that the stream then shares (they stay alive while it reads
  // them). Flags: 0 or kStreamDecode. 0 on failure.
  TAudioHandle StreamCreateFile(const std::string& fileName, std::uint32_t flags);
  TAudioHandle StreamCreateMemory(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                  std::uint32_t flags);
  // Releases a stream. Once this returns, none of its syncs runs any more.
  bool StreamFree(TAudioHandle handle);
  // The size of the stream's source in bytes (the file, or the bytes in memory).
  std::uint64_t StreamGetFileSize(TAudioHandle handle) const;

  // Starts playback from the current position; restart starts from the beginning. A stream that
  // has played to its end starts again from the beginning too. False (aeStart), the stream not
  // playing, when the device cannot be opened.
  bool ChannelPlay(TAudioHandle handle, bool restart);
  bool ChannelStop(TAudioHandle handle);
  int ChannelIsActive(TAudioHandle handle) const;
  // Moves to a byte position, aligned down to a whole frame. A position past the end is refused
  // (aePosition) and the stream stays where it was.
  bool ChannelSetPosition(TAudioHandle handle, std::uint64_t position);
  // The byte position: of what is heard for a played stream, of the next data for a decode
  // stream.
  std::uint64_t ChannelGetPosition(TAudioHandle handle) const;
  // The length in bytes of the decoded sound. Where the source gives only an estimate (an MP3
  // without a length tag) it is corrected once decoding reaches the real end.
  std::uint64_t ChannelGetLength(TAudioHandle handle) const;
  double ChannelBytes2Seconds(TAudioHandle handle, std::uint64_t bytes) const;
  // Whole frames only.
  std::uint64_t ChannelSeconds2Bytes(TAudioHandle handle, double seconds) const;
  // Decode streams: the peak levels of the next 20 ms of data, left in the low word and right in
  // the high word (0 to 32768; a mono stream gives the same level twice), advancing the position.
  // 0 once the data has run out.
  std::uint32_t ChannelGetLevel(TAudioHandle handle);
  // Calls proc when playback reaches the byte position; a position at or past the end is reached
  // when the stream ends. 0 on failure.
  TAudioHandle ChannelSetSync(TAudioHandle handle, std::uint64_t position, TSyncProc proc,
                              void* user);

  // Pause and resume all output; positions do not move while paused.
  bool Pause();
  bool Start();
  bool Paused() const { return paused_.load(); }

  // Closes the device when nothing plays (or output is paused). Does nothing on the device's own
  // thread, where the syncs run.
  void ReleaseIdleDevice();
  // The device is open, its thread running.
  bool DeviceOpen() const;

  // The mixer: fills frames of interleaved stereo at the output rate with every playing stream,
  // advancing them and running their syncs. The device's callback calls it; so may anyone when
  // Init was given kNoDevice.
  void Mix(float* out, std::size_t frames);
  std::uint32_t OutputRate() const { return outputRate_.load(); }

 private:
  class TStream;

  // Leave the code of a call for ErrorGetCode on the calling thread, and pass its result on.
  template <typename T>
  T Fail(int code, T result) const;
  template <typename T>
  T Ok(T result) const;
  void SetLastError(int code) const;

  std::shared_ptr<TStream> Find(TAudioHandle handle) const;
  TAudioHandle AddStream(std::shared_ptr<TStream> stream);
  static void DeviceCallback(void* user, std::uint8_t* out, int bytes);
  bool AnyPlaying() const;
  bool OnDeviceThread() const { return std::this_thread::get_id() == deviceThread_.load(); }
  // Open the device when a stream plays and output is not paused; false when it cannot be.
  bool WakeDevice();
  // With deviceMutex_ held.
  bool OpenDevice();
  void CloseDevice();

  // The last code of each thread whose last call failed; a success forgets the thread.
  mutable std::mutex errorsMutex_;
  mutable std::map<std::thread::id, int> lastErrors_;

  mutable std::mutex streamsMutex_;  // the map and the handle counter; never held while mixing
  std::map<TAudioHandle, std::shared_ptr<TStream>> streams_;
  TAudioHandle nextHandle_ = 1;

  std::mutex mixMutex_;  // one mixer pass at a time
  std::vector<std::shared_ptr<TStream>> mixList_;

  std::atomic<bool> initialised_{false};
  std::atomic<bool> paused_{false};
  std::atomic<std::uint32_t> outputRate_{44100};
  // The device: whether Init chose one, its name (empty for the default), and its SDL id while it
  // is open (0 while closed); the thread running its callback.
  mutable std::mutex deviceMutex_;
  bool usesDevice_ = false;
  std::string deviceName_;
  std::uint32_t device_ = 0;
  std::atomic<std::thread::id> deviceThread_{};
  bool sdlAudio_ = false;  // the SDL audio subsystem was started by Init
};

}  // namespace dravik
