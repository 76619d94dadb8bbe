/*
 * Turns an edition code into its Edition by comparing it with each of eight fixed names in turn.
 */
#include "document/Edition.h"

#include <utility>

namespace dravik {

bool ParseEdition(std::string_view code, Edition& edition) {
  static constexpr std::pair<std::string_view, Edition> kCodes[] = {
      {"Q3D", Edition::Q3D}, {"QUT", Edition::QUT}, {"QB", Edition::QB}, {"Q4", Edition::Q4},
      {"QP", Edition::QP},   {"QC", Edition::QC},   {"QS", Edition::QS}, {"QGC", Edition::QGC}};
  // The match is exact and case-sensitive, and an unknown code leaves edition unchanged.
  for (auto& [name, e] : kCodes)
    if (name == code) {
      edition = e;
      return true;
    }
  return false;
}

}  // namespace dravik
