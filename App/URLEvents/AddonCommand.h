// An add-on command as the service's web pages and office add-ins send it: the JSON object {"cmd",
// "path", "url"}, carried base64-encoded as the path of an "orvanecollab" URL.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

enum class AddonCommandType {
    identification,      // "ident"
    startCollaboration,  // "startcollab"
};

// Value type.
struct AddonCommand {
    AddonCommandType cmd = AddonCommandType::identification;
    std::string path;  // local path of the file on a drive
    std::string url;   // absolute address of the service's page that sent the command

    // Every key is required: "cmd" one of the raw values, "path" and "url" texts.
    static Expected<AddonCommand> decode(const nlohmann::json& json);
};
