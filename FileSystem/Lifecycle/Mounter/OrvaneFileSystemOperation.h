// One entry of the daemon's operation table: the application's "filesystem_info" notification names an
// operation by "name" and every daemon runs the operation of that name with the notification's parameters.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Called on the queue on which the daemon handles IPC notifications.
class OrvaneFileSystemOperation {
public:
    virtual ~OrvaneFileSystemOperation() = default;
    virtual std::string name() const = 0;
    // Whether the operation was carried out by this daemon.
    virtual bool execute(const nlohmann::json& parameters, Error* error) = 0;
};
