// Text made in numbered pieces by a few threads and written out in the pieces' order: zypdump's
// listing of a large file is hundreds of thousands of lines, each costing far more to make than to
// write.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "document/FileBuffer.h"

namespace dravik {

// Pieces 0 to n - 1 are made by `make` into a text (empty when given) and handed to `write` one by
// one in order, on the thread that called Run. With more than one thread, threads of their own make
// pieces while that thread writes those that are done, and makes pieces too while it has none to
// write. The number of pieces may come from a `count` that waits for it (a listing made while its
// file loads): the threads start first and take their memory meanwhile. A `write` may wait for
// something before its first piece goes out; the pieces in hand are made meanwhile.
//
// The pieces in hand are limited to `inHand`, at least two a thread. At two a thread, each piece
// waits in its slot's buffer of `room` bytes (more when a piece needs it), used again once it is
// written: a listing takes no more fresh memory than that, however long it is. With more in hand,
// each thread makes its pieces in a buffer of its own, used again for its next piece, and they
// wait in one block of `room` bytes a piece, in huge pages where the system gives them: the first
// touch of a fresh 4 KiB page costs far more than the copy into the block, and tens of megabytes
// of text in hand would take thousands of them. A piece that no longer fits the block waits in its
// slot's buffer. A TPiecesInOrder runs once.
//
// What `make` or `count` throws, on whatever thread, is thrown by Run on the calling thread when
// its turn comes: after the pieces before it were written, the threads stopped and joined. A
// `write` that returns false ends Run at once: nothing more is made.
class TPiecesInOrder {
 public:
  using TMake = std::function<void(std::int64_t piece, std::string& text)>;
  using TWrite = std::function<bool(std::string_view text)>;
  using TCount = std::function<std::int64_t()>;

  TPiecesInOrder(unsigned threads, std::size_t room, std::int64_t inHand = 0);
  void Run(std::int64_t pieces, const TMake& make, const TWrite& write);
  void Run(const TCount& count, const TMake& make, const TWrite& write);

 private:
  // A piece once made: in the block (Kept) or in a buffer of its own (Text). A slot's text may grow
  // as its piece is made, on a line of the cache of its own: slots made side by side by different
  // threads would otherwise take the line from each other at every append.
  struct alignas(64) TSlot {
    std::string Text;
    std::string_view Kept;
    std::int64_t Piece = -1;  // the piece it holds once made
    std::exception_ptr Error;
  };

  // The next piece when one is left and a slot is free for it; -1 when none is. Under the lock.
  std::int64_t Claim();
  bool NothingToClaim() const { return stopped_ || (pieces_ >= 0 && next_ >= pieces_); }
  // Makes `piece` and puts it in its slot; `work` is the calling thread's own buffer, where the
  // pieces are made that wait in the block.
  void Make(const TMake& make, std::int64_t piece, std::string& work);
  void MakePieces(const TMake& make);
  void WritePieces(const TMake& make, const TWrite& write, std::string& work);

  const unsigned threads_;
  const std::size_t room_;
  std::vector<TSlot> slots_;
  TFileBuffer block_;  // where the pieces in hand wait when more than two a thread; else empty
  std::atomic<std::size_t> blockUsed_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t pieces_ = -1;  // until the count is known
  std::int64_t next_ = 0;     // the next piece to make
  std::int64_t written_ = 0;  // pieces written so far
  bool stopped_ = false;
};

}  // namespace dravik
