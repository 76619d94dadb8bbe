// The program's error classes. A message shown to the user names the class ("EReadError"), so each
// class carries its own name.
#pragma once

#include <stdexcept>
#include <string>

namespace dravik {

class EZypError : public std::runtime_error {
 public:
  explicit EZypError(const std::string& message) : std::runtime_error(message) {}
  virtual const char* ClassName() const noexcept { return "EZypError"; }
};

#define DRAVIK_ERROR_CLASS(Name)                                            \
  class Name : public EZypError {                                           \
   public:                                                                  \
    explicit Name(const std::string& message) : EZypError(message) {}       \
    const char* ClassName() const noexcept override { return #Name; }       \
  }

// A read past the end of the bytes at hand, or a count that cannot fit in them.
DRAVIK_ERROR_CLASS(EReadError);
// A slot outside the container list ("List index out of bounds (%d)").
DRAVIK_ERROR_CLASS(EListError);
// A file that cannot be opened, read or written.
DRAVIK_ERROR_CLASS(EFileError);
// A value that cannot be stored (a varint above 2^28 - 1, a document that cannot be written).
DRAVIK_ERROR_CLASS(ERangeError);

#undef DRAVIK_ERROR_CLASS

// The class name of any exception, for the messages that name it.
inline const char* ErrorClassName(const std::exception& e) {
  if (auto* z = dynamic_cast<const EZypError*>(&e)) return z->ClassName();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "EOutOfMemory";
  return "Exception";
}

}  // namespace dravik
