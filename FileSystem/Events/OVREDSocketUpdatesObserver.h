// Told by the socket provider when it built a new event socket (first endpoint, or a changed one).
#pragma once

#include <memory>

class REDSocket;

class OVREDSocketUpdatesObserver {
public:
    virtual ~OVREDSocketUpdatesObserver() = default;
    // Called on the provider's serial queue; the observer connects the socket.
    virtual void didUpdateWithSocket(std::shared_ptr<REDSocket> socket) = 0;
};
