// Sound collections of edition Q4: a .sob file of sound objects and, beside it, the .sab bank of
// their samples. The reader fills a class tree with the collection, its objects and their
// entries; entries that name a sample of the bank carry it, so that the audio page plays it.
// Read-only.
//
// An entry's node keeps its caption and its number only: its field nodes and the sample it plays
// (TSOBData) are made from the two files' bytes when they are first asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/ByteReader.h"
#include "document/UiLinks.h"
#include "schema/ClassNode.h"
#include "schema/SchemaWalk.h"
#include "sound/banklib.h"

namespace dravik {

// One entry of the bank's table.
struct TSABEntry {
  static constexpr std::size_t kSize = 28;

  std::uint32_t present = 0;  // a sample exists when above 0
  std::uint32_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t size = 0;  // bytes
  std::uint32_t loopStart = 0;
  std::uint32_t loopEnd = 0;
  std::uint32_t offset = 0;  // of the sample's bytes, from the end of the table

  static TSABEntry Read(ByteReader& r);
};

// A sound object of the collection (its name and node), or a sample of the bank (the entry it
// came from and its bytes).
class TSOBData : public TNodePayload {
 public:
  int Index = 0;  // samples: the bank entry
  // Objects: the name as read. Samples: empty. The window makes a name safe before it proposes
  // it as a file name.
  std::string Name;
  TSABEntry Entry;
  // [Int32 length n][n 16-bit PCM bytes]: the bytes shared with the bank, or with the channel of
  // an interleaved bank they come from; empty for none.
  TSampleBlock Block;
  // Objects: the object's node in the tree the load filled.
  TClassNode* Node = nullptr;

  // Takes the entry and the n bytes of the bank from `offset`. Throws EReadError when fewer than n
  // bytes are there.
  void LoadSample(const TSharedBytes& bank, std::size_t offset, const TSABEntry& entry,
                  std::uint32_t n);
  // Takes the entry and one channel of an interleaved bank, its blocks of blockSize bytes one after
  // the other as far as the bank holds them: the first n div blockSize blocks of the channel, and
  // zeros up to n (the last n mod blockSize bytes, and whatever the bank does not hold). Throws
  // for a block size of 0.
  void LoadInterleaved(const TSharedBytes& channel, const TSABEntry& entry, std::uint32_t blockSize,
                       std::uint32_t n);
};

using TSOBChunks = TSampleList<TSOBData>;

// The samples of one bank, by slot, made from its bytes when asked for.
class TSABBank;

// A collection and its bank as they were read, with the names their messages give them.
struct TSOBFiles {
  std::vector<std::uint8_t> Collection{}, Bank{};
  // The files' names without their folders; empty for bytes that came without a file.
  std::string CollectionName{}, BankName{};
  // The collection's label in its root node (CollectionLabel).
  std::string Label{};
};

class TSOBFile {
 public:
  // Reads a collection and its bank (BankFileName) whole and checks them as CheckFiles does.
  // Throws EFileError, naming the file and the reason, when either cannot be read or is no such
  // file; the reader, its lists and the tree are left as they were.
  static TSOBFiles ReadFiles(const std::string& fileName);
  // Throws EFileError, naming the file and the reason, when the collection or the bank cannot be
  // read at all: a header cut short or counting more than its file can hold, a collection whose
  // first sound object lacks its marker, an interleaved bank without a block size.
  static void CheckFiles(const TSOBFiles& files);

  // ReadFiles, then LoadFromBuffers.
  bool LoadFromFile(const std::string& fileName, TClassTree& tree, TUiLinks& ui);
  // Checks the files as CheckFiles does, throwing before anything changes; then clears the tree,
  // forgets the last load and reads the collection with its bank. True when everything was read.
  // A damaged bank entry, sound object or name ends the load with one message through `ui` under
  // the error caption, naming the file and the reason; what was read before it stays, and the
  // tree shows the objects read so far.
  bool LoadFromBuffers(TSOBFiles files, TClassTree& tree, TUiLinks& ui);

  // Forgets both files and both lists of the last load. The tree nodes of that load must be gone.
  void Reset();

  // One per object, with its name and node.
  const TSOBChunks& Objects() const { return objects_; }
  // One slot per bank entry (one more in an interleaved bank, for the last entry's second
  // channel), empty where no sample is present and past a damage that ended the load.
  const TSOBChunks& Samples() const;

  // The bank beside a collection: the collection's name with its extension replaced by ".sab".
  // When no such file exists, a file in the same folder whose name differs only in case.
  static std::string BankFileName(const std::string& collectionFile);
  // The collection's name without its folder and with every ".sob" removed, ignoring case.
  static std::string CollectionLabel(const std::string& collectionFile);

 private:
  bool ReadCollection(std::vector<std::uint8_t> collection, const TSOBFiles& names,
                      TClassTree& tree, std::string& where, TUiLinks& ui);

  std::shared_ptr<TSABBank> bank_;
  TSOBChunks objects_;
};

}  // namespace dravik
