// What a program built for size does when std::terminate is called.
#pragma once

namespace tilegrab {

// Prints one line to standard error, "PROGRAM: uncaught exception: WHAT"
// (or "PROGRAM: terminate called" when no exception is in flight), and
// aborts.
[[noreturn]] void terse_terminate() noexcept;

}  // namespace tilegrab
