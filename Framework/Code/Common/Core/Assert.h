#pragma once

// Three kinds of problem, three answers:
// - data that is skipped (an unknown name, a dropped duplicate): logged once through
//   LogHandler with its category, file and name, and the program goes on;
// - bad data the program cannot go on with: AssertReleaseError with the exact text,
//   which ends in the load-error message box in every build;
// - a programmer error (a broken promise between two pieces of code, never caused by
//   data): QRN_ASSERT.
//
// QRN_ASSERT(condition, message): in debug and test builds (NDEBUG not defined) a
// false condition writes "Assertion failed: <condition> (<message>) at <file>:<line>"
// to stderr and aborts, so a test fails at the broken promise. In release builds the
// check compiles to nothing and the condition is not evaluated: it must have no side
// effects.

namespace qrn::detail {

[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

} // namespace qrn::detail

#ifndef NDEBUG
#define QRN_ASSERT(condition, message)                                                                                 \
    (static_cast<bool>(condition) ? static_cast<void>(0)                                                               \
                                  : ::qrn::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
#define QRN_ASSERT(condition, message) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
