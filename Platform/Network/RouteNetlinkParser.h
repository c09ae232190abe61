// Applies rtnetlink messages (link and address announcements, dump ends, errors) to an interface table.
// Kept apart from the socket so that the table's bookkeeping can be checked with messages built in tests.
#pragma once

#include <cstddef>
#include <optional>

#include "Platform/Network/NetworkInterfaceSnapshot.h"

// Stateless: thread-safe.
class RouteNetlinkParser {
public:
    struct Result {
        bool changed = false;         // the table differs from before
        bool dumpDone = false;        // an NLMSG_DONE was seen
        std::optional<int> errorCode; // errno of an NLMSG_ERROR that is not an acknowledgement
    };

    // Walks every whole message in the buffer; a truncated or malformed message ends the walk, and an
    // attribute that runs past its message is ignored. Never reads outside the buffer.
    static Result apply(NetworkInterfaceSnapshot& snapshot, const void* buffer, std::size_t length);
};
