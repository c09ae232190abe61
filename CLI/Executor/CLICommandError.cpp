#include "CLI/Executor/CLICommandError.h"

Error describedError(std::string domain, int code, const std::string& text, nlohmann::json userInfo)
{
    if (!userInfo.is_object())
        userInfo = nlohmann::json::object();
    userInfo[Error::kLocalizedDescriptionKey] = text;
    return Error{std::move(domain), code, text, std::move(userInfo)};
}

Error CLICommandError::unableToConnect(const Error& cause)
{
    return describedError(kErrorDomain, unableToConnectCase, "Unable to connect due to error: " + errorMessage(cause),
                          {{"underlying", cause.toJson()}});
}

Error CLICommandError::executionFailed(const Error& cause)
{
    return describedError(kErrorDomain, executionFailedCase, errorMessage(cause), {{"underlying", cause.toJson()}});
}

Error CLICommandError::orvaneConnectNotRunning()
{
    return describedError(kErrorDomain, orvaneConnectNotRunningCase,
                          "OrvaneConnect is not running. It needs to be launched explicitly before using any commands.");
}

Error CLICommandError::unexpectedResponse()
{
    return describedError(kErrorDomain, unexpectedResponseCase, "Unexpected response received");
}

Error CLICommandError::commandIdentifierMissing()
{
    return describedError(kErrorDomain, commandIdentifierMissingCase, "Missing command identifier in notification payload");
}

Error CLICommandError::unknownIssue()
{
    return describedError(kErrorDomain, unknownIssueCase, "Unknown error encountered");
}

Error CLICommandError::applicationError(const std::string& text)
{
    return describedError(kApplicationErrorDomain, -1, text);
}

std::optional<CLICommandError::Case> CLICommandError::caseOf(const Error& error)
{
    if (error.domain != kErrorDomain || error.code < unableToConnectCase || error.code > unknownIssueCase)
        return std::nullopt;
    return static_cast<Case>(error.code);
}
