// A receiver of the messages of the event socket.
#pragma once

#include <nlohmann/json.hpp>

class OrvaneFileSystemOpenFileEvent {
public:
    virtual ~OrvaneFileSystemOpenFileEvent() = default;
    // Called on the socket's callback queue with one message object.
    virtual void notifyWithJson(const nlohmann::json& object) = 0;
};
