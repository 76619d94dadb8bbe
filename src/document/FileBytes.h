// Reading a whole file into memory: the one way every reader of outside files starts.
#pragma once

#include <cstdint>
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

// Writes a whole file through a temporary file beside it that then replaces it, keeping the old
// file's permissions: a failed write leaves the old file as it was. EFileError.
void ReplaceFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes);

}  // namespace dravik
