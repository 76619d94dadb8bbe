// The audio page without widgets: what it shows, plays, scans, draws and saves. The page plays
// into an engine without a device, and the tests pull its mixer.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "AudioTestSupport.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "schema/ClassNode.h"
#include "sound/AudioPage.h"
#include "support/FileSizeLimit.h"

namespace dravik {
namespace {

using test::PcmBytes;
using test::ReadFileBytes;
using test::SampleBlock;
using test::Sine;
using test::TempDir;
using test::WavFile;

// Reads a little-endian 32-bit value; the top byte is widened first so a byte above 127 is not
// shifted into the sign bit of int.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// Little-endian 16-bit read, cut back to 16 bits after the int promotion.
std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Records what the page sends its view: labels keep only the latest text per label, messages and
// error boxes keep every call in order, and the save flags only ever turn on.
class FakeAudioView : public TAudioPageView {
 public:
  std::map<TAudioLabel, std::string> labels;
  std::vector<std::string> messages, errorBoxes;
  bool wavSave = false, mp3Save = false;

  void SetLabel(TAudioLabel label, const std::string& text) override { labels[label] = text; }
  void EnableWavSave() override { wavSave = true; }
  void EnableMp3Save() override { mp3Save = true; }
  void ShowError(const std::string& text) override { messages.push_back(text); }
  void ShowErrorBox(const std::string& text) override { errorBoxes.push_back(text); }
};

class AudioPageTest : public ::testing::Test {
 protected:
  // Each test gets a page whose engine has no device, so sound advances only when Pull runs the
  // mixer; the waveform starts 400 columns wide and 100 high.
  void SetUp() override { ASSERT_TRUE(page.InitAudio(400, 100)); }

  // Plays 16-bit PCM samples the way a SOB sample plays.
  void PlayPcm(const std::vector<std::int16_t>& samples, int rate, int channels) {
    // LoadAndPlaySound describes a block from these fields, so they are set before it; an empty
    // path makes it play the block.
    page.SoundRate = rate;
    page.SoundChannels = channels;
    page.SoundIsMp3 = false;
    page.LoadAndPlaySound({}, SampleBlock(PcmBytes(samples)));
  }

  // Mix fills interleaved stereo, two floats per output frame.
  std::vector<float> Pull(std::size_t frames) {
    std::vector<float> out(2 * frames);
    page.Engine.Mix(out.data(), frames);
    return out;
  }

  // A position in bytes of the sound being played, not in output frames.
  std::uint64_t Position() { return page.Engine.ChannelGetPosition(page.PlayChannel); }

  FakeAudioView view;
  TAudioPage page{view, TAudioEngine::kNoDevice};
};

TEST(WavHeader, OneSecondOf16BitMonoAt22050) {
  const auto h = TWavHeader::Make(44100, 22050, 1);
  const std::vector<std::uint8_t> b(h.begin(), h.end());
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // 44136 is the 44100 data bytes plus 36: the RIFF size counts everything after its own
  // eight-byte header.
  EXPECT_EQ(U32At(b, 4), 44136u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(U32At(b, 16), 16u);
  EXPECT_EQ(U16At(b, 20), 1u);
  EXPECT_EQ(U16At(b, 22), 1u);
  EXPECT_EQ(U32At(b, 24), 22050u);
  // The byte rate is 22050 Hz × 1 channel × 2 bytes.
  EXPECT_EQ(U32At(b, 28), 44100u);
  // The block align is one 16-bit sample per frame.
  EXPECT_EQ(U16At(b, 32), 2u);
  EXPECT_EQ(U16At(b, 34), 16u);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(U32At(b, 40), 44100u);
}

TEST_F(AudioPageTest, ShowsTheFactsOfABlock) {
  PlayPcm(Sine(22050, 22050), 22050, 1);
  EXPECT_EQ(view.labels[TAudioLabel::OggStatus], "Loaded");
  // The size is grouped in thousands with spaces.
  EXPECT_EQ(view.labels[TAudioLabel::OggFileSize], "44 100 byte");
  EXPECT_EQ(view.labels[TAudioLabel::OggTime], "1 sec");
  EXPECT_EQ(view.labels[TAudioLabel::oggrate], "22050 Hz");
  EXPECT_EQ(view.labels[TAudioLabel::oggchan], "Mono");
  EXPECT_EQ(view.labels[TAudioLabel::oggbitrate], "353.3 kbit/s");  // 44100 / 125 + 0.5
  EXPECT_TRUE(view.wavSave);
  EXPECT_FALSE(view.mp3Save);
  EXPECT_TRUE(view.messages.empty());
  EXPECT_EQ(page.Engine.ChannelIsActive(page.PlayChannel), acPlaying);

  // 11025 stereo frames at 22050 Hz are again 44100 bytes, but only half a second.
  PlayPcm(Sine(11025, 22050, 2), 22050, 2);
  EXPECT_EQ(view.labels[TAudioLabel::oggchan], "Stereo");
  EXPECT_EQ(view.labels[TAudioLabel::OggTime], "0.5 sec");
}

TEST_F(AudioPageTest, AnEmptyBlockHasNoBitRate) {
  PlayPcm({}, 22050, 1);
  EXPECT_EQ(view.labels[TAudioLabel::OggStatus], "Loaded");
  // An empty size prints as its pattern's suffix alone, and the bit rate falls back to 0.
  EXPECT_EQ(view.labels[TAudioLabel::OggFileSize], " byte");
  EXPECT_EQ(view.labels[TAudioLabel::OggTime], "0 sec");
  EXPECT_EQ(view.labels[TAudioLabel::oggbitrate], "0 kbit/s");
  // Lets the scan started for the empty sound end inside the test.
  page.WaitForScan();
}

// A block is [Int32 n][n bytes]; one that claims more than it holds is refused before its bytes
// are taken: what the save buttons write stays the last sound's.
TEST_F(AudioPageTest, RefusesBlocksThatClaimMoreThanTheyHold) {
  PlayPcm(Sine(100, 22050), 22050, 1);
  // The stream of the last good sound, compared after the refusals.
  const auto saved = page.SoundStream();
  view = FakeAudioView{};
  auto tooLong = SampleBlock(PcmBytes(Sine(100, 22050)));
  // Raising the count by one makes it claim one byte more than the block holds.
  tooLong[0] += 1;
  std::vector<std::uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2};
  // The third block is shorter than the four-byte count itself.
  for (const auto& block : {tooLong, negative, std::vector<std::uint8_t>{1, 0}}) {
    page.LoadAndPlaySound({}, block);
    EXPECT_EQ(view.labels[TAudioLabel::OggStatus], "Not loaded");
    EXPECT_EQ(page.PlayChannel, 0u);
  }
  // Each refusal adds its own message, so three in all.
  EXPECT_EQ(view.messages, std::vector<std::string>(3, "Can't play file"));
  EXPECT_FALSE(view.wavSave);
  // No refused block replaced the bytes that a save would write.
  EXPECT_EQ(page.SoundStream(), saved);
}

// A sound that cannot be played shows its own rate and channels, and nothing else of the sound
// played before it: neither its size, time and bit rate nor its waveform.
TEST_F(AudioPageTest, ASoundThatCannotBePlayedShowsNothingOfTheLastOne) {
  PlayPcm(Sine(22050, 22050), 22050, 1);
  // The peaks are filled first, so the flat picture later proves they were cleared.
  page.WaitForScan();
  ASSERT_GT(page.PeaksLeft[1].load(), 0);
  ASSERT_EQ(view.labels[TAudioLabel::OggFileSize], "44 100 byte");

  // These values are shown even though the sound fails.
  page.SoundRate = 32000;
  page.SoundChannels = 2;
  page.SoundIsMp3 = true;
  // Nine bytes that the decoder cannot take as MP3.
  page.LoadAndPlaySound({}, SampleBlock({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(view.labels[TAudioLabel::OggStatus], "Not loaded");
  EXPECT_EQ(view.labels[TAudioLabel::oggrate], "32000 Hz");
  EXPECT_EQ(view.labels[TAudioLabel::oggchan], "Stereo");
  for (TAudioLabel label :
       {TAudioLabel::OggFileSize, TAudioLabel::OggTime, TAudioLabel::oggbitrate})
    EXPECT_EQ(view.labels[label], "") << int(label);
  const auto picture = page.TimerPicture(true);
  ASSERT_TRUE(picture.has_value());
  // Y1 equal to Y2 means every column is drawn with no height.
  for (const TWaveLine& line : picture->Lines) EXPECT_EQ(line.Y1, line.Y2) << line.X1;
}

TEST_F(AudioPageTest, ASoundThatCannotBeDecodedIsNotLoaded) {
  page.SoundIsMp3 = true;
  page.LoadAndPlaySound({}, SampleBlock({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(view.labels[TAudioLabel::OggStatus], "Not loaded");
  EXPECT_EQ(view.messages, std::vector<std::string>{"Can't play file"});
  EXPECT_EQ(page.PlayChannel, 0u);
  TempDir dir;
  // A missing file fails the same way and adds a second message.
  page.LoadAndPlaySound(dir.File("gone.ogg"), {});
  EXPECT_EQ(view.messages.size(), 2u);
  // With nothing playing, the controls do nothing.
  page.OggPlayClick();
  page.OggStopClick();
  page.SeekToColumn(3);
  // With no channel there is nothing to draw.
  EXPECT_FALSE(page.TimerPicture(true).has_value());
}

TEST_F(AudioPageTest, BytesPerColumnAreAtLeast20ms) {
  struct Case {
    std::size_t frames;
    int width;
    std::uint64_t want;
  };
  // The floor is 20 ms of the sound: 22050 Hz × 2 bytes × 0.02 s gives 882.
  const Case cases[] = {
      {11025, 400, 882},    // 22050 bytes / 400 = 55, less than 20 ms
      {220500, 400, 1102},  // 10 s: 441000 / 400
      {220500, 0, 882},     // a collapsed paint box
  };
  for (const Case& c : cases) {
    // Sized before playing, so BytesPerColumn is worked out for the new width.
    page.SizeWaveform(c.width, 100);
    PlayPcm(std::vector<std::int16_t>(c.frames, 0), 22050, 1);
    EXPECT_EQ(page.BytesPerColumn, c.want) << c.frames << " " << c.width;
    // There is one peak slot per column, even for a width of 0.
    EXPECT_EQ(page.PeaksLeft.size(), static_cast<std::size_t>(c.width));
  }
}

// Ten columns of 4410 frames, each louder than the one before, the fourth at full scale on the
// left; the right side at half the left. Each column's peak lands one slot to the right.
TEST_F(AudioPageTest, ScanFillsOneSlotPerColumnAndDrawsThem) {
  page.SizeWaveform(10, 100);
  std::vector<std::int16_t> s;
  std::vector<std::uint16_t> left(10);
  for (int c = 0; c < 10; ++c) {
    // 32768 fits the unsigned peak; the sample itself is written as -32768, since +32768 does not
    // fit a 16-bit sample.
    left[c] = static_cast<std::uint16_t>(c == 3 ? 32768 : 1000 * (c + 1));
    for (int i = 0; i < 4410; ++i) {
      const bool peak = i == 2000;
      // Left peaks are negative, so the scan must keep their magnitude.
      s.push_back(static_cast<std::int16_t>(peak ? (c == 3 ? -32768 : -left[c]) : 0));
      s.push_back(static_cast<std::int16_t>(peak ? left[c] / 2 : 0));
    }
  }
  PlayPcm(s, 22050, 2);
  // 44100 stereo frames are 176400 bytes; over 10 columns that is 17640.
  EXPECT_EQ(page.BytesPerColumn, 17640u);
  page.WaitForScan();

  // Slot 0 stays empty because each column's peak is stored one slot to the right.
  EXPECT_EQ(page.PeaksLeft[0].load(), 0);
  EXPECT_EQ(page.PeaksRight[0].load(), 0);
  for (int slot = 1; slot < 10; ++slot) {
    EXPECT_EQ(page.PeaksLeft[slot].load(), left[slot - 1]) << slot;
    EXPECT_EQ(page.PeaksRight[slot].load(), left[slot - 1] / 2) << slot;
  }

  const auto picture = page.TimerPicture(true);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->Width, 10);
  EXPECT_EQ(picture->Background, kWaveBlack);
  ASSERT_EQ(picture->Lines.size(), 21u);  // two per column, then the cursor
  // The full-scale column: a line of full half-height upward, and the right side below.
  EXPECT_EQ(picture->Lines[8].X1, 4);
  EXPECT_EQ(picture->Lines[8].Y1, 50);
  EXPECT_EQ(picture->Lines[8].Y2, 0);
  EXPECT_EQ(picture->Lines[8].Color, kWaveGreen);
  // The right side starts two pixels below the middle and is 25 long, half of the 50 used for full
  // scale.
  EXPECT_EQ(picture->Lines[9].Y1, 52);
  EXPECT_EQ(picture->Lines[9].Y2, 52 + 25);
  // The empty slot 0 draws a line with no length at the middle.
  EXPECT_EQ(picture->Lines[0].Y2, 50);  // slot 0
  EXPECT_EQ(picture->Lines[20].Color, kWaveWhite);
  // Asked with false, the page returns no picture.
  EXPECT_FALSE(page.TimerPicture(false).has_value());
}

TEST_F(AudioPageTest, TheCursorShowsSecondsBesideItsColumn) {
  // 2 s is 88200 bytes; 88200 / 400 is 220, which is raised to the 882 floor.
  PlayPcm(Sine(44100, 22050), 22050, 1);  // 2 s over 400 columns: 220 bytes... at least 882
  ASSERT_EQ(page.BytesPerColumn, 882u);
  struct Case {
    std::uint64_t position;
    int column;
    int textX;
    const char* text;
  };
  // The column is the position / 882 and the seconds are the position / 44100 bytes per second,
  // e.g. 882 × 380 gives 7.60; the text sits 2 pixels right of the column unless the column is
  // past 380.
  const Case cases[] = {
      {0, 0, 2, "0.00"},
      {882 * 100, 100, 102, "2.00"},
      {882 * 380, 380, 382, "7.60"},  // not beyond width - 20
      {882 * 381, 381, 343, "7.62"},  // beyond: moved 40 pixels left
  };
  for (const Case& c : cases) {
    TWavePicture p = page.DrawWaveform();
    // Only the cursor's own line and text are left to check.
    p.Lines.clear();
    // 7 is the text's Y, checked against Texts[0].Y below.
    page.DrawPlayCursor(p, 7, kWaveWhite, c.position);
    ASSERT_EQ(p.Lines.size(), 1u);
    EXPECT_EQ(p.Lines[0].X1, c.column);
    // The cursor line runs the full height of 100.
    EXPECT_EQ(p.Lines[0].Y2, 100);
    ASSERT_EQ(p.Texts.size(), 1u);
    EXPECT_EQ(p.Texts[0].X, c.textX) << c.position;
    EXPECT_EQ(p.Texts[0].Y, 7);
    EXPECT_EQ(p.Texts[0].Text, c.text);
    EXPECT_TRUE(p.Texts[0].Bold);
  }
}

// 400 frames at 8000 Hz last 2205 frames of output at 44100 Hz.
TEST_F(AudioPageTest, LoopRestartsAtTheEndAndUntickingLetsItStop) {
  PlayPcm(Sine(400, 8000, 1, 1000), 8000, 1);
  page.OggLoopChange(true);
  // 2205 output frames cover the whole sound; 441 more is 80 frames, 160 bytes, into a second
  // pass, which is below 200 only if the sound looped.
  Pull(2205 + 441);
  EXPECT_EQ(page.Engine.ChannelIsActive(page.PlayChannel), acPlaying);
  EXPECT_LT(Position(), 200u);
  const auto again = Pull(100);
  EXPECT_NE(again[50], 0.0f);

  // With Loop unticked, the next end stops the sound at 400 frames × 2 bytes = 800.
  page.OggLoopChange(false);
  Pull(2205);
  EXPECT_EQ(page.Engine.ChannelIsActive(page.PlayChannel), acStopped);
  EXPECT_EQ(Position(), 800u);
  for (float v : Pull(100)) ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioPageTest, PlayStopPauseAndSeek) {
  // 882 bytes per column; 882 frames of output at 44100 Hz play 441 frames, 882 bytes.
  PlayPcm(Sine(22050, 22050), 22050, 1);
  Pull(882);
  EXPECT_EQ(Position(), 882u);

  // Column 10 starts at 10 × 882 = 8820.
  page.SeekToColumn(10);
  EXPECT_EQ(Position(), 8820u);
  page.SeekToColumn(60);  // 52920 lies past the end of 44100 bytes
  EXPECT_EQ(Position(), 8820u);

  page.OggPauseClick(true);
  Pull(882);
  EXPECT_EQ(Position(), 8820u);
  page.OggPauseClick(false);
  Pull(882);
  // Playing resumes from the held 8820 and adds 882.
  EXPECT_EQ(Position(), 9702u);

  // Stop rewinds to 0, and pulling then moves nothing.
  page.OggStopClick();
  EXPECT_EQ(page.Engine.ChannelIsActive(page.PlayChannel), acStopped);
  EXPECT_EQ(Position(), 0u);
  Pull(882);
  EXPECT_EQ(Position(), 0u);
  // Play starts again from the stopped position.
  page.OggPlayClick();
  Pull(882);
  EXPECT_EQ(Position(), 882u);
}

TEST_F(AudioPageTest, SavesTheBytesPlayedLast) {
  TempDir dir;
  // MP3 bytes are saved exactly as they were in the block.
  const std::vector<std::uint8_t> mp3 = ReadFileBytes(test::EncodedSine(dir, "mp3"));
  page.SoundRate = 22050;
  page.SoundChannels = 1;
  page.SoundIsMp3 = true;
  page.LoadAndPlaySound({}, SampleBlock(mp3));
  EXPECT_EQ(view.labels[TAudioLabel::OggStatus], "Loaded");
  EXPECT_EQ(view.labels[TAudioLabel::OggTime], "1 sec");
  EXPECT_TRUE(view.mp3Save);
  EXPECT_FALSE(view.wavSave);
  page.SaveSound(dir.File("out.mp3"));
  EXPECT_EQ(ReadFileBytes(dir.File("out.mp3")), mp3);

  const auto pcm = Sine(1000, 8000);
  PlayPcm(pcm, 8000, 1);
  page.SaveSound(dir.File("out.wav"));
  // PCM is saved with a WAV header in front of the same samples.
  EXPECT_EQ(ReadFileBytes(dir.File("out.wav")), WavFile(pcm, 8000, 1));

  EXPECT_THROW(page.SaveSound(dir.File("no/such/folder.wav")), EFileError);

  // A write that fails part-way leaves the old file as it was.
  {
    // The limit lasts only for this scope, so the read afterwards is not limited.
    const test::FileSizeLimit limit(100);
    EXPECT_THROW(page.SaveSound(dir.File("out.mp3")), EFileError);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("out.mp3")), mp3);
}

TEST_F(AudioPageTest, PlaysEncodedFiles) {
  TempDir dir;
  for (const char* kind : {"ogg", "mp3"}) {
    SCOPED_TRACE(kind);
    const std::string file = test::EncodedSine(dir, kind);
    page.SoundRate = 22050;
    page.SoundChannels = 1;
    // A path with an empty block plays the file itself.
    page.LoadAndPlaySound(file, {});
    EXPECT_EQ(view.labels[TAudioLabel::OggStatus], "Loaded");
    EXPECT_EQ(view.labels[TAudioLabel::OggTime], "1 sec");
    const auto size = std::filesystem::file_size(file);
    EXPECT_EQ(view.labels[TAudioLabel::OggFileSize],
              FormatDecimalPattern(static_cast<double>(size), "# ### ### ### byte"));
    // Size / 125 is the kilobits of a one-second sound: bytes × 8 / 1000.
    EXPECT_EQ(view.labels[TAudioLabel::oggbitrate],
              FormatDecimalPattern(static_cast<double>(size) / 125 + 0.5, "##0.## kbit/s"));
    EXPECT_EQ(page.Engine.ChannelGetLength(page.PlayChannel), 44100u);
    page.WaitForScan();
    // A half-scale sine: every column the scan reached is near half scale.
    for (int slot = 1; slot < 50; ++slot)
      EXPECT_NEAR(page.PeaksLeft[slot].load(), 16384, 2000) << slot;
  }
}

TEST_F(AudioPageTest, ANewSoundStopsTheScanOfThePreviousOne) {
  page.SizeWaveform(4000, 100);
  // Each of the five new sounds replaces the previous one while its 4000-column scan is still
  // running.
  for (int i = 0; i < 5; ++i) PlayPcm(Sine(441000, 44100, 2), 44100, 2);
  // Once the scan has stopped, the peak arrays keep all 4000 slots.
  page.StopScan();
  EXPECT_EQ(page.PeaksLeft.size(), 4000u);
}

TEST(AudioPageInit, ADeviceThatWillNotOpenIsReportedAndNothingPlays) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  FakeAudioView view;
  // The device number 999 is taken to fail on opening, as the message check below expects.
  TAudioPage page(view, 999);
  EXPECT_TRUE(page.InitAudio(300, 80));  // the engine passed its check; only the device failed
  EXPECT_EQ(view.messages, std::vector<std::string>{"Can't initialize device"});
  EXPECT_EQ(page.PeaksLeft.size(), 300u);
  page.SoundRate = 8000;
  page.SoundChannels = 1;
  page.LoadAndPlaySound({}, SampleBlock(PcmBytes(Sine(100, 8000))));
  EXPECT_EQ(view.messages.back(), "Can't play file");
  EXPECT_EQ(view.labels[TAudioLabel::OggStatus], "Not loaded");
  // An empty text makes the page show the engine's last error code.
  page.ShowAudioError("");
  EXPECT_EQ(view.messages.back(), "Error code: 8");
}

// On the real device thread (SDL's silent driver) the end sync loops the sound while Loop is
// ticked, and the page goes cleanly while it plays.
TEST(AudioPageDevice, LoopsOnTheDeviceThread) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  FakeAudioView view;
  // This page uses the real device through SDL's silent driver.
  auto page = std::make_unique<TAudioPage>(view);
  ASSERT_TRUE(page->InitAudio(200, 50));
  ASSERT_TRUE(view.messages.empty());
  page->OggLoopChange(true);
  page->SoundRate = 44100;
  page->SoundChannels = 1;
  page->LoadAndPlaySound({}, SampleBlock(PcmBytes(Sine(2205, 44100))));  // 50 ms
  // 300 ms is six lengths of the 50 ms sound, so it can only still be playing if it looped.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(page->Engine.ChannelIsActive(page->PlayChannel), acPlaying);
  // Once Loop is unticked, the sound must stop by itself within the 10 s limit.
  page->OggLoopChange(false);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (page->Engine.ChannelIsActive(page->PlayChannel) == acPlaying &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(page->Engine.ChannelIsActive(page->PlayChannel), acStopped);
  // The page is destroyed while a looping sound is playing.
  page->OggLoopChange(true);
  page->OggPlayClick();
  page.reset();
}

TEST(AudioPageNodes, BankSamplesPlayWithTheirOwnParameters) {
  TNodeStore nodes;
  TClassNode& root = nodes.RootNode();
  auto fsb = std::make_shared<TFSBData>();
  fsb->Name = "shot";
  fsb->Version = 4;
  fsb->Header.deffreq = 32000;
  fsb->Header.numchannels = 2;
  fsb->Header.lengthsamples = 100;
  fsb->Header.loopend = 99;
  fsb->Block = TSampleBlock(
      std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3}), 0, 3,
      3);
  auto sob = std::make_shared<TSOBData>();
  sob->Entry.sampleRate = 11025;
  sob->Entry.channels = 1;
  TClassNode* fsbNode = root.Add("shot", 25, std::shared_ptr<TNodePayload>(fsb));
  TClassNode* sobNode = root.Add("entry", 0, std::shared_ptr<TNodePayload>(sob));
  TClassNode* plain = root.Add("x");

  // An FSB node plays as MP3, and its save name comes from the node's Name.
  const auto f = TAudioPage::NodeSound(*fsbNode);
  ASSERT_TRUE(f.has_value());
  EXPECT_TRUE(f->IsMp3);
  EXPECT_EQ(f->Format, "MP3");
  EXPECT_EQ(f->SaveName, "shot.mp3");
  EXPECT_EQ(f->FileName, "SampleData");
  EXPECT_EQ(f->Loop, std::optional<bool>(true));
  EXPECT_EQ(f->Rate, 32000);
  EXPECT_EQ(f->Channels, 2);
  EXPECT_EQ(f->Block.Make(), SampleBlock({1, 2, 3}));
  // Loop is true only when loopend is lengthsamples - 1, so 99 of 100 loops and 100 does not.
  fsb->Header.loopend = 100;
  EXPECT_EQ(TAudioPage::NodeSound(*fsbNode)->Loop, std::optional<bool>(false));
  // Version 3 gives no loop value at all.
  fsb->Version = 3;
  EXPECT_FALSE(TAudioPage::NodeSound(*fsbNode)->Loop.has_value());

  // A SOB node plays as WAV; with no name, its save name is just the extension.
  const auto s = TAudioPage::NodeSound(*sobNode);
  ASSERT_TRUE(s.has_value());
  EXPECT_FALSE(s->IsMp3);
  EXPECT_EQ(s->Format, "WAV");
  EXPECT_EQ(s->SaveName, ".wav");
  EXPECT_EQ(s->Rate, 11025);
  EXPECT_TRUE(s->Block.Empty());
  // A node without a sound payload gives no sound.
  EXPECT_FALSE(TAudioPage::NodeSound(*plain).has_value());

  // A SOB entry without sample bytes cannot be played: the sound before it stops, and the page
  // shows the entry's own rate and channels beside nothing of that sound.
  FakeAudioView view;
  TAudioPage page(view, TAudioEngine::kNoDevice);
  ASSERT_TRUE(page.InitAudio(10, 10));
  page.SoundRate = 22050;
  page.SoundChannels = 2;
  page.LoadAndPlaySound({}, SampleBlock(PcmBytes(Sine(22050, 22050))));
  ASSERT_NE(page.PlayChannel, TAudioHandle(0));
  ASSERT_EQ(view.labels[TAudioLabel::OggStatus], "Loaded");
  // The empty SOB block stops the sound that is playing.
  page.PlayNodeSound(*s);
  EXPECT_EQ(page.PlayChannel, TAudioHandle(0));
  EXPECT_EQ(view.labels[TAudioLabel::OggStatus], "Not loaded");
  EXPECT_EQ(view.labels[TAudioLabel::oggrate], "11025 Hz");
  EXPECT_EQ(view.labels[TAudioLabel::oggchan], "Mono");
  for (TAudioLabel label :
       {TAudioLabel::OggFileSize, TAudioLabel::OggTime, TAudioLabel::oggbitrate})
    EXPECT_EQ(view.labels[label], "") << int(label);
  EXPECT_EQ(view.messages, std::vector<std::string>{"Can't play file"});
}

// Without the audio library nothing plays, but a sound that cannot be played still takes the last
// sound's facts off the page (no box: with the library off no sound says anything).
TEST(AudioPageWithoutAudioTest, ASoundThatCannotBePlayedClearsThePage) {
  FakeAudioView view;
  TAudioPage page(view, TAudioEngine::kNoDevice);
  // InitAudio was never called, so the audio library is off.
  ASSERT_FALSE(page.FSoundOk);
  for (TAudioLabel label : {TAudioLabel::OggStatus, TAudioLabel::OggFileSize, TAudioLabel::OggTime,
                            TAudioLabel::oggbitrate})
    view.labels[label] = "from the last sound";
  // The labels are cleared even with the library off, and no message is shown.
  page.CannotPlay();
  EXPECT_EQ(view.labels[TAudioLabel::OggStatus], "Not loaded");
  for (TAudioLabel label :
       {TAudioLabel::OggFileSize, TAudioLabel::OggTime, TAudioLabel::oggbitrate})
    EXPECT_EQ(view.labels[label], "") << int(label);
  EXPECT_TRUE(view.messages.empty());
}

}  // namespace
}  // namespace dravik
