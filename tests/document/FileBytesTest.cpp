// The writer every save goes through: the old file or the complete new one, never a part of it or
// a leftover temporary file, whether the write fails, throws or the process is killed; links are
// followed to the file they name; folder names are refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "document/ZypLib.h"
#include "support/FileSizeLimit.h"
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
  explicit Hooks(Way way, std::function<void(std::size_t)> afterBlock = {}) {
    ReplaceFileTestHooks().RefuseUnnamed = way == Way::Named;
    ReplaceFileTestHooks().AfterBlock = std::move(afterBlock);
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
  TZyp doc;
  doc.InitHeader();
  doc.Strings.emplace_back();
  doc.Containers.Add(std::make_unique<TContainer>(&doc.Containers, 0));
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

}  // namespace
}  // namespace dravik
