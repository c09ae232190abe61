// Secrets on the command line: the process arguments as they may be logged (password values masked),
// and the password of a command read from standard input or a terminal prompt instead of the argument
// list, where every other process of the machine can read it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Common/Logger/LogRedaction.h"

// Stateless.
struct SecretArguments {
    static constexpr const char* kMask = LogRedaction::kMask;  // the loggers' mask
    // The options whose value is a secret.
    static bool isSecretOption(const std::string& argument);
    // The arguments with the value after "--password" (and of "--password=...") replaced by kMask.
    static std::vector<std::string> masked(const std::vector<std::string>& arguments);

    // The first line of standard input without its line end; none at end of input.
    static std::optional<std::string> readPasswordFromStandardInput();
    // Asks on the controlling terminal with echo off; none when there is no terminal.
    static std::optional<std::string> promptForPassword(const std::string& prompt);
    static bool standardInputIsTerminal();
    // Written to standard error when --password carried the value.
    static constexpr const char* kVisiblePasswordWarning =
        "Warning: a password given with --password is visible to other processes of this computer; "
        "use --password-stdin or leave it out to be asked for it.";
};
