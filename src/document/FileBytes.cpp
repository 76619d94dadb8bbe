#include "document/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "document/Errors.h"

namespace dravik {

std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName) {
  // A folder opens like a file here and reports an absurd length; only plain files are read.
  std::error_code ec;
  if (std::filesystem::exists(fileName, ec) && !std::filesystem::is_regular_file(fileName, ec))
    throw EFileError("Cannot open file \"" + fileName + "\": it is not a file");
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (!in) throw EFileError("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
  const std::streamoff n = in.tellg();
  if (n < 0) throw EFileError("Cannot read file \"" + fileName + "\"");
  std::vector<std::uint8_t> bytes;
  try {
    bytes.reserve(static_cast<std::size_t>(n) + 1);
    bytes.resize(static_cast<std::size_t>(n));
  } catch (const std::exception&) {
    throw EFileError("The file \"" + fileName + "\" is too large to read");
  }
  in.seekg(0);
  if (n > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), n))
    throw EFileError("Cannot read file \"" + fileName + "\"");
  return bytes;
}

}  // namespace dravik
