// Reading a whole file into memory: the one way every reader of outside files starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dravik {

// The bytes of a plain file, with room reserved for one more byte (so a reader that appends a
// terminating zero does not copy the file). A missing file, a folder or a read error throws
// EFileError.
std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName);

}  // namespace dravik
