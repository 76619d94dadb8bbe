#include "sound/AudioEngine.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <type_traits>

namespace dravik {

namespace {

// SDL 2 and libsndfile, opened the first time sound is asked for. Linked into the program, they and
// the thirty libraries they bring in would all be loaded before its window's first picture, which
// needs none of them. A constant made on the first call, from any thread.
struct TAudioLibraries {
  std::string Missing;  // why they could not be used ("" when they can)
  decltype(&::SDL_GetVersion) GetVersion = nullptr;
  decltype(&::SDL_SetHint) SetHint = nullptr;
  decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&::SDL_GetAudioDeviceName) GetAudioDeviceName = nullptr;
  decltype(&::SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&::SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&::SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&::sf_open) Open = nullptr;
  decltype(&::sf_open_virtual) OpenVirtual = nullptr;
  decltype(&::sf_error) Error = nullptr;
  decltype(&::sf_close) Close = nullptr;
  decltype(&::sf_readf_float) ReadFloat = nullptr;
  decltype(&::sf_seek) Seek = nullptr;
  decltype(&::sf_version_string) VersionString = nullptr;

  bool Ok() const { return Missing.empty(); }
};

TAudioLibraries OpenAudioLibraries() {
  TAudioLibraries l;
  // Kept open for the rest of the run: the engine's threads call into them until it ends.
  void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  void* sndfile = sdl ? dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!sdl || !sndfile) {
    const char* why = dlerror();
    l.Missing = why ? why : "the audio libraries could not be opened";
    return l;
  }
  const auto find = [&l](void* library, const char* name, auto& function) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    if (!function && l.Missing.empty()) l.Missing = std::string(name) + " not found";
  };
  find(sdl, "SDL_GetVersion", l.GetVersion);
  find(sdl, "SDL_SetHint", l.SetHint);
  find(sdl, "SDL_InitSubSystem", l.InitSubSystem);
  find(sdl, "SDL_QuitSubSystem", l.QuitSubSystem);
  find(sdl, "SDL_GetAudioDeviceName", l.GetAudioDeviceName);
  find(sdl, "SDL_OpenAudioDevice", l.OpenAudioDevice);
  find(sdl, "SDL_PauseAudioDevice", l.PauseAudioDevice);
  find(sdl, "SDL_CloseAudioDevice", l.CloseAudioDevice);
  find(sndfile, "sf_open", l.Open);
  find(sndfile, "sf_open_virtual", l.OpenVirtual);
  find(sndfile, "sf_error", l.Error);
  find(sndfile, "sf_close", l.Close);
  find(sndfile, "sf_readf_float", l.ReadFloat);
  find(sndfile, "sf_seek", l.Seek);
  find(sndfile, "sf_version_string", l.VersionString);
  return l;
}

const TAudioLibraries& Audio() {
  static const TAudioLibraries libraries = OpenAudioLibraries();
  return libraries;
}

// Bytes of one frame in the engine's byte counts: 16-bit samples, every channel.
std::uint64_t BlockAlign(int channels) { return 2 * static_cast<std::uint64_t>(channels); }

// libsndfile's virtual I/O over bytes that the stream shares.
struct TMemorySource {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) {
  return static_cast<sf_count_t>(static_cast<TMemorySource*>(user)->bytes->size());
}

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<TMemorySource*>(user);
  const auto size = static_cast<sf_count_t>(m->bytes->size());
  sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? size : 0;
  const sf_count_t to = base + offset;
  if (to < 0) return -1;
  m->pos = to;  // past the end is allowed, as for a file; reads there give nothing
  return m->pos;
}

sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<TMemorySource*>(user);
  const auto size = static_cast<sf_count_t>(m->bytes->size());
  if (count <= 0 || m->pos >= size) return 0;
  const sf_count_t n = std::min(count, size - m->pos);
  std::memcpy(ptr, m->bytes->data() + m->pos, static_cast<std::size_t>(n));
  m->pos += n;
  return n;
}

sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemTell(void* user) { return static_cast<TMemorySource*>(user)->pos; }

}  // namespace

// One stream. Everything in it is guarded by its mutex, which is recursive because a sync runs
// with the mutex held and may move the position of its own stream.
class TAudioEngine::TStream {
 public:
  struct TSync {
    TAudioHandle handle;
    std::uint64_t frame;
    TSyncProc proc;
    void* user;
  };

  ~TStream() {
    if (file) Audio().Close(file);
  }

  // Opens the decoder over the source set before; the code of the failure, or aeOk.
  int Open(const std::string& fileName) {
    SF_INFO info{};
    const TAudioLibraries& audio = Audio();
    if (!audio.Ok()) return aeDriver;
    if (memory.bytes) {
      SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
      file = audio.OpenVirtual(&io, SFM_READ, &info, &memory);
    } else {
      file = audio.Open(fileName.c_str(), SFM_READ, &info);
    }
    if (!file) return audio.Error(nullptr) == SF_ERR_SYSTEM ? aeFileOpen : aeFormat;
    if (info.channels < 1 || info.samplerate < 1) return aeFormat;
    channels = info.channels;
    rate = info.samplerate;
    lengthFrames = info.frames > 0 ? static_cast<std::uint64_t>(info.frames) : 0;
    chunkFrames = std::max<std::size_t>(64, 8192 / static_cast<std::size_t>(channels));
    buffer.resize(chunkFrames * static_cast<std::size_t>(channels));
    if (!decodeOnly) Prime();
    return aeOk;
  }

  std::uint64_t Align() const { return BlockAlign(channels); }

  // The next decoded frame as a stereo pair; false when the decoder has no more.
  bool ReadFrame(float out[2]) {
    if (bufferIndex == bufferFrames) {
      const sf_count_t got =
          Audio().ReadFloat(file, buffer.data(), static_cast<sf_count_t>(chunkFrames));
      if (got <= 0) return false;
      bufferFrames = static_cast<std::size_t>(got);
      bufferIndex = 0;
    }
    const float* f = buffer.data() + bufferIndex * static_cast<std::size_t>(channels);
    out[0] = f[0];
    out[1] = channels > 1 ? f[1] : f[0];
    ++bufferIndex;
    return true;
  }

  // A played stream interpolates between the frame at the position and the one after it.
  void Prime() {
    fraction = 0;
    if (!ReadFrame(current)) {
      ReachEnd();
      return;
    }
    nextValid = ReadFrame(next);
    if (!nextValid) std::copy(current, current + 2, next);
  }

  bool Seek(std::uint64_t frame) {
    if (Audio().Seek(file, static_cast<sf_count_t>(frame), SEEK_SET) < 0) return false;
    bufferFrames = bufferIndex = 0;
    position = frame;
    ended = false;
    if (!decodeOnly) Prime();
    return true;
  }

  // The decoder ran out here: this is the real length, whatever the source claimed.
  void ReachEnd() {
    ended = true;
    lengthFrames = position;
  }

  // Runs the syncs set at this position, or at or past the end when the stream has ended.
  void RunSyncs(std::uint64_t frame, bool atEnd) {
    for (std::size_t i = 0; i < syncs.size(); ++i) {
      const TSync s = syncs[i];  // a sync may add syncs
      if (atEnd ? s.frame >= frame : s.frame == frame) s.proc(s.handle, handle, 0, s.user);
    }
  }

  // Adds this stream to a stereo buffer at the output rate; step = source frames per output frame.
  void MixInto(float* out, std::size_t frames, double step) {
    for (std::size_t i = 0; i < frames; ++i) {
      if (playing && ended) {
        // The end syncs may move the position, and playback then goes on from there.
        RunSyncs(position, true);
        if (ended) playing = false;
      }
      if (!playing) return;
      out[2 * i] += current[0] + (next[0] - current[0]) * static_cast<float>(fraction);
      out[2 * i + 1] += current[1] + (next[1] - current[1]) * static_cast<float>(fraction);
      fraction += step;
      while (fraction >= 1.0 && playing && !ended) {
        fraction -= 1.0;
        ++position;
        if (!nextValid) {
          ReachEnd();
          break;
        }
        std::copy(next, next + 2, current);
        nextValid = ReadFrame(next);
        if (!nextValid) std::copy(current, current + 2, next);
        RunSyncs(position, false);
      }
    }
  }

  std::recursive_mutex mutex;
  TAudioHandle handle = 0;
  TMemorySource memory;
  SNDFILE* file = nullptr;
  bool decodeOnly = false;
  int channels = 0;
  int rate = 0;
  std::uint64_t sourceSize = 0;
  std::uint64_t lengthFrames = 0;
  std::uint64_t position = 0;  // frames
  bool ended = false;
  bool playing = false;
  std::vector<TSync> syncs;

 private:
  std::vector<float> buffer;
  std::size_t chunkFrames = 0, bufferFrames = 0, bufferIndex = 0;
  float current[2] = {0, 0};
  float next[2] = {0, 0};
  bool nextValid = false;
  double fraction = 0;
};

TAudioEngine::TAudioEngine() = default;

TAudioEngine::~TAudioEngine() {
  if (initialised_) Free();
}

std::uint32_t TAudioEngine::GetVersion() {
  const TAudioLibraries& audio = Audio();
  if (!audio.Ok()) return 0;
  SDL_version sdl;
  audio.GetVersion(&sdl);
  if (sdl.major != 2) return 0;
  int major = 0, minor = 0;
  // "libsndfile-1.2.0"; MP3 came with 1.1.
  if (std::sscanf(audio.VersionString(), "libsndfile-%d.%d", &major, &minor) != 2) return 0;
  if (major < 1 || (major == 1 && minor < 1)) return 0;
  return kVersion;
}

std::string TAudioEngine::LibraryVersions() {
  const TAudioLibraries& audio = Audio();
  if (!audio.Ok()) return "not loaded: " + audio.Missing;
  SDL_version sdl;
  audio.GetVersion(&sdl);
  std::string sndfile = audio.VersionString();
  if (sndfile.starts_with("libsndfile-")) sndfile.replace(0, 11, "libsndfile ");
  return "SDL " + std::to_string(sdl.major) + "." + std::to_string(sdl.minor) + "." +
         std::to_string(sdl.patch) + ", " + sndfile;
}

void TAudioEngine::SetLastError(int code) const {
  const std::lock_guard lock(errorsMutex_);
  if (code == aeOk) lastErrors_.erase(std::this_thread::get_id());
  else lastErrors_[std::this_thread::get_id()] = code;
}

template <typename T>
T TAudioEngine::Fail(int code, T result) const {
  SetLastError(code);
  return result;
}

template <typename T>
T TAudioEngine::Ok(T result) const {
  SetLastError(aeOk);
  return result;
}

int TAudioEngine::ErrorGetCode() const {
  const std::lock_guard lock(errorsMutex_);
  const auto it = lastErrors_.find(std::this_thread::get_id());
  return it == lastErrors_.end() ? aeOk : it->second;
}

bool TAudioEngine::Init(int device, std::uint32_t freq, std::uint32_t flags) {
  (void)flags;
  if (initialised_) return Fail(aeAlready, false);
  if (device < kDefaultDevice) return Fail(aeDevice, false);
  outputRate_ = freq > 0 ? freq : 44100;
  if (device == kNoDevice) {
    initialised_ = true;
    return Ok(true);
  }
  // The audio subsystem brings up SDL's events, which would take SIGINT and SIGTERM for a quit
  // event nobody reads: the program would then ignore both. The signals stay the process's.
  const TAudioLibraries& audio = Audio();
  if (!audio.Ok()) return Fail(aeDriver, false);
  audio.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (audio.InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(aeDriver, false);
  std::lock_guard lock(deviceMutex_);
  deviceName_.clear();
  if (device > 0) {
    const char* name = audio.GetAudioDeviceName(device - 1, 0);
    if (!name) {
      audio.QuitSubSystem(SDL_INIT_AUDIO);
      return Fail(aeDevice, false);
    }
    deviceName_ = name;
  }
  // Opened once to know it works; it sleeps until something plays.
  if (!OpenDevice()) {
    audio.QuitSubSystem(SDL_INIT_AUDIO);
    return Fail(aeDriver, false);
  }
  CloseDevice();
  usesDevice_ = true;
  sdlAudio_ = true;
  initialised_ = true;
  return Ok(true);
}

bool TAudioEngine::OpenDevice() {
  if (device_ != 0) return true;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(outputRate_.load());
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = DeviceCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to the device, so the mixer always works in this format.
  device_ = Audio().OpenAudioDevice(deviceName_.empty() ? nullptr : deviceName_.c_str(), 0, &want,
                                    &have, 0);
  if (device_ == 0) return false;
  Audio().PauseAudioDevice(device_, 0);
  return true;
}

void TAudioEngine::CloseDevice() {
  if (device_ == 0) return;
  // Waits for a running callback, so no mixing happens past this line.
  Audio().CloseAudioDevice(device_);
  device_ = 0;
  deviceThread_ = std::thread::id();
}

bool TAudioEngine::AnyPlaying() const {
  std::vector<std::shared_ptr<TStream>> streams;
  {
    std::lock_guard lock(streamsMutex_);
    for (const auto& [handle, stream] : streams_) streams.push_back(stream);
  }
  for (const auto& stream : streams) {
    std::lock_guard lock(stream->mutex);
    if (stream->playing) return true;
  }
  return false;
}

bool TAudioEngine::WakeDevice() {
  // The device's own thread runs only while the device is open; closing waits for it.
  if (OnDeviceThread()) return true;
  std::lock_guard lock(deviceMutex_);
  if (!usesDevice_ || paused_ || !AnyPlaying()) return true;
  return OpenDevice();
}

void TAudioEngine::ReleaseIdleDevice() {
  if (OnDeviceThread()) return;
  std::lock_guard lock(deviceMutex_);
  if (device_ != 0 && (paused_ || !AnyPlaying())) CloseDevice();
}

bool TAudioEngine::DeviceOpen() const {
  std::lock_guard lock(deviceMutex_);
  return device_ != 0;
}

bool TAudioEngine::Free() {
  if (!initialised_) return Fail(aeInit, false);
  {
    std::lock_guard lock(deviceMutex_);
    CloseDevice();
    usesDevice_ = false;
  }
  if (sdlAudio_) {
    Audio().QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudio_ = false;
  }
  std::map<TAudioHandle, std::shared_ptr<TStream>> streams;
  {
    std::lock_guard lock(streamsMutex_);
    streams.swap(streams_);
  }
  // A scan thread may still be inside a call on one of them; it keeps its own reference.
  streams.clear();
  paused_ = false;
  initialised_ = false;
  return Ok(true);
}

std::shared_ptr<TAudioEngine::TStream> TAudioEngine::Find(TAudioHandle handle) const {
  std::lock_guard lock(streamsMutex_);
  auto it = streams_.find(handle);
  return it == streams_.end() ? nullptr : it->second;
}

TAudioHandle TAudioEngine::AddStream(std::shared_ptr<TStream> stream) {
  std::lock_guard lock(streamsMutex_);
  TAudioHandle handle = nextHandle_++;
  if (nextHandle_ == 0) nextHandle_ = 1;
  stream->handle = handle;
  streams_.emplace(handle, std::move(stream));
  return handle;
}

TAudioHandle TAudioEngine::StreamCreateFile(const std::string& fileName, std::uint32_t flags) {
  if (!initialised_) return Fail(aeInit, TAudioHandle{0});
  // Only plain files: a folder would be refused late, and a pipe would block the window.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return Fail(aeFileOpen, TAudioHandle{0});
  const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
  if (ec) return Fail(aeFileOpen, TAudioHandle{0});
  auto stream = std::make_shared<TStream>();
  stream->decodeOnly = (flags & kStreamDecode) != 0;
  stream->sourceSize = size;
  if (int code = stream->Open(fileName); code != aeOk) return Fail(code, TAudioHandle{0});
  return Ok(AddStream(std::move(stream)));
}

TAudioHandle TAudioEngine::StreamCreateMemory(
    std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::uint32_t flags) {
  if (!initialised_) return Fail(aeInit, TAudioHandle{0});
  if (!bytes) return Fail(aeFormat, TAudioHandle{0});
  auto stream = std::make_shared<TStream>();
  stream->decodeOnly = (flags & kStreamDecode) != 0;
  stream->sourceSize = bytes->size();
  stream->memory.bytes = std::move(bytes);
  if (int code = stream->Open({}); code != aeOk) return Fail(code, TAudioHandle{0});
  return Ok(AddStream(std::move(stream)));
}

bool TAudioEngine::StreamFree(TAudioHandle handle) {
  std::shared_ptr<TStream> stream;
  {
    std::lock_guard lock(streamsMutex_);
    auto it = streams_.find(handle);
    if (it == streams_.end()) return Fail(aeHandle, false);
    stream = std::move(it->second);
    streams_.erase(it);
  }
  // Waits for a mixer pass that is inside this stream, so none of its syncs runs after this.
  {
    std::lock_guard lock(stream->mutex);
    stream->playing = false;
  }
  ReleaseIdleDevice();
  return Ok(true);
}

std::uint64_t TAudioEngine::StreamGetFileSize(TAudioHandle handle) const {
  auto s = Find(handle);
  if (!s) return Fail(aeHandle, kNoPosition);
  std::lock_guard lock(s->mutex);
  return Ok(s->sourceSize);
}

bool TAudioEngine::ChannelPlay(TAudioHandle handle, bool restart) {
  auto s = Find(handle);
  if (!s) return Fail(aeHandle, false);
  {
    std::lock_guard lock(s->mutex);
    if (s->decodeOnly) return Fail(aeNotAvail, false);
    if ((restart || s->ended) && !s->Seek(0)) return Fail(aePosition, false);
    s->playing = true;
  }
  if (!WakeDevice()) {
    std::lock_guard lock(s->mutex);
    s->playing = false;
    return Fail(aeStart, false);
  }
  return Ok(true);
}

bool TAudioEngine::ChannelStop(TAudioHandle handle) {
  auto s = Find(handle);
  if (!s) return Fail(aeHandle, false);
  {
    std::lock_guard lock(s->mutex);
    s->playing = false;
  }
  ReleaseIdleDevice();
  return Ok(true);
}

int TAudioEngine::ChannelIsActive(TAudioHandle handle) const {
  auto s = Find(handle);
  if (!s) return Fail(aeHandle, static_cast<int>(acStopped));
  std::lock_guard lock(s->mutex);
  if (s->decodeOnly)
    return Ok(static_cast<int>(!s->ended && s->position < s->lengthFrames ? acPlaying : acStopped));
  return Ok(static_cast<int>(s->playing ? acPlaying : acStopped));
}

bool TAudioEngine::ChannelSetPosition(TAudioHandle handle, std::uint64_t position) {
  auto s = Find(handle);
  if (!s) return Fail(aeHandle, false);
  std::lock_guard lock(s->mutex);
  const std::uint64_t frame = position / s->Align();
  if (frame > s->lengthFrames) return Fail(aePosition, false);
  if (!s->Seek(frame)) return Fail(aePosition, false);
  return Ok(true);
}

std::uint64_t TAudioEngine::ChannelGetPosition(TAudioHandle handle) const {
  auto s = Find(handle);
  if (!s) return Fail(aeHandle, kNoPosition);
  std::lock_guard lock(s->mutex);
  return Ok(s->position * s->Align());
}

std::uint64_t TAudioEngine::ChannelGetLength(TAudioHandle handle) const {
  auto s = Find(handle);
  if (!s) return Fail(aeHandle, kNoPosition);
  std::lock_guard lock(s->mutex);
  return Ok(s->lengthFrames * s->Align());
}

double TAudioEngine::ChannelBytes2Seconds(TAudioHandle handle, std::uint64_t bytes) const {
  auto s = Find(handle);
  if (!s) return Fail(aeHandle, -1.0);
  std::lock_guard lock(s->mutex);
  return Ok(static_cast<double>(bytes) /
            (static_cast<double>(s->rate) * static_cast<double>(s->Align())));
}

std::uint64_t TAudioEngine::ChannelSeconds2Bytes(TAudioHandle handle, double seconds) const {
  auto s = Find(handle);
  if (!s) return Fail(aeHandle, kNoPosition);
  std::lock_guard lock(s->mutex);
  const double frames = std::floor(seconds * s->rate);
  if (!(frames > 0)) return Ok(std::uint64_t{0});
  if (frames >= 1e18) return Fail(aePosition, kNoPosition);
  return Ok(static_cast<std::uint64_t>(frames) * s->Align());
}

std::uint32_t TAudioEngine::ChannelGetLevel(TAudioHandle handle) {
  auto s = Find(handle);
  if (!s) return Fail(aeHandle, std::uint32_t{0});
  std::lock_guard lock(s->mutex);
  if (!s->decodeOnly) return Fail(aeNotAvail, std::uint32_t{0});
  // 20 ms of frames.
  const auto stretch = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(s->rate) / 50);
  float peak[2] = {0, 0};
  for (std::uint64_t i = 0; i < stretch && !s->ended && s->position < s->lengthFrames; ++i) {
    float f[2];
    if (!s->ReadFrame(f)) {
      s->ReachEnd();
      break;
    }
    ++s->position;
    peak[0] = std::max(peak[0], std::fabs(f[0]));
    peak[1] = std::max(peak[1], std::fabs(f[1]));
  }
  const auto level = [](float p) {
    return static_cast<std::uint32_t>(std::min(32768.0f, std::round(p * 32768.0f)));
  };
  return Ok(level(peak[0]) | (level(peak[1]) << 16));
}

TAudioHandle TAudioEngine::ChannelSetSync(TAudioHandle handle, std::uint64_t position,
                                          TSyncProc proc, void* user) {
  if (!proc) return Fail(aeNotAvail, TAudioHandle{0});
  auto s = Find(handle);
  if (!s) return Fail(aeHandle, TAudioHandle{0});
  TAudioHandle sync;
  {
    std::lock_guard lock(streamsMutex_);
    sync = nextHandle_++;
    if (nextHandle_ == 0) nextHandle_ = 1;
  }
  std::lock_guard lock(s->mutex);
  s->syncs.push_back({sync, position / s->Align(), proc, user});
  return Ok(sync);
}

bool TAudioEngine::Pause() {
  if (!initialised_) return Fail(aeInit, false);
  paused_ = true;
  ReleaseIdleDevice();
  return Ok(true);
}

bool TAudioEngine::Start() {
  if (!initialised_) return Fail(aeInit, false);
  paused_ = false;
  if (!WakeDevice()) return Fail(aeStart, false);
  return Ok(true);
}

void TAudioEngine::Mix(float* out, std::size_t frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  if (paused_) return;
  std::lock_guard mix(mixMutex_);
  {
    std::lock_guard lock(streamsMutex_);
    for (const auto& [handle, stream] : streams_)
      if (!stream->decodeOnly) mixList_.push_back(stream);
  }
  const double rate = outputRate_.load();
  for (const auto& stream : mixList_) {
    std::lock_guard lock(stream->mutex);
    if (stream->playing) stream->MixInto(out, frames, stream->rate / rate);
  }
  mixList_.clear();
  for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void TAudioEngine::DeviceCallback(void* user, std::uint8_t* out, int bytes) {
  auto* engine = static_cast<TAudioEngine*>(user);
  engine->deviceThread_ = std::this_thread::get_id();
  engine->Mix(reinterpret_cast<float*>(out), static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
}

}  // namespace dravik
