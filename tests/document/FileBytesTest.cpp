// The writer every save goes through: the old file or the complete new one, never a part of it or
// a leftover temporary file, whether the write fails, throws or the process is killed; links are
// followed to the file they name; folder names and other things that are not files are refused.
// And the facts the window weighs before a save replaces a file: its identity, and read-only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/Errors.h"
#include "document/FileBytes.h"
#include "document/FileIdentity.h"
#include "document/ZypLib.h"
#include "support/FileSizeLimit.h"
#include "support/ReadingHook.h"
#include "support/TempDir.h"

namespace dravik {
namespace {

namespace fs = std::filesystem;
using test::FileSizeLimit;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;
using Bytes = std::vector<std::uint8_t>;

const Bytes kOld = {'o', 'l', 'd'};
const Bytes kNew = {'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's'};

// The two ways the writer works: with an unnamed temporary file, and with the named one it falls
// back to on file systems without unnamed files.
enum class Way { Unnamed, Named };
const Way kWays[] = {Way::Unnamed, Way::Named};
const char* WayName(Way way) { return way == Way::Unnamed ? "unnamed file" : "named file"; }

// Sets the test hooks for one scope.
class Hooks {
 public:
  explicit Hooks(Way way, std::function<void(std::size_t)> afterBlock = {},
                 std::function<void(const std::string&)> afterLink = {}) {
    ReplaceFileTestHooks().RefuseUnnamed = way == Way::Named;
    ReplaceFileTestHooks().AfterBlock = std::move(afterBlock);
    ReplaceFileTestHooks().AfterLink = std::move(afterLink);
  }
  ~Hooks() { ReplaceFileTestHooks() = {}; }
  Hooks(const Hooks&) = delete;
  Hooks& operator=(const Hooks&) = delete;
};

class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

// The smallest document a save writes: a header, the empty string and one container.
struct SmallDoc {
  TZyp doc;
  SmallDoc() {
    doc.InitHeader();
    doc.Strings.emplace_back();
    doc.Containers.Add(std::make_unique<TContainer>(&doc.Containers, 0));
  }
};

mode_t ModeOf(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST(ReplaceFileBytes, WritesTheFileKeepingTheOldPermissions) {
  const Umask mask(027);
  struct Case {
    const char* what;
    bool old;
    mode_t oldMode;
    mode_t expected;
  };
  const Case cases[] = {
      {"a new file gets the usual permissions", false, 0, 0640},
      {"an old file's permissions stay, beyond the umask too", true, 0604, 0604},
      {"an executable stays executable", true, 0755, 0755},
  };
  for (Way way : kWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(WayName(way)) + ": " + c.what);
      const Hooks hooks(way);
      TempDir dir;
      const std::string target = dir.File("a.zyp");
      if (c.old) {
        WriteFileBytes(target, kOld);
        ASSERT_EQ(::chmod(target.c_str(), c.oldMode), 0);
      }
      ReplaceFileBytes(target, kNew);
      EXPECT_EQ(ReadFileBytes(target), kNew);
      EXPECT_EQ(ModeOf(target), c.expected);
      EXPECT_EQ(dir.Listing(), std::set<std::string>{"a.zyp"});
    }
  }
}

TEST(ReplaceFileBytes, FailuresLeaveTheOldFileAndNothingElse) {
  struct Case {
    const char* what;
    std::size_t size;
    std::function<void()> afterBlock;
    rlim_t sizeLimit;  // 0: none
  };
  const Case cases[] = {
      {"the disk takes no more", 3 << 20, nullptr, 100},
      {"an error is thrown between two blocks", 3 << 20,
       [] { throw std::runtime_error("stopped"); }, 0},
  };
  for (Way way : kWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(WayName(way)) + ": " + c.what);
      const Hooks hooks(way, [&c](std::size_t) {
        if (c.afterBlock) c.afterBlock();
      });
      TempDir dir;
      const std::string target = dir.File("a.zyp");
      WriteFileBytes(target, kOld);
      const Bytes big(c.size, 0x5A);
      {
        std::optional<FileSizeLimit> limit;
        if (c.sizeLimit) limit.emplace(c.sizeLimit);
        EXPECT_ANY_THROW(ReplaceFileBytes(target, big));
      }
      EXPECT_EQ(ReadFileBytes(target), kOld);
      EXPECT_EQ(dir.Listing(), std::set<std::string>{"a.zyp"});
    }
  }
}

// A save killed while it writes leaves the folder as it was: the unnamed file goes with the
// process. The child stops after its first block and is killed there.
TEST(ReplaceFileBytes, ASaveKilledPartWayLeavesOnlyTheOldFile) {
  TempDir dir;
  const std::string target = dir.File("big.zyp");
  WriteFileBytes(target, kOld);
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe[0]);
    const Hooks hooks(Way::Unnamed, [&](std::size_t) {
      const char written = 'w';
      if (::write(pipe[1], &written, 1) != 1) ::_exit(3);
      for (;;) ::pause();
    });
    try {
      ReplaceFileBytes(target, Bytes(8 << 20, 0x5A));
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(1);  // the hook never returns: the save must not have ended
  }
  ::close(pipe[1]);
  char got = 0;
  const ssize_t n = ::read(pipe[0], &got, 1);
  ::close(pipe[0]);
  EXPECT_EQ(n, 1) << "the child ended before it wrote its first block";
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  EXPECT_EQ(ReadFileBytes(target), kOld);
  EXPECT_EQ(dir.Listing(), std::set<std::string>{"big.zyp"});
}

// Through a link the file the link names is replaced; the link stays as it was.
TEST(ReplaceFileBytes, ALinkIsFollowedToTheFileItNames) {
  struct Link {
    const char* name;
    const char* to;  // relative to the link's folder, or "ABS:" + a name under the test folder
  };
  struct Case {
    const char* what;
    std::vector<Link> links;  // made in order; the first is written through
    const char* file;         // the file that must get the bytes
    bool oldFile;
  };
  const Case cases[] = {
      {"a link beside the file", {{"link.zyp", "file.zyp"}}, "file.zyp", true},
      {"a chain of two links",
       {{"second.zyp", "ABS:first.zyp"}, {"first.zyp", "file.zyp"}},
       "file.zyp",
       true},
      {"a link into another folder", {{"link.zyp", "sub/file.zyp"}}, "sub/file.zyp", true},
      {"a link from another folder", {{"sub/link.zyp", "../file.zyp"}}, "file.zyp", true},
      {"a link to a file not made yet", {{"link.zyp", "file.zyp"}}, "file.zyp", false},
  };
  for (Way way : kWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(WayName(way)) + ": " + c.what);
      const Hooks hooks(way);
      TempDir dir;
      fs::create_directory(dir.File("sub"));
      if (c.oldFile) WriteFileBytes(dir.File(c.file), kOld);
      for (const Link& link : c.links) {
        const std::string to = link.to;
        fs::create_symlink(to.rfind("ABS:", 0) == 0 ? dir.File(to.substr(4)) : to,
                           dir.File(link.name));
      }
      std::map<std::string, fs::path> before;
      for (const Link& link : c.links) before[link.name] = fs::read_symlink(dir.File(link.name));

      ReplaceFileBytes(dir.File(c.links.front().name), kNew);

      EXPECT_EQ(ReadFileBytes(dir.File(c.file)), kNew);
      for (const Link& link : c.links) {
        EXPECT_TRUE(fs::is_symlink(dir.File(link.name))) << link.name;
        EXPECT_EQ(fs::read_symlink(dir.File(link.name)), before[link.name]) << link.name;
      }
      // No temporary file is left in either folder.
      std::set<std::string> names;
      for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
        names.insert(e.path().lexically_relative(dir.Path()).string());
      std::set<std::string> expected{"sub", c.file};
      for (const Link& link : c.links) expected.insert(link.name);
      EXPECT_EQ(names, expected);
    }
  }
}

// Names that cannot be a file to write are refused before anything is made: "dir/" must not
// become "dir/.zyp", an existing folder not "folder.zyp".
TEST(ReplaceFileBytes, FolderNamesAreRefused) {
  TempDir dir;
  fs::create_directory(dir.File("sub"));
  WriteFileBytes(dir.File("sub/inside"), kOld);
  fs::create_directory_symlink("sub", dir.File("to-sub"));
  fs::create_symlink("new/", dir.File("to-new-folder.zyp"));
  const std::string cases[] = {
      "",
      dir.File("sub"),
      dir.File("sub/"),
      dir.File("new/"),
      dir.File("sub/."),
      dir.File("sub/.."),
      dir.File("to-sub"),
      dir.File("to-new-folder.zyp"),
  };
  SmallDoc small;
  TZyp& doc = small.doc;
  const std::set<std::string> listing = dir.Listing();
  for (Way way : kWays) {
    for (const std::string& name : cases) {
      SCOPED_TRACE(std::string(WayName(way)) + ": \"" + name + "\"");
      const Hooks hooks(way);
      EXPECT_THROW(ReplaceFileBytes(name, kNew), EFileError);
      EXPECT_THROW(doc.SaveToFile(name), EFileError);
      EXPECT_EQ(dir.Listing(), listing);
      EXPECT_EQ(dir.Listing(dir.Path() / "sub"), std::set<std::string>{"inside"});
    }
  }
}

// A loop of links names no file; it is refused, not replaced by a plain file.
TEST(ReplaceFileBytes, ALoopOfLinksIsRefused) {
  TempDir dir;
  fs::create_symlink("b.zyp", dir.File("a.zyp"));
  fs::create_symlink("a.zyp", dir.File("b.zyp"));
  EXPECT_THROW(ReplaceFileBytes(dir.File("a.zyp"), kNew), EFileError);
  EXPECT_TRUE(fs::is_symlink(dir.File("a.zyp")));
  EXPECT_EQ(dir.Listing(), (std::set<std::string>{"a.zyp", "b.zyp"}));
}

// The bytes reach the file in the order given, whether they are copied, written from where they
// lie, or both, in runs that touch in memory or not, shorter or longer than a block.
TEST(ReplaceFile, PiecesArriveInOrderHoweverTheyAreGiven) {
  Bytes big(3 << 20);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  const std::uint8_t* b = big.data();
  struct Piece {
    bool stable;
    std::size_t from, size;  // in `big`
  };
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
  };
  const Case cases[] = {
      {"copies only", {{false, 0, 10}, {false, 10, 3}, {false, 100, 70000}}},
      {"one run made of touching pieces", {{true, 0, 5}, {true, 5, 100000}, {true, 100005, 3}}},
      {"runs broken by a gap and by copies",
       {{true, 0, 100}, {true, 200, 50}, {false, 7, 9}, {true, 250, 90000}, {false, 1, 1}}},
      {"a copy and a run longer than a block",
       {{false, 0, (1 << 20) + 17}, {true, 3, (1 << 20) + 5}, {true, (1 << 20) + 8, 10}}},
      {"small runs filling the copy block",
       {{true, 0, 60000}, {true, 60001, 60000}, {true, 120002, 60000}, {true, 180003, 1000000}}},
      {"empty pieces", {{true, 0, 0}, {false, 0, 0}, {true, 9, 4}, {true, 13, 0}}},
  };
  for (Way way : kWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(WayName(way)) + ": " + c.what);
      const Hooks hooks(way);
      TempDir dir;
      Bytes expected;
      for (const Piece& p : c.pieces)
        expected.insert(expected.end(), b + p.from, b + p.from + p.size);
      ReplaceFile(dir.File("a.zyp"), [&](TFileSink& sink) {
        for (const Piece& p : c.pieces) {
          const std::span<const std::uint8_t> bytes(b + p.from, p.size);
          if (p.stable) {
            sink.WriteStable(bytes);
          } else {
            // A copy must be taken at once: the memory is spoilt right after the call.
            Bytes scratch(bytes.begin(), bytes.end());
            sink.Write(scratch);
            std::fill(scratch.begin(), scratch.end(), 0xEE);
          }
        }
      });
      // The program's own reader: the test's stream reader takes seconds over megabytes.
      EXPECT_EQ(dravik::ReadFileBytes(dir.File("a.zyp")), expected);
    }
  }
}

// Anything under the name that is not a plain file is refused and left as it is: a pipe or a
// device replaced by a plain file would be lost to whatever uses it.
TEST(ReplaceFileBytes, PipesDevicesAndSocketsAreRefusedNotReplaced) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("pipe.zyp").c_str(), 0644), 0);
  fs::create_symlink("pipe.zyp", dir.File("link-to-pipe.zyp"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir.File("socket.zyp");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::vector<std::pair<std::string, mode_t>> cases = {
      {"pipe.zyp", S_IFIFO}, {"link-to-pipe.zyp", S_IFIFO}, {"socket.zyp", S_IFSOCK}};
  // A device node of its own (the one of /dev/null), where this user may make one.
  if (::mknod(dir.File("device.zyp").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0)
    cases.push_back({"device.zyp", S_IFCHR});
  SmallDoc small;
  TZyp& doc = small.doc;
  const std::set<std::string> listing = dir.Listing();
  for (Way way : kWays) {
    for (const auto& [name, kind] : cases) {
      SCOPED_TRACE(std::string(WayName(way)) + ": " + name);
      const Hooks hooks(way);
      try {
        ReplaceFileBytes(dir.File(name), kNew);
        ADD_FAILURE() << "written";
      } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("not a file"), std::string::npos) << e.what();
      }
      EXPECT_THROW(doc.SaveToFile(dir.File(name)), EFileError);
      struct stat st {};
      ASSERT_EQ(::stat(dir.File(name).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, kind);
      EXPECT_EQ(dir.Listing(), listing);
    }
  }
  ::close(sock);
}

// However long the file's name, up to the most the folder allows, the temporary name made beside
// it fits, and two long names that differ only at their ends get temporary names of their own.
TEST(ReplaceFileBytes, NamesUpToTheLongestAllowedAreWritten) {
  TempDir dir;
  const long nameMax = ::pathconf(dir.Path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(nameMax, 40);
  const auto max = static_cast<std::size_t>(nameMax);
  for (Way way : kWays) {
    for (const std::size_t length : {max - 40, max - 8, max - 7, max - 1, max}) {
      SCOPED_TRACE(std::string(WayName(way)) + ": " + std::to_string(length) + " bytes");
      const Hooks hooks(way);
      TempDir folder;
      const std::string name = std::string(length - 4, 'n') + ".zyp";
      ReplaceFileBytes(folder.File(name), kOld);
      ReplaceFileBytes(folder.File(name), kNew);
      EXPECT_EQ(ReadFileBytes(folder.File(name)), kNew);
      EXPECT_EQ(folder.Listing(), std::set<std::string>{name});
    }
  }
  const std::string a = std::string(max - 1, 'n') + "a", b = std::string(max - 1, 'n') + "b";
  EXPECT_LE(TemporaryStem(a, max).size() + 6, max);
  EXPECT_NE(TemporaryStem(a, max), TemporaryStem(b, max));
  EXPECT_EQ(TemporaryStem("a.zyp", max), ".a.zyp.dravik-save-");
}

// Waits until the clock that file times come from has passed every time of a file, so that the
// file counts as older than a save that starts now.
void WaitUntilOlder(const std::string& file) {
  struct stat st {};
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  const auto later = [](const timespec& a, const timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
  };
  for (;;) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (later(now, st.st_mtim) && later(now, st.st_ctim)) return;
    ::usleep(1000);
  }
}

// A save killed after its complete file got its hidden name, but before that name was renamed over
// the target, leaves the hidden file; so does a kill while a named temporary file is written. The
// next save of the same file removes it, and nothing that is not such a leftover.
TEST(ReplaceFileBytes, TheNextSaveRemovesLeftoversOfAKilledSave) {
  for (Way way : kWays) {
    SCOPED_TRACE(WayName(way));
    TempDir dir;
    const std::string target = dir.File("a.zyp");
    WriteFileBytes(target, kOld);
    // Names that are not this file's leftovers, or are too new to be.
    // A user's own hidden copy (".a.zyp.backup") is not one either.
    const std::string mark = ".dravik-save-";
    const std::set<std::string> others = {".b.zyp" + mark + "Ab12Cd",
                                          ".a.zyp" + mark + "Ab12C",
                                          ".a.zyp" + mark + "Ab12Cde",
                                          ".a.zyp" + mark + "Ab-2Cd",
                                          "a.zyp" + mark + "Ab12Cd",
                                          ".a.zyp" + mark + "Folder",
                                          ".a.zyp.backup",
                                          ".a.zyp.Ab12Cd"};
    for (const std::string& name : others) WriteFileBytes(dir.File(name), kOld);
    fs::remove(dir.File(".a.zyp" + mark + "Folder"));
    fs::create_directory(dir.File(".a.zyp" + mark + "Folder"));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const Hooks hooks(
          way,
          [&](std::size_t) {
            if (way == Way::Named) ::raise(SIGKILL);
          },
          [](const std::string&) { ::raise(SIGKILL); });
      try {
        ReplaceFileBytes(target, Bytes(3 << 20, 0x5A));
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    EXPECT_EQ(ReadFileBytes(target), kOld);
    std::set<std::string> leftovers = dir.Listing();
    leftovers.erase("a.zyp");
    for (const std::string& name : others) leftovers.erase(name);
    ASSERT_EQ(leftovers.size(), 1u);
    const std::string leftover = *leftovers.begin();
    EXPECT_EQ(leftover.size(), (".a.zyp" + mark).size() + 6) << leftover;
    EXPECT_EQ(leftover.rfind(".a.zyp" + mark, 0), 0u) << leftover;
    WaitUntilOlder(dir.File(leftover));

    // One more of the pattern appears while the next save runs: it is not a leftover of before.
    const std::string during = ".a.zyp" + mark + "Zz99Zz";
    const Hooks hooks(way, [&](std::size_t) {
      if (!fs::exists(dir.File(during))) WriteFileBytes(dir.File(during), kOld);
    });
    ReplaceFileBytes(target, kNew);
    EXPECT_EQ(ReadFileBytes(target), kNew);
    std::set<std::string> expected = others;
    expected.insert("a.zyp");
    expected.insert(during);
    EXPECT_EQ(dir.Listing(), expected);
  }
}

// What a window compares before saving over the file it read: every way another program can
// change the file changes its identity; reading it again does not.
TEST(FileIdentity, ChangesWithTheFileNotWithReading) {
  TempDir dir;
  const std::string file = dir.File("a.zyp");
  EXPECT_FALSE(FileIdentityOf(file));
  WriteFileBytes(file, kOld);
  const std::optional<TFileIdentity> first = FileIdentityOf(file);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Size, 3);
  (void)ReadFileBytes(file);
  EXPECT_EQ(FileIdentityOf(file), first);

  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"rewritten longer", [&] { WriteFileBytes(file, kNew); }},
      {"rewritten in place, same size, later time",
       [&] {
         WriteFileBytes(file, {'O', 'L', 'D'});
         const timespec later[2] = {{0, UTIME_OMIT}, {first->ModifiedSeconds + 5, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
       }},
      {"another file put in its place, same size and time",
       [&] {
         const std::string other = dir.File("other");
         WriteFileBytes(other, kOld);
         const timespec same[2] = {{0, UTIME_OMIT},
                                   {first->ModifiedSeconds, first->ModifiedNanoseconds}};
         ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), same, 0), 0);
         fs::rename(other, file);
       }},
  };
  for (const auto& c : changes) {
    WriteFileBytes(file, kOld);
    const std::optional<TFileIdentity> before = FileIdentityOf(file);
    c.change();
    const std::optional<TFileIdentity> after = FileIdentityOf(file);
    ASSERT_TRUE(after) << c.what;
    EXPECT_NE(after, before) << c.what;
  }
  // Through a link: the file it names.
  fs::create_symlink(file, dir.File("link.zyp"));
  EXPECT_EQ(FileIdentityOf(dir.File("link.zyp")), FileIdentityOf(file));
}

// A large file is read in parts by several threads: whatever their number, every byte lands where
// it lies in the file, and the zeros asked for follow it.
TEST(ReadFileBuffer, AFileReadInPartsComesOutWhole) {
  TempDir dir;
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  for (const std::size_t size : {16 * kMiB - 1, 16 * kMiB + 3, 37 * kMiB + 11}) {
    Bytes bytes(size);
    // Each byte tells its place, the MiB it lies in included: a part read to the wrong place
    // differs from the file.
    for (std::size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 20) * 7);
    const std::string file = dir.File("large.zyp");
    WriteFileBytes(file, bytes);
    for (const unsigned threads : {1u, 3u, 4u, 8u}) {
      const TFileBuffer read = ReadFileBuffer(file, 2, threads);
      ASSERT_EQ(read.size(), size + 2) << size << " bytes, " << threads << " threads";
      EXPECT_EQ(std::memcmp(read.data(), bytes.data(), size), 0)
          << size << " bytes, " << threads << " threads";
      EXPECT_EQ(read[size], 0);
      EXPECT_EQ(read[size + 1], 0);
    }
  }
}

// The bytes of a file read in parts can be read from its start as the parts arrive. A part that
// cannot be read fails whoever needs its bytes, and no one who needs only those before it.
TEST(ReadFileBuffer, APartThatCannotBeReadFailsWhoNeedsIt) {
  TempDir dir;
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  Bytes bytes(20 * kMiB + 5);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131);
  const std::string file = dir.File("large.zyp");
  WriteFileBytes(file, bytes);
  const std::string why = "Cannot read file \"" + file + "\"";
  // The fifth part holds bytes 8 MiB to 10 MiB.
  const test::ReadingHook hook([](std::size_t part) { return part != 4; });
  TFileReading reading(file, 1, 4);
  EXPECT_EQ(reading.FileSize(), bytes.size());
  EXPECT_GE(reading.Need(3 * kMiB), 3 * kMiB);
  EXPECT_EQ(reading.Need(8 * kMiB), 8 * kMiB);
  EXPECT_EQ(std::memcmp(reading.Buffer().data(), bytes.data(), 8 * kMiB), 0);
  for (const std::function<void()>& failing :
       {std::function<void()>([&] { reading.Need(8 * kMiB + 1); }),
        std::function<void()>([&] { reading.Finish(); }),
        std::function<void()>([&] { ReadFileBuffer(file, 0, 4); })}) {
    try {
      failing();
      ADD_FAILURE() << "read";
    } catch (const EFileError& e) {
      EXPECT_EQ(e.what(), why);
    }
  }
  // One thread reads the file whole, not in parts.
  EXPECT_EQ(ReadFileBuffer(file, 0, 1).size(), bytes.size());
}

TEST(FileIdentity, ReadOnlyFiles) {
  TempDir dir;
  const std::string file = dir.File("a.zyp");
  EXPECT_FALSE(IsReadOnlyFile(file));  // none there
  WriteFileBytes(file, kOld);
  EXPECT_FALSE(IsReadOnlyFile(file));
  // Marked read-only, which counts for the administrator too.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(IsReadOnlyFile(file));
  EXPECT_FALSE(IsReadOnlyFile(dir.Path().string()));  // a folder is no file
}

}  // namespace
}  // namespace dravik
