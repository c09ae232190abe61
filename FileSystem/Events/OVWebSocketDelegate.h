// What a web socket reports to its owner: connection, disconnection and the frames it receives.
#pragma once

#include <optional>
#include <string>

#include "Platform/Error.h"

class WebSocket;

// Called on the socket's callback queue, one event at a time, in the order they happened. A method may
// call back into the socket (connect, disconnect, write).
class OVWebSocketDelegate {
public:
    virtual ~OVWebSocketDelegate() = default;
    virtual void websocketDidConnect(WebSocket& socket) = 0;
    // `error`: none after a close asked for by either side; the transport's or handshake's error otherwise.
    virtual void websocketDidDisconnect(WebSocket& socket, const std::optional<Error>& error) = 0;
    // One text frame.
    virtual void websocketDidReceiveMessage(WebSocket& socket, const std::string& text) = 0;
    // One binary frame.
    virtual void websocketDidReceiveData(WebSocket& socket, const std::string& bytes) = 0;
};
