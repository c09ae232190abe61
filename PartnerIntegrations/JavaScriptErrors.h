// The two error kinds of the partner-integrations library, as Error values: the domain is the kind's
// qualified name and the code the ordinal of its case; the message is the kind's fixed text.
#pragma once

#include <string>

#include "Platform/Error.h"

namespace partnerkit {

struct JavaScriptWrapperError {
    static constexpr const char* kDomain = "PartnerKit.JavaScriptWrapperError";
    enum Code { noSuchScript = 0, readingScriptFailure = 1, parsingArgumentsError = 2 };

    // fileName: name, ".", extension.
    static Error makeNoSuchScript(const std::string& fileName);
    static Error makeReadingScriptFailure(const std::string& readingError);
    static Error makeParsingArgumentsError(const Error& conversionError);
};

struct JavaScriptDecodableError {
    static constexpr const char* kDomain = "PartnerKit.JavaScriptDecodableError";
    enum Code { missingKey = 0 };

    static Error makeMissingKey(const std::string& key, const std::string& typeName);
};

}  // namespace partnerkit
