// The facts about a file on disk that a save over it weighs: whether it is still the file that
// was read, and whether it is marked read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dravik {

// What tells one state of a file on disk from another: the file itself (its device and inode),
// its size and the time it was last written. A file written, replaced or swapped for another
// since it was read no longer has the identity taken then.
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;

  // The same file, whatever happened to its content since.
  bool SameFile(const TFileIdentity& other) const {
    return Device == other.Device && Inode == other.Inode;
  }
  friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};
// The identity of the file a name stands for (through links); none when there is none.
std::optional<TFileIdentity> FileIdentityOf(const std::string& fileName);
// An existing file marked read-only (no write permission for anyone) or one this user may not
// write. A save still replaces such a file (it replaces the folder's entry, and keeps the old
// file's permissions), so whoever saves asks the user first.
bool IsReadOnlyFile(const std::string& fileName);

}  // namespace dravik
