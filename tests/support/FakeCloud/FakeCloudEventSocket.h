// The fake cloud's event web socket: a server on 127.0.0.1 (TLS with the fake cloud's certificate when it
// has one) that records each handshake and each text frame it receives, and sends text frames to its
// clients when the test or the fake cloud asks.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/FakeCloud/FakeCloud.h"

namespace fakecloud {

// Thread-safe: all methods. The callbacks run on the server's network thread.
class FakeCloudEventSocket {
public:
    struct Callbacks {
        // A handshake arrived; answer false to refuse it (503).
        std::function<bool(const RecordedRequest& request)> handshake;
        // A text frame from the client of connection `connection`; the answer frames are sent back to it.
        std::function<std::vector<std::string>(std::uint64_t connection, const std::string& text)> message;
        std::function<void(std::uint64_t connection)> closed;
    };

    // Listens on 127.0.0.1 with a port the system picks.
    static std::unique_ptr<FakeCloudEventSocket> start(const std::filesystem::path& certificateFile,
                                                       const std::filesystem::path& privateKeyFile,
                                                       Callbacks callbacks);
    ~FakeCloudEventSocket();

    int port() const;
    // Sends the text frame to the connection (nothing when it is gone).
    void send(std::uint64_t connection, const std::string& text);
    // Closes every open connection abruptly (no closing handshake).
    void dropConnections();
    std::size_t openConnections() const;

    struct Impl;

private:
    explicit FakeCloudEventSocket(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace fakecloud
