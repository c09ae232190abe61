// Reading the loose parameters of a "uiaction_" call, and the outcome log of the link, share and view
// handlers' completions.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Logger/Logger.h"
#include "Platform/Error.h"

// Stateless. Thread-safe: all methods.
struct DKUIActionCallParameters {
    // The OK reply: the action was accepted (not that it succeeded).
    static const nlohmann::json& okReply();
    // A non-empty text under the key, or none.
    static std::optional<std::string> text(const nlohmann::json& params, const char* key);
    // "type": a boolean, or a number (not zero: true); anything else is missing.
    static std::optional<bool> flag(const nlohmann::json& params, const char* key);
    // A list of texts (at least one), or none when absent, empty or holding anything but texts.
    static std::optional<std::vector<std::string>> texts(const nlohmann::json& params, const char* key);
    // "Failure while calling UIAction." (error, with "error") or "Success calling UIAction." (info).
    static void logOutcome(Logger& logger, nlohmann::json parameters, const std::optional<Error>& error);
};
