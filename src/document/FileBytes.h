// Reading a whole file into memory, the one way every reader of outside files starts, and writing
// one whole, the one way every writer ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/FileBuffer.h"

namespace dravik {

// The bytes of a plain file, with room reserved for one more byte (so a reader that appends a
// terminating zero does not copy the file). A missing file, a folder or a read error throws
// EFileError.
std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName);
// The same into a block that is not zero-filled first, followed by `zeros` zero bytes. A large
// file is read in parts by up to `threads` threads side by side.
TFileBuffer ReadFileBuffer(const std::string& fileName, std::size_t zeros = 0,
                           unsigned threads = 1);

// A plain file read into a block by threads of its own, front to back in parts of whole huge pages,
// so that a reader may begin on its first bytes while the rest are still coming (Need). The block
// holds the file and `zeros` zero bytes after it. A file below 16 MiB, or one read with one
// thread, is read whole before the constructor returns. The constructor throws EFileError as
// ReadFileBuffer does; a read that fails later throws it from Need and Finish. The block may be
// taken (Buffer) while the threads still fill it: its new owner keeps it until Finish or the
// destructor has ended them.
class TFileReading {
 public:
  TFileReading(const std::string& fileName, std::size_t zeros, unsigned threads);
  ~TFileReading();
  TFileReading(const TFileReading&) = delete;
  TFileReading& operator=(const TFileReading&) = delete;

  TFileBuffer& Buffer();
  std::size_t FileSize() const;
  // Waits until the first `bytes` of the file (or all of it, where it is shorter) are in the
  // block, and gives how many are: at least that many.
  std::size_t Need(std::size_t bytes);
  // Whether the whole file is in the block; does not wait.
  bool Whole() const;
  // Waits for the whole file; its threads have ended when it returns.
  void Finish();
  // Ends the threads, the parts they are reading first; the block is then only good for freeing.
  void Stop() noexcept;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// Refuses (EFileError) a name that cannot be a file to write: an empty name, one ending in a
// folder separator, "." or "..", or an existing folder (also through a link). Writers that add an
// extension to a name check it first, so that "dir/" never becomes "dir/.zyp".
void CheckFileNameToWrite(const std::string& fileName);

// Where a writer sends the bytes of a whole file, in order and in as many pieces as it likes.
class TFileSink {
 public:
  // Copied at once: the memory may be reused as soon as the call returns.
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  // Left where they are until the whole file is written. Pieces that lie back to back in memory
  // go out together, straight from where they lie: a document saved unchanged is written from its
  // file buffer without a copy.
  virtual void WriteStable(std::span<const std::uint8_t> bytes) = 0;

 protected:
  ~TFileSink() = default;
};

// Writes a whole file so that nothing but the complete new file or the old one can be found under
// its name, whatever happens meanwhile: the bytes go to an unnamed file in the target's folder,
// which is flushed to disk, linked in under a temporary name and renamed over the target, after
// which the folder is flushed too. A process killed part-way leaves nothing behind (on a file
// system without unnamed files a hidden named one is used instead, removed on every failure),
// except when killed between the link and the rename: the next save of the same file removes such
// a leftover (a hidden ".NAME." and six letters or digits, older than that save).
// The bytes are streamed from `write` in blocks; it may be called a second time, from the start,
// when the first way of writing turns out not to be available after all.
// Through a symbolic link (or a chain of them) the file the link names is replaced and the link
// stays. The old file's permissions are kept; a new file gets the usual ones. Folder names are
// refused (CheckFileNameToWrite), and so is anything else that is not a plain file (a named pipe,
// a device, a socket), which would otherwise be replaced by one. EFileError, the old file left as
// it was.
void ReplaceFile(const std::string& fileName, const std::function<void(TFileSink&)>& write);
// The same with bytes at hand.
void ReplaceFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes);

// The hidden name a save of a file called `targetName` writes under before it is renamed over the
// target: the stem (".NAME.") and six random letters or digits. A name too long for the folder's
// limit (`nameMax` bytes) is cut and marked with a hash of the whole name, so that the temporary
// name always fits and still belongs to this target alone.
std::string TemporaryStem(const std::string& targetName, std::size_t nameMax);

// Seams for the tests of ReplaceFileBytes; the program leaves them empty.
struct TReplaceFileTestHooks {
  // Behave as on a file system that refuses unnamed files.
  bool RefuseUnnamed = false;
  // Called after each block written, with the number of bytes written so far.
  std::function<void(std::size_t)> AfterBlock;
  // Called with the temporary name once the complete file is linked in under it, before it is
  // renamed over the target.
  std::function<void(const std::string&)> AfterLink;
};
TReplaceFileTestHooks& ReplaceFileTestHooks();

// A seam for the tests of TFileReading; the program leaves it empty. Called before each part of a
// file read in parts, with the part's number: false makes that part's read fail.
std::function<bool(std::size_t)>& FileReadingTestHook();

}  // namespace dravik
