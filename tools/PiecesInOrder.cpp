#include "PiecesInOrder.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace dravik {

TPiecesInOrder::TPiecesInOrder(std::int64_t pieces, unsigned threads, std::size_t room)
    : pieces_(std::max<std::int64_t>(pieces, 0)), threads_(std::max(threads, 1u)), room_(room),
      slots_(2 * threads_) {}

void TPiecesInOrder::Run(const TMake& make, const TWrite& write,
                         const std::function<void()>& first) {
  std::vector<std::thread> threads;
  // Whatever ends Run, the threads are stopped and joined first.
  const auto joinAll = [&] {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads) t.join();
  };
  firstDone_ = !first;
  try {
    for (unsigned i = 1; i < threads_; ++i) {
      try {
        threads.emplace_back([this, i, &make, &first] {
          if (i == 1 && first) RunFirst(first);
          MakePieces(make);
        });
      } catch (const std::system_error&) {
        break;  // the threads made so far do the work
      }
    }
    if (threads.empty() && first) RunFirst(first);
    WritePieces(make, write);
  } catch (...) {
    joinAll();
    throw;
  }
  joinAll();
}

void TPiecesInOrder::RunFirst(const std::function<void()>& first) {
  std::exception_ptr error;
  try {
    first();
  } catch (...) {
    error = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    firstError_ = error;
    firstDone_ = true;
  }
  changed_.notify_all();
}

std::int64_t TPiecesInOrder::Claim() {
  if (NothingToClaim() || next_ >= written_ + static_cast<std::int64_t>(slots_.size())) return -1;
  return next_++;
}

void TPiecesInOrder::Make(const TMake& make, std::int64_t piece) {
  TSlot& slot = slots_[static_cast<std::size_t>(piece) % slots_.size()];
  std::exception_ptr error;
  try {
    slot.Text.clear();
    slot.Text.reserve(room_);
    make(piece, slot.Text);
  } catch (...) {
    error = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    slot.Error = error;
    slot.Piece = piece;
  }
  changed_.notify_all();
}

void TPiecesInOrder::MakePieces(const TMake& make) {
  for (;;) {
    std::int64_t piece = -1;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return (piece = Claim()) >= 0 || NothingToClaim(); });
    }
    if (piece < 0) return;
    Make(make, piece);
  }
}

void TPiecesInOrder::WritePieces(const TMake& make, const TWrite& write) {
  std::unique_lock lock(mutex_);
  while (written_ < pieces_) {
    TSlot& slot = slots_[static_cast<std::size_t>(written_) % slots_.size()];
    if (slot.Piece == written_ && firstDone_) {
      lock.unlock();
      if (firstError_) std::rethrow_exception(firstError_);
      if (slot.Error) std::rethrow_exception(slot.Error);
      const bool written = write(slot.Text);
      lock.lock();
      slot.Piece = -1;
      ++written_;
      stopped_ = stopped_ || !written;
      changed_.notify_all();
      if (!written) return;
      continue;
    }
    if (const std::int64_t piece = Claim(); piece >= 0) {
      lock.unlock();
      Make(make, piece);
      lock.lock();
      continue;
    }
    changed_.wait(lock);
  }
}

}  // namespace dravik
