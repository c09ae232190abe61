/*
 * Builds the alert errors through one helper that fills the user info. The public methods differ
 * only in the text and in the key of the address; the caller chooses the domain.
 */
#include "Services/UIActionService/Links/UIActionLocalizedErrorFactory.h"

#include "Components/Strings/GenericStrings.h"
#include "Components/Strings/PermissionStrings.h"

namespace {

Error localizedError(const char* domain, const std::string& description, const URLResponse* response,
                     const char* urlKey, const std::optional<std::string>& url)
{
    nlohmann::json userInfo = nlohmann::json::object();
    userInfo[Error::kLocalizedDescriptionKey] = description;
    // A plain 0 marks a missing response here, so the value is a number in both cases and can be
    // read without a null test.
    userInfo["httpResponseStatusCode"] = response ? response->statusCode : 0;
    userInfo[urlKey] = url.value_or("");
    return Error::make(domain, -1, description, std::move(userInfo));
}

}  // namespace

Error UIActionLocalizedErrorFactory::localizedErrorPleaseTryAgain(const char* domain, const URLResponse* response,
                                                                 const std::optional<std::string>& url)
{
    return localizedError(domain, GenericStrings::pleaseTryAgainLater(), response, "url", url);
}

Error UIActionLocalizedErrorFactory::localizedErrorItemNotAvailable(const char* domain, const URLResponse* response,
                                                                   const std::optional<std::string>& url)
{
    // Code that looks under "url" finds no address in this error; it has to read "urlString".
    return localizedError(domain, PermissionStrings::itemIsNotYetAvailable(), response, "urlString", url);
}
