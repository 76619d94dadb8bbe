// Pieces made by a few threads reach the writer in order, after the work that must come first; a
// failure on any thread ends the run with its exception in its turn, and a write that fails stops
// it.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>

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

TEST(PiecesInOrder, WritesEveryPieceInOrderAfterTheFirstWork) {
  for (const unsigned threads : kThreadCounts)
    for (const std::int64_t n : {0, 1, 2, 40}) {
      TPiecesInOrder pieces(n, threads, 16);
      std::atomic<bool> firstDone{false};
      bool writtenBeforeFirst = false;
      std::string written;
      pieces.Run(
          MakePiece,
          [&](const std::string& text) {
            writtenBeforeFirst = writtenBeforeFirst || !firstDone;
            written += text;
            return true;
          },
          [&] { firstDone = true; });
      EXPECT_EQ(written, AllPieces(n)) << threads << " threads, " << n << " pieces";
      EXPECT_TRUE(firstDone) << threads << " threads, " << n << " pieces";
      EXPECT_FALSE(writtenBeforeFirst) << threads << " threads, " << n << " pieces";
    }
}

// A piece that fails (here for want of memory) ends the run with that failure once the pieces
// before it are written; the first work's failure ends it before anything is written.
TEST(PiecesInOrder, AFailureOnAnyThreadEndsTheRunInItsTurn) {
  for (const unsigned threads : kThreadCounts) {
    std::string written;
    const auto write = [&](const std::string& text) {
      written += text;
      return true;
    };
    TPiecesInOrder failing(20, threads, 16);
    EXPECT_THROW(failing.Run(
                     [](std::int64_t piece, std::string& text) {
                       if (piece == 5) throw std::bad_alloc();
                       MakePiece(piece, text);
                     },
                     write),
                 std::bad_alloc)
        << threads << " threads";
    EXPECT_EQ(written, AllPieces(5)) << threads << " threads";

    written.clear();
    TPiecesInOrder firstFails(20, threads, 16);
    EXPECT_THROW(firstFails.Run(MakePiece, write, [] { throw std::runtime_error("no check"); }),
                 std::runtime_error)
        << threads << " threads";
    EXPECT_EQ(written, "") << threads << " threads";
  }
}

// A write that fails (standard output closed or full) ends the run: nothing more is written.
TEST(PiecesInOrder, AFailedWriteStopsTheRun) {
  for (const unsigned threads : kThreadCounts) {
    TPiecesInOrder pieces(30, threads, 16);
    int writes = 0;
    pieces.Run(MakePiece, [&](const std::string&) { return ++writes < 3; });
    EXPECT_EQ(writes, 3) << threads << " threads";
  }
}

}  // namespace
}  // namespace dravik
