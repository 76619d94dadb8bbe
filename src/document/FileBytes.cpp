#include "document/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "document/Errors.h"

namespace dravik {

TFileBuffer::TFileBuffer(std::size_t size)
    : bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(size)), size_(size) {}

TFileBuffer::TFileBuffer(std::span<const std::uint8_t> bytes) : TFileBuffer(bytes.size()) {
  if (!bytes.empty()) std::memcpy(bytes_.get(), bytes.data(), bytes.size());
}

namespace {

// "<what> \"<file>\"", then ": <why>" when there is a reason.
[[noreturn]] void FileFailure(const char* what, const std::string& fileName, const char* why = "") {
  std::string message = what;
  message += " \"";
  message += fileName;
  message += '"';
  if (*why) {
    message += ": ";
    message += why;
  }
  throw EFileError(message);
}

// Reads a whole plain file into the block that `make(size)` gives (at least `size` bytes).
template <typename Make>
void ReadWhole(const std::string& fileName, Make&& make) {
  // A folder opens like a file here and reports an absurd length; only plain files are read.
  std::error_code ec;
  if (std::filesystem::exists(fileName, ec) && !std::filesystem::is_regular_file(fileName, ec))
    FileFailure("Cannot open file", fileName, "it is not a file");
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) FileFailure("Cannot open file", fileName, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) {
    ::close(fd);
    FileFailure("Cannot read file", fileName);
  }
  const auto n = static_cast<std::size_t>(st.st_size);
  std::uint8_t* into = nullptr;
  try {
    into = make(n);
  } catch (const std::exception&) {
    ::close(fd);
    throw EFileError("The file \"" + fileName + "\" is too large to read");
  }
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::read(fd, into + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (done != n) FileFailure("Cannot read file", fileName);
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName) {
  std::vector<std::uint8_t> bytes;
  ReadWhole(fileName, [&](std::size_t n) {
    bytes.reserve(n + 1);
    bytes.resize(n);
    return bytes.data();
  });
  return bytes;
}

TFileBuffer ReadFileBuffer(const std::string& fileName, std::size_t zeros) {
  TFileBuffer buffer;
  ReadWhole(fileName, [&](std::size_t n) {
    buffer = TFileBuffer(n + zeros);
    if (zeros > 0) std::memset(buffer.data() + n, 0, zeros);
    return buffer.data();
  });
  return buffer;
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
