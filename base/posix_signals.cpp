#include "base/posix_signals.h"

#include <errno.h>

#include "base/posix_calls.h"

namespace tilegrab {

namespace {

// Set by the handler; read between system calls.
volatile sig_atomic_t g_signal = 0;
// The program being waited for, so that the handler can end it at once.
volatile sig_atomic_t g_child = 0;

extern "C" void on_signal(int signal_number) {
  int saved_errno = errno;
  bool again = g_signal != 0;
  if (!again) g_signal = signal_number;
  pid_t child = static_cast<pid_t>(g_child);
  // A program that does not end on SIGTERM ends on the next signal.
  if (child > 0) posix::signal_program(child, again ? SIGKILL : SIGTERM);
  errno = saved_errno;
}

// A program that ended wakes the wait for it (see PosixPrograms); the
// handler itself has nothing to do.
extern "C" void on_child_ended(int) {}

// No SA_RESTART: waitpid and nanosleep return early with EINTR.
void catch_signal(int signal_number, struct sigaction* old) {
  sigaction(signal_number, nullptr, old);
  if (old->sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

PosixSignals::PosixSignals() {
  g_signal = 0;
  g_child = 0;
  // Children are waited for one by one; an inherited SIG_IGN would have
  // them reaped before their status could be read.  Caught (rather than
  // left at its default, which is never delivered), SIGCHLD ends the
  // wait for a program the moment it ends; SA_RESTART keeps it from
  // cutting short anything else.
  struct sigaction child {};
  child.sa_handler = on_child_ended;
  sigemptyset(&child.sa_mask);
  child.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &child, &old_chld_);
  catch_signal(SIGINT, &old_int_);
  catch_signal(SIGTERM, &old_term_);
  // A closed terminal ends the run as SIGTERM does, cleanup included.
  catch_signal(SIGHUP, &old_hup_);
  // A file size limit (ulimit -f) would kill the run without a word at the
  // write that crosses it; ignored, that write fails with EFBIG and is
  // reported as a full disk is.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &old_xfsz_);
}

PosixSignals::~PosixSignals() {
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
  sigaction(SIGHUP, &old_hup_, nullptr);
  sigaction(SIGXFSZ, &old_xfsz_, nullptr);
  sigaction(SIGCHLD, &old_chld_, nullptr);
}

int PosixSignals::stop_requested() { return g_signal; }

void PosixSignals::wait_for(pid_t program) {
  g_child = program;
  // A signal that came before g_child was set found no child to end.
  if (program != 0 && g_signal != 0) posix::signal_program(program, SIGTERM);
}

bool PosixSignals::file_size_signal_was_ignored() const {
  return old_xfsz_.sa_handler == SIG_IGN;
}

}  // namespace tilegrab
