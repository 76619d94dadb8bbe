#include "document/FileBytes.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "document/Errors.h"
#include "document/Processors.h"

namespace dravik {

namespace {
// Below this a block comes from the heap: a block that fills a huge page is mapped. In a virtual
// machine a fault on a fresh 4 KiB page can cost tens of microseconds, and the 4 MiB of slots of
// half a million containers would take a thousand of them.
constexpr std::size_t kMappedBlock = kHugePage;
}  // namespace

namespace {
// A mapped block on a 2 MiB boundary. Huge pages are asked for over the whole of it, or, for an
// array, over the huge pages it fills, and over its last part only where that fills at least half
// a huge page: an array then never takes half a huge page more than its size, and a last part in
// 4 KiB pages costs at most half a huge page's worth of faults.
void* MapBlock(std::size_t bytes, bool hugeTail) {
  if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
  // Huge pages need a 2 MiB boundary: map a little more and give back what lies outside it.
  const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + length + kHugePage;
  if (end > aligned + length)
    ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  // Only advice: without huge pages the block works the same, a little slower to fill.
  const bool tailHalfFull = bytes % kHugePage >= kHugePage / 2;
  ::madvise(reinterpret_cast<void*>(aligned),
            hugeTail || tailHalfFull ? length : bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}
}  // namespace

void* AllocateBlock(std::size_t bytes) {
  if (bytes < kMappedBlock) return ::operator new(bytes);
  return MapBlock(bytes, true);
}

void* AllocateArrayBlock(std::size_t bytes) {
  if (bytes < kMappedBlock) return ::operator new(bytes);
  return MapBlock(bytes, false);
}

void FreeBlock(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes < kMappedBlock) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, (bytes + kHugePage - 1) / kHugePage * kHugePage);
}

void* AllocateZeroedBlock(std::size_t bytes) {
  void* block = AllocateArrayBlock(bytes);
  if (bytes < kMappedBlock) std::memset(block, 0, bytes);
  return block;
}

void PopulateBlock(void* block, std::size_t bytes) noexcept {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older systems refuse it, which is harmless
#endif
  if (!block || bytes < kMappedBlock) return;
  // A few huge pages a call: the call holds the process's map of memory for reading while it
  // runs, and a thread that changes the map (any allocation the system maps) waits for it to end.
  // Fresh pages can take a millisecond each in a virtual machine: in one call, a large block would
  // hold such a thread back for tens of milliseconds.
  constexpr std::size_t kStep = 2 * kHugePage;
  const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  auto* const start = static_cast<std::uint8_t*>(block);
  for (std::size_t at = 0; at < length; at += kStep)
    if (::madvise(start + at, std::min(kStep, length - at), MADV_POPULATE_WRITE) != 0) return;
}

void* AllocateBlock(std::size_t bytes, std::size_t alignment) {
  // Mapped blocks start on a huge page, which is boundary enough.
  if (bytes >= kMappedBlock) return AllocateBlock(bytes);
  return ::operator new (bytes, std::align_val_t{alignment});
}

void FreeBlock(void* block, std::size_t bytes, std::size_t alignment) noexcept {
  if (!block) return;
  if (bytes >= kMappedBlock) FreeBlock(block, bytes);
  else ::operator delete (block, std::align_val_t{alignment});
}

TFileBuffer::TFileBuffer(std::size_t size)
    : bytes_(size ? static_cast<std::uint8_t*>(AllocateBlock(size)) : nullptr), size_(size) {}

TFileBuffer::TFileBuffer(std::span<const std::uint8_t> bytes) : TFileBuffer(bytes.size()) {
  if (!bytes.empty()) std::memcpy(bytes_, bytes.data(), bytes.size());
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

// Reads [from, to) of the file into `into` + from; true when all of it came.
bool ReadRange(int fd, std::uint8_t* into, std::size_t from, std::size_t to) {
  while (from < to) {
    const ssize_t got = ::pread(fd, into + from, to - from, static_cast<off_t>(from));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    from += static_cast<std::size_t>(got);
  }
  return true;
}

// Opens a plain file to read: its descriptor and size.
std::pair<int, std::size_t> OpenToRead(const std::string& fileName) {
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
  return {fd, static_cast<std::size_t>(st.st_size)};
}

[[noreturn]] void TooLarge(const std::string& fileName) {
  throw EFileError("The file \"" + fileName + "\" is too large to read");
}

// Below this a file is read by one thread, as threads of their own would cost more than they save.
constexpr std::size_t kReadInPartsFrom = std::size_t{16} << 20;

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName) {
  const auto [fd, n] = OpenToRead(fileName);
  std::vector<std::uint8_t> bytes;
  try {
    bytes.reserve(n + 1);
    bytes.resize(n);
  } catch (const std::exception&) {
    ::close(fd);
    TooLarge(fileName);
  }
  const bool read = ReadRange(fd, bytes.data(), 0, n);
  ::close(fd);
  if (!read) FileFailure("Cannot read file", fileName);
  return bytes;
}

// The threads of a reading take the file's parts in order, each a huge page of the block: the
// copy from the page cache and the zeroing of fresh pages are work of the reading thread, which a
// single thread does at a fraction of what the memory can take. The bytes in place are those of
// the parts read so far without a gap from the start.
struct TFileReading::TState {
  std::string FileName;
  int Fd = -1;
  std::size_t Size = 0;
  std::size_t Zeros = 0;
  TFileBuffer Buffer;
  std::uint8_t* Into = nullptr;  // the block, wherever Buffer has gone
  std::size_t Parts = 0;
  std::atomic<std::size_t> Next{0};     // the next part a thread takes
  std::atomic<std::size_t> InPlace{0};  // bytes in place from the start
  std::atomic<bool> Stopping{false};
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<bool> Read;       // each part's, under Mutex
  std::size_t ReadInOrder = 0;  // parts read without a gap from the first, under Mutex
  std::size_t Lost = SIZE_MAX;  // where the first part that could not be read begins, under Mutex
  std::thread Runner;

  // One thread's share: parts taken in order until none is left, the reading stops or a part
  // fails.
  void ReadParts() {
    while (!Stopping.load(std::memory_order_relaxed)) {
      const std::size_t k = Next.fetch_add(1);
      if (k >= Parts || !ReadPart(k)) return;
    }
  }
  // Part k, and the zeros after the file with the last part; false when it could not be read.
  bool ReadPart(std::size_t k) {
    const std::function<bool(std::size_t)>& hook = FileReadingTestHook();
    const std::size_t from = k * kHugePage;
    const std::size_t to = std::min(Size, from + kHugePage);
    const bool read = (!hook || hook(k)) && ReadRange(Fd, Into, from, to);
    if (read && to == Size) std::memset(Into + Size, 0, Zeros);
    {
      const std::lock_guard lock(Mutex);
      if (read) {
        Read[k] = true;
        while (ReadInOrder < Parts && Read[ReadInOrder]) ++ReadInOrder;
        InPlace.store(std::min(Size, ReadInOrder * kHugePage), std::memory_order_release);
      } else {
        Lost = std::min(Lost, from);
        Stopping = true;
      }
    }
    Changed.notify_all();
    return read;
  }
  void Join() noexcept {
    if (Runner.joinable()) Runner.join();
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
  }
};

TFileReading::TFileReading(const std::string& fileName, std::size_t zeros, unsigned threads)
    : state_(std::make_unique<TState>()) {
  TState& s = *state_;
  s.FileName = fileName;
  std::tie(s.Fd, s.Size) = OpenToRead(fileName);
  try {
    if (s.Size > SIZE_MAX - zeros) throw std::bad_alloc();
    s.Buffer = TFileBuffer(s.Size + zeros);
  } catch (const std::exception&) {
    s.Join();
    TooLarge(fileName);
  }
  s.Into = s.Buffer.data();
  s.Zeros = zeros;
  if (threads <= 1 || s.Size < kReadInPartsFrom) {
    if (zeros > 0) std::memset(s.Into + s.Size, 0, zeros);
    const bool read = ReadRange(s.Fd, s.Into, 0, s.Size);
    s.Join();
    if (!read) FileFailure("Cannot read file", fileName);
    s.InPlace = s.Size;
    return;
  }
  s.Parts = (s.Size + kHugePage - 1) / kHugePage;
  s.Read.assign(s.Parts, false);
  // The first part is read here, once the threads for the others are on their way: a reader
  // begins with it, and can begin as soon as this returns.
  s.Next = 1;
  const auto run = [&s, threads] { RunInParts(threads, [&s](std::size_t) { s.ReadParts(); }); };
  try {
    s.Runner = std::thread(run);
  } catch (const std::system_error&) {
    run();  // no thread to read beside the caller: the file is read whole here
  }
  s.ReadPart(0);
}

TFileReading::~TFileReading() { Stop(); }

TFileBuffer& TFileReading::Buffer() { return state_->Buffer; }

std::size_t TFileReading::FileSize() const { return state_->Size; }

std::size_t TFileReading::Need(std::size_t bytes) {
  TState& s = *state_;
  bytes = std::min(bytes, s.Size);
  if (const std::size_t in = s.InPlace.load(std::memory_order_acquire); in >= bytes) return in;
  // The parts before one that failed were taken before it, and still come.
  std::unique_lock lock(s.Mutex);
  s.Changed.wait(lock, [&] { return s.InPlace.load() >= bytes || s.Lost < bytes; });
  const std::size_t in = s.InPlace.load();
  if (in < bytes) FileFailure("Cannot read file", s.FileName);
  return in;
}

bool TFileReading::Whole() const {
  return state_->InPlace.load(std::memory_order_acquire) == state_->Size;
}

void TFileReading::Finish() {
  state_->Join();
  if (!Whole()) FileFailure("Cannot read file", state_->FileName);
}

void TFileReading::Stop() noexcept {
  state_->Stopping = true;
  state_->Join();
}

TFileBuffer ReadFileBuffer(const std::string& fileName, std::size_t zeros, unsigned threads) {
  TFileReading reading(fileName, zeros, threads);
  reading.Finish();
  return std::move(reading.Buffer());
}

std::function<bool(std::size_t)>& FileReadingTestHook() {
  static std::function<bool(std::size_t)> hook;
  return hook;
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

constexpr std::size_t kRandomChars = 6;
// Between the target's name and the random characters: the next save removes what a killed save
// left behind, so the pattern must not be one that a user's own hidden files (".a.zyp.backup")
// could have.
constexpr const char* kTemporaryMark = ".dravik-save-";

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A name no file in the folder is likely to have; the caller retries when one has it.
std::string TemporaryName(const std::string& stem) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  std::string name = stem;
  for (std::size_t i = 0; i < kRandomChars; ++i) name += kChars[pick(random)];
  return name;
}

// Writes in blocks of this size, so that a failure or a kill can come between two of them.
constexpr std::size_t kBlock = std::size_t{1} << 20;
// A run of stable bytes shorter than this is copied into the block rather than written alone.
constexpr std::size_t kDirectRun = std::size_t{64} << 10;

// The sink of one save: copies gather in one block, runs of stable bytes are written from where
// they lie. Nothing reaches the file out of order.
class TBlockSink final : public TFileSink {
 public:
  TBlockSink(int fd, const std::string& name) : fd_(fd), name_(name) {}

  void Write(std::span<const std::uint8_t> bytes) override {
    EndRun();
    Copy(bytes);
  }

  void WriteStable(std::span<const std::uint8_t> bytes) override {
    if (bytes.empty()) return;
    if (run_.data() && run_.data() + run_.size() == bytes.data()) {
      run_ = {run_.data(), run_.size() + bytes.size()};
      return;
    }
    EndRun();
    run_ = bytes;
  }

  // Everything given so far is in the file (not yet on the disk).
  void Finish() {
    EndRun();
    Flush();
  }

 private:
  void Copy(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    if (bytes.size() >= kBlock) {
      Flush();
      Out(bytes);
      return;
    }
    if (!block_) block_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBlock);
    if (used_ + bytes.size() > kBlock) Flush();
    std::memcpy(block_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }

  void EndRun() {
    const std::span<const std::uint8_t> run = run_;
    run_ = {};
    if (run.size() < kDirectRun) {
      if (!run.empty()) Copy(run);
      return;
    }
    Flush();
    Out(run);
  }

  void Flush() {
    const std::size_t n = used_;
    used_ = 0;
    if (n > 0) Out({block_.get(), n});
  }

  // Writes every byte, a block at a time.
  void Out(std::span<const std::uint8_t> bytes) {
    const auto& hooks = ReplaceFileTestHooks();
    std::size_t done = 0;
    while (done < bytes.size()) {
      const std::size_t block = std::min(kBlock, bytes.size() - done);
      std::size_t inBlock = 0;
      while (inBlock < block) {
        const ssize_t n = ::write(fd_, bytes.data() + done + inBlock, block - inBlock);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("Cannot write", name_, errno);
        if (n == 0) Fail("Cannot write", name_, EIO);
        inBlock += static_cast<std::size_t>(n);
      }
      done += block;
      written_ += block;
      if (hooks.AfterBlock) hooks.AfterBlock(written_);
    }
  }

  int fd_;
  const std::string& name_;
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t used_ = 0;
  std::span<const std::uint8_t> run_;
  std::size_t written_ = 0;
};

// Streams the file's bytes into a descriptor and flushes them to disk.
void WriteAndSync(int fd, const std::string& name, const std::function<void(TFileSink&)>& write) {
  TBlockSink sink(fd, name);
  write(sink);
  sink.Finish();
  if (::fsync(fd) != 0) Fail("Cannot write", name, errno);
}

// What both ways of writing share: the target, its folder and the permissions to give.
struct TReplace {
  std::string Name;        // as given, for the messages
  std::string Folder;      // the target's folder
  std::string TargetName;  // the target's name in its folder
  std::string Stem;        // of the temporary names
  int FolderFd = -1;
  bool Existed = false;  // the target exists: its permissions are kept
  mode_t Mode = 0;
  timespec Started{};  // when the save began, for telling leftovers of earlier saves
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
bool ReplaceThroughUnnamedFile(const TReplace& r, const std::function<void(TFileSink&)>& write) {
  const auto& hooks = ReplaceFileTestHooks();
  if (hooks.RefuseUnnamed) return false;
  TFd file(::openat(r.FolderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, r.Existed ? r.Mode : 0666));
  if (file.Get() < 0) return false;
  // The creation mode passed through the umask; an old file's own permissions are restored whole.
  if (r.Existed && ::fchmod(file.Get(), r.Mode) != 0)
    Fail("Cannot set the permissions of", r.Name, errno);
  WriteAndSync(file.Get(), r.Name, write);

  const std::string self = "/proc/self/fd/" + std::to_string(file.Get());
  std::string name;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 100) Fail("Cannot create a file in", r.Folder, EEXIST);
    name = TemporaryName(r.Stem);
    if (::linkat(AT_FDCWD, self.c_str(), r.FolderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
    if (errno == EEXIST) continue;
    // Without /proc the descriptor itself may be linked, where the kernel allows it.
    if (::linkat(file.Get(), "", r.FolderFd, name.c_str(), AT_EMPTY_PATH) == 0) break;
    if (errno == EEXIST) continue;
    return false;
  }
  TTemporaryName temporary(r, name);
  if (hooks.AfterLink) hooks.AfterLink(name);
  if (file.Close() != 0) Fail("Cannot write", r.Name, errno);
  temporary.RenameOverTarget();
  return true;
}

// The same with a hidden named file beside the target, removed on every failure; only a process
// killed while writing leaves it behind.
void ReplaceThroughNamedFile(const TReplace& r, const std::function<void(TFileSink&)>& write) {
  std::string path =
      (std::filesystem::path(r.Folder) / (r.Stem + std::string(kRandomChars, 'X'))).string();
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
  WriteAndSync(file.Get(), r.Name, write);
  if (file.Close() != 0) Fail("Cannot write", r.Name, errno);
  temporary.RenameOverTarget();
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A save killed between linking its complete file under the temporary name and renaming it over
// the target leaves that name behind. Such leftovers of earlier saves of the same file go now:
// plain files with this target's temporary names, neither written nor changed since this save
// began (a save of the same file running alongside has touched its own more recently). Nothing
// here may fail the save, which is done.
void RemoveLeftovers(const TReplace& r) {
  const int fd = ::openat(r.FolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* folder = ::fdopendir(fd);
  if (!folder) {
    ::close(fd);
    return;
  }
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name.size() != r.Stem.size() + kRandomChars || !name.starts_with(r.Stem) ||
        !std::all_of(name.end() - kRandomChars, name.end(), IsLetterOrDigit))
      continue;
    struct stat st {};
    if (::fstatat(r.FolderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || !Before(st.st_mtim, r.Started) || !Before(st.st_ctim, r.Started))
      continue;
    leftovers.emplace_back(name);
  }
  ::closedir(folder);
  for (const std::string& name : leftovers) ::unlinkat(r.FolderFd, name.c_str(), 0);
}

// What an existing target that is not a plain file is, for the message that refuses it.
const char* KindOfNonFile(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// A write beyond the process's file-size limit (`ulimit -f`) raises SIGXFSZ, whose default action
// ends the process, and with it the document whose save failed. While this lives the signal is
// held back from this thread: the write fails with EFBIG instead and the save reports it as any
// other write error. A signal raised meanwhile is taken off before the old mask comes back, or it
// would end the process then. Other threads keep their own masks.
class TFileSizeSignalHeld {
 public:
  TFileSizeSignalHeld() {
    sigemptyset(&signal_);
    sigaddset(&signal_, SIGXFSZ);
    held_ = ::pthread_sigmask(SIG_BLOCK, &signal_, &old_) == 0 && !sigismember(&old_, SIGXFSZ);
  }
  ~TFileSizeSignalHeld() {
    if (!held_) return;
    const timespec now{};
    while (::sigtimedwait(&signal_, nullptr, &now) == SIGXFSZ) {
    }
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  TFileSizeSignalHeld(const TFileSizeSignalHeld&) = delete;
  TFileSizeSignalHeld& operator=(const TFileSizeSignalHeld&) = delete;

 private:
  sigset_t signal_{};
  sigset_t old_{};
  bool held_ = false;
};

}  // namespace

std::string TemporaryStem(const std::string& targetName, std::size_t nameMax) {
  std::string stem = ".";
  stem += targetName;
  stem += kTemporaryMark;
  if (stem.size() + kRandomChars <= nameMax) return stem;
  // ".", the cut name, "~", 8 hex digits of the hash, the mark and the random characters.
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : targetName) hash = (hash ^ c) * 16777619u;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", hash);
  const std::size_t fixed = 1 + 1 + 8 + std::strlen(kTemporaryMark) + kRandomChars;
  const std::size_t keep = nameMax > fixed ? nameMax - fixed : 0;
  std::string cut = ".";
  cut.append(targetName, 0, keep);
  cut += '~';
  cut += hex;
  cut += kTemporaryMark;
  return cut;
}

void ReplaceFile(const std::string& fileName, const std::function<void(TFileSink&)>& write) {
  CheckFileNameToWrite(fileName);
  const std::filesystem::path target = FinalTarget(fileName);
  // A link to "folder/" names a folder too.
  CheckFileNameToWrite(target.string());

  TReplace r;
  // The clock file times are taken from, so that whatever this save or a later one touches has a
  // time not before it.
  ::clock_gettime(CLOCK_REALTIME_COARSE, &r.Started);
  r.Name = fileName;
  r.Folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  r.TargetName = target.filename().string();
  TFd folder(::open(r.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) Fail("Cannot create a file in", r.Folder, errno);
  r.FolderFd = folder.Get();
  struct stat old {};
  if (::fstatat(r.FolderFd, r.TargetName.c_str(), &old, 0) == 0) {
    // A pipe or a device would be replaced by a plain file and its use elsewhere broken.
    if (!S_ISREG(old.st_mode))
      throw EFileError("Cannot write \"" + fileName + "\": it is " + KindOfNonFile(old.st_mode) +
                       ", not a file");
    r.Existed = true;
    r.Mode = old.st_mode & 07777;
  }
  const long nameMax = ::fpathconf(r.FolderFd, _PC_NAME_MAX);
  r.Stem = TemporaryStem(r.TargetName, nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255);
  {
    const TFileSizeSignalHeld held;
    if (!ReplaceThroughUnnamedFile(r, write)) ReplaceThroughNamedFile(r, write);
  }
  RemoveLeftovers(r);
}

void ReplaceFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes) {
  ReplaceFile(fileName, [bytes](TFileSink& sink) { sink.WriteStable(bytes); });
}

}  // namespace dravik
