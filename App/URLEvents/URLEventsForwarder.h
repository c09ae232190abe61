// A later start of the application hands its URLs to the running one: it reads the running server's
// endpoints from the ports file, accepts only endpoints in the user's private runtime folder, and calls
// "urlevents_open_url" once per URL. While the first start is still coming up (no ports file yet, or its
// server not yet answering) it tries again until the time limit.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "Common/IPC/IPCLocations.h"

// Stateless apart from its settings. Thread: the caller's (blocks until done).
class URLEventsForwarder {
public:
    static constexpr auto kDefaultLimit = std::chrono::seconds(60);            // the first start may still migrate drives
    static constexpr auto kCallTimeout = std::chrono::seconds(3);              // one attempt at a server
    static constexpr auto kRetryInterval = std::chrono::milliseconds(250);     // between attempts

    URLEventsForwarder(IPCLocations locations, std::chrono::milliseconds limit = kDefaultLimit);

    // True when the running application took every URL.
    bool forward(const std::vector<std::string>& urls) const;

private:
    // One attempt: true when the server took the URL.
    bool forwardOnce(const std::string& url) const;

    // Set once in the constructor.
    const IPCLocations m_locations;
    const std::chrono::milliseconds m_limit;
};
