// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace dravik::test {

class TempDir {
 public:
  // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the folder, so
  // the buffer must be writable; the suffix stays in path_.
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dravik-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
  }
  ~TempDir() {
    // Every call below takes this error_code, so the destructor never throws; a failure just
    // leaves the folder behind.
    std::error_code ec;
    // A test may have left a folder read-only; make it removable again.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // Runs after the permission pass, so read-only subfolders no longer block removal.
    std::filesystem::remove_all(path_, ec);
  }
  // Copying is deleted, so no two objects remove the same folder.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

  // The names in a folder (this one by default), sorted.
  std::set<std::string> Listing(const std::filesystem::path& folder = {}) const {
    std::set<std::string> names;
    // This overload throws if the folder is missing; only direct entries are listed, not nested
    // ones.
    for (const auto& e : std::filesystem::directory_iterator(folder.empty() ? path_ : folder))
      names.insert(e.path().filename().string());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline void WriteFileBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // One check after the write catches a failed open as well as a failed write.
  if (!out) throw std::runtime_error("cannot write " + name);
}

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  // An empty file gives an empty vector; only the open is checked.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace dravik::test
