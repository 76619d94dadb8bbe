// The program's error classes. A message shown to the user names the class ("EReadError"), so each
// class carries its own name; the text it is made with is the reason (what failed, and where),
// which the message shows on a second line.
#pragma once

#include <stdexcept>
#include <string>

namespace dravik {

class EZypError : public std::runtime_error {
 public:
  explicit EZypError(const std::string& message) : std::runtime_error(message) {}
  virtual const char* ClassName() const noexcept { return "EZypError"; }
};

#define DRAVIK_ERROR_CLASS(Name)                                      \
  class Name : public EZypError {                                     \
   public:                                                            \
    explicit Name(const std::string& message) : EZypError(message) {} \
    const char* ClassName() const noexcept override { return #Name; } \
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

// Why an exception was thrown, for the line under a message that names its class.
inline std::string ErrorReason(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "out of memory";
  return e.what();
}

// A message with its reason on a second line; the message alone when there is no reason.
inline std::string WithReason(std::string message, const std::string& reason) {
  if (!reason.empty()) message += "\n" + reason;
  return message;
}

}  // namespace dravik
