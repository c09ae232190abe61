// A later start of the application hands its URLs to the running one: it reads the running server's
// endpoints from the ports file, accepts only endpoints in the user's private runtime folder, and calls
// "urlevents_open_url" once per URL. While the first start is still coming up (no ports file yet, or its
// server not yet answering) it tries again until the time limit. Its single call (call()) also carries a
// later start's other request of the running application, its reopening.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/IPC/IPCLocations.h"

// Stateless apart from its settings. Thread: the caller's (blocks until done).
class URLEventsForwarder {
public:
    static constexpr auto kDefaultLimit = std::chrono::seconds(60);            // the first start may still migrate drives
    static constexpr auto kCallTimeout = std::chrono::seconds(3);              // one attempt at a server
    static constexpr auto kRetryInterval = std::chrono::milliseconds(250);     // between attempts

    // What one call to the running server came to.
    enum class Attempt {
        taken,     // the reply's "status" is "accepted"
        noServer,  // no usable ports file, or no socket behind its endpoints
        refused,   // the server answered, but not "accepted" (an error, or no service for the call yet)
        busy,      // the server answered "busy": its main queue did not come to the call in time
        silent,    // no answer within the call's time-out
    };

    URLEventsForwarder(IPCLocations locations, std::chrono::milliseconds limit = kDefaultLimit);

    // True when the running application took every URL.
    bool forward(const std::vector<std::string>& urls) const;
    // One call to the server the ports file names, bounded by kCallTimeout.
    Attempt call(const std::string& method, const nlohmann::json& params) const;

private:
    // Set once in the constructor.
    const IPCLocations m_locations;
    const std::chrono::milliseconds m_limit;
};
