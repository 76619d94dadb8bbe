// Sound fixtures for the audio engine and page tests: PCM made here, and Ogg Vorbis and MP3 files
// encoded from it with sox and lame.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sound/AudioPage.h"
#include "support/TempDir.h"

namespace dravik::test {

// The sample bytes of 16-bit PCM.
inline std::vector<std::uint8_t> PcmBytes(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> b(samples.size() * 2);
  if (!samples.empty()) std::memcpy(b.data(), samples.data(), b.size());
  return b;
}

// A block [Int32 n][n bytes] as the banks and containers hand it to the page.
inline std::vector<std::uint8_t> SampleBlock(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> block(4);
  const auto n = static_cast<std::int32_t>(bytes.size());
  std::memcpy(block.data(), &n, 4);
  block.insert(block.end(), bytes.begin(), bytes.end());
  return block;
}

// A whole WAV file of 16-bit PCM.
inline std::vector<std::uint8_t> WavFile(const std::vector<std::int16_t>& samples, int rate,
                                         int channels) {
  const auto pcm = PcmBytes(samples);
  const auto header = TWavHeader::Make(static_cast<std::uint32_t>(pcm.size()), rate, channels);
  std::vector<std::uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), pcm.begin(), pcm.end());
  return file;
}

// frames of a sine at half scale, the same in every channel.
inline std::vector<std::int16_t> Sine(std::size_t frames, int rate, int channels = 1,
                                      double hz = 440) {
  std::vector<std::int16_t> s;
  s.reserve(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = 16384 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) s.push_back(static_cast<std::int16_t>(std::lround(v)));
  }
  return s;
}

// Encodes one second of a 22050 Hz mono sine with a tool from Debian's packages: "ogg" through
// sox, "mp3" through lame, and "untagged.mp3" through lame without the frame that tells the
// decoder the exact length (as the samples of a bank come). Returns the file's name.
inline std::string EncodedSine(const TempDir& dir, const std::string& kind) {
  const std::string wav = dir.File("sine.wav");
  WriteFileBytes(wav, WavFile(Sine(22050, 22050), 22050, 1));
  const std::string out = dir.File("sine." + kind);
  const std::string command = kind == "ogg"   ? "sox '" + wav + "' '" + out + "'"
                              : kind == "mp3" ? "lame --quiet -b 64 '" + wav + "' '" + out + "'"
                                              : "lame --quiet -t -b 64 '" + wav + "' '" + out + "'";
  const int rc = std::system((command + " >/dev/null 2>&1").c_str());
  EXPECT_EQ(rc, 0) << command << " failed; scripts/install-deps installs sox and lame";
  return out;
}

}  // namespace dravik::test
