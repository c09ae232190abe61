// Reads the web address out of a Google Workspace shortcut file (a JSON object whose "url" names it).
#pragma once

#include <filesystem>
#include <string>

#include "Platform/Error.h"

// Stateless. Thread-safe: all methods.
class GSuiteFileParser {
public:
    static constexpr const char* kErrorDomain = "com.orvane.openFile.GSuiteFileParserError";
    enum class Code : int { incorrectFileFormat = 0, incorrectURLFormat = 1, missingURL = 2, incorrectURLScheme = 3 };
    static Error error(Code code);

    // The address; read and JSON errors come back as they are (their own domains), else kErrorDomain.
    // Only an address whose scheme is exactly "https" is taken (capitals are refused).
    Expected<std::string> parse(const std::filesystem::path& file) const;
};

using OVGSuiteFileParser = GSuiteFileParser;
