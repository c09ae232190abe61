// What the command executor needs of its connection to the application; the client proxy implements it
// and tests may give their own.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

class CLIClient {
public:
    using Success = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const Error& error)>;
    using NotificationHandler = std::function<void(const nlohmann::json& params)>;

    virtual ~CLIClient() = default;
    // Thread: the command's thread. True once connected.
    virtual bool isConnected() const = 0;
    // Connects once; the error says why not.
    [[nodiscard]] virtual Status connect() = 0;
    // Returns at once; exactly one of the callbacks runs later on the client's callbacks queue. A reply
    // with a non-empty "error" member arrives as a failure whose user info is the reply.
    virtual void call(const std::string& method, const nlohmann::json& params, Success success, Failure failure) = 0;
    // One handler per notification name; a later one replaces it. Runs on the callbacks queue.
    virtual void registerNotificationHandler(NotificationHandler handler, const std::string& name) = 0;
};
