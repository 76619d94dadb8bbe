// The constant name tables of enumerated fields.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace dravik {

// A table of names, index 0 first. Its highest valid index is its size minus one.
using NameTable = std::span<const char* const>;

}  // namespace dravik
