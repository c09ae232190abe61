// The proxy part of the settings sent to the engine: {} when there is no proxy, {"host"} without a user,
// {"host", "user", "passwd"} with one ("passwd" only when there is a password). The password is a secret:
// it travels only in the request and is never logged.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Value type.
struct DKDesktopSyncUpdateSettingsHttpProxyObject {
    std::optional<std::string> host;  // server and port as one text
    std::optional<std::string> user;
    std::optional<std::string> password;

    nlohmann::json getDictionaryObject() const
    {
        auto object = nlohmann::json::object();
        if (!host)
            return object;
        object["host"] = *host;
        if (!user)
            return object;
        object["user"] = *user;
        if (password)
            object["passwd"] = *password;
        return object;
    }
};
