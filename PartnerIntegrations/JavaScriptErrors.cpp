#include "PartnerIntegrations/JavaScriptErrors.h"

namespace partnerkit {

Error JavaScriptWrapperError::makeNoSuchScript(const std::string& fileName)
{
    return Error::make(kDomain, noSuchScript, "No script at " + fileName + " was found in the provided bundle.");
}

Error JavaScriptWrapperError::makeReadingScriptFailure(const std::string& readingError)
{
    return Error::make(kDomain, readingScriptFailure, "Reading script failed: " + readingError + ".");
}

Error JavaScriptWrapperError::makeParsingArgumentsError(const Error& conversionError)
{
    return Error::make(kDomain, parsingArgumentsError,
                       "Parsing arguments error: " + conversionError.localizedDescription() + ".");
}

Error JavaScriptDecodableError::makeMissingKey(const std::string& key, const std::string& typeName)
{
    return Error::make(kDomain, missingKey, "Missing key: " + key + " for type: " + typeName);
}

}  // namespace partnerkit
