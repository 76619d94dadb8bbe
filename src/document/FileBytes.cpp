#include "document/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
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

TReplaceFileTestHooks& ReplaceFileTestHooks() {
  static TReplaceFileTestHooks hooks;
  return hooks;
}

void CheckFileNameToWrite(const std::string& fileName) {
  if (fileName.empty()) throw EFileError("Cannot write a file without a name");
  const std::filesystem::path name(fileName);
  const std::filesystem::path last = name.filename();
  std::error_code ec;
  if (last.empty() || last == "." || last == ".." || std::filesystem::is_directory(name, ec))
    throw EFileError("Cannot write \"" + fileName + "\": it names a folder, not a file");
}

namespace {

// Closes a descriptor when it goes out of scope, unless closed already.
class TFd {
 public:
  explicit TFd(int fd = -1) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }
  // Closes now; the error of close() is the last word on a write, so it is returned.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

[[noreturn]] void Fail(const std::string& what, const std::string& name, int err) {
  throw EFileError(what + " \"" + name + "\": " + std::strerror(err));
}

// The file a name stands for when written: the end of its chain of symbolic links (a relative
// link target counts from the link's folder), or the name itself. Replacing the link instead
// would leave the file it names unchanged.
std::filesystem::path FinalTarget(const std::string& fileName) {
  std::filesystem::path path(fileName);
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (hops == 40) Fail("Cannot write", fileName, ELOOP);
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
    if (ec) Fail("Cannot write", fileName, ec.value());
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
}

// A name no file in the folder is likely to have; the caller retries when one has it.
std::string TemporaryName(const std::string& target) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  std::string name = "." + target + ".";
  for (int i = 0; i < 6; ++i) name += kChars[pick(random)];
  return name;
}

// Writes every byte and flushes it to disk; errno is set when false.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  const auto& hooks = ReplaceFileTestHooks();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, std::min(kBlock, bytes.size() - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
    if (hooks.AfterBlock) hooks.AfterBlock(done);
  }
  return ::fsync(fd) == 0;
}

// What both ways of writing share: the target, its folder and the permissions to give.
struct TReplace {
  std::string Name;        // as given, for the messages
  std::string Folder;      // the target's folder
  std::string TargetName;  // the target's name in its folder
  int FolderFd = -1;
  bool Existed = false;  // the target exists: its permissions are kept
  mode_t Mode = 0;
};

// A complete new file under a temporary name in the target's folder: renamed over the target, or
// removed when anything fails (an exception included) before that.
class TTemporaryName {
 public:
  TTemporaryName(const TReplace& r, std::string name) : r_(r), name_(std::move(name)) {}
  ~TTemporaryName() {
    if (!renamed_) ::unlinkat(r_.FolderFd, name_.c_str(), 0);
  }
  TTemporaryName(const TTemporaryName&) = delete;
  TTemporaryName& operator=(const TTemporaryName&) = delete;

  void RenameOverTarget() {
    if (::renameat(r_.FolderFd, name_.c_str(), r_.FolderFd, r_.TargetName.c_str()) != 0)
      Fail("Cannot replace", r_.Name, errno);
    renamed_ = true;
    // The rename itself must reach the disk, or a crash could bring the old file back (or none).
    // Some file systems cannot flush a folder and say so; they keep renames in order anyway.
    if (::fsync(r_.FolderFd) != 0 && errno != EINVAL && errno != ENOTSUP)
      throw EFileError("\"" + r_.Name + "\" was written, but its folder could not be flushed to " +
                       "disk: " + std::strerror(errno));
  }

 private:
  const TReplace& r_;
  std::string name_;
  bool renamed_ = false;
};

// The bytes go to an unnamed file, which a crash takes with it; only the complete file is given a
// name. False, with nothing left behind, where the file system has no unnamed files or cannot
// give one a name: the caller then writes a named file.
bool ReplaceThroughUnnamedFile(const TReplace& r, std::span<const std::uint8_t> bytes) {
  if (ReplaceFileTestHooks().RefuseUnnamed) return false;
  TFd file(::openat(r.FolderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, r.Existed ? r.Mode : 0666));
  if (file.Get() < 0) return false;
  // The creation mode passed through the umask; an old file's own permissions are restored whole.
  if (r.Existed && ::fchmod(file.Get(), r.Mode) != 0)
    Fail("Cannot set the permissions of", r.Name, errno);
  if (!WriteAll(file.Get(), bytes)) Fail("Cannot write", r.Name, errno);

  const std::string self = "/proc/self/fd/" + std::to_string(file.Get());
  std::string name;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 100) Fail("Cannot create a file in", r.Folder, EEXIST);
    name = TemporaryName(r.TargetName);
    if (::linkat(AT_FDCWD, self.c_str(), r.FolderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
    if (errno == EEXIST) continue;
    // Without /proc the descriptor itself may be linked, where the kernel allows it.
    if (::linkat(file.Get(), "", r.FolderFd, name.c_str(), AT_EMPTY_PATH) == 0) break;
    if (errno == EEXIST) continue;
    return false;
  }
  TTemporaryName temporary(r, name);
  if (file.Close() != 0) Fail("Cannot write", r.Name, errno);
  temporary.RenameOverTarget();
  return true;
}

// The same with a hidden named file beside the target, removed on every failure; only a process
// killed while writing leaves it behind.
void ReplaceThroughNamedFile(const TReplace& r, std::span<const std::uint8_t> bytes) {
  std::string path = (std::filesystem::path(r.Folder) / ("." + r.TargetName + ".XXXXXX")).string();
  TFd file(::mkostemp(path.data(), O_CLOEXEC));
  if (file.Get() < 0) Fail("Cannot create a file in", r.Folder, errno);
  TTemporaryName temporary(r, std::filesystem::path(path).filename().string());
  mode_t mode = r.Mode;
  if (!r.Existed) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(file.Get(), mode) != 0) Fail("Cannot set the permissions of", r.Name, errno);
  if (!WriteAll(file.Get(), bytes)) Fail("Cannot write", r.Name, errno);
  if (file.Close() != 0) Fail("Cannot write", r.Name, errno);
  temporary.RenameOverTarget();
}

}  // namespace

void ReplaceFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes) {
  CheckFileNameToWrite(fileName);
  const std::filesystem::path target = FinalTarget(fileName);
  // A link to "folder/" names a folder too.
  CheckFileNameToWrite(target.string());

  TReplace r;
  r.Name = fileName;
  r.Folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  r.TargetName = target.filename().string();
  TFd folder(::open(r.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) Fail("Cannot create a file in", r.Folder, errno);
  r.FolderFd = folder.Get();
  struct stat old {};
  if (::fstatat(r.FolderFd, r.TargetName.c_str(), &old, 0) == 0) {
    r.Existed = true;
    r.Mode = old.st_mode & 07777;
  }
  if (!ReplaceThroughUnnamedFile(r, bytes)) ReplaceThroughNamedFile(r, bytes);
}

}  // namespace dravik
