// FSB sound banks, versions 1 to 5: one class-tree node per sample, carrying the sample's header
// fields and its encoded bytes, which the audio page plays when the node is selected.
// Read-only: nothing writes these banks.
//
// A bank may hold a million samples of a few bytes each, so a sample's node keeps its caption and
// its number only: the sample's object (TFSBData) and its field nodes are made from the bank's
// bytes when they are first asked for.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/ByteReader.h"
#include "document/UiLinks.h"
#include "schema/ClassNode.h"
#include "schema/SchemaWalk.h"
#include "sound/banklib.h"

namespace dravik {

// The 80-byte sample header of versions 3.1 and 4; versions 2 and 3.0 store its first 64 bytes.
struct TFSBSampleHeader {
  static constexpr std::size_t kSize = 80;

  std::uint16_t size = 0;
  std::array<char, 30> name{};
  std::uint32_t lengthsamples = 0;
  std::uint32_t lengthcompressedbytes = 0;
  std::uint32_t loopstart = 0;
  std::uint32_t loopend = 0;
  std::uint32_t mode = 0;
  std::uint32_t deffreq = 0;
  std::uint16_t defvol = 0;
  std::int16_t defpan = 0;
  std::uint16_t defpri = 0;
  std::uint16_t numchannels = 0;
  float mindistance = 0;
  float maxdistance = 0;
  std::uint32_t varfreq = 0;
  std::uint16_t varvol = 0;
  std::int16_t varpan = 0;

  // Reads the 80 bytes.
  static TFSBSampleHeader Read(ByteReader& r);
  // The name field up to its first zero.
  std::string NameText() const;
};

// One sample of a bank, made when its node is played or its list slot asked for.
class TFSBData : public TNodePayload {
 public:
  // The node's text, as read: the window makes it safe before it proposes it as a file name.
  std::string Name;
  // Versions 3.1 and 4: the full header in force for the sample; version 5: the fields the bank
  // gives, the others zero; versions 1, 2 and 3.0: all zero.
  TFSBSampleHeader Header;
  int Version = 0;
  // [Int32 length n][n sample bytes], the bytes shared with the bank's file.
  TSampleBlock Block;

  // Takes the header and the n bytes of the file from `offset`. Throws EReadError when fewer than
  // n bytes are there.
  void LoadSample(const TFSBSampleHeader& header, const TSharedBytes& file, std::size_t offset,
                  std::uint32_t n);
};

using TFSBChunks = TSampleList<TFSBData>;

// The samples of one bank as the tree shows them: the bank's bytes and where each sample lies.
class TFSBBank;
// Where the samples of a bank lie, from its file header.
struct TBankLayout;

class TFSBFile {
 public:
  // Reads a file whole and checks it as CheckBank does. Throws EFileError, naming the file and the
  // reason, when it cannot be read or is no bank; the reader, its samples and the tree are left
  // as they were.
  static std::vector<std::uint8_t> ReadBank(const std::string& fileName);
  // Throws EFileError, naming the bank (`name`: its file without the folder, or none) and the
  // reason, when the bytes are no bank of versions 1 to 5 or its file header cannot be right:
  // shorter than its version's, or counting more samples than the file can hold.
  static void CheckBank(std::span<const std::uint8_t> file, const std::string& name);

  // ReadBank, then LoadFromBuffer.
  bool LoadFromFile(const std::string& fileName, TClassTree& tree, TUiLinks& ui);
  // Checks the bytes as CheckBank does, throwing before anything changes; then clears the tree,
  // forgets the last load and adds one top-level node per sample. True when every sample was
  // read. A damaged sample, or a version 5 header with a chunk of a type the reader does not
  // know, ends the load with one message through `ui` under the error caption, naming the bank
  // and the reason; the samples read before it stay, and so does the node of the sample that
  // ended it.
  bool LoadFromBuffer(std::vector<std::uint8_t> file, TClassTree& tree, TUiLinks& ui,
                      const std::string& name = {});

  // Forgets the file and the samples of the last load. The tree nodes of that load must be gone.
  void Reset();
  // The character after "FSB" at the start of the file being read; -1 when it does not start so.
  int GetVersion() const;

  // One slot per sample the bank counts; the samples past a damage that ended the load are empty.
  const TFSBChunks& Chunks() const;

 private:
  bool ReadSamples(const TBankLayout& layout, const std::string& name, TClassTree& tree,
                   TUiLinks& ui);

  TSharedBytes stream_;  // the file being read; the bank keeps it
  std::shared_ptr<TFSBBank> bank_;
};

}  // namespace dravik
