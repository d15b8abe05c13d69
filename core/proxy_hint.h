// Example proxy addresses shown wherever tilegrab tells the user how to
// route wget through a proxy: the help texts and the download-problem
// message.  Both use reserved example names, so nobody copies a real host.
#pragma once

namespace tilegrab {

// The proxy host to fill in, with the port left to the user.
inline constexpr char kProxyHintPlaceholder[] =
    "http://proxy.example.com:<port number>";
// A complete example, shown commented out.
inline constexpr char kProxyHintExample[] = "http://proxy.example.org:8080";

}  // namespace tilegrab
