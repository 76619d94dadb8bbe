// The audio engine with no device: the tests pull the mixer themselves, so every position and
// sample is exact. A few tests play through SDL's silent driver in real time.
#include <gtest/gtest.h>

#include <link.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>

#include "AudioTestSupport.h"
#include "sound/AudioEngine.h"

namespace dravik {
namespace {

using test::PcmBytes;
using test::Sine;
using test::TempDir;
using test::WavFile;

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Whether a library whose file name holds `name` is loaded in this process.
bool Loaded(const char* name) {
  struct TFind {
    const char* name;
    bool found = false;
  } find{name};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* f = static_cast<TFind*>(data);
        if (info->dlpi_name &&
            std::string_view(info->dlpi_name).find(f->name) != std::string_view::npos)
          f->found = true;
        return 0;
      },
      &find);
  return find.found;
}

// Taken before main, as the program starts.
const bool kSdlAtStart = Loaded("libSDL2"), kSndfileAtStart = Loaded("libsndfile");

Bytes Share(std::vector<std::uint8_t> b) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(b));
}

class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine.Init(TAudioEngine::kNoDevice, 44100, 0)); }

  std::vector<float> Pull(std::size_t frames) {
    std::vector<float> out(2 * frames);
    engine.Mix(out.data(), frames);
    return out;
  }

  TAudioEngine engine;
};

TEST_F(AudioEngineTest, PlaysMonoPcmOnBothSidesAtTheOutputRate) {
  std::vector<std::int16_t> ramp;
  for (int i = 0; i < 1000; ++i) ramp.push_back(static_cast<std::int16_t>(i * 30 - 15000));
  ramp[10] = -32768;
  const TAudioHandle h = engine.StreamCreateMemory(Share(WavFile(ramp, 44100, 1)), 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(engine.ChannelGetLength(h), 2000u);
  EXPECT_EQ(engine.StreamGetFileSize(h), 2044u);
  EXPECT_EQ(engine.ChannelIsActive(h), acStopped);
  ASSERT_TRUE(engine.ChannelPlay(h, false));

  const auto out = Pull(100);
  for (int i = 0; i < 100; ++i) {
    ASSERT_FLOAT_EQ(out[2 * i], ramp[i] / 32768.0f) << i;
    ASSERT_FLOAT_EQ(out[2 * i + 1], ramp[i] / 32768.0f) << i;
  }
  EXPECT_EQ(engine.ChannelGetPosition(h), 200u);
}

TEST_F(AudioEngineTest, ResamplesByTheRatioOfRates) {
  const TAudioHandle h =
      engine.StreamCreateMemory(Share(WavFile(Sine(22050, 22050, 2), 22050, 2)), 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(engine.ChannelGetLength(h), 88200u);
  EXPECT_DOUBLE_EQ(engine.ChannelBytes2Seconds(h, 88200), 1.0);
  EXPECT_EQ(engine.ChannelSeconds2Bytes(h, 0.02), 1764u);
  EXPECT_EQ(engine.ChannelSeconds2Bytes(h, 0.5), 44100u);
  engine.ChannelPlay(h, false);
  Pull(4410);
  EXPECT_EQ(engine.ChannelGetPosition(h), 2205u * 4);
}

TEST_F(AudioEngineTest, PositionsAlignToFramesAndStayInsideTheSound) {
  const TAudioHandle h = engine.StreamCreateMemory(Share(WavFile(Sine(1000, 8000, 2), 8000, 2)), 0);
  ASSERT_NE(h, 0u);
  struct Case {
    std::uint64_t to;
    bool accepted;
    std::uint64_t at;
  };
  const Case cases[] = {{403, true, 400},
                        {4000, true, 4000},
                        {4004, false, 4000},
                        {0, true, 0},
                        {~std::uint64_t{0} - 3, false, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(engine.ChannelSetPosition(h, c.to), c.accepted) << c.to;
    if (!c.accepted) {
      EXPECT_EQ(engine.ErrorGetCode(), aePosition);
    }
    EXPECT_EQ(engine.ChannelGetPosition(h), c.at) << c.to;
  }
}

TEST_F(AudioEngineTest, EndSyncMayLoopAndPlayAfterTheEndStartsAgain) {
  // 100 frames at the output rate: each pulled frame is one frame of the sound.
  const TAudioHandle h = engine.StreamCreateMemory(Share(WavFile(Sine(100, 44100), 44100, 1)), 0);
  ASSERT_NE(h, 0u);
  struct Loops {
    TAudioEngine* engine;
    int left;
    int calls = 0;
  } loops{&engine, 1};
  const auto proc = [](TAudioHandle, TAudioHandle channel, std::uint32_t, void* user) {
    auto* l = static_cast<Loops*>(user);
    ++l->calls;
    if (l->left-- > 0) l->engine->ChannelSetPosition(channel, 0);
  };
  ASSERT_NE(engine.ChannelSetSync(h, engine.ChannelGetLength(h), proc, &loops), 0u);
  engine.ChannelPlay(h, false);

  const auto out = Pull(300);
  EXPECT_EQ(loops.calls, 2);
  // Once looped, the sound runs twice without a gap and then stops.
  EXPECT_FLOAT_EQ(out[2 * 101], out[2 * 1]);
  EXPECT_NE(out[2 * 101], 0.0f);
  for (std::size_t i = 200; i < 300; ++i) ASSERT_EQ(out[2 * i], 0.0f) << i;
  EXPECT_EQ(engine.ChannelIsActive(h), acStopped);
  EXPECT_EQ(engine.ChannelGetPosition(h), 200u);

  engine.ChannelPlay(h, false);
  Pull(10);
  EXPECT_EQ(engine.ChannelGetPosition(h), 20u);
}

TEST_F(AudioEngineTest, PauseHoldsEveryPosition) {
  const TAudioHandle h = engine.StreamCreateMemory(Share(WavFile(Sine(1000, 44100), 44100, 1)), 0);
  engine.ChannelPlay(h, false);
  Pull(10);
  engine.Pause();
  const auto out = Pull(50);
  for (float v : out) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(engine.ChannelGetPosition(h), 20u);
  engine.Start();
  Pull(10);
  EXPECT_EQ(engine.ChannelGetPosition(h), 40u);
}

TEST_F(AudioEngineTest, LevelsOfADecodeStreamCome20msAtATime) {
  // Stereo at 8000 Hz: 160 frames per 20 ms. The second stretch holds a full-scale left sample.
  std::vector<std::int16_t> s(2 * 400, 0);
  for (int i = 0; i < 160; ++i) s[2 * i] = 1000, s[2 * i + 1] = -2000;
  s[2 * 200] = -32768;
  s[2 * 200 + 1] = 32767;
  const TAudioHandle h = engine.StreamCreateMemory(Share(WavFile(s, 8000, 2)), kStreamDecode);
  ASSERT_NE(h, 0u);
  EXPECT_FALSE(engine.ChannelPlay(h, false));
  EXPECT_EQ(engine.ChannelGetLevel(h), 1000u | (2000u << 16));
  EXPECT_EQ(engine.ChannelGetPosition(h), 640u);
  EXPECT_EQ(engine.ChannelGetLevel(h), 32768u | (32767u << 16));
  EXPECT_EQ(engine.ChannelIsActive(h), acPlaying);
  EXPECT_EQ(engine.ChannelGetLevel(h), 0u);  // the last 80 frames are silent
  EXPECT_EQ(engine.ChannelGetPosition(h), 1600u);
  EXPECT_EQ(engine.ChannelIsActive(h), acStopped);
  EXPECT_EQ(engine.ChannelGetLevel(h), 0u);  // past the end, not an error value

  // Mono gives its level on both sides.
  const TAudioHandle m = engine.StreamCreateMemory(
      Share(WavFile(std::vector<std::int16_t>(100, -16384), 8000, 1)), kStreamDecode);
  EXPECT_EQ(engine.ChannelGetLevel(m), 16384u | (16384u << 16));
}

TEST_F(AudioEngineTest, FailuresLeaveTheirCode) {
  TempDir dir;
  EXPECT_EQ(engine.StreamCreateMemory(Share({1, 2, 3, 4, 5, 6, 7, 8}), 0), 0u);
  EXPECT_EQ(engine.ErrorGetCode(), aeFormat);
  EXPECT_EQ(engine.StreamCreateFile(dir.File("missing.wav"), 0), 0u);
  EXPECT_EQ(engine.ErrorGetCode(), aeFileOpen);
  EXPECT_EQ(engine.StreamCreateFile(dir.Path().string(), 0), 0u);  // a folder
  EXPECT_EQ(engine.ErrorGetCode(), aeFileOpen);
  EXPECT_FALSE(engine.ChannelPlay(12345, false));
  EXPECT_EQ(engine.ErrorGetCode(), aeHandle);
  EXPECT_EQ(engine.ChannelGetPosition(12345), kNoPosition);
  EXPECT_FALSE(engine.Init(TAudioEngine::kNoDevice, 44100, 0));
  EXPECT_EQ(engine.ErrorGetCode(), aeAlready);

  const TAudioHandle h = engine.StreamCreateMemory(Share(WavFile(Sine(10, 8000), 8000, 1)), 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(engine.ErrorGetCode(), aeOk);
  EXPECT_TRUE(engine.StreamFree(h));
  EXPECT_FALSE(engine.StreamFree(h));

  TAudioEngine idle;
  EXPECT_EQ(idle.StreamCreateMemory(Share(WavFile(Sine(10, 8000), 8000, 1)), 0), 0u);
  EXPECT_EQ(idle.ErrorGetCode(), aeInit);
}

// A code belongs to the thread that made the call and to the engine it called: a scan failing or
// succeeding on its own thread leaves the window's thread its own code.
TEST_F(AudioEngineTest, FailureCodesStayWithTheirThreadAndEngine) {
  TempDir dir;
  const TAudioHandle h = engine.StreamCreateMemory(Share(WavFile(Sine(10, 8000), 8000, 1)), 0);
  ASSERT_NE(h, 0u);
  EXPECT_FALSE(engine.ChannelPlay(12345, false));
  int before = -1, failed = -1;
  std::thread([&] {
    before = engine.ErrorGetCode();
    engine.StreamCreateFile(dir.File("missing.wav"), 0);
    failed = engine.ErrorGetCode();
  }).join();
  EXPECT_EQ(before, aeOk);
  EXPECT_EQ(failed, aeFileOpen);
  EXPECT_EQ(engine.ErrorGetCode(), aeHandle);
  std::thread([&] { engine.ChannelStop(h); }).join();
  EXPECT_EQ(engine.ErrorGetCode(), aeHandle);

  TAudioEngine other;
  EXPECT_EQ(other.ErrorGetCode(), aeOk);
}

// The bytes a stream reads from stay alive while it reads them, whoever else lets go of them.
TEST_F(AudioEngineTest, MemoryStreamsShareTheirBytes) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(WavFile(Sine(500, 8000), 8000, 1));
  const TAudioHandle h = engine.StreamCreateMemory(bytes, kStreamDecode);
  bytes.reset();
  EXPECT_EQ(engine.ChannelGetLevel(h), 16384u | (16384u << 16));
}

TEST_F(AudioEngineTest, EncodedFilesHaveTheirLengthAndRate) {
  TempDir dir;
  for (const char* kind : {"ogg", "mp3"}) {
    SCOPED_TRACE(kind);
    const std::string file = test::EncodedSine(dir, kind);
    const TAudioHandle h = engine.StreamCreateFile(file, 0);
    ASSERT_NE(h, 0u) << engine.ErrorGetCode();
    EXPECT_EQ(engine.ChannelGetLength(h), 44100u);
    EXPECT_DOUBLE_EQ(engine.ChannelBytes2Seconds(h, engine.ChannelGetLength(h)), 1.0);
    EXPECT_EQ(engine.ChannelSeconds2Bytes(h, 1.0), 44100u);
    EXPECT_EQ(engine.StreamGetFileSize(h), std::filesystem::file_size(file));
    // From memory the same, which is how the samples of a bank play.
    const TAudioHandle m =
        engine.StreamCreateMemory(Share(test::ReadFileBytes(file)), kStreamDecode);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(engine.ChannelGetLength(m), 44100u);
    std::uint32_t peak = 0;
    while (engine.ChannelIsActive(m) == acPlaying)
      peak = std::max(peak, engine.ChannelGetLevel(m) & 0xFFFF);
    EXPECT_NEAR(peak, 16384, 1500);  // a lossy copy of a half-scale sine
    EXPECT_EQ(engine.ChannelGetPosition(m), 44100u);
  }
}

// Without a length tag the decoder only estimates an MP3's length; the end is where the data
// ends, and the end sync runs there.
TEST_F(AudioEngineTest, AnUntaggedMp3EndsWhereItsDataEnds) {
  TempDir dir;
  const auto bytes = Share(test::ReadFileBytes(test::EncodedSine(dir, "untagged.mp3")));
  const TAudioHandle h = engine.StreamCreateMemory(bytes, 0);
  ASSERT_NE(h, 0u) << engine.ErrorGetCode();
  const std::uint64_t estimate = engine.ChannelGetLength(h);
  EXPECT_NEAR(static_cast<double>(estimate), 44100, 8000);
  int ends = 0;
  engine.ChannelSetSync(
      h, estimate,
      [](TAudioHandle, TAudioHandle, std::uint32_t, void* user) { ++*static_cast<int*>(user); },
      &ends);
  engine.ChannelPlay(h, false);
  for (int i = 0; i < 200 && engine.ChannelIsActive(h) == acPlaying; ++i) Pull(1024);
  EXPECT_EQ(engine.ChannelIsActive(h), acStopped);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(engine.ChannelGetLength(h), engine.ChannelGetPosition(h));
}

TEST(AudioEngineDevice, PlaysThroughTheDeviceInRealTime) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TAudioEngine engine;
  ASSERT_TRUE(engine.Init(TAudioEngine::kDefaultDevice, 44100, 0)) << engine.ErrorGetCode();
  // 0.1 s, so the device's own thread must have pulled it to its end well within the limit.
  const TAudioHandle h = engine.StreamCreateMemory(Share(WavFile(Sine(4410, 44100), 44100, 1)), 0);
  ASSERT_NE(h, 0u);
  std::atomic<int> ends{0};
  engine.ChannelSetSync(
      h, engine.ChannelGetLength(h),
      [](TAudioHandle, TAudioHandle, std::uint32_t, void* user) {
        ++*static_cast<std::atomic<int>*>(user);
      },
      &ends);
  ASSERT_TRUE(engine.ChannelPlay(h, false));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (engine.ChannelIsActive(h) == acPlaying && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(engine.ChannelIsActive(h), acStopped);
  EXPECT_EQ(engine.ChannelGetPosition(h), 8820u);
  EXPECT_EQ(ends.load(), 1);
  EXPECT_TRUE(engine.StreamFree(h));
  EXPECT_TRUE(engine.Free());
}

std::size_t ThreadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// The device, and its thread, run only while something plays: playing opens it and the sound is
// heard from its start; pausing or stopping closes it, resuming opens it again; a sound that ends
// by itself leaves the closing to ReleaseIdleDevice.
TEST(AudioEngineDevice, RunsOnlyWhileSomethingPlays) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TAudioEngine engine;
  const std::size_t threads = ThreadCount();
  ASSERT_TRUE(engine.Init(TAudioEngine::kDefaultDevice, 44100, 0)) << engine.ErrorGetCode();
  EXPECT_FALSE(engine.DeviceOpen());
  EXPECT_EQ(ThreadCount(), threads);
  const TAudioHandle h = engine.StreamCreateMemory(Share(WavFile(Sine(4410, 44100), 44100, 1)), 0);
  ASSERT_NE(h, 0u);
  engine.ReleaseIdleDevice();
  EXPECT_FALSE(engine.DeviceOpen());

  ASSERT_TRUE(engine.ChannelPlay(h, false));
  EXPECT_TRUE(engine.DeviceOpen());
  EXPECT_TRUE(engine.Pause());
  EXPECT_FALSE(engine.DeviceOpen());
  const std::uint64_t held = engine.ChannelGetPosition(h);
  EXPECT_TRUE(engine.Start());
  EXPECT_TRUE(engine.DeviceOpen());
  EXPECT_TRUE(engine.ChannelStop(h));
  EXPECT_FALSE(engine.DeviceOpen());
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_GE(engine.ChannelGetPosition(h), held);

  // From the start to the end, every frame of it pulled through the device.
  ASSERT_TRUE(engine.ChannelPlay(h, true));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (engine.ChannelIsActive(h) == acPlaying && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(engine.ChannelGetPosition(h), 8820u);
  EXPECT_TRUE(engine.DeviceOpen());
  engine.ReleaseIdleDevice();
  EXPECT_FALSE(engine.DeviceOpen());
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_TRUE(engine.Free());
}

// Opening the device leaves the signals that end a process to the process.
TEST(AudioEngineDevice, LeavesTheEndingSignalsAlone) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TAudioEngine engine;
  ASSERT_TRUE(engine.Init(TAudioEngine::kDefaultDevice, 44100, 0)) << engine.ErrorGetCode();
  for (int signalNumber : {SIGTERM, SIGINT}) {
    struct sigaction action {};
    ASSERT_EQ(sigaction(signalNumber, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signalNumber;
  }
  EXPECT_TRUE(engine.Free());
}

// A program that uses the engine does not load the audio libraries as it starts, only once sound
// is first asked for.
TEST(AudioEngineDevice, OpensTheLibrariesWhenFirstAsked) {
  EXPECT_FALSE(kSdlAtStart);
  EXPECT_FALSE(kSndfileAtStart);
  EXPECT_NE(TAudioEngine::GetVersion(), 0u);
  EXPECT_TRUE(Loaded("libSDL2"));
  EXPECT_TRUE(Loaded("libsndfile"));
}

// The versions of both libraries, for the message that refuses them.
TEST(AudioEngineDevice, NamesTheLibraryVersions) {
  const std::string versions = TAudioEngine::LibraryVersions();
  EXPECT_TRUE(versions.starts_with("SDL 2.")) << versions;
  EXPECT_NE(versions.find(", libsndfile 1."), std::string::npos) << versions;
}

}  // namespace
}  // namespace dravik
