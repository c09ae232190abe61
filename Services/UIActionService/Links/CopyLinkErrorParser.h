// Reads the service's error body of a refused link ("errors" and "inputErrors", every value a text) and
// turns its first error code into the reason the user reads.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Immutable value; any thread.
class CopyLinkErrorParser {
public:
    static constexpr const char* kErrorDomain = "com.orvane.uiaction.copyLinkErrorParser";
    using ErrorObject = std::map<std::string, std::string>;

    // Fails when the body is not an object, or "errors" / "inputErrors" is not of its shape (any value in
    // an error object that is not a text).
    static Expected<CopyLinkErrorParser> payloadFromParams(const nlohmann::json& params);

    // The first general error's code; else the first error of the first input field; else none.
    std::optional<std::string> code() const;
    // None when the code names no known reason; otherwise the error of the reason, worded for the item
    // kind given.
    std::optional<Error> validateWithIsDirectory(bool isDirectory) const;

private:
    std::optional<std::vector<ErrorObject>> m_errors;
    std::optional<std::map<std::string, std::vector<ErrorObject>>> m_inputErrors;
};

using OVCopyLinkErrorParser = CopyLinkErrorParser;
