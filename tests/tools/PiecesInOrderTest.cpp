// Pieces made by a few threads reach the writer in order, however many wait in hand and whether
// their number is known at the start or later; a failure on any thread ends the run with its
// exception in its turn, and a write that fails stops it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "PiecesInOrder.h"

namespace dravik {
namespace {

// Piece k is "k," repeated k + 1 times: pieces of different lengths, each telling its number.
void MakePiece(std::int64_t piece, std::string& text) {
  for (std::int64_t i = 0; i <= piece; ++i) text += std::to_string(piece) + ",";
}

std::string AllPieces(std::int64_t n) {
  std::string text;
  for (std::int64_t k = 0; k < n; ++k) MakePiece(k, text);
  return text;
}

constexpr unsigned kThreadCounts[] = {1, 2, 3, 4};

// Every piece is written once and in order: with the pieces in hand limited to two a thread, with
// all of them in hand (in a block too small for the last ones, of 16 bytes a piece), and with
// their number given by a count that is known only after the threads have started.
TEST(PiecesInOrder, WritesEveryPieceInOrder) {
  for (const unsigned threads : kThreadCounts)
    for (const std::int64_t n : {0, 1, 2, 40})
      for (const std::int64_t inHand : {std::int64_t{0}, n})
        for (const bool countLater : {false, true}) {
          TPiecesInOrder pieces(threads, 16, inHand);
          std::string written;
          const auto write = [&](std::string_view text) {
            written += text;
            return true;
          };
          if (countLater) pieces.Run([n] { return n; }, MakePiece, write);
          else pieces.Run(n, MakePiece, write);
          EXPECT_EQ(written, AllPieces(n)) << threads << " threads, " << n << " pieces, " << inHand
                                           << " in hand, count later " << countLater;
        }
}

// A write that waits (for the damage check of a listing) finds all the pieces in hand made
// meanwhile by the other threads: none of them waits for the writer.
TEST(PiecesInOrder, PiecesInHandAreMadeWhileTheFirstWriteWaits) {
  constexpr std::int64_t kPieces = 30;
  for (const unsigned threads : {2u, 3u, 4u}) {
    TPiecesInOrder pieces(threads, 16, kPieces);
    std::mutex mutex;
    std::condition_variable allMade;
    int made = 0;
    bool allBeforeFirstWrite = false, first = true;
    std::string written;
    pieces.Run(
        kPieces,
        [&](std::int64_t piece, std::string& text) {
          MakePiece(piece, text);
          const std::lock_guard lock(mutex);
          if (++made == kPieces) allMade.notify_all();
        },
        [&](std::string_view text) {
          if (first) {
            first = false;
            std::unique_lock lock(mutex);
            // A guard against a run that never makes them, not a measure of time.
            allBeforeFirstWrite =
                allMade.wait_for(lock, std::chrono::seconds(30), [&] { return made == kPieces; });
          }
          written += text;
          return true;
        });
    EXPECT_TRUE(allBeforeFirstWrite) << threads << " threads";
    EXPECT_EQ(written, AllPieces(kPieces)) << threads << " threads";
  }
}

// A piece that fails (here for want of memory) ends the run with that failure once the pieces
// before it are written; a count that fails ends it before anything is written.
TEST(PiecesInOrder, AFailureOnAnyThreadEndsTheRunInItsTurn) {
  for (const unsigned threads : kThreadCounts) {
    std::string written;
    const auto write = [&](std::string_view text) {
      written += text;
      return true;
    };
    TPiecesInOrder failing(threads, 16);
    EXPECT_THROW(failing.Run(
                     20,
                     [](std::int64_t piece, std::string& text) {
                       if (piece == 5) throw std::bad_alloc();
                       MakePiece(piece, text);
                     },
                     write),
                 std::bad_alloc)
        << threads << " threads";
    EXPECT_EQ(written, AllPieces(5)) << threads << " threads";

    written.clear();
    TPiecesInOrder countFails(threads, 16);
    EXPECT_THROW(countFails.Run([]() -> std::int64_t { throw std::runtime_error("no count"); },
                                MakePiece, write),
                 std::runtime_error)
        << threads << " threads";
    EXPECT_EQ(written, "") << threads << " threads";
  }
}

// A write that fails (standard output closed or full) ends the run: nothing more is written.
TEST(PiecesInOrder, AFailedWriteStopsTheRun) {
  for (const unsigned threads : kThreadCounts)
    for (const std::int64_t inHand : {0, 30}) {
      TPiecesInOrder pieces(threads, 16, inHand);
      int writes = 0;
      pieces.Run(30, MakePiece, [&](std::string_view) { return ++writes < 3; });
      EXPECT_EQ(writes, 3) << threads << " threads, " << inHand << " in hand";
    }
}

}  // namespace
}  // namespace dravik
