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
// The same into a block that is not zero-filled first, followed by `zeros` zero bytes.
TFileBuffer ReadFileBuffer(const std::string& fileName, std::size_t zeros = 0);

// Refuses (EFileError) a name that cannot be a file to write: an empty name, one ending in a
// folder separator, "." or "..", or an existing folder (also through a link). Writers that add an
// extension to a name check it first, so that "dir/" never becomes "dir/.zyp".
void CheckFileNameToWrite(const std::string& fileName);

// Writes a whole file so that nothing but the complete new file or the old one can be found under
// its name, whatever happens meanwhile: the bytes go to an unnamed file in the target's folder,
// which is flushed to disk, linked in under a temporary name and renamed over the target, after
// which the folder is flushed too. A process killed part-way leaves nothing behind (on a file
// system without unnamed files a hidden named one is used instead, removed on every failure).
// Through a symbolic link (or a chain of them) the file the link names is replaced and the link
// stays. The old file's permissions are kept; a new file gets the usual ones. Folder names are
// refused (CheckFileNameToWrite). EFileError, the old file left as it was.
void ReplaceFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes);

// Seams for the tests of ReplaceFileBytes; the program leaves them empty.
struct TReplaceFileTestHooks {
  // Behave as on a file system that refuses unnamed files.
  bool RefuseUnnamed = false;
  // Called after each block written, with the number of bytes written so far.
  std::function<void(std::size_t)> AfterBlock;
};
TReplaceFileTestHooks& ReplaceFileTestHooks();

}  // namespace dravik
