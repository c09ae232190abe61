// The request record of one command: the "cli_" method, its parameters and the parser of the answer;
// a record that waits for a status notification also names it and carries its own command identifier.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Value type: the result of a command.
struct CommandPayload {
    enum class Kind { text, object, arrayOfObjects };
    Kind kind = Kind::text;
    nlohmann::json value;  // a string, an object, or an array of objects

    static CommandPayload text(std::string value) { return {Kind::text, std::move(value)}; }
};

// Value type. A plain record has no awaitedNotificationName and an empty commandIdentifier.
struct CLICommand {
    using ResultParser = std::function<Expected<CommandPayload>(const nlohmann::json& answer)>;

    std::string method;
    nlohmann::json params = nlohmann::json::object();
    ResultParser resultParser;
    // For a notification-awaiting record: the status notification that ends the wait, and a new
    // upper-case UUID text made when the record was built.
    std::optional<std::string> awaitedNotificationName;
    std::string commandIdentifier;

    bool awaitsNotification() const { return awaitedNotificationName.has_value(); }
};
