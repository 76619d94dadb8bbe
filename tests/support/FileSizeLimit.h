// Lowers the largest file this process may write, so that a write fails midway.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace dravik::test {

class FileSizeLimit {
 public:
  // What happens to the SIGXFSZ a write beyond the limit raises: ignored for the time of the
  // limit, or left to its action (by default, the end of the process), for the tests that check
  // the code under test copes with the signal itself.
  enum class Signal { Ignored, AsItIs };

  explicit FileSizeLimit(rlim_t bytes, Signal signal = Signal::Ignored) : signal_(signal) {
    getrlimit(RLIMIT_FSIZE, &old_);
    if (signal_ == Signal::Ignored) oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = old_;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    if (signal_ == Signal::Ignored) ::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  Signal signal_;
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

}  // namespace dravik::test
