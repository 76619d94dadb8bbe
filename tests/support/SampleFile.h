// The sample file of make-sample, written for a test. Targets that use it get DRAVIK_MAKE_SAMPLE,
// the path of the built tool, from their CMake definitions.
#pragma once

#include <cstdlib>
#include <string>

namespace dravik::test {

#ifdef DRAVIK_MAKE_SAMPLE
// Writes the sample to `file`; false when make-sample failed.
inline bool WriteSampleFile(const std::string& file) {
  const std::string command =
      std::string("\"") + DRAVIK_MAKE_SAMPLE + "\" \"" + file + "\" >/dev/null";
  return std::system(command.c_str()) == 0;
}
#endif

}  // namespace dravik::test
