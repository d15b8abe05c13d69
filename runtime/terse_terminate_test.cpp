#include "runtime/terse_terminate.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <exception>
#include <stdexcept>
#include <string>

namespace tilegrab {
namespace {

// A static program that links the handler starts with it: the linker took
// this definition and not libstdc++'s verbose one.  (A dynamically linked
// program keeps the handler of the shared libstdc++, which uses its own.)
TEST(TerseTerminate, IsTheHandlerAStaticProgramStartsWith) {
#if TILEGRAB_STATIC_LINK
  EXPECT_EQ(std::get_terminate(), &terse_terminate);
#else
  GTEST_SKIP() << "not linked statically";
#endif
}

void throw_runtime_error() { throw std::runtime_error("no tiles fetched"); }
void throw_int() { throw 7; }
void terminate_now() { std::terminate(); }

// An exception that leaves a noexcept function ends the program.
void call_without_exceptions(void (*f)()) noexcept { f(); }

// The line comes first; qemu-user adds one of its own about the signal.
TEST(TerseTerminateDeathTest, TellsWhatEndedTheProgramInOneLine) {
  // The programs that die here leave no core file behind.
  const rlimit no_core{0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
  std::set_terminate(terse_terminate);
  struct Case {
    void (*cause)();
    const char* line;
  };
  const Case cases[] = {
      {throw_runtime_error,
       "^runtime_tests: uncaught exception: no tiles fetched\n"},
      {throw_int, "^runtime_tests: uncaught exception: not a std::exception\n"},
      {terminate_now, "^runtime_tests: terminate called\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_DEATH(call_without_exceptions(c.cause), c.line);
  }
}

}  // namespace
}  // namespace tilegrab
