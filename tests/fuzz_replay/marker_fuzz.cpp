// A fuzz target with one known fault, for the replay's own check
// (check-replay beside it): an input that holds the marker reads one byte
// past its copy, which AddressSanitizer reports; every other input passes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.find("replay-marker") == std::string_view::npos) {
    return 0;
  }
  auto copy = std::make_unique<char[]>(size);
  std::memcpy(copy.get(), data, size);
  const volatile char past = copy[size];  // the fault
  static_cast<void>(past);
  return 0;
}
