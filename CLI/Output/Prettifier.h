// Writes a structured result (an object, or a list of objects) to standard output as pretty-printed
// JSON with every escaped slash written as a plain slash.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Stateless; thread-safe.
struct Prettifier {
    // Errors: domain "PrettifierError".
    static constexpr const char* kErrorDomain = "PrettifierError";
    enum Code : int { unableToParseObject = 0, unableToDecodeString = 1 };

    // The pretty text without the final line feed: two blanks per level, " : " between key and value.
    // Bytes that are not UTF-8 fail with unableToDecodeString.
    static Expected<std::string> prettyText(const nlohmann::json& value);
    // prettyText and a line feed on standard output.
    static Status print(const nlohmann::json& value);
};

// Writes the text and a line feed to standard output.
void printTextResult(const std::string& text);
