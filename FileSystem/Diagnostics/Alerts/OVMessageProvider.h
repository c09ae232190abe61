// One alert as plain data: message text, informative text and the button titles in order. The daemon
// never runs an alert itself: it hands the provider to its presentation handler, which asks the
// application to show it.
#pragma once

#include <string>
#include <vector>

namespace daemonalerts {

struct OVMessageProvider {
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons;  // titles, first button first

    bool operator==(const OVMessageProvider&) const = default;
};

}  // namespace daemonalerts
