// DRAVIK_ASAN is 1 in a build with AddressSanitizer (GCC or Clang), 0 otherwise: the few places
// that hand memory around behind the allocator's back, or skip freeing it at exit, tell the
// sanitizer so.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define DRAVIK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAVIK_ASAN 1
#endif
#endif
#ifndef DRAVIK_ASAN
#define DRAVIK_ASAN 0
#endif
