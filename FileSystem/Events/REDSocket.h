// One event socket: a web socket plus the account whose token and workgroup the subscription message
// carries.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileSystem/Events/REDAccount.h"
#include "FileSystem/Events/WebSocket.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex guards the account).
class REDSocket {
public:
    REDSocket(std::shared_ptr<WebSocket> socket, REDAccount account);

    void setDelegate(std::weak_ptr<OVWebSocketDelegate> delegate) { m_socket->setDelegate(std::move(delegate)); }
    bool isConnected() const { return m_socket->isConnected(); }
    void connect() { m_socket->connect(); }
    void disconnect() { m_socket->disconnect(); }
    void addHeader(const std::string& value, const std::string& field) { m_socket->addHeader(value, field); }
    void writeString(std::string text) { m_socket->writeString(std::move(text)); }

    void setAccount(REDAccount account);
    REDAccount account() const;
    // Sends the subscription for the folders (none: "eventFolderList" is the empty string).
    void writeSubscriptionMessage(const std::optional<std::vector<std::string>>& paths);
    // The subscription message's object (what writeSubscriptionMessage sends, compact).
    static nlohmann::json subscriptionMessage(const REDAccount& account,
                                              const std::optional<std::vector<std::string>>& paths);

    WebSocket& webSocket() { return *m_socket; }

private:
    // Set once in the constructor.
    const std::shared_ptr<WebSocket> m_socket;
    mutable Mutex m_mutex;
    // Guarded by m_mutex.
    REDAccount m_account GUARDED_BY(m_mutex);
};
