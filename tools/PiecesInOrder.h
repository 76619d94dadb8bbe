// Text made in numbered pieces by a few threads and written out in the pieces' order: zypdump's
// listing of a large file is hundreds of thousands of lines, each costing far more to make than to
// write.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace dravik {

// Pieces 0 to n - 1 are made by `make` into a text (empty when given) and handed to `write` one by
// one in order, on the thread that called Run. With more than one thread, threads of their own make
// pieces while that thread writes those that are done, and makes pieces too while it has none to
// write. The pieces in hand are limited to two a thread, in buffers of `room` bytes (more when a
// piece needs it) that are used again once written: a listing takes no more fresh memory than
// that, however long it is.
//
// `first`, when given, must end before the first piece is written (the damage check, whose
// messages go to standard error before the listing reaches standard output): it runs on a thread
// of its own where there is one, pieces being made meanwhile, else on the calling thread before
// anything else.
//
// What `first` or `make` throws, on whatever thread, is thrown by Run on the calling thread when
// its turn comes: after the pieces before it were written, the threads stopped and joined. A
// `write` that returns false ends Run at once: nothing more is made.
class TPiecesInOrder {
 public:
  using TMake = std::function<void(std::int64_t piece, std::string& text)>;
  using TWrite = std::function<bool(const std::string& text)>;

  TPiecesInOrder(std::int64_t pieces, unsigned threads, std::size_t room);
  void Run(const TMake& make, const TWrite& write, const std::function<void()>& first = nullptr);

 private:
  // A slot's text grows as its piece is made, on a line of the cache of its own: slots made side
  // by side by different threads would otherwise take the line from each other at every append.
  struct alignas(64) TSlot {
    std::string Text;
    std::int64_t Piece = -1;  // the piece it holds once made
    std::exception_ptr Error;
  };

  void RunFirst(const std::function<void()>& first);
  // The next piece when one is left and a slot is free for it; -1 when none is. Under the lock.
  std::int64_t Claim();
  bool NothingToClaim() const { return stopped_ || next_ >= pieces_; }
  void Make(const TMake& make, std::int64_t piece);
  void MakePieces(const TMake& make);
  void WritePieces(const TMake& make, const TWrite& write);

  const std::int64_t pieces_;
  const unsigned threads_;
  const std::size_t room_;
  std::vector<TSlot> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t next_ = 0;     // the next piece to make
  std::int64_t written_ = 0;  // pieces written so far
  bool stopped_ = false;
  bool firstDone_ = false;  // set by Run
  std::exception_ptr firstError_;
};

}  // namespace dravik
