#include "PiecesInOrder.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

namespace dravik {

TPiecesInOrder::TPiecesInOrder(unsigned threads, std::size_t room, std::int64_t inHand)
    : threads_(std::max(threads, 1u)), room_(room) {
  const std::int64_t ring = 2 * static_cast<std::int64_t>(threads_);
  slots_.resize(static_cast<std::size_t>(std::max(inHand, ring)));
  if (inHand > ring) block_ = TFileBuffer(static_cast<std::size_t>(inHand) * room_);
}

void TPiecesInOrder::Run(std::int64_t pieces, const TMake& make, const TWrite& write) {
  Run([pieces] { return pieces; }, make, write);
}

void TPiecesInOrder::Run(const TCount& count, const TMake& make, const TWrite& write) {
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
  try {
    for (unsigned i = 1; i < threads_; ++i) {
      try {
        threads.emplace_back([this, &make] { MakePieces(make); });
      } catch (const std::system_error&) {
        break;  // the threads made so far do the work
      }
    }
    // The writer's buffer is taken before the count is known, as the threads take theirs.
    std::string work;
    work.reserve(room_);
    const std::int64_t pieces = std::max<std::int64_t>(count(), 0);
    {
      const std::lock_guard lock(mutex_);
      pieces_ = pieces;
    }
    changed_.notify_all();
    WritePieces(make, write, work);
  } catch (...) {
    joinAll();
    throw;
  }
  joinAll();
}

std::int64_t TPiecesInOrder::Claim() {
  if (NothingToClaim() || pieces_ < 0 ||
      next_ >= written_ + static_cast<std::int64_t>(slots_.size()))
    return -1;
  return next_++;
}

void TPiecesInOrder::Make(const TMake& make, std::int64_t piece, std::string& work) {
  TSlot& slot = slots_[static_cast<std::size_t>(piece) % slots_.size()];
  std::exception_ptr error;
  try {
    // Without a block a piece waits in its slot's buffer; with one it is made in the thread's own
    // and copied into the block while that has room.
    std::string& text = block_.empty() ? slot.Text : work;
    text.clear();
    text.reserve(room_);
    make(piece, text);
    if (!block_.empty()) {
      const std::size_t at = blockUsed_.fetch_add(text.size());
      if (at <= block_.size() && text.size() <= block_.size() - at) {
        std::memcpy(block_.data() + at, text.data(), text.size());
        slot.Kept =
            std::string_view(reinterpret_cast<const char*>(block_.data() + at), text.size());
      } else {
        slot.Text.swap(text);
      }
    }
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
  // Taken at once, while the count may still be unknown: a thread's first allocation can wait
  // for the process's map of memory, which a load may be busy with once it has begun.
  std::string work;
  work.reserve(room_);
  for (;;) {
    std::int64_t piece = -1;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return (piece = Claim()) >= 0 || NothingToClaim(); });
    }
    if (piece < 0) return;
    Make(make, piece, work);
  }
}

void TPiecesInOrder::WritePieces(const TMake& make, const TWrite& write, std::string& work) {
  std::unique_lock lock(mutex_);
  while (written_ < pieces_) {
    TSlot& slot = slots_[static_cast<std::size_t>(written_) % slots_.size()];
    if (slot.Piece == written_) {
      lock.unlock();
      if (slot.Error) std::rethrow_exception(slot.Error);
      const bool written = write(slot.Kept.empty() ? std::string_view(slot.Text) : slot.Kept);
      lock.lock();
      slot.Kept = {};
      slot.Piece = -1;
      ++written_;
      stopped_ = stopped_ || !written;
      changed_.notify_all();
      if (!written) return;
      continue;
    }
    if (const std::int64_t piece = Claim(); piece >= 0) {
      lock.unlock();
      Make(make, piece, work);
      lock.lock();
      continue;
    }
    changed_.wait(lock);
  }
}

}  // namespace dravik
