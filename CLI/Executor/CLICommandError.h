// The errors of everything between the tool and the application, with the texts the user reads, and the
// one rule that turns any error into its message.
#pragma once

#include <optional>
#include <string>

#include "Common/Logger/Logger.h"
#include "Platform/Error.h"

// Stateless factories of CLICommandError values (domain kErrorDomain, code = the case).
struct CLICommandError {
    static constexpr const char* kErrorDomain = "CLICommandError";
    // The domain of an error made from the application's own "error" text.
    static constexpr const char* kApplicationErrorDomain = "com.orvane.cli";
    enum Case : int {
        unableToConnectCase = 0,
        executionFailedCase,
        orvaneConnectNotRunningCase,
        unexpectedResponseCase,
        commandIdentifierMissingCase,
        unknownIssueCase,
    };

    // "Unable to connect due to error: " and the cause's message.
    static Error unableToConnect(const Error& cause);
    // The carried error's message alone; the carried error is kept under "underlying".
    static Error executionFailed(const Error& cause);
    static Error orvaneConnectNotRunning();
    static Error unexpectedResponse();
    static Error commandIdentifierMissing();
    static Error unknownIssue();
    // Domain "com.orvane.cli", code -1, the text as the localized description.
    static Error applicationError(const std::string& text);

    // The case of a CLICommandError, or none for another error.
    static std::optional<Case> caseOf(const Error& error);
};

// errorMessage(error), the message rule of every error the tool reports, comes from the logger.

// An error whose only text is the given one, as its localized description (no debug description).
Error describedError(std::string domain, int code, const std::string& text, nlohmann::json userInfo = nlohmann::json::object());
