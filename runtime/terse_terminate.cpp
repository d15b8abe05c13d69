// libstdc++ starts every program with its verbose terminate handler, which
// names the type of an uncaught exception and so pulls the C++ demangler
// and parts of stdio into each static program: about a sixth of a
// stripped tilegrab.  The handler it starts with is the variable
// __cxxabiv1::__terminate_handler, defined alone in the archive member
// eh_term_handler.o; a program that links this file defines it itself, so
// the linker never takes that member, nor the verbose handler behind it.
// The line printed here still tells what went wrong.
#include "runtime/terse_terminate.h"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace tilegrab {

namespace {

void write_all(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t written = ::write(STDERR_FILENO, text, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nothing more can be told
    text += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace

void terse_terminate() noexcept {
  write_all(program_invocation_short_name);
  std::exception_ptr in_flight = std::current_exception();
  if (!in_flight) {
    write_all(": terminate called\n");
    std::abort();
  }
  write_all(": uncaught exception: ");
  try {
    std::rethrow_exception(in_flight);
  } catch (const std::exception& e) {
    write_all(e.what());
  } catch (...) {
    write_all("not a std::exception");
  }
  write_all("\n");
  std::abort();
}

}  // namespace tilegrab

// The handler every program starts with (see above).
namespace __cxxabiv1 {
// The name is the C++ runtime's own, so the naming checks do not apply.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming)
std::terminate_handler __terminate_handler = tilegrab::terse_terminate;
}  // namespace __cxxabiv1
