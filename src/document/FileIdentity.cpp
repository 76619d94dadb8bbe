#include "document/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace dravik {

std::optional<TFileIdentity> FileIdentityOf(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return std::nullopt;
  TFileIdentity id;
  id.Device = static_cast<std::uint64_t>(st.st_dev);
  id.Inode = static_cast<std::uint64_t>(st.st_ino);
  id.Size = static_cast<std::int64_t>(st.st_size);
  id.ModifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  id.ModifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  return id;
}

bool IsReadOnlyFile(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The administrator may write any file; one that grants nobody a write is still marked so.
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(fileName.c_str(), W_OK) != 0;
}

}  // namespace dravik
