#include "document/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void ReplaceFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes) {
  const std::filesystem::path target(fileName);

  // Write beside the target, then replace it in one step: the old file survives any failure.
  std::filesystem::path folder = target.parent_path();
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> tmpName(pattern.begin(), pattern.end());
  tmpName.push_back('\0');
  int fd = mkstemp(tmpName.data());
  if (fd < 0)
    throw EFileError("Cannot create a file in \"" + folder.string() + "\": " + std::strerror(errno));
  auto fail = [&](const std::string& what) {
    int err = errno;
    ::close(fd);
    ::unlink(tmpName.data());
    throw EFileError(what + " \"" + target.string() + "\": " + std::strerror(err));
  };
  struct stat old {};
  mode_t mode = 0644;
  if (::stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;
  else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) fail("Cannot set the permissions of");
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) fail("Cannot write");
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmpName.data());
    throw EFileError("Cannot write \"" + target.string() + "\": " + std::strerror(err));
  }
  if (::rename(tmpName.data(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmpName.data());
    throw EFileError("Cannot replace \"" + target.string() + "\": " + std::strerror(err));
  }
}

}  // namespace dravik
