// Example proxy addresses shown wherever tilegrab tells the user how to
// route wget through a proxy: the help texts and the download-problem
// message.  Both use reserved example names, so nobody copies a real host.
#pragma once

#include <string>

namespace tilegrab {

// The proxy host to fill in, with the port left to the user.
inline constexpr char kProxyHintPlaceholder[] =
    "http://proxy.example.com:<port number>";
// A complete example, shown commented out.
inline constexpr char kProxyHintExample[] = "http://proxy.example.org:8080";

// The five lines that follow "... run Console (terminal) and enter:" both
// in the example text and in the download-problem message.
inline std::string proxy_setup_lines() {
  return std::string("  export http_proxy=") + kProxyHintPlaceholder +
         "\n"
         " then run tilegrab\n"
         " Example:\n"
         "# export http_proxy=" +
         kProxyHintExample +
         "\n"
         "# tilegrab\n";
}

}  // namespace tilegrab
